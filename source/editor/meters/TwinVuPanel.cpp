/*
 * Draws two needle meters on a metal plate and runs the four keys that choose the metered source
 * and shift the 0 VU reference. Key clicks go to the processor, the source as a parameter gesture
 * and the reference as a clamped direct write; paint() reads the reference back and takes the
 * levels from two members set from outside. A level becomes dBFS, then VU relative to the
 * reference, then an angle on a fixed arc, which needle and scale marks share. Layout and painting
 * both work on a panel 580 units wide and derive their scale from the current width, so keys and
 * drawing stay aligned.
 */
#include "editor/meters/TwinVuPanel.h"

#include "editor/Fonts.h"
#include "editor/ParameterGesture.h"
#include "editor/look/RackLookAndFeel.h"
#include "editor/meters/MeterText.h"
#include "editor/panels/ControlNames.h"
#include "plugin/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace qlx
{
namespace
{
// Angles are radians from straight up. The span is twice the lowest angle's size, which makes the
// scale symmetric, and paintScale() relies on that when it ends the red arc at -kLowestAngle.
constexpr float kLowestAngle = -0.72f;
constexpr float kAngleSpan = 1.44f;
// Worked out by hand as 20 / 23 * 1.44 - 0.72, so it must be recomputed whenever the angles above
// or the -20 to +3 VU range in vuAngle() change; otherwise the red zone no longer starts at the 0
// mark.
constexpr float kZeroVuAngle = 0.5321739f; // vuAngle (0)
// Limits in dBFS for the 0 VU reference, applied when a calibration key steps it.
constexpr float kLowestCalibration = -24.0f;
constexpr float kHighestCalibration = -6.0f;

// The panel is drawn in design units of a panel 580 wide, scaled to its width,
// so that its keys, windows and texts keep their proportions at every size.
constexpr float kDesignWidth = 580.0f;

const juce::Colour kScaleInk{ 0xff1c1710 };
const juce::Colour kRedZone{ 0xffc41e1e };
// The red zone's numerals, darker than its arc so that they read on the face.
const juce::Colour kRedNumerals{ 0xff5c0808 };
const juce::Colour kLegendInk{ 0xff120d08 };

// A point at radius q and angle a (0 straight up, clockwise) from a pivot.
juce::Point<float> polar (juce::Point<float> pivot, float q, float a) noexcept
{
    // y grows downwards on screen, hence the minus before the cosine. Path::addCentredArc measures
    // its angles the same way, so marks, needle and arc agree without conversion.
    return { pivot.x + q * std::sin (a), pivot.y - q * std::cos (a) };
}

void radialLine (juce::Graphics& g, juce::Point<float> pivot, float angle, float from, float to, float thickness)
{
    g.drawLine (juce::Line<float> (polar (pivot, from, angle), polar (pivot, to, angle)), thickness);
}

// Pixels per design unit for a panel of this width.
float designScale (int width) noexcept
{
    // The fallback of 1 for a panel without width keeps the later divisions by this scale finite.
    // A width of 870 gives 1.5.
    return width < 1 ? 1.0f : (float) width / kDesignWidth;
}

// The keys' heights in design units: their design heights, but at least 12
// pixels where the panel is drawn small, so that they hold a readable text.
float sourceKeyHeight (float k) noexcept
{
    // 12 / k is 12 pixels expressed in design units. It takes over below k = 0.5, a panel narrower
    // than 290 pixels: at k = 0.4 the key is 30 units high, which is 12 pixels again.
    return std::max (24.0f, 12.0f / k);
}

// The pixel minimum takes over below k = 0.6, earlier than for the taller source keys.
// designLeftWindow() and resized() must both use this height, or the windows would run into the
// keys.
float stepKeyHeight (float k) noexcept
{
    return std::max (20.0f, 12.0f / k);
}

// The calibration keys' width: wide enough for their sign as well.
float stepKeyWidth (float k) noexcept
{
    return std::max (32.0f, 16.0f / k);
}

// The left meter window in design units of a panel of this design size,
// drawn at scale k: below the source keys, above the calibration keys.
juce::Rectangle<float> designLeftWindow (float width, float height, float k) noexcept
{
    const float usable = width - 32.0f;
    // The top follows the source keys: 8 units above them, their height and a gap of 6, so 38 at
    // normal size and 44 at k = 0.4. Capping it at the panel height, and the bottom margin at what
    // is then left, brings a panel that is too low to a window of height 0, never a negative one.
    const float top = std::min (std::max (38.0f, 8.0f + sourceKeyHeight (k) + 6.0f), std::max (0.0f, height));
    const float bottomMargin = std::min (std::max (28.0f, stepKeyHeight (k) + 8.0f), height - top);
    return { 16.0f, top, std::max (0.0f, (usable - 14.0f) / 2.0f), std::max (0.0f, height - top - bottomMargin) };
}

// Starts 14 units right of the left window and ends 16 units before the panel's edge. At width 580
// the left window spans 16 to 283 and this one 297 to 564, both 267 wide.
juce::Rectangle<float> designRightWindow (float width, float height, float k) noexcept
{
    const auto left = designLeftWindow (width, height, k);
    const float usable = width - 32.0f;
    const float x = left.getRight() + 14.0f;
    return { x, left.getY(), std::max (0.0f, 16.0f + usable - x), left.getHeight() };
}

// The gradient and the edge lines are placed from 0 and use only the width and height of bounds,
// so bounds must start at the origin.
void paintPlate (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    const float w = bounds.getWidth();
    const float h = bounds.getHeight();
    juce::ColourGradient plate (juce::Colour (0xff2c363e), 0.0f, 0.0f, juce::Colour (0xff0e1317), 0.0f, h, false);
    plate.addColour (0.45, juce::Colour (0xff1a2228));
    g.setGradientFill (plate);
    g.fillRoundedRectangle (bounds.reduced (1.0f), 12.0f);

    g.setColour (juce::Colour (0xff98abb8).withAlpha (0.65f));
    g.drawRoundedRectangle (bounds.reduced (1.2f), 12.0f, 1.5f);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawLine (14.0f, 2.0f, w - 14.0f, 2.0f, 1.2f);
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.drawLine (14.0f, h - 2.0f, w - 14.0f, h - 2.0f, 2.0f);
}

// A design text height raised to the smallest readable height in pixels,
// through the scale the panel is painted at.
float readableDesign (juce::Graphics& g, float design)
{
    // The factor includes the transform already set on g, so this has to be called after paint()
    // has applied its scale. A factor of 0 or less would make the division meaningless, and the
    // design height is then used as it is.
    const float pixels = g.getInternalContext().getPhysicalPixelScaleFactor();
    return pixels > 0.0f ? std::max (design, kSmallestText / pixels) : design;
}

// The face's painted scale: the arc with its red zone, the marks and labels.
void paintScale (juce::Graphics& g, juce::Point<float> pivot, float radius)
{
    auto arc = [&g, pivot, radius] (float from, float to, juce::Colour colour, float thickness)
    {
        juce::Path path;
        path.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (thickness));
    };
    arc (kLowestAngle, kZeroVuAngle, kScaleInk, 1.8f);
    arc (kZeroVuAngle, -kLowestAngle, kRedZone, 2.6f);

    // Numerals grown to a readable height; one that would run into the last
    // one drawn is left out (its mark stays), and all of them on a face too
    // small to hold them at that height.
    const float numeral = readableDesign (g, 9.0f);
    // Label boxes grow with the numerals. From 1.5 on, a text height of 13.5 units, the numerals
    // are dropped altogether and only the marks remain.
    const float growth = numeral / 9.0f;
    const bool numbered = growth < 1.5f;
    g.setFont (makeFont (numeral, juce::Font::bold));
    juce::Rectangle<float> lastNumeral;
    // Ascending order matters: marks run from left to right, so comparing a numeral with the last
    // one drawn is enough to find an overlap with its neighbour.
    for (const float vu : { -20.0f, -10.0f, -7.0f, -5.0f, -3.0f, 0.0f, 1.0f, 2.0f, 3.0f })
    {
        const float angle = TwinVuPanel::vuAngle (vu);
        // Leaves out +1 and +2, which get a short thin mark and no numeral; -20 to 0 and +3 are
        // labelled.
        const bool labelled = vu < 0.5f || vu > 2.5f;
        // The threshold lies just above 0 so that the 0 mark keeps the dark ink, although the red
        // arc begins there.
        g.setColour (vu > 0.05f ? kRedZone : kScaleInk);
        if (! labelled)
        {
            radialLine (g, pivot, angle, radius - 4.0f, radius + 1.0f, 1.0f);
            continue;
        }
        radialLine (g, pivot, angle, radius - 6.0f, radius + 2.5f, 1.5f);
        const auto at = polar (pivot, radius + 11.5f, angle);
        const auto text = signedWhole (vu);
        const auto box = juce::Rectangle<float> (24.0f * growth, 12.0f * growth).withCentre (at.roundToInt().toFloat());
        // Each glyph's box taken an em wide, as far as any glyph may reach.
        const auto glyphs = box.withSizeKeepingCentre ((float) text.length() * numeral, numeral);
        if (! numbered || glyphs.intersects (lastNumeral))
            continue;
        // Set only for numerals that are drawn. If -7 is left out, -5 is tested against -10. The
        // initial empty rectangle intersects nothing, so the first numeral is not held back by it.
        lastNumeral = glyphs;
        g.setColour (vu > 0.05f ? kRedNumerals : kScaleInk);
        g.drawText (text, box, juce::Justification::centred, false);
    }
}

// Painted from the back forwards: shadow, full-length dark needle, then red over the part from 72
// % of the radius to the tip. The tip reaches 3 units past the arc.
void paintNeedle (juce::Graphics& g, juce::Point<float> pivot, float radius, float angle)
{
    const auto tip = polar (pivot, radius + 3.0f, angle);
    const juce::Point<float> shadowShift (2.0f, 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.28f));
    g.drawLine (juce::Line<float> (pivot + shadowShift, tip + shadowShift), 2.2f);
    g.setColour (juce::Colour (0xff14110e));
    g.drawLine (juce::Line<float> (pivot, tip), 1.8f);
    g.setColour (juce::Colour (0xffd62828));
    g.drawLine (juce::Line<float> (polar (pivot, 0.72f * radius, angle), tip), 1.6f);
}

