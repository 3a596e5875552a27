// A text a panel paints on its plate is drawn whole, smaller where its area is
// too narrow for it, or left out: never cut short after a few letters.
#include "editor/look/Legend.h"
#include "TextRecordingRenderer.h"
#include "editor/Fonts.h"

#include <gtest/gtest.h>

namespace
{
using editortest::TextRecordingRenderer;

struct LegendCase
{
    const char* text;
    float areaWidth;
    float fontHeight;
    enum
    {
        full,
        smaller,
        leftOut
    } expected;
};

std::ostream& operator<< (std::ostream& os, const LegendCase& c)
{
    return os << "\"" << c.text << "\" in " << c.areaWidth << " px at " << c.fontHeight;
}

class LegendFit : public ::testing::TestWithParam<LegendCase>
{
};

size_t glyphCount (const TextRecordingRenderer& context)
{
    size_t glyphs = 0;
    for (const auto& run : context.runs)
        glyphs += run.glyphs.size();
    return glyphs;
}

// The glyphs JUCE itself draws for the whole text, in an area far wider than
// it: JUCE 7 draws none for a space, JUCE 8 draws one.
size_t wholeTextGlyphs (const juce::String& text, float fontHeight)
{
    juce::Image image (juce::Image::RGB, 2000, 40, true, juce::SoftwareImageType());
    TextRecordingRenderer context (image, false);
    {
        juce::Graphics g (context);
        g.setFont (qlx::makeFont (fontHeight));
        g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, 2000.0f, 40.0f), juce::Justification::centredLeft, false);
    }
    return glyphCount (context);
}

TEST_P (LegendFit, IsWholeOrLeftOut)
{
    const auto& c = GetParam();
    const juce::Rectangle<float> area (10.0f, 10.0f, c.areaWidth, 20.0f);
    juce::Image image (juce::Image::RGB, 400, 40, true, juce::SoftwareImageType());
    TextRecordingRenderer context (image, false);
    {
        juce::Graphics g (context);
        g.setFont (qlx::makeFont (c.fontHeight));
        juce::Component plate;
        qlx::drawLegend (g, plate, c.text, area, juce::Justification::centred, juce::Colours::white);
    }

    const size_t glyphs = glyphCount (context);
    juce::Rectangle<int> inked;
    for (const auto& run : context.runs)
        inked = inked.isEmpty() ? run.area : inked.getUnion (run.area);

    if (c.expected == LegendCase::leftOut)
    {
        EXPECT_EQ (glyphs, 0u);
        return;
    }
    EXPECT_EQ (glyphs, wholeTextGlyphs (c.text, c.fontHeight));
    const float fullHeight = qlx::makeFont (c.fontHeight).getHeight();
    if (c.expected == LegendCase::full)
        EXPECT_NEAR ((float) inked.getHeight(), fullHeight, 2.0f);
    else
        EXPECT_LT ((float) inked.getHeight(), fullHeight - 1.0f);
}

INSTANTIATE_TEST_SUITE_P (Cases, LegendFit,
                          ::testing::Values (LegendCase{ "M/S WEIGHT", 200.0f, 11.0f, LegendCase::full },
                                             LegendCase{ "FREQ   20 Hz - 200 Hz", 200.0f, 10.0f, LegendCase::full },
                                             // Nine tenths of the width it takes at 12: drawn at about 10.8.
                                             LegendCase{ "FREQ   20 Hz - 200 Hz", 90.0f, 12.0f, LegendCase::smaller },
                                             LegendCase{ "CHARACTER", 55.0f, 14.0f, LegendCase::smaller },
                                             // Half the width it takes at 12 would need about 6 px, below
                                             // the smallest readable height: left out.
                                             LegendCase{ "FREQ   20 Hz - 200 Hz", 50.0f, 12.0f, LegendCase::leftOut },
                                             LegendCase{ "CHARACTER", 30.0f, 14.0f, LegendCase::leftOut },
                                             // Not even the smallest text fits.
                                             LegendCase{ "FREQ   20 Hz - 200 Hz", 8.0f, 10.0f, LegendCase::leftOut },
                                             // No room at all.
                                             LegendCase{ "MID", 0.0f, 10.0f, LegendCase::leftOut }));
} // namespace
