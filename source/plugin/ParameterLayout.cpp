#include "plugin/ParameterLayout.h"

#include "engine/Choices.h"
#include "engine/Controls.h"
#include "engine/PositionCurve.h"

#include <cmath>

namespace qlx
{
namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using FloatAttributes = juce::AudioParameterFloatAttributes;
using ChoiceAttributes = juce::AudioParameterChoiceAttributes;

constexpr int kVersionHint = 1;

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
    const auto magnitude = std::abs (value);
    if (magnitude >= 1000.0f)
        return juce::String (value / 1000.0f, 2) + " kHz";
    if (magnitude >= 100.0f)
        return juce::String ((double) value) + " Hz";
    return juce::String (value, 1) + " Hz";
}

float frequencyFromText (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto number = trimmed.getFloatValue();
    return trimmed.containsIgnoreCase ("kHz") ? number * 1000.0f : number;
}

juce::String positionFrequencyText (double hz)
{
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0, 2) + " kHz";
    return juce::String (hz, 1) + " Hz";
}

juce::String highPassPositionText (float position, int)
{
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
    return trimmed.getIntValue() != 0 ? 1 : 0;
}

juce::NormalisableRange<float> linear (float minimum, float maximum)
{
    return { minimum, maximum, 0.0f, 1.0f };
}

juce::NormalisableRange<float> logarithmic (float minimum, float maximum)
{
    return { minimum, maximum,
             [] (float start, float end, float position) { return start * std::pow (end / start, position); },
             [] (float start, float end, float value)
             {
                 const auto clamped = juce::jlimit (start, end, value);
                 return std::log (clamped / start) / std::log (end / start);
             },
             [] (float start, float end, float value) { return juce::jlimit (start, end, value); } };
}

void addFloat (Layout& layout, const char* id, const char* name, const juce::NormalisableRange<float>& range,
               float defaultValue, const FloatAttributes& attributes)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{ id, kVersionHint }, name, range,
                                                             defaultValue, attributes));
}

void addDb (Layout& layout, const char* id, const char* name, float minimum, float maximum, float defaultValue)
{
    addFloat (layout, id, name, linear (minimum, maximum), defaultValue,
              FloatAttributes()
                  .withLabel ("dB")
                  .withStringFromValueFunction (decibelText)
                  .withValueFromStringFunction (leadingNumber));
}

void addPercent (Layout& layout, const char* id, const char* name, float minimum, float maximum, float defaultValue)
{
    addFloat (layout, id, name, linear (minimum, maximum), defaultValue,
              FloatAttributes()
                  .withLabel ("%")
                  .withStringFromValueFunction (percentText)
                  .withValueFromStringFunction (leadingNumber));
}

void addPlain (Layout& layout, const char* id, const char* name, float minimum, float maximum, float defaultValue,
               const juce::String& label)
{
    auto text = [label] (float value, int)
    {
        auto result = juce::String (value, 2);
        return label.isEmpty() ? result : result + " " + label;
    };
    addFloat (layout, id, name, linear (minimum, maximum), defaultValue,
              FloatAttributes().withLabel (label).withStringFromValueFunction (text).withValueFromStringFunction (
                  leadingNumber));
}

void addAmount (Layout& layout, const char* id, const char* name, bool ripple)
{
    const juce::String suffix = ripple ? " dB ripple" : " dB";
    auto text = [suffix] (float value, int) { return juce::String (value * 12.0f, 2) + suffix; };
    addFloat (layout, id, name, linear (0.0f, 1.0f), 0.0f,
              FloatAttributes().withLabel ("amount").withStringFromValueFunction (text).withValueFromStringFunction (
                  leadingNumber));
}

void addLogHz (Layout& layout, const char* id, const char* name, float minimum, float maximum, float defaultValue)
{
    addFloat (layout, id, name, logarithmic (minimum, maximum), defaultValue,
              FloatAttributes()
                  .withLabel ("Hz")
                  .withStringFromValueFunction (frequencyText)
                  .withValueFromStringFunction (frequencyFromText));
}

void addPosition (Layout& layout, const char* id, const char* name, float defaultValue, bool highPass)
{
    addFloat (layout, id, name, linear (0.0f, 1.0f), defaultValue,
              FloatAttributes()
                  .withStringFromValueFunction (highPass ? highPassPositionText : lowPassPositionText)
                  .withValueFromStringFunction ([highPass] (const juce::String& text)
                                                { return positionFromText (text, highPass); }));
}

void addChoice (Layout& layout, const char* id, const char* name, const juce::StringArray& choices, int defaultIndex,
                const ChoiceAttributes& attributes = {})
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID{ id, kVersionHint }, name, choices,
                                                              defaultIndex, attributes));
}

void addFixedChoice (Layout& layout, const char* id, const char* name, const juce::StringArray& choices)
{
    addChoice (layout, id, name, choices, 0, ChoiceAttributes().withAutomatable (false));
}

ChoiceAttributes flagChoice (const char* zeroName, const char* oneName)
{
    return ChoiceAttributes().withValueFromStringFunction ([zeroName, oneName] (const juce::String& text)
                                                           { return flagChoiceFromText (text, zeroName, oneName); });
}

// The offline form of a quality choice: "UseRealtime", then the realtime choices.
juce::StringArray offlineChoiceNames (juce::StringArray realtime)
{
    realtime.insert (0, kUseRealtimeText.choice);
    return realtime;
}

