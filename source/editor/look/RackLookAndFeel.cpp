/*
 * Draws the editor's controls and plates for JUCE, which calls the draw and get methods while it
 * paints and lays out. Four settings are shared throughout: flat view, day lighting, focus rings
 * shown and plate cache enabled. They choose between machined and plain shapes, two sets of metal
 * colours and two ways of writing text. Text is measured by the functions that also supply its
 * font, so what was fitted is what is drawn. Steel and checkered plates go through the plate cache
 * when it is enabled, and through the same painters directly when it is not.
 */
#include "editor/look/RackLookAndFeel.h"

#include "editor/Fonts.h"
#include "editor/look/KeyText.h"
#include "editor/look/PlateCache.h"
#include "editor/look/ValueBoxText.h"

#include <cmath>

// A component property: a linear slider that carries it as true is drawn by drawThumbwheel, and
// one without it by drawGroove.
const juce::Identifier RackLookAndFeel::thumbwheel{ "thumbwheel" };
// A component property set on a panel rather than on its labels. drawLabel looks for it on the
// label's ancestors and, where it is true, treats the label as lying on a dark plate that needs no
// day engraving.
const juce::Identifier RackLookAndFeel::textPlate{ "textPlate" };

namespace
{
const juce::Colour kTextOnAmber = qlx::palette::textOnAmber;

juce::Colour white (float alpha)
{
    return juce::Colours::white.withAlpha (alpha);
}

juce::Colour black (float alpha)
{
    return juce::Colours::black.withAlpha (alpha);
}

// A linear gradient between opposite corners, so the light falls from the top left. The two
// colours sit at proportions 0 and 1; callers add their middle stops with addColour before they
// set the fill.
juce::ColourGradient diagonalGradient (juce::Rectangle<float> r, juce::Colour from, juce::Colour to)
{
    return { from, r.getTopLeft(), to, r.getBottomRight(), false };
}

// Rounded ends reach half the thickness beyond the path's end points, so even a path of almost no
// length leaves a dot. drawKnob has to allow for that at its neutral position.
juce::PathStrokeType roundStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// Angles are radians clockwise from twelve o'clock, the convention rotaryPoint shares, so a knob's
// pointer lines up with the end of its arc.
void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
                juce::PathStrokeType stroke)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, stroke);
}

// The last layer of a control that has keyboard focus, while the look shows
// focus rings.
void drawFocusRing (juce::Graphics& g, const juce::Component& component, juce::Colour colour, bool shown)
{
    // The false argument asks about the component itself: a focused child, such as a text box
    // inside a slider, does not light the slider's ring.
    if (! shown || ! component.hasKeyboardFocus (false))
        return;
    g.setColour (colour);
    // Inset by 1, the 1.6 pixel stroke reaches 0.8 outwards and stays just within the component's
    // bounds, where it is not clipped.
    g.drawRoundedRectangle (component.getLocalBounds().toFloat().reduced (1.0f), 6.0f, 1.6f);
}

// A point at a distance from the centre in a rotary direction (0 at twelve
// o'clock, clockwise).
juce::Point<float> rotaryPoint (juce::Point<float> centre, float angle, float distance)
{
    // The cosine is subtracted because y grows downwards: angle 0 gives a point straight above the
    // centre, and half pi one straight to its right.
    return { centre.x + std::sin (angle) * distance, centre.y - std::cos (angle) * distance };
}

// Where a slider's value arc or groove fill starts, as a proportion of its
// travel: at 0 for a control whose range runs either side of it (a gain,
// a width, a tilt, a weight: lit from neutral outwards), else at the minimum.
float neutralProportion (juce::Slider& slider)
{
    // Both comparisons are strict, so a range of 0 to 10 or of -10 to 0 starts at its minimum. A
    // linear range of -12 to 12 gives 0.5, and one of -60 to 12 gives 60 / 72, about 0.83. The
    // slider does the conversion, so a skewed range is followed too.
    if (slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0)
        return (float) slider.valueToProportionOfLength (0.0);
    return 0.0f;
}

// A point at a distance from the centre in a screen direction (0 along the
// positive x axis, y downwards).
juce::Point<float> screenPoint (juce::Point<float> centre, float angle, float distance)
{
    // Angle 0 here is a quarter turn on from angle 0 in rotaryPoint, so the two kinds of angle
    // must not be mixed.
    return { centre.x + std::cos (angle) * distance, centre.y + std::sin (angle) * distance };
}
} // namespace

//==============================================================================
RackLookAndFeel::RackLookAndFeel() : plateCache (std::make_unique<qlx::PlateCache>())
{
    // Stock JUCE widgets look these colours up by id, and the label and tooltip drawing below
    // reads them back the same way, so a colour set on a single component still overrides the
    // palette.
    setColour (juce::Slider::textBoxTextColourId, ink);
    setColour (juce::Slider::textBoxOutlineColourId, outline);
    // Being transparent matters to drawLabel: a value box with this background counts as lying on
    // metal and gets its dark fill by day. An opaque colour would send it to the stock drawing
    // instead.
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, ink);
    setColour (juce::ComboBox::backgroundColourId, screen);
    setColour (juce::ComboBox::textColourId, ink);
    setColour (juce::ComboBox::outlineColourId, outline);
    setColour (juce::ComboBox::arrowColourId, ink);
    setColour (juce::PopupMenu::backgroundColourId, screen);
    setColour (juce::PopupMenu::textColourId, ink);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, amber);
    setColour (juce::PopupMenu::highlightedTextColourId, kTextOnAmber);
    setColour (juce::TextEditor::backgroundColourId, screen);
    setColour (juce::TextEditor::textColourId, ink);
    setColour (juce::TextEditor::highlightColourId, amber);
    setColour (juce::TextEditor::highlightedTextColourId, kTextOnAmber);
    setColour (juce::TextEditor::outlineColourId, outline);
    setColour (juce::TextEditor::focusedOutlineColourId, outline);
    setColour (juce::TextButton::buttonColourId, buttonFace);
    setColour (juce::TextButton::buttonOnColourId, amber);
    setColour (juce::TextButton::textColourOffId, ink);
    setColour (juce::TextButton::textColourOnId, kTextOnAmber);
    setColour (juce::TooltipWindow::backgroundColourId, screen);
    setColour (juce::TooltipWindow::textColourId, ink);
    setColour (juce::TooltipWindow::outlineColourId, outline);
}

// Defaulted here because deleting the plate cache through its unique_ptr needs the complete
// PlateCache type, which this file includes.
RackLookAndFeel::~RackLookAndFeel() = default;

