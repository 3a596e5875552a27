#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <vector>

namespace editortest
{
// JUCE's software renderer that notes every run of glyphs a paint draws: the
// glyphs, the area they land on in the image and the colour they are drawn
// in. With `leaveOutText` it draws everything but the glyphs, so that the
// same paint yields the picture behind the texts. Every text a component
// paints goes through here, whether a label, a key or a panel drawing its
// own captions.
class TextRecordingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    struct Run
    {
        std::vector<juce::uint16> glyphs;
        // Where the glyphs' boxes (advance by ascent and descent) lie in
        // image pixels, before clipping.
        juce::Rectangle<int> area;
        // The fill in force, alpha included; transparent for a gradient or
        // image fill.
        juce::Colour ink;
        // The font's height in image pixels, through the transform in force.
        float height = 0.0f;
    };

    TextRecordingRenderer (const juce::Image& target, bool leaveOutText)
        : juce::LowLevelGraphicsSoftwareRenderer (target), omitGlyphs (leaveOutText)
    {
    }

#if JUCE_MAJOR_VERSION >= 8
    void drawGlyphs (juce::Span<const juce::uint16> glyphs, juce::Span<const juce::Point<float>> positions,
                     const juce::AffineTransform& transform) override
    {
        for (size_t i = 0; i < glyphs.size(); ++i)
            note (glyphs[i], juce::AffineTransform::translation (positions[i]).followedBy (transform));
        if (! omitGlyphs)
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyphs (glyphs, positions, transform);
    }
#else
    void drawGlyph (int glyph, const juce::AffineTransform& transform) override
    {
        note ((juce::uint16) glyph, transform);
        if (! omitGlyphs)
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, transform);
    }
#endif

    std::vector<Run> runs;

private:
    // Adds a glyph drawn at the origin of `transform` to the run it continues
    // (same ink, same line, next along) or starts a run.
    void note (juce::uint16 glyph, const juce::AffineTransform& transform)
    {
        const auto& fill = stack->fillType;
        const auto ink = fill.isColour() ? fill.colour : juce::Colours::transparentBlack;
        const auto box = glyphBox (transform);
        if (! runs.empty())
        {
            auto& last = runs.back();
            if (last.ink == ink && last.area.getY() == box.getY() && last.area.getBottom() == box.getBottom() &&
                box.getX() >= last.area.getX() && box.getX() <= last.area.getRight())
            {
                last.glyphs.push_back (glyph);
                last.area = last.area.getUnion (box);
                return;
            }
        }
        const float scale = std::sqrt (std::abs (stack->transform.getTransformWith (transform).getDeterminant()));
        runs.push_back ({ { glyph }, box, ink, stack->font.getHeight() * scale });
    }

    // A glyph's box in image pixels: one em wide from its origin, from the
    // ascent above the baseline to the descent below it.
    juce::Rectangle<int> glyphBox (const juce::AffineTransform& transform) const
    {
        const auto& font = stack->font;
        const juce::Rectangle<float> box (0.0f, -font.getAscent(), font.getHeight(),
                                          font.getAscent() + font.getDescent());
        return box.transformedBy (stack->transform.getTransformWith (transform)).getSmallestIntegerContainer();
    }

    const bool omitGlyphs;
};
} // namespace editortest
