#include "DesktopInput.h"
#include "EditorSession.h"
#include "editor/meters/MeterPair.h"
#include "editor/meters/TwinVuPanel.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The scales the editor passes, as (floor, ceiling) in dB.
constexpr float kStandardFloor = -60.0f, kStandardCeiling = 0.0f;

// Hands a meter `ticks` ticks of one level at `rate` ticks per second, going on
// from the clock reading `nowMs`, which it advances.
void feed (qlx::MeterPair& meter, float level, double rate, int ticks, double& nowMs, float floor = kStandardFloor,
           float ceiling = kStandardCeiling)
{
    for (int i = 0; i < ticks; ++i)
    {
        nowMs += 1000.0 / rate;
        meter.setLevels (level, level, floor, ceiling, nowMs);
    }
}

// A meter that has shown one level long enough to rest on it.
struct SettledMeter
{
    explicit SettledMeter (float level, float floor = kStandardFloor, float ceiling = kStandardCeiling)
    {
        meter.setLevels (level, level, floor, ceiling, nowMs);
        feed (meter, level, 60.0, 120, nowMs, floor, ceiling);
    }
    qlx::MeterPair meter{ "INPUT  L   R" };
    double nowMs = 1000.0;
};

juce::Image paintAtItsSize (qlx::MeterPair& meter)
{
    juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
    juce::Graphics g (image);
    meter.paintEntireComponent (g, false);
    return image;
}

juce::Image paintMeter (qlx::MeterPair& meter)
{
    // 112 x 302 is a meter pair's size in the 100 % window, where every length
    // is drawn at its design size.
    meter.setSize (112, 302);
    return paintAtItsSize (meter);
}

// Design geometry of a 112 x 302 meter, worked out by hand from the drawing
// steps: title 22 + gap 4, housing inset 1 (top 27, bottom 301), inner margins
// 8 and 12, gap 8, read-out 16, gap 8 -> bar area from y 71 to 285 (4 above the
// bottom margin); label column x 9..41, left bar 44..69, right bar 75..100.
constexpr int kBarTop = 71;
constexpr int kBarBottom = 285;
constexpr int kLeftBarX = 56;
constexpr int kGapBetweenBarsX = 72;

const juce::Colour kScreen{ 0xff070b0d };

bool isScreen (juce::Colour c)
{
    return std::abs (c.getRed() - kScreen.getRed()) < 6 && std::abs (c.getGreen() - kScreen.getGreen()) < 6 &&
           std::abs (c.getBlue() - kScreen.getBlue()) < 6;
}

// First row from the top of the left bar that is not the dark screen; the
// bar's bottom when nothing is lit.
int litTop (const juce::Image& image)
{
    for (int y = kBarTop; y < kBarBottom; ++y)
        if (! isScreen (image.getPixelAt (kLeftBarX, y)))
            return y;
    return kBarBottom;
}
} // namespace

// ----------------------------------------------------------------- ballistics

TEST (MeterBallistics, RisesWithinOneDecibelOfFullScaleOnTheThirdTickAt60Hz)
{
    SettledMeter settled (0.0f);
    auto& meter = settled.meter;
    ASSERT_NEAR (meter.displayedLeftDb(), -60.0f, 0.01f);

    // -60 dB × e^(-n (1/60) / 0.012) after n ticks: -3.73 dB, then -0.93 dB.
    feed (meter, 1.0f, 60.0, 2, settled.nowMs);
    EXPECT_NEAR (meter.displayedLeftDb(), -3.731f, 0.01f);
    feed (meter, 1.0f, 60.0, 1, settled.nowMs);
    EXPECT_NEAR (meter.displayedLeftDb(), -0.930f, 0.01f);
    EXPECT_GT (meter.displayedRightDb(), -1.0f);
}

TEST (MeterBallistics, FallsAtTheSameSpeedAtEveryTickRate)
{
    // From 0 dB to silence on the Standard scale: -60 × (1 - e^(-t / 0.18)).
    // t = 0.2 s gives -40.25 dB; eleven ticks at 60 Hz (0.1833 s) give -38.33,
    // about 63 % of the way.
    struct Case
    {
        double rate;
        int ticks;
        float expectedDb;
    };
    const Case cases[] = {
        { 30.0, 6, -40.248f }, { 60.0, 12, -40.248f }, { 120.0, 24, -40.248f }, { 60.0, 11, -38.332f }
    };
    for (const auto& c : cases)
    {
        SettledMeter settled (1.0f);
        ASSERT_NEAR (settled.meter.displayedLeftDb(), 0.0f, 0.01f);
        feed (settled.meter, 0.0f, c.rate, c.ticks, settled.nowMs);
        EXPECT_NEAR (settled.meter.displayedLeftDb(), c.expectedDb, 0.01f) << c.rate << " Hz, " << c.ticks << " ticks";
    }
}