// Pivot cap, vignette and the glass over the face f.
void paintGlass (juce::Graphics& g, juce::Rectangle<float> f)
{
    const float cx = f.getCentreX();
    // The cap's centre lies 3.25 units below the face, so the caller's clip leaves only its upper
    // 9.75 units visible.
    const auto cap = juce::Rectangle<float> (cx - 13.0f, f.getBottom() - 9.75f, 26.0f, 26.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff566068), cx - 13.0f, f.getBottom() - 13.0f,
                                             juce::Colour (0xff0c1014), cx + 13.0f, f.getBottom() + 4.0f, false));
    g.fillEllipse (cap);
    g.setColour (juce::Colour (0xffaeb8c0).withAlpha (0.65f));
    g.drawEllipse (cap, 1.0f);

    // Radial, clear at the centre and darkest at the corners. The fill is a plain rectangle and
    // depends on the caller's clip for the rounded corners.
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, f.getCentre(),
                                             juce::Colours::black.withAlpha (0.38f), f.getTopLeft(), true));
    g.fillRect (f);

    // The highlight covers the top of the glass down to a curve falling from 28 % of the height at
    // the right edge to 62 % at the left.
    juce::Path reflection;
    reflection.startNewSubPath (f.getTopLeft());
    reflection.lineTo (f.getTopRight());
    reflection.lineTo (f.getRight(), f.getY() + 0.28f * f.getHeight());
    reflection.quadraticTo (cx, f.getY() + 0.48f * f.getHeight(), f.getX(), f.getY() + 0.62f * f.getHeight());
    reflection.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.32f), f.getTopLeft(),
                                             juce::Colours::white.withAlpha (0.03f),
                                             { cx, f.getY() + 0.55f * f.getHeight() }, false));
    g.fillPath (reflection);

    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.drawRoundedRectangle (f.reduced (0.5f), 5.0f, 1.0f);
}

} // namespace

