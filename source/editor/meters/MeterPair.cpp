/*
 * Turns two linear peak levels into smoothed dB bars with read-outs and a scale. Each setLevels
 * call moves the stored levels towards their targets, then works out the picture they would give
 * in whole pixels and finished text, and asks for a repaint only if that differs from the last one
 * requested. paint reads the same stored levels and range and uses the same layoutFor, litTop and
 * readOutText, which is what makes the comparison valid. Anything new that paint draws from
 * changing state must therefore enter Picture as well.
 */
#include "editor/meters/MeterPair.h"

#include "editor/Fonts.h"
#include "editor/look/Legend.h"
#include "editor/look/Palette.h"
#include "editor/meters/MeterText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qlx
{
namespace
{
// The meters' own black glass and their top segments.
const juce::Colour kScreen{ 0xff070b0d };
const juce::Colour kRed{ 0xffe23b3b };

// Time constants, not full travel times: after one of them about 63 percent of the distance is
// covered.
constexpr double kRiseSeconds = 0.012;
constexpr double kFallSeconds = 0.18;
// A long gap between updates counts as 0.1 s, so a falling bar covers about 43 percent of its way
// after a stall instead of dropping at once.
constexpr double kLongestStep = 0.1;
constexpr double kFirstStep = 0.05;

float limitTo (float value, float floor, float ceiling) noexcept
{
    // If the floor lies above the ceiling, the ceiling wins; std::clamp would be undefined there.
    return std::min (std::max (value, floor), ceiling);
}

// Where a linear level sits on the scale; silence (and anything not above
// 1e-8) is the floor.
float targetDb (float level, float floor, float ceiling) noexcept
{
    // Written as a negation so that NaN ends at the floor too.
    if (! (level > 1.0e-8f))
        return floor;
    // Amplitude to decibels: 1.0 gives 0 dB and 0.5 about -6 dB.
    return limitTo (20.0f * std::log10 (level), floor, ceiling);
}

// One smoothing step of a displayed level: quick on the way up, slow down.
float approach (float shown, float target, float floor, double dt) noexcept
{
    // Without elapsed time there is nothing to smooth over, so the level goes straight to its
    // target.
    if (! (dt > 0.0))
        return target;
    // A displayed level that is not finite would stay so through every later step; it restarts
    // from the floor.
    const float from = std::isfinite (shown) ? shown : floor;
    const double timeConstant = target > from + 0.05f ? kRiseSeconds : kFallSeconds;
    // The exponential makes the movement depend on elapsed time, not on how often updates come.
    // Over 0.05 s a rise covers about 98 percent of the distance, a fall about 24 percent: from 0
    // dB towards -60 the bar reaches about -14.5.
    const double fraction = 1.0 - std::exp (-dt / timeConstant);
    return (float) (from + (target - from) * fraction);
}

} // namespace

MeterPair::MeterPair (juce::String titleText) : title (std::move (titleText))
{
    // The title set here is the component's name for screen readers; paint draws the same text
    // from the member.
    setTitle (title);
    setDescription ("Peak levels in dB");
}

void MeterPair::setLevels (float left, float right, float floor, float ceiling)
{
    setLevels (left, right, floor, ceiling, juce::Time::getMillisecondCounterHiRes());
}

void MeterPair::setLevels (float left, float right, float floor, float ceiling, double nowMs)
{
    // A last time that is not above zero marks the first update, which counts as 0.05 s. A clock
    // that runs backwards gives a step of 0.
    const double dt =
        lastUpdateMs > 0.0 ? juce::jlimit (0.0, kLongestStep, (nowMs - lastUpdateMs) / 1000.0) : kFirstStep;
    lastUpdateMs = nowMs;
    // Stored because paint and the accessible value need the range long after this call. It has to
    // be set before currentPicture reads it.
    floorDb = floor;
    ceilingDb = ceiling;

    leftDb = approach (leftDb, targetDb (left, floor, ceiling), floor, dt);
    rightDb = approach (rightDb, targetDb (right, floor, ceiling), floor, dt);

    // The levels move on every tick, mostly by less than a pixel or a read-out
    // digit; a meter at rest is not painted again.
    auto picture = currentPicture();
    // The flag makes the first call repaint whatever the default picture holds.
    if (requestedAny && picture == requested)
        return;
    requested = std::move (picture);
    requestedAny = true;
    repaint();
}

bool MeterPair::Picture::operator== (const Picture& other) const noexcept
{
    // The size is part of the comparison, so the first update after a resize also asks for a
    // repaint.
    return width == other.width && height == other.height && leftTop == other.leftTop && rightTop == other.rightTop &&
           floor == other.floor && ceiling == other.ceiling && leftText == other.leftText &&
           rightText == other.rightText;
}

MeterPair::Picture MeterPair::currentPicture() const
{
    const auto layout = layoutFor (getWidth(), getHeight());
    Picture picture;
    picture.width = getWidth();
    picture.height = getHeight();
    picture.leftTop = litTop (layout.leftBar, leftDb, floorDb, ceilingDb);
    picture.rightTop = litTop (layout.rightBar, rightDb, floorDb, ceilingDb);
    picture.floor = floorDb;
    picture.ceiling = ceilingDb;
    picture.leftText = readOutText (leftDb, floorDb);
    picture.rightText = readOutText (rightDb, floorDb);
    return picture;
}

int MeterPair::litTop (juce::Rectangle<int> bar, float levelDb, float floor, float ceiling) noexcept
{
    // The bottom edge means nothing is lit. This also guards the division by the range in
    // levelToY.
    if (bar.isEmpty() || ! (ceiling > floor))
        return bar.getBottom();
    return juce::roundToInt (levelToY (levelDb, (float) bar.getY(), (float) bar.getHeight(), floor, ceiling));
}

juce::String MeterPair::readOutText (float levelDb, float floor)
{
    // At or within 0.05 dB of the floor the read-out is the floor as a whole number, such as
    // "-60", without a decimal.
    if (! std::isfinite (levelDb) || levelDb <= floor + 0.05f)
        return juce::String (juce::roundToInt (floor));
    // Negative numbers bring their own sign; only levels above zero need one added, as in "+3.2".
    return (levelDb > 0.0f ? "+" : "") + juce::String (levelDb, 1);
}

float MeterPair::scaleStep (float floor, float ceiling) noexcept
{
    // A range of -60 to 6 spans 66 dB and gets marks every 12 dB, -30 to 0 every 6, and -18 to 0
    // every 3.
    const float range = ceiling - floor;
    if (range > 40.0f)
        return 12.0f;
    return range > 20.0f ? 6.0f : 3.0f;
}

// Lists the multiples of the step within the range, then zero again, then a ceiling that is off
// the grid. For -60 to 6 that is -60, -48, -36, -24, -12, 0, then 0 and 6, as far as the fixed
// array has room.
MeterPair::ScaleMarks MeterPair::scaleMarks (float floor, float ceiling) noexcept
{
    ScaleMarks marks;
    if (! (ceiling > floor))
        return marks;

    auto add = [&marks] (float value)
    {
        if (marks.count < marks.values.size())
            marks.values[marks.count++] = value;
    };

    const float step = scaleStep (floor, ceiling);
    constexpr float tolerance = 0.01f;
    // The tolerance keeps a mark that rounding puts just outside the range. For a floor of -60 and
    // a step of 12 the first multiple is -5.
    const int first = (int) std::ceil ((floor - tolerance) / step);
    for (int i = first; (float) i * step <= ceiling + tolerance && marks.count < marks.values.size(); ++i)
        add ((float) i * step);
    // Zero is a multiple of every step, so the loop normally has it already; this second entry is
    // drawn after the grid marks.
    if (floor <= 0.0f && ceiling >= 0.0f)
        add (0.0f);
    if (std::abs (std::fmod (ceiling, step)) > 0.05f)
        add (ceiling);
    return marks;
}

float MeterPair::levelToY (float levelDb, float top, float height, float floor, float ceiling) noexcept
{
    const float shown = std::isfinite (levelDb) ? limitTo (levelDb, floor, ceiling) : floor;
    // Pixels grow downwards, so the ceiling is at the top: -30 in a range of -60 to 0 lies
    // halfway, at y = 110 for a top of 10 and a height of 200. The ceiling must be above the
    // floor, which both callers check first.
    return top + height * (1.0f - (shown - floor) / (ceiling - floor));
}

MeterPair::Layout MeterPair::layoutFor (int width, int height) noexcept
{
    Layout layout;
    // Designed 112 wide and 302 high; a meter stretched one way by the host
    // follows the smaller of the two scales.
    layout.scale = height < 1 ? 1.0f : (float) height / 302.0f;
    if (width >= 1)
        layout.scale = std::min (layout.scale, (float) width / 112.0f);
    // Each length is at least one pixel, so on a tiny meter the lengths can add up to more than
    // there is. That is why every cut below is capped at the space left.
    auto len = [k = layout.scale] (float n) { return std::max (1, juce::roundToInt (n * k)); };

    juce::Rectangle<int> area (0, 0, std::max (0, width), std::max (0, height));
    layout.titleStrip = area.removeFromTop (std::min (len (22), area.getHeight()));
    area.removeFromTop (std::min (len (4), area.getHeight()));
    layout.housing = area.reduced (std::min (len (1), area.getWidth() / 2), std::min (len (1), area.getHeight() / 2));
    layout.screen = layout.housing.reduced (std::min (len (4), layout.housing.getWidth() / 2),
                                            std::min (len (5), layout.housing.getHeight() / 2));

    // Measured from the housing, not the screen. At the design size this is 94 by 250 pixels, and
    // 94 by 214 remain for the bars and scale after the read-out and its gaps.
    auto inner = layout.housing.reduced (std::min (len (8), layout.housing.getWidth() / 2),
                                         std::min (len (12), layout.housing.getHeight() / 2));
    inner.removeFromTop (std::min (len (8), inner.getHeight()));
    layout.readOut = inner.removeFromTop (std::min (len (16), inner.getHeight()));
    inner.removeFromTop (std::min (len (8), inner.getHeight()));
    inner.removeFromBottom (std::min (len (4), inner.getHeight()));
    // Taken before the label column is cut off, so the tick lines can run across the labels' edge
    // and both bars. It keeps the bars' top and height, so ticks and levels share one scale.
    layout.barArea = inner;

    // The label column holds the widest scale label at the smallest readable
    // height, when the meter is wide enough to keep its bars beside it.
    const int readableColumn =
        (int) std::ceil (textWidth (makeFont (kSmallestText), "-72")) + 2 + (int) std::ceil (6.0f * layout.scale);
    const int labelWidth = std::max (len (32), std::min (readableColumn, inner.getWidth() / 2));
    layout.labelColumn = inner.removeFromLeft (std::min (labelWidth, inner.getWidth()));
    // The right bar takes the odd pixel. With a 32-pixel label column at the design size, 62
    // pixels remain and each bar is 25 wide.
    const int half = inner.getWidth() / 2;
    auto leftHalf = inner.removeFromLeft (half);
    const int inset = len (3);
    layout.leftBar = leftHalf.reduced (std::min (inset, leftHalf.getWidth() / 2), 0);
    layout.rightBar = inner.reduced (std::min (inset, inner.getWidth() / 2), 0);
    return layout;
}

void MeterPair::paint (juce::Graphics& g)
{
    const auto layout = layoutFor (getWidth(), getHeight());
    const float k = layout.scale;
    auto len = [k] (float n) { return (float) std::max (1, juce::roundToInt (n * k)); };

    g.setFont (makeFont (readableHeight (13.0f * k)));
    drawLegend (g, *this, title, layout.titleStrip.toFloat(), juce::Justification::centred, palette::brightInk);

    const auto housing = layout.housing.toFloat();
    if (! housing.isEmpty())
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff8ea0a8), housing.getY(),
                                                           juce::Colour (0xff1a2126), housing.getBottom()));
        g.fillRoundedRectangle (housing, len (7));
        const float lineLeft = housing.getX() + len (8);
        const float lineRight = housing.getRight() - len (8);
        g.setColour (juce::Colour (0xfff4fbff).withAlpha (0.55f));
        g.drawLine (lineLeft, housing.getY() + len (1.2f), lineRight, housing.getY() + len (1.2f), len (1.3f));
        g.setColour (juce::Colours::black.withAlpha (0.65f));
        g.drawLine (lineLeft, housing.getBottom() - len (1.4f), lineRight, housing.getBottom() - len (1.4f),
                    len (1.8f));
    }

    const auto screen = layout.screen.toFloat();
    g.setColour (kScreen);
    g.fillRoundedRectangle (screen, len (5));
    g.setColour (palette::focus.withAlpha (0.35f));
    g.drawRoundedRectangle (screen, len (5), len (1));

    auto readOut = layout.readOut.toFloat();
    g.setFont (makeFont (readableHeight (10.0f * k)));
    drawLegend (g, *this, readOutText (leftDb, floorDb), readOut.removeFromLeft (readOut.getWidth() / 2),
                juce::Justification::centred, palette::softInk);
    drawLegend (g, *this, readOutText (rightDb, floorDb), readOut, juce::Justification::centred, palette::softInk);

    const auto marks = scaleMarks (floorDb, ceilingDb);
    juce::Rectangle<float> lastLabel;
    // Each call gets the last label drawn and returns the one to compare with next, which is how
    // crowded labels are left out.
    for (std::size_t i = 0; i < marks.count; ++i)
        lastLabel = paintTick (g, layout.labelColumn, layout.barArea, floorDb, ceilingDb, marks.values[i], lastLabel);

    // The bars come after the ticks and cover the lines that cross them; the lines stay visible
    // beside and between the bars.
    paintBar (g, layout.leftBar, leftDb);
    paintBar (g, layout.rightBar, rightDb);
}