ChoiceAttributes slopeChoice()
{
    return ChoiceAttributes().withValueFromStringFunction ([] (const juce::String& text)
                                                           { return text.trim().equalsIgnoreCase ("Steep") ? 1 : 0; });
}
} // namespace

float positionFromText (const juce::String& text, bool highPass)
{
    const float off = highPass ? 0.0f : 1.0f;
    const auto trimmed = text.trim();
    if (trimmed.equalsIgnoreCase ("OFF"))
        return off;

    auto hz = trimmed.getDoubleValue();
    if (trimmed.containsIgnoreCase ("kHz"))
        hz *= 1000.0;
    if (! (hz > 0.0))
        return off;

    const double position = highPass ? highPassPositionOf (hz) : lowPassPositionOf (hz);
    return (float) juce::jlimit (0.0, 1.0, position);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout layout;

    addChoice (layout, "global.bypass", "POWER", { "On", "Off" }, 0, flagChoice ("On", "Off"));
    addDb (layout, "input.gain_db", "INPUT", -24.0f, 12.0f, 0.0f);
    addPercent (layout, "input.transformer_pct", "XFORMER", 0.0f, 100.0f, 0.0f);

    auto addBand = [&layout] (BandKind kind, bool ripple, bool hasBoost, float freqMin, float freqMax,
                              float freqDefault, float widthMax, float widthDefault)
    {
        const auto& text = kBandKindTexts[(std::size_t) indexOf (kind)];
        const juce::String prefix = text.idPrefix;
        const juce::String word = text.word;
        auto id = [&prefix] (const char* suffix) { return (prefix + suffix).toStdString(); };
        auto name = [&word] (const char* suffix) { return (word + suffix).toStdString(); };

        addAmount (layout, id ("amount").c_str(), name (" GAIN").c_str(), ripple);
        if (hasBoost)
            addChoice (layout, id ("boost").c_str(), name (" BOOST/CUT").c_str(), { "Cut", "Boost" }, 1,
                       flagChoice ("Cut", "Boost"));
        addLogHz (layout, id ("freq_hz").c_str(), name (" FREQ").c_str(), freqMin, freqMax, freqDefault);
        addPlain (layout, id ("bandwidth").c_str(), name (" BANDWIDTH").c_str(), 0.3f, widthMax, widthDefault, {});
        addPercent (layout, id ("ms_pct").c_str(), name (" MID/SIDE").c_str(), -100.0f, 100.0f, 0.0f);
        addPlain (layout, id ("offset_oct").c_str(), name (" OFFSET").c_str(), -2.0f, 2.0f, 0.0f, "oct");
    };
    addBand (BandKind::low, false, true, 20.0f, 200.0f, 58.0f, 1.0f, 0.71f);
    addBand (BandKind::contour, true, false, 300.0f, 2000.0f, 1200.0f, 1.0f, 0.61f);
    addBand (BandKind::mid, false, true, 200.0f, 5000.0f, 640.0f, 2.0f, 0.5f);
    addBand (BandKind::high, false, true, 800.0f, 22000.0f, 15000.0f, 1.0f, 0.71f);

    addPosition (layout, "hpf.position", "HPF", 0.0f, true);
    addChoice (layout, "hpf.steep", "HPF SLOPE", { "Smooth", "Steep" }, 0, slopeChoice());
    addPosition (layout, "lpf.position", "LPF", 1.0f, false);
    addChoice (layout, "lpf.steep", "LPF SLOPE", { "Smooth", "Steep" }, 0, slopeChoice());
    addPercent (layout, "drive.amount_pct", "DRIVE", 0.0f, 100.0f, 25.0f);
    addPercent (layout, "drive.focus_pct", "FOCUS", -100.0f, 100.0f, 50.0f);
    addDb (layout, "output.gain_db", "OUTPUT", -24.0f, 12.0f, 0.0f);
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID{ "variation.channel", kVersionHint },
                                                           "CHANNEL", 1, 20, 1));
    addPercent (layout, "variation.amount_pct", "VARIATION", 0.0f, 100.0f, 100.0f);
    addChoice (layout, "variation.mode", "VARIATION MODE", { "Analog", "Digital" }, 0);
    addPosition (layout, "stereo.mono_position", "MONO", 0.0f, true);
    addPercent (layout, "stereo.width_pct", "WIDTH", -100.0f, 100.0f, 0.0f);
    addChoice (layout, "monitor.mode", "MONITOR", choiceNames (kMonitorModeNames), 0);
    addChoice (layout, "meter.vu_source", "VU SOURCE", { "Input", "Output" }, 1);
    addDb (layout, "gain_match.correction_db", "GAIN MATCH CORRECTION", -20.0f, 20.0f, 0.0f);
    addFixedChoice (layout, "gain_match.mode", "GAIN MATCH MEASUREMENT", choiceNames (kGainMatchModeTexts));
    addFixedChoice (layout, "quality.factor", "OVERSAMPLING", choiceNames (kOversamplingFactorNames));
    addFixedChoice (layout, "quality.filter", "OVERSAMPLING FILTER", choiceNames (kOversamplingFilterTexts));
    addFixedChoice (layout, "quality.offline_factor", "OFFLINE OVERSAMPLING",
                    offlineChoiceNames (choiceNames (kOversamplingFactorNames)));
    addFixedChoice (layout, "quality.offline_filter", "OFFLINE FILTER",
                    offlineChoiceNames (choiceNames (kOversamplingFilterTexts)));
    addDb (layout, "curve.tilt", "TILT", -6.0f, 6.0f, 0.0f);

    return layout;
}
} // namespace qlx