TwinVuPanel::TwinVuPanel (DovraneProcessor& processorToUse) : processor (processorToUse)
{
    // Holds a reference, so the loop below sets up the member buttons themselves. The buttons stay
    // owned by the panel as members; adding them as children does not transfer ownership.
    struct Key
    {
        juce::TextButton& button;
        const char* name;
        const char* description;
    };
    const Key keys[] = { { inputButton, "TWIN VU INPUT", "Show the input on the Twin VU" },
                         { outputButton, "TWIN VU OUTPUT", "Show the output on the Twin VU" },
                         { downButton, "VU CALIBRATION DOWN", "Lower the 0 VU reference by 1 dB" },
                         { upButton, "VU CALIBRATION UP", "Raise the 0 VU reference by 1 dB" } };
    for (const auto& key : keys)
    {
        nameControl (key.button, key.name, key.description);
        addAndMakeVisible (key.button);
    }

    // Only the source keys latch; the calibration keys act once per click.
    inputButton.setClickingTogglesState (true);
    outputButton.setClickingTogglesState (true);
    inputButton.onClick = [this] { setSource (0); };
    outputButton.onClick = [this] { setSource (1); };
    downButton.onClick = [this] { stepCalibration (-1.0f); };
    upButton.onClick = [this] { stepCalibration (1.0f); };

    setTitle ("TWIN VU");
}

