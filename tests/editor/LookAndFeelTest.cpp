#include "editor/Fonts.h"
#include "editor/look/RackLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace
{
using Painter = std::function<void (juce::Graphics&)>;

juce::Image paintImage (int width, int height, juce::Colour background, const Painter& painter, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                       juce::roundToInt ((float) height * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    painter (g);
    return image;
}

juce::Image paintComponent (juce::Component& component, juce::Colour background, float scale = 1.0f)
{
    return paintImage (
        component.getWidth(), component.getHeight(), background,
        [&] (juce::Graphics& g) { component.paintEntireComponent (g, true); }, scale);
}

int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

// Puts a component on the desktop and gives it keyboard focus, as a user
// tabbing to it would.
void giveFocus (juce::Component& component)
{
    component.setWantsKeyboardFocus (true);
    component.addToDesktop (0);
    component.setVisible (true);
    for (int attempt = 0; attempt < 20 && ! component.hasKeyboardFocus (false); ++attempt)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        component.grabKeyboardFocus();
    }
    ASSERT_TRUE (component.hasKeyboardFocus (false)) << "the test could not give the control keyboard focus";
}

// A control drawn by the rack look; the look outlives it.
template <typename ComponentType>
struct Drawn
{
    RackLookAndFeel look;
    ComponentType component;

    template <typename... Args>
    explicit Drawn (Args&&... args) : component (std::forward<Args> (args)...)
    {
        component.setLookAndFeel (&look);
    }
    ~Drawn() { component.setLookAndFeel (nullptr); }
};

struct Knob : Drawn<juce::Slider>
{
    Knob (int size, double value, double maximum = 1.0)
        : Drawn (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
    {
        component.setRange (0.0, maximum);
        component.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi,
                                       true);
        component.setValue (value, juce::dontSendNotification);
        component.setBounds (0, 0, size, size);
    }
};

constexpr std::uint32_t kChassis = 0xff14181c;
const juce::Colour kBackground{ 0xff805020 };
} // namespace

TEST (RackLookAndFeel, RegistersTheColoursOfEveryStandardWidget)
{
    struct Case
    {
        int id;
        std::uint32_t argb;
    };
    const Case cases[] = {
        { 0x1001400, 0xfff4f7fb }, { 0x1001700, 0xff9fd4ea }, { 0x1001500, 0x00000000 }, { 0x1000281, 0xfff4f7fb },
        { 0x1000b00, 0xff0c3c44 }, { 0x1000a00, 0xfff4f7fb }, { 0x1000c00, 0xff9fd4ea }, { 0x1000e00, 0xfff4f7fb },
        { 0x1000700, 0xff0c3c44 }, { 0x1000600, 0xfff4f7fb }, { 0x1000900, 0xffe6a23c }, { 0x1000800, 0xff1a1204 },
        { 0x1000200, 0xff0c3c44 }, { 0x1000201, 0xfff4f7fb }, { 0x1000202, 0xffe6a23c }, { 0x1000203, 0xff1a1204 },
        { 0x1000205, 0xff9fd4ea }, { 0x1000206, 0xff9fd4ea }, { 0x1000100, 0xff2a3136 }, { 0x1000101, 0xffe6a23c },
        { 0x1000102, 0xfff4f7fb }, { 0x1000103, 0xff1a1204 },
    };
    RackLookAndFeel look;
    for (const auto& c : cases)
        EXPECT_EQ (look.findColour (c.id).getARGB(), c.argb) << std::hex << "colour id 0x" << c.id;
}

