#pragma once

// What every host check needs: where the built bundles are, loading them the
// way a host does, and a few test signals.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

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

inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (128) == name)
            return p;
    return nullptr;
}
// How long a host may have to wait for a change; far more than it needs.
inline constexpr juce::uint32 kPatienceMs = 5000;

inline std::unique_ptr<juce::AudioPluginInstance> loadVst3()
{
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    return loadFirst (format, environment ("DOVRANE_VST3_BUNDLE"), description);
}

inline std::unique_ptr<juce::AudioPluginInstance> loadLv2()
{
    juce::LV2PluginFormat format;
    format.searchPathsForPlugins (juce::FileSearchPath (environment ("DOVRANE_LV2_FOLDER")), true, false);
    juce::PluginDescription description;
    return loadFirst (format, environment ("DOVRANE_LV2_URI"), description);
}

// Runs the host: blocks on this thread as the audio thread, and the host's
// message loop in between, for `milliseconds` or until `done` holds.
inline bool runHost (juce::AudioPluginInstance& plugin, juce::uint32 milliseconds, const std::function<bool()>& done)
{
    auto buffer = sineBlock<float> (2);
    juce::MidiBuffer midi;
    const auto end = juce::Time::getMillisecondCounter() + milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
    {
        plugin.processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        if (done())
            return true;
    }
    return done();
}

// Runs the host until the condition holds or patience runs out.
inline bool processUntil (juce::AudioPluginInstance& plugin, const std::function<bool()>& done)
{
    return runHost (plugin, kPatienceMs, done);
}

// Runs the host for a while with nothing to wait for.
inline void keepProcessing (juce::AudioPluginInstance& plugin, juce::uint32 milliseconds)
{
    runHost (plugin, milliseconds, [] { return false; });
}

// The delay the host hears, by the lag of the strongest correlation between
// low-passed noise going in and what comes out.
inline int measuredDelay (juce::AudioPluginInstance& plugin)
{
    constexpr int blocks = 120, maxLag = 3000;
    std::mt19937 rng (5);
    std::normal_distribution<float> normal (0.0f, 0.1f);
    std::vector<float> input, output;
    float state = 0.0f;
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            state += 0.05f * (normal (rng) - state);
            input.push_back (state);
            buffer.setSample (0, i, state);
            buffer.setSample (1, i, -0.5f * state);
        }
        plugin.processBlock (buffer, midi);
        for (int i = 0; i < kBlock; ++i)
            output.push_back (buffer.getSample (0, i));
    }

    int best = -1;
    double bestScore = 0.0;
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double score = 0.0;
        for (size_t i = 8192; i + (size_t) lag < output.size(); ++i)
            score += (double) input[i] * (double) output[i + (size_t) lag];
        if (best < 0 || score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

// The latency of 2^stages oversampling at the host rate, from JUCE's
// oversampler built as the quality choices describe it: filter 0 the
// minimum-phase one, 1 to 3 the linear-phase ones with their transition
// widths and stop bands.
inline int oversamplerLatency (int stages, int filter)
{
    using Oversampling = juce::dsp::Oversampling<float>;
    struct Design
    {
        float widthUp, stopUp, widthDown, stopDown;
    };
    constexpr Design linear[] = { { 0.14f, -60.0f, 0.18f, -50.0f },
                                  { 0.08f, -90.0f, 0.10f, -75.0f },
                                  { 0.03f, -120.0f, 0.04f, -100.0f } };
    std::unique_ptr<Oversampling> oversampler;
    if (filter > 0)
    {
        const auto& d = linear[filter - 1];
        oversampler = std::make_unique<Oversampling> (2);
        oversampler->clearOversamplingStages();
        oversampler->setUsingIntegerLatency (true);
        for (int stage = 0; stage < stages; ++stage)
            oversampler->addOversamplingStage (Oversampling::filterHalfBandFIREquiripple, d.widthUp, d.stopUp,
                                               d.widthDown, d.stopDown);
    }
    else
    {
        oversampler =
            std::make_unique<Oversampling> (2, (size_t) stages, Oversampling::filterHalfBandPolyphaseIIR, true, true);
    }
    oversampler->initProcessing ((size_t) kBlock); // settles the delay that makes the latency whole
    return (int) std::lround (oversampler->getLatencyInSamples());
}
} // namespace hostcheck