TEST (MeterBallistics, AGapLongerThanATenthOfASecondCountsAsATenth)
{
    // -60 × (1 - e^(-0.1 / 0.18)) = -25.57 dB, whether 0.1 s or 0.5 s passed.
    for (const double gapMs : { 100.0, 500.0, 60000.0 })
    {
        SettledMeter settled (1.0f);
        settled.meter.setLevels (0.0f, 0.0f, kStandardFloor, kStandardCeiling, settled.nowMs + gapMs);
        EXPECT_NEAR (settled.meter.displayedLeftDb(), -25.575f, 0.01f) << gapMs << " ms";
    }
}

TEST (MeterBallistics, SilenceShowsTheFloorAndAnEmptyBar)
{
    qlx::MeterPair meter ("INPUT  L   R");
    meter.setLevels (0.0f, 0.0f, kStandardFloor, kStandardCeiling, 1000.0);
    EXPECT_EQ (qlx::MeterPair::readOutText (meter.displayedLeftDb(), kStandardFloor), "-60");

    const auto image = paintMeter (meter);
    EXPECT_EQ (litTop (image), kBarBottom) << "the bar lights although the level is silence";
}

TEST (MeterDrawing, TheBarIsLitFromItsLevelDown)
{
    // -30 dB on -60..0 is half way: 71 + 214 × 0.5 = 178.
    SettledMeter settled (std::pow (10.0f, -30.0f / 20.0f));
    const auto image = paintMeter (settled.meter);
    EXPECT_NEAR (litTop (image), 178, 1);
    EXPECT_FALSE (isScreen (image.getPixelAt (kLeftBarX, kBarBottom - 2)));
}

TEST (MeterDrawing, ReadOutTexts)
{
    struct Case
    {
        float levelDb, floor;
        const char* text;
    };
    const Case cases[] = {
        { -60.0f, -60.0f, "-60" },         { -59.96f, -60.0f, "-60" }, { -59.9f, -60.0f, "-59.9" },
        { -12.34f, -72.0f, "-12.3" },      { 0.0f, -60.0f, "0.0" },    { 1.26f, -54.0f, "+1.3" },
        { std::nanf (""), -36.0f, "-36" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (qlx::MeterPair::readOutText (c.levelDb, c.floor), c.text) << c.levelDb;
}

// ----------------------------------------------------------------- scale

TEST (MeterScale, MarksForEveryMeterRange)
{
    struct Case
    {
        const char* range;
        float floor, ceiling;
        std::vector<float> marks; // in drawing order; 0 dB is drawn twice
    };
    const Case cases[] = {
        { "Standard", -60.0f, 0.0f, { -60, -48, -36, -24, -12, 0, 0 } },
        { "Normal", -54.0f, 6.0f, { -48, -36, -24, -12, 0, 0, 6 } },
        { "Narrow", -36.0f, 4.0f, { -36, -30, -24, -18, -12, -6, 0, 0, 4 } },
        { "Close", -18.0f, 2.0f, { -18, -15, -12, -9, -6, -3, 0, 0, 2 } },
        { "Default and Wide", -72.0f, 8.0f, { -72, -60, -48, -36, -24, -12, 0, 0, 8 } },
    };
    for (const auto& c : cases)
    {
        const auto marks = qlx::MeterPair::scaleMarks (c.floor, c.ceiling);
        const std::vector<float> drawn (marks.values.begin(), marks.values.begin() + (long) marks.count);
        EXPECT_EQ (drawn, c.marks) << c.range;
    }
}

TEST (MeterScale, TheZeroMarkIsAmber)
{
    // On the Close scale (-18..+2) the 0 dB line lies at 71 + 214 × 0.1 = 92.4
    // and the -9 dB line at 71 + 214 × 0.55 = 188.7 (row 188 holds most of it); between the bars only the
    // lines are drawn.
    SettledMeter settled (0.0f, -18.0f, 2.0f);
    const auto image = paintMeter (settled.meter);
    const auto zero = image.getPixelAt (kGapBetweenBarsX, 92);
    const auto nine = image.getPixelAt (kGapBetweenBarsX, 188);
    EXPECT_GT (zero.getRed(), 150);
    EXPECT_LT (zero.getBlue(), 110) << "the 0 dB mark is not amber";
    EXPECT_GT (nine.getBlue(), 60) << "the -9 dB mark is missing";
    EXPECT_LT (std::abs (nine.getRed() - nine.getBlue()), 30) << "the -9 dB mark is not grey";
}

TEST (MeterAccessibility, TheValueIsTheReadOut)
{
    qlx::MeterPair meter ("OUTPUT  L   R");
    meter.setSize (112, 302);
    menutest::OnDesktop window (meter);
    meter.setLevels (0.5f, 0.0f, kStandardFloor, kStandardCeiling, 1000.0);
    for (int i = 1; i <= 120; ++i)
        meter.setLevels (0.5f, 0.0f, kStandardFloor, kStandardCeiling, 1000.0 + i * 16.0);

    auto* handler = meter.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getTitle(), "OUTPUT  L   R");
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_TRUE (handler->getValueInterface()->isReadOnly());
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "-6.0 dB, -60 dB");
}

