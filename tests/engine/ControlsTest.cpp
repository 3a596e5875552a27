/*
 * Checks how a set of controls moves towards a target and how two sets are judged. Values glide by
 * a fraction alpha per call, frequencies on a log axis, while switches change at once; repeated
 * calls to approachControls must end exactly on the target. The other tests pin down which
 * differences count as tonal, which settings engage a colouring stage, and that the default record
 * engages none.
 */
#include "engine/Controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qlx;

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST (ControlGlide, FrequencyGlidesGeometricallyThroughTheMeanInOctaves)
{
    // Two steps of alpha 1 - sqrt(0.5) each halve the remaining log distance's
    // complement; simplest to check one step of 0.5: half of the octaves done.
    const double halfWay = glideGeometric (100.0, 1000.0, 0.5);
    EXPECT_NEAR (halfWay, std::sqrt (100.0 * 1000.0), 1e-9);
    EXPECT_LT (halfWay, 550.0); // a linear glide in Hz would be at 550

    // A sweep moves by equal ratios per step.
    double f = 100.0;
    // A step covers a fixed share of the log distance still left, so the ratios shrink: the first
    // is 10^0.1, about 1.259, and the second 10^0.09, about 1.230.
    const double first = glideGeometric (f, 1000.0, 0.1) / f;
    f = glideGeometric (f, 1000.0, 0.1);
    const double second = glideGeometric (f, 1000.0, 0.1) / f;
    EXPECT_GT (first, second);
    EXPECT_NEAR (std::log (first) / std::log (10.0), 0.1, 1e-12);
}

TEST (ControlGlide, EveryGlideLandsExactlyOnItsTarget)
{
    Controls current;
    Controls target;
    target.inputGainDb = 7.3;
    target.tiltDb = -2.2;
    target.bands[2].freqHz = 3170.0;
    target.bands[2].amount = 0.61;
    target.bands[0].freqHz = 21.5;
    target.widthPct = -100.0;

    // A 20 ms time constant advanced 64 samples at a time at 48 kHz, giving an alpha of about
    // 0.0645. The 2000 ticks last about 2.7 s, far longer than any glide needs.
    const double alpha = 1.0 - std::exp (-64.0 / (0.02 * 48000.0));
    for (int tick = 0; tick < 2000; ++tick)
        approachControls (current, target, alpha);

    // Exact equality matters: a plain exponential approach can stall a few rounding units short,
    // and sameTonal would then keep reporting a difference.
    EXPECT_EQ (current.inputGainDb, target.inputGainDb);
    EXPECT_EQ (current.tiltDb, target.tiltDb);
    EXPECT_EQ (current.bands[2].freqHz, target.bands[2].freqHz);
    EXPECT_EQ (current.bands[2].amount, target.bands[2].amount);
    EXPECT_EQ (current.bands[0].freqHz, target.bands[0].freqHz);
    EXPECT_EQ (current.widthPct, target.widthPct);
    EXPECT_TRUE (sameTonal (current, target));
}

// A bad target holds the current value, whereas a bad current value jumps to a good target.
// Otherwise one NaN would stay in the glide for good.
TEST (ControlGlide, NonFiniteTargetsLeaveTheValue)
{
    for (double bad : { kNaN, kInf, -kInf })
    {
        EXPECT_EQ (glideLinear (3.0, bad, 0.5), 3.0);
        EXPECT_EQ (glideGeometric (640.0, bad, 0.5), 640.0);
    }
    EXPECT_EQ (glideGeometric (640.0, 1.0, 0.5), 640.0); // at most 1 Hz is refused
    EXPECT_EQ (glideGeometric (640.0, -20.0, 0.5), 640.0);
    EXPECT_EQ (glideGeometric (kNaN, 200.0, 0.5), 200.0); // a broken value is repaired at once
    EXPECT_EQ (glideGeometric (0.5, 200.0, 0.5), 200.0);
}

TEST (ControlGlide, SwitchesJumpAndValuesGlide)
{
    Controls current;
    Controls target;
    target.bypass = true;
    target.monitorMode = qlx::MonitorMode::delta;
    target.hpfSteep = true;
    target.bands[1].boost = false;
    target.outputGainDb = 6.0;
    approachControls (current, target, 0.25);
    EXPECT_TRUE (current.bypass);
    EXPECT_EQ (current.monitorMode, qlx::MonitorMode::delta);
    EXPECT_TRUE (current.hpfSteep);
    EXPECT_FALSE (current.bands[1].boost);
    // One step covers a quarter of the way from 0 to 6 dB, while the switches above have already
    // arrived in the same call.
    EXPECT_DOUBLE_EQ (current.outputGainDb, 1.5);
}

