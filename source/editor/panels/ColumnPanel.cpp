/*
 * Builds one of two side columns from a list of parameter specs, chosen once by isInput. The
 * constructor fills the knobs, attachments, names and range texts in list order, and resized()
 * adds one label rectangle per knob in that same order, so one index serves them all. paint()
 * walks the label rectangles and looks up the texts by that index. The knobs follow their
 * parameters through attachments, while the two slope keys only write to theirs.
 */
#include "editor/panels/ColumnPanel.h"

#include "editor/Fonts.h"
#include "editor/ParameterGesture.h"
#include "editor/look/CornerRivet.h"
#include "editor/look/Legend.h"
#include "editor/look/RackLookAndFeel.h"
#include "editor/panels/ControlNames.h"
#include "editor/panels/DesignScale.h"
#include "editor/panels/KnobStyle.h"
#include "engine/ColumnSpecs.h"
#include "plugin/PluginProcessor.h"

#include <cmath>

namespace qlx
{
namespace
{
constexpr float kDesignWidth = 150.0f;
constexpr float kDesignHeight = 504.0f;
} // namespace

ColumnPanel::ColumnPanel (DovraneProcessor& owner, bool inputColumn) : processor (owner), isInput (inputColumn)
{
    // The two lists differ in length, so a plain pointer stands for either and controlCount() is
    // the only bound on it.
    const auto* controls = isInput ? kInputColumnKnobs.data() : kOutputColumnKnobs.data();

    for (int i = 0; i < controlCount(); ++i)
    {
        const auto& control = *controls[i];
        auto& knob = knobs[(std::size_t) i];
        addAndMakeVisible (knob);
        makeRotaryKnob (knob, this, true);
        knob.boundParameter = processor.parameters.getParameter (control.id);
        // The attachment refers to the knob, which keeps its address because knobs is a fixed
        // array. The array is declared before the attachments and so outlives them.
        attachments.push_back (std::make_unique<SliderAttachment> (processor.parameters, control.id, knob));
        const auto range = rangeCaption (control);
        nameControl (knob, control.name, range);
        knob.setExplicitFocusOrder (i + 1);
        names.emplace_back (control.name);
        rangeTexts.push_back (range);
    }

    const juce::String filter = isInput ? "HPF" : "LPF";
    addAndMakeVisible (smooth);
    addAndMakeVisible (steep);
    // Both keys write to the one slope parameter, 0 for smooth and 1 for steep, so selecting one
    // deselects the other.
    smooth.onClick = [this] { setSlope (0.0f); };
    steep.onClick = [this] { setSlope (1.0f); };
    nameControl (smooth, filter + " SMOOTH", "One smooth shelf");
    nameControl (steep, filter + " STEEP", "Two shelves, a steeper slope");
    smooth.setExplicitFocusOrder (controlCount() + 1);
    steep.setExplicitFocusOrder (controlCount() + 2);
}

ColumnPanel::~ColumnPanel() = default;

const char* ColumnPanel::slopeParameterId() const noexcept
{
    return isInput ? kHighPassSteepSpec.id : kLowPassSteepSpec.id;
}

// The value is in the normalised 0 to 1 range. An identifier the processor does not know makes the
// click do nothing.
void ColumnPanel::setSlope (float normalised)
{
    if (auto* parameter = processor.parameters.getParameter (slopeParameterId()))
        setAsGesture (*parameter, normalised);
}

void ColumnPanel::resized()
{
    const DesignScale s (getWidth(), getHeight(), kDesignWidth, kDesignHeight);
    auto area = getLocalBounds().reduced (s.x (6), s.y (6));
    const int slots = controlCount() + 1; // one per control and one for the keys

    // resized() runs many times. Without this the list would grow on each run, and paint() would
    // index names past its end.
    labelAreas.clear();
    for (int i = 0; i < controlCount(); ++i)
    {
        // Dividing by the slots still to come spreads the rounding. At design size 492 pixels in
        // five slots give 98, 98, 98 and 99, with 99 left for the keys.
        auto slot = area.removeFromTop (area.getHeight() / (slots - i));
        // The label may take no more than half of the slot, so the knob keeps at least as much on
        // a small plate.
        labelAreas.push_back (slot.removeFromTop (juce::jmin (s.textStrip (28), slot.getHeight() / 2)));

        auto& knob = knobs[(std::size_t) i];
        const auto knobArea = slot.reduced (s.x (4), s.y (4));
        knob.setBounds (knobArea);

        const int boxHeight = juce::jmax (kValueBoxLowest, s.y (18));
        // A box as tall as the whole knob area would leave nothing to turn, so the box goes first.
        // DragSlider then opens its separate entry box for typed values.
        if (knobArea.getHeight() > boxHeight)
            knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, juce::jmax (1, knobArea.getWidth() - s.x (4)),
                                  boxHeight);
        else
            knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    }