// ----------------------------------------------------------------- repaints

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;
    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    const auto rowBytes = (size_t) (a.getWidth() * first.pixelStride);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (first.getLinePointer (y), second.getLinePointer (y), rowBytes) != 0)
            return false;
    return true;
}

// A meter in a window that draws it again only when it asks to be repainted:
// its requests are recorded, and `screen` is what that window shows.
struct WatchedMeter
{
    WatchedMeter()
    {
        meter.setSize (112, 302);
        meter.setCachedComponentImage (recorder = new qlx::snapshot::RepaintRecorder (meter));
        meter.setVisible (true);
        redrawIfAsked();
    }

    // One editor tick at 60 Hz; the right channel is 6 dB below the left.
    // True when the meter asked to be repainted.
    bool tick (float level, float floor = kStandardFloor, float ceiling = kStandardCeiling)
    {
        nowMs += 1000.0 / 60.0;
        meter.setLevels (level, 0.5f * level, floor, ceiling, nowMs);
        return redrawIfAsked();
    }

    bool redrawIfAsked()
    {
        if (recorder->take().isEmpty())
            return false;
        screen = paintAtItsSize (meter);
        return true;
    }

    bool showsTheCurrentPicture() { return samePixels (screen, paintAtItsSize (meter)); }

    qlx::MeterPair meter{ "INPUT  L   R" };
    qlx::snapshot::RepaintRecorder* recorder = nullptr; // owned by the meter
    juce::Image screen;
    double nowMs = 1000.0;
};

TEST (MeterRepaints, ASteadyLevelIsPaintedOnce)
{
    struct Case
    {
        float level, floor, ceiling;
    };
    const Case cases[] = {
        { 0.0f, kStandardFloor, kStandardCeiling },
        { 0.0316228f, kStandardFloor, kStandardCeiling },
        { 1.0f, kStandardFloor, kStandardCeiling },
        { 2.0f, -18.0f, 2.0f }, // above the ceiling
        { 0.0316228f, -72.0f, 8.0f },
    };
    for (const auto& c : cases)
    {
        WatchedMeter watched;
        for (int i = 0; i < 150; ++i)
            watched.tick (c.level, c.floor, c.ceiling);
        EXPECT_FALSE (watched.tick (c.level, c.floor, c.ceiling)) << c.level << " on " << c.floor;
        EXPECT_FALSE (watched.tick (c.level, c.floor, c.ceiling)) << c.level << " on " << c.floor;
        EXPECT_TRUE (watched.showsTheCurrentPicture()) << c.level << " on " << c.floor;
    }
}

TEST (MeterRepaints, WhatIsDrawnDecides)
{
    // -30 dB (0.0316228) rests on row 178 of the Standard scale, read out "-30.0".
    WatchedMeter watched;
    for (int i = 0; i < 150; ++i)
        watched.tick (0.0316228f);
    ASSERT_FALSE (watched.tick (0.0316228f));

    // 0.001 dB up: one falling step moves the level 0.0001 dB, less than a row
    // or a read-out digit.
    EXPECT_FALSE (watched.tick (0.0316264f));
    // 1 dB up: one rising step takes it to -29.25 dB, read out "-29.2" (the bar
    // rises from row 178 to 175.3).
    EXPECT_TRUE (watched.tick (0.0354813f));
    EXPECT_EQ (qlx::MeterPair::readOutText (watched.meter.displayedLeftDb(), kStandardFloor), "-29.2");
    for (int i = 0; i < 150; ++i)
        watched.tick (0.0354813f);
    // The same level on another scale moves the bars and the marks.
    EXPECT_TRUE (watched.tick (0.0354813f, -72.0f, 8.0f));
    EXPECT_FALSE (watched.tick (0.0354813f, -72.0f, 8.0f));
}

