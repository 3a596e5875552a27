// Contrast of the live editor from its rendered pixels, in both lightings and
// both views: every text at least 4.5:1 against what is drawn behind it, and
// every control standing out from its surroundings at 3:1 (WCAG 2.1 AA,
// 1.4.3 and 1.4.11; disabled controls are exempt). The ratios are computed
// here from pixel colours, not from the editor's palette.
#include "ControlDriving.h"
#include "EditorFixture.h"
#include "OverlayOf.h"
#include "TextRecordingRenderer.h"
#include "Wcag.h"

#include <algorithm>
#include <functional>
#include <sstream>

namespace
{
using editortest::EditorFixture;
using editortest::TextRecordingRenderer;
using Presentation = qlx::snapshot::Presentation;

constexpr double kTextRatio = 4.5;
constexpr double kOutlineRatio = 3.0;
// A control's edge stands out where the control's own pixels near it reach
// the ratio against what lies there without the control, or against each
// other. Knobs and keys fall off into a drop shadow on their lower side, and
// a knob's value box takes part of its rim, so it is enough that the edge
// stands out along half its length.
constexpr double kEdgeShare = 0.5;

struct Lighting
{
    bool flat;
    bool day;
    int scale;
    qlx::snapshot::Presentation presentation = qlx::snapshot::Presentation::display;
};

std::ostream& operator<< (std::ostream& os, const Lighting& l)
{
    const bool twinVu = l.presentation == qlx::snapshot::Presentation::twinVu;
    return os << (l.flat ? "flat" : "rendered") << ", " << (l.day ? "day" : "dusk") << ", " << l.scale << " %"
              << (twinVu ? ", Twin VU" : "");
}

bool isControl (const juce::Component& c)
{
    return dynamic_cast<const juce::Button*> (&c) != nullptr || dynamic_cast<const juce::Slider*> (&c) != nullptr ||
           dynamic_cast<const juce::ComboBox*> (&c) != nullptr;
}

// A component as a failure names it: its name, or else its title, or else
// its parent's.
std::string describe (const juce::Component& c)
{
    for (auto* up = &c; up != nullptr; up = up->getParentComponent())
        if (up->getName().isNotEmpty() || up->getTitle().isNotEmpty())
            return "\"" + (up->getName().isNotEmpty() ? up->getName() : up->getTitle()).toStdString() + "\"";
    return "the window";
}

// Visible, and so are all its parents (the session's window is offscreen, so
// nothing counts as showing on a screen).
bool shown (const juce::Component& c)
{
    for (auto* up = &c; up != nullptr; up = up->getParentComponent())
        if (! up->isVisible())
            return false;
    return true;
}

// Reads an image's pixels without a lock per pixel.
class Pixels
{
public:
    explicit Pixels (const juce::Image& image) : data (image, juce::Image::BitmapData::readOnly) {}
    juce::Colour at (int x, int y) const { return data.getPixelColour (x, y); }

private:
    juce::Image::BitmapData data;
};

// Two pixels differ where a channel moves by more than rounding and dither.
bool differs (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
               std::abs (a.getBlue() - b.getBlue()) >
           12;
}

// Two runs of the same glyphs at most two pixels apart: the first is the
// shadow drawn under the second (at small scales right under it), a
// decoration.
bool isShadowOf (const TextRecordingRenderer::Run& shadow, const TextRecordingRenderer::Run& text)
{
    const auto offset = shadow.area.getPosition() - text.area.getPosition();
    return shadow.glyphs == text.glyphs && std::abs (offset.x) <= 2 && std::abs (offset.y) <= 2;
}

class ContrastWalk : public EditorFixture, public ::testing::WithParamInterface<Lighting>
{
protected:
    void SetUp() override
    {
        auto& prefs = qlx::GesturePrefs::current();
        prefs.viewMode = GetParam().flat ? qlx::ViewMode::Flat : qlx::ViewMode::Realism;
        prefs.lighting = GetParam().day ? qlx::Lighting::Day : qlx::Lighting::Dusk;
        openEditor (false);
        session->setPresentation (GetParam().presentation);
        session->chooseScale (GetParam().scale);
        session->tick();
    }

    // What is walked: the window, or an open menu or panel on its own (the
    // window behind it lies under a shade or its cover, out of use).
    juce::Component& root() { return walked != nullptr ? *walked : editor(); }
    juce::Component* walked = nullptr;

    // A row of the preset menu that cannot be chosen is inactive, and exempt
    // like a disabled control.
    bool isUnchoosableRow (juce::Point<int> at)
    {
        if (&root() != &parts().presetViewport)
            return false;
        auto& list = parts().presetList;
        const int row = list.getLocalPoint (&root(), at).y / qlx::PresetChoiceList::kRowHeight;
        const auto& rows = list.getRows();
        return row >= 0 && row < (int) rows.size() && ! rows[(size_t) row].header && ! rows[(size_t) row].enabled;
    }

