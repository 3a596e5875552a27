#pragma once

#include "editor/Fonts.h"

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

    // A text height: texts follow the smaller of the two scales, so that a
    // plate stretched one way by the host keeps its texts within its width.
    float text (float n) const { return n * (sx < sy ? sx : sy); }
    // The height of a strip that holds a text: the design height, but at
    // least one readable line (kSmallestText and a pixel).
    int textStrip (float n) const
    {
        const int scaled = y (n);
        const int line = (int) kSmallestText + 1;
        return scaled < line ? line : scaled;
    }

    float sx;
    float sy;
};
} // namespace qlx