TEST (MeterRepaints, FallsToTheFloorAndThenRests)
{
    WatchedMeter watched;
    for (int i = 0; i < 150; ++i)
        watched.tick (1.0f);
    ASSERT_EQ (litTop (watched.screen), kBarTop);

    // From 0 dB the left level is -60 (1 - e^(-n / (60 × 0.18))) after n ticks
    // of silence. It falls by more than 0.1 dB a tick up to tick 43 (0.143 dB
    // at tick 40), so every tick until then changes the read-out. Its bar
    // reaches the bottom row at tick 66 (60 e^(-n / 10.8) × 214 / 60 < 0.5);
    // the read-out is "-60" from tick 77 on (60 e^(-77 / 10.8) = 0.048 dB
    // above the floor, 0.053 dB at tick 76). The right level, 6 dB lower,
    // reads "-60" from tick 76.
    int lastRepaint = 0;
    int shownTop = kBarTop;
    for (int n = 1; n <= 150; ++n)
    {
        const bool repainted = watched.tick (0.0f);
        if (repainted)
            lastRepaint = n;
        EXPECT_TRUE (repainted || n > 40) << "tick " << n;
        const int top = litTop (watched.screen);
        EXPECT_GE (top, shownTop) << "tick " << n;
        shownTop = top;
    }
    EXPECT_EQ (lastRepaint, 77);
    EXPECT_EQ (shownTop, kBarBottom);
    EXPECT_EQ (watched.meter.accessibleValue(), "-60 dB, -60 dB");
    EXPECT_TRUE (watched.showsTheCurrentPicture());
}

// Through rises, falls, rests, scale changes and a new size, the window that
// draws the meter only when it asks always shows what a full paint shows.
TEST (MeterRepaints, TheWindowAlwaysShowsTheCurrentLevels)
{
    struct Stretch
    {
        float level, floor, ceiling;
        int ticks;
        int width = 0, height = 0; // a new size first, when given
    };
    const Stretch stretches[] = {
        { 0.0f, kStandardFloor, kStandardCeiling, 10 },
        { 1.0f, kStandardFloor, kStandardCeiling, 30 },
        { 0.5f, kStandardFloor, kStandardCeiling, 30 },
        { 0.5f, -18.0f, 2.0f, 10 },
        { 0.25f, -18.0f, 2.0f, 40, 150, 404 },
        { 0.01f, -72.0f, 8.0f, 30 },
        { 0.0f, -72.0f, 8.0f, 120 },
        { 0.0f, -72.0f, 2.0f, 10 }, // only the marks move
        { 0.1f, -36.0f, 4.0f, 30, 56, 151 },
        { 0.0f, -36.0f, 4.0f, 120, 112, 302 },
    };
    WatchedMeter watched;
    int tick = 0;
    for (const auto& stretch : stretches)
    {
        if (stretch.width > 0)
        {
            watched.meter.setSize (stretch.width, stretch.height);
            watched.redrawIfAsked();
        }
        for (int i = 0; i < stretch.ticks; ++i, ++tick)
        {
            watched.tick (stretch.level, stretch.floor, stretch.ceiling);
            ASSERT_TRUE (watched.showsTheCurrentPicture()) << "tick " << tick;
        }
    }
}

// ----------------------------------------------------------------- Twin VU

