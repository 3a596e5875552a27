// One walker over the live editor at every scale, presentation, view and
// lighting, and with each menu and panel open: every text of a key or label
// fits its box in the font the look paints it with (or is left out), no two
// sibling controls overlap, and every component lies inside the window.
#include "ControlDriving.h"
#include "EditorFixture.h"
#include "OverlayOf.h"
#include "TextRecordingRenderer.h"
#include "editor/Fonts.h"
#include "editor/look/RackLookAndFeel.h"

#include <sstream>

namespace
{
using editortest::EditorFixture;

// Inside the content of a viewport, which scrolls it past the window's edges.
bool scrolled (const juce::Component& c)
{
    for (auto* up = &c; up != nullptr; up = up->getParentComponent())
        if (auto* holder = up->getParentComponent())
            if (auto* viewport = dynamic_cast<const juce::Viewport*> (holder->getParentComponent()))
                if (viewport->getViewedComponent() == up)
                    return true;
    return false;
}

bool isControl (const juce::Component& c)
{
    return dynamic_cast<const juce::Button*> (&c) != nullptr || dynamic_cast<const juce::Slider*> (&c) != nullptr ||
           dynamic_cast<const juce::Label*> (&c) != nullptr;
}

class LayoutWalk : public EditorFixture
{
protected:
    RackLookAndFeel& look() { return parts().look; }

    // A component's area in the window, through any transform on the way.
    juce::Rectangle<int> inWindow (juce::Component& c) { return editor().getLocalArea (&c, c.getLocalBounds()); }

    void checkText (juce::Component& c, std::ostream& faults)
    {
        if (auto* key = dynamic_cast<juce::TextButton*> (&c))
        {
            if (look().textHeight (*key) <= 0.0f || key->getButtonText().isEmpty())
                return; // left out: the key keeps its accessible title
            const auto font = look().getTextButtonFont (*key, key->getHeight());
            const auto area = RackLookAndFeel::textArea (*key);
            if (qlx::textWidth (font, key->getButtonText()) > (float) area.getWidth() ||
                font.getHeight() > (float) area.getHeight() + 0.01f)
                faults << "key \"" << key->getButtonText() << "\" in " << area.toString() << " at " << font.getHeight()
                       << "\n";
        }
        else if (auto* label = dynamic_cast<juce::Label*> (&c))
        {
            if (look().textHeight (*label) <= 0.0f || label->getText().isEmpty() || label->isBeingEdited())
                return;
            const auto font = look().getLabelFont (*label);
            const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds());
            if (qlx::textWidth (font, label->getText()) > (float) area.getWidth() ||
                font.getHeight() > (float) area.getHeight() + 0.01f)
                faults << "label \"" << label->getText() << "\" in " << area.toString() << " at " << font.getHeight()
                       << "\n";
        }
    }

    void checkSiblings (juce::Component& parent, std::ostream& faults)
    {
        std::vector<juce::Component*> shown;
        for (auto* child : parent.getChildren())
            if (child->isVisible() && isControl (*child) && ! child->getBounds().isEmpty())
                shown.push_back (child);
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                if (shown[i]->getBoundsInParent().intersects (shown[j]->getBoundsInParent()))
                    faults << "\"" << shown[i]->getName() << "\" " << shown[i]->getBoundsInParent().toString()
                           << " overlaps \"" << shown[j]->getName() << "\" " << shown[j]->getBoundsInParent().toString()
                           << "\n";
    }

    // Texts the components paint themselves (captions, ranges, read-outs),
    // which the walk over labels and keys does not see: none drawn over
    // another text (a shadow right under its text aside) or over a control
    // of another component. Walks the window, or a menu or panel on its own.
    std::string paintedTextFaults (juce::Component& root)
    {
        juce::Image image (juce::Image::RGB, juce::jmax (1, root.getWidth()), juce::jmax (1, root.getHeight()), true,
                           juce::SoftwareImageType());
        editortest::TextRecordingRenderer context (image, false);
        {
            juce::Graphics g (context);
            root.paintEntireComponent (g, true);
        }
        const auto& runs = context.runs;
        std::vector<juce::Component*> controls;
        driving::forEachComponent (root,
                                   [&] (juce::Component& c)
                                   {
                                       if (&c != &root && isControl (c) && visibleInWindow (c) &&
                                           dynamic_cast<juce::Label*> (&c) == nullptr)
                                           controls.push_back (&c);
                                   });
        std::ostringstream out;
        for (size_t i = 0; i < runs.size(); ++i)
        {
            const auto area = runs[i].area.getIntersection (root.getLocalBounds());
            if (area.isEmpty())
                continue;
            for (size_t j = i + 1; j < runs.size(); ++j)
                if (runs[j].glyphs != runs[i].glyphs && overlapsClearly (area, runs[j].area))
                    out << "texts at " << area.toString() << " and " << runs[j].area.toString() << " overlap\n";
            for (auto* control : controls)
                if (const auto drawn = drawnArea (root, *control);
                    overlapsClearly (area, drawn) && ! areaIn (root, *control).contains (area.getCentre()))
                    out << "text at " << area.toString() << " over \"" << control->getName() << "\" "
                        << drawn.toString() << "\n";
        }
        return out.str();
    }

