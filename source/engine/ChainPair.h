#pragma once

#include "engine/Biquad.h"
#include "engine/DoublePair.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace qlx
{
// Two SectionChains run side by side: the chain of Biquad.h on a pair. Chains
// of different lengths run the longer count, and a value past its own chain's
// count passes unchanged: a select rather than an identity section, which
// would turn -0.0 into +0.0.
struct ChainPair : SectionChainOf<SectionPair>
{
    std::array<PairMask, 4> within;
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
        if (even)
            return SectionChainOf::process (x);
        return SectionChainOf::process (x, [this] (std::size_t i, DoublePair output, DoublePair input)
                                        { return select (within[i], output, input); });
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
} // namespace qlx