    // Keys at least 12 pixels high, enough for a readable letter.
    auto keys = area.removeFromBottom (juce::jmin (juce::jmax (s.y (36), 12 + 2 * s.y (2)), area.getHeight()))
                    .reduced (0, s.y (2));
    // The keys sit at the bottom of the last slot, which leaves the space above them for the
    // CHARACTER caption. STEEP takes what SMOOTH leaves, including an odd pixel.
    smooth.setBounds (keys.removeFromLeft (keys.getWidth() / 2).reduced (s.x (2), 0));
    steep.setBounds (keys.reduced (s.x (2), 0));
}

void ColumnPanel::paint (juce::Graphics& g)
{
    const DesignScale s (getWidth(), getHeight(), kDesignWidth, kDesignHeight);
    const auto bounds = getLocalBounds();

    if (auto* rack = dynamic_cast<RackLookAndFeel*> (&getLookAndFeel()))
    {
        const auto plate = bounds.reduced (2).toFloat();
        rack->paintSteel (g, plate, 8.0f);
        // Rivets scale with the plate, so that at small sizes they stay in
        // the corners instead of covering the first knob.
        const float d = 8.0f * std::min (s.sx, s.sy);
        paintCornerRivet (*rack, g, *this, { (float) s.x (10), (float) s.y (10) }, d, plate, 8.0f);
        paintCornerRivet (*rack, g, *this, { (float) -s.x (10), (float) -s.y (10) }, d, plate, 8.0f);
    }

    for (std::size_t i = 0; i < labelAreas.size(); ++i)
    {
        const auto strip = labelAreas[i].toFloat();
        if (strip.isEmpty())
            continue;

        // The name in the top three fifths and the range below it; where the
        // strip holds one readable line only, the name takes all of it and
        // the range is left out.
        const float nameHeight = 0.46f * strip.getHeight();
        const float rangeHeight = 0.75f * nameHeight;
        auto rest = strip;
        // Both lines must fit at readable size. A strip of 28 splits into 16.8 for a name of 12.88
        // and 11.2 for a range of 9.66.
        const bool withRange = strip.getHeight() * 0.4f >= readableHeight (rangeHeight) &&
                               strip.getHeight() * 0.6f >= readableHeight (nameHeight);
        // Taking the name's part shrinks rest to the range's part. Without a range rest stays
        // whole, but it is not drawn.
        const auto nameArea = withRange ? rest.removeFromTop (strip.getHeight() * 0.6f) : strip;
        // The cap follows the smaller scale, so a plate stretched in height alone does not get
        // names too tall for its width.
        g.setFont (makeFont (readableHeight (juce::jmin (nameHeight, s.text (13.0f)))));
        drawLegend (g, *this, names[i], nameArea, juce::Justification::centred, palette::brightInk);

        if (withRange && rest.getHeight() > 4.0f)
        {
            g.setFont (makeFont (readableHeight (rangeHeight)));
            drawLegend (g, *this, rangeTexts[i], rest, juce::Justification::centred, palette::quietInk);
        }
    }

    // Until resized() has run the keys have no bounds to place the caption by.
    if (! labelAreas.empty())
    {
        const auto key = smooth.getBounds().toFloat();
        const float height = (float) s.textStrip (14);
        // Placed from the SMOOTH key upwards: at design size the key starts at 464, so the strip
        // starts at 464 - 14 - 2 = 448.
        const juce::Rectangle<float> strip (key.getX(), key.getY() - height - 2.0f * s.sy, key.getWidth(), height);
        g.setFont (makeFont (readableHeight (s.text (11.0f))));
        drawLegend (g, *this, "CHARACTER", strip, juce::Justification::centred, palette::quietInk);
    }
}
} // namespace qlx
