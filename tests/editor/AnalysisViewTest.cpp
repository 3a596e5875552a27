#include "editor/analysis/AnalysisView.h"
#include "../PlainValues.h"
#include "DesktopInput.h"
#include "engine/ParallelCore.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace qlx;

namespace
{
using View = qlx::AnalysisView;

// The analysis view's size in the 100 % window (1680 x 1000): the display
// area is 1680 x 346, less 8 on each side and the 360 wide meter column.
constexpr int kViewWidth = 1304;
constexpr int kViewHeight = 330;

// Its plot area, by hand: s = 330 / 330 = 1; x = 36 s, width 1304 - 72 s =
// 1232 (1232 spectrum columns), y = 20 s below the title strip, height
// 330 - 20 s - 24 s = 286.
const juce::Rectangle<float> kPlot{ 36.0f, 20.0f, 1232.0f, 286.0f };

using testing_support::setPlain;

// Runs `pairs` output pairs through the processor in host-sized blocks; the
// signal gives (left, right) for sample n.
void process (DovraneProcessor& processor, int pairs, const std::function<std::pair<float, float> (int)>& signal)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int done = 0; done < pairs;)
    {
        const int count = std::min (512, pairs - done);
        buffer.setSize (2, count, false, false, true);
        for (int i = 0; i < count; ++i)
        {
            const auto [left, right] = signal (done + i);
            buffer.setSample (0, i, left);
            buffer.setSample (1, i, right);
        }
        processor.processBlock (buffer, midi);
        done += count;
    }
}

std::function<std::pair<float, float> (int)> sine (double hz, double rate, float sideSign)
{
    return [hz, rate, sideSign] (int n)
    {
        const auto s = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * hz * n / rate));
        return std::pair<float, float> (s, sideSign * s);
    };
}

juce::Image paintView (View& view)
{
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g (image);
    view.paintEntireComponent (g, false);
    return image;
}

// Pixel classes by the colours the view draws with, allowing for thin,
// antialiased strokes blended with the dark background.
bool isMidCurve (juce::Colour c) // 0xff3ee0d0
{
    return c.getGreen() > 90 && c.getGreen() > 2.2f * c.getRed() && c.getBlue() > 2 * c.getRed();
}
bool isSideCurve (juce::Colour c) // 0xffe6a23c
{
    return c.getRed() > 90 && c.getRed() > c.getGreen() && c.getRed() > 1.8f * c.getBlue();
}
bool isLabel (juce::Colour c) // 0xff8b98a0
{
    return c.getBlue() > 100 && std::abs (c.getRed() - c.getBlue()) < 40;
}
// The overall curve (0xffd7dee3), the high band's (0xfff4f7f8) and the
// read-out text (0xfff7fbff); the labels' grey would pass too, so the curves
// are searched below the title strip only.
bool isWhitish (juce::Colour c)
{
    const int lowest = std::min ({ c.getRed(), c.getGreen(), c.getBlue() });
    const int highest = std::max ({ c.getRed(), c.getGreen(), c.getBlue() });
    return lowest > 100 && highest - lowest < 40;
}

// The title strip is min(330, 16 s) = 63 rows high.
constexpr int kBelowTitle = 64;

// The M/S key at the plot's top right, 34 × 25 at s = 1, 36 in from its right.
const juce::Rectangle<int> kMidSideKey{ 1232, 22, 34, 25 };

// x of the highest pixel of a class inside the plot, the M/S key's lines
// aside; -1 when there is none.
int peakX (const juce::Image& image, bool (*belongs) (juce::Colour))
{
    const auto plot = kPlot.toNearestInt();
    for (int y = plot.getY() + 2; y < plot.getBottom(); ++y)
        for (int x = plot.getX(); x < plot.getRight(); ++x)
            if (! kMidSideKey.contains (x, y) && belongs (image.getPixelAt (x, y)))
                return x;
    return -1;
}

