/*
 * Connects one band's controls to the processor's parameters, places them on a scaled plate and
 * paints the texts around them. The constructor picks the band's specs and attaches the sliders,
 * after which values travel between parameter and slider through the attachments. resized() cuts
 * the bounds into rows and stores the rectangles of four texts. paint() reads those rectangles and
 * the current control values, so a new size must pass through resized() before the texts land in
 * the right place. The gain in decibels comes from two controls together, the gain knob and the
 * BOOST key.
 */
#include "editor/panels/BandPanel.h"

#include "editor/Fonts.h"
#include "editor/ParameterGesture.h"
#include "editor/look/CornerRivet.h"
#include "editor/look/Legend.h"
#include "editor/look/RackLookAndFeel.h"
#include "editor/panels/ControlNames.h"
#include "editor/panels/DesignScale.h"
#include "editor/panels/KnobStyle.h"
#include "plugin/PluginProcessor.h"

#include <cmath>

namespace qlx
{
namespace
{
constexpr float kDesignWidth = 329.0f;
constexpr float kDesignHeight = 488.0f;

// The gain read-out, faintly green like the knob's value arc.
const juce::Colour kReadoutInk{ 0xffe9fff8 };

// Each end picks its own unit, so 800 to 2000 reads "800 Hz - 2.0 kHz".
juce::String pitchRange (const ParameterSpec& frequency)
{
    return pitchMark ((float) frequency.minimum) + " - " + pitchMark ((float) frequency.maximum);
}

juce::String bandwidthRange (const ParameterSpec& bandwidth)
{
    return juce::String (bandwidth.minimum, 2) + " - " + juce::String (bandwidth.maximum, 2);
}
} // namespace

// hasBoost and the two range texts are initialised from specs, so specs must stay declared ahead
// of them in the class. The band index is used unchecked and must lie within both kBandSpecs and
// kBandKindTexts.
BandPanel::BandPanel (DovraneProcessor& owner, std::size_t band)
    : processor (owner), specs (kBandSpecs[band]), title (kBandKindTexts[band].word), hasBoost (specs.hasBoost),
      freqRangeText (pitchRange (specs.freqHz)), bandwidthRangeText (bandwidthRange (specs.bandwidth))
{
    // These two lists run in parallel: entry i of one belongs to entry i of the other, and
    // sliderAttachments keeps the same order.
    const ParameterSpec* const controlled[] = { &specs.amount, &specs.freqHz, &specs.bandwidth, &specs.msPct,
                                                &specs.offsetOct };
    DragSlider* const sliders[] = { &gain, &frequency, &bandwidth, &midSide, &offset };

    for (std::size_t i = 0; i < 5; ++i)
    {
        addAndMakeVisible (*sliders[i]);
        // DragSlider resets through this pointer; while it is null, the reset gestures are
        // ignored.
        sliders[i]->boundParameter = processor.parameters.getParameter (controlled[i]->id);
    }

    // Gain gets no text box because paint() writes its value in decibels, which depends on the
    // BOOST key as well.
    setUpKnob (gain, false);
    setUpKnob (frequency, true);
    setUpKnob (bandwidth, true);
    setUpLinear (midSide, false);
    setUpLinear (offset, true);

    // The attachments are declared after the sliders in the class, so they are destroyed first,
    // while the sliders they refer to still exist.
    for (std::size_t i = 0; i < 5; ++i)
        sliderAttachments[i] =
            std::make_unique<SliderAttachment> (processor.parameters, controlled[i]->id, *sliders[i]);

    nameControl (gain, specs.amount.name,
                 hasBoost ? "Amount, 0 to +12 dB boost or 0 to -15 dB cut" : "Ripple, 0 to +12 dB");
    nameControl (frequency, specs.freqHz.name, freqRangeText);
    nameControl (bandwidth, specs.bandwidth.name, bandwidthRangeText);
    nameControl (midSide, specs.msPct.name, "MID, BOTH or SIDE");
    nameControl (offset, specs.offsetOct.name, "-2 to +2 octaves");

    if (hasBoost)
    {
        addAndMakeVisible (boost);
        addAndMakeVisible (cut);
        // BOOST holds the state of the switch: its attachment keeps toggle and parameter equal in
        // both directions. CUT has no attachment and writes to the same parameter, which then
        // turns BOOST off.
        boost.setClickingTogglesState (true);
        boostAttachment = std::make_unique<ButtonAttachment> (processor.parameters, specs.boost.id, boost);
        cut.onClick = [this] { cutClicked(); };
        nameControl (boost, title + " BOOST", "Select boost");
        nameControl (cut, title + " CUT", "Select cut");
    }

    // Keyboard users meet the controls in reading order.
    juce::Component* const order[] = { &gain, &boost, &cut, &frequency, &bandwidth, &midSide, &offset };
    // Numbering starts at 1 because JUCE reads 0 as no explicit order. Without a boost switch the
    // two keys are not children, and the gap they leave at 2 and 3 does not matter.
    for (int i = 0; i < 7; ++i)
        order[i]->setExplicitFocusOrder (i + 1);
}

BandPanel::~BandPanel() = default;

void BandPanel::setUpKnob (DragSlider& knob, bool withTextBox)
{
    makeRotaryKnob (knob, this, withTextBox);
}

// With no text box, the value shows in a popup on drag and on hover. The thumbwheel keeps the same
// slider style and is told apart by a component property alone.
void BandPanel::setUpLinear (DragSlider& slider, bool thumbwheel)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setPopupDisplayEnabled (true, true, this, kValuePopupMs);
    if (thumbwheel)
        slider.getProperties().set (RackLookAndFeel::thumbwheel, true);
}

