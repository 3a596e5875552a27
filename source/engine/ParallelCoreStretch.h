#pragma once

// What the parallel core's stage passes share: the stretch of pairs and the
// pair helpers. For the core's own files only.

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

} // namespace qlx::stretch
