// After the input stops the output keeps ringing for a while: band and shelf
// filters, the oversampling filters, the crossfades that settle. A host may
// stop calling a plug-in on a silent track once the tail it reports has
// passed, and whatever would have come after is cut off. The reported tail
// must cover the ring: after it (and the latency) the output is below
// -120 dBFS.
#include "../PlainValues.h"
#include "plugin/PluginProcessor.h"
#include "presets/PresetLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr float kInaudible = 1.0e-6f; // -120 dBFS

using testing_support::setPlain;

// Renders half a second of loud noise, then silence; returns the largest
// output sample at or after `start` samples past the end of the noise, up
// to a quarter of a second beyond it.
float peakAfterTheNoise (DovraneProcessor& processor, int start)
{
    const int noise = (int) (0.5 * kRate);
    const int end = noise + start + (int) (0.25 * kRate);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    juce::Random random (3);
    float peak = 0.0f;
    for (int first = 0; first < end; first += kBlock)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (c, i, first + i < noise ? 0.5f * (random.nextFloat() * 2.0f - 1.0f) : 0.0f);
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                if (first + i >= noise + start)
                    peak = std::max (peak, std::abs (buffer.getSample (c, i)));
    }
    return peak;
}

void expectTheTailCoversTheRing (DovraneProcessor& processor, int factorChoice)
{
    setPlain (processor, "quality.factor", (float) factorChoice);
    processor.prepareToPlay (kRate, kBlock);
    const double tail = processor.getTailLengthSeconds();
    ASSERT_GT (tail, 0.0);
    const int start = processor.getLatencySamples() + (int) std::ceil (tail * kRate);
    const float peak = peakAfterTheNoise (processor, start);
    EXPECT_LT (peak, kInaudible) << "factor choice " << factorChoice << ": "
                                 << 20.0 * std::log10 (std::max (peak, 1e-30f)) << " dBFS after the tail";
}
} // namespace

TEST (ReportedTail, CoversTheRingOfEveryFactoryPresetAtEveryFactor)
{
    for (const auto& preset : qlx::PresetLibrary::builtIn())
    {
        SCOPED_TRACE (preset.name.toStdString());
        for (int factorChoice = 1; factorChoice <= 5; ++factorChoice) // 1x .. 16x
        {
            DovraneProcessor processor;
            ASSERT_TRUE (processor.importPreset (preset.text, true));
            expectTheTailCoversTheRing (processor, factorChoice);
        }
    }
}

// The settings that ring longest: the narrowest bands at the bottom of their
// ranges with the largest boost, and both shelving paths at their steepest.
TEST (ReportedTail, CoversTheLongestRingingSettings)
{
    struct Setting
    {
        const char* id;
        float plain;
    };
    const struct
    {
        const char* what;
        std::vector<Setting> settings;
    } cases[] = {
        { "narrow low boost at 20 Hz",
          { { "low.amount", 1.0f },
            { "low.freq_hz", 20.0f },
            { "low.bandwidth", 0.3f },
            { "low.offset_oct", -2.0f },
            { "low.ms_pct", 0.0f } } },
        { "narrow mid cut at 200 Hz",
          { { "mid.amount", 1.0f },
            { "mid.boost", 0.0f },
            { "mid.freq_hz", 200.0f },
            { "mid.bandwidth", 0.3f },
            { "mid.offset_oct", -2.0f } } },
        { "steep high-pass at its lowest and steep low-pass",
          { { "hpf.position", 0.03f },
            { "hpf.steep", 1.0f },
            { "lpf.position", 0.5f },
            { "lpf.steep", 1.0f },
            { "stereo.mono_position", 1.0f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (int factorChoice : { 1, 5 })
        {
            DovraneProcessor processor;
            for (const auto& setting : c.settings)
                setPlain (processor, setting.id, setting.plain);
            expectTheTailCoversTheRing (processor, factorChoice);
        }
    }
}