void TwinVuPanel::setSource (int index)
{
    // The index is passed as the parameter's plain value, not a normalised one. The needles do not
    // change here: they follow whatever is next stored in the level members.
    setPlainAsGesture (processor.parameters.getParameter (kVuSourceSpec.id), (float) index);
}

void TwinVuPanel::stepCalibration (float deltaDb)
{
    // Clamping after the step makes a key at the end of the range harmless: from -24, one step
    // down gives -25 and is stored as -24.
    const float next = juce::jlimit (kLowestCalibration, kHighestCalibration, processor.vuCalibration.load() + deltaDb);
    processor.vuCalibration.exchange (next);
    // Needles and the reference line both depend on the calibration, and paint() reads it afresh,
    // so the whole panel is redrawn.
    repaint();
}

void TwinVuPanel::resized()
{
    // Positions are computed in design units and only place() turns them into whole pixels. This
    // must use the same scale as paint(), since the windows are drawn around these keys.
    const float k = designScale (getWidth());
    const float w = kDesignWidth;
    const float h = (float) getHeight() / k;
    auto place = [k] (juce::Component& key, float x, float y, float width, float height)
    { key.setBounds ((juce::Rectangle<float> (x, y, width, height) * k).toNearestInt()); };

    // The limits with std::max keep sizes from going negative: on a panel lower than 16 units the
    // source keys shrink to height 0.
    const float sourceWidth = std::max (0.0f, std::min (w - 56.0f, 92.0f));
    const float sourceHeight = std::max (0.0f, std::min (h - 16.0f, sourceKeyHeight (k)));
    place (inputButton, 28.0f, 8.0f, sourceWidth, sourceHeight);
    place (outputButton, w - 28.0f - sourceWidth, 8.0f, sourceWidth, sourceHeight);

    const float stepWidth = std::max (0.0f, std::min (w - 56.0f, stepKeyWidth (k)));
    const float stepHeight = std::max (0.0f, std::min (h - 8.0f, stepKeyHeight (k)));
    // Keys sit 4 units above the bottom edge. With the normal height of 20 they start 24 units
    // above it, 4 below the windows, whose bottom margin is 28.
    const float stepY = h - 4.0f - stepHeight;
    place (downButton, 28.0f, stepY, stepWidth, stepHeight);
    place (upButton, w - 28.0f - stepWidth, stepY, stepWidth, stepHeight);
}