// Turning the cache off makes later paints draw directly but leaves the kept images in place;
// turned on again, it reuses those whose key still matches.
void RackLookAndFeel::setPlateCacheEnabled (bool enabled)
{
    plateCacheEnabled = enabled;
}

//==============================================================================
void RackLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool isMouseOver, bool isDown)
{
    // The margin of 1 is room for what reaches outside b: half of the 1.25 outline, the day rim
    // (0.5 of expansion plus half its stroke, 1 in all) or the one-pixel drop of a pressed key.
    auto b = button.getLocalBounds().toFloat().reduced (1.0f);
    const bool on = button.getToggleState();

    // The cap stands in for the whole key face. drawButtonText makes the same isPowerCap test and
    // writes nothing, so the two must keep agreeing.
    if (isPowerCap (button))
    {
        // A square as high as the key, centred, keeps the cap round on a wide key. A press moves
        // the cap down a pixel while the focus ring, taken from the component's bounds, stays put.
        auto cap = juce::Rectangle<float> (b.getHeight(), b.getHeight()).withCentre (b.getCentre());
        drawPowerCap (g, cap.translated (0.0f, isDown ? 1.0f : 0.0f), on);
        drawFocusRing (g, button, focus, focusRingShown);
        return;
    }

    auto top = on ? juce::Colour (0xfff0c36a) : juce::Colour (0xff3a424a);
    const auto bottom = on ? juce::Colour (0xffb7791f) : juce::Colour (0xff23282d);
    if (isMouseOver)
        top = top.brighter (0.08f);
    // Moved before the gradient is set up, so that shading, fill and outline all shift together.
    if (isDown)
        b.translate (0.0f, 1.0f);

    g.setGradientFill (juce::ColourGradient::vertical (top, b.getY(), bottom, b.getBottom()));
    g.fillRoundedRectangle (b, 5.0f);

    if (on)
    {
        g.setColour (juce::Colour (0xffffe1a8));
        g.drawRoundedRectangle (b, 5.0f, 1.0f);
        // Amber is as bright as the day metal around it: by day a lit key
        // gets a dark rim.
        if (dayLighting)
        {
            g.setColour (kTextOnAmber);
            g.drawRoundedRectangle (b.expanded (0.5f), 5.5f, 1.0f);
        }
    }
    else
    {
        g.setColour (outline);
        g.drawRoundedRectangle (b, 5.0f, 1.25f);
    }

    // The light line along the top edge makes a key look raised, so a pressed key loses it.
    // Starting and ending 6 pixels in keeps it clear of the 5 pixel corners.
    if (! isDown)
    {
        g.setColour (white (on ? 0.45f : 0.18f));
        g.drawLine (b.getX() + 6.0f, b.getY() + 1.2f, b.getRight() - 6.0f, b.getY() + 1.2f, 1.0f);
    }
    drawFocusRing (g, button, focus, focusRingShown);
}

void RackLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // shownText has already chosen between the full text, the short label and nothing, at the
    // height fitted for the row. The text is therefore drawn as it comes, without an ellipsis, and
    // a height of 0 means there is nothing to draw.
    const auto shown = qlx::keytext::shownText (button);
    if (isPowerCap (button) || shown.height <= 0.0f)
        return;

    g.setColour (button.getToggleState() ? kTextOnAmber : ink);
    g.setFont (qlx::makeFont (shown.height));
    g.drawText (shown.text, textArea (button), juce::Justification::centred, false);
}

juce::Rectangle<int> RackLookAndFeel::textArea (const juce::TextButton& button)
{
    return qlx::keytext::textArea (button);
}

float RackLookAndFeel::textHeight (const juce::TextButton& button) const
{
    return qlx::keytext::shownText (button).height;
}

juce::Font RackLookAndFeel::getTextButtonFont (juce::TextButton& button, int)
{
    // textHeight is 0 for a key that shows no text. The lower limit gives callers a usable font
    // even then, so this height does not tell whether text is drawn; drawButtonText asks shownText
    // for that.
    return qlx::makeFont (juce::jmax (qlx::kSmallestText, textHeight (button)));
}

bool RackLookAndFeel::isPowerCap (const juce::Button& button) const
{
    // The key is recognised by its exact text, capitals included: changing or translating that
    // text turns the cap into an ordinary key. In the flat view it is an ordinary key with its
    // word written on it.
    return ! flatView && button.getButtonText() == "POWER";
}

void RackLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    paintTextPlate (g, { 0.0f, 0.0f, (float) width, (float) height }, 6.0f);
}

// getTooltipBounds measures with this layout and drawTooltip draws with it, so both break the
// lines alike. The colour has no effect on the breaks. Text wraps at 400 pixels at most and is
// then narrowed as far as its line count allows.
juce::TextLayout RackLookAndFeel::tooltipLayout (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.append (text, qlx::makeFont (13.0f, juce::Font::bold), colour);

    constexpr int widest = 400;
    auto layoutAt = [&string] (int width)
    {
        juce::TextLayout layout;
        layout.createLayout (string, (float) width);
        return layout;
    };
    auto layout = layoutAt (widest);
    const int lines = layout.getNumLines();
    // A single line would have to break to become narrower, so there is nothing to search for.
    if (lines <= 1)
        return layout;
    // The narrowest width that keeps the line count: the lines come out about
    // equally long.
    int fits = widest, tooNarrow = 0;
    // A binary search: fits is a width known to keep the line count, and tooNarrow one that does
    // not (0 is taken as such without a try). From 400 and 0 it tries 200; if that breaks into
    // more lines it tries 300 next, else 100. It stops when the two are 1 apart, after at most
    // nine layouts.
    while (fits - tooNarrow > 1)
    {
        const int middle = (fits + tooNarrow) / 2;
        (layoutAt (middle).getNumLines() <= lines ? fits : tooNarrow) = middle;
    }
    return layoutAt (fits);
}

juce::Rectangle<int> RackLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> screenPosition,
                                                        juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (text, ink);
    // The padding is added before rounding up, so the box is not a fraction too small for its
    // text: a layout of 120.3 by 15.2 becomes 135 by 22.
    const int w = (int) std::ceil (layout.getWidth() + 14.0f);
    const int h = (int) std::ceil (layout.getHeight() + 6.0f);
    // The tip opens towards the middle of the parent: left of a pointer in the right half, above
    // one in the lower half. With a parent 800 wide, a pointer at 700 and a tip 135 wide, it
    // starts at 700 - 147 = 553 and ends 12 pixels short of the pointer. The final constraint
    // holds it inside the parent.
    return juce::Rectangle<int> (
               screenPosition.x > parentArea.getCentreX() ? screenPosition.x - (w + 12) : screenPosition.x + 24,
               screenPosition.y > parentArea.getCentreY() ? screenPosition.y - (h + 6) : screenPosition.y + 6, w, h)
        .constrainedWithin (parentArea);
}

void RackLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.0f);
    // The layout is centred in both directions, which splits the padding from getTooltipBounds
    // into 7 pixels at each side and 3 above and below.
    tooltipLayout (text, findColour (juce::TooltipWindow::textColourId)).draw (g, bounds);
}

void RackLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                     bool vertical, int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    // The groove is opaque, so that what lies under a menu's edge does not
    // show through it.
    const auto track = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (1.0f);
    // Half the shorter side gives fully rounded ends in either orientation.
    const float corner = 0.5f * juce::jmin (track.getWidth(), track.getHeight());
    g.setColour (juce::Colour (0xff0b0e11));
    g.fillRoundedRectangle (track, corner);
    g.setColour (juce::Colour (0xff8a96a0).withAlpha (0.45f));
    g.drawRoundedRectangle (track, corner, 0.9f);

    // No thumb length means no thumb, and the empty groove stays.
    if (thumbSize <= 0)
        return;
    // thumbStart and thumbSize run along the bar, so they are y and height when it is vertical, x
    // and width when it is not. The inset of 2.5 against the groove's 1 leaves a dark edge: a bar
    // 12 wide has a groove of 10 and a thumb of 7.
    const auto thumb = (vertical ? juce::Rectangle<int> (x, thumbStart, width, thumbSize)
                                 : juce::Rectangle<int> (thumbStart, y, thumbSize, height))
                           .toFloat()
                           .reduced (2.5f);
    auto top = juce::Colour (0xffc8d2da);
    if (isMouseOver || isMouseDown)
        top = top.brighter (0.1f);
    g.setGradientFill (
        vertical ? juce::ColourGradient::horizontal (top, thumb.getX(), juce::Colour (0xff56626b), thumb.getRight())
                 : juce::ColourGradient::vertical (top, thumb.getY(), juce::Colour (0xff56626b), thumb.getBottom()));
    g.fillRoundedRectangle (thumb, 0.5f * juce::jmin (thumb.getWidth(), thumb.getHeight()));
}

float RackLookAndFeel::textHeight (const juce::Label& label) const
{
    // A label's own font wins; a knob's value box is drawn at the height
    // fitted to the longest value of its kind of box (12 at most). Either
    // shrinks to the box, and is left out where it cannot fit.
    const auto* knob = dynamic_cast<const juce::Slider*> (label.getParentComponent());
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    // fittedHeight has three outcomes. Below 0, no height was fitted and the label is measured
    // like other text. At 0, the box is left out. Above 0, that height is used if this text fits
    // the width at it; a wider text falls through and is fitted by itself, from 12 down.
    if (knob != nullptr)
        if (const float fitted = qlx::valuebox::fittedHeight (*knob); fitted >= 0.0f)
        {
            if (fitted > 0.0f && qlx::textWidth (qlx::makeFont (fitted), label.getText()) <= (float) area.getWidth())
                return fitted;
            if (fitted <= 0.0f)
                return 0.0f;
        }
    const float own = knob != nullptr ? 12.0f : label.getFont().getHeight();
    return qlx::fittingHeight (label.getText(), (float) area.getWidth(), juce::jmin (own, (float) area.getHeight()));
}

juce::Font RackLookAndFeel::getLabelFont (juce::Label& label)
{
    // The stock label drawing asks for its font here as well, so both ways of drawing a label use
    // the fitted height. The lower limit keeps the font usable when textHeight is 0; drawLabel
    // checks for that case itself.
    return label.getFont().withHeight (juce::jmax (qlx::kSmallestText, textHeight (label)));
}

void RackLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // A label being edited counts as shown even if its old text would not fit, so that its
    // background and outline are still drawn beneath the editor.
    const bool shown = label.isBeingEdited() || textHeight (label) > 0.0f;
    // A knob's value box is a small display: by day it keeps its light ink,
    // on a dark fill of its own. A combo box's text lies on the box's own
    // dark face and needs nothing.
    const bool valueBox = dynamic_cast<const juce::Slider*> (label.getParentComponent()) != nullptr;
    const bool onBox = dynamic_cast<const juce::ComboBox*> (label.getParentComponent()) != nullptr;
    // On metal means a see-through background and no ancestor marked textPlate. The walk goes
    // through all parents and stops at the first mark, so marking a panel covers the labels nested
    // in it at any depth.
    bool onMetal = label.findColour (juce::Label::backgroundColourId).isTransparent();
    for (auto* up = label.getParentComponent(); up != nullptr && onMetal; up = up->getParentComponent())
        onMetal = ! (bool) up->getProperties().getWithDefault (textPlate, false);
    // The stock drawing serves wherever light ink already reads well: after dark, on a combo box,
    // on a background of the label's own or on a text plate. What goes on below is a label left
    // out, or one lying on metal by day.
    if (shown && (label.isBeingEdited() || ! engraves() || onBox || ! onMetal))
    {
        LookAndFeel_V4::drawLabel (g, label);
        return;
    }
    // A value box that cannot show its value is not drawn at all.
    if (! shown && valueBox)
        return;
    if (shown && valueBox)
    {
        // The fill goes down before the stock drawing, whose transparent background lets it show
        // through. Inset by 1, it leaves the outermost pixels to the outline.
        g.setColour (screen);
        g.fillRect (label.getLocalBounds().toFloat().reduced (1.0f));
        LookAndFeel_V4::drawLabel (g, label);
        return;
    }
    // Left out: the background and outline only.
    if (! shown)
        g.fillAll (label.findColour (juce::Label::backgroundColourId));
    // Two kinds of label get here: one left out, which ends after its outline, and a shown one on
    // metal by day, whose background is transparent and needs no fill.
    g.setColour (label.findColour (juce::Label::outlineColourId));
    g.drawRect (label.getLocalBounds());
    if (! shown)
        return;
    // The font must be set first, because drawPlateText lays out the glyphs and sizes the halo
    // from the context's current font. The area is the label less its border, the same one
    // textHeight fitted the text to.
    g.setFont (getLabelFont (label));
    drawPlateText (g, label.getText(), label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat(),
                   label.getJustificationType(), label.findColour (juce::Label::textColourId));
}

