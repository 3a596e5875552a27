#pragma once

#include <juce_graphics/juce_graphics.h>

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
} // namespace qlx