TEST (SameTonal, IgnoresBypassMonitorAndGainMatchButNotTone)
{
    const Controls base;
    Controls other = base;
    other.bypass = true;
    other.monitorMode = qlx::MonitorMode::side;
    other.gainMatchDb = 4.0;
    // The band's kind is not compared, only its settings such as the offset changed below.
    other.bands[3].kind = qlx::BandKind::low;
    EXPECT_TRUE (sameTonal (base, other));

    Controls toned = base;
    toned.bands[3].offsetOct = 0.5;
    EXPECT_FALSE (sameTonal (base, toned));

    // NaN is unequal even to itself, so a record holding one never counts as the same, not even as
    // its own copy.
    Controls broken = base;
    broken.tiltDb = kNaN;
    EXPECT_FALSE (sameTonal (broken, broken));
}

TEST (ListeningTrim, EngagedOnlyByColouringStages)
{
    // The edits are lambdas without captures, which lets them convert to the plain function
    // pointer stored here. Widening matters at the edges: 0.02f becomes slightly less than 0.02
    // and 0.98f slightly more than 0.98, so comparing them with the double constants would wrongly
    // report both stages as off.
    struct Case
    {
        const char* name;
        void (*edit) (Controls&);
        bool engaged;
    };
    const Case cases[] = {
        { "neutral", [] (Controls&) {}, false },
        { "gains", [] (Controls& c) { c.inputGainDb = c.outputGainDb = 3.0; }, false },
        { "width", [] (Controls& c) { c.widthPct = 50.0; }, false },
        { "mono", [] (Controls& c) { c.monoPosition = 0.5; }, false },
        { "gain match", [] (Controls& c) { c.gainMatchDb = 2.0; }, false },
        { "tilt tiny", [] (Controls& c) { c.tiltDb = static_cast<double> (-0.0001f); }, false },
        { "tilt", [] (Controls& c) { c.tiltDb = static_cast<double> (0.00011f); }, true },
        { "band", [] (Controls& c) { c.bands[2].amount = 0.01; }, true },
        { "transformer", [] (Controls& c) { c.transformerPct = 1.0; }, true },
        { "drive", [] (Controls& c) { c.driveAmountPct = 1.0; }, true },
        { "variation", [] (Controls& c) { c.variationAmountPct = 1.0; }, true },
        // Positions as the host delivers them: 32-bit floats, widened.
        { "hpf edge", [] (Controls& c) { c.hpfPosition = static_cast<double> (0.02f); }, true },
        { "hpf off", [] (Controls& c) { c.hpfPosition = static_cast<double> (std::nextafter (0.02f, 0.0f)); }, false },
        { "lpf edge", [] (Controls& c) { c.lpfPosition = static_cast<double> (0.98f); }, true },
        { "lpf off", [] (Controls& c) { c.lpfPosition = static_cast<double> (std::nextafter (0.98f, 1.0f)); }, false },
    };
    for (const auto& testCase : cases)
    {
        Controls c;
        testCase.edit (c);
        EXPECT_EQ (colouringEngaged (c), testCase.engaged) << testCase.name;
    }
}

// Analog variation and band saturation are on by default, yet the record must still count as
// neutral, because the amounts are what engage a stage.
TEST (ControlsRecord, DefaultIsTheNeutralSetting)
{
    const Controls c;
    const double freqs[] = { 58.0, 1200.0, 640.0, 15000.0 };
    const double widths[] = { 0.71, 0.61, 0.5, 0.71 };
    for (int i = 0; i < 4; ++i)
    {
        // Slot i must hold the band of kind i, since other code can index the bands by kind.
        EXPECT_EQ (qlx::indexOf (c.bands[(size_t) i].kind), i);
        EXPECT_EQ (c.bands[(size_t) i].freqHz, freqs[i]);
        EXPECT_EQ (c.bands[(size_t) i].bandwidth, widths[i]);
        EXPECT_EQ (c.bands[(size_t) i].amount, 0.0);
        EXPECT_TRUE (c.bands[(size_t) i].boost);
    }
    EXPECT_EQ (c.lpfPosition, 1.0);
    EXPECT_TRUE (c.variationAnalog);
    EXPECT_TRUE (c.bandSaturation);
    EXPECT_EQ (c.variationChannel, 1);
    EXPECT_FALSE (colouringEngaged (c));
}
} // namespace