//==============================================================================
void RackLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float,
                                        float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // 2 pixels in from the top and bottom, less on a slider under 8 pixels
    // high (at the smallest scale), whose groove would be a hairline.
    const int inset = juce::jmin (2, height / 4);
    // The limits at 0 keep a very small slider from giving a negative size. A slider 5 pixels high
    // has an inset of 5 / 4 = 1 and an inner height of 3; one 3 pixels wide has an inner width of
    // 0.
    const juce::Rectangle<float> inner ((float) x + 2.0f, (float) (y + inset), (float) juce::jmax (0, width - 4),
                                        (float) juce::jmax (0, height - 2 * inset));
    if (slider.getProperties().getWithDefault (thumbwheel, false))
        drawThumbwheel (g, inner, sliderPos);
    else
    {
        // Fill start and thumb are both x positions in the slider's own coordinates. A range that
        // runs either side of 0 starts its fill at the position of 0, other ranges at that of
        // their minimum. The style argument is not looked at: the groove is drawn horizontally.
        drawGroove (g, inner, sliderPos,
                    (float) slider.getPositionOfValue (neutralProportion (slider) > 0.0f ? 0.0 : slider.getMinimum()));
        drawFocusRing (g, slider, focus, focusRingShown);
    }
}

void RackLookAndFeel::drawThumbwheel (juce::Graphics& g, juce::Rectangle<float> inner, float thumbX) const
{
    g.setColour (juce::Colour (0xff101416));
    g.fillRoundedRectangle (inner, 4.0f);

    // The dark wheel alone would melt into the dark steel: a light rim keeps
    // its edge at 3:1.
    g.setColour (juce::Colour (0xff8a96a0).withAlpha (0.8f));
    g.drawRoundedRectangle (inner.reduced (0.5f), 4.0f, 1.0f);

    g.setColour (juce::Colour (0xff5a656c));
    // The ribs stand still, 4 pixels apart, and only the bright marker follows the value. With
    // inner running from 2 to 42 they stand at 6, 10 and so on up to 38, clear of the rounded
    // ends.
    for (float ribX = inner.getX() + 4.0f; ribX < inner.getRight() - 3.0f; ribX += 4.0f)
        g.drawVerticalLine (juce::roundToInt (ribX), inner.getY() + 4.0f, inner.getBottom() - 4.0f);

    g.setColour (focus);
    g.fillRoundedRectangle (thumbX - 7.0f, inner.getY() + 2.0f, 14.0f, inner.getHeight() - 4.0f, 3.0f);
}

void RackLookAndFeel::drawGroove (juce::Graphics& g, juce::Rectangle<float> inner, float thumbX, float neutralX) const
{
    const float grooveHeight = juce::jmin (inner.getHeight(), 8.0f);
    const auto groove = inner.withSizeKeepingCentre (inner.getWidth(), grooveHeight);
    g.setColour (juce::Colour (0xff0b0e11));
    g.fillRoundedRectangle (groove, 4.0f);
    // A groove lit from its centre shows no fill at neutral: its rim alone
    // keeps its edge at 3:1 against the dark steel, as the thumbwheel's does.
    g.setColour (juce::Colour (0xff9aa6b0));
    g.drawRoundedRectangle (groove.reduced (0.5f), 4.0f, 1.4f);

    // From the neutral end or centre to the thumb, inside the groove.
    const float from = juce::jlimit (groove.getX(), groove.getRight(), neutralX);
    // Within half a pixel of the left end the fill counts as starting there: it begins 1 pixel
    // inside the rim and stays at least 2 wide, so the minimum still shows a trace. Otherwise it
    // spans neutral and thumb in either order: with neutral at 52, a thumb at 77 fills 52 to 77
    // and one at 27 fills 27 to 52.
    const bool fromLeft = from <= groove.getX() + 0.5f;
    const float fillLeft = fromLeft ? groove.getX() + 1.0f : juce::jmin (from, thumbX);
    const float fillRight = fromLeft ? juce::jmax (thumbX, groove.getX() + 4.0f) - 1.0f : juce::jmax (from, thumbX);
    g.setColour (juce::Colour (0xff2ee83f).withAlpha (0.85f));
    g.fillRoundedRectangle (fillLeft, groove.getY() + 1.0f, juce::jmax (0.0f, fillRight - fillLeft),
                            grooveHeight - 2.0f, 3.0f);

    // An inner height of 20 gives a radius of 8.4. The limits take over below about 14 and above
    // about 26, so the thumb stays easy to see on a low slider and modest on a high one.
    const float radius = juce::jlimit (6.0f, 11.0f, 0.42f * inner.getHeight());
    const juce::Point<float> centre (thumbX, groove.getCentreY());
    const auto thumb = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
    g.setColour (black (0.55f));
    g.fillEllipse (thumb.translated (0.0f, 1.5f));
    g.setGradientFill (diagonalGradient (thumb, juce::Colour (0xffc8d2da), juce::Colour (0xff22282e)));
    g.fillEllipse (thumb);

    const auto cap = thumb.withSizeKeepingCentre (1.6f * radius, 1.6f * radius);
    g.setGradientFill (diagonalGradient (cap, juce::Colour (0xff4a5259), juce::Colour (0xff171b1f)));
    g.fillEllipse (cap);
    g.setColour (juce::Colour (0xff98a4ae).withAlpha (0.45f));
    g.drawEllipse (cap, 0.8f);
}

//==============================================================================
void RackLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                        float startAngle, float endAngle, juce::Slider& slider)
{
    const juce::Rectangle<float> bounds ((float) x, (float) y, (float) width, (float) height);
    const float size = (float) juce::jmin (width, height);
    // Used by the plain knobs alone; drawKnob is given the position and works out its own angles
    // from it, limited to the travel.
    const float angle = startAngle + position * (endAngle - startAngle);
    if (size < 20.0f)
    {
        // Too small for the machined knob: a plain one, still in the rack's
        // colours and showing its position.
        drawPlainKnob (g, bounds.getCentre(), 0.9f * size, angle, buttonFace);
        drawFocusRing (g, slider, focus, focusRingShown);
        return;
    }

    // Graphics::setOpacity would be undone by the first colour set below, so
    // a disabled knob is composed in a layer drawn at 42 %.
    juce::Graphics::ScopedSaveState state (g);
    // Read once, so that beginning and ending the layer cannot disagree and leave the graphics
    // state unbalanced. The focus ring is drawn before the layer ends and fades with the knob.
    const bool disabled = ! slider.isEnabled();
    if (disabled)
        g.beginTransparencyLayer (0.42f);

    if (flatView)
        drawPlainKnob (g, bounds.getCentre(), 0.8f * size, angle, juce::Colour (0xff24394a));
    else
        drawKnob (g, bounds.getCentre(), size, position, neutralProportion (slider), startAngle, endAngle);

    drawFocusRing (g, slider, focus, focusRingShown);
    if (disabled)
        g.endTransparencyLayer();
}

