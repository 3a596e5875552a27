#include "engine/DoublePair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

using namespace qlx;

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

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
    for (double x = -25.0; x <= 25.0; x += 0.0137)
        inputs.push_back (x);
    for (double x = 0.6249; x < 0.6251; x += 1e-6)
        inputs.push_back (-x);
    std::mt19937_64 random (5);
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
    Biquad left = peak, right = shelf;
    SectionPair pair{};
    pair.load (peak, shelf);

    std::mt19937 random (3);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    for (int i = 0; i < 5000; ++i)
    {
        const double a = i == 1000 ? -0.0 : noise (random);
        const double b = i == 2000 ? 0.0 : noise (random) * 1e-3;
        const DoublePair y = pair.process (pairOf (a, b));
        expectSameDouble (firstOf (y), left.process (a), "left", a);
        expectSameDouble (secondOf (y), right.process (b), "right", b);
    }

    Biquad storedLeft = peak, storedRight = shelf;
    pair.storeState (storedLeft, storedRight);
    for (auto [stored, reference] : { std::pair{ storedLeft, left }, std::pair{ storedRight, right } })
    {
        EXPECT_EQ (bitsOf (stored.s1), bitsOf (reference.s1));
        EXPECT_EQ (bitsOf (stored.s2), bitsOf (reference.s2));
        EXPECT_EQ (bitsOf (stored.b0), bitsOf (reference.b0)) << "coefficients stay";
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
            expectSameDouble (firstOf (minOf (px, py)), std::min (x, y), "min", x);
            expectSameDouble (secondOf (minOf (px, py)), std::min (y, x), "min", y);
            expectSameDouble (firstOf (maxOf (px, py)), std::max (x, y), "max", x);
            expectSameDouble (secondOf (maxOf (px, py)), std::max (y, x), "max", y);
            expectSameDouble (firstOf (copySign (px, py)), std::copysign (x, y), "copysign", x);
            expectSameDouble (firstOf (absOf (px)), std::abs (x), "abs", x);
            EXPECT_EQ (maskBits (px < py), (x < y ? 1 : 0) | (y < x ? 2 : 0)) << x << " " << y;
            EXPECT_EQ (maskBits (px != py), (x != y ? 3 : 0)) << x << " " << y;
        }
        const bool finite = std::isfinite (x);
        EXPECT_EQ (maskBits (finiteMask (pairOf (x, 1.0))), finite ? 3 : 2) << x;
        if (! std::isnan (x))
            expectSameDouble (firstOf (clampOf (pairOf (x, 0.0), splat (1.0), splat (4.0))), std::clamp (x, 1.0, 4.0),
                              "clamp", x);
    }
    const DoublePair turned = swapped (pairOf (1.0, 2.0));
    EXPECT_EQ (firstOf (turned), 2.0);
    EXPECT_EQ (secondOf (turned), 1.0);
    const DoublePair picked = firstThenSecond (pairOf (1.0, 2.0), pairOf (3.0, 4.0));
    EXPECT_EQ (firstOf (picked), 1.0);
    EXPECT_EQ (secondOf (picked), 4.0);
}
// Peaks are kept in single precision: each value is rounded to a float first.
TEST (DoublePair, PeakPairKeepsTheLargestMagnitudeOfEachValueAsAFloat)
{
    const double values[] = { 0.25, -0.75, 1.0000000001, -1.0000000001, 1e-40, -0.0, 3e38, -1e39, 0.5 };
    PeakPair peaks;
    float first = 0.0f, second = 0.0f;
    for (double x : values)
    {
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
