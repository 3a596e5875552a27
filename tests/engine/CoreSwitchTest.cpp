#include "engine/CoreTestSignals.h"
#include "engine/ParallelCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

using namespace qlx;

// Where the core switches a stage on or off, and how it switches: the float
// edges of the positions, the tilt that counts, the return to bit-exact
// neutral after a release, and the 20 ms ramps of the switches.

namespace
{
using namespace coretest;

// Level in dB of a steady sine at hz through a fresh core: the mid signal, or
// the side signal when `side` is set, measured on the matching output sum.
double coreLevelDb (const Controls& c, double hz, bool side)
{
    constexpr std::size_t kSettle = 24000;
    constexpr std::size_t kMeasure = 24000;
    auto core = makeCore();
    Stereo s = sine (hz, 0.01, kSettle + kMeasure, side);
    const Stereo dry = s;
    render (*core, s, c);
    std::vector<double> out (s.left.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = side ? (s.left[i] - s.right[i]) * 0.5 : (s.left[i] + s.right[i]) * 0.5;
    return 20.0 * std::log10 (std::abs (fitPhasor (out, kSettle, kMeasure, hz)) /
                              std::abs (fitPhasor (dry.left, kSettle, kMeasure, hz)));
}

// The positions reach the engine as 32-bit floats. At exactly 0.02 (20 Hz) and
// 0.98 (20 kHz) the host shows the stage engaged, so core, model and trim must
// treat that float as engaged: the same as a position a hair further in.
TEST (PositionEdges, TheFloatEdgeRunsEngagedInCoreModelAndTrim)
{
    struct Edge
    {
        const char* name;
        double Controls::*field;
        float edge;
        double inside;
        double probeHz;
        bool side;
    };
    const Edge edges[] = {
        { "high-pass at 20 Hz", &Controls::hpfPosition, 0.02f, 0.0200001, 10.0, false },
        { "low-pass at 20 kHz", &Controls::lpfPosition, 0.98f, 0.9799999, 21000.0, false },
        { "mono-below at 20 Hz", &Controls::monoPosition, 0.02f, 0.0200001, 10.0, true },
    };
    for (const Edge& e : edges)
    {
        Controls atEdge = linearOnly();
        Controls inside = linearOnly();
        Controls off = linearOnly();
        atEdge.*e.field = static_cast<double> (e.edge);
        inside.*e.field = e.inside;

        EXPECT_EQ (ParallelCore::listeningTrimDb (atEdge), ParallelCore::listeningTrimDb (inside)) << e.name;

        const std::size_t part = e.side ? 1 : 0;
        const double modelEdge = ParallelCore::linearTransfer (atEdge, e.probeHz, kRate)[part];
        const double modelInside = ParallelCore::linearTransfer (inside, e.probeHz, kRate)[part];
        const double modelOff = ParallelCore::linearTransfer (off, e.probeHz, kRate)[part];
        EXPECT_NEAR (modelEdge, modelInside, 0.01) << e.name;
        EXPECT_LT (modelInside, modelOff - 3.0) << e.name << ": the probe must see the stage";

        EXPECT_NEAR (coreLevelDb (atEdge, e.probeHz, e.side), coreLevelDb (inside, e.probeHz, e.side), 0.01) << e.name;
    }
}

// Core and model share one rule for when the tilt counts: a tilt the model
// draws flat must not raise the core's level by the listening trim, and one
// the model draws must be rendered.
TEST (CoreTilt, CoreAndModelAgreeOnTinyTilts)
{
    for (float tilt : { 0.00005f, 0.0005f, -0.0008f, 0.002f, -0.05f })
    {
        Controls c = linearOnly();
        c.tiltDb = static_cast<double> (tilt);
        for (double hz : { 100.0, 10000.0 })
            EXPECT_NEAR (coreLevelDb (c, hz, false), ParallelCore::linearTransfer (c, hz, kRate)[0], 0.002)
                << tilt << " dB at " << hz << " Hz";
    }
}

// Once a colouring stage is released and everything has glided out, the
// output is the input again, bit for bit: the listening trim lands on 1
// exactly, as every glide lands on its target.
template <typename Sample>
void expectNeutralAgainAfterRelease (const char* name, void (*engage) (Controls&))
{
    std::mt19937 random (11);
    std::normal_distribution<double> noise (0.0, 0.2);
    constexpr std::size_t kEngaged = 4800;
    constexpr std::size_t kGlideOut = 72000;
    constexpr std::size_t kLength = kEngaged + kGlideOut + 9600;
    std::vector<Sample> left (kLength), right (kLength);
    for (std::size_t i = 0; i < kLength; ++i)
    {
        left[i] = static_cast<Sample> (noise (random));
        right[i] = static_cast<Sample> (noise (random));
    }
    const std::vector<Sample> dryLeft = left, dryRight = right;

    Controls engaged;
    engage (engaged);
    const Controls neutral;
    auto core = makeCore();
    for (std::size_t i = 0; i < kLength; i += 480)
        core->process (left.data() + i, right.data() + i, 480, i < kEngaged ? engaged : neutral);

    for (std::size_t i = kEngaged + kGlideOut; i < kLength; ++i)
    {
        ASSERT_EQ (std::memcmp (&left[i], &dryLeft[i], sizeof (Sample)), 0) << name << " sample " << i;
        ASSERT_EQ (std::memcmp (&right[i], &dryRight[i], sizeof (Sample)), 0) << name << " sample " << i;
    }
}

TEST (CoreTransparency, ReleasedColouringGlidesBackToBitIdenticalNeutral)
{
    struct Stage
    {
        const char* name;
        void (*engage) (Controls&);
    };
    const Stage stages[] = {
        { "band", [] (Controls& c) { c.bands[2].amount = 0.5; } },
        { "tilt", [] (Controls& c) { c.tiltDb = 3.0; } },
        { "high-pass", [] (Controls& c) { c.hpfPosition = 0.5; } },
        { "transformer", [] (Controls& c) { c.transformerPct = 60.0; } },
        { "drive", [] (Controls& c) { c.driveAmountPct = 50.0; } },
        { "variation", [] (Controls& c) { c.variationAmountPct = 100.0; } },
    };
    for (const Stage& stage : stages)
    {
        expectNeutralAgainAfterRelease<float> (stage.name, stage.engage);
        expectNeutralAgainAfterRelease<double> (stage.name, stage.engage);
    }
}

// Switches crossfade linearly over 20 ms, to the sample: at 48 kHz the new
// state's share is (k + 1) / 960 at the k-th sample after the change, and the
// old state is gone from sample 960 on. The output is compared with the mix
// of a core that stays in the old state and one in the new state whose
// restarted filters (a flip or a slope change starts its new filters from
// rest) have only heard silence before the change.
TEST (CoreSwitchRamps, BypassMonitorBoostCutAndSlopeTakeTwentyMilliseconds)
{
    struct Ramp
    {
        const char* name;
        std::function<void (Controls&)> before;
        std::function<void (Controls&)> after;
        bool restartsFilters;
    };
    const Ramp ramps[] = {
        { "bypass", lowBand, lowBandAnd ([] (Controls& c) { c.bypass = true; }), false },
        { "monitor", lowBand, lowBandAnd ([] (Controls& c) { c.monitorMode = qlx::MonitorMode::side; }), false },
        { "boost to cut", lowBand, lowBandAnd ([] (Controls& c) { c.bands[0].boost = false; }), true },
        { "slope", smoothHighPass, steepHighPass, true },
    };

    constexpr std::size_t kChange = 24000;
    constexpr std::size_t kLength = kChange + 1440;
    Stereo input = sine (80.0, 0.25, kLength);
    for (std::size_t i = 0; i < kLength; ++i)
        input.right[i] *= 0.6;

    for (const Ramp& r : ramps)
    {
        Controls before;
        Controls after;
        r.before (before);
        r.after (after);

        Stereo switched = input, stays = input, arrived = input;
        auto switching = makeCore(), old = makeCore(), fresh = makeCore();
        render (*switching, switched, before, 0, kChange);
        render (*switching, switched, after, kChange, kLength);
        render (*old, stays, before);
        if (r.restartsFilters)
            for (std::size_t i = 0; i < kChange; ++i)
                arrived.left[i] = arrived.right[i] = 0.0;
        render (*fresh, arrived, after);

        for (std::size_t k = 0; k < kLength - kChange; ++k)
        {
            const std::size_t i = kChange + k;
            const double share = std::min (static_cast<double> (k + 1) / 960.0, 1.0);
            ASSERT_NEAR (switched.left[i], arrived.left[i] * share + stays.left[i] * (1.0 - share), 1e-12)
                << r.name << ", sample " << k << " after the change";
            ASSERT_NEAR (switched.right[i], arrived.right[i] * share + stays.right[i] * (1.0 - share), 1e-12)
                << r.name << ", sample " << k << " after the change";
        }
    }
}
} // namespace