void RackLookAndFeel::drawPlainKnob (juce::Graphics& g, juce::Point<float> centre, float diameter, float angle,
                                     juce::Colour fill) const
{
    const auto face = juce::Rectangle<float> (diameter, diameter).withCentre (centre);
    g.setColour (fill);
    g.fillEllipse (face);
    g.setColour (outline);
    g.drawEllipse (face.reduced (0.5f), 1.0f);
    g.setColour (ink);
    g.drawLine (juce::Line<float> (rotaryPoint (centre, angle, 0.12f * diameter),
                                   rotaryPoint (centre, angle, 0.45f * diameter)),
                juce::jmax (1.0f, 0.08f * diameter));
}

// Built from back to front: shadow, dark track, lit arc, bright skirt, black ring, face and
// pointer. The radii are fractions of size that shrink in that order from the arc (0.468, 0.445,
// 0.415, 0.375), so each later disc leaves a rim of the one beneath. Changing one fraction alone
// can hide a layer.
void RackLookAndFeel::drawKnob (juce::Graphics& g, juce::Point<float> centre, float size, float position, float neutral,
                                float startAngle, float endAngle) const
{
    const float track = juce::jlimit (2.0f, 4.8f, 0.042f * size);

    g.setColour (black (0.58f));
    // The shadow is 1 pixel larger than the skirt all round and, with both offsets added, centred
    // 3.5 pixels below the knob.
    g.fillEllipse (centre.x - 0.445f * size - 1.0f, centre.y - 0.445f * size + 2.5f, 0.89f * size + 2.0f,
                   0.89f * size + 2.0f);

    const float arcRadius = 0.468f * size;
    g.setColour (juce::Colour (0xff0c1014).withAlpha (0.85f));
    strokeArc (g, centre, arcRadius, startAngle, endAngle, roundStroke (track + 1.0f));

    // Lit from the neutral position to the value: nothing at neutral.
    const float p = juce::jlimit (0.0f, 1.0f, position);
    const float valueAngle = startAngle + p * (endAngle - startAngle);
    const float neutralAngle = startAngle + neutral * (endAngle - startAngle);
    // The arc's round ends would leave a lit dot even at zero length, so within 0.002 of neutral
    // nothing is drawn.
    if (std::abs (p - neutral) > 0.002f)
    {
        // The value may lie on either side of neutral: at 0.3 with neutral at 0.5, the arc runs
        // from the value up to neutral. The wide faint stroke goes first, as a glow under the
        // solid one.
        const float from = juce::jmin (neutralAngle, valueAngle), to = juce::jmax (neutralAngle, valueAngle);
        g.setColour (juce::Colour (0xff2ee83f).withAlpha (0.28f));
        strokeArc (g, centre, arcRadius, from, to, roundStroke (track + 3.2f));
        g.setColour (juce::Colour (0xff39f54a));
        strokeArc (g, centre, arcRadius, from, to, roundStroke (track));
    }

    const float skirt = 0.445f * size;
    {
        // 0.7 is close to the sine and cosine of 45 degrees, so the gradient's end points lie
        // practically on the skirt's rim and its whole range of tones is used across the disc.
        juce::ColourGradient skirtGradient (juce::Colour (0xffdbe3ea), centre - juce::Point<float> (0.7f, 0.7f) * skirt,
                                            juce::Colour (0xff1c2227), centre + juce::Point<float> (0.7f, 0.7f) * skirt,
                                            false);
        skirtGradient.addColour (0.45, juce::Colour (0xff6c7882));
        g.setGradientFill (skirtGradient);
        g.fillEllipse (juce::Rectangle<float> (2.0f * skirt, 2.0f * skirt).withCentre (centre));
    }

    g.setColour (juce::Colour (0xff090c0f));
    g.fillEllipse (juce::Rectangle<float> (0.83f * size, 0.83f * size).withCentre (centre));

    drawKnobFace (g, juce::Rectangle<float> (0.75f * size, 0.75f * size).withCentre (centre), position, size < 52.0f);

    const float faceRadius = 0.375f * size;
    // The pointer uses the same limited angle as the end of the arc, so the two stay in line even
    // for a position outside 0 to 1.
    const juce::Line<float> pointer (rotaryPoint (centre, valueAngle, 0.36f * faceRadius),
                                     rotaryPoint (centre, valueAngle, 0.85f * faceRadius));
    const float thickness = juce::jlimit (1.8f, 3.2f, 0.036f * size);
    g.setColour (juce::Colour (0xff2ee83f).withAlpha (0.35f));
    g.drawLine (pointer, thickness + 2.2f);
    g.setColour (juce::Colour (0xff5cff6b));
    g.drawLine (pointer, thickness);
}

void RackLookAndFeel::drawKnobFace (juce::Graphics& g, juce::Rectangle<float> r, float position, bool small) const
{
    juce::Graphics::ScopedSaveState state (g);
    juce::Path face;
    face.addEllipse (r);
    // The cones below reach past the face and rely on this clip to end at its edge; the saved
    // state lifts the clip again on return.
    g.reduceClipRegion (face);

    const bool day = dayLighting;
    auto base = diagonalGradient (r, juce::Colour (day ? 0xff59636b : 0xff3c434a),
                                  juce::Colour (day ? 0xff20272c : 0xff14181c));
    base.addColour (0.42, juce::Colour (day ? 0xff77838c : 0xff4c555d));
    g.setGradientFill (base);
    g.fillEllipse (r);

    const auto centre = r.getCentre();
    const float radius = 0.5f * r.getWidth();
    // The sheen turns slightly with the knob: -0.74 at position 0, -0.68 at 0.5 and -0.62 at 1.
    // Positions outside that range take the value of the nearer end.
    const float turn = position < 0.0f ? -0.74f : (juce::jmin (position, 1.0f) - 0.5f) * 0.12f - 0.68f;
    for (const float angle : { turn, turn + juce::MathConstants<float>::pi })
    {
        juce::Path cone;
        // The far corners lie at 1.45 radii, 0.52 radians to either side, which puts the
        // triangle's straight far edge at about 1.26 radii. It is outside the face, so the clip
        // hides it and the light seems to run to the rim.
        cone.addTriangle (centre, screenPoint (centre, angle - 0.52f, 1.45f * radius),
                          screenPoint (centre, angle + 0.52f, 1.45f * radius));
        g.setGradientFill (juce::ColourGradient (white (day ? 0.24f : 0.18f), centre, white (0.01f),
                                                 screenPoint (centre, angle, radius), true));
        g.fillPath (cone);
    }

    g.setColour (white (day ? 0.075f : 0.045f));
    // The spacing grows with the knob but has a lower limit, so that rings on a small knob do not
    // merge into a grey disc. A knob of size 40 has a face radius of 15: 0.21 of it is 3.15, so
    // 3.2 is used, and the rings lie at 3.6, 6.8, 10 and 13.2.
    const float spacing = small ? juce::jmax (0.21f * radius, 3.2f) : juce::jmax (0.14f * radius, 2.5f);
    for (float ring = 0.24f * radius; ring < 0.94f * radius; ring += spacing)
        g.drawEllipse (juce::Rectangle<float> (2.0f * ring, 2.0f * ring).withCentre (centre), 0.7f);

    g.setColour (juce::Colour (0xffaeb9c2).withAlpha (day ? 0.7f : 0.55f));
    g.drawEllipse (r.reduced (0.6f), juce::jmax (1.0f, 0.02f * r.getWidth()));
}