juce::Rectangle<float> MeterPair::paintTick (juce::Graphics& g, juce::Rectangle<int> labelColumn,
                                             juce::Rectangle<int> barArea, float floor, float ceiling, float valueDb,
                                             juce::Rectangle<float> lastLabel) const
{
    if (! (ceiling > floor))
        return lastLabel;
    const float y = levelToY (valueDb, (float) barArea.getY(), (float) barArea.getHeight(), floor, ceiling);
    const bool zero = std::abs (valueDb) < 0.05f;

    // The label column is 32 design units wide: its labels scale with it
    // (never below the smallest readable height), and a label too wide for it
    // is left out rather than cut to a wrong number.
    const float k = (float) labelColumn.getWidth() / 32.0f;
    const float labelHeight = readableHeight (9.0f * k);
    g.setColour (zero ? palette::amber : palette::softInk.withAlpha (0.55f));
    // The line is drawn before the label is tested for room, so a mark without a label still shows
    // its line.
    g.drawLine ((float) labelColumn.getRight() - 5.0f * k, y, (float) barArea.getRight(), y, zero ? 1.4f : 1.0f);

    const auto text = signedWhole (valueDb);
    // The label ends 6 units before the column's edge and the line starts 5 units before it, so
    // the two don't touch.
    const float room = std::max (0.0f, (float) labelColumn.getWidth() - 6.0f * k);
    const float height = fittingHeight (text, room, labelHeight);
    if (height <= 0.0f)
        return lastLabel;
    const float boxHeight = std::max (12.0f * k, height + 1.0f);
    const juce::Rectangle<float> box ((float) labelColumn.getX(), y - 0.5f * boxHeight, room, boxHeight);
    // The 0 dB mark is drawn a second time over its own label.
    const auto glyphs = box.withSizeKeepingCentre (room, height);
    // The exact match lets the repeated zero through: it lands on its own label, while any other
    // overlap is skipped.
    if (! lastLabel.isEmpty() && glyphs.intersects (lastLabel) && glyphs != lastLabel)
        return lastLabel;
    g.setColour (zero ? palette::amber : palette::brightInk);
    g.setFont (makeFont (height));
    g.drawText (text, box, juce::Justification::centredRight, false);
    return glyphs;
}

