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

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace qlx