TEST (RackLookAndFeel, FlatViewPaintsAPlainChassisAndNoRivets)
{
    RackLookAndFeel look;
    look.flatView = true;
    auto flat = paintImage (300, 200, kBackground,
                            [&] (juce::Graphics& g)
                            {
                                look.paintChecker (g, { 0, 0, 300, 200 });
                                look.paintRivet (g, 150.0f, 100.0f, 12.0f);
                            });
    EXPECT_EQ (flat.getPixelAt (40, 30).getARGB(), kChassis);
    EXPECT_EQ (flat.getPixelAt (150, 100).getARGB(), kChassis) << "a rivet was drawn in the flat view";

    look.flatView = false;
    auto rendered = paintImage (300, 200, kBackground,
                                [&] (juce::Graphics& g)
                                {
                                    look.paintChecker (g, { 0, 0, 300, 200 });
                                    look.paintRivet (g, 150.0f, 100.0f, 12.0f);
                                });
    EXPECT_GT (channelDistance (rendered.getPixelAt (150, 100), juce::Colour (kChassis)), 60)
        << "the brass rivet is missing with the rendered look";
}

// The power button is a round cap with the rendered look: the corner of its
// bounds stays empty. In the flat view, and for every other button, it is a
// latching key whose rounded face fills that corner.
TEST (RackLookAndFeel, PowerIsARoundCapOnlyWithTheRenderedLook)
{
    struct Case
    {
        const char* text;
        bool flatView;
        bool toggled;
        bool expectKey;
    };
    const Case cases[] = {
        { "POWER", false, true, false },
        { "POWER", false, false, false },
        { "POWER", true, true, true },
        { "BYPASS", false, true, true },
    };
    for (const auto& c : cases)
    {
        Drawn<juce::TextButton> button (c.text);
        button.look.flatView = c.flatView;
        button.component.setToggleState (c.toggled, juce::dontSendNotification);
        button.component.setBounds (0, 0, 90, 40);
        auto image = paintComponent (button.component, juce::Colours::transparentBlack);

        SCOPED_TRACE (std::string (c.text) + (c.flatView ? " flat" : " rendered"));
        EXPECT_EQ (image.getPixelAt (5, 20).getAlpha() == 255, c.expectKey);
        EXPECT_EQ (image.getPixelAt (45, 3).getAlpha(), 255) << "nothing drawn at the top centre";
        if (! c.expectKey)
        {
            // Inside the cap below its centre, clear of the symbol: amber when on, grey when off.
            const auto cap = image.getPixelAt (45, 32);
            EXPECT_EQ (cap.getRed() - cap.getBlue() > 80, c.toggled) << cap.toDisplayString (true);
        }
    }
}

// Over black, a layer drawn at opacity a leaves a times every channel of the
// fully drawn knob.
TEST (RackLookAndFeel, ADisabledKnobIsDrawnAt42PercentOpacity)
{
    for (const bool flat : { false, true })
    {
        Knob knob (80, 0.6);
        knob.look.flatView = flat;
        const auto enabled = paintComponent (knob.component, juce::Colours::black);
        knob.component.setEnabled (false);
        const auto disabled = paintComponent (knob.component, juce::Colours::black);

        int worst = 0, litPixels = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
            {
                const auto on = enabled.getPixelAt (x, y);
                const auto off = disabled.getPixelAt (x, y);
                litPixels += on.getGreen() > 40 ? 1 : 0;
                for (const auto channel : { &juce::Colour::getRed, &juce::Colour::getGreen, &juce::Colour::getBlue })
                    worst = juce::jmax (
                        worst, std::abs (juce::roundToInt (0.42f * (float) (on.*channel)()) - (int) (off.*channel)()));
            }
        EXPECT_GT (litPixels, 500) << (flat ? "flat" : "rendered") << ": the knob drew nearly nothing";
        EXPECT_LE (worst, 2) << (flat ? "flat" : "rendered");
    }
}

// On a 100-pixel knob the arc runs on radius 46.8 from 225 degrees (the
// lower left); its start lies at (50 - 33.09, 50 + 33.09).
TEST (RackLookAndFeel, TheValueArcAppearsAboveTwoThousandthsOfTheTravel)
{
    struct Case
    {
        double value; // on a range of 0..1000
        bool expectArc;
    };
    const Case cases[] = { { 0.0, false }, { 2.0, false }, { 3.0, true }, { 500.0, true }, { 1000.0, true } };
    for (const auto& c : cases)
    {
        Knob knob (100, c.value, 1000.0);
        const auto image = paintComponent (knob.component, juce::Colours::black);
        const auto atStart = image.getPixelAt (16, 83);
        EXPECT_EQ (atStart.getARGB() == 0xff39f54a, c.expectArc)
            << "value " << c.value << ": " << atStart.toDisplayString (true);
    }
}

