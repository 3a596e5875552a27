/*
 * Checks ParallelCore by running sines and noise through it and comparing the result with its own
 * small-signal model, with the untouched input, with sums taken directly from the samples, or with
 * a second core. Tests take a core from makeCore and feed it blocks through process, often by way
 * of render, then read the flag, meters and restart counter that the core leaves behind. Where a
 * test renders in several calls, the core carries its filters and glides from one to the next, so
 * the order of those calls is part of the test. The hand-over tests at the end move running state
 * between two cores.
 */
#include "engine/ParallelCore.h"
#include "engine/CoreTestSignals.h"
#include "engine/LoudnessMatch.h"
#include "engine/VectorPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace qlx;

namespace
{
using namespace coretest;

//==============================================================================
// The running core against the small-signal model

struct LinearCase
{
    // Becomes part of the generated test name, which GoogleTest accepts only if it is unique and
    // made of letters, digits and underscores.
    std::string name;
    // Applied on top of the settings from linearOnly(), so a case states only what it changes.
    std::function<void (Controls&)> set;
};

// The cases touch the parts that linearTransfer models: bands, high-pass, low-pass, mono position,
// width and tilt. They do so one at a time first and then together, so a failure in a single case
// points at one part while "Everything" shows whether the parts combine as the model says.
std::vector<LinearCase> linearCases()
{
    return {
        { "LowBoost", [] (Controls& c) { c.bands[0].amount = 0.8; } },
        { "ContourSpread",
          [] (Controls& c)
          {
              c.bands[1].amount = 1.0;
              c.bands[1].offsetOct = 1.5;
          } },
        { "MidCutSideLeaning",
          [] (Controls& c)
          {
              c.bands[2].amount = 0.7;
              c.bands[2].boost = false;
              c.bands[2].msPct = 60.0;
              c.bands[2].bandwidth = 1.6;
          } },
        { "HighCutMidOnly",
          [] (Controls& c)
          {
              c.bands[3].amount = 1.0;
              c.bands[3].boost = false;
              c.bands[3].freqHz = 6000.0;
              c.bands[3].msPct = -100.0;
              c.bands[3].offsetOct = -1.0;
          } },
        { "AllBandsWithSaturationOnTinySignal",
          [] (Controls& c)
          {
              // Saturation is not linear, so this case can match a linear model only at a very low
              // level. The test looks at this flag and drops its sine from 0.01 to 1e-4.
              c.bandSaturation = true;
              for (auto& b : c.bands)
                  b.amount = 0.9;
              c.bands[0].boost = false;
              c.bands[2].offsetOct = 2.0;
              c.bands[3].msPct = 40.0;
          } },
        { "HighPassSmooth", [] (Controls& c) { c.hpfPosition = 0.3; } },
        { "HighPassSteep",
          [] (Controls& c)
          {
              c.hpfPosition = 0.7;
              c.hpfSteep = true;
          } },
        { "LowPassSmooth", [] (Controls& c) { c.lpfPosition = 0.5; } },
        { "LowPassSteep",
          [] (Controls& c)
          {
              c.lpfPosition = 0.9;
              c.lpfSteep = true;
          } },
        { "MonoBelowNarrowed",
          [] (Controls& c)
          {
              c.monoPosition = 0.6;
              c.widthPct = -40.0;
          } },
        { "Widened", [] (Controls& c) { c.widthPct = 70.0; } },
        { "TiltUp", [] (Controls& c) { c.tiltDb = 4.0; } },
        { "TiltFullDown", [] (Controls& c) { c.tiltDb = -6.0; } },
        { "Everything",
          [] (Controls& c)
          {
              c.bands[0].amount = 0.5;
              c.bands[1].amount = 0.4;
              c.bands[2].amount = 0.6;
              c.bands[2].msPct = -30.0;
              c.bands[3].amount = 0.3;
              c.bands[3].boost = false;
              c.hpfPosition = 0.2;
              c.lpfPosition = 0.8;
              c.lpfSteep = true;
              c.monoPosition = 0.3;
              c.widthPct = 25.0;
              c.tiltDb = -2.5;
          } },
    };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LinearCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo (const LinearCase& c, std::ostream* os)
{
    *os << c.name;
}

class CoreAgainstModel : public ::testing::TestWithParam<LinearCase>
{
};

// Sends one sine at a time through the core, as pure mid and then as pure side, and measures the
// complex gain once the output has settled. The level must lie within 0.05 dB of the model and the
// phase within 0.5 degrees.
TEST_P (CoreAgainstModel, SmallSineAtRestReachesTheModelsLevelAndPhase)
{
    Controls c = linearOnly();
    GetParam().set (c);
    const double amplitude = c.bandSaturation ? 1e-4 : 0.01;
    // At 48 kHz this gives filters and glides half a second to come to rest. The 4800 samples
    // measured after it hold 2.5 periods at 25 Hz and a whole number of periods at the other
    // frequencies, for example 9 at 90 Hz.
    constexpr std::size_t kSettle = 24000;
    constexpr std::size_t kMeasure = 4800;

    for (bool side : { false, true })
    {
        for (double hz : { 25.0, 90.0, 400.0, 1500.0, 5000.0, 12000.0, 19000.0 })
        {
            // A new core for each tone, so that no filter tail from the previous frequency reaches
            // the measurement.
            auto core = makeCore();
            Stereo s = sine (hz, amplitude, kSettle + kMeasure, side);
            const Stereo dry = s;
            render (*core, s, c);

            // Back to mid and side from the output channels.
            std::vector<double> out (s.left.size());
            for (std::size_t i = 0; i < out.size(); ++i)
                out[i] = side ? (s.left[i] - s.right[i]) * 0.5 : (s.left[i] + s.right[i]) * 0.5;

            // Both fits cover the same stretch, so the sine's starting phase cancels and the
            // quotient is the core's gain and phase shift. The dry left channel is the reference
            // for mid and side alike: left is mid plus side, and only one of them is present in
            // the input.
            const std::complex<double> h =
                fitPhasor (out, kSettle, kMeasure, hz) / fitPhasor (dry.left, kSettle, kMeasure, hz);
            const auto model = ParallelCore::linearTransfer (c, hz, kRate);
            // The model returns the mid level, the side level, the mid phase and the side phase in
            // that order, levels in dB and phases in degrees.
            const double wantDb = side ? model[1] : model[0];
            const double wantDeg = side ? model[3] : model[2];
            const double gotDb = 20.0 * std::log10 (std::abs (h));
            // What is left at such a level is too small for its phase to mean anything, and a
            // match within 0.05 dB cannot be asked of it, so the output only has to be below the
            // same limit.
            if (wantDb < -120.0)
            {
                EXPECT_LT (gotDb, -120.0) << GetParam().name << (side ? " side " : " mid ") << hz << " Hz";
                continue;
            }
            EXPECT_NEAR (gotDb, wantDb, 0.05) << GetParam().name << (side ? " side " : " mid ") << hz << " Hz";
            // The remainder folds the error into -180 to 180 degrees. A measured 179.9 against a
            // wanted -179.9 differs by 359.8, which becomes -0.2 and passes, as it should.
            const double phaseError = std::remainder (std::arg (h) * 180.0 / coretest::kPi - wantDeg, 360.0);
            EXPECT_LT (std::abs (phaseError), 0.5) << GetParam().name << (side ? " side " : " mid ") << hz << " Hz";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, CoreAgainstModel, ::testing::ValuesIn (linearCases()),
                          [] (const ::testing::TestParamInfo<LinearCase>& p) { return p.param.name; });

TEST (ResponseModel, NeutralAndLimitCases)
{
    const Controls neutral;
    for (double hz : { 10.0, 1000.0, 23000.0 })
    {
        // At neutral, levels and phases must be exactly 0 and not merely close, so the comparison
        // has no tolerance.
        const auto t = ParallelCore::linearTransfer (neutral, hz, kRate);
        for (double v : t)
            EXPECT_EQ (v, 0.0);
    }

    // With the width fully closed the mid rises by a factor of sqrt(2), about 3.01 dB. The side is
    // gone, and the model reports that as -240 dB, a finite floor in place of minus infinity.
    Controls collapsed;
    collapsed.widthPct = -100.0;
    const auto mono = ParallelCore::linearTransfer (collapsed, 1000.0, kRate);
    EXPECT_NEAR (mono[0], 20.0 * std::log10 (std::sqrt (2.0)), 1e-12);
    EXPECT_EQ (mono[1], -240.0);

    // A band at full amount and placed wholly on the side lifts the side by 12 dB at 640 Hz and
    // adds nothing to the mid. Both also carry a 0.1 dB offset, which is why 0.1 and 12.1 are
    // expected; the same offset appears in the corner cases below.
    Controls sideBand;
    sideBand.bands[2].amount = 1.0;
    sideBand.bands[2].msPct = 100.0;
    const auto sided = ParallelCore::linearTransfer (sideBand, 640.0, kRate);
    EXPECT_NEAR (sided[0], 0.1, 1e-12);
    EXPECT_NEAR (sided[1], 12.1, 1e-9);

    // The shelving paths' corners: half of their -12 dB shelf sits at the corner.
    struct Corner
    {
        double hpf, lpf, hz;
    };
    // Each row leaves just one filter working: a high-pass position of 0 and a low-pass position
    // of 1 add nothing. The first two rows put the high-pass corner at 20 and 250 Hz, the last two
    // the low-pass corner at 700 and 20000 Hz. The expected level is -6 + 0.1 = -5.9 dB.
    for (const Corner& k : { Corner{ 0.02, 1.0, 20.0 }, Corner{ 1.0, 1.0, 250.0 }, Corner{ 0.0, 0.0, 700.0 },
                             Corner{ 0.0, 0.98, 20000.0 } })
    {
        Controls c;
        c.hpfPosition = k.hpf;
        c.lpfPosition = k.lpf;
        EXPECT_NEAR (ParallelCore::linearTransfer (c, k.hz, kRate)[0], -6.0 + 0.1, 1e-9) << k.hz;
    }
}

//==============================================================================
// Transparency

template <typename Sample>
void expectNeutralIsBitTransparent()
{
    std::mt19937 random (7);
    std::normal_distribution<double> noise (0.0, 0.3);
    constexpr std::size_t kLength = 20000;
    std::vector<Sample> left (kLength), right (kLength);
    for (std::size_t i = 0; i < kLength; ++i)
    {
        left[i] = static_cast<Sample> (noise (random));
        right[i] = static_cast<Sample> (noise (random));
    }
    // Values that arithmetic could disturb without a visible difference: adding +0.0 turns -0.0
    // into +0.0, a denormal may be flushed to zero, and 1e30 lies far outside the normal signal
    // range. The noise around them covers ordinary levels.
    left[10] = Sample (-0.0);
    right[11] = std::numeric_limits<Sample>::denorm_min();
    left[12] = Sample (1e30);
    const std::vector<Sample> dryLeft = left, dryRight = right;

    auto core = makeCore();
    core->reset();
    const Controls neutral;
    for (std::size_t i = 0; i < kLength;)
    {
        // The block length varies between 1 and 700 and follows from the position: 1, 8, 64, 512,
        // 596 and so on. Blocks therefore start and end at uneven places, and the last one is cut
        // to what remains.
        const std::size_t n = std::min<std::size_t> (1 + (i * 7) % 700, kLength - i);
        core->process (left.data() + i, right.data() + i, static_cast<std::int32_t> (n), neutral);
        i += n;
    }
    for (std::size_t i = 0; i < kLength; ++i)
    {
        // Compares bytes, because == would take -0.0 and +0.0 as equal.
        ASSERT_EQ (std::memcmp (&left[i], &dryLeft[i], sizeof (Sample)), 0) << i;
        ASSERT_EQ (std::memcmp (&right[i], &dryRight[i], sizeof (Sample)), 0) << i;
    }
}

TEST (CoreTransparency, NeutralFromResetIsBitIdenticalForFloatAndDouble)
{
    expectNeutralIsBitTransparent<float>();
    expectNeutralIsBitTransparent<double>();
}

// The core tells its caller when a block passed through untouched, so that
// the caller may skip comparing the output with the input: the flag is set
// only where the output is the input bit for bit.
TEST (CoreTransparency, OutputUnchangedOnlyWhereTheBlockPassedThrough)
{
    struct Case
    {
        const char* what;
        std::function<void (Controls&)> set;
        // With SIZE_MAX the test that guards the write below is false for every length, so no
        // sample is replaced.
        std::size_t badSample; // an infinite input sample here; SIZE_MAX for none
        std::size_t length;
        // The flag expected from the judged block alone. An empty block expects false, as nothing
        // passed through, and so does the block with an infinite sample, since the core silences
        // that frame and the output no longer equals the input.
        bool unchanged;
    };
    const Case cases[] = {
        { "neutral", [] (Controls&) {}, SIZE_MAX, 512, true },
        { "neutral, an odd length", [] (Controls&) {}, SIZE_MAX, 77, true },
        { "neutral, one sample not finite", [] (Controls&) {}, 300, 512, false },
        { "drive", [] (Controls& c) { c.driveAmountPct = 25.0; }, SIZE_MAX, 512, false },
        { "output gain", [] (Controls& c) { c.outputGainDb = -1.0; }, SIZE_MAX, 512, false },
        { "monitoring mid", [] (Controls& c) { c.monitorMode = qlx::MonitorMode::mid; }, SIZE_MAX, 512, false },
        { "an empty block", [] (Controls&) {}, SIZE_MAX, 0, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        Controls target;
        c.set (target);
        auto core = makeCore();
        // One second at the settings under test comes first, so the judged block shows the core at
        // rest at those settings and not on its way to them.
        Stereo warmUp = sine (440.0, 0.5, 48000);
        render (*core, warmUp, target);

        Stereo s = sine (440.0, 0.5, 512);
        s.left.resize (c.length);
        s.right.resize (c.length);
        if (c.badSample < c.length)
            s.left[c.badSample] = std::numeric_limits<double>::infinity();
        const Stereo dry = s;
        core->process (s.left.data(), s.right.data(), static_cast<std::int32_t> (c.length), target);
        EXPECT_EQ (core->outputUnchanged, c.unchanged);
        if (core->outputUnchanged)
        {
            EXPECT_EQ (std::memcmp (s.left.data(), dry.left.data(), c.length * sizeof (double)), 0);
            EXPECT_EQ (std::memcmp (s.right.data(), dry.right.data(), c.length * sizeof (double)), 0);
        }
    }
}

TEST (CoreMonitor, NeutralMonitorModes)
{
    Stereo s = sine (300.0, 0.5, 4000);
    // Replaces the right channel by an unrelated slow sine. With equal channels the side would be
    // zero and mode 2 could not be told from silence.
    for (std::size_t i = 0; i < s.right.size(); ++i)
        s.right[i] = 0.25 * std::sin (0.01 * static_cast<double> (i));
    const Stereo dry = s;

    for (std::int32_t mode : { 1, 2, 3 })
    {
        Controls c;
        c.monitorMode = static_cast<qlx::MonitorMode> (mode);
        Stereo out = dry;
        auto core = makeCore();
        render (*core, out, c);
        for (std::size_t i = 0; i < out.left.size(); ++i)
        {
            // Mode 1 plays the mid and mode 2 the side, the same on both outputs. Mode 3 must be
            // silent, since at neutral the core changes nothing.
            const double want = mode == 1   ? (dry.left[i] + dry.right[i]) * 0.5
                                : mode == 2 ? (dry.left[i] - dry.right[i]) * 0.5
                                            : 0.0;
            ASSERT_NEAR (out.left[i], want, 1e-15) << mode;
            ASSERT_NEAR (out.right[i], want, 1e-15) << mode;
        }
    }
}

TEST (CoreVoicing, AnalogChannelTwentyGivesTheRightChannelTheVoicingOfChannelOne)
{
    // The analog switch gives the two sides different voicings. Both cores get the same input, so
    // the right outputs can be compared for exact equality; the left outputs must differ, which
    // shows that the voicing has an audible effect at all.
    Controls twenty;
    twenty.variationAmountPct = 100.0;
    twenty.variationChannel = 20;
    twenty.variationAnalog = true;
    Controls one = twenty;
    one.variationChannel = 1;
    one.variationAnalog = false;

    Stereo a = sine (4000.0, 0.5, 3000);
    Stereo b = a;
    render (*makeCore(), a, twenty);
    render (*makeCore(), b, one);
    EXPECT_EQ (a.right, b.right);
    EXPECT_NE (a.left, b.left);
}

//==============================================================================
// No clicks: every change moves the output by no more than the signal's own
// steady change plus what the change itself is allowed to add per sample
// (a 20 ms ramp for switches; one control tick's share of a glide).

struct ChangeCase
{
    std::string name;
    std::function<void (Controls&)> before;
    std::function<void (Controls&)> after;
    // Chooses the allowance per sample in the test below: true for settings that glide in control
    // ticks, false for switches that crossfade over a 20 ms ramp.
    bool glide;
};

std::vector<ChangeCase> changeCases()
{
    return {
        { "BoostCutFlip", lowBand, lowBandAnd ([] (Controls& c) { c.bands[0].boost = false; }), false },
        { "HighPassSlope", smoothHighPass, steepHighPass, false },
        { "HighPassOn", [] (Controls&) {}, [] (Controls& c) { c.hpfPosition = 0.9; }, true },
        { "MonitorToSide", lowBand, lowBandAnd ([] (Controls& c) { c.monitorMode = qlx::MonitorMode::side; }), false },
        { "MonitorToDelta", lowBand, lowBandAnd ([] (Controls& c) { c.monitorMode = qlx::MonitorMode::delta; }),
          false },
        { "BypassOn", lowBand, lowBandAnd ([] (Controls& c) { c.bypass = true; }), false },
        { "FrequencyJump", lowBand, lowBandAnd ([] (Controls& c) { c.bands[0].freqHz = 200.0; }), true },
        { "AmountUp", [] (Controls&) {}, lowBand, true },
        { "InputGainUp", [] (Controls&) {}, [] (Controls& c) { c.inputGainDb = 12.0; }, true },
        { "TiltDown", [] (Controls&) {}, [] (Controls& c) { c.tiltDb = -6.0; }, true },
        { "DriveUp", [] (Controls&) {}, [] (Controls& c) { c.driveAmountPct = 80.0; }, true },
        { "WidthAndMono", [] (Controls&) {},
          [] (Controls& c)
          {
              c.widthPct = -80.0;
              c.monoPosition = 1.0;
          },
          true },
    };
}

void PrintTo (const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class CoreChange : public ::testing::TestWithParam<ChangeCase>
{
};

// Renders half a second at the old settings and one second at the new ones on the same core, then
// compares the largest step between neighbouring samples with what the two steady states and the
// change itself account for.
TEST_P (CoreChange, MovesTheOutputWithoutAClick)
{
    const ChangeCase& k = GetParam();
    Controls before = linearOnly();
    Controls after = linearOnly();
    k.before (before);
    k.after (after);

    // A low sine, slightly different on the two sides so that side and delta are not empty.
    constexpr std::size_t kChange = 24000;
    constexpr std::size_t kLength = 72000;
    Stereo s = sine (80.0, 0.25, kLength);
    for (std::size_t i = 0; i < kLength; ++i)
        s.right[i] *= 0.8;

    auto core = makeCore();
    render (*core, s, before, 0, kChange);
    render (*core, s, after, kChange, kLength);

    for (const std::vector<double>* y : { &s.left, &s.right })
    {
        // Each steady window has 4800 samples, eight periods of the 80 Hz sine, so it contains the
        // steepest part and the peak of the wave.
        const double steadyBefore = maxStep (*y, kChange - 4800, kChange);
        const double steadyAfter = maxStep (*y, kLength - 4800, kLength);
        const double levelChange = std::abs (peak (*y, kLength - 4800, kLength) - peak (*y, kChange - 4800, kChange));
        // A glide covers at most 1 - exp(-64 / 960), about 6.4 percent, of its distance in one
        // 64-sample tick, and that may land on a single sample. A ramp covers 1 / 960, about 0.1
        // percent. For a level change of 0.5 the term below then allows 0.048 for a glide and
        // 0.00078 for a ramp.
        const double perSample = k.glide ? 1.0 - std::exp (-64.0 / 960.0) : 1.0 / 960.0;
        const double allowed = 1.05 * std::max (steadyBefore, steadyAfter) + 1.5 * perSample * levelChange + 1e-9;
        // Begins one sample before the change, so the step from the last old sample to the first
        // new one counts too.
        EXPECT_LE (maxStep (*y, kChange - 1, kLength), allowed) << k.name;
    }
}

INSTANTIATE_TEST_SUITE_P (Changes, CoreChange, ::testing::ValuesIn (changeCases()),
                          [] (const ::testing::TestParamInfo<ChangeCase>& p) { return p.param.name; });

//==============================================================================
// Recovery, meters, loudness restarts

TEST (CoreRecovery, NonFiniteInputGivesSilenceThenAFreshStart)
{
    Controls c = linearOnly();
    c.inputGainDb = 3.0;
    c.widthPct = 30.0;
    c.monoPosition = 0.5;
    c.bands[2].amount = 0.5;

    constexpr std::size_t kBad = 5000;
    constexpr std::size_t kLength = 9600;
    for (double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        Stereo s = sine (440.0, 0.5, kLength);
        s.right[kBad] = bad;
        // The input from the bad frame onwards, with that frame set to zero. This is what a new
        // core must be given to match the recovering one, which treats the frame as silence.
        Stereo rest{ { s.left.begin() + kBad, s.left.end() }, { s.right.begin() + kBad, s.right.end() } };
        rest.left[0] = rest.right[0] = 0.0;

        auto core = makeCore();
        render (*core, s, c, 0, kBad);
        // Read just before the bad frame, so that the check further down counts only the restart
        // caused by it.
        const std::uint64_t restarts = core->loudnessRestarts;
        render (*core, s, c, kBad, kBad + 100);
        EXPECT_EQ (core->meters.outputLevelLeft, core->meters.outputLevelLeft); // finite
        // Both channels are silenced, although only the right one was bad.
        EXPECT_EQ (s.left[kBad], 0.0);
        EXPECT_EQ (s.right[kBad], 0.0);
        EXPECT_LT (core->meters.outputLevelLeft, 0.3) << "the level follower starts again from 0";
        EXPECT_EQ (core->loudnessRestarts, restarts + 1) << "the loudness comparison restarts";
        render (*core, s, c, kBad + 100, kLength);

        // A fresh core snapped to the same settings gives the same continuation
        // (up to the one trim step the recovering sample already took).
        auto fresh = makeCore();
        render (*fresh, rest, c);
        for (std::size_t i = 0; i < rest.left.size(); ++i)
        {
            ASSERT_NEAR (s.left[kBad + i], rest.left[i], 1e-4) << i;
            ASSERT_NEAR (s.right[kBad + i], rest.right[i], 1e-4) << i;
        }
    }
}

TEST (CoreRecovery, NonFiniteInputAtNeutralIsSilencedAndTheRestPassesUnchanged)
{
    Stereo s = sine (440.0, 0.5, 2000);
    s.left[700] = std::numeric_limits<double>::infinity();
    const Stereo dry = s;
    render (*makeCore(), s, Controls{});
    for (std::size_t i = 0; i < s.left.size(); ++i)
    {
        // At neutral there is no state to rebuild, so only the bad frame is lost, on both
        // channels, and the very next sample is already equal to the input.
        ASSERT_EQ (s.left[i], i == 700 ? 0.0 : dry.left[i]) << i;
        ASSERT_EQ (s.right[i], i == 700 ? 0.0 : dry.right[i]) << i;
    }
}

TEST (CoreMeters, EmptyBlockClearsPeaksAndKeepsTheLevels)
{
    auto core = makeCore();
    Stereo s = sine (1000.0, 0.5, 4800);
    // The right channel becomes the left at half level and opposite sign, which fixes the values
    // below: the side peak is (0.5 + 0.25) / 2 = 0.375, the correlation -1 and the balance 0.75 /
    // 1.25 = 0.6.
    for (auto& v : s.right)
        v *= -0.5;
    render (*core, s, Controls{}, 0, SIZE_MAX, 4800);
    const CoreMeters m = core->meters;
    EXPECT_NEAR (m.inputPeakLeft, 0.5f, 1e-3f);
    EXPECT_NEAR (m.outputPeakSide, 0.375f, 1e-3f);
    EXPECT_NEAR (m.correlation, -1.0f, 1e-6f);
    EXPECT_NEAR (m.balance, (1.0f - 0.25f) / (1.0f + 0.25f), 1e-6f);
    // The level follower moves once per block, with a time constant of 300 ms. After one block of
    // 100 ms it has covered 1 - exp(-1 / 3), about 28 percent, of the way from 0 to the peak, so
    // near 0.14 here.
    EXPECT_NEAR (m.outputLevelLeft, m.outputPeakLeft * (1.0f - std::exp (-1.0f / 3.0f)), 1e-6f);

    // A length of zero must leave the buffers alone, which these easily recognised values would
    // reveal.
    double left[1] = { 123.0 };
    double right[1] = { 456.0 };
    core->process (left, right, 0, Controls{});
    EXPECT_EQ (left[0], 123.0);
    EXPECT_EQ (right[0], 456.0);
    const CoreMeters e = core->meters;
    for (float v : { e.inputPeakLeft, e.inputPeakRight, e.outputPeakLeft, e.outputPeakRight, e.outputPeakMid,
                     e.outputPeakSide, e.balance, e.correlation })
        EXPECT_EQ (v, 0.0f);
    EXPECT_EQ (e.outputLevelLeft, m.outputLevelLeft);
    EXPECT_EQ (e.outputLevelRight, m.outputLevelRight);
}

// The meters of blocks that pass through at neutral, on every vector path,
// against the block's samples: the peaks of |l|, |r|, |(l + r) / 2| and
// |(l - r) / 2| in single precision, and balance and correlation from the
// sums of l^2, r^2 and l r, added sample by sample within each 64-sample
// stretch and stretch after stretch.
template <typename Sample>
void expectNeutralMetersFromTheSamples()
{
    struct Expected
    {
        float peaks[4] = {}; // left, right, mid, side
        double ll = 0.0, rr = 0.0, lr = 0.0;
    };
    auto expectedOf = [] (const std::vector<Sample>& l, const std::vector<Sample>& r, std::size_t n)
    {
        Expected e;
        // The grouping matters because floating-point sums depend on the order of addition and the
        // checks ask for exact equality. A block of 130 samples is summed as 64, 64 and 2, and
        // these three sums are then added.
        for (std::size_t start = 0; start < n; start += 64)
        {
            double ll = 0.0, rr = 0.0, lr = 0.0;
            for (std::size_t i = start; i < std::min (n, start + 64); ++i)
            {
                const double a = static_cast<double> (l[i]), b = static_cast<double> (r[i]);
                const double values[] = { a, b, (a + b) * 0.5, (a - b) * 0.5 };
                // The halving is done in double and only the result is rounded to float. Rounding
                // the inputs first could change the last bit of a peak.
                for (std::size_t k = 0; k < 4; ++k)
                    e.peaks[k] = std::max (e.peaks[k], std::abs (static_cast<float> (values[k])));
                ll += a * a;
                rr += b * b;
                lr += a * b;
            }
            e.ll += ll;
            e.rr += rr;
            e.lr += lr;
        }
        return e;
    };

    // Who takes the meters of a block that passed through: the core itself,
    // the core later from the same frames, or the loudness feed's pass over
    // them, whose readings stay those of a feed that tallies nothing.
    enum class Metering
    {
        byTheCore,
        deferredToTheFrames,
        talliedByTheFeed
    };
    // The vector path is a setting shared by the whole process. The widest one is noted here and
    // put back at the end, so that later tests do not run on whichever path came last.
    const VectorPath widest = widestVectorPath();
    for (const VectorPath path : { VectorPath::plain, VectorPath::sse2, VectorPath::avx2 })
        for (const Metering metering :
             { Metering::byTheCore, Metering::deferredToTheFrames, Metering::talliedByTheFeed })
        {
            // A path that cannot be selected on this machine is skipped, not failed.
            if (! useVectorPath (path))
                continue;
            SCOPED_TRACE (static_cast<int> (path));
            SCOPED_TRACE (static_cast<int> (metering));
            auto core = makeCore();
            core->deferUnchangedMeters (metering != Metering::byTheCore);
            auto tallying = std::make_unique<LoudnessMatch>();
            auto plainFeed = std::make_unique<LoudnessMatch>();
            tallying->prepare (48000.0);
            plainFeed->prepare (48000.0);
            std::mt19937 random (11);
            std::uniform_real_distribution<double> noise (-0.7, 0.7);
            std::vector<Sample> left (512), right (512);
            // Lengths on and around multiples of 4 and 64, where vector loops and stretches end,
            // and some that leave a remainder: 77 is 64 + 13 and 130 is 2 x 64 + 2.
            for (const std::size_t n : { 1, 3, 4, 5, 63, 64, 65, 77, 130, 512 })
            {
                SCOPED_TRACE (n);
                for (std::size_t i = 0; i < n; ++i)
                {
                    left[i] = static_cast<Sample> (noise (random));
                    // Every fifth frame has opposite channels, so its mid is 0 and its side is the
                    // full left value. The other frames keep the right channel at half scale,
                    // which moves the balance away from 0.
                    right[i] = static_cast<Sample> (i % 5 == 0 ? -left[i]
                                                               : Sample (0.5) * static_cast<Sample> (noise (random)));
                }
                const Expected e = expectedOf (left, right, n);
                const auto frames = static_cast<std::int32_t> (n);
                core->process (left.data(), right.data(), frames, Controls{});
                ASSERT_TRUE (core->outputUnchanged);
                ASSERT_EQ (core->metersDeferred(), metering != Metering::byTheCore);
                // The meters can be taken after the event because the block passed through: the
                // buffers still hold the samples that were both input and output.
                if (metering == Metering::deferredToTheFrames)
                    core->meterDeferred (left.data(), right.data());
                if (metering == Metering::talliedByTheFeed)
                {
                    // Starts from zero for every block. During the pass, block collects the closed
                    // 64-sample stretches and stretch holds the one still open, so only their sum
                    // covers all samples.
                    qlx::wide::UnchangedTally tally{};
                    tallying->pushUnprocessedFinite (left.data(), right.data(), frames, tally);
                    // The sums themselves, with the stretch still open closed.
                    EXPECT_EQ (tally.block[0] + tally.stretch[0], e.ll);
                    EXPECT_EQ (tally.block[1] + tally.stretch[1], e.rr);
                    EXPECT_EQ (tally.block[2] + tally.stretch[2], e.lr);
                    // Hands the finished tally to the core, which completes its meters from it
                    // without reading the frames again.
                    core->finishDeferredMeters (tally);
                    // The control: a second feed gets the same frames without a tally, and its
                    // readings must be exactly equal.
                    plainFeed->pushUnprocessedFinite (left.data(), right.data(), frames);
                    tallying->publish();
                    plainFeed->publish();
                    const LoudnessMatch::Reading a = tallying->read(), b = plainFeed->read();
                    EXPECT_EQ (a.seconds, b.seconds);
                    EXPECT_EQ (a.momentaryIn, b.momentaryIn);
                    EXPECT_EQ (a.momentaryOut, b.momentaryOut);
                    EXPECT_EQ (a.shortTermIn, b.shortTermIn);
                    EXPECT_EQ (a.shortTermOut, b.shortTermOut);
                }
                // Whichever way the meters were taken, nothing may remain pending before the next
                // block.
                EXPECT_FALSE (core->metersDeferred());
                const CoreMeters& m = core->meters;
                // The input and output peaks are both expected to equal the same sample peaks,
                // since input and output are the same signal here.
                const float peaks[] = { m.inputPeakLeft,   m.inputPeakRight, m.outputPeakLeft,
                                        m.outputPeakRight, m.outputPeakMid,  m.outputPeakSide };
                const float expectedPeaks[] = {
                    e.peaks[0], e.peaks[1], e.peaks[0], e.peaks[1], e.peaks[2], e.peaks[3]
                };
                for (std::size_t k = 0; k < std::size (peaks); ++k)
                    EXPECT_EQ (peaks[k], expectedPeaks[k]) << "peak " << k;
                EXPECT_EQ (m.balance, static_cast<float> ((e.ll - e.rr) / (e.ll + e.rr)));
                EXPECT_EQ (m.correlation, static_cast<float> (e.lr / std::sqrt (e.ll * e.rr)));
            }
        }
    useVectorPath (widest);
}

TEST (CoreMeters, NeutralBlocksMeterTheirSamplesOnEveryPath)
{
    expectNeutralMetersFromTheSamples<float>();
    expectNeutralMetersFromTheSamples<double>();
}

// A tonal change restarts the loudness comparison once it has held for 100 ms
// (4800 samples); monitoring, bypass and gain match never do.
TEST (CoreTonalTracking, RestartsLoudnessOnlyForASettledTonalChange)
{
    auto core = makeCore();
    Stereo s = sine (1000.0, 0.3, 48000 * 4);
    std::size_t at = 0;
    // Plays the given number of 480-sample blocks and returns the core's running count of
    // restarts. The position carries over from call to call, so the signal goes on without a
    // break.
    auto blocks = [&] (const Controls& c, int count)
    {
        for (int i = 0; i < count; ++i, at += 480)
            core->process (s.left.data() + at, s.right.data() + at, 480, c);
        return core->loudnessRestarts;
    };

    Controls base;
    EXPECT_EQ (blocks (base, 50), 0u);

    Controls notTonal = base;
    notTonal.monitorMode = qlx::MonitorMode::side;
    notTonal.bypass = true;
    notTonal.gainMatchDb = -4.0;
    EXPECT_EQ (blocks (notTonal, 20), 0u);

    Controls tonal = base;
    tonal.bands[1].amount = 0.4;
    // Nine blocks are 4320 samples, one block short of the 4800 that a change has to last.
    EXPECT_EQ (blocks (tonal, 9), 0u) << "not yet held for 100 ms";
    EXPECT_EQ (blocks (base, 1), 0u) << "going back cancels the pending change";
    EXPECT_EQ (blocks (tonal, 9), 0u);
    Controls other = tonal;
    // Still a tonal change against the base, but a different one, so the 4320 samples already
    // counted for the first do not help it.
    other.bands[1].amount = 0.5;
    EXPECT_EQ (blocks (other, 9), 0u) << "a further change starts its count again";
    EXPECT_EQ (blocks (other, 1), 1u) << "committed in the block that completes 4800 samples";

    // The first block after a reset re-arms without a restart of its own.
    core->reset();
    // The count is still 1: the reset neither clears it nor lets the change back to the earlier
    // tonal setting add to it, even though that setting is held for the full 4800 samples.
    EXPECT_EQ (blocks (tonal, 10), 1u);
}

//==============================================================================
// Hand-over

TEST (CoreHandOver, ExchangingTwiceIsTheIdentityAndOnceSwapsTheSounds)
{
    Controls a = linearOnly();
    a.bands[0].amount = 0.7;
    a.driveAmountPct = 40.0;
    a.tiltDb = 2.0;
    Controls b = linearOnly();
    b.bands[3].amount = 0.5;
    b.hpfPosition = 0.5;
    b.hpfSteep = true;
    b.monitorMode = qlx::MonitorMode::mid;

    auto run = [] (ParallelCore& core, const Controls& c, double hz)
    {
        Stereo s = sine (hz, 0.4, 4000);
        render (core, s, c);
        return s;
    };

    // Each twin gets the same history as its partner but is never exchanged, so it shows what that
    // sound would have been without a hand-over.
    auto first = makeCore(), second = makeCore(), firstTwin = makeCore(), secondTwin = makeCore();
    run (*first, a, 200.0);
    run (*second, b, 3000.0);
    run (*firstTwin, a, 200.0);
    run (*secondTwin, b, 3000.0);

    first->exchangeProcessing (*second);
    second->exchangeProcessing (*first);
    EXPECT_EQ (run (*first, a, 500.0).left, run (*firstTwin, a, 500.0).left);
    // This run also keeps the second twin in step with the second core, which the single exchange
    // below relies on.
    EXPECT_EQ (run (*second, b, 700.0).right, run (*secondTwin, b, 700.0).right);

    // Once: each continues the other's sound sample-exactly, at the other's settings.
    first->exchangeProcessing (*second);
    Stereo held (sine (900.0, 0.4, 4000));
    Stereo twin = held;
    // After one exchange the first core holds the second's sound. processHeld takes no settings,
    // so it continues at those that came with the state, and the second twin must give the same
    // samples.
    first->processHeld (held.left.data(), held.right.data(), 4000);
    secondTwin->processHeld (twin.left.data(), twin.right.data(), 4000);
    EXPECT_EQ (held.left, twin.left);
    EXPECT_EQ (held.right, twin.right);
}

TEST (CoreHandOver, HeldCoreKeepsItsSettingsAndRestartsNoLoudness)
{
    auto core = makeCore();
    Controls quiet;
    Controls loud;
    loud.inputGainDb = 12.0;
    Stereo s = sine (500.0, 0.25, 48000);
    render (*core, s, quiet, 0, 4800);
    // A 64-sample block lets the input gain take just one step towards +12 dB, which would be a
    // factor of 3.98. If holding freezes the glide, the gain stays near that first step; the
    // bounds below put it between 1.05 and 1.2.
    render (*core, s, loud, 4800, 4864); // one tick into the glide
    const std::uint64_t restarts = core->loudnessRestarts;

    core->processHeld (s.left.data() + 4864, s.right.data() + 4864, 48000 - 4864);
    const double early = peak (s.left, 5000, 6000);
    const double late = peak (s.left, 46000, 47000);
    // Equal peaks almost a second apart show that the gain has stopped moving while the core is
    // held.
    EXPECT_NEAR (early, late, 1e-9);
    EXPECT_GT (early, 0.25 * 1.05);
    EXPECT_LT (early, 0.25 * 1.2);
    EXPECT_EQ (core->loudnessRestarts, restarts) << "the held core tracks no tonal change";
}

TEST (CoreHandOver, CrossfadeToASnappedCoreIsSmoothAndLastsFiftyMilliseconds)
{
    // The hand-over lasts 0.05 s, so 2400 samples at 48 kHz. At 4 Hz that would be 0.2 samples;
    // the result is still 1, so the fade length can be used as a divisor.
    EXPECT_EQ (ParallelCore::handOverSamples (48000.0), 2400);
    EXPECT_EQ (ParallelCore::handOverSamples (192000.0), 9600);
    EXPECT_EQ (ParallelCore::handOverSamples (4.0), 1);

    Controls from = linearOnly();
    from.bands[0].amount = 1.0;
    from.bands[0].freqHz = 80.0;
    Controls to = linearOnly();
    to.bands[0].amount = 1.0;
    to.bands[0].freqHz = 80.0;
    to.bands[0].boost = false;

    constexpr std::size_t kStart = 24000;
    const auto fade = static_cast<std::size_t> (ParallelCore::handOverSamples (kRate));
    Stereo s = sine (80.0, 0.25, kStart + fade + 24000);
    auto primary = makeCore(), secondary = makeCore();
    render (*primary, s, from, 0, kStart);

    // The order matters. The exchange first moves the playing sound to the secondary core; a reset
    // before it would wipe that sound. Only then is the primary cleared and snapped, so it starts
    // at the new settings and does not glide to them.
    primary->exchangeProcessing (*secondary);
    primary->resetProcessing();
    primary->snap (to);
    for (std::size_t r = fade, i = kStart; r > 0; --r, ++i)
    {
        // Each core works in place, so both need their own copy of the dry frame.
        double pl = s.left[i], pr = s.right[i], sl = s.left[i], sr = s.right[i];
        primary->process (&pl, &pr, 1, to);
        secondary->processHeld (&sl, &sr, 1);
        // The weight of the new sound rises in a straight line: 0 at the first sample, 0.5 halfway
        // at r = 1200, and 1 - 1 / 2400 at the last. The two weights add up to 1, so a sound
        // common to both cores keeps its level.
        const double d = 1.0 - static_cast<double> (r) / static_cast<double> (fade);
        s.left[i] = sl * (1.0 - d) + pl * d;
        s.right[i] = sr * (1.0 - d) + pr * d;
    }
    render (*primary, s, to, kStart + fade);

    const double steady =
        std::max (maxStep (s.left, kStart - 4800, kStart), maxStep (s.left, s.left.size() - 4800, s.left.size()));
    const double change =
        std::abs (peak (s.left, kStart - 4800, kStart) - peak (s.left, s.left.size() - 4800, s.left.size()));
    // The fade spreads the change in level over 2400 samples, so a single step may exceed the
    // steady one only by about that share of it. A jump at either end of the fade would break the
    // limit.
    EXPECT_LE (maxStep (s.left, kStart - 1, s.left.size()), 1.05 * steady + 1.5 * change / static_cast<double> (fade));
}
} // namespace
