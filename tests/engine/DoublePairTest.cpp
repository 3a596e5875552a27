/*
 * Checks that the paired operations, which work on two doubles at once, give the same results as
 * the scalar code run on each value alone. Each test sends the same inputs down both routes and
 * compares results place by place, mostly bit for bit. The filter tests also write the pair's
 * states back and compare them with the scalar filters', since a state that differs would only be
 * heard in later samples. Scalar reference filters and paired ones must start from the same states
 * and see the same samples in the same order.
 */
#include "engine/DoublePair.h"
#include "engine/ChainPair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

using namespace qlx;

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Comparing bits tells -0.0 from 0.0, which == treats as equal. The copy through memcpy reads the
// representation without breaking the aliasing rules.
std::uint64_t bitsOf (double x)
{
    std::uint64_t bits = 0;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// Same value, sign of zero and NaN-ness; NaN payloads are not compared.
void expectSameDouble (double got, double want, const char* what, double input)
{
    if (std::isnan (want))
        EXPECT_TRUE (std::isnan (got)) << what << " of " << input;
    else
        EXPECT_EQ (bitsOf (got), bitsOf (want)) << what << " of " << input << ": " << got << " vs " << want;
}

// Gathers special values, an even sweep, a fine sweep around -0.625 and random draws. The
// generator's seed is fixed, so a failing input comes back on the next run.
std::vector<double> tanhInputs()
{
    std::vector<double> inputs{ 0.0,
                                -0.0,
                                0.625,
                                -0.625,
                                std::nextafter (0.625, 0.0),
                                20.0,
                                20.5,
                                1e300,
                                -1e300,
                                kInf,
                                -kInf,
                                kNaN,
                                std::numeric_limits<double>::denorm_min(),
                                1e-310 };
    // About 3650 values; the step is no round number, so the sweep does not keep landing on neat
    // fractions.
    for (double x = -25.0; x <= 25.0; x += 0.0137)
        inputs.push_back (x);
    for (double x = 0.6249; x < 0.6251; x += 1e-6)
        inputs.push_back (-x);
    std::mt19937_64 random (5);
    // With a deviation of 0.7, the points at -0.625 and 0.625 lie within one deviation of zero, so
    // many draws fall on either side of them.
    std::normal_distribution<double> spread (0.0, 0.7);
    for (int i = 0; i < 2000; ++i)
        inputs.push_back (spread (random));
    return inputs;
}

// Each value beside partners from both halves of fastTanh (near zero and far
// from it), in both places of the pair, so every mix of halves is covered.
TEST (DoublePair, TanhOfAPairIsFastTanhOfEachValueBitForBit)
{
    const std::vector<double> inputs = tanhInputs();
    // The NaN partner shows that a NaN in one place leaves the other place's result alone.
    const double partners[] = { 0.1, -0.3, 0.7, -3.0, 25.0, kNaN };
    for (double x : inputs)
        for (double partner : partners)
        {
            const DoublePair first = fastTanhPair (pairOf (x, partner));
            const DoublePair second = fastTanhPair (pairOf (partner, x));
            expectSameDouble (firstOf (first), fastTanh (x), "first", x);
            expectSameDouble (secondOf (first), fastTanh (partner), "partner", partner);
            expectSameDouble (secondOf (second), fastTanh (x), "second", x);
        }
}

TEST (DoublePair, SectionPairRunsLikeTwoBiquads)
{
    Biquad peak, shelf;
    designPeak (peak, 1000.0, 6.0, 0.7, 48000.0);
    designHighShelf (shelf, 5000.0, -4.0, 48000.0);
    // The scalar copies advance their own states, while the pair is loaded from the untouched
    // designs, so both routes start alike.
    Biquad left = peak, right = shelf;
    SectionPair pair{};
    pair.load (peak, shelf);

    std::mt19937 random (3);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    for (int i = 0; i < 5000; ++i)
    {
        // One exact zero of each sign is slipped into the noise, -0.0 on the left and 0.0 on the
        // right. The right input is a thousand times smaller, so a leak from one place into the
        // other would stand out.
        const double a = i == 1000 ? -0.0 : noise (random);
        const double b = i == 2000 ? 0.0 : noise (random) * 1e-3;
        const DoublePair y = pair.process (pairOf (a, b));
        expectSameDouble (firstOf (y), left.process (a), "left", a);
        expectSameDouble (secondOf (y), right.process (b), "right", b);
    }

    // These start from the designs as they were before any sample ran, so states that match the
    // references can only have come from storeState.
    Biquad storedLeft = peak, storedRight = shelf;
    pair.storeState (storedLeft, storedRight);
    for (auto [stored, reference] : { std::pair{ storedLeft, left }, std::pair{ storedRight, right } })
    {
        EXPECT_EQ (bitsOf (stored.s1), bitsOf (reference.s1));
        EXPECT_EQ (bitsOf (stored.s2), bitsOf (reference.s2));
        EXPECT_EQ (bitsOf (stored.b0), bitsOf (reference.b0)) << "coefficients stay";
    }
}

// Chains of every pair of lengths, including an empty one beside a full one:
// each value runs its own chain bit for bit, -0.0 passes a shorter chain's
// end unchanged, and only the sections within each chain get their states
// written back.
TEST (DoublePair, ChainPairRunsLikeTwoChainsOfAnyLengths)
{
    SectionChain designs;
    designPeak (designs.sections[0], 1000.0, 6.0, 0.7, 48000.0);
    designHighShelf (designs.sections[1], 5000.0, -4.0, 48000.0);
    designLowShelf (designs.sections[2], 200.0, 3.0, 48000.0);
    designLowPass (designs.sections[3], 9000.0, 48000.0);
    for (std::int32_t firstCount = 0; firstCount <= 4; ++firstCount)
        for (std::int32_t secondCount = 0; secondCount <= 4; ++secondCount)
        {
            SectionChain first = designs, second = designs;
            // All four sections hold a real design whatever the count, so running one section too
            // many would change the output instead of passing unnoticed.
            first.count = firstCount;
            second.count = secondCount;
            std::swap (second.sections[0], second.sections[3]); // the two chains differ
            // Taken before any sample runs, as the expected states of the sections beyond each
            // count.
            const SectionChain firstBefore = first, secondBefore = second;
            ChainPair pair;
            pair.load (first, second);

            std::mt19937 random (7);
            std::uniform_real_distribution<double> noise (-1.0, 1.0);
            for (int i = 0; i < 400; ++i)
            {
                // The zeros fall on different samples in the two places, except at 0 and 350,
                // where both inputs are -0.0 together.
                const double a = i % 50 == 0 ? -0.0 : noise (random);
                const double b = i % 70 == 0 ? -0.0 : noise (random);
                const DoublePair y = pair.process (pairOf (a, b));
                expectSameDouble (firstOf (y), first.process (a), "first", a);
                expectSameDouble (secondOf (y), second.process (b), "second", b);
            }

            SectionChain storedFirst = firstBefore, storedSecond = secondBefore;
            pair.store (storedFirst, storedSecond);
            for (auto [stored, reference, before] : { std::tuple{ &storedFirst, &first, &firstBefore },
                                                      std::tuple{ &storedSecond, &second, &secondBefore } })
                for (std::size_t k = 0; k < 4; ++k)
                {
                    // With a count of 2, sections 0 and 1 must hold the scalar chain's final
                    // states, and sections 2 and 3 the states from before the run.
                    const Biquad& want =
                        static_cast<std::int32_t> (k) < reference->count ? reference->sections[k] : before->sections[k];
                    EXPECT_EQ (bitsOf (stored->sections[k].s1), bitsOf (want.s1))
                        << firstCount << " and " << secondCount << ", section " << k;
                    EXPECT_EQ (bitsOf (stored->sections[k].s2), bitsOf (want.s2))
                        << firstCount << " and " << secondCount << ", section " << k;
                }
        }
}

// The selections keep the standard library's answers for NaNs and for zeros
// of either sign, which decide what a stage passes on.
TEST (DoublePair, SelectionsMatchTheStandardLibrary)
{
    const double values[] = { 0.0, -0.0, 1.0, -1.0, 0.5, 4.0, 7.0, 1e-300, kInf, -kInf, kNaN };
    for (double x : values)
    {
        for (double y : values)
        {
            const DoublePair px = pairOf (x, y);
            const DoublePair py = pairOf (y, x);
            // The order of arguments matters: std::min returns its first argument unless the
            // second is smaller. So min (0.0, -0.0) is 0.0 but min (-0.0, 0.0) is -0.0, and min
            // (NaN, 1.0) is NaN but min (1.0, NaN) is 1.0.
            expectSameDouble (firstOf (minOf (px, py)), std::min (x, y), "min", x);
            expectSameDouble (secondOf (minOf (px, py)), std::min (y, x), "min", y);
            expectSameDouble (firstOf (maxOf (px, py)), std::max (x, y), "max", x);
            expectSameDouble (secondOf (maxOf (px, py)), std::max (y, x), "max", y);
            expectSameDouble (firstOf (copySign (px, py)), std::copysign (x, y), "copysign", x);
            expectSameDouble (firstOf (absOf (px)), std::abs (x), "abs", x);
            // Bit 0 stands for the first place and bit 1 for the second. For 1.0 and 4.0 only the
            // first comparison holds, giving 1; equal values or a NaN give 0.
            EXPECT_EQ (maskBits (px < py), (x < y ? 1 : 0) | (y < x ? 2 : 0)) << x << " " << y;
            // Inequality is symmetric, so both bits agree: NaN against itself gives 3, 0.0 against
            // -0.0 gives 0.
            EXPECT_EQ (maskBits (px != py), (x != y ? 3 : 0)) << x << " " << y;
        }
        const bool finite = std::isfinite (x);
        // The second place holds 1.0, so its bit is set throughout and only bit 0 follows x.
        EXPECT_EQ (maskBits (finiteMask (pairOf (x, 1.0))), finite ? 3 : 2) << x;
        if (! std::isnan (x))
            expectSameDouble (firstOf (clampOf (pairOf (x, 0.0), splat (1.0), splat (4.0))), std::clamp (x, 1.0, 4.0),
                              "clamp", x);
    }
    const DoublePair turned = swapped (pairOf (1.0, 2.0));
    EXPECT_EQ (firstOf (turned), 2.0);
    EXPECT_EQ (secondOf (turned), 1.0);
    // Takes the first value of the first pair and the second value of the second, here 1 and 4.
    const DoublePair picked = firstThenSecond (pairOf (1.0, 2.0), pairOf (3.0, 4.0));
    EXPECT_EQ (firstOf (picked), 1.0);
    EXPECT_EQ (secondOf (picked), 4.0);
}
// Peaks are kept in single precision: each value is rounded to a float first.
TEST (DoublePair, PeakPairKeepsTheLargestMagnitudeOfEachValueAsAFloat)
{
    // 1.0000000001 rounds to 1.0f, so the peak must read exactly 1. 3e38 still fits a float, and
    // the closing 0.5 shows that a smaller value does not lower the peak.
    const double values[] = { 0.25, -0.75, 1.0000000001, -1.0000000001, 1e-40, -0.0, 3e38, -1e39, 0.5 };
    PeakPair peaks;
    float first = 0.0f, second = 0.0f;
    for (double x : values)
    {
        // Half the size and of opposite sign, so the two places hold different peaks until both
        // overflow at -1e39, whose half is also too large for a float.
        const double other = -0.5 * x;
        peaks.add (pairOf (x, other));
        first = std::max (first, std::abs (static_cast<float> (x)));
        second = std::max (second, std::abs (static_cast<float> (other)));
        EXPECT_EQ (peaks.first(), first) << x;
        EXPECT_EQ (peaks.second(), second) << x;
    }
    EXPECT_EQ (peaks.first(), std::numeric_limits<float>::infinity()) << "-1e39 is beyond the largest float";
}
} // namespace
