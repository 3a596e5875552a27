#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace qlx
{
// The editor's one way to make a font. JUCE 8 builds fonts from FontOptions
// and deprecates the height constructor that JUCE 7 offers, so the choice of
// constructor lives here and every other file stays warning-free on both.
inline juce::Font makeFont (float height, int styleFlags = juce::Font::plain)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, styleFlags));
#else
    return juce::Font (height, styleFlags);
#endif
}

// The width of a one-line text in a font; JUCE 8 moves the measure from the
// font to the glyph arrangement.
inline float textWidth (const juce::Font& font, const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth (font, text);
#else
    return font.getStringWidthFloat (text);
#endif
}

// Below this height a text is left out rather than drawn as a smudge: the
// smallest height at which digits such as 3 and 8 or 2 and 3 still read apart.
inline constexpr float kSmallestText = 8.0f;

// A design height scaled to a plate, raised to the smallest readable height:
// texts shrink with their plate down to kSmallestText and no further (they
// are left out where even that does not fit).
inline float readableHeight (float scaledHeight)
{
    return scaledHeight < kSmallestText ? kSmallestText : scaledHeight;
}

// The largest height up to `preferred` at which a one-line text fits a width,
// or 0 when even kSmallestText is too large: a text is drawn whole or not at
// all, never cut into its neighbour.
inline float fittingHeight (const juce::String& text, float width, float preferred)
{
    if (preferred < kSmallestText)
        return 0.0f;
    const float full = textWidth (makeFont (preferred), text);
    if (full <= width)
        return preferred;
    // Widths grow about in step with the height; hinting may want a little less.
    for (float height = std::floor (10.0f * preferred * width / full) / 10.0f; height >= kSmallestText; height -= 0.1f)
        if (textWidth (makeFont (height), text) <= width)
            return height;
    return 0.0f;
}

// Where a one-line text drawn into an area lands: its width in the font (no
// wider than the area) by the font's height, placed as the justification
// places it.
inline juce::Rectangle<float> legendBounds (const juce::Font& font, const juce::String& text,
                                            juce::Rectangle<float> area, juce::Justification justification)
{
    const float width = juce::jmin (area.getWidth(), textWidth (font, text));
    const float height = juce::jmin (area.getHeight(), font.getHeight());
    return justification.appliedToRectangle (juce::Rectangle<float> (width, height), area);
}
} // namespace qlx
