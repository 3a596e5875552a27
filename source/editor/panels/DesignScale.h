#pragma once

#include <cmath>

namespace qlx
{
// A plate laid out in the design units of its reference size, scaled to the
// size it has: each length is rounded on its own to a whole pixel, halves to
// even, so that every plate of the same size places its parts alike.
struct DesignScale
{
    DesignScale (int width, int height, float designWidth, float designHeight)
        : sx (width < 1 ? 1.0f : (float) width / designWidth), sy (height < 1 ? 1.0f : (float) height / designHeight)
    {
    }

    int x (float n) const { return (int) std::nearbyint (n * sx); }
    int y (float n) const { return (int) std::nearbyint (n * sy); }

    float sx;
    float sy;
};
} // namespace qlx
