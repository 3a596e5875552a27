/*
 * Sends clicks, drags, mouse moves and key presses to a seven-row list in a viewport four rows
 * high, then checks the reported ids, the highlighted row, the scroll position and the painted
 * pixels. The fixture fills the list, puts the viewport on the desktop and records the callbacks
 * in chosen and dismissed, so a test acts first and reads those afterwards. A last test without
 * the fixture checks the click callback and the opacity of the shade.
 */
#include "DesktopInput.h"

#include "editor/menus/PresetChoiceList.h"
#include "editor/menus/PresetShade.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Row = qlx::PresetChoiceList::Row;
// Turns row numbers into list coordinates: row 2 covers y 48 to 71. It has to match the height the
// list itself uses.
constexpr int kRow = 24;
const juce::Colour kAmber{ 0xffe6a23c };

// A list inside a viewport, as the editor shows it, on the desktop.
class PresetChoiceListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Headers carry id 0 and true in the third field; a false last field greys a row out. Rows
        // 0 and 3 are headers and row 5 is greyed out, so 1, 2, 4 and 6 can be chosen.
        list.setRows ({ { 0, "Start", true, true },
                        { 2000, "Reset to Start", false, true },
                        { 2001, "Clean Reference", false, true },
                        { 0, "Folder", true, true },
                        { 1013, "Save As...", false, true },
                        { 1014, "Save", false, false },
                        { 1015, "Save Current As Default", false, true } });
        list.setSize (280, kRow * 7);
        // The false keeps the viewport from deleting the list, which is a member of the fixture.
        viewport.setViewedComponent (&list, false);
        viewport.setScrollBarsShown (true, false);
        viewport.setSize (280, kRow * 4); // the last three rows need scrolling
        list.onChoose = [this] (int id) { chosen.push_back (id); };
        list.onDismiss = [this] { ++dismissed; };
        desktop = std::make_unique<menutest::OnDesktop> (viewport);
        // Focus can be taken only by a component that is showing, so this comes after the desktop
        // is set up.
        list.grabKeyboardFocus();
    }

    void TearDown() override { desktop.reset(); }

    bool key (int code) { return desktop->key (juce::KeyPress (code)); }

    juce::Colour pixel (int x, int y)
    {
        return list.createComponentSnapshot (list.getLocalBounds(), false, 1.0f).getPixelAt (x, y);
    }

    // Declared before the viewport, so it outlives the viewport that shows it.
    qlx::PresetChoiceList list;
    juce::Viewport viewport;
    std::unique_ptr<menutest::OnDesktop> desktop;
    std::vector<int> chosen;
    int dismissed = 0;
};

TEST_F (PresetChoiceListTest, AClickOnAnEnabledRowReportsItsId)
{
    desktop->click (list, { 30, kRow * 1 + 2 });
    // y is 70, close to the lower edge of row 2, while the click before it is close to the upper
    // edge of row 1.
    desktop->click (list, { 250, kRow * 2 + 22 });
    desktop->click (list, { 30, kRow * 0 + 12 }); // a header
    // Both ends lie in row 1, yet a drag must not count as a click: no second 2000 is reported.
    desktop->drag (list, { 30, kRow * 1 + 4 }, { 30, kRow * 1 + 20 });
    EXPECT_EQ (chosen, (std::vector<int>{ 2000, 2001 }));

    viewport.setViewPosition (0, kRow * 3);
    desktop->click (list, { 30, kRow * 5 + 12 }); // "Save", greyed out
    desktop->click (list, { 30, kRow * 6 + 12 });
    EXPECT_EQ (chosen, (std::vector<int>{ 2000, 2001, 1015 }));
}

TEST_F (PresetChoiceListTest, ArrowsSkipHeadersAndGreyedRowsAndWrap)
{
    ASSERT_TRUE (list.hasKeyboardFocus (false));
    // The highlight carries over between calls, so the expectations below build on each other.
    const auto after = [this] (std::initializer_list<int> keys)
    {
        for (int code : keys)
            EXPECT_TRUE (key (code));
        return list.highlightedRow();
    };

    EXPECT_EQ (after ({ juce::KeyPress::downKey }), 1);
    EXPECT_EQ (after ({ juce::KeyPress::downKey, juce::KeyPress::downKey }), 4);
    EXPECT_EQ (after ({ juce::KeyPress::downKey }), 6) << "over the greyed-out Save";
    // Row 6 ends at 168 and the view is 96 high, so its top moves to 72.
    EXPECT_EQ (viewport.getViewPositionY(), kRow * 3) << "scrolled to show it";
    EXPECT_EQ (after ({ juce::KeyPress::downKey }), 1) << "wrapped to the top, over the header";
    EXPECT_EQ (viewport.getViewPositionY(), kRow * 1);
    EXPECT_EQ (after ({ juce::KeyPress::upKey }), 6);

    EXPECT_TRUE (key (juce::KeyPress::returnKey));
    EXPECT_EQ (chosen, (std::vector<int>{ 1015 }));
    EXPECT_EQ (dismissed, 0);
}

TEST_F (PresetChoiceListTest, UpFromNothingStartsAtTheBottomAndReturnOnNothingChoosesNothing)
{
    // Return is consumed even with no row highlighted.
    EXPECT_TRUE (key (juce::KeyPress::returnKey));
    EXPECT_TRUE (chosen.empty());
    key (juce::KeyPress::upKey);
    EXPECT_EQ (list.highlightedRow(), 6);
}

TEST_F (PresetChoiceListTest, EscapeDismissesAndOtherKeysAreLeftToOthers)
{
    EXPECT_FALSE (key ('a'));
    EXPECT_EQ (dismissed, 0);
    EXPECT_TRUE (key (juce::KeyPress::escapeKey));
    EXPECT_EQ (dismissed, 1);
    EXPECT_TRUE (chosen.empty());
}

TEST_F (PresetChoiceListTest, TheRowUnderTheMouseIsAmberUnlessItIsAHeaderOrGreyedOut)
{
    desktop->move (list, { 100, kRow * 2 + 5 });
    EXPECT_EQ (pixel (2, kRow * 2 + 2), kAmber);
    EXPECT_NE (pixel (2, kRow * 1 + 2), kAmber);

    desktop->move (list, { 100, kRow * 0 + 5 });
    EXPECT_NE (pixel (2, 2), kAmber) << "header";

    viewport.setViewPosition (0, kRow * 3);
    desktop->move (list, { 100, kRow * 5 + 5 });
    EXPECT_NE (pixel (2, kRow * 5 + 2), kAmber) << "greyed out";

    desktop->move (list, { 100, kRow * 6 + 5 });
    EXPECT_EQ (pixel (2, kRow * 6 + 2), kAmber);
    desktop->leave();
    EXPECT_NE (pixel (2, kRow * 6 + 2), kAmber) << "after the mouse left";
}

TEST (PresetShade, DarkensTheWindowAndCloses)
{
    qlx::PresetShade shade;
    shade.setSize (200, 100);
    int clicks = 0;
    shade.onClick = [&] { ++clicks; };
    menutest::OnDesktop desktop (shade);

    desktop.click (shade, { 150, 80 });
    EXPECT_EQ (clicks, 1);

    const auto image = shade.createComponentSnapshot (shade.getLocalBounds(), true, 1.0f);
    // The shade is drawn onto a transparent image, so the alpha is its own: 0.4 of 255 is 102.
    EXPECT_EQ (image.getPixelAt (100, 50).getAlpha(), (juce::uint8) juce::roundToInt (0.4f * 255.0f));
}
} // namespace
