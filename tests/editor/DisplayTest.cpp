#include "editor/Fonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// The editor tests rely on a real X display and a real sans-serif face; when
// either is missing they must fail here, not pass by drawing nothing.
TEST (EditorDisplay, AnXServerAndARealFontAreThere)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "no X display: run the editor tests under xvfb-run";

    juce::Image image (juce::Image::ARGB, 120, 40, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (qlx::makeFont (20.0f));
        g.drawText ("POWER", 0, 0, 120, 40, juce::Justification::centred);
    }

    int inked = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            inked += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
    EXPECT_GT (inked, 40) << "the default sans-serif face drew no glyphs";
}