// A control whose range runs either side of 0 (INPUT's -24 to +12 dB) lights
// its arc from 0, at 2/3 of the travel (45 degrees, the upper right), to the
// value: at 0 nothing is lit. Points on the arc: the start (16, 83), the
// upper left at 315 degrees (16, 16) and the right at 90 degrees (96, 50).
TEST (RackLookAndFeel, ABipolarKnobLightsItsArcFromNeutral)
{
    struct Case
    {
        double value;
        bool start, upperLeft, right;
    };
    const Case cases[] = { { 0.0, false, false, false },
                           { 12.0, false, false, true },
                           { -24.0, true, true, false },
                           { -12.0, false, false, false } }; // -12 is at 315 degrees: lit from there to 45
    for (const auto& c : cases)
    {
        Knob knob (100, 0.0, 12.0);
        knob.component.setRange (-24.0, 12.0);
        knob.component.setValue (c.value, juce::dontSendNotification);
        const auto image = paintComponent (knob.component, juce::Colours::black);
        const auto lit = [&] (int x, int y) { return image.getPixelAt (x, y).getARGB() == 0xff39f54a; };
        EXPECT_EQ (lit (16, 83), c.start) << c.value;
        EXPECT_EQ (lit (96, 50), c.right) << c.value;
        if (c.value != -12.0)
            EXPECT_EQ (lit (16, 16), c.upperLeft) << c.value;
        else
            EXPECT_TRUE (lit (50, 3)) << "the arc between -12 and 0 passes twelve o'clock";
    }

    // A groove either side of 0 (M/S WEIGHT) fills from its centre to the thumb.
    Drawn<juce::Slider> weight (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    weight.component.setRange (-100.0, 100.0);
    weight.component.setValue (60.0, juce::dontSendNotification);
    weight.component.setBounds (0, 0, 200, 30);
    const auto image = paintComponent (weight.component, juce::Colours::black);
    const auto at = [&] (double value)
    { return image.getPixelAt (juce::roundToInt (weight.component.getPositionOfValue (value)), 15); };
    EXPECT_LE (channelDistance (at (20.0), juce::Colour (41, 199, 56)), 2) << "between the centre and the thumb";
    EXPECT_GT (channelDistance (at (-40.0), juce::Colour (41, 199, 56)), 40) << "left of the centre";
}

// By day a text on the metal is engraved: dark ink in a light halo that
// hugs the letters, no backing of its own around the word. Drawn at 40
// pixels on mid grey: the ink is near black, the halo's light grey lies
// right beside the strokes, and 9 pixels beside the letters (past the 6.4
// pixel halo) the metal shows unchanged. At dusk the ink is drawn as it is.
TEST (RackLookAndFeel, ByDayATextIsEngravedInAHaloWithoutABacking)
{
    const juce::Colour metal (0xff808080);
    const juce::Rectangle<float> area (20.0f, 20.0f, 160.0f, 60.0f);
    for (const bool day : { true, false })
    {
        RackLookAndFeel look;
        look.dayLighting = day;
        const auto image =
            paintImage (200, 100, metal,
                        [&] (juce::Graphics& g)
                        {
                            g.setFont (qlx::makeFont (40.0f));
                            look.drawPlateText (g, "HH", area, juce::Justification::centred, qlx::palette::brightInk);
                        });
        // The letters' inked extent, as JUCE lays the text out.
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (qlx::makeFont (40.0f), "HH", 0.0f, 0.0f);
        const auto ink = glyphs.getBoundingBox (0, -1, false);
        const int left = juce::roundToInt (area.getCentreX() - 0.5f * ink.getWidth());
        const int right = juce::roundToInt (area.getCentreX() + 0.5f * ink.getWidth());
        const int y = 50;
        SCOPED_TRACE (day ? "day" : "dusk");
        // The first stem: the darkest pixel by day, the brightest at dusk;
        // by day the brightest left of it is the halo.
        int stemX = left;
        for (int x = left - 4; x < left + 12; ++x)
            if ((image.getPixelAt (x, y).getPerceivedBrightness() <
                 image.getPixelAt (stemX, y).getPerceivedBrightness()) == day)
                stemX = x;
        const auto stem = image.getPixelAt (stemX, y);
        if (day)
        {
            float halo = 0.0f;
            for (int x = stemX - 6; x < stemX; ++x)
                halo = juce::jmax (halo, image.getPixelAt (x, y).getPerceivedBrightness());
            EXPECT_LT (stem.getPerceivedBrightness(), 0.15f) << "dark ink: " << stem.toDisplayString (false);
            EXPECT_GT (halo, 0.8f) << "the halo beside the stem";
        }
        else
            EXPECT_GT (stem.getPerceivedBrightness(), 0.9f) << "light ink: " << stem.toDisplayString (false);
        for (const int x : { left - 9, right + 9 })
            EXPECT_LE (channelDistance (image.getPixelAt (x, y), metal), 2) << "a backing at x " << x;
    }
}

// Below 20 pixels the knob is a plain disc in the rack's colours, never
// JUCE's own knob (the only drawing that uses the slider's fill colour), and
// the focus ring still comes on top.
TEST (RackLookAndFeel, ATinyKnobKeepsTheRackLookAndTheFocusRing)
{
    struct Case
    {
        int size;
        bool expectBase;
    };
    for (const auto& c : { Case{ 19, false }, Case{ 20, false }, Case{ 8, false } })
    {
        Knob knob (c.size, 0.8);
        knob.component.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffff00ff));
        knob.look.focusRingShown = true; // as after a Tab
        giveFocus (knob.component);
        const auto image = paintComponent (knob.component, juce::Colours::black);

        int magenta = 0;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                magenta += (p.getRed() > 150 && p.getBlue() > 150 && p.getGreen() < 80) ? 1 : 0;
            }
        EXPECT_EQ (magenta > 0, c.expectBase) << c.size << " px";

        // The ring's top edge covers most of pixel row 1 halfway across.
        const auto ring = image.getPixelAt (c.size / 2, 1);
        EXPECT_LE (channelDistance (ring, juce::Colour (0xff3ee0d0)), 60) << ring.toDisplayString (true);
    }
}

