/*
 * Turns the declarations in kParameterSpecs into the JUCE parameters that the value tree state is
 * built from. createParameterLayout walks the table and makeParameter picks a float, choice or
 * integer parameter by the declared kind. For floats the declared scale picks the range and the
 * text rule picks one function for display and one for typed text. Choices take only a parser from
 * their rule, and integers keep JUCE's own text handling.
 */
#include "plugin/ParameterLayout.h"

#include "engine/Controls.h"
#include "engine/PositionCurve.h"

#include <cmath>
#include <functional>

namespace qlx
{
namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using FloatAttributes = juce::AudioParameterFloatAttributes;
using ChoiceAttributes = juce::AudioParameterChoiceAttributes;

// Reads the number at the start of the text and ignores what follows, so "3.5 dB" gives 3.5. Text
// without a leading number gives 0.
float leadingNumber (const juce::String& text)
{
    return text.getFloatValue();
}

juce::String decibelText (float value, int)
{
    return juce::String (value, 2) + " dB";
}

juce::String percentText (float value, int)
{
    return juce::String (value, 1) + " %";
}

juce::String frequencyText (float value, int)
{
    // The size is compared without its sign, so -1500 becomes "-1.50 kHz" just as 1500 becomes
    // "1.50 kHz".
    const auto magnitude = std::abs (value);
    if (magnitude >= 1000.0f)
        return juce::String (value / 1000.0f, 2) + " kHz";
    // From 100 up to 1000 no decimal count is passed, which leaves the digits to JUCE; below 100
    // there is one decimal, as in "45.0 Hz".
    if (magnitude >= 100.0f)
        return juce::String ((double) value) + " Hz";
    return juce::String (value, 1) + " Hz";
}

float frequencyFromText (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto number = trimmed.getFloatValue();
    // Only the unit kHz, in any letter case, scales the number: "1.5 kHz" gives 1500, while a bare
    // "1.5" stays 1.5 Hz.
    return trimmed.containsIgnoreCase ("kHz") ? number * 1000.0f : number;
}

// Shared by both filter positions. Unlike frequencyText it keeps one decimal all the way up to
// 1000 Hz.
juce::String positionFrequencyText (double hz)
{
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0, 2) + " kHz";
    return juce::String (hz, 1) + " Hz";
}

juce::String highPassPositionText (float position, int)
{
    // The same engaged test decides whether a frequency exists to show. positionFromText
    // understands the word OFF, so the shown text can be typed back.
    if (! highPassEngaged (position))
        return "OFF";
    return positionFrequencyText (highPassPositionHz (position));
}

juce::String lowPassPositionText (float position, int)
{
    if (! lowPassEngaged (position))
        return "OFF";
    return positionFrequencyText (lowPassPositionHz (position));
}

// A named choice in any letter case, otherwise the leading integer as a flag.
int flagChoiceFromText (const juce::String& text, const char* zeroName, const char* oneName)
{
    const auto trimmed = text.trim();
    if (trimmed.equalsIgnoreCase (zeroName))
        return 0;
    if (trimmed.equalsIgnoreCase (oneName))
        return 1;
    // Any nonzero integer counts as 1, so "2" gives 1. Text that is neither a name nor a number
    // reads as 0.
    return trimmed.getIntValue() != 0 ? 1 : 0;
}

juce::NormalisableRange<float> linear (float minimum, float maximum)
{
    // An interval of 0 means no steps, and a skew of 1 leaves the travel even.
    return { minimum, maximum, 0.0f, 1.0f };
}

// Equal steps of the normalised position multiply the value by equal ratios: for 20 to 20000,
// position 0.5 gives 20 * 1000^0.5, about 632. Both ends must be above zero and differ, or the
// logarithms and the division have no usable result.
juce::NormalisableRange<float> logarithmic (float minimum, float maximum)
{
    return { minimum, maximum,
             [] (float start, float end, float position) { return start * std::pow (end / start, position); },
             [] (float start, float end, float value)
             {
                 // Clamping first keeps the result within 0 to 1 and keeps zero or negative values
                 // away from the logarithm.
                 const auto clamped = juce::jlimit (start, end, value);
                 return std::log (clamped / start) / std::log (end / start);
             },
             [] (float start, float end, float value) { return juce::jlimit (start, end, value); } };
}

juce::NormalisableRange<float> rangeOf (const ParameterSpec& declared)
{
    const auto minimum = (float) declared.minimum;
    const auto maximum = (float) declared.maximum;
    return declared.scale == RangeScale::logarithmic ? logarithmic (minimum, maximum) : linear (minimum, maximum);
}

using ValueToText = std::function<juce::String (float, int)>;

ValueToText plainText (const juce::String& label)
{
    // The label is captured by value because the function outlives this call. An empty label also
    // drops the space before it.
    return [label] (float value, int)
    {
        auto result = juce::String (value, 2);
        return label.isEmpty() ? result : result + " " + label;
    };
}

ValueToText bandGainText (const juce::String& suffix)
{
    // The factor of 12 applies to the shown text alone: an amount of 0.5 reads "6.00" plus the
    // suffix, while the parameter still holds 0.5. The suffix brings its own leading space.
    return [suffix] (float value, int) { return juce::String (value * 12.0f, 2) + suffix; };
}

