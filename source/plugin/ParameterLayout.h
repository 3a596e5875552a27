#pragma once

#include "engine/Choices.h"
#include "engine/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qlx
{
// Text typed into a position parameter back to its position, through the
// inverse of the position curve (engine/PositionCurve.h).
float positionFromText (const juce::String& text, bool highPass);

// The parameter a declaration describes, with the text functions its rule
// picks.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterSpec& declared);

// Every declared parameter in host order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// A choice parameter's names from the table beside its enum (engine/Choices.h),
// in choice order.
template <std::size_t count>
juce::StringArray choiceNames (const std::array<const char*, count>& names)
{
    juce::StringArray result;
    for (const char* name : names)
        result.add (name);
    return result;
}

template <typename Text, std::size_t count>
juce::StringArray choiceNames (const std::array<Text, count>& texts)
{
    juce::StringArray result;
    for (const auto& text : texts)
        result.add (text.choice);
    return result;
}

// The plain value a parameter holds, the very number its text is made from
// (getText is handed convertFrom0to1 of getValue()). Everything that acts on a
// value reads it here, not through the value tree state's raw copy: JUCE 8
// leaves that copy, and the tree, unchanged when a parameter moves by less
// than about a float's relative epsilon (it compares with approximatelyEqual,
// JUCE 7 compared exactly), so one step off an on/off edge the copy would
// still say off while the parameter shows 20.0 Hz. One atomic load, no lock:
// safe on the audio thread.
inline float plainValue (const juce::RangedAudioParameter& parameter) noexcept
{
    return parameter.convertFrom0to1 (parameter.getValue());
}
} // namespace qlx