    // Two boxes share more than the antialiased pixel at their edges.
    static bool overlapsClearly (juce::Rectangle<int> a, juce::Rectangle<int> b)
    {
        const auto shared = a.getIntersection (b);
        return shared.getWidth() > 2 && shared.getHeight() > 2;
    }

    static juce::Rectangle<int> areaIn (juce::Component& root, juce::Component& c)
    {
        return root.getLocalArea (&c, c.getLocalBounds());
    }

    // Where a control draws itself: a rotary knob the largest square of its
    // slider area (the look draws it there, leaving the rest of its bounds to
    // the text box or empty); any other control its bounds. A text whose
    // centre lies in a control's bounds is that control's own (a key's, a
    // box's).
    static juce::Rectangle<int> drawnArea (juce::Component& root, juce::Component& control)
    {
        auto* knob = dynamic_cast<juce::Slider*> (&control);
        if (knob == nullptr || ! knob->isRotary())
            return areaIn (root, control);
        const auto area = knob->getLookAndFeel().getSliderLayout (*knob).sliderBounds;
        const int side = juce::jmin (area.getWidth(), area.getHeight());
        return root.getLocalArea (knob, juce::Rectangle<int> (side, side).withCentre (area.getCentre()));
    }

    static bool visibleInWindow (const juce::Component& c)
    {
        for (auto* up = &c; up != nullptr; up = up->getParentComponent())
            if (! up->isVisible())
                return false;
        return true;
    }

    // Every fault of the window as it is now, one per line.
    std::string faults()
    {
        std::ostringstream out;
        const auto window = editor().getLocalBounds();
        driving::forEachComponent (editor(),
                                   [&] (juce::Component& c)
                                   {
                                       if (&c == &editor() || ! c.isShowing())
                                           return;
                                       if (! scrolled (c) && ! window.contains (inWindow (c)))
                                           out << "\"" << c.getName() << "\" " << inWindow (c).toString()
                                               << " outside the window\n";
                                       checkText (c, out);
                                       checkSiblings (c, out);
                                   });
        checkSiblings (editor(), out);
        return out.str();
    }
};

TEST_F (LayoutWalk, EveryScalePresentationViewAndLighting)
{
    openEditor();
    for (const bool flat : { false, true })
        for (const bool day : { false, true })
        {
            auto& prefs = qlx::GesturePrefs::current();
            prefs.viewMode = flat ? qlx::ViewMode::Flat : qlx::ViewMode::Realism;
            prefs.lighting = day ? qlx::Lighting::Day : qlx::Lighting::Dusk;
            for (const auto presentation : { Presentation::display, Presentation::twinVu, Presentation::folded })
                for (const int scale : { 25, 50, 75, 100 })
                {
                    session->setPresentation (presentation);
                    session->chooseScale (scale);
                    session->tick();
                    EXPECT_EQ (faults() + paintedTextFaults (editor()), "")
                        << scale << " %, presentation " << (int) presentation << (flat ? ", flat" : ", realism")
                        << (day ? ", day" : ", dusk");
                }
        }
}

TEST_F (LayoutWalk, EachMenuAndPanelOpen)
{
    for (const auto& name : qlx::snapshot::EditorSession::overlayNames)
    {
        if (name == "letter-menu" || name == "settings")
            continue; // windows of their own, walked with their own tests
        for (const int scale : { 25, 50, 100 })
        {
            openEditor();
            session->chooseScale (scale);
            ASSERT_TRUE (session->openOverlay (name));
            session->tick();
            EXPECT_EQ (faults() + paintedTextFaults (editortest::overlayOf (parts(), name)), "")
                << name << " at " << scale << " %";
            session.reset();
        }
    }
}
} // namespace