void MeterPair::paintBar (juce::Graphics& g, juce::Rectangle<int> bar, float levelDb) const
{
    g.setColour (kScreen);
    g.fillRect (bar);
    if (bar.isEmpty() || ! (ceilingDb > floorDb))
        return;

    const float top = (float) bar.getY();
    const float height = (float) bar.getHeight();
    // Moves only the top edge; the lit part always reaches down to the bottom of the bar.
    const auto lit = bar.withTop (litTop (bar, levelDb, floorDb, ceilingDb));
    if (lit.getHeight() <= 0)
        return;

    // Spans the whole bar rather than the lit part, so a colour belongs to a level: a quiet signal
    // shows only the lower colours.
    juce::ColourGradient gradient (kRed, 0.0f, top, palette::focus, 0.0f, top + height, false);
    // Zero's position from the top: for -60 to 6 it is 6 / 66, about 0.09. Outside the range or
    // close to an end there is no amber stop.
    const float zeroAt = (0.0f - ceilingDb) / (floorDb - ceilingDb);
    if (zeroAt > 0.02f && zeroAt < 0.98f)
        gradient.addColour (zeroAt, palette::amber);
    g.setGradientFill (gradient);
    g.fillRect (lit);

    if (lit.getHeight() > 3)
    {
        g.setColour (kScreen.withAlpha (0.55f));
        // One dark line after every three lit pixels makes the segments. They are counted from the
        // lit top, so they move with the level.
        for (int y = lit.getY() + 3; y < lit.getBottom(); y += 4)
            g.fillRect (bar.getX(), y, bar.getWidth(), 1);
    }
}

juce::String MeterPair::accessibleValue() const
{
    // Uses the read-outs' own text, so what is spoken matches what is drawn.
    return readOutText (leftDb, floorDb) + " dB, " + readOutText (rightDb, floorDb) + " dB";
}

std::unique_ptr<juce::AccessibilityHandler> MeterPair::createAccessibilityHandler()
{
    // No value-changed events: the levels change on every tick and a screen
    // reader would be flooded; it reads the value when asked.
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::label, juce::AccessibilityActions{},
        juce::AccessibilityHandler::Interfaces{
            std::make_unique<ReadOnlyValue> ([this] { return accessibleValue(); }) });
}
} // namespace qlx