// A flat knob shows its position with a pointer line: towards the lower left
// at the start of its travel, the lower right at the end.
TEST (RackLookAndFeel, AFlatKnobPointsAtItsValue)
{
    auto whiteIn = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.85f ? 1 : 0;
        return n;
    };
    for (const int size : { 60, 16 })
        for (const double value : { 0.0, 1.0 })
        {
            Knob knob (size, value);
            knob.look.flatView = true;
            const auto image = paintComponent (knob.component, juce::Colours::black);
            const int half = size / 2;
            const int lowerLeft = whiteIn (image, { 0, half + 1, half - 1, half - 1 });
            const int lowerRight = whiteIn (image, { half + 1, half + 1, half - 1, half - 1 });
            EXPECT_EQ (lowerLeft > lowerRight, value == 0.0) << size << " px at " << value;
        }
}

// Counting the machining rings along the ray straight down from the centre
// (clear of the pointer and the light cones), drawn at four times the size.
// Face radius R = 0.375 * size; rings from 0.24 R while below 0.94 R.
// 51 px: R = 19.125, small knob, spacing max(0.21 R, 3.2) = 4.016 -> 4 rings.
// 52 px: R = 19.5, spacing max(0.14 R, 2.5) = 2.73 -> 0.24 R + k * 0.14 R
// below 0.92 R (the rim excluded) -> 5 rings.
TEST (RackLookAndFeel, KnobsBelow52PixelsHaveTheWiderRingSpacing)
{
    for (const auto& [size, rings] : { std::pair{ 51, 4 }, std::pair{ 52, 5 } })
    {
        Knob knob (size, 0.5);
        const float scale = 4.0f;
        const auto image = paintComponent (knob.component, juce::Colours::black, scale);
        const float centre = 0.5f * (float) size * scale;
        const float radius = 0.375f * (float) size * scale;

        std::vector<int> brightness;
        for (int y = juce::roundToInt (centre + 0.2f * radius); y < juce::roundToInt (centre + 0.92f * radius); ++y)
        {
            const auto p = image.getPixelAt (juce::roundToInt (centre), y);
            brightness.push_back (p.getRed() + p.getGreen() + p.getBlue());
        }
        int peaks = 0;
        for (size_t i = 2; i + 2 < brightness.size(); ++i)
            if (brightness[i] >= brightness[i - 1] && brightness[i] > brightness[i + 1] &&
                brightness[i] > brightness[i - 2] + 6 && brightness[i] > brightness[i + 2] + 6)
                ++peaks;
        EXPECT_EQ (peaks, rings) << size << " px";
    }
}

