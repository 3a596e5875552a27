// The menus and panels that the picture tool opens by name: each opens as a
// user's click opens it, and the screen picture shows it where it is.
#include "EditorFixture.h"

namespace
{
using editortest::EditorFixture;

class OverlayPictures : public EditorFixture
{
protected:
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        if (session != nullptr)
            parts().settingsDialog.close();
        pump (50);
        EditorFixture::TearDown();
    }

    // The component that shows what was opened, on the screen.
    juce::Component* shown (const juce::String& name)
    {
        auto& p = parts();
        if (name == "preset-menu")
            return &p.presetViewport;
        if (name == "quality-menu")
            return &p.oversamplingViewport;
        if (name == "scale-menu")
            return &p.scaleMenu;
        if (name == "gain-panel")
            return &p.gainMatchPanel;
        if (name == "settings")
            return p.settingsDialog.window();
        // The letter menu is a window of its own, the only other one.
        auto& screen = juce::Desktop::getInstance();
        for (int i = 0; i < screen.getNumComponents(); ++i)
            if (screen.getComponent (i) != &editor() && screen.getComponent (i)->isVisible())
                return screen.getComponent (i);
        return nullptr;
    }
};

TEST_F (OverlayPictures, EachNameOpensItsMenuOrPanelAndThePictureShowsIt)
{
    // The settings dialog and the letter menu check the picture of a window
    // of their own.
    for (const auto& name : qlx::snapshot::EditorSession::overlayNames)
    {
        SCOPED_TRACE (name.toStdString());
        openEditor();
        ASSERT_TRUE (session->openOverlay (name));
        auto* overlay = shown (name);
        ASSERT_NE (overlay, nullptr);
        EXPECT_TRUE (overlay->isShowing());

        // The picture spans the window and what it opened, and shows the
        // overlay's own drawing at its place.
        const auto picture = session->paintScreen();
        const auto origin = editor().getScreenPosition();
        const auto overlayArea = overlay->getScreenBounds();
        auto screenArea = editor().getScreenBounds().getUnion (overlayArea);
        EXPECT_EQ (picture.getBounds(), screenArea.withZeroOrigin());

        juce::Image alone (juce::Image::ARGB, overlay->getWidth(), overlay->getHeight(), true,
                           juce::SoftwareImageType());
        {
            juce::Graphics g (alone);
            overlay->paintEntireComponent (g, true);
        }
        const auto centre = overlayArea.getCentre() - screenArea.getPosition();
        EXPECT_EQ (picture.getPixelAt (centre.x, centre.y).getARGB(),
                   alone.getPixelAt (overlay->getWidth() / 2, overlay->getHeight() / 2).getARGB())
            << "origin " << origin.toString();

        // Away from the overlay the picture is the window's own: the brand
        // line's corner at the top left, unless the overlay lies there.
        const auto corner = juce::Point<int> (4, 4);
        if (! overlayArea.contains (editor().localPointToGlobal (corner)))
        {
            const auto at = editor().localPointToGlobal (corner) - screenArea.getPosition();
            EXPECT_EQ (picture.getPixelAt (at.x, at.y).getARGB(),
                       session->paintWindow().getPixelAt (corner.x, corner.y).getARGB())
                << "the window shows beside the overlay";
        }

        juce::PopupMenu::dismissAllActiveMenus();
        parts().settingsDialog.close();
        pump (50);
        session.reset();
    }
}

// Whether a picture holds a 3 × 3 patch wholly of one colour: a widget's fill,
// where a gradient or an antialiased edge meets the colour in a lone pixel.
bool holdsPatchOf (const juce::Image& picture, juce::uint32 colour, juce::Point<int>& where)
{
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    auto is = [&] (int x, int y) { return pixels.getPixelColour (x, y).getARGB() == colour; };
    for (int y = 1; y + 1 < picture.getHeight(); ++y)
        for (int x = 1; x + 1 < picture.getWidth(); ++x)
            if (is (x, y))
            {
                bool patch = true;
                for (int dy = -1; dy <= 1 && patch; ++dy)
                    for (int dx = -1; dx <= 1 && patch; ++dx)
                        patch = is (x + dx, y + dy);
                if (patch)
                {
                    where = { x, y };
                    return true;
                }
            }
    return false;
}

TEST_F (OverlayPictures, NoMenuOrPanelShowsJucesDefaultPopupGreyOrScrollBarBlue)
{
    // JUCE's own popup background (0xff323e44) and scroll-bar thumb
    // (0xff42a2c8) belong to no drawing of the rack look: a patch of either
    // in a picture is a widget left to JUCE's default look.
    const juce::uint32 foreign[] = { 0xff323e44, 0xff42a2c8 };
    for (const auto& name : qlx::snapshot::EditorSession::overlayNames)
        for (const int scale : { 25, 50, 100 })
        {
            openEditor();
            session->chooseScale (scale);
            ASSERT_TRUE (session->openOverlay (name)) << name;
            session->tick();
            const auto picture = session->paintScreen();
            for (const auto colour : foreign)
            {
                juce::Point<int> where;
                EXPECT_FALSE (holdsPatchOf (picture, colour, where))
                    << name << " at " << scale << " %: " << juce::String::toHexString ((int) colour) << " at "
                    << where.toString();
            }
            juce::PopupMenu::dismissAllActiveMenus();
            parts().settingsDialog.close();
            pump (50);
            session.reset();
        }
}

TEST_F (OverlayPictures, AnUnknownNameOpensNothing)
{
    openEditor();
    EXPECT_FALSE (session->openOverlay ("help"));
}
} // namespace
