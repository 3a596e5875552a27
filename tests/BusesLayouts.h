#pragma once

// A processor's bus layout of one input and one output bus, as a host
// proposes it.
#include <juce_audio_processors/juce_audio_processors.h>

namespace testing_support
{
inline juce::AudioProcessor::BusesLayout layoutOf (juce::AudioChannelSet in, juce::AudioChannelSet out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}
} // namespace testing_support