ValueToText valueToText (const ParameterSpec& declared)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a rule is added. The rules grouped at the end fall through to the plain number with the
    // declared unit.
    switch (declared.text)
    {
        case TextRule::decibels:
            return decibelText;
        case TextRule::percent:
            return percentText;
        case TextRule::bandGain:
            return bandGainText (" dB");
        case TextRule::bandRipple:
            return bandGainText (" dB ripple");
        case TextRule::frequency:
            return frequencyText;
        case TextRule::highPassPosition:
            return highPassPositionText;
        case TextRule::lowPassPosition:
            return lowPassPositionText;
        case TextRule::plain:
        case TextRule::choiceName:
        case TextRule::flagChoice:
        case TextRule::slopeChoice:
        case TextRule::wholeNumber:
            break;
    }
    return plainText (declared.unit);
}

std::function<float (const juce::String&)> textToValue (const ParameterSpec& declared)
{
    switch (declared.text)
    {
        case TextRule::frequency:
            return frequencyFromText;
        case TextRule::highPassPosition:
            // The flag tells positionFromText which filter's curve to invert and which end of the
            // travel is off.
            return [] (const juce::String& text) { return positionFromText (text, true); };
        case TextRule::lowPassPosition:
            return [] (const juce::String& text) { return positionFromText (text, false); };
        case TextRule::decibels:
        case TextRule::percent:
        case TextRule::plain:
        case TextRule::bandGain:
        case TextRule::bandRipple:
        case TextRule::choiceName:
        case TextRule::flagChoice:
        case TextRule::slopeChoice:
        case TextRule::wholeNumber:
            break;
    }
    return leadingNumber;
}

std::unique_ptr<juce::RangedAudioParameter> makeFloat (const ParameterSpec& declared)
{
    const auto attributes = FloatAttributes()
                                .withLabel (declared.unit)
                                .withStringFromValueFunction (valueToText (declared))
                                .withValueFromStringFunction (textToValue (declared))
                                .withAutomatable (declared.automatable);
    // The since value is JUCE's version hint, which keeps Audio Unit parameter order stable when
    // parameters are added later. The default is a plain value in the declared range, not a
    // normalised one.
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{ declared.id, declared.since }, declared.name,
                                                        rangeOf (declared), (float) declared.defaultValue, attributes);
}

// The position of a name in this list is the value the choice parameter holds for it, so the order
// carries meaning.
juce::StringArray choiceList (const ChoiceNames& choices)
{
    juce::StringArray names;
    for (std::size_t i = 0; i < choices.count; ++i)
        names.add (choices.nameAt (i));
    return names;
}

ChoiceAttributes choiceAttributes (const ParameterSpec& declared)
{
    const auto attributes = ChoiceAttributes().withAutomatable (declared.automatable);
    if (declared.text == TextRule::flagChoice)
    {
        // The function below keeps these pointers, not copies of the text, so the names must live
        // as long as the parameter.
        const char* zeroName = declared.choices.nameAt (0);
        const char* oneName = declared.choices.nameAt (1);
        return attributes.withValueFromStringFunction ([zeroName, oneName] (const juce::String& text)
                                                       { return flagChoiceFromText (text, zeroName, oneName); });
    }
    // Only "Steep", in any letter case and with outer spaces ignored, selects 1. Everything else
    // selects 0, including the text "1".
    if (declared.text == TextRule::slopeChoice)
        return attributes.withValueFromStringFunction ([] (const juce::String& text)
                                                       { return text.trim().equalsIgnoreCase ("Steep") ? 1 : 0; });
    return attributes;
}

std::unique_ptr<juce::RangedAudioParameter> makeChoice (const ParameterSpec& declared)
{
    // The default is an index into the choice list.
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID{ declared.id, declared.since },
                                                         declared.name, choiceList (declared.choices),
                                                         (int) declared.defaultValue, choiceAttributes (declared));
}

std::unique_ptr<juce::RangedAudioParameter> makeInteger (const ParameterSpec& declared)
{
    return std::make_unique<juce::AudioParameterInt> (
        juce::ParameterID{ declared.id, declared.since }, declared.name, (int) declared.minimum, (int) declared.maximum,
        (int) declared.defaultValue, juce::AudioParameterIntAttributes().withAutomatable (declared.automatable));
}
} // namespace

float positionFromText (const juce::String& text, bool highPass)
{
    // The off ends are opposite: the high-pass is off at position 0, the low-pass at position 1.
    const float off = highPass ? 0.0f : 1.0f;
    const auto trimmed = text.trim();
    if (trimmed.equalsIgnoreCase ("OFF"))
        return off;

    auto hz = trimmed.getDoubleValue();
    if (trimmed.containsIgnoreCase ("kHz"))
        hz *= 1000.0;
    // Zero, negative numbers and text without a number all mean off. The negated comparison also
    // catches NaN, which hz <= 0.0 would let through.
    if (! (hz > 0.0))
        return off;

    const double position = highPass ? highPassPositionOf (hz) : lowPassPositionOf (hz);
    // A frequency whose position falls outside the travel is held at the nearer end.
    return (float) juce::jlimit (0.0, 1.0, position);
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterSpec& declared)
{
    // Numbers leave the switch and become float parameters below.
    switch (declared.kind)
    {
        case ParameterKind::choice:
            return makeChoice (declared);
        case ParameterKind::integer:
            return makeInteger (declared);
        case ParameterKind::number:
            break;
    }
    return makeFloat (declared);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout layout;
    // The table order becomes the parameter order in the layout, so moving an entry changes the
    // index a host sees for it.
    for (const auto* declared : kParameterSpecs)
        layout.add (makeParameter (*declared));
    return layout;
}
} // namespace qlx
