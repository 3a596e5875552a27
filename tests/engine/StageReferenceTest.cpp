#include "engine/ParallelCore.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace qlx;

// The colouring stages the response model leaves out (transformer, drive with
// focus and level keeper, variation voicing) against samples simulated
// outside the code: reference/stage_samples.py runs the written-out stage
// formulas sample by sample and pins a few outputs of each case.

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 48000.0;
constexpr std::size_t kLength = 9600;

struct PinnedSample
{
    std::size_t index;
    double left;
    double right;
};

struct StageCase
{
    const char* name;
    double transformerPct;
    double driveAmountPct;
    double driveFocusPct;
    double variationAmountPct;
    std::int32_t variationChannel;
    bool variationAnalog;
    double a1, f1, a2, f2; // the input: two sines per channel
    std::array<PinnedSample, 16> pinned;
};

const StageCase kCases[] = {
#include "engine/reference/stage_samples.inc"
};

TEST (StageReference, ColouringStagesGiveTheReferenceSamples)
{
    for (const StageCase& k : kCases)
    {
        Controls c;
        c.transformerPct = k.transformerPct;
        c.driveAmountPct = k.driveAmountPct;
        c.driveFocusPct = k.driveFocusPct;
        c.variationAmountPct = k.variationAmountPct;
        c.variationChannel = k.variationChannel;
        c.variationAnalog = k.variationAnalog;

        std::vector<double> left (kLength), right (kLength);
        for (std::size_t i = 0; i < kLength; ++i)
        {
            const double n = static_cast<double> (i);
            left[i] =
                k.a1 * std::sin (2.0 * kPi * k.f1 * n / kRate) + k.a2 * std::sin (2.0 * kPi * k.f2 * n / kRate + 0.5);
            right[i] = k.a1 * 0.7 * std::sin (2.0 * kPi * k.f1 * n / kRate + 1.0) -
                       k.a2 * std::sin (2.0 * kPi * k.f2 * n / kRate);
        }

        auto core = std::make_unique<ParallelCore>();
        core->prepare (kRate, 512);
        for (std::size_t i = 0; i < kLength; i += 300)
            core->process (left.data() + i, right.data() + i, 300, c);

        for (const PinnedSample& p : k.pinned)
        {
            EXPECT_NEAR (left[p.index], p.left, 1e-9) << k.name << ", left sample " << p.index;
            EXPECT_NEAR (right[p.index], p.right, 1e-9) << k.name << ", right sample " << p.index;
        }
    }
}
} // namespace
