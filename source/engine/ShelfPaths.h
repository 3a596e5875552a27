#pragma once

#include "engine/Biquad.h"
#include "engine/DesignKey.h"

#include <cstdint>

namespace qlx
{
// The high-pass and the low-pass, each built from shelves, on mid and side
// side by side. A change of slope or of on/off cannot glide: the path
// crossfades from its old chain to the new one over 20 ms.
class ShelfPaths
{
public:
    // What a path's chain is designed from (the position only while on).
    struct PathInputs
    {
        bool on = false;
        bool steep = false;
        double position = 0.0;
        double rate = 0.0;
        bool operator== (const PathInputs& o) const noexcept
        {
            return on == o.on && steep == o.steep && position == o.position && rate == o.rate;
        }
    };

    struct Path
    {
        SectionChain chain;
        SectionChain fading; // the chain before a slope or on/off change, faded out
        double fade = 1.0;
        bool designed = false;
        bool lastSteep = false;
        bool active = false;
        DesignKey<PathInputs> key;
    };

    // Empty chains at rest, designs to be made again.
    void reset() noexcept;

    // Both paths' chains for their positions and slopes, starting a
    // crossfade where a slope or on/off changed; each only where an input changed.
    void design (bool highSteep, double highPosition, bool lowSteep, double lowPosition, double rate) noexcept;

    // True when no path crossfades and none would start to at these slopes:
    // each has been designed off at them, or never designed.
    bool settled (bool highSteep, bool lowSteep) const noexcept;

    // Over `count` (mid, side) pairs in place: the high-pass where highPassOn
    // or still crossfading, then the low-pass likewise; rampStep is the
    // crossfade's step per sample.
    void process (double* sums, std::int32_t count, bool highPassOn, bool lowPassOn, double rampStep) noexcept;

private:
    Path hpfMid, hpfSide, lpfMid, lpfSide;
};
} // namespace qlx