TEST (RackLookAndFeel, ThumbwheelAndGrooveDrawTheSameValueInTheirOwnStyles)
{
    for (const bool wheel : { true, false })
    {
        Drawn<juce::Slider> slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.component.setRange (0.0, 1.0);
        slider.component.setValue (0.5, juce::dontSendNotification);
        slider.component.setBounds (0, 0, 200, 30);
        if (wheel)
            slider.component.getProperties().set (RackLookAndFeel::thumbwheel, true);
        const auto image = paintComponent (slider.component, juce::Colours::black);

        const int thumbX = juce::roundToInt (slider.component.getPositionOfValue (0.5));
        const auto atThumb = image.getPixelAt (thumbX, 15);
        const auto leftOfThumb = image.getPixelAt (thumbX - 30, 15);
        SCOPED_TRACE (wheel ? "thumbwheel" : "groove");
        EXPECT_EQ (atThumb.getARGB() == 0xff3ee0d0, wheel) << atThumb.toDisplayString (true);
        // Groove fill 0xff2ee83f at alpha 0.85 over 0xff0b0e11: (40.7, 199.3, 56.1).
        EXPECT_EQ (channelDistance (leftOfThumb, juce::Colour (41, 199, 56)) <= 2, ! wheel)
            << leftOfThumb.toDisplayString (true);
    }
}

// A 200 x 200 plate with square corners: the pixel (100, 101) lies at 0.505 of
// the diagonal gradient, 0.89 of the way from the 0.22 stop to the 0.54 stop,
// on an unbrushed row and between two bands; then the darkening.
// Dusk: (0x31,0x5b,0x67) -> (0x0c,0x34,0x40), times 0.82 = (13.2, 46.1, 56.0).
// Day: (0x8c,0xa5,0xaf) -> (0x3f,0x65,0x74), times 0.95 = (67.9, 102.6, 116.3).
TEST (RackLookAndFeel, DayLightingBrightensTheSteel)
{
    struct Case
    {
        bool day;
        juce::Colour expected;
    };
    for (const auto& c : { Case{ false, juce::Colour (13, 46, 56) }, Case{ true, juce::Colour (68, 103, 116) } })
    {
        RackLookAndFeel look;
        look.dayLighting = c.day;
        const auto image = paintImage (200, 200, kBackground,
                                       [&] (juce::Graphics& g) {
                                           look.paintSteel (g, { 0, 0, 200, 200 }, 0.0f);
                                       });
        const auto pixel = image.getPixelAt (100, 101);
        EXPECT_LE (channelDistance (pixel, c.expected), 3)
            << (c.day ? "day: " : "dusk: ") << pixel.toDisplayString (true);
    }
}
