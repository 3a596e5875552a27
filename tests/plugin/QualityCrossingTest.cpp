// What the host hears and sees while the processor moves from one oversampling
// choice to another under a steady tone: the level holds where the two
// renderers sound in time with each other, drops out and comes back without a
// click where their delays differ, and the meters measure the audio returned.
#include "../PlainValues.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kMaxBlock = 512;
constexpr int kBlock = 256;
constexpr double kAmplitude = 0.5;
constexpr size_t kSwitchAt = 40 * kBlock;           // well after every renderer has filled
constexpr size_t kLength = kSwitchAt + 94 * kBlock; // whole blocks, half a second after the switch

using testing_support::setPlain;

struct Quality
{
    int choice, filter;
};

void setQuality (DovraneProcessor& processor, Quality q)
{
    setPlain (processor, "quality.factor", (float) q.choice);
    setPlain (processor, "quality.filter", (float) q.filter);
}

int preparedLatency (Quality q)
{
    DovraneProcessor processor;
    setQuality (processor, q);
    processor.prepareToPlay (kRate, kMaxBlock);
    return processor.getLatencySamples();
}

struct Rendered
{
    std::vector<double> left;
    std::vector<float> publishedPeaks; // the output peak published after each block
    std::vector<double> returnedPeaks; // the largest sample each block returned
};

