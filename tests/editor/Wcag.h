#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <cmath>

// WCAG 2.1 contrast, computed here from pixel colours and nothing of the
// editor's: relative luminance of an sRGB colour and the ratio of two.
namespace wcag
{
inline double linear (juce::uint8 channel)
{
    static const auto table = []
    {
        std::array<double, 256> t{};
        for (size_t i = 0; i < t.size(); ++i)
        {
            const double c = (double) i / 255.0;
            t[i] = c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table[channel];
}

inline double luminance (juce::Colour c)
{
    return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
}

inline double ratio (juce::Colour a, juce::Colour b)
{
    const double la = luminance (a);
    const double lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

// A translucent colour laid over an opaque one, as a renderer blends it.
inline juce::Colour over (juce::Colour top, juce::Colour below)
{
    return below.interpolatedWith (top.withAlpha (1.0f), top.getFloatAlpha());
}
} // namespace wcag
