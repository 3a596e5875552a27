#pragma once

// The shading shorthands the rack look's drawing files share: white and black
// at an opacity, and a gradient along a rectangle's diagonal.
#include <juce_gui_basics/juce_gui_basics.h>

namespace qlx::shading
{
inline juce::Colour white (float alpha)
{
    return juce::Colours::white.withAlpha (alpha);
}

inline juce::Colour black (float alpha)
{
    return juce::Colours::black.withAlpha (alpha);
}

// From the top left corner to the bottom right one.
inline juce::ColourGradient diagonalGradient (juce::Rectangle<float> r, juce::Colour from, juce::Colour to)
{
    return { from, r.getTopLeft(), to, r.getBottomRight(), false };
}
} // namespace qlx::shading