    // The window painted, optionally without its texts or within an area,
    // noting every text drawn.
    juce::Image paint (bool leaveOutText, std::vector<TextRecordingRenderer::Run>* runs = nullptr,
                       juce::Rectangle<int> area = {})
    {
        juce::Image image (juce::Image::RGB, root().getWidth(), root().getHeight(), true, juce::SoftwareImageType());
        TextRecordingRenderer context (image, leaveOutText);
        {
            juce::Graphics g (context);
            if (! area.isEmpty())
                g.reduceClipRegion (area);
            root().paintEntireComponent (g, true);
        }
        if (runs != nullptr)
            *runs = context.runs;
        return image;
    }

    // The deepest showing component at a point of the window.
    juce::Component* ownerAt (juce::Point<int> at)
    {
        juce::Component* owner = &root();
        for (bool deeper = true; deeper;)
        {
            deeper = false;
            for (int i = owner->getNumChildComponents(); --i >= 0;)
                if (auto* child = owner->getChildComponent (i);
                    shown (*child) && root().getLocalArea (child, child->getLocalBounds()).contains (at))
                {
                    owner = child;
                    deeper = true;
                    break;
                }
        }
        return owner;
    }

    // The lowest ratio of a text's ink to the pixels behind the places it
    // inks, or 0 where it inks nothing.
    static double textRatio (const TextRecordingRenderer::Run& run, const Pixels& withText, const Pixels& behind,
                             juce::Rectangle<int> window)
    {
        double lowest = 0.0;
        const auto area = run.area.getIntersection (window);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto back = behind.at (x, y);
                if (! differs (withText.at (x, y), back))
                    continue;
                const double r = wcag::ratio (wcag::over (run.ink, back), back);
                lowest = lowest == 0.0 ? r : std::min (lowest, r);
            }
        return lowest;
    }

    std::string textFaults()
    {
        std::vector<TextRecordingRenderer::Run> runs;
        const auto behindImage = paint (true, &runs);
        const auto withTextImage = paint (false);
        const Pixels behind (behindImage), withText (withTextImage);
        std::ostringstream out;
        for (size_t i = 0; i < runs.size(); ++i)
        {
            const auto& run = runs[i];
            const bool shadow = std::any_of (runs.begin() + (long) i + 1, runs.end(),
                                             [&run] (const auto& later) { return isShadowOf (run, later); });
            auto* owner = ownerAt (run.area.getCentre());
            if (shadow || run.ink.isTransparent() || owner == nullptr || ! owner->isEnabled() ||
                isUnchoosableRow (run.area.getCentre()))
                continue;
            const double r = textRatio (run, withText, behind, root().getLocalBounds());
            if (r > 0.0 && r < kTextRatio)
                out << "text in " << describe (*owner) << " at " << run.area.toString() << ", ink "
                    << run.ink.toDisplayString (true) << ": " << r << "\n";
        }
        return out.str();
    }

    // Whether the edge stands out at a pixel of a control's rim: within a
    // band reaching a little into the control, its brightest and darkest
    // pixels reach 3:1 against what lies at the rim without the control (a
    // plain outline), or against each other (a dark ring around a bright
    // skirt, a light outline around a dark key).
    static bool standsOut (const Pixels& with, const Pixels& without, juce::Point<int> rim, int band,
                           const std::function<bool (int, int)>& inside)
    {
        const double around = wcag::luminance (without.at (rim.x, rim.y));
        double darkest = around, brightest = around;
        for (int dy = -band; dy <= band; ++dy)
            for (int dx = -band; dx <= band; ++dx)
                if (inside (rim.x + dx, rim.y + dy))
                {
                    const double l = wcag::luminance (with.at (rim.x + dx, rim.y + dy));
                    darkest = std::min (darkest, l);
                    brightest = std::max (brightest, l);
                }
        return (brightest + 0.05) / (darkest + 0.05) >= kOutlineRatio;
    }

