/*
 * Turns an environment variable into a bundle path or identifier, loads the plug-in found there
 * into an instance the caller owns, and supplies a signal to run through it and a scan of the
 * result. One rate and block size serve both instance creation and the signal. Whatever can't be
 * found comes back as an empty string or null, so callers check before use.
 */
#pragma once

// What every host check needs: where the built bundles are, loading them the
// way a host does, and a few test signals.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace hostcheck
{
inline constexpr double kRate = 48000.0;
inline constexpr int kBlock = 256;

inline juce::String environment (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String (value) : juce::String();
}

inline std::unique_ptr<juce::AudioPluginInstance>
loadFirst (juce::AudioPluginFormat& format, const juce::String& identifier, juce::PluginDescription& description)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, identifier);
    if (found.isEmpty())
        return nullptr;

    description = *found[0];
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, kRate, kBlock, error);
    // Expected rather than asserted, since a fatal assertion can't return a value; the instance
    // may still be null here.
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

// Channels are identical, peaking at 0.25. A block holds 256 * 440 / 48000, about 2.35 cycles, so
// repeating it jumps in phase.
template <typename Sample>
juce::AudioBuffer<Sample> sineBlock (int channels)
{
    juce::AudioBuffer<Sample> buffer (channels, kBlock);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < kBlock; ++i)
            buffer.setSample (c, i,
                              (Sample) (0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / kRate)));
    return buffer;
}

template <typename Sample>
bool allFinite (const juce::AudioBuffer<Sample>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite ((double) buffer.getSample (c, i)))
                return false;
    return true;
}

// The first match wins, and the plug-in keeps ownership.
inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (128) == name)
            return p;
    return nullptr;
}
} // namespace hostcheck