int countIn (const juce::Image& image, juce::Rectangle<int> area, bool (*belongs) (juce::Colour))
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += belongs (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

// Rows of a pixel column below the title strip that belong to a class.
std::vector<int> rowsIn (const juce::Image& image, int x, bool (*belongs) (juce::Colour))
{
    std::vector<int> rows;
    for (int y = kBelowTitle; y < image.getHeight(); ++y)
        if (belongs (image.getPixelAt (x, y)))
            rows.push_back (y);
    return rows;
}

struct ViewOnProcessor
{
    explicit ViewOnProcessor (double rate, bool spectrum)
    {
        processor.prepareToPlay (rate, 512);
        processor.analysisSpectrum = spectrum;
        view.setSize (kViewWidth, kViewHeight);
    }
    DovraneProcessor processor;
    View view{ processor };
};
} // namespace

// ----------------------------------------------------------------- coordinate maps

TEST (AnalysisMaps, PlotAreaOfTheFullSizeView)
{
    const auto plot = View::plotArea ({ 0.0f, 0.0f, (float) kViewWidth, (float) kViewHeight });
    EXPECT_NEAR (plot.getX(), kPlot.getX(), 0.001f);
    EXPECT_NEAR (plot.getY(), kPlot.getY(), 0.001f);
    EXPECT_NEAR (plot.getWidth(), kPlot.getWidth(), 0.001f);
    EXPECT_NEAR (plot.getHeight(), kPlot.getHeight(), 0.001f);

    EXPECT_TRUE (View::plotArea ({ 0.0f, 0.0f, 0.5f, 300.0f }).isEmpty()) << "no room left and right";
    // Lengths follow the height: nine tenths of the height give nine tenths
    // of every margin, whatever the width.
    const auto smaller = View::plotArea ({ 0.0f, 0.0f, 700.0f, 297.0f });
    EXPECT_NEAR (smaller.getY(), 18.0f, 0.001f) << "below a title strip of 14.4";
    EXPECT_NEAR (smaller.getHeight(), 257.4f, 0.001f);
    EXPECT_NEAR (smaller.getX(), 32.4f, 0.001f);
    // They stop at 0.8 of the full size, where the labels (10 s) reach the
    // smallest readable height: a low view keeps margins that hold them.
    const auto low = View::plotArea ({ 0.0f, 0.0f, 700.0f, 100.0f });
    EXPECT_NEAR (low.getY(), 16.0f, 0.001f);
    EXPECT_NEAR (low.getHeight(), 100.0f - 16.0f - 19.2f, 0.001f);
    EXPECT_NEAR (low.getX(), 28.8f, 0.001f);
}