TEST (TwinVu, NeedleAngles)
{
    // angle = min((u + 20) / 23, 1) × 1.44 - 0.72 for the VU value
    // u = 20·log10(level) - calibration, -0.72 below -20 VU.
    struct Case
    {
        float level, calibration, angle;
    };
    const Case cases[] = {
        { 0.125f, -18.0f, 0.52830f },                         // just below 0 VU (0.53217)
        { 0.125f, -17.0f, 0.46570f },                         // 1 VU lower: 1.44 / 23 less
        { 1.0f, -6.0f, 0.72f },                               // +6 VU pins at +3 VU
        { std::pow (10.0f, -38.5f / 20.0f), -18.0f, -0.72f }, // 20.5 dB under the reference
        { 0.0f, -18.0f, -0.72f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (qlx::TwinVuPanel::needleAngle (c.level, c.calibration), c.angle, 1.0e-4f) << c.level;
}

namespace
{
// The left window of a 580 x 240 panel, by hand: usable width 548, window
// (548 - 14) / 2 = 267 wide from x 16, y 38 to 212; face inset 6: x 22..277,
// y 44..206 (162 high); pivot (149.5, 206 + 0.24 × 162 = 244.88); scale radius
// 0.74 × (244.88 - 44) = 148.65. The red tip runs from 0.72 R to R + 3.
juce::Point<int> alongNeedle (float angle)
{
    const float radius = 0.86f * 148.65f;
    return { juce::roundToInt (149.5f + radius * std::sin (angle)),
             juce::roundToInt (244.88f - radius * std::cos (angle)) };
}

bool reddish (juce::Colour c)
{
    return c.getRed() > 110 && c.getRed() > 2 * c.getGreen() && c.getRed() > 2 * c.getBlue();
}

// The thin needle may fall between pixel centres: any red pixel within one
// pixel of the point.
bool redNear (const juce::Image& image, juce::Point<int> p)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (reddish (image.getPixelAt (p.x + dx, p.y + dy)))
                return true;
    return false;
}

juce::Image paintPanel (qlx::TwinVuPanel& panel)
{
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    juce::Graphics g (image);
    panel.paintEntireComponent (g, false);
    return image;
}
} // namespace

TEST (TwinVu, TheNeedleIsDrawnAtItsAngle)
{
    DovraneProcessor processor;
    qlx::TwinVuPanel panel (processor);
    panel.setSize (580, 240);
    processor.vuCalibration = -6.0f;

    panel.levelLeft = 1.0f; // pinned at +0.72
    auto image = paintPanel (panel);
    EXPECT_TRUE (redNear (image, alongNeedle (0.72f)));
    EXPECT_FALSE (redNear (image, alongNeedle (-0.72f)));

    panel.levelLeft = 0.0f; // at rest on -0.72
    image = paintPanel (panel);
    EXPECT_FALSE (redNear (image, alongNeedle (0.72f)));
    EXPECT_TRUE (redNear (image, alongNeedle (-0.72f)));
}

TEST (TwinVu, CalibrationKeysStopAtTheirLimitsAndTheValueIsStored)
{
    DovraneProcessor processor;
    qlx::TwinVuPanel panel (processor);
    panel.setSize (580, 240);
    menutest::OnDesktop pointer (panel);

    for (int i = 0; i < 20; ++i)
        pointer.click (panel.upButton);
    EXPECT_EQ (processor.vuCalibration.load(), -6.0f);
    for (int i = 0; i < 30; ++i)
        pointer.click (panel.downButton);
    EXPECT_EQ (processor.vuCalibration.load(), -24.0f);
    for (int i = 0; i < 3; ++i)
        pointer.click (panel.upButton);
    EXPECT_EQ (processor.vuCalibration.load(), -21.0f);

    // Read against the new reference: -18.06 dBFS is +2.9 VU, full scale +21.
    panel.levelLeft = 0.125f;
    panel.levelRight = 1.0f;
    auto* handler = panel.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "L 2.9 VU, R 21.0 VU");

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    DovraneProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.vuCalibration.load(), -21.0f);
}

TEST (TwinVu, SourceKeysSetTheParameterInsideOneGesture)
{
    struct GestureCount final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }
        int begun = 0, ended = 0;
    };

    DovraneProcessor processor;
    qlx::TwinVuPanel panel (processor);
    panel.setSize (580, 240);
    menutest::OnDesktop pointer (panel);
    auto* source = processor.parameters.getParameter ("meter.vu_source");
    ASSERT_NE (source, nullptr);
    GestureCount gestures;
    source->addListener (&gestures);

    pointer.click (panel.inputButton);
    EXPECT_EQ (processor.value ("meter.vu_source"), 0.0f);
    pointer.click (panel.outputButton);
    EXPECT_EQ (processor.value ("meter.vu_source"), 1.0f);
    EXPECT_EQ (gestures.begun, 2);
    EXPECT_EQ (gestures.ended, 2);
    source->removeListener (&gestures);

    EXPECT_EQ (panel.inputButton.getName(), "TWIN VU INPUT");
    EXPECT_EQ (panel.downButton.getTooltip(), "VU CALIBRATION DOWN. Lower the 0 VU reference by 1 dB");
}
