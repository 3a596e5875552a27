#pragma once

// What the parallel core's stage passes share: the stretch of pairs, the
// pair helpers and the chain of sections on a pair. For the core's own files
// only.

#include "engine/DoublePair.h"
#include "engine/ParallelCore.h"
#include "engine/VectorPath.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace qlx::stretch
{
inline constexpr std::size_t kPairs = 2 * 64; // doubles in one stretch of pairs

// True where the stateless passes run four doubles at a time.
inline bool runFourWide() noexcept
{
#if DOVRANE_WIDE_AVX2
    return qlx::fourWide();
#else
    return false;
#endif
}

// (a + b, a - b) of a pair (a, b): mid and side to left and right, and
// (halved) left and right to mid and side.
inline DoublePair sumAndDifference (DoublePair x) noexcept
{
    const DoublePair turned = swapped (x);
    return firsts (x + turned, x - turned);
}

// The band saturation, contribution + (tanh (1.5 c) / 1.5 - c) depth.
struct PairSaturation
{
    const PairTanh& tanh = kPairTanh;
    DoublePair oneAndAHalf = heldConstant (1.5);

    DoublePair operator() (DoublePair contribution, DoublePair depth) const noexcept
    {
        return contribution + (tanh (oneAndAHalf * contribution) / oneAndAHalf - contribution) * depth;
    }
};

// Two section chains run side by side. Chains of different lengths run the
// longer count, and a value past its own chain's count passes unchanged.
struct ChainPair
{
    std::array<SectionPair, 4> sections;
    std::array<PairMask, 4> within;
    std::int32_t count = 0;
    bool even = true;

    void load (const SectionChain& first, const SectionChain& second) noexcept
    {
        count = std::clamp (std::max (first.count, second.count), 0, 4);
        even = first.count == second.count;
        for (std::size_t i = 0; i < static_cast<std::size_t> (count); ++i)
            sections[i].load (first.sections[i], second.sections[i]);
        if (! even)
            for (std::size_t i = 0; i < static_cast<std::size_t> (count); ++i)
                within[i] = splat (static_cast<double> (i)) < pairOf (first.count, second.count);
    }

    DoublePair process (DoublePair x) noexcept
    {
        for (std::size_t i = 0; i < static_cast<std::size_t> (count); ++i)
        {
            const DoublePair y = sections[i].process (x);
            x = even ? y : select (within[i], y, x);
        }
        return x;
    }

    void store (SectionChain& first, SectionChain& second) const noexcept
    {
        for (std::size_t i = 0; i < static_cast<std::size_t> (count); ++i)
        {
            if (even)
            {
                sections[i].storeState (first.sections[i], second.sections[i]);
                continue;
            }
            Biquad spareFirst, spareSecond;
            const bool inFirst = static_cast<std::int32_t> (i) < first.count;
            const bool inSecond = static_cast<std::int32_t> (i) < second.count;
            sections[i].storeState (inFirst ? first.sections[i] : spareFirst,
                                    inSecond ? second.sections[i] : spareSecond);
        }
    }
};

} // namespace qlx::stretch
