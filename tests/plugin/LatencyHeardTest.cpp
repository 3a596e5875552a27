// The latency a host is told is the latency it hears, in the orders hosts
// really call the processor: a choice made while the transport is stopped, an
// offline render that starts without a fresh preparation, a choice handed over
// just before the host goes offline. Every block's output comes from a
// renderer whose latency is the one reported before the block began, except
// while a realtime switch fades, where the report follows and is never ahead.
#include "../PlainValues.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kBlocksPerTick = 8; // a 50 ms timer comes about every 9 blocks of 256 at 48 kHz

using testing_support::setPlain;

struct Quality
{
    int choice, filter;
};
constexpr Quality kFourMin{ 3, 0 };
constexpr Quality kEightSteep{ 4, 3 };

void setQuality (DovraneProcessor& processor, Quality quality)
{
    setPlain (processor, "quality.factor", (float) quality.choice);
    setPlain (processor, "quality.filter", (float) quality.filter);
}

// Low-passed noise: its energy sits where every oversampling filter is flat,
// so the lag of the strongest correlation is the delay.
std::vector<float> lowNoise (size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::normal_distribution<double> normal (0.0, 0.1);
    std::vector<float> samples (n);
    double state = 0.0;
    for (auto& sample : samples)
    {
        state += 0.05 * (normal (rng) - state);
        sample = (float) state;
    }
    return samples;
}

// A host session around one processor with the neutral sound: the input runs
// on as one stream through every block the host sends, the message tick comes
// every few blocks while audio flows and on its own while the host is idle,
// and the latency reported before each block is kept beside its output.
struct Session
{
    static constexpr size_t kLength = 1 << 18;

    explicit Session (Quality prepared)
    {
        processor.setCurrentProgram (1); // "Clean Reference": every stage neutral
        setQuality (processor, prepared);
        processor.setNonRealtime (false);
        processor.prepareToPlay (kRate, kBlock);
    }

    void play (int blocks, bool offline)
    {
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            const size_t start = output.size();
            for (int i = 0; i < kBlock; ++i)
            {
                buffer.setSample (0, i, input[start + (size_t) i]);
                buffer.setSample (1, i, -0.5f * input[start + (size_t) i]);
            }
            processor.setNonRealtime (offline); // hosts say so with every block
            reportedBefore.push_back (processor.getLatencySamples());
            processor.processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock);
            if (++blocksSinceTick == kBlocksPerTick)
            {
                processor.messageTick();
                blocksSinceTick = 0;
            }
        }
    }

    // The transport stands: the timer goes on, no block comes.
    void idle (int ticks)
    {
        for (int t = 0; t < ticks; ++t)
            processor.messageTick();
        blocksSinceTick = 0;
    }

    size_t now() const { return output.size(); }

    // The delay heard over the output from `from` to the end.
    int heardDelay (size_t from, int maxLag = 600) const
    {
        int best = 0;
        double bestScore = -1.0;
        for (int lag = 0; lag <= maxLag; ++lag)
        {
            double score = 0.0;
            for (size_t i = from; i + (size_t) lag < output.size(); ++i)
                score += (double) input[i] * (double) output[i + (size_t) lag];
            if (score > bestScore)
            {
                bestScore = score;
                best = lag;
            }
        }
        return best;
    }

    // Every block from `from` on was sent with this latency reported.
    void expectReportedFrom (size_t from, int latency) const
    {
        for (size_t b = from / kBlock; b < reportedBefore.size(); ++b)
            ASSERT_EQ (reportedBefore[b], latency) << "block " << b;
    }

    DovraneProcessor processor;
    const std::vector<float> input = lowNoise (kLength, 21);
    std::vector<float> output;
    std::vector<int> reportedBefore;
    int blocksSinceTick = 0;
};

int preparedLatency (Quality quality)
{
    Session session (quality);
    return session.processor.getLatencySamples();
}

// What a processor prepared at `quality` gives for the session's input from
// `from` on, `blocks` blocks long: the output of a renderer that starts from
// silence, with nothing of another one faded in.
std::vector<float> freshlyPrepared (Quality quality, const Session& session, size_t from, int blocks)
{
    Session fresh (quality);
    fresh.output.assign (session.input.begin(), session.input.begin() + (long) from); // skip to `from`
    fresh.play (blocks, false);
    return { fresh.output.begin() + (long) from, fresh.output.end() };
}