TEST (AnalysisMaps, FrequencyAxis)
{
    // x = ln(f / 20) / ln(top / 20) across a plot from 0 to 1000.
    const juce::Rectangle<float> plot (0.0f, 0.0f, 1000.0f, 100.0f);
    struct Case
    {
        double hz, topHz;
        float x;
    };
    const Case cases[] = {
        { 20.0, 20000.0, 0.0f },        { 1000.0, 20000.0, 566.323f }, { 20000.0, 20000.0, 1000.0f },
        { 10000.0, 16000.0, 929.688f }, { 16000.0, 16000.0, 1000.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (View::frequencyToX (c.hz, c.topHz, plot), c.x, 0.01f) << c.hz << " of " << c.topHz;

    struct Top
    {
        bool spectrum;
        double rate, topHz;
    };
    const Top tops[] = { { true, 32000.0, 16000.0 },
                         { true, 44100.0, 20000.0 },
                         { true, 0.0, 20000.0 },
                         { true, 22050.0, 11025.0 },
                         { false, 32000.0, 20000.0 } };
    for (const auto& t : tops)
        EXPECT_EQ (View::axisTopHz (t.spectrum, t.rate), t.topHz) << t.rate;

    // Columns of 1019: 1 kHz at 0.566323 × 1018 = 576.5 -> 577 (rounded), the
    // ends clamped.
    EXPECT_EQ (View::frequencyToColumn (1000.0, 20000.0, 1019), 577);
    EXPECT_EQ (View::frequencyToColumn (20.0, 20000.0, 1019), 0);
    EXPECT_EQ (View::frequencyToColumn (20000.0, 20000.0, 1019), 1018);

    const char* const labels[] = { "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k" };
    const int marks[] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (View::frequencyLabel (marks[i]), labels[i]);
}

TEST (AnalysisMaps, ReadOutTextsAndBox)
{
    const juce::Rectangle<float> plot (100.0f, 20.0f, 600.0f, 240.0f);
    struct Case
    {
        bool spectrum;
        float mx, my;
        const char* text;
        float rangeDb = 12.0f;
    };
    const Case cases[] = {
        { true, 400.0f, 20.0f, "0.0 dB" },
        { true, 400.0f, 80.0f, "-24.0 dB" },             // a quarter down: -96 / 4
        { false, 100.0f, 140.0f, "20.0 Hz   0.0 dB" },   // left edge, half way
        { false, 300.0f, 20.0f, "200.0 Hz   +12.0 dB" }, // a third across: 20 × 1000^(1/3)
        { false, 500.0f, 200.0f, "2.00 kHz   -6.0 dB" }, // two thirds across
        { false, 700.0f, 260.0f, "20.00 kHz   -12.0 dB" },
        // The widened plot: +24 at the top, -24 at the bottom.
        { false, 300.0f, 20.0f, "200.0 Hz   +24.0 dB", 24.0f },
        { false, 500.0f, 200.0f, "2.00 kHz   -12.0 dB", 24.0f },
        { false, 700.0f, 80.0f, "20.00 kHz   +12.0 dB", 24.0f }, // a quarter down: 24 - 48 / 4
    };
    for (const auto& c : cases)
        EXPECT_EQ (View::readOutText (c.spectrum, { c.mx, c.my }, plot, c.rangeDb), c.text)
            << c.mx << ", " << c.my << " at ±" << c.rangeDb;

    // The 150 wide box sits 8 right of the cursor, or 158 left of it when it
    // would pass the right edge.
    EXPECT_EQ (View::readOutBox ({ 600.0f, 100.0f }, 1304), juce::Rectangle<int> (608, 78, 150, 18));
    EXPECT_EQ (View::readOutBox ({ 1146.0f, 100.0f }, 1304), juce::Rectangle<int> (1154, 78, 150, 18));
    EXPECT_EQ (View::readOutBox ({ 1147.0f, 100.0f }, 1304), juce::Rectangle<int> (989, 78, 150, 18));
}

TEST (AnalysisMaps, ResponseRangeWidensAtOnceAndNarrowsOnlyOnceBackAndNoDragIsGoingOn)
{
    struct Case
    {
        float shown;
        double peak;
        bool dragging;
        float next;
    };
    const Case cases[] = {
        { 12.0f, 11.9, false, 12.0f },  { 12.0f, 12.0, false, 12.0f },
        { 12.0f, 12.01, false, 24.0f }, { 12.0f, 18.0, true, 24.0f }, // outwards during a drag
        { 24.0f, 10.0, true, 24.0f },                                 // never inwards during one
        { 24.0f, 10.9, false, 12.0f },                                // back within ±11 dB once it ends
        { 24.0f, 11.5, false, 24.0f }, // between 11 and 12: stays, so that a level on the edge does not flicker
        { 24.0f, 40.0, false, 24.0f },  { 12.0f, std::nan (""), false, 24.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (View::nextResponseRange (c.shown, c.peak, c.dragging), c.next)
            << c.shown << ", " << c.peak << (c.dragging ? ", dragging" : "");
}

TEST (AnalysisMaps, ResponseIsDrawnAtTheRateTheCoresDesignAt)
{
    EXPECT_EQ (View::responseRate (4, 48000.0), 192000.0);
    EXPECT_EQ (View::responseRate (0, 44100.0), 44100.0);
    EXPECT_EQ (View::responseRate (2, 0.0), 96000.0);
}

// ----------------------------------------------------------------- spectrum mode

TEST (AnalysisSpectrum, WaitsForAFullWindowOfAudio)
{
    ViewOnProcessor fixture (48000.0, true);
    process (fixture.processor, 8191, sine (1000.0, 48000.0, 1.0f));

    auto image = paintView (fixture.view);
    const auto plot = kPlot.toNearestInt();
    EXPECT_EQ (countIn (image, plot, isMidCurve) + countIn (image, plot, isSideCurve), 0) << "curves before 8192 pairs";
    const auto middle = plot.withSizeKeepingCentre (plot.getWidth() / 2, 24);
    EXPECT_GT (countIn (image, middle, isLabel), 40) << "no \"Waiting for audio\"";

    process (fixture.processor, 1, sine (1000.0, 48000.0, 1.0f));
    image = paintView (fixture.view);
    EXPECT_GT (countIn (image, plot, isMidCurve), 100) << "no spectrum once 8192 pairs are there";
    EXPECT_EQ (countIn (image, middle, isLabel), 0) << "still waiting";
}

TEST (AnalysisSpectrum, ASinePeaksAtItsFrequencyForMidAndSide)
{
    // 1 kHz lies at 36 + 1231 × ln(50) / ln(1000) = 733.1 at 48 kHz; at
    // 32 kHz the axis ends at 16 kHz and 10 kHz lies at
    // 36 + 1231 × ln(500) / ln(800) = 1180.5 (1143.5 on a 20 kHz axis).
    struct Case
    {
        double rate, hz;
        float sideSign;
        bool (*curve) (juce::Colour);
        float x;
    };
    const Case cases[] = { { 48000.0, 1000.0, 1.0f, isMidCurve, 733.1f },
                           { 48000.0, 1000.0, -1.0f, isSideCurve, 733.1f },
                           { 32000.0, 10000.0, 1.0f, isMidCurve, 1180.5f } };
    for (const auto& c : cases)
    {
        ViewOnProcessor fixture (c.rate, true);
        process (fixture.processor, 16384, sine (c.hz, c.rate, c.sideSign));
        const auto image = paintView (fixture.view);
        EXPECT_NEAR ((float) peakX (image, c.curve), c.x, 1.5f)
            << c.hz << " Hz at " << c.rate << ", side " << c.sideSign;
    }
}

TEST (AnalysisSpectrum, At32kHzTheAxisEndsAt16kHzWithoutA20kHzLabel)
{
    for (const double rate : { 32000.0, 44100.0 })
    {
        ViewOnProcessor fixture (rate, true);
        process (fixture.processor, 8192, sine (1000.0, rate, 1.0f));
        const auto image = paintView (fixture.view);
        // Where a label at the plot's right end would be drawn: right of the
        // end, in the label strip (clear of the 10k label even at 32 kHz).
        const auto endLabel = juce::Rectangle<int> (juce::roundToInt (kPlot.getRight()),
                                                    juce::roundToInt (kPlot.getBottom()) + 4, 30, 50);
        if (rate < 40000.0)
            EXPECT_EQ (countIn (image, endLabel, isLabel), 0) << "a label at the end of a 16 kHz axis";
        else
            EXPECT_GT (countIn (image, endLabel, isLabel), 4) << "no 20k label at 44.1 kHz";
    }
}

// ----------------------------------------------------------------- EQ mode

namespace
{
int nearestRow (const std::vector<int>& rows, float y)
{
    int best = -1000;
    for (const int row : rows)
        if (std::abs ((float) row - y) < std::abs ((float) best - y))
            best = row;
    return best;
}

// Point 94 of the 96 the response curve is drawn through (18.6 kHz), where
// the top of the range shows, and the column it is drawn in.
const double kTopPointHz = 20.0 * std::pow (1000.0, 94.0 / 95.0);
const int kTopPointColumn = juce::roundToInt (kPlot.getX() + 94.0f * kPlot.getWidth() / 95.0f);

// The response at the top point as the view shows it: the model designed at
// `rate` for the mid (0) or the side (1), less the listening trim.
double topLevel (const Controls& cs, double rate, std::size_t side)
{
    return ParallelCore::linearTransfer (cs, kTopPointHz, rate)[side] - ParallelCore::listeningTrimDb (cs);
}

// The row a level lies on in a plot of plus and minus `range` dB.
float rowOfLevel (double level, double range)
{
    return kPlot.getY() + (float) (range - level) * kPlot.getHeight() / (float) (2.0 * range);
}
} // namespace

TEST (AnalysisResponse, AtAutoOversamplingTheModelIsEvaluatedAtTheCoresRate)
{
    // 48 kHz with "Auto" renders at 4 × 48 kHz. A 15 kHz high band bends near
    // the top differently when designed at 192 kHz than at 48 kHz; the overall
    // curve's point 94 (18.6 kHz) must sit where the 192 kHz design puts it.
    ViewOnProcessor fixture (48000.0, false);
    setPlain (fixture.processor, "high.amount", 0.5f);
    ASSERT_EQ (fixture.processor.renderer().factor, 4);

    const Controls cs = fixture.processor.controls();
    const float at192 = rowOfLevel (topLevel (cs, 192000.0, 1), 12.0);
    const float at48 = rowOfLevel (topLevel (cs, 48000.0, 1), 12.0);
    ASSERT_GT (std::abs (at192 - at48), 6.0f) << "the two designs must be told apart";

    const auto image = paintView (fixture.view);
    const auto rows = rowsIn (image, kTopPointColumn, isWhitish);
    EXPECT_NEAR ((float) nearestRow (rows, at192), at192, 2.0f);
    EXPECT_GT (std::abs ((float) nearestRow (rows, at48) - at48), 3.0f) << "drawn at the host rate";
}

// Whether any of the columns around x draws the colour above a row (a dashed
// curve has gaps, and another curve may lie over it in places).
bool drawnAbove (const juce::Image& image, int x, bool (*belongs) (juce::Colour), float row)
{
    for (int column = x - 30; column <= x + 30; ++column)
    {
        const auto rows = rowsIn (image, column, belongs);
        if (! rows.empty() && (float) rows.front() < row)
            return true;
    }
    return false;
}

TEST (AnalysisResponse, EachBandShowsOnTheSignalItActsOnAndTheWholeResponseOnBoth)
{
    // The mid band (cyan) at 640 Hz with +6 dB (amount 0.5) lies at
    // x = 36 + 1232 × ln(32) / ln(1000) = 654.1; 0 dB is the plot's middle
    // row, 20 + 286 / 2 = 163, and +6 dB a quarter higher, 91.5. Mid only,
    // side only or both, the whole response rises; a side-only band's own
    // curve rises too (where a band alone acts on a signal, its curve is that
    // signal's whole response, drawn over it).
    const int x = 654;
    const float zeroDb = kPlot.getCentreY();
    for (const float msPct : { -100.0f, 0.0f, 100.0f })
    {
        ViewOnProcessor fixture (48000.0, false);
        setPlain (fixture.processor, "mid.amount", 0.5f);
        setPlain (fixture.processor, "mid.ms_pct", msPct);
        const auto image = paintView (fixture.view);
        if (msPct > 0.0f)
        {
            EXPECT_TRUE (drawnAbove (image, x, isMidCurve, zeroDb - 20.0f)) << "band curve, ms " << msPct;
        }
        EXPECT_TRUE (drawnAbove (image, x, isWhitish, zeroDb - 20.0f)) << "whole response, ms " << msPct;
    }

    // The legend tells the solid mid from the dashed side curve.
    ViewOnProcessor fixture (48000.0, false);
    const auto image = paintView (fixture.view);
    const auto legend =
        juce::Rectangle<int> (juce::roundToInt (kPlot.getRight()) - 36, juce::roundToInt (kPlot.getY()), 34, 28);
    EXPECT_GT (countIn (image, legend, isLabel), 10) << "M and S";
}

TEST (AnalysisResponse, ABandCurveLeavesTheTiltToTheOverallCurve)
{
    // The mid band (cyan) at 640 Hz, +6 dB, under a tilt of +6 dB: near
    // 20 kHz the band is at rest, so its curve lies on the 0 dB row (163),
    // while the overall curve carries the tilt's lift there, drawn from the
    // response model at the cores' rate.
    ViewOnProcessor fixture (48000.0, false);
    setPlain (fixture.processor, "mid.amount", 0.5f);
    setPlain (fixture.processor, "curve.tilt", 6.0f);
    const double level = topLevel (fixture.processor.controls(), 192000.0, 0);
    ASSERT_GT (level, 5.0) << "the tilt lifts the top";
    const float overallY = rowOfLevel (level, 12.0);

    const auto image = paintView (fixture.view);
    const int x = kTopPointColumn;
    const auto band = rowsIn (image, x, isMidCurve);
    ASSERT_FALSE (band.empty());
    EXPECT_NEAR ((float) nearestRow (band, kPlot.getCentreY()), kPlot.getCentreY(), 2.0f);
    EXPECT_GT ((float) band.front(), kPlot.getCentreY() - 3.0f) << "the band's curve traces the tilt";
    EXPECT_NEAR ((float) nearestRow (rowsIn (image, x, isWhitish), overallY), overallY, 2.0f);
}

TEST (AnalysisResponse, ALevelBeyond12dBWidensThePlotTo24dBWithItsLabels)
{
    // +12 dB on the high band and +6 dB of tilt reach about +18 dB at the
    // top: on the ±24 dB plot 18 dB lies at 20 + (24 - 18) × 286 / 48. The
    // top level label reads "+24" in the 32 × 14 box at (2, 13), right-aligned.
    ViewOnProcessor fixture (48000.0, false);
    setPlain (fixture.processor, "high.amount", 1.0f);
    setPlain (fixture.processor, "curve.tilt", 6.0f);
    const double level = topLevel (fixture.processor.controls(), 192000.0, 0);
    ASSERT_GT (level, 12.0);
    const float y = rowOfLevel (level, 24.0);

    const auto image = paintView (fixture.view);
    EXPECT_EQ (fixture.view.responseRange(), 24.0f);
    const int x = kTopPointColumn;
    std::vector<int> rows; // from the plot's top: the curve lies above the rows rowsIn searches
    for (int row = (int) kPlot.getY(); row < (int) kPlot.getBottom(); ++row)
        if (isWhitish (image.getPixelAt (x, row)))
            rows.push_back (row);
    EXPECT_NEAR ((float) nearestRow (rows, y), y, 2.0f);

    // Back to a gentle sound, the plot narrows again (no drag is going on).
    setPlain (fixture.processor, "high.amount", 0.25f);
    setPlain (fixture.processor, "curve.tilt", 0.0f);
    paintView (fixture.view);
    EXPECT_EQ (fixture.view.responseRange(), 12.0f);
}

TEST (AnalysisSpectrum, TheKeySaysWhichColourIsMidAndWhichSide)
{
    ViewOnProcessor fixture (48000.0, true);
    process (fixture.processor, 16384, sine (1000.0, 48000.0, 1.0f));
    const auto image = paintView (fixture.view);
    EXPECT_GT (countIn (image, kMidSideKey, isMidCurve), 5) << "the mid line";
    EXPECT_GT (countIn (image, kMidSideKey, isSideCurve), 5) << "the side line";
    EXPECT_GT (countIn (image, kMidSideKey, isLabel), 10) << "M and S";
}

// ----------------------------------------------------------------- read-out

TEST (AnalysisReadOut, FollowsTheMouseAndFlipsNearTheRightEdge)
{
    ViewOnProcessor fixture (48000.0, false);
    menutest::OnDesktop pointer (fixture.view);
    const float my = 200.0f; // the text rows clear the curves on the 0 dB line
    // The read-out's rows across the plot (the level labels lie left of it).
    const auto textRows = juce::Rectangle<int> (juce::roundToInt (kPlot.getX()), (int) my - 22,
                                                kViewWidth - juce::roundToInt (kPlot.getX()), 18);

    struct Case
    {
        float mx;
        int boxLeft; // 8 right of the cursor, or 158 left of it
    };
    for (const auto c : { Case{ 600.0f, 608 }, Case{ 1150.0f, 992 } })
    {
        pointer.move (fixture.view, { (int) c.mx - 1, (int) my });
        pointer.move (fixture.view, { (int) c.mx, (int) my });
        const auto image = paintView (fixture.view);
        const auto box = juce::Rectangle<int> (c.boxLeft, textRows.getY(), 150, 18);
        EXPECT_GT (countIn (image, box, isWhitish), 30) << "no read-out text at " << c.mx;
        EXPECT_EQ (countIn (image, textRows.withLeft (box.getRight() + 1), isWhitish) +
                       countIn (image, textRows.withRight (box.getX() - 1), isWhitish),
                   0)
            << "read-out text outside its box at " << c.mx;
    }

    pointer.move (fixture.view, { 600, 5 }); // above the plot: no read-out
    EXPECT_EQ (countIn (paintView (fixture.view), textRows, isWhitish), 0) << "read-out above the plot";

    pointer.move (fixture.view, { 600, (int) my });
    pointer.leave();
    EXPECT_EQ (countIn (paintView (fixture.view), textRows, isWhitish), 0) << "read-out after the mouse left";
}
