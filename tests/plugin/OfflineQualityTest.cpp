// Offline renders, driven the way hosts drive them (setNonRealtime before the
// preparation and before every block): the quality chosen for offline
// rendering applies, and nothing the message thread does during a render
// changes its sound or its delay.
#include "QualityTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr int kBlock = 256;

using namespace qualitytest;
using testing_support::setPlain;

// The latency and status text of a realtime choice, as a processor prepared
// with it reports them.
struct Prepared
{
    int latency;
    juce::String status;
};

Prepared preparedRealtime (int choice, int filter)
{
    DovraneProcessor processor;
    setQuality (processor, choice, filter);
    processor.prepareToPlay (kRate, kBlock);
    return { processor.getLatencySamples(), processor.qualityStatus() };
}

void prepareAs (DovraneProcessor& processor, bool offline)
{
    processor.setNonRealtime (offline);
    processor.prepareToPlay (kRate, kBlock);
}

struct Render
{
    std::vector<float> samples; // left and right of every block, in order
    std::vector<int> latencies; // the reported latency after each block
};

// `blocks` blocks of noise through a coloured sound, with the message tick
// before block `tickAt`, as a timer would come at any moment of a render.
Render renderOffline (DovraneProcessor& processor, int blocks, int tickAt)
{
    std::mt19937 rng (3);
    std::normal_distribution<float> normal (0.0f, 0.2f);
    Render render;
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        if (b == tickAt)
            processor.messageTick();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (c, i, normal (rng));
        processor.setNonRealtime (true);
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            render.samples.insert (render.samples.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + kBlock);
        render.latencies.push_back (processor.getLatencySamples());
    }
    return render;
}

bool sameBytes (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// A quality chosen after the preparation waits for the next one, wherever the
// message tick falls in the render; renders after the same preparation are
// byte-identical.
TEST (OfflineQuality, AChoiceMadeDuringARenderWaitsForTheNextPreparation)
{
    const auto fourTimes = preparedRealtime (3, 0);
    const auto eightSteep = preparedRealtime (4, 3);
    ASSERT_NE (fourTimes.latency, eightSteep.latency);

    constexpr int kBlocks = 900;
    std::vector<Render> renders;
    for (const int tickAt : { 821, 16, 63, 50 })
    {
        SCOPED_TRACE (testing::Message() << "tick before block " << tickAt);
        DovraneProcessor processor;
        setPlain (processor, "drive.amount_pct", 40.0f);
        setPlain (processor, "mid.amount", 0.5f);
        setQuality (processor, 3, 0);
        prepareAs (processor, true);
        setQuality (processor, 4, 3); // chosen before the render starts, after the preparation
        renders.push_back (renderOffline (processor, kBlocks, tickAt));
        for (const int latency : renders.back().latencies)
            ASSERT_EQ (latency, fourTimes.latency);
        EXPECT_TRUE (processor.qualityPending());

        // The next preparation brings the choice; two renders after it agree
        // to the byte, tick or no tick.
        prepareAs (processor, true);
        EXPECT_EQ (processor.getLatencySamples(), eightSteep.latency);
        EXPECT_EQ (processor.qualityStatus(), eightSteep.status);
        const auto first = renderOffline (processor, 300, 100);
        prepareAs (processor, true);
        const auto second = renderOffline (processor, 300, -1);
        EXPECT_TRUE (sameBytes (first.samples, second.samples));
    }
    for (size_t i = 1; i < renders.size(); ++i)
        EXPECT_TRUE (sameBytes (renders[i].samples, renders[0].samples)) << "render " << i;
}

// Back in realtime the processor follows the realtime choice again by itself.
TEST (OfflineQuality, RealtimeProcessingFollowsTheChoiceAgainAfterARender)
{
    DovraneProcessor processor;
    setQuality (processor, 3, 0);
    prepareAs (processor, true);
    setQuality (processor, 2, 0);
    renderOffline (processor, 20, 10);
    EXPECT_TRUE (processor.qualityPending());

    processor.setNonRealtime (false);
    processor.messageTick();
    juce::AudioBuffer<float> buffer (2, kBlock);
    buffer.clear();
    juce::MidiBuffer midi;
    for (int b = 0; b < 40; ++b)
        processor.processBlock (buffer, midi);
    processor.messageTick();
    EXPECT_FALSE (processor.qualityPending());
    EXPECT_EQ (processor.getLatencySamples(), preparedRealtime (2, 0).latency);
}

// The offline choices by their indices: 0 "UseRealtime" keeps the realtime
// choice, the others are "Auto", "1x" ... "16x" and "MinimumPhase" ...
// "LinearSteep".
struct OfflineCase
{
    const char* name;
    int realtimeChoice, realtimeFilter;
    int offlineFactor, offlineFilter;
    int expectedChoice, expectedFilter; // what an offline render runs
};

const OfflineCase kOfflineCases[] = {
    { "both use the realtime choice", 3, 0, 0, 0, 3, 0 },   { "16x offline, realtime filter", 3, 0, 6, 0, 5, 0 },
    { "realtime factor, Steep offline", 3, 0, 0, 4, 3, 3 }, { "1x realtime, 8x Standard offline", 1, 0, 5, 3, 4, 2 },
    { "8x Smooth realtime, 1x offline", 4, 1, 2, 4, 1, 3 }, { "Auto offline at 48 kHz", 1, 0, 1, 1, 0, 0 },
};

TEST (OfflineQuality, AnOfflineRenderRunsAndReportsTheOfflineChoice)
{
    for (const auto& c : kOfflineCases)
    {
        SCOPED_TRACE (c.name);
        DovraneProcessor processor;
        setQuality (processor, c.realtimeChoice, c.realtimeFilter);
        setPlain (processor, "quality.offline_factor", (float) c.offlineFactor);
        setPlain (processor, "quality.offline_filter", (float) c.offlineFilter);

        const auto offline = preparedRealtime (c.expectedChoice, c.expectedFilter);
        prepareAs (processor, true);
        EXPECT_EQ (processor.getLatencySamples(), offline.latency);
        EXPECT_EQ (processor.qualityStatus(), offline.status);
        EXPECT_FALSE (processor.qualityPending());

        const auto realtime = preparedRealtime (c.realtimeChoice, c.realtimeFilter);
        prepareAs (processor, false);
        EXPECT_EQ (processor.getLatencySamples(), realtime.latency);
        EXPECT_EQ (processor.qualityStatus(), realtime.status);
        EXPECT_FALSE (processor.qualityPending());
    }
}
} // namespace
