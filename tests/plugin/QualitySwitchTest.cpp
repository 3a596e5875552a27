// A new oversampling choice takes effect at the next message tick while the
// host goes on processing, as it must in hosts that never prepare the plug-in
// again: the latency follows, the output stays aligned with it, and the audio
// crosses over without a click.
#include "QualityTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int kBlock = 256;
constexpr unsigned kNoiseSeed = 11;

using namespace qualitytest;

Stereo sine (size_t n, double hz, double amplitude)
{
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
        s.left[i] = s.right[i] = amplitude * std::sin (2.0 * M_PI * hz * (double) i / kRate);
    return s;
}

enum class Path
{
    processed,
    hostBypass
};

// Renders the input in host blocks of one precision; before the block that
// starts at `tickAt` the message thread runs its tick, and from then on every
// eight blocks, about as often as its timer comes while audio flows.
template <typename Sample>
Stereo render (DovraneProcessor& processor, const Stereo& input, size_t tickAt, Path path = Path::processed)
{
    Stereo output (input.size());
    juce::AudioBuffer<Sample> buffer (2, kBlock);
    juce::MidiBuffer midi;
    for (size_t start = 0; start < input.size(); start += kBlock)
    {
        if (start >= tickAt && (start - tickAt) % (8 * kBlock) == 0)
            processor.messageTick();
        const int n = (int) std::min ((size_t) kBlock, input.size() - start);
        buffer.setSize (2, n, false, false, true);
        for (int i = 0; i < n; ++i)
        {
            buffer.setSample (0, i, (Sample) input.left[start + (size_t) i]);
            buffer.setSample (1, i, (Sample) input.right[start + (size_t) i]);
        }
        if (path == Path::hostBypass)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
        {
            output.left[start + (size_t) i] = (double) buffer.getSample (0, i);
            output.right[start + (size_t) i] = (double) buffer.getSample (1, i);
        }
    }
    return output;
}

constexpr size_t kNoTick = ~(size_t) 0;

// The latency of a choice as a processor reports it when the host prepares it
// with that choice already made: the path every host takes at start-up.
int preparedLatency (int factorChoice, int filterChoice)
{
    DovraneProcessor processor;
    setQuality (processor, factorChoice, filterChoice);
    processor.prepareToPlay (kRate, kMaxBlock);
    return processor.getLatencySamples();
}

struct SwitchCase
{
    const char* name;
    int fromChoice, fromFilter;
    int toChoice, toFilter;
};

const SwitchCase kSwitches[] = {
    { "Auto to 8x", 0, 0, 4, 0 },          { "Auto to 1x", 0, 0, 1, 0 },
    { "1x to 16x Steep", 1, 0, 5, 3 },     { "4x Min to 4x Standard", 3, 0, 3, 2 },
    { "8x Smooth to 2x Min", 4, 1, 2, 0 },
};

TEST (QualitySwitch, ChoiceTakesEffectAtTheNextTickWithItsLatencyAndAlignment)
{
    const auto input = lowNoise (48000, kNoiseSeed);
    const size_t tickAt = 8 * kBlock;
    for (const auto& c : kSwitches)
    {
        SCOPED_TRACE (c.name);
        const int expected = preparedLatency (c.toChoice, c.toFilter);

        DovraneProcessor processor;
        processor.setCurrentProgram (1); // "Clean Reference": every stage neutral
        setQuality (processor, c.fromChoice, c.fromFilter);
        processor.prepareToPlay (kRate, kMaxBlock);
        EXPECT_EQ (processor.getLatencySamples(), preparedLatency (c.fromChoice, c.fromFilter));
        EXPECT_FALSE (processor.qualityPending());

        setQuality (processor, c.toChoice, c.toFilter);
        EXPECT_TRUE (processor.qualityPending());
        EXPECT_TRUE (processor.qualityStatus().contains (" pending, ")) << processor.qualityStatus();

        const auto output = render<double> (processor, input, tickAt);
        EXPECT_FALSE (processor.qualityPending()) << processor.qualityStatus();
        EXPECT_EQ (processor.getLatencySamples(), expected);
        EXPECT_EQ (measuredDelay (input.left, output.left, tickAt + 9600, 2500), expected);
        EXPECT_EQ (measuredDelay (input.right, output.right, tickAt + 9600, 2500), expected);
    }
}