// A choice made while the transport stands is reported at once, and the next
// block plays it from its first sample, whether the host then plays or
// renders offline without preparing again.
TEST (LatencyHeard, AChoiceMadeWhileStoppedIsReportedAtOnceAndPlaysFromTheNextBlock)
{
    const int fourMin = preparedLatency (kFourMin);
    const int eightSteep = preparedLatency (kEightSteep);
    ASSERT_NE (fourMin, eightSteep);

    for (const bool offline : { true, false })
    {
        SCOPED_TRACE (offline ? "then an offline render without a preparation" : "then realtime playback");
        Session session (kFourMin);
        session.play (40, false);
        EXPECT_EQ (session.processor.getLatencySamples(), fourMin);

        setQuality (session.processor, kEightSteep);
        session.idle (3);
        EXPECT_EQ (session.processor.getLatencySamples(), eightSteep);
        EXPECT_EQ (session.processor.qualityStatus(), "8x waits, 4x Min");

        const size_t resumed = session.now();
        session.play (160, offline);
        session.expectReportedFrom (resumed, eightSteep);
        EXPECT_EQ (session.heardDelay (resumed + 4096), eightSteep);
        EXPECT_EQ (session.processor.qualityStatus(), "8x Steep");

        const auto expected = freshlyPrepared (kEightSteep, session, resumed, 8);
        const std::vector<float> played (session.output.begin() + (long) resumed,
                                         session.output.begin() + (long) (resumed + expected.size()));
        EXPECT_TRUE (std::memcmp (played.data(), expected.data(), played.size() * sizeof (float)) == 0)
            << "the first blocks after the pause are the new renderer's alone";
    }
}

// While audio flows, the audio thread takes a new renderer at its next block
// and fades over to it; the report follows at the tick after, never before.
TEST (LatencyHeard, WhileAudioFlowsTheReportFollowsTheSwitch)
{
    const int fourMin = preparedLatency (kFourMin);
    const int eightSteep = preparedLatency (kEightSteep);

    Session session (kFourMin);
    session.play (40, false);
    setQuality (session.processor, kEightSteep);
    session.processor.messageTick(); // hands the new renderer over
    EXPECT_EQ (session.processor.getLatencySamples(), fourMin) << "reported before a block took it";
    EXPECT_EQ (session.processor.qualityStatus(), "8x pending, 4x Min");

    session.play (1, false); // takes it and starts the fade
    session.processor.messageTick();
    EXPECT_EQ (session.processor.getLatencySamples(), eightSteep);

    const size_t after = session.now();
    session.play (120, false);
    session.expectReportedFrom (after, eightSteep);
    EXPECT_EQ (session.heardDelay (after + 4800), eightSteep);
    EXPECT_EQ (session.processor.qualityStatus(), "8x Steep");
}

// Offline no switch begins and none that has not been reported is taken: a
// render plays what the host was told before it, and a choice made before or
// during it waits, as the quality status says.
struct OfflineCase
{
    const char* name;
    bool choiceBeforeTheRender; // handed over while audio flowed, just before the host went offline
};

TEST (LatencyHeard, AnOfflineRenderPlaysWhatWasReportedBeforeIt)
{
    const int fourMin = preparedLatency (kFourMin);
    const int eightSteep = preparedLatency (kEightSteep);

    for (const auto& c : { OfflineCase{ "handed over just before the render", true },
                           OfflineCase{ "chosen during the render", false } })
    {
        SCOPED_TRACE (c.name);
        Session session (kFourMin);
        session.play (40, false);
        if (c.choiceBeforeTheRender)
        {
            setQuality (session.processor, kEightSteep);
            session.processor.messageTick();
        }

        const size_t renderStart = session.now();
        session.play (20, true);
        if (! c.choiceBeforeTheRender)
            setQuality (session.processor, kEightSteep);
        session.play (140, true);
        session.expectReportedFrom (renderStart, fourMin);
        EXPECT_EQ (session.heardDelay (renderStart + 2048), fourMin);
        EXPECT_EQ (session.processor.qualityStatus(), "8x waits, 4x Min");

        // The render ends; the host stays offline and stops: still nothing
        // begins. Realtime playback then switches with a fade and the report
        // follows.
        session.idle (4);
        EXPECT_EQ (session.processor.getLatencySamples(), fourMin);
        session.play (1, true);
        session.play (60, false);
        EXPECT_EQ (session.processor.getLatencySamples(), eightSteep);
        const size_t settled = session.now();
        session.play (60, false);
        EXPECT_EQ (session.heardDelay (settled), eightSteep);
    }
}
} // namespace
