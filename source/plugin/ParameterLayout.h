#pragma once

#include "engine/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qlx
{
// Frequency of a high-pass style position (also used by mono-below): 20 Hz at
// 0.02 up to 250 Hz at 1. Below 0.02 the stage is off.
double highPassPositionHz (double position) noexcept;

// Frequency of a low-pass position: 700 Hz at 0 up to 20 kHz at 0.98. Above
// 0.98 the stage is off.
double lowPassPositionHz (double position) noexcept;

// Text typed into a position parameter back to its position.
float positionFromText (const juce::String& text, bool highPass);

// The parameter a declaration describes, with the text functions its rule
// picks.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterSpec& spec);

// Every declared parameter in host order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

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