//==============================================================================
void RackLookAndFeel::drawPowerCap (juce::Graphics& g, juce::Rectangle<float> r, bool on) const
{
    const auto b = r.reduced (1.0f);
    const auto centre = b.getCentre();
    const float half = 0.5f * b.getWidth();

    g.setColour (black (0.58f));
    g.fillEllipse (b.translated (0.0f, 1.8f));

    auto bezel = diagonalGradient (b, juce::Colour (0xffe0e6eb), juce::Colour (0xff22292e));
    bezel.addColour (0.48, juce::Colour (0xff69757e));
    g.setGradientFill (bezel);
    g.fillEllipse (b);
    // The bright bezel is as light as the day chassis: by day a dark rim
    // keeps the cap's edge.
    if (dayLighting)
    {
        g.setColour (juce::Colour (0xff0b0e11));
        g.drawEllipse (b.reduced (0.6f), 1.5f);
    }

    const auto cap = b.reduced (0.15f * half);
    g.setGradientFill (on ? diagonalGradient (cap, juce::Colour (0xffffd77e), juce::Colour (0xffa96016))
                          : diagonalGradient (cap, juce::Colour (0xff4b555d), juce::Colour (0xff151a1e)));
    g.fillEllipse (cap);

    if (on)
    {
        g.setColour (juce::Colour (0xffffb63f).withAlpha (0.24f));
        // A faint ring around the lit cap spills onto the bezel as a glow. It comes before the
        // symbol, which therefore stays crisp.
        g.drawEllipse (cap.expanded (1.8f), 3.2f);
    }

    // An open ring with its gap at the top, and the bar through the gap.
    const float k = 0.43f * half;
    juce::Path symbol;
    // The end angle is two pi less 0.72, so the gap reaches equally far to both sides of twelve
    // o'clock. The ring sits a little below the centre, which lets the bar stand out above it:
    // with half at 20, the ring's top would be 7 pixels above the centre and the bar starts 9.6
    // above it.
    symbol.addCentredArc (centre.x, centre.y + 0.08f * half, k, k, 0.0f, 0.72f, 5.5631857f, true);
    symbol.startNewSubPath (centre.x, centre.y - 1.12f * k);
    symbol.lineTo (centre.x, centre.y + 0.08f * k);
    g.setColour ((on ? juce::Colour (0xff36200a) : juce::Colour (0xffd7e0e6)).withAlpha (0.94f));
    g.strokePath (symbol, roundStroke (juce::jmax (1.8f, 0.1f * half)));

    juce::Path reflection;
    // The arc runs from the lower left to the upper left at 0.8 of the cap's radius, on the side
    // the bezel's light comes from.
    reflection.addCentredArc (centre.x, centre.y, 0.4f * cap.getWidth(), 0.4f * cap.getHeight(), 0.0f, 3.85f, 5.45f,
                              true);
    g.setColour (white (on ? 0.48f : 0.18f));
    g.strokePath (reflection, juce::PathStrokeType (1.0f));
}

// cx and cy are the rivet's centre and d its diameter. The gradient's bright middle and the small
// highlight both lie up and to the left, matching the light on the plates. The flat view has no
// rivets.
void RackLookAndFeel::paintRivet (juce::Graphics& g, float cx, float cy, float d) const
{
    if (flatView)
        return;

    const auto body = juce::Rectangle<float> (d, d).withCentre ({ cx, cy });
    juce::ColourGradient brass (juce::Colour (0xfffff1c2), cx - 0.15f * d, cy - 0.22f * d, juce::Colour (0xff6e4e22),
                                cx + 0.2f * d, cy + 0.28f * d, true);
    brass.addColour (0.42, juce::Colour (0xffe0b45a));
    brass.addColour (0.72, juce::Colour (0xffa47834));
    g.setGradientFill (brass);
    g.fillEllipse (body);

    g.setColour (juce::Colour (0xff3a2812));
    g.drawEllipse (body, juce::jmax (1.0f, 0.08f * d));

    g.setColour (juce::Colour (0xfffff8df).withAlpha (0.9f));
    g.fillEllipse (cx - 0.16f * d, cy - 0.2f * d, 0.22f * d, 0.14f * d);
}

//==============================================================================
void RackLookAndFeel::paintTextPlate (juce::Graphics& g, juce::Rectangle<float> r, float radius) const
{
    // Day is passed as false whatever the lighting, so text plates stay dark and the light menu
    // inks keep their contrast. The same kept image then serves both lightings.
    paintSteelIn (g, r, radius, false);
}

bool RackLookAndFeel::engraves() const noexcept
{
    // By day the plates carry bright lines (a bevel's highlight, the tread's
    // rims) that a text may cross at small sizes: every text gets a halo
    // that holds its ink clear of them.
    return dayLighting;
}

juce::Colour RackLookAndFeel::engravedInk (juce::Colour lightInk) const
{
    if (! dayLighting)
        return lightInk;
    // Inks are sorted by brightness and saturation, not by name. quietInk, at about 0.74 and 0.12,
    // counts as quiet and is replaced. Amber is nearly as bright, about 0.69, but its saturation
    // of 0.74 keeps it as it is. On the metal plates, inks above 0.85 become near black. A new
    // palette colour close to these limits should be checked against them.
    const float brightness = lightInk.getPerceivedBrightness();
    const bool quiet = brightness > 0.6f && brightness <= 0.85f && lightInk.getSaturation() < 0.25f;
    // The flat day plate is lighter than the dusk steel: the quiet ink a
    // shade lighter keeps 4.5:1 on it.
    if (flatView)
        return quiet ? qlx::palette::softInk : lightInk;
    if (brightness > 0.85f)
        return juce::Colour (0xff0b171c);
    return quiet ? juce::Colour (0xff24353d) : lightInk;
}