    // The share of a control's edge that stands out from its surroundings.
    // The control's pixels are those it changes; its edge the pixels of
    // theirs with a neighbour it leaves alone.
    static double edgeShare (const Pixels& with, const Pixels& without, juce::Rectangle<int> area, int band)
    {
        const std::function<bool (int, int)> inside = [&] (int x, int y)
        { return area.contains (x, y) && differs (with.at (x, y), without.at (x, y)); };
        int rim = 0;
        int standing = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                if (! inside (x, y) ||
                    (inside (x - 1, y) && inside (x + 1, y) && inside (x, y - 1) && inside (x, y + 1)))
                    continue;
                ++rim;
                standing += standsOut (with, without, { x, y }, band, inside) ? 1 : 0;
            }
        return rim == 0 ? 0.0 : (double) standing / rim;
    }

    // The same for a round knob in a square, looked for along rays from its
    // centre: the edge in each direction is the outermost pixel the knob
    // changes beyond half its radius. A direction in which it changes none
    // (a face the colour of the plate, without an outline) does not stand out.
    static double knobEdgeShare (const Pixels& with, const Pixels& without, juce::Rectangle<int> square,
                                 juce::Rectangle<int> area, int band)
    {
        const std::function<bool (int, int)> inside = [&] (int x, int y)
        { return area.contains (x, y) && differs (with.at (x, y), without.at (x, y)); };
        const auto centre = square.getCentre().toFloat();
        const float radius = 0.5f * (float) square.getWidth() + 2.0f;
        constexpr int rays = 180;
        int standing = 0;
        for (int ray = 0; ray < rays; ++ray)
        {
            const float angle = juce::MathConstants<float>::twoPi * (float) ray / (float) rays;
            for (float r = radius; r > 0.5f * radius; r -= 0.5f)
            {
                const auto at = (centre + juce::Point<float> (std::cos (angle), std::sin (angle)) * r).toInt();
                if (inside (at.x, at.y))
                {
                    standing += standsOut (with, without, at, band, inside) ? 1 : 0;
                    break;
                }
            }
        }
        return (double) standing / rays;
    }

    // Where a control draws itself: a rotary knob the largest square of its
    // slider area (its value box, an outlined box of its own, is left out, so
    // that the knob has to stand out by itself); any other control its bounds.
    juce::Rectangle<int> drawnArea (juce::Component& control)
    {
        auto* knob = dynamic_cast<juce::Slider*> (&control);
        if (knob == nullptr || ! knob->isRotary())
            return root().getLocalArea (&control, control.getLocalBounds());
        const auto area = knob->getLookAndFeel().getSliderLayout (*knob).sliderBounds;
        const int side = juce::jmin (area.getWidth(), area.getHeight());
        return root().getLocalArea (knob, juce::Rectangle<int> (side, side).withCentre (area.getCentre()));
    }

    std::string outlineFaults()
    {
        const auto withImage = paint (false);
        const Pixels with (withImage);
        std::ostringstream out;
        std::vector<juce::Component*> controls;
        driving::forEachComponent (root(),
                                   [&] (juce::Component& c)
                                   {
                                       if (isControl (c) && shown (c) && c.isEnabled() &&
                                           ! c.getLocalBounds().isEmpty())
                                           controls.push_back (&c);
                                   });
        for (auto* control : controls)
        {
            const auto drawn = drawnArea (*control);
            const auto area = drawn.expanded (4).getIntersection (root().getLocalBounds());
            const float alpha = control->getAlpha();
            control->setAlpha (0.0f);
            const auto withoutImage = paint (false, nullptr, area);
            control->setAlpha (alpha);
            const int band = std::max (4, juce::roundToInt (0.06 * std::min (drawn.getWidth(), drawn.getHeight())));
            auto* knob = dynamic_cast<juce::Slider*> (control);
            const double share = knob != nullptr && knob->isRotary()
                                     ? knobEdgeShare (with, Pixels (withoutImage), drawn, area, band)
                                     : edgeShare (with, Pixels (withoutImage), area, band);
            if (share < kEdgeShare)
                out << "control " << describe (*control) << " at " << area.toString() << ": " << share
                    << " of its edge at 3:1\n";
        }
        return out.str();
    }
};

TEST_P (ContrastWalk, EveryTextStandsOutFromWhatIsBehindIt)
{
    EXPECT_EQ (textFaults(), "");
}

TEST_P (ContrastWalk, EveryControlStandsOutFromItsSurroundings)
{
    EXPECT_EQ (outlineFaults(), "");
}

TEST_P (ContrastWalk, EachMenuAndPanelOpen)
{
    // The settings dialog and the letter menu are windows of their own.
    for (const char* overlay : { "preset-menu", "quality-menu", "scale-menu", "gain-panel" })
    {
        walked = nullptr;
        session.reset();
        SetUp();
        ASSERT_TRUE (session->openOverlay (overlay));
        session->tick();
        walked = &editortest::overlayOf (parts(), overlay);
        EXPECT_EQ (textFaults(), "") << overlay;
        EXPECT_EQ (outlineFaults(), "") << overlay;
    }
}

INSTANTIATE_TEST_SUITE_P (LightingViewScale, ContrastWalk,
                          ::testing::Values (Lighting{ false, false, 100 }, Lighting{ false, true, 100 },
                                             Lighting{ true, false, 100 }, Lighting{ true, true, 100 },
                                             Lighting{ false, false, 50 }, Lighting{ false, true, 50 },
                                             Lighting{ true, false, 50 }, Lighting{ true, true, 50 },
                                             Lighting{ false, true, 25 }, Lighting{ true, true, 25 },
                                             Lighting{ false, false, 100, Presentation::twinVu },
                                             Lighting{ false, true, 100, Presentation::twinVu },
                                             Lighting{ true, true, 50, Presentation::twinVu }));
} // namespace