// Converts the height to design units, lays out there and scales back, which gives the place
// paint() uses. For 1160 by 400 pixels, k is 2 and the design window 267 by 134 at (16, 38)
// becomes 534 by 268 at (32, 76).
juce::Rectangle<float> TwinVuPanel::leftWindow (int width, int height) noexcept
{
    const float k = designScale (width);
    return designLeftWindow (kDesignWidth, (float) height / k, k) * k;
}

juce::Rectangle<float> TwinVuPanel::rightWindow (int width, int height) noexcept
{
    const float k = designScale (width);
    return designRightWindow (kDesignWidth, (float) height / k, k) * k;
}

void TwinVuPanel::paint (juce::Graphics& g)
{
    // Everything below is drawn in design units.
    const float k = designScale (getWidth());
    // Has to precede all drawing and every readableDesign() call, which reads the resulting pixel
    // scale from g.
    g.addTransform (juce::AffineTransform::scale (k));
    const float w = kDesignWidth;
    const float h = (float) getHeight() / k;
    paintPlate (g, { 0.0f, 0.0f, w, h });

    // Rivets come from the rack look, so under another look and feel the corners stay bare.
    if (auto* rack = dynamic_cast<RackLookAndFeel*> (&getLookAndFeel()))
        for (const auto& corner : { juce::Point<float> (12.0f, 12.0f), juce::Point<float> (w - 12.0f, 12.0f),
                                    juce::Point<float> (12.0f, h - 12.0f), juce::Point<float> (w - 12.0f, h - 12.0f) })
            rack->paintRivet (g, corner.x, corner.y, 8.0f);

    // The title between the source keys and the calibration line between the
    // calibration keys: each whole, or left out where the panel is too small
    // to hold it at a readable height.
    const juce::Rectangle<float> titleStrip (0.0f, 0.0f, w, std::min (h, 36.0f));
    g.setFont (makeFont (readableDesign (g, 12.5f)));
    if (textWidth (g.getCurrentFont(), "TWIN VU") <= w - 2.0f * (28.0f + 92.0f + 4.0f))
    {
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawText ("TWIN VU", titleStrip.translated (0.0f, 1.0f), juce::Justification::centred, false);
        g.setColour (juce::Colour (0xffe6f0f5));
        g.drawText ("TWIN VU", titleStrip, juce::Justification::centred, false);
    }

    // Loaded once, so both needles and the printed reference agree within a paint even if the
    // value changes meanwhile.
    const float calibration = processor.vuCalibration.load();
    paintVuWindow (g, designLeftWindow (w, h, k), levelLeft, "L", calibration);
    paintVuWindow (g, designRightWindow (w, h, k), levelRight, "R", calibration);

    const float strip = std::min (h, 26.0f);
    g.setColour (palette::quietInk);
    g.setFont (makeFont (readableDesign (g, 11.0f)));
    const auto reference = "0 VU = " + juce::String (juce::roundToInt (calibration)) + " dBFS peak";
    if (textWidth (g.getCurrentFont(), reference) <= w - 2.0f * (28.0f + stepKeyWidth (k) + 4.0f))
        g.drawText (reference, juce::Rectangle<float> (0.0f, h - strip, w, strip), juce::Justification::centred, false);
}

float TwinVuPanel::vuAngle (float vu) noexcept
{
    // Maps -20 to +3 VU linearly onto 0 to 1, then onto the angle span. Values outside stay at the
    // end stops: -2 VU gives 18 / 23 and about 0.407 rad, while +18 VU stops at 0.72.
    const float t = (vu + 20.0f) / 23.0f;
    if (t < 0.0f)
        return kLowestAngle;
    return std::min (t, 1.0f) * kAngleSpan + kLowestAngle;
}

float TwinVuPanel::needleAngle (float level, float calibrationDb) noexcept
{
    // Zero and negative levels skip the logarithm and count as -80 dBFS. Even against the lowest
    // key setting of -24 that is -56 VU, so silence rests on the left stop. A level of 0.1 against
    // -18 gives -20 dBFS, hence -2 VU.
    const float dbfs = level > 0.0f ? std::max (20.0f * std::log10 (level), -80.0f) : -80.0f;
    return vuAngle (dbfs - calibrationDb);
}

