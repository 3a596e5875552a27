// reset(): hosts call it when they stop processing (JUCE's VST3 wrapper from
// setProcessing (false), possibly on the host's user-interface thread). The
// next block starts from silence, as a freshly prepared processor would,
// while the settings, the latency, the readiness to switch and the loudness
// capture stay.
#include "../PlainValues.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

using testing_support::setPlain;

// The settings that ring longest: a narrow low band boosted fully at 20 Hz.
void ringingLowBoost (DovraneProcessor& processor, int factorChoice)
{
    setPlain (processor, "low.amount", 1.0f);
    setPlain (processor, "low.freq_hz", 20.0f);
    setPlain (processor, "low.bandwidth", 0.3f);
    setPlain (processor, "low.offset_oct", -2.0f);
    setPlain (processor, "low.ms_pct", 0.0f);
    setPlain (processor, "drive.amount_pct", 30.0f);
    setPlain (processor, "quality.factor", (float) factorChoice);
}

// Blocks of noise or silence through one processor, in one precision.
template <typename Sample>
struct Player
{
    explicit Player (DovraneProcessor& p) : processor (p) {}

    std::vector<Sample> play (int blocks, bool noise)
    {
        std::vector<Sample> out;
        juce::AudioBuffer<Sample> buffer (2, kBlock);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlock; ++i)
                    buffer.setSample (c, i, noise ? (Sample) normal (rng) : Sample (0));
            processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + kBlock);
        }
        return out;
    }

    DovraneProcessor& processor;
    std::mt19937 rng{ 17 };
    std::normal_distribution<double> normal{ 0.0, 0.3 };
};

template <typename Sample>
Sample peakOf (const std::vector<Sample>& samples)
{
    Sample peak = 0;
    for (const auto s : samples)
        peak = std::max (peak, (Sample) std::abs (s));
    return peak;
}

template <typename Sample>
bool sameBits (const std::vector<Sample>& a, const std::vector<Sample>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (Sample)) == 0;
}

// After a reset, what follows is what a freshly prepared processor with the
// same settings gives for the same input: silence, then the same noise.
template <typename Sample>
void expectResetStartsFromSilence (int factorChoice)
{
    DovraneProcessor processor;
    processor.setProcessingPrecision (std::is_same_v<Sample, double> ? juce::AudioProcessor::doublePrecision
                                                                     : juce::AudioProcessor::singlePrecision);
    ringingLowBoost (processor, factorChoice);
    processor.prepareToPlay (kRate, kBlock);
    const int latency = processor.getLatencySamples();
    Player<Sample> player (processor);
    player.play (200, true);
    const auto captured = processor.loudnessReading().seconds;
    ASSERT_GT (captured, 0.5);

    processor.reset();
    const auto silence = player.play (4, false);
    EXPECT_EQ (peakOf (silence), Sample (0)) << "the first silent blocks ring on";
    EXPECT_EQ (processor.meters().outputLevelLeft, 0.0f) << "the level meters fall from where they were";

    DovraneProcessor fresh;
    ringingLowBoost (fresh, factorChoice);
    fresh.setProcessingPrecision (processor.getProcessingPrecision());
    fresh.prepareToPlay (kRate, kBlock);
    Player<Sample> freshPlayer (fresh);
    freshPlayer.play (4, false);
    freshPlayer.rng = player.rng;
    freshPlayer.normal = player.normal;
    EXPECT_TRUE (sameBits (player.play (40, true), freshPlayer.play (40, true)));

    EXPECT_EQ (processor.getLatencySamples(), latency);
    EXPECT_EQ (processor.value ("low.freq_hz"), 20.0f);
    EXPECT_GT (processor.loudnessReading().seconds, captured) << "the loudness capture goes on";
}

TEST (ProcessorReset, TheNextBlockStartsFromSilenceAndKeepsWhatIsNotSignal)
{
    for (const int factorChoice : { 1, 3, 5 }) // 1x, 4x, 16x
    {
        SCOPED_TRACE (testing::Message() << "factor choice " << factorChoice);
        expectResetStartsFromSilence<float> (factorChoice);
        expectResetStartsFromSilence<double> (factorChoice);
    }
}

// A reset in the middle of an oversampling switch finishes it: the next block
// plays the new renderer alone, the report follows at the next tick, and the
// processor still switches by itself afterwards.
TEST (ProcessorReset, FinishesASwitchAndKeepsTheReadinessToSwitch)
{
    const int eightTimes = []
    {
        DovraneProcessor probe;
        ringingLowBoost (probe, 4);
        probe.prepareToPlay (kRate, kBlock);
        return probe.getLatencySamples();
    }();

    DovraneProcessor processor;
    ringingLowBoost (processor, 3);
    processor.prepareToPlay (kRate, kBlock);
    Player<float> player (processor);
    player.play (100, true);
    setPlain (processor, "quality.factor", 4.0f);
    processor.messageTick();
    player.play (2, true); // the switch fades
    ASSERT_TRUE (processor.qualityStatus().startsWith ("8x")) << processor.qualityStatus();

    processor.reset();
    EXPECT_EQ (peakOf (player.play (1, false)), 0.0f) << "nothing of either renderer rings on";
    processor.messageTick();
    EXPECT_EQ (processor.getLatencySamples(), eightTimes);
    EXPECT_EQ (processor.qualityStatus(), "8x Min");

    setPlain (processor, "quality.factor", 2.0f);
    processor.messageTick();
    player.play (100, true);
    processor.messageTick();
    EXPECT_EQ (processor.qualityStatus(), "2x Min");
    EXPECT_NE (processor.getLatencySamples(), eightTimes);
}

// The request crosses threads without a lock: a host's other thread resets
// while the audio thread processes (run under the thread sanitizer).
TEST (ProcessorReset, IsSafeFromAnotherThreadWhileProcessing)
{
    DovraneProcessor processor;
    ringingLowBoost (processor, 3);
    processor.prepareToPlay (kRate, kBlock);
    std::atomic<bool> done{ false };
    std::thread host (
        [&]
        {
            while (! done.load())
            {
                processor.reset();
                std::this_thread::yield();
            }
        });
    Player<float> player (processor);
    float peak = 0.0f;
    for (int round = 0; round < 50; ++round)
        peak = std::max (peak, peakOf (player.play (4, true)));
    done = true;
    host.join();
    EXPECT_TRUE (std::isfinite (peak));
    EXPECT_GT (peak, 0.0f);
}
} // namespace