void BandPanel::cutClicked()
{
    if (auto* parameter = processor.parameters.getParameter (specs.boost.id))
        setAsGesture (*parameter, 0.0f);
}

// Rows are cut from the outside inwards. Rectangle never removes more than is left, so a tiny
// plate gives empty areas, not negative ones.
void BandPanel::resized()
{
    const DesignScale s (getWidth(), getHeight(), kDesignWidth, kDesignHeight);

    auto area = getLocalBounds();
    area.removeFromTop (s.y (10));
    area.removeFromBottom (s.y (10));
    area.removeFromLeft (s.x (10));
    area.removeFromRight (s.x (10));
    area.removeFromTop (s.textStrip (24)); // title strip

    // The strips of text keep one readable line on a small plate; the knobs
    // give way. The strips below the knob rows are taken first.
    auto lower = area.removeFromBottom (juce::jmin (area.getHeight(), 3 * s.textStrip (16) + s.y (28) + s.y (28)));
    // Cut from top to bottom, with the wheel taking the remainder: at design size 104 - 16 - 28 -
    // 16 - 16 = 28. When height runs short, the lowest rows run out first.
    midSideCaptionArea = lower.removeFromTop (s.textStrip (16));
    auto midSideRow = lower.removeFromTop (s.y (28));
    midSideScaleArea = lower.removeFromTop (s.textStrip (16));
    offsetReadoutArea = lower.removeFromTop (s.textStrip (16));
    auto wheelRow = lower;

    // The row takes at most half of what remains, rounded up, so that the gain knob keeps the
    // rest. At design size 340 remains, the limit is 170 and the row gets its 118, leaving 222.
    const int freqHeight = juce::jmin (s.y (118), area.getHeight() - area.getHeight() / 2);
    auto freqRow = area.removeFromBottom (freqHeight);
    auto knobRow = area;

    if (hasBoost)
    {
        // Each key at least 12 pixels high, enough for a readable letter.
        auto keys = knobRow.removeFromRight (s.x (70));
        // The inset is added here because reduced() takes it off again at top and bottom. At half
        // scale 12 + 2 * 1 = 14, and the key ends up 12 high.
        const int keyHeight = juce::jmax (s.y (28), 12 + 2 * s.y (2));
        boost.setBounds (keys.removeFromTop (keyHeight).reduced (s.x (2), s.y (2)));
        cut.setBounds (keys.removeFromTop (keyHeight).reduced (s.x (2), s.y (2)));
    }
    // The knob is drawn as the largest square of its bounds, centred: no
    // larger than leaves the read-out below it free.
    const int readoutReach = 2 * (s.textStrip (16) - s.y (8));
    const int gainWidth =
        juce::jmin (s.x (136), knobRow.getWidth(), juce::jmax (1, knobRow.getHeight() - readoutReach));
    gain.setBounds (knobRow.getX() + (knobRow.getWidth() - gainWidth) / 2, knobRow.getY(), gainWidth,
                    knobRow.getHeight());
    // Moving it down lets the read-out overlap the top of the frequency row by 8 units, which the
    // captions there must leave free.
    gainReadoutArea = gain.getBounds().removeFromBottom (s.textStrip (16)).translated (0, s.y (8));

    // The caption space at the top of the row stays free for the painted
    // FREQ and BAND captions.
    const int captionSpace = s.textStrip (14) + s.y (4);
    auto frequencyCell = freqRow.removeFromLeft (freqRow.getWidth() / 2);
    for (auto* knob : { &frequency, &bandwidth })
    {
        // removeFromLeft() has already taken the left half out of freqRow, so what is left of it
        // is the bandwidth cell.
        const auto cell = knob == &frequency ? frequencyCell : freqRow;
        knob->setBounds (cell.withTrimmedTop (captionSpace).reduced (s.x (4), s.y (4)));
        // The box as wide as its knob and one readable line high where the
        // design box is smaller, so that it shows the whole value.
        const int boxWidth = juce::jmax (1, s.x (72), juce::jmin (knob->getWidth(), 60));
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, boxWidth, juce::jmax (kValueBoxLowest, s.y (18)));
    }

    midSide.setBounds (midSideRow.reduced (s.x (6), s.y (4)));
    offset.setBounds (wheelRow.reduced (s.x (8), s.y (2)));
}

