#pragma once

// The plain path's tally of unchanged frames (wide::UnchangedTally): each
// value through the same IEEE operations in the same order as the core's
// neutral meters, so the same bits.

#include "engine/DoublePair.h"
#include "engine/WideStages.h"

#include <algorithm>
#include <cmath>

namespace qlx
{
inline void closeTallyStretch (wide::UnchangedTally& tally) noexcept
{
    for (int i = 0; i < 3; ++i)
    {
        tally.block[i] += tally.stretch[i];
        tally.stretch[i] = 0.0;
    }
    tally.filled = 0;
}

inline void tallyFrame (wide::UnchangedTally& tally, DoublePair x) noexcept
{
    if (tally.filled == wide::kTallyStretch)
        closeTallyStretch (tally);
    const double l = firstOf (x);
    const double r = secondOf (x);
    tally.stretch[0] += l * l;
    tally.stretch[1] += r * r;
    tally.stretch[2] += l * r;
    const double values[4]{ l, r, (l + r) * 0.5, (l - r) * 0.5 };
    for (int i = 0; i < 4; ++i)
        tally.peaks[i] = std::max (tally.peaks[i], std::abs (static_cast<float> (values[i])));
    ++tally.filled;
}
} // namespace qlx