// Without a crossfade the jump from one latency to the other would be a
// click; with it no step is larger than the sine's own steepest one, in both
// precisions, processed and bypassed by the host.
TEST (QualitySwitch, AudioCrossesOverWithoutAClick)
{
    const double amplitude = 0.5, hz = 440.0;
    const double steepest = 2.0 * M_PI * hz * amplitude / kRate;
    const auto input = sine (24000, hz, amplitude);
    const size_t tickAt = 20 * kBlock;

    for (const auto& c : kSwitches)
    {
        for (const auto path : { Path::processed, Path::hostBypass })
        {
            for (const bool doublePrecision : { false, true })
            {
                SCOPED_TRACE (testing::Message() << c.name << (path == Path::hostBypass ? ", host bypass" : "")
                                                 << (doublePrecision ? ", 64-bit" : ", 32-bit"));
                DovraneProcessor processor;
                processor.setCurrentProgram (1);
                setQuality (processor, c.fromChoice, c.fromFilter);
                processor.setProcessingPrecision (doublePrecision ? juce::AudioProcessor::doublePrecision
                                                                  : juce::AudioProcessor::singlePrecision);
                processor.prepareToPlay (kRate, kMaxBlock);
                setQuality (processor, c.toChoice, c.toFilter);

                const auto output = doublePrecision ? render<double> (processor, input, tickAt, path)
                                                    : render<float> (processor, input, tickAt, path);
                ASSERT_FALSE (processor.qualityPending());

                // From well after the old renderer's start to the end: the switch
                // and the new renderer's start lie in between.
                double largestStep = 0.0;
                for (size_t i = tickAt - 4800; i < output.size(); ++i)
                    largestStep = std::max (largestStep, std::abs (output.left[i] - output.left[i - 1]));
                EXPECT_LE (largestStep, steepest * 1.1);

                // Afterwards the host hears a full-level sine again.
                double peak = 0.0;
                for (size_t i = output.size() - 2400; i < output.size(); ++i)
                    peak = std::max (peak, std::abs (output.left[i]));
                EXPECT_NEAR (peak, amplitude, 0.01);
            }
        }
    }
}

TEST (QualitySwitch, PendingLastsWhileTheSwitchIsOnItsWay)
{
    const auto input = lowNoise (24000, kNoiseSeed);
    DovraneProcessor processor;
    processor.setCurrentProgram (1);

    // Not prepared: nothing runs, so nothing switches.
    setQuality (processor, 4, 0);
    processor.messageTick();
    EXPECT_TRUE (processor.qualityPending());
    processor.prepareToPlay (kRate, kMaxBlock);
    EXPECT_EQ (processor.qualityStatus(), "8x Min");

    // A switch handed over but not yet taken by the audio thread: the host
    // prepares again (as some do when the latency changes) and the prepared
    // renderer is the one asked for, with no crossfade left over.
    setQuality (processor, 2, 0);
    processor.messageTick();
    EXPECT_EQ (processor.qualityStatus(), "2x pending, 8x Min");
    processor.prepareToPlay (kRate, kMaxBlock);
    const int twice = preparedLatency (2, 0);
    EXPECT_EQ (processor.getLatencySamples(), twice);
    const auto output = render<double> (processor, input, kNoTick);
    EXPECT_EQ (measuredDelay (input.left, output.left, 0, 2500), twice);

    // A new choice while a switch is still crossfading waits for it to end.
    setQuality (processor, 5, 1);
    processor.messageTick();
    render<double> (processor, lowNoise (kBlock, kNoiseSeed), kNoTick);
    setQuality (processor, 3, 3);
    processor.messageTick();
    EXPECT_EQ (processor.qualityStatus(), "4x pending, 16x Smooth");
    render<double> (processor, input, 20 * kBlock);
    EXPECT_EQ (processor.qualityStatus(), "4x Steep");
    EXPECT_EQ (processor.getLatencySamples(), preparedLatency (3, 3));

    // Released by the host: the choice waits for the next preparation.
    processor.releaseResources();
    setQuality (processor, 1, 0);
    processor.messageTick();
    EXPECT_EQ (processor.qualityStatus(), "1x pending, 4x Steep");
    processor.prepareToPlay (kRate, kMaxBlock);
    EXPECT_EQ (processor.qualityStatus(), "1x active");
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

// A host restores a session after it prepared the plug-in; the restored
// choice must run, not the one the instance started with.
TEST (QualitySwitch, StateSavedAtEightTimesRunsAtEightTimesAfterRestoring)
{
    DovraneProcessor saved;
    setQuality (saved, 4, 3);
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    DovraneProcessor restored;
    restored.prepareToPlay (kRate, kMaxBlock);
    render<float> (restored, lowNoise (4096, kNoiseSeed), kNoTick);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    render<float> (restored, lowNoise (4096, kNoiseSeed), 0);
    EXPECT_EQ (restored.qualityStatus(), "8x Steep");
    EXPECT_EQ (restored.getLatencySamples(), preparedLatency (4, 3));
}
} // namespace