// A neutral sound at one choice, switched to another at kSwitchAt under a
// sine on both channels.
Rendered renderSwitch (Quality from, Quality to, double hz)
{
    DovraneProcessor processor;
    processor.setCurrentProgram (1); // "Clean Reference": every stage neutral
    setQuality (processor, from);
    processor.prepareToPlay (kRate, kMaxBlock);
    setQuality (processor, to);

    Rendered r;
    r.left.resize (kLength);
    juce::AudioBuffer<double> buffer (2, kBlock);
    juce::MidiBuffer midi;
    for (size_t start = 0; start < kLength; start += kBlock)
    {
        if (start == kSwitchAt)
            processor.messageTick();
        for (int i = 0; i < kBlock; ++i)
        {
            const double x = kAmplitude * std::sin (2.0 * M_PI * hz * (double) (start + (size_t) i) / kRate);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        processor.processBlock (buffer, midi);
        double peak = 0.0;
        for (int i = 0; i < kBlock; ++i)
        {
            r.left[start + (size_t) i] = buffer.getSample (0, i);
            peak = std::max (peak, std::abs (buffer.getSample (0, i)));
        }
        r.returnedPeaks.push_back (peak);
        r.publishedPeaks.push_back (processor.meters().outputPeakLeft);
    }
    EXPECT_FALSE (processor.qualityPending()) << processor.qualityStatus();
    return r;
}

// RMS over a window of 10 ms, or of one period for tones below 100 Hz, whose
// 10 ms would hold only part of a cycle; in steps of 1 ms.
struct Envelope
{
    std::vector<double> db; // one value per step, for the window ending there
    size_t step = 48;
    size_t window = 480;

    Envelope (const std::vector<double>& x, double hz)
    {
        window = std::max ((size_t) 480, (size_t) std::lround (kRate / hz));
        for (size_t end = window; end <= x.size(); end += step)
        {
            double sum = 0.0;
            for (size_t i = end - window; i < end; ++i)
                sum += x[i] * x[i];
            db.push_back (10.0 * std::log10 (std::max (sum / (double) window, 1e-30)));
        }
    }

    // The index of the first window that ends after `sample`.
    size_t at (size_t sample) const { return sample < window ? 0 : (sample - window) / step + 1; }
};

// The level of the tone through each renderer alone: before the switch, and
// at the end, long after it.
double steadyLevel (const Envelope& e, size_t fromSample, size_t toSample)
{
    double level = 1e9;
    for (size_t k = e.at (fromSample); k < e.at (toSample) && k < e.db.size(); ++k)
        level = std::min (level, e.db[k]);
    return level;
}

const double kTones[] = { 20.0, 50.0, 132.6, 397.8, 440.0, 1000.0, 2500.0, 5000.0, 8000.0, 12000.0, 16000.0, 20000.0 };

struct Pair
{
    const char* name;
    Quality a, b;
};

// A pair switched one way or the other, with a label naming the direction.
struct Direction
{
    Quality from, to;
    std::string label;
};

std::vector<Direction> bothWays (const Pair& pair)
{
    return { { pair.a, pair.b, pair.name }, { pair.b, pair.a, std::string (pair.name) + ", backwards" } };
}

// A switch under one tone: the render, its envelope and the level of the
// quieter of the two renderers heard alone.
struct ToneSwitch
{
    Rendered r;
    Envelope e;
    double level;

    ToneSwitch (const Direction& d, double hz)
        : r (renderSwitch (d.from, d.to, hz)), e (r.left, hz),
          level (std::min (steadyLevel (e, kSwitchAt - 4800, kSwitchAt), steadyLevel (e, kLength - 4800, kLength)))
    {
    }
};

// The minimum-phase filter rounds to the same latency at 4x, 8x and 16x;
// the other pairs differ by a little and by a lot.
const Pair kAlignedPairs[] = {
    { "4x Min and 8x Min", { 3, 0 }, { 4, 0 } },
    { "8x Min and 16x Min", { 4, 0 }, { 5, 0 } },
    { "4x Min and 16x Min", { 3, 0 }, { 5, 0 } },
};

const Pair kDelayedPairs[] = {
    { "4x Min and 8x Steep", { 3, 0 }, { 4, 3 } },
    { "1x and 2x Min", { 1, 0 }, { 2, 0 } },
    { "2x Smooth and 16x Standard", { 2, 1 }, { 5, 2 } },
    { "4x Min and 4x Steep", { 3, 0 }, { 3, 3 } },
};

TEST (QualityCrossing, ChoicesOfEqualLatencyCrossfadeWithoutADip)
{
    for (const auto& pair : kAlignedPairs)
        for (const auto& d : bothWays (pair))
        {
            ASSERT_EQ (preparedLatency (d.from), preparedLatency (d.to)) << pair.name;
            for (const double hz : kTones)
            {
                SCOPED_TRACE (testing::Message() << d.label << ", " << hz << " Hz");
                const ToneSwitch s (d, hz);
                const double lowest = steadyLevel (s.e, kSwitchAt, kLength);
                // Above 5 kHz the two filters' phase responses part, and the
                // crossfade dips by what they differ: measured 0.03 to 1.7 dB
                // (4x and 8x), 0.0 to 0.3 dB (8x and 16x) and 0.04 to 3.8 dB
                // (4x and 16x) from 8 to 20 kHz.
                EXPECT_GE (lowest, s.level - (hz <= 5000.0 ? 1.0 : 6.0));
            }
        }
}

// Two renderers with different delays are never mixed: for a while the old
// one fades out and the new one fades in, and the level is back within the
// 50 ms of the two fades; below 1 kHz no step of the output is steeper than
// the sine's own. Two copies mixed out of time would cancel by an amount
// that depends on the tone (a comb): the fades take every tone's level along
// the same course.
TEST (QualityCrossing, ChoicesOfDifferentLatencyFadeOutAndBackInWithoutACombOrAClick)
{
    for (const auto& pair : kDelayedPairs)
        for (const auto& d : bothWays (pair))
        {
            ASSERT_NE (preparedLatency (d.from), preparedLatency (d.to)) << pair.name;
            std::vector<std::pair<double, std::vector<double>>> courses; // tone, RMS relative to its own
            for (const double hz : kTones)
            {
                SCOPED_TRACE (testing::Message() << d.label << ", " << hz << " Hz");
                const ToneSwitch s (d, hz);
                const auto& r = s.r;
                const auto& e = s.e;
                const double level = s.level;

                size_t firstLow = e.db.size();
                for (size_t k = e.at (kSwitchAt); k < e.db.size() && firstLow == e.db.size(); ++k)
                    if (e.db[k] < level - 1.0)
                        firstLow = k;
                // The fade starts on the old renderer's level; 50 ms of fades
                // and one window later the new renderer plays at its level.
                EXPECT_LT (firstLow, e.db.size()) << "no fade at all";
                for (size_t k = firstLow + (2400 + e.window) / e.step + 1; k < e.db.size(); ++k)
                    ASSERT_GE (e.db[k], level - 1.0)
                        << "still low " << (double) ((k - firstLow) * e.step) / 48.0 << " ms after the fade began";

                if (hz <= 1000.0)
                {
                    const double steepest = 2.0 * M_PI * hz * kAmplitude / kRate;
                    double largestStep = 0.0;
                    for (size_t i = kSwitchAt - 4800; i < kLength; ++i)
                        largestStep = std::max (largestStep, std::abs (r.left[i] - r.left[i - 1]));
                    EXPECT_LE (largestStep, steepest * 1.1);
                }

                if (hz >= 390.0 && hz <= 5000.0) // four periods or more in every 10 ms window
                {
                    std::vector<double> course;
                    for (size_t k = e.at (kSwitchAt); k < e.db.size(); ++k)
                        course.push_back (std::pow (10.0, (e.db[k] - level) / 20.0));
                    courses.emplace_back (hz, std::move (course));
                }
            }

            SCOPED_TRACE (d.label);
            ASSERT_GE (courses.size(), 2u);
            const auto& reference = courses.front();
            for (const auto& [hz, course] : courses)
                for (size_t k = 0; k < course.size(); ++k)
                    ASSERT_NEAR (course[k], reference.second[k], 0.08)
                        << hz << " Hz against " << reference.first << " Hz, " << k << " ms after the switch";
        }
}

// Each block's published output peak is the largest sample the block returned,
// also while two renderers are mixed or faded.
TEST (QualityCrossing, MetersShowTheAudioReturnedDuringASwitch)
{
    const Pair pairs[] = { kAlignedPairs[0], kDelayedPairs[0] };
    for (const auto& pair : pairs)
        for (const auto& d : bothWays (pair))
        {
            SCOPED_TRACE (d.label);
            const auto r = renderSwitch (d.from, d.to, 440.0);
            for (size_t block = kSwitchAt / kBlock; block < kSwitchAt / kBlock + 20; ++block)
                EXPECT_FLOAT_EQ (r.publishedPeaks[block], (float) r.returnedPeaks[block]) << "block " << block;
        }
}
} // namespace