void RackLookAndFeel::drawPlateText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                     juce::Justification justification, juce::Colour textInk,
                                     juce::Point<float> shadowOffset) const
{
    if (text.isEmpty())
        return;
    if (! engraves())
    {
        // The shadow applies to this branch alone, since by day the halo takes its place. An
        // offset of zero would hide the shadow behind the text, so it is not drawn.
        if (! shadowOffset.isOrigin())
        {
            g.setColour (black (0.55f));
            g.drawText (text, area + shadowOffset, justification, false);
        }
        g.setColour (engravedInk (textInk));
        g.drawText (text, area, justification, false);
        return;
    }

    // The glyphs laid out as drawText lays them out, for the halo under them.
    juce::GlyphArrangement glyphs;
    // Font, text, width and justification must match the drawText call at the end, or the halo
    // would slip away from the letters. The line is laid out at the origin and then moved into the
    // area.
    glyphs.addCurtailedLineOfText (g.getCurrentFont(), text, 0.0f, 0.0f, area.getWidth(), false);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          justification);
    // Each glyph's inked extent widened by the halo, with rounded corners:
    // one fill that hugs the letters, covering their counters, the space
    // between stems and the antialiased edges. (Stroking the glyph outlines
    // instead paints much the same at about twice the cost of the paint.)
    const float halo = juce::jmax (1.5f, 0.16f * g.getCurrentFont().getHeight());
    // The rectangles go into one path and are filled together, so the overlaps between
    // neighbouring letters merge into a single band. A font 12 high gets a halo of 1.92; below a
    // height of about 9.4 the lower limit of 1.5 applies.
    juce::Path backing;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        if (const auto& glyph = glyphs.getGlyph (i); ! glyph.isWhitespace())
        {
            juce::Path shape;
            glyph.createPath (shape);
            // A glyph without an outline has empty bounds, which the expansion would turn into a
            // stray blot of twice the halo's width.
            if (! shape.isEmpty())
                backing.addRoundedRectangle (shape.getBounds().expanded (halo), halo);
        }
    // Light around the dark ink on the rendered metal; dark around the
    // light inks on the flat day plates.
    g.setColour (flatView ? juce::Colour (0xff1d2e35) : juce::Colour (0xffdfe8ec));
    g.fillPath (backing);
    g.setColour (engravedInk (textInk));
    g.drawText (text, area, justification, false);
}

//==============================================================================
void RackLookAndFeel::paintSteel (juce::Graphics& g, juce::Rectangle<float> r, float radius) const
{
    paintSteelIn (g, r, radius, dayLighting);
}

void RackLookAndFeel::paintSteelIn (juce::Graphics& g, juce::Rectangle<float> r, float radius, bool day) const
{
    // The key must hold whatever drawSteelPlate's pixels depend on: area, corner radius, view and
    // lighting. If the plate comes to depend on something new, the key needs it too, or an image
    // kept from before the change would go on being shown.
    if (plateCacheEnabled)
        plateCache->paint (g, { qlx::PlateCache::Kind::steel, r, radius, flatView, day },
                           [&] (juce::Graphics& ig) { drawSteelPlate (ig, r, radius, day); });
    else
        drawSteelPlate (g, r, radius, day);
}

void RackLookAndFeel::drawSteelPlate (juce::Graphics& g, juce::Rectangle<float> r, float radius, bool day) const
{
    juce::Graphics::ScopedSaveState state (g);
    juce::Path plate;
    plate.addRoundedRectangle (r, radius);
    // The layers below are plain rectangles and lines; this clip is what gives them the rounded
    // corners.
    g.reduceClipRegion (plate);

    if (flatView)
    {
        g.setColour (day ? juce::Colour (0xff3d5c66) : screen);
        g.fillRect (r);
    }
    else
        drawBlueSteel (g, r, day);

    g.setColour (black (day ? 0.05f : 0.18f));
    g.fillRect (r);

    g.setColour (juce::Colour (0xffd7e6f2).withAlpha (0.55f));
    // Inset by half its thickness, the stroke ends exactly on the plate's edge, so the clip does
    // not thin it.
    g.drawRoundedRectangle (r.reduced (0.6f), radius, 1.2f);

    const juce::Colour highlight (0xfff7fbff);
    g.setColour (highlight.withAlpha (day ? 0.55f : 0.34f));
    // Light lines at the top and left and dark ones at the bottom and right make the plate look
    // raised. They leave out the length of the corner radius at both ends, so they do not run into
    // the curves.
    g.drawLine (r.getX() + radius, r.getY() + 1.3f, r.getRight() - radius, r.getY() + 1.3f, 1.4f);
    g.setColour (highlight.withAlpha (0.14f));
    g.drawLine (r.getX() + 1.4f, r.getY() + radius, r.getX() + 1.4f, r.getBottom() - radius, 1.2f);

    g.setColour (black (0.55f));
    g.drawLine (r.getX() + radius, r.getBottom() - 1.6f, r.getRight() - radius, r.getBottom() - 1.6f, 2.0f);
    g.drawLine (r.getRight() - 1.6f, r.getY() + radius, r.getRight() - 1.6f, r.getBottom() - radius, 1.8f);
}

void RackLookAndFeel::drawBlueSteel (juce::Graphics& g, juce::Rectangle<float> r, bool day) const
{
    auto steel = diagonalGradient (r, juce::Colour (day ? 0xff5e7f8e : 0xff173e4b),
                                   juce::Colour (day ? 0xff294d5b : 0xff071f29));
    steel.addColour (0.22, juce::Colour (day ? 0xff8ca5af : 0xff315b67));
    steel.addColour (0.54, juce::Colour (day ? 0xff3f6574 : 0xff0c3440));
    steel.addColour (0.78, juce::Colour (day ? 0xff6e8c98 : 0xff1d4956));
    g.setGradientFill (steel);
    g.fillRect (r);

    // Brushing: every second row, every seventh stroke a brighter one.
    const int bottom = juce::roundToInt (r.getBottom());
    // Rows are whole pixels, so the strokes stay sharp at scale 1. With strokes 2 apart, the
    // brighter ones come every 14 pixels: at 0, 14, 28 and so on for a plate that starts at 0.
    for (int row = juce::roundToInt (r.getY()), stroke = 0; row < bottom; row += 2, ++stroke)
    {
        g.setColour (white (stroke % 7 == 0 ? 0.055f : 0.018f));
        g.drawHorizontalLine (row, r.getX(), r.getRight());
    }

    g.setColour (black (day ? 0.025f : 0.07f));
    // Faint bands 9 wide, one every 36 pixels. The intersection trims the last one: on a plate 200
    // wide it starts at 198 and keeps 2 pixels.
    for (float bandX = r.getX() + 18.0f; bandX < r.getRight(); bandX += 36.0f)
        g.fillRect (juce::Rectangle<float> (bandX, r.getY(), 9.0f, r.getHeight()).getIntersection (r));
}