void TwinVuPanel::paintVuWindow (juce::Graphics& g, juce::Rectangle<float> r, float level, const juce::String& label,
                                 float calibrationDb) const
{
    // On a panel too low for its keys the window has height 0, and nothing is drawn.
    if (r.isEmpty())
        return;

    juce::ColourGradient bezel (juce::Colour (0xff8a9aa4), 0.0f, r.getY(), juce::Colour (0xff181e24), 0.0f,
                                r.getBottom(), false);
    bezel.addColour (0.5, juce::Colour (0xff3c4750));
    g.setGradientFill (bezel);
    g.fillRoundedRectangle (r, 9.0f);
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.drawRoundedRectangle (r.reduced (0.6f), 9.0f, 1.0f);

    g.setColour (juce::Colour (0xff070a0d));
    g.fillRoundedRectangle (r.reduced (4.0f), 6.5f);

    const auto f = r.reduced (6.0f);
    // Restores the clip on return; without it the right window would be cut by the left one's
    // face.
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path faceShape;
    faceShape.addRoundedRectangle (f, 5.0f);
    // The pivot, the cap and the vignette's square corners all reach outside the face, and this
    // clip hides those parts.
    g.reduceClipRegion (faceShape);

    juce::ColourGradient face (juce::Colour (0xfffff3d6), f.getCentreX(), f.getY() + 0.35f * f.getHeight(),
                               juce::Colour (0xffcfba8c), f.getX(), f.getBottom(), true);
    face.addColour (0.55, juce::Colour (0xffe5cb94));
    g.setGradientFill (face);
    g.fillRect (f);

    // The pivot lies below the visible face, which flattens the arc. For a face 100 units high it
    // is 24 below the bottom edge and the radius is 0.74 * 124 = 91.76, so the arc peaks about 32
    // units below the top, leaving room for the numerals.
    const juce::Point<float> pivot (f.getCentreX(), f.getBottom() + 0.24f * f.getHeight());
    const float radius = 0.74f * (pivot.y - f.getY());
    paintScale (g, pivot, radius);

    g.setColour (kLegendInk);
    g.setFont (makeFont (readableDesign (g, 11.5f), juce::Font::bold));
    g.drawText ("VU", juce::roundToInt (f.getCentreX() - 18.0f), juce::roundToInt (f.getBottom() - 34.0f), 36, 14,
                juce::Justification::centred, false);
    g.setFont (makeFont (readableDesign (g, 10.5f), juce::Font::bold));
    g.drawText (label, juce::roundToInt (f.getX() + 8.0f), juce::roundToInt (f.getBottom() - 22.0f), 18, 14,
                juce::Justification::centredLeft, false);

    // Needle after scale and legends, glass last, so that the cap covers the needle's foot and the
    // reflection lies over everything on the face.
    paintNeedle (g, pivot, radius, needleAngle (level, calibrationDb));
    paintGlass (g, f);
}

// Uses the same -80 dBFS floor as needleAngle() but not the needle's end stops, so values beyond
// the scale are still reported. Silence against a reference of -18 reads "L -62.0 VU, R -62.0 VU".
juce::String TwinVuPanel::accessibleValue() const
{
    auto vu = [this] (float level)
    {
        const float dbfs = level > 0.0f ? std::max (20.0f * std::log10 (level), -80.0f) : -80.0f;
        return juce::String (dbfs - processor.vuCalibration.load(), 1) + " VU";
    };
    return "L " + vu (levelLeft) + ", R " + vu (levelRight);
}

std::unique_ptr<juce::AccessibilityHandler> TwinVuPanel::createAccessibilityHandler()
{
    // The value is a callback, run at each query, so it reflects the levels and calibration of
    // that moment and not those at creation.
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::group, juce::AccessibilityActions{},
        juce::AccessibilityHandler::Interfaces{
            std::make_unique<ReadOnlyValue> ([this] { return accessibleValue(); }) });
}
} // namespace qlx
