/*
 * Drives the scale menu with simulated clicks and mouse moves and checks which percentage it
 * reports through its callback and which rows it paints amber. The fixture stores the reported
 * value in an optional; the tests read that or a pixel of a snapshot. The last test treats the
 * shade the same way, counting dismissals and checking that it paints nothing.
 */
#include "DesktopInput.h"

#include "editor/menus/ScaleMenu.h"
#include "editor/menus/ScaleShade.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace
{
const juce::Colour kAmber{ 0xffe6a23c };

// The menu at the size the editor gives it, on the desktop.
class ScaleMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        menu.setSize (168, 140);
        menu.onChoose = [this] (float percent) { chosen = percent; };
        desktop = std::make_unique<menutest::OnDesktop> (menu);
    }

    // A point inside row i, clear of its centred text.
    static juce::Point<int> inRow (int row) { return { 10, 2 + 34 * row + 16 }; }

    // Samples one pixel of a fresh snapshot. At scale 1.0 component and image coordinates agree,
    // so row 1 is read at (10, 52). The match is exact: a partly tinted row counts as unlit.
    bool lit (int row)
    {
        const auto image = menu.createComponentSnapshot (menu.getLocalBounds(), true, 1.0f);
        return image.getPixelAt (inRow (row).x, inRow (row).y) == kAmber;
    }

    qlx::ScaleMenu menu;
    // Declared after the menu and so destroyed before it, while the menu it was set up on still
    // exists.
    std::unique_ptr<menutest::OnDesktop> desktop;
    // Empty until the callback fires, which tells "nothing chosen" apart from every percentage.
    std::optional<float> chosen;
};

// Rows are 32 pixels high on a pitch of 34 from y = 2; a click in a gap, or
// just above the first row, belongs to the row below it. Whatever the x.
struct HitCase
{
    int x;
    int y;
    std::optional<float> percent;

    friend std::ostream& operator<< (std::ostream& out, const HitCase& c)
    {
        return out << "(" << c.x << ", " << c.y << ")";
    }
};

class ScaleMenuHitTest : public ScaleMenuTest, public ::testing::WithParamInterface<HitCase>
{
};

TEST_P (ScaleMenuHitTest, AClickChoosesTheRowAtItsHeight)
{
    desktop->click (menu, { GetParam().x, GetParam().y });
    EXPECT_EQ (chosen, GetParam().percent) << "y = " << GetParam().y;
}

// Pins the borders: y = 35 still gives 25 and y = 36, one pitch after 2, starts 50. A fifth row
// would start at 2 + 4 * 34 = 138, so nothing is chosen there although the menu is 140 high.
INSTANTIATE_TEST_SUITE_P (Rows, ScaleMenuHitTest,
                          ::testing::Values (HitCase{ 80, 0, 25.0f }, HitCase{ 80, 1, 25.0f }, HitCase{ 80, 35, 25.0f },
                                             HitCase{ 80, 36, 50.0f }, HitCase{ 1, 69, 50.0f },
                                             HitCase{ 80, 70, 75.0f }, HitCase{ 167, 103, 75.0f },
                                             HitCase{ 80, 104, 100.0f }, HitCase{ 80, 137, 100.0f },
                                             HitCase{ 80, 138, std::nullopt }, HitCase{ 80, 139, std::nullopt }));

TEST_F (ScaleMenuTest, ADraggedPressChoosesNothing)
{
    // Press and release both lie in row 0, so only the 30 pixels of travel set this apart from a
    // click.
    desktop->drag (menu, inRow (0), inRow (0) + juce::Point<int> (30, 0));
    EXPECT_FALSE (chosen.has_value());

    desktop->click (menu, inRow (1));
    EXPECT_EQ (chosen, 50.0f) << "the next plain click counts again";
}

TEST_F (ScaleMenuTest, TheWindowScaleAndTheHoveredRowAreLit)
{
    menu.shownPercent = 50.0f;
    EXPECT_FALSE (lit (0));
    EXPECT_TRUE (lit (1)) << "the window's own scale, without hovering";
    EXPECT_FALSE (lit (3));

    desktop->move (menu, inRow (3));
    EXPECT_TRUE (lit (3)) << "under the mouse";
    EXPECT_TRUE (lit (1));

    // Leaving must clear the hover light alone; the row of the shown scale keeps its own.
    desktop->leave();
    EXPECT_FALSE (lit (3)) << "after the mouse left";
    EXPECT_TRUE (lit (1));
}

TEST (ScaleShade, AClickAnywhereDismisses)
{
    qlx::ScaleShade shade;
    shade.setSize (400, 300);
    int dismissed = 0;
    menutest::OnDesktop desktop (shade);

    desktop.click (shade, { 390, 290 });
    EXPECT_EQ (dismissed, 0) << "nothing happens before it is wired";

    shade.onDismiss = [&] { ++dismissed; };
    desktop.click (shade, { 5, 5 });
    desktop.click (shade, { 200, 150 });
    EXPECT_EQ (dismissed, 2);

    // A transparent catcher: it draws nothing over the window.
    const auto image = shade.createComponentSnapshot (shade.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (200, 150).getAlpha(), 0);
}
} // namespace