// Reads the controls, not the parameters, so the text agrees with what the panel shows. An amount
// of 0.25 reads "3.00 dB" with BOOST on and "-3.75 dB" with it off. The factors must match
// gainScaleEnd() and the descriptions set in the constructor.
juce::String BandPanel::gainReadout() const
{
    const double amount = gain.getValue();
    if (! hasBoost)
        return juce::String (amount * 12.0, 2) + " dB ripple";
    return juce::String (amount * (boost.getToggleState() ? 12.0 : -15.0), 2) + " dB";
}

// hasBoost is tested because a band without the switch has its BOOST key off as well, yet its
// scale runs upwards.
juce::String BandPanel::gainScaleEnd() const
{
    return hasBoost && ! boost.getToggleState() ? "-15" : "+12";
}

void BandPanel::paint (juce::Graphics& g)
{
    const DesignScale s (getWidth(), getHeight(), kDesignWidth, kDesignHeight);
    const auto bounds = getLocalBounds();

    if (auto* rack = dynamic_cast<RackLookAndFeel*> (&getLookAndFeel()))
    {
        const auto plate = bounds.toFloat();
        rack->paintSteel (g, plate, 10.0f);
        // Rivets scale with the plate, like everything on it.
        const float d = 9.0f * std::min (s.sx, s.sy);
        paintCornerRivet (*rack, g, *this, { (float) s.x (12), (float) s.y (12) }, d, plate, 10.0f);
        paintCornerRivet (*rack, g, *this, { (float) -s.x (12), (float) -s.y (12) }, d, plate, 10.0f);
    }

    // Title, with a shadow one design unit down and right.
    const auto titleArea = bounds.withHeight (juce::jmin (bounds.getHeight(), s.textStrip (28))).toFloat();
    const auto centred = juce::Justification::centred;
    g.setFont (makeFont (readableHeight (s.text (16.0f))));
    // The first font is for measuring, the second for drawing at the height found. A height of 0
    // leaves the title out.
    if (const float titleHeight = legendHeight (g, title, titleArea); titleHeight > 0.0f)
    {
        g.setFont (makeFont (titleHeight));
        if (auto* rack = dynamic_cast<RackLookAndFeel*> (&getLookAndFeel()))
            rack->drawPlateText (g, title, titleArea, centred, palette::brightInk,
                                 { (float) s.x (1), (float) s.y (1) });
    }

    const auto legend = [&] (const juce::String& text, juce::Rectangle<int> area, juce::Justification justification,
                             juce::Colour ink) { drawLegend (g, *this, text, area.toFloat(), justification, ink); };
    // Measuring and drawing below start from the font last set on g, so each group of texts calls
    // useFont first.
    const auto useFont = [&] (float design) { g.setFont (makeFont (readableHeight (s.text (design)))); };

    useFont (11.0f);
    // The slider's popup answers to the mouse, so keyboard users get the value here. DragSlider
    // repaints its parent on a change of focus, which keeps the caption current.
    const auto caption = midSide.hasKeyboardFocus (false)
                             ? "M/S WEIGHT  " + midSide.getTextFromValue (midSide.getValue())
                             : juce::String ("M/S WEIGHT");
    legend (caption, midSideCaptionArea, centred, palette::ink);

    useFont (9.5f);
    const int third = midSideScaleArea.getWidth() / 3;
    legend ("MID", midSideScaleArea.withWidth (third), juce::Justification::centredLeft, palette::ink);
    legend ("BOTH", midSideScaleArea, centred, palette::ink);
    legend ("SIDE", midSideScaleArea.withTrimmedLeft (midSideScaleArea.getWidth() - third),
            juce::Justification::centredRight, palette::ink);

    useFont (11.0f);
    legend ("OFFSET  " + juce::String (offset.getValue(), 2) + " oct", offsetReadoutArea, centred, palette::ink);
    const auto readout = gainReadout();
    legend (readout, gainReadoutArea, centred, kReadoutInk);
    // Rebuilds the box the read-out fills, for the collision test below. Text, area and
    // justification must equal those of the draw call, and the 11 unit font must still be set.
    const auto readoutBounds =
        legendBounds (g.getCurrentFont().withHeight (legendHeight (g, readout, gainReadoutArea.toFloat())), readout,
                      gainReadoutArea.toFloat(), centred);

    // The scale ends give way to the read-out: a small plate shows the value
    // and leaves its range out.
    useFont (9.0f);
    const auto scaleEnd = [&] (const juce::String& text, juce::Rectangle<int> area, juce::Justification justification)
    {
        const auto font = g.getCurrentFont().withHeight (legendHeight (g, text, area.toFloat()));
        // Two pixels of air are required: with the read-out starting at x = 100, a figure ending
        // at 97 is drawn and one ending at 99 is dropped.
        if (! legendBounds (font, text, area.toFloat(), justification).expanded (2.0f, 0.0f).intersects (readoutBounds))
            legend (text, area, justification, palette::quietInk);
    };
    scaleEnd ("0", gainReadoutArea.withWidth (juce::jmax (s.x (18), gainReadoutArea.getWidth() / 4)),
              juce::Justification::centredLeft);
    const int endWidth = juce::jmax (s.x (28), gainReadoutArea.getWidth() / 3);
    scaleEnd (gainScaleEnd(), gainReadoutArea.withTrimmedLeft (gainReadoutArea.getWidth() - endWidth),
              juce::Justification::centredRight);

    useFont (10.0f);
    const auto captionAbove = [&s] (const juce::Component& knob)
    {
        // At design size the knob starts 22 pixels down its row. The caption and its gap take the
        // lower 14, and the 8 above them belong to the gain read-out.
        const auto knobArea = knob.getBounds();
        const int height = s.textStrip (13);
        return juce::Rectangle<int> (knobArea.getX(), knobArea.getY() - height - 1, knobArea.getWidth(), height);
    };
    // A caption too long for its knob keeps its name and leaves the range out.
    const auto captionWithRange = [&] (const juce::String& name, const juce::String& range, juce::Rectangle<int> area)
    {
        const auto full = name + "   " + range;
        legend (legendHeight (g, full, area.toFloat()) > 0.0f ? full : name, area, centred, palette::quietInk);
    };
    captionWithRange ("FREQ", freqRangeText, captionAbove (frequency));
    captionWithRange ("BAND", bandwidthRangeText, captionAbove (bandwidth));
}
} // namespace qlx
