/*
 * Opens the real editor, clicks its scale and oversampling menus, and checks what reaches the
 * processor, the window size and the menu rows. SetUp() prepares the processor at 48 kHz before
 * creating the editor and putting it on the desktop. The tests then click through that window and
 * read the results from the parameters, the menu parts and factorRow().
 */
#include "EditorFixture.h"
#include "EditorMenuFixture.h"

#include <gtest/gtest.h>

namespace
{
// The window-size and oversampling menus as the editor opens and wires them.
class MenusInEditor : public menutest::EditorMenuFixture
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<DovraneProcessor>();
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<DovraneEditor*> (processor->createEditor()));
        window = std::make_unique<menutest::OnDesktop> (*editor);
    }

    // Clicks the oversampling row with this text, scrolled into view.
    void clickQualityRow (const juce::String& text)
    {
        auto& menu = parts().oversamplingMenu;
        const auto& rows = menu.getRows();
        for (size_t index = 0; index < rows.size(); ++index)
            if (rows[index].text == text)
            {
                // Rows count as 28 px high and the click lands mid-row: index 3 scrolls to y 84
                // and clicks at y 98.
                const int top = 28 * (int) index;
                parts().oversamplingViewport.setViewPosition (0, top);
                window->click (menu, { 40, top + 14 });
                return;
            }
        // FAIL() leaves only this helper, so the calling test runs on after a missing row.
        FAIL() << "no row " << text;
    }

    juce::String factorRow()
    {
        const auto lines =
            juce::StringArray::fromLines (parts().oversamplingMenu.getProperties()["visibleRows"].toString());
        // The tab ends the label; what follows is the value, with any pending mark.
        for (const auto& line : lines)
            if (line.startsWith ("Oversampling factor\t"))
                return line.fromFirstOccurrenceOf ("\t", false, false);
        return "(no factor row)";
    }
};

TEST_F (MenusInEditor, TheSmallestScaleGivesA420PixelWindow)
{
    window->click (parts().scaleButton);
    ASSERT_TRUE (parts().scaleMenu.isVisible());
    EXPECT_EQ (parts().scaleMenu.shownPercent, 75.0f);

    // One pixel inside the menu's top edge is enough to pick 25 %.
    window->click (parts().scaleMenu, { 84, 1 });
    EXPECT_EQ (editor->getWidth(), 420);
    EXPECT_EQ (editor->getHeight(), 250);
    EXPECT_EQ (processor->zoom.load(), 25.0f);
    EXPECT_FALSE (parts().scaleMenu.isVisible());
    EXPECT_FALSE (parts().scaleShade.isVisible());
}

TEST_F (MenusInEditor, AFactorChoiceIsOneGestureClosesTheMenuAndWaitsForTheNextPreparation)
{
    window->click (parts().quality);
    clickQualityRow ("Advanced");
    EXPECT_EQ (factorRow(), "4x  (192.0 kHz)");

    const int index = qlx::parameterIndex ("quality.factor");
    // Created after the Advanced click, so the log covers the factor choice alone.
    editortest::HostGestureLog log (*processor);
    clickQualityRow ("1x");
    EXPECT_TRUE (log.isOneGestureOn (index));
    EXPECT_EQ (plain ("quality.factor"), 1.0f);
    EXPECT_FALSE (parts().oversamplingViewport.isVisible()) << "a factor closes the menu";

    window->click (parts().quality);
    // The parameter is already 1, but the row keeps the last prepared factor, 4 x 48 kHz, until
    // prepareToPlay() runs again.
    EXPECT_EQ (factorRow(), "4x  (192.0 kHz)   pending") << "Advanced stays open while the editor lives";
    processor->prepareToPlay (48000.0, 512);
    editor->resized();
    EXPECT_EQ (factorRow(), "1x  (48.0 kHz)");

    // Both clicks need the same open menu; the value checked is the second one's.
    clickQualityRow ("Minimum Phase");
    clickQualityRow ("Linear Steep");
    EXPECT_EQ (plain ("quality.filter"), 3.0f);
    EXPECT_TRUE (parts().oversamplingViewport.isVisible()) << "a filter leaves the menu open";
}
} // namespace