//==============================================================================
void RackLookAndFeel::paintChecker (juce::Graphics& g, juce::Rectangle<int> area) const
{
    // One fill, cheaper than copying a kept plate.
    if (flatView)
    {
        // The flat chassis is finished here, before the cache is reached, which is why the
        // checker's key below can give its flat field as a constant false.
        g.setColour (dayLighting ? juce::Colour (0xff2c3840) : chassis);
        g.fillRect (area);
    }
    else if (plateCacheEnabled)
        plateCache->paint (g, { qlx::PlateCache::Kind::checker, area.toFloat(), 0.0f, false, dayLighting },
                           [&] (juce::Graphics& ig) { drawCheckerChassis (ig, area); });
    else
        drawCheckerChassis (g, area);
}

void RackLookAndFeel::drawCheckerChassis (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto r = area.toFloat();
    drawCheckerPlate (g, r, 1.0f);

    // The gradient keeps its full 36 pixels even where the area is lower, so a short chassis shows
    // the upper part of the sheen instead of a squeezed one. The 56 pixel shade at the bottom is
    // cut off in the same way.
    const float sheenHeight = juce::jmin (36.0f, r.getHeight());
    g.setGradientFill (
        juce::ColourGradient::vertical (white (dayLighting ? 0.2f : 0.1f), r.getY(), white (0.0f), r.getY() + 36.0f));
    g.fillRect (r.withHeight (sheenHeight));

    const float shadeHeight = juce::jmin (56.0f, r.getHeight());
    g.setGradientFill (
        juce::ColourGradient::vertical (black (0.0f), r.getBottom() - 56.0f, black (0.42f), r.getBottom()));
    g.fillRect (r.withTrimmedTop (r.getHeight() - shadeHeight));
}

void RackLookAndFeel::drawCheckerPlate (juce::Graphics& g, juce::Rectangle<float> r, float s) const
{
    const bool day = dayLighting;
    juce::Graphics::ScopedSaveState state (g);
    // The tread is laid out some rows and columns past the area on each side; this clip cuts it at
    // whole pixels.
    g.reduceClipRegion (r.toNearestIntEdges());

    auto base = diagonalGradient (r, juce::Colour (day ? 0xff66747d : 0xff313940),
                                  juce::Colour (day ? 0xff35434b : 0xff171c21));
    base.addColour (0.48, juce::Colour (day ? 0xff4d5d66 : 0xff252c32));
    g.setGradientFill (base);
    g.fillRect (r);

    int line = 0;
    // Each position is worked out anew from the line's number instead of adding 5 to the last one,
    // so rounding errors do not build up down a tall plate.
    for (float lineY = r.getY(); lineY < r.getBottom(); lineY = r.getY() + (float) ++line * 5.0f * s)
    {
        g.setColour (white (line % 3 == 0 ? 0.035f : 0.015f));
        g.drawHorizontalLine (juce::roundToInt (lineY), r.getX(), r.getRight());
    }

    drawTread (g, r, s);
}

// Diamonds and their shadows never touch their neighbours, so drawing every
// shadow, then every face, then every rim paints the same pixels as going
// diamond by diamond, with a handful of path fills instead of thousands.
void RackLookAndFeel::drawTread (juce::Graphics& g, juce::Rectangle<float> r, float s) const
{
    const bool day = dayLighting;
    const float rowPitch = 20.0f * s;
    const float columnPitch = 34.0f * s;
    // At 0.34 of the pitch, diamonds stay well apart: with s at 1 they are 23.12 wide every 34, a
    // gap of 10.88 against a shadow offset of 1.2. Near 0.5 they would touch, and painting them in
    // batches would no longer give the same picture.
    const float halfWidth = 0.34f * columnPitch;
    const float halfHeight = 0.34f * rowPitch;

    // Rows and columns count from the coordinate origin, not from the area's corner, so areas
    // painted in the same coordinates share one continuous pattern. The extra rows and columns
    // bring in diamonds that reach in from outside, shifted rows included. With s at 1, a height
    // from 0 to 400 gives rows -1 to 21.
    const int firstRow = (int) std::floor (r.getY() / rowPitch) - 1;
    const int lastRow = (int) std::floor (r.getBottom() / rowPitch) + 1;
    const int firstColumn = (int) std::floor (r.getX() / columnPitch) - 2;
    const int lastColumn = (int) std::floor (r.getRight() / columnPitch) + 2;

    juce::Path shadows, lightFaces, darkFaces, rims;
    for (int row = firstRow; row <= lastRow; ++row)
    {
        const float y = (float) row * rowPitch;
        // Odd rows move half a column sideways, which staggers the pattern. The bit test also
        // works for the negative row numbers above the origin, where a remainder could be -1.
        const float shift = (row & 1) != 0 ? 0.5f * columnPitch : 0.0f;
        for (int column = firstColumn; column <= lastColumn; ++column)
        {
            const float x = (float) column * columnPitch + shift;
            juce::Path diamond;
            diamond.startNewSubPath (x - halfWidth, y);
            diamond.lineTo (x, y - halfHeight);
            diamond.lineTo (x + halfWidth, y);
            diamond.lineTo (x, y + halfHeight);
            diamond.closeSubPath();

            shadows.addPath (diamond, juce::AffineTransform::translation (1.2f * s, 1.8f * s));
            (((row + column) & 1) == 0 ? lightFaces : darkFaces).addPath (diamond);
            rims.addPath (diamond);
        }
    }

    // The order matters: shadows first, then faces, then rims. A shadow overlaps its own diamond,
    // so filled later it would darken the face.
    g.setColour (black (day ? 0.22f : 0.46f));
    g.fillPath (shadows);
    g.setColour (juce::Colour (day ? 0xff71808a : 0xff3b454d));
    g.fillPath (lightFaces);
    g.setColour (juce::Colour (day ? 0xff5f6e77 : 0xff30383f));
    g.fillPath (darkFaces);
    g.setColour (white (day ? 0.22f : 0.12f));
    g.strokePath (rims, juce::PathStrokeType (0.75f * s));
}
