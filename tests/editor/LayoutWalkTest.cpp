// One walker over the live editor at every scale, presentation, view and
// lighting, at sizes a host sets, and with each menu and panel open: every
// text of a key or label fits its box in the font the look paints it with
// (or is left out), no text is drawn below the smallest readable height, the
// keys of a row and the value boxes of a kind share one text height, no two
// sibling controls overlap, and every component lies inside the window.
#include "ControlDriving.h"
#include "EditorFixture.h"
#include "OverlayOf.h"
#include "TextRecordingRenderer.h"
#include "editor/Fonts.h"
#include "editor/analysis/AnalysisView.h"
#include "editor/look/KeyText.h"
#include "editor/look/RackLookAndFeel.h"
#include "editor/panels/ColumnPanel.h"

#include <algorithm>
#include <map>
#include <typeinfo>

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
            const auto shown = qlx::keytext::shownText (*key);
            if (shown.height <= 0.0f)
                return; // left out: the key keeps its accessible title
            const auto font = qlx::makeFont (shown.height);
            const auto area = RackLookAndFeel::textArea (*key);
            if (qlx::textWidth (font, shown.text) > (float) area.getWidth() ||
                font.getHeight() > (float) area.getHeight() + 0.01f)
                faults << "key \"" << shown.text << "\" in " << area.toString() << " at " << font.getHeight() << "\n";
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
        out << sizeFaults (root, runs);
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

    // The heights the texts are really drawn at, from the glyph runs: none
    // below the smallest readable height; the keys of one row (same parent,
    // same centre line) one height; the value boxes of one kind (knobs of the
    // same kind of panel) one height.
    std::string sizeFaults (juce::Component& root, const std::vector<editortest::TextRecordingRenderer::Run>& runs)
    {
        std::ostringstream out;
        for (const auto& run : runs)
            if (run.height < qlx::kSmallestText - 0.01f && ! run.area.getIntersection (root.getLocalBounds()).isEmpty())
                out << "text at " << run.area.toString() << " drawn " << run.height << " px high\n";

        // The height of the text drawn inside a component, or 0 for none.
        const auto heightIn = [&] (juce::Component& c)
        {
            const auto area = areaIn (root, c);
            for (const auto& run : runs)
                if (area.contains (run.area.getCentre()) && run.ink.getAlpha() == 255)
                    return run.height;
            return 0.0f;
        };
        std::map<std::string, std::vector<std::pair<juce::Component*, float>>> groups;
        driving::forEachComponent (
            root,
            [&] (juce::Component& c)
            {
                if (! visibleInWindow (c))
                    return;
                const float height = heightIn (c);
                if (height <= 0.0f)
                    return;
                auto* parent = c.getParentComponent();
                if (dynamic_cast<juce::TextButton*> (&c) != nullptr)
                {
                    const int centre = areaIn (root, c).getCentreY();
                    std::ostringstream row;
                    row << "keys of " << (const void*) parent << " at y " << (centre / 3);
                    groups[row.str()].push_back ({ &c, height });
                }
                else if (auto* box = dynamic_cast<juce::Label*> (&c); box != nullptr &&
                                                                      dynamic_cast<juce::Slider*> (parent) != nullptr &&
                                                                      parent->getParentComponent() != nullptr)
                    groups[std::string ("value boxes of ") + typeid (*parent->getParentComponent()).name()].push_back (
                        { &c, height });
            });
        for (const auto& [group, members] : groups)
            for (const auto& [component, height] : members)
                if (std::abs (height - members.front().second) > 0.05f)
                    out << group << ": \"" << component->getName() << "\" " << height << " px, \""
                        << members.front().first->getName() << "\" " << members.front().second << " px\n";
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

// Sizes a host may set, across its limits: the smallest, below and at the
// 25 % size, tall, wide, the largest and a few between.
TEST_F (LayoutWalk, SizesAHostSets)
{
    const juce::Point<int> sizes[] = { { 400, 160 },  { 400, 1400 },  { 2400, 160 },  { 420, 250 },
                                       { 600, 400 },  { 840, 500 },   { 1000, 1300 }, { 1300, 700 },
                                       { 2400, 600 }, { 1100, 1400 }, { 2400, 1400 } };
    openEditor();
    for (const auto presentation : { Presentation::display, Presentation::twinVu, Presentation::folded })
        for (const auto& size : sizes)
        {
            session->setPresentation (presentation);
            session->resizeByHost (size.x, size.y);
            session->tick();
            EXPECT_EQ (faults() + paintedTextFaults (editor()), "")
                << size.x << " x " << size.y << ", presentation " << (int) presentation;
            EXPECT_FLOAT_EQ (editor().getScalePercent(), 75.0f);
            EXPECT_FLOAT_EQ (processor.zoom.load(), 75.0f);
        }
}

// At 25 % every key carries a label, its name or its short label (the power
// cap of the rendered view aside, which is a sign of its own), drawn at a
// readable height.
TEST_F (LayoutWalk, EveryKeyCarriesALabelAtTwentyFivePercent)
{
    openEditor (false);
    session->chooseScale (25);
    for (const bool flat : { false, true })
        for (const auto presentation : { Presentation::display, Presentation::twinVu, Presentation::folded })
        {
            qlx::GesturePrefs::current().viewMode = flat ? qlx::ViewMode::Flat : qlx::ViewMode::Realism;
            session->setPresentation (presentation);
            session->tick();
            juce::Image image (juce::Image::RGB, editor().getWidth(), editor().getHeight(), true,
                               juce::SoftwareImageType());
            editortest::TextRecordingRenderer context (image, false);
            {
                juce::Graphics g (context);
                editor().paintEntireComponent (g, true);
            }
            driving::forEachComponent (
                editor(),
                [&] (juce::Component& c)
                {
                    auto* key = dynamic_cast<juce::TextButton*> (&c);
                    if (key == nullptr || ! visibleInWindow (c) || (! flat && key->getButtonText() == "POWER"))
                        return;
                    const auto area = areaIn (editor(), c);
                    const bool labelled = std::any_of (context.runs.begin(), context.runs.end(),
                                                       [&] (const auto& run) {
                                                           return area.contains (run.area.getCentre()) &&
                                                                  run.height >= qlx::kSmallestText;
                                                       });
                    EXPECT_TRUE (labelled) << "\"" << c.getName() << "\" " << area.toString() << ", presentation "
                                           << (int) presentation << (flat ? ", flat" : ", realism");
                });
        }
}

// A value box keeps its text height while its knob turns: "333 Hz" and
// "100 Hz" in the low band's box, "15.0 kHz" and "1.00 kHz" in the high
// band's, at each scale, measured from what is drawn.
TEST_F (LayoutWalk, ValueBoxesKeepTheirTextHeightWhileAKnobTurns)
{
    openEditor (false);
    const auto drawnHeight = [this] (juce::Slider& knob)
    {
        juce::Image image (juce::Image::RGB, editor().getWidth(), editor().getHeight(), true,
                           juce::SoftwareImageType());
        editortest::TextRecordingRenderer context (image, false);
        {
            juce::Graphics g (context);
            editor().paintEntireComponent (g, true);
        }
        const auto box = areaIn (editor(), knob).removeFromBottom (knob.getTextBoxHeight());
        for (const auto& run : context.runs)
            if (box.contains (run.area.getCentre()))
                return run.height;
        return 0.0f;
    };
    const struct
    {
        const char* id;
        size_t band;
        float first, second;
    } cases[] = { { "low.freq_hz", 0, 100.0f, 187.5f }, { "high.freq_hz", 3, 1000.0f, 15000.0f } };
    for (const int scale : { 50, 75, 100 })
    {
        session->chooseScale (scale);
        for (const auto& c : cases)
        {
            auto& knob = parts().bandPanels[c.band].frequency;
            setPlain (c.id, c.first);
            const float before = drawnHeight (knob);
            setPlain (c.id, c.second);
            const float after = drawnHeight (knob);
            EXPECT_GE (before, qlx::kSmallestText) << c.id << " at " << scale << " %";
            EXPECT_FLOAT_EQ (before, after) << c.id << " at " << scale << " %";
        }
    }
}

// Outside its plot the analysis view paints only its dark face, the label
// ink of its scales and title, and the edge of the grid, each blended with
// the face at its antialiased edges: a pixel off those blends is a curve that
// left the plot.
bool plotSurround (juce::Colour c)
{
    const juce::Colour face (0xff071216), inks[] = { juce::Colour (0xff8b98a0), juce::Colour (0xff16343a) };
    for (const auto ink : inks)
    {
        float nearest = 1.0e9f;
        for (int step = 0; step <= 64; ++step)
        {
            const auto blend = face.interpolatedWith (ink, (float) step / 64.0f);
            const float dr = (float) (c.getRed() - blend.getRed()), dg = (float) (c.getGreen() - blend.getGreen()),
                        db = (float) (c.getBlue() - blend.getBlue());
            nearest = juce::jmin (nearest, std::sqrt (dr * dr + dg * dg + db * db));
        }
        if (nearest < 20.0f)
            return true;
    }
    return false;
}

TEST_F (LayoutWalk, NoCurveLeavesThePlotAtAnyScale)
{
    // Sounds far outside the middle of the road: bands piled up at 5 kHz
    // under +6 dB of tilt (about +30 dB, beyond even the widened plot),
    // everything cut under -6 dB of tilt with both shelving paths at their
    // ends, and bands split hard between mid and side.
    struct Sound
    {
        const char* name;
        std::vector<std::pair<const char*, float>> plain;
    };
    const Sound sounds[] = {
        { "all up",
          { { "mid.amount", 1.0f },
            { "mid.freq_hz", 5000.0f },
            { "high.amount", 1.0f },
            { "high.freq_hz", 5000.0f },
            { "curve.tilt", 6.0f } } },
        { "all down",
          { { "low.amount", 1.0f },
            { "low.boost", 0.0f },
            { "low.freq_hz", 20.0f },
            { "mid.amount", 1.0f },
            { "mid.boost", 0.0f },
            { "mid.freq_hz", 200.0f },
            { "high.amount", 1.0f },
            { "high.boost", 0.0f },
            { "high.freq_hz", 22000.0f },
            { "contour.amount", 1.0f },
            { "hpf.position", 1.0f },
            { "lpf.position", 0.0f },
            { "curve.tilt", -6.0f } } },
        { "split",
          { { "low.amount", 1.0f },
            { "low.ms_pct", -100.0f },
            { "high.amount", 1.0f },
            { "high.ms_pct", 100.0f },
            { "high.offset_oct", -2.0f },
            { "stereo.width_pct", 100.0f } } },
    };
    for (const auto& sound : sounds)
    {
        openEditor();
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
        for (const auto& [id, value] : sound.plain)
            setPlain (id, value);
        processor.analysisSpectrum = false;
        session->setPresentation (Presentation::display);
        for (const int scale : { 25, 50, 75, 100 })
        {
            session->chooseScale (scale);
            session->tick();
            auto& view = parts().analysisView;
            ASSERT_TRUE (view.isShowing());
            juce::Image image (juce::Image::RGB, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());
            {
                juce::Graphics g (image);
                view.paintEntireComponent (g, true);
            }
            const auto plot =
                qlx::AnalysisView::plotArea (view.getLocalBounds().toFloat()).getSmallestIntegerContainer();
            int outside = 0;
            juce::Point<int> first;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (! plot.contains (x, y) && ! plotSurround (image.getPixelAt (x, y)) && outside++ == 0)
                        first = { x, y };
            EXPECT_EQ (outside, 0) << sound.name << " at " << scale << " %: first at " << first.toString()
                                   << " outside the plot " << plot.toString();
        }
        session.reset();
    }
}

// A pixel of a brass rivet: warm and bright, far from the steel's blues and
// the chassis' greys (the keys, amber too, are not drawn in these pictures).
bool brass (juce::Colour c)
{
    return c.getAlpha() > 128 && c.getRed() > 110 && c.getRed() > c.getBlue() + 60 && c.getGreen() > c.getBlue() + 20;
}

TEST_F (LayoutWalk, RivetsSitOnTheirPlatesAndUnderNoKey)
{
    openEditor();
    for (const auto presentation : { Presentation::display, Presentation::twinVu, Presentation::folded })
        for (const int scale : { 25, 50, 75, 100 })
        {
            session->setPresentation (presentation);
            session->chooseScale (scale);
            session->tick();
            SCOPED_TRACE (juce::String (scale) + " %, presentation " + juce::String ((int) presentation));

            // The window's own drawing, without its children: no rivet
            // where a key lies over it.
            juce::Image window (juce::Image::ARGB, editor().getWidth(), editor().getHeight(), true,
                                juce::SoftwareImageType());
            {
                juce::Graphics g (window);
                editor().paint (g);
            }
            for (auto* child : editor().getChildren())
            {
                if (! child->isVisible() || dynamic_cast<juce::Button*> (child) == nullptr)
                    continue;
                const auto area = child->getBounds().getIntersection (window.getBounds());
                int covered = 0;
                for (int y = area.getY(); y < area.getBottom(); ++y)
                    for (int x = area.getX(); x < area.getRight(); ++x)
                        covered += brass (window.getPixelAt (x, y)) ? 1 : 0;
                EXPECT_EQ (covered, 0) << "a rivet under \"" << child->getName() << "\"";
            }

            // Each plate's own drawing: its rivets on the rounded plate, none
            // hanging off a cut-round corner.
            std::vector<juce::Component*> plates{ &parts().inputColumn, &parts().outputColumn };
            for (auto& band : parts().bandPanels)
                plates.push_back (&band);
            for (auto* plate : plates)
            {
                if (! plate->isShowing() || plate->getWidth() < 4)
                    continue;
                juce::Image image (juce::Image::ARGB, plate->getWidth(), plate->getHeight(), true,
                                   juce::SoftwareImageType());
                {
                    juce::Graphics g (image);
                    plate->paint (g);
                }
                // The steel's outline: a column's plate 2 pixels in with
                // corners of 8, a band's the whole panel with corners of 10.
                const bool column = dynamic_cast<qlx::ColumnPanel*> (plate) != nullptr;
                juce::Path outline;
                outline.addRoundedRectangle (plate->getLocalBounds().toFloat().reduced (column ? 2.0f : 0.0f),
                                             column ? 8.0f : 10.0f);
                int off = 0;
                for (int y = 0; y < image.getHeight(); ++y)
                    for (int x = 0; x < image.getWidth(); ++x)
                        if (brass (image.getPixelAt (x, y)) && ! outline.contains ((float) x + 0.5f, (float) y + 0.5f))
                            ++off;
                EXPECT_EQ (off, 0) << "rivet pixels off the rounded corners of a " << (column ? "column" : "band")
                                   << " plate at " << plate->getBounds().toString();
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
