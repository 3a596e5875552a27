/*
 * Builds the band and column panels on a real processor and checks them from several sides:
 * controls and parameters move each other, switches write in single gestures, and readouts, pixel
 * layout, accessible names and painted plates come out as expected. The band tests start from
 * kBands, whose order gives each panel its band index, and makeBand() turns an entry into a panel.
 * The fixture resets the shared gesture preferences before every test, because what a modified
 * click does depends on them. The editor and its timer do not run here, so buttons that the timer
 * lights stay dark.
 */
#include "ControlDriving.h"

#include "editor/look/RackLookAndFeel.h"
#include "editor/panels/BandPanel.h"
#include "editor/panels/ColumnPanel.h"
#include "editor/panels/ControlNames.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace driving;

namespace
{
struct BandSpec
{
    // Put before a parameter's own name: "low." and "amount" give "low.amount".
    const char* prefix;
    const char* title;
    // Whether the panel shows BOOST and CUT. It also decides which gain texts a band is expected
    // to have.
    bool hasBoost;
};

// The four bands as the front panel creates them, in its order.
const BandSpec kBands[] = {
    { "low.", "LOW", true },
    { "contour.", "CONTOUR", false },
    { "mid.", "MID", true },
    { "high.", "HIGH", true },
};

// The band index is the entry's distance from the start of kBands, so kBands[2] gives 2.
// `declared` must therefore refer to an element of that array; a copy of one would yield a
// meaningless index. Loops over the table take their entries by reference for this reason.
std::unique_ptr<qlx::BandPanel> makeBand (DovraneProcessor& processor, const BandSpec& declared)
{
    return std::make_unique<qlx::BandPanel> (processor, (std::size_t) (&declared - kBands));
}

class PanelsTest : public ::testing::Test
{
protected:
    // The preferences are shared by the whole process. This body runs after the members are built,
    // so prefsGuard already exists when they are overwritten.
    PanelsTest() { qlx::GesturePrefs::current() = qlx::GesturePrefs(); }

    // The id must exist, since getParameter() returns null for an unknown one and the result is
    // dereferenced.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.parameters.getParameter (id); }

    // Declared first, so it is built before the processor and destroyed after it.
    PrefsGuard prefsGuard;
    DovraneProcessor processor;
};

// Each control, driven by its reset gesture, acts on its own parameter, and
// the parameter moves the control back (the attachment).
void expectBoundTo (qlx::DragSlider& control, juce::RangedAudioParameter& expected)
{
    SCOPED_TRACE (expected.getParameterID());
    // Compares addresses, so a control bound to another parameter with equal values fails as well.
    // The checks below would mean nothing then, and the assertion leaves the helper.
    ASSERT_EQ (control.boundParameter, &expected);

    // The control has no parent layout to rely on here, and a click needs an area to land in.
    control.setSize (120, 120);
    expected.setValueNotifyingHost (0.3f);
    // The control's travel must follow the parameter's own scaling: a normalised 0.3 has to lie at
    // 0.3 of the slider's length whatever the range or skew. The tolerance takes up the rounding
    // between float and double.
    EXPECT_NEAR (control.valueToProportionOfLength (control.getValue()), 0.3, 1.0e-5);

    click (control, kLeft | kCommand); // the default reset gesture
    EXPECT_FLOAT_EQ (expected.getValue(), expected.getDefaultValue());
}
} // namespace

TEST_F (PanelsTest, BandControlsActOnTheirBandsParameters)
{
    // One processor serves all four bands, so a panel bound to a neighbour's parameter is caught
    // by its id.
    for (const auto& declared : kBands)
    {
        auto panel = makeBand (processor, declared);
        const juce::String prefix = declared.prefix;
        expectBoundTo (panel->gain, parameter (prefix + "amount"));
        expectBoundTo (panel->frequency, parameter (prefix + "freq_hz"));
        expectBoundTo (panel->bandwidth, parameter (prefix + "bandwidth"));
        expectBoundTo (panel->midSide, parameter (prefix + "ms_pct"));
        expectBoundTo (panel->offset, parameter (prefix + "offset_oct"));
        // Both buttons exist as members in every band. Having a parent is what tells whether the
        // panel really holds them.
        EXPECT_EQ (panel->boost.getParentComponent() != nullptr, declared.hasBoost);
        EXPECT_EQ (panel->cut.getParentComponent() != nullptr, declared.hasBoost);
        // The offset carries the thumbwheel mark and the mid/side slider does not, although both
        // are sliders of the same kind.
        EXPECT_TRUE ((bool) panel->offset.getProperties()[RackLookAndFeel::thumbwheel]);
        EXPECT_FALSE ((bool) panel->midSide.getProperties()[RackLookAndFeel::thumbwheel]);
    }
}

TEST_F (PanelsTest, ColumnKnobsActOnTheirParameters)
{
    qlx::ColumnPanel input (processor, true);
    qlx::ColumnPanel output (processor, false);
    // The ids stand in the order of the knobs, which is from top to bottom on the panel.
    const char* const inputIds[] = { "input.gain_db", "input.transformer_pct", "hpf.position" };
    const char* const outputIds[] = { "drive.amount_pct", "drive.focus_pct", "output.gain_db", "lpf.position" };

    for (std::size_t i = 0; i < 3; ++i)
        expectBoundTo (input.knobs[i], parameter (inputIds[i]));
    for (std::size_t i = 0; i < 4; ++i)
        expectBoundTo (output.knobs[i], parameter (outputIds[i]));
    // Both kinds of column have the same array of knobs. The input uses three, so the fourth must
    // stay off the panel.
    EXPECT_EQ (input.knobs[3].getParentComponent(), nullptr);
}

TEST_F (PanelsTest, CutSetsTheBoostSwitchOffInOneGestureAndBoostToggles)
{
    auto panel = makeBand (processor, kBands[2]); // MID
    // Without a layout the buttons would have no area to be clicked in.
    panel->setBounds (0, 0, 329, 488);
    auto& boost = parameter ("mid.boost");
    // The switch has to start on, or the first click on CUT would show no change.
    ASSERT_FLOAT_EQ (boost.getValue(), 1.0f);
    GestureCounter gestures (boost);

    click (panel->cut);
    EXPECT_FLOAT_EQ (boost.getValue(), 0.0f);
    EXPECT_FALSE (panel->cut.getToggleState()) << "CUT is lit by the editor's timer, not by its own click";
    EXPECT_FALSE (panel->boost.getToggleState());
    // Counted after a single click: one begin and one end, so a host records it as one move.
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);

    // CUT sets the switch off and does not toggle it; a second click leaves it at 0.
    click (panel->cut);
    EXPECT_FLOAT_EQ (boost.getValue(), 0.0f);

    // BOOST toggles: from off to on with this click, and back to off with the next.
    click (panel->boost);
    EXPECT_FLOAT_EQ (boost.getValue(), 1.0f);
    EXPECT_TRUE (panel->boost.getToggleState());
    click (panel->boost);
    EXPECT_FLOAT_EQ (boost.getValue(), 0.0f);
}

TEST_F (PanelsTest, SmoothAndSteepSetTheSlopeInOneGestureEach)
{
    // The input column works the high-pass slope and the output column the low-pass one.
    for (const bool isInput : { true, false })
    {
        qlx::ColumnPanel column (processor, isInput);
        column.setBounds (0, 0, 150, 504);
        auto& slope = parameter (isInput ? "hpf.steep" : "lpf.steep");
        SCOPED_TRACE (slope.getParameterID());
        GestureCounter gestures (slope);

        click (column.steep);
        EXPECT_FLOAT_EQ (slope.getValue(), 1.0f);
        // A second click on the same button must keep the slope steep. It still counts as a
        // gesture, which makes three for the three clicks.
        click (column.steep);
        EXPECT_FLOAT_EQ (slope.getValue(), 1.0f);
        click (column.smooth);
        EXPECT_FLOAT_EQ (slope.getValue(), 0.0f);
        EXPECT_EQ (gestures.begins, 3);
        EXPECT_EQ (gestures.ends, 3);
        // Neither button lights itself. One that toggled on its own would leave SMOOTH on after
        // its single click.
        EXPECT_FALSE (column.steep.getToggleState());
        EXPECT_FALSE (column.smooth.getToggleState());
    }
}

namespace
{
struct ReadoutCase
{
    // Index into kBands.
    int band;
    // The normalised parameter value, 0 to 1, and not decibels.
    float amount;
    bool boostOn;
    const char* readout;
    const char* scaleEnd;
};

// The amount scales to 12 dB when boosting and to 15 dB when cutting: 0.25 * 12 gives 3.00 and
// 0.25 * 15 gives 3.75 with a minus. The contour band reads as ripple on the 12 dB scale in both
// of its cases, whatever the flag says.
const ReadoutCase kReadouts[] = {
    { 0, 0.25f, true, "3.00 dB", "+12" },       { 0, 0.25f, false, "-3.75 dB", "-15" },
    { 3, 1.0f, false, "-15.00 dB", "-15" },     { 1, 0.25f, false, "3.00 dB ripple", "+12" },
    { 1, 0.5f, true, "6.00 dB ripple", "+12" },
};
} // namespace

TEST_F (PanelsTest, GainReadoutFollowsTheBoostSwitch)
{
    for (const auto& c : kReadouts)
    {
        const auto& declared = kBands[c.band];
        SCOPED_TRACE (declared.title);
        auto panel = makeBand (processor, declared);
        parameter (juce::String (declared.prefix) + "amount").setValueNotifyingHost (c.amount);
        // For the contour band the case's flag is not applied.
        if (declared.hasBoost)
            parameter (juce::String (declared.prefix) + "boost").setValueNotifyingHost (c.boostOn ? 1.0f : 0.0f);
        EXPECT_EQ (panel->gainReadout(), c.readout);
        EXPECT_EQ (panel->gainScaleEnd(), c.scaleEnd);
    }
}

namespace
{
using Bounds = juce::Rectangle<int>;

// The bounds expected of each control at one panel size, in panel coordinates as x, y, width,
// height.
struct BandLayoutCase
{
    int width;
    int height;
    Bounds gain, boost, cut, frequency, bandwidth, midSide, offset;
};

// Worked out by hand from the 329 x 488 design. At 247 x 366 (a band at 75 %)
// the scales are 0.75076 and 0.75: 10 -> 8 (x) and 7.5 -> 8 (y), 24 -> 18,
// 118 -> 88.5 -> 88, 14 + 4 -> 10.5 -> 10 plus 3, 70 -> 53, 136 -> 102,
// 6 -> 5, 8 -> 6, 4 -> 3, 2 -> 2 (x) and 1.5 -> 2 (y).
const BandLayoutCase kBandLayouts[] = {
    { 329,
      488,
      { 61, 34, 136, 222 },
      { 251, 36, 66, 24 },
      { 251, 64, 66, 24 },
      { 14, 278, 146, 92 },
      { 168, 278, 147, 92 },
      { 16, 394, 297, 20 },
      { 18, 452, 293, 24 } },
    { 247,
      366,
      { 46, 26, 102, 166 },
      { 188, 28, 49, 17 },
      { 188, 49, 49, 17 },
      { 11, 208, 109, 69 },
      { 126, 208, 110, 69 },
      { 13, 295, 221, 15 },
      { 14, 339, 219, 17 } },
};
} // namespace

TEST_F (PanelsTest, BandLayoutScalesTheDesignToTheBounds)
{
    auto panel = makeBand (processor, kBands[0]);
    for (const auto& c : kBandLayouts)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        // The same panel goes through all sizes, so each layout must come from the new bounds
        // alone and not build on the last one.
        panel->setSize (c.width, c.height);
        EXPECT_EQ (panel->gain.getBounds(), c.gain);
        EXPECT_EQ (panel->boost.getBounds(), c.boost);
        EXPECT_EQ (panel->cut.getBounds(), c.cut);
        EXPECT_EQ (panel->frequency.getBounds(), c.frequency);
        EXPECT_EQ (panel->bandwidth.getBounds(), c.bandwidth);
        EXPECT_EQ (panel->midSide.getBounds(), c.midSide);
        EXPECT_EQ (panel->offset.getBounds(), c.offset);
    }

    // Back to the design size, for which the text box sizes below are given.
    panel->setSize (329, 488);
    EXPECT_EQ (panel->frequency.getTextBoxWidth(), 72);
    EXPECT_EQ (panel->frequency.getTextBoxHeight(), 18);
    EXPECT_EQ (panel->gain.getTextBoxPosition(), juce::Slider::NoTextBox);

    // The contour band has no key column: its gain knob is centred in the
    // whole row, (309 - 136) / 2 = 86 from the margin.
    auto contour = makeBand (processor, kBands[1]);
    contour->setSize (329, 488);
    // The margin of 10 comes on top of the 86, so x is 96. Height, width and y are those of the
    // other bands.
    EXPECT_EQ (contour->gain.getBounds(), Bounds (96, 34, 136, 222));
}

TEST_F (PanelsTest, ColumnLayoutDividesTheDesignIntoSlots)
{
    // 150 x 504 less a margin of 6: 138 x 492, cut into 4 or 5 slots; each
    // slot leaves a 28-high label strip and insets its knob by 4.
    qlx::ColumnPanel input (processor, true);
    // Four slots of 492 / 4 = 123. The first knob starts at 6 + 28 + 4 = 38 and is 123 - 28 - 8 =
    // 87 high, and each further one lies 123 lower. SMOOTH and STEEP share the foot of the panel,
    // 4 pixels apart.
    input.setSize (150, 504);
    EXPECT_EQ (input.knobs[0].getBounds(), Bounds (10, 38, 130, 87));
    EXPECT_EQ (input.knobs[1].getBounds(), Bounds (10, 161, 130, 87));
    EXPECT_EQ (input.knobs[2].getBounds(), Bounds (10, 284, 130, 87));
    EXPECT_EQ (input.smooth.getBounds(), Bounds (8, 464, 65, 32));
    EXPECT_EQ (input.steep.getBounds(), Bounds (77, 464, 65, 32));
    EXPECT_EQ (input.knobs[0].getTextBoxWidth(), 126);
    EXPECT_EQ (input.knobs[0].getTextBoxHeight(), 18);

    qlx::ColumnPanel output (processor, false);
    // 492 does not divide evenly by 5. The first three slots are 98 high, which leaves 198 for the
    // last two, so the fourth gets 99 and its knob is 63 high instead of 62.
    output.setSize (150, 504);
    EXPECT_EQ (output.knobs[0].getBounds(), Bounds (10, 38, 130, 62));
    EXPECT_EQ (output.knobs[1].getBounds(), Bounds (10, 136, 130, 62));
    EXPECT_EQ (output.knobs[2].getBounds(), Bounds (10, 234, 130, 62));
    EXPECT_EQ (output.knobs[3].getBounds(), Bounds (10, 332, 130, 63));
    EXPECT_EQ (output.smooth.getBounds(), Bounds (8, 464, 65, 32));
    EXPECT_EQ (output.steep.getBounds(), Bounds (77, 464, 65, 32));

    // So short that a knob is no taller than its text box would be.
    output.setSize (150, 5);
    EXPECT_EQ (output.knobs[0].getTextBoxPosition(), juce::Slider::NoTextBox);
}

namespace
{
using Names = std::map<juce::String, juce::String>; // accessible title -> description

// What a screen reader finds: the panel goes on the desktop so that its
// controls have accessibility handlers.
Names focusableControls (juce::Component& panel)
{
    // Lays the controls out before they are visited. The column panels take this band size too, as
    // only their names matter here.
    panel.setSize (329, 488);
    panel.addToDesktop (0);
    Names found;
    forEachComponent (panel,
                      [&found, &panel] (juce::Component& c)
                      {
                          // forEachComponent() also visits the panel itself, which is no control.
                          // A control without a parent is one that this panel does not use.
                          if (&c == &panel || ! c.getWantsKeyboardFocus() || c.getParentComponent() == nullptr)
                              return;
                          auto* handler = c.getAccessibilityHandler();
                          // The assertion returns from the lambda only, and works there because
                          // the lambda returns nothing. The other controls are still visited.
                          ASSERT_NE (handler, nullptr);
                          if (handler->isIgnored())
                              return; // a knob's text box: screen readers hear the knob
                          const auto title = handler->getTitle();
                          const auto description = handler->getDescription();
                          // Keyed by title, so the controls of one panel need titles that differ.
                          // The order in which they are visited does not matter.
                          found[title] = description;
                          if (auto* tooltip = dynamic_cast<juce::SettableTooltipClient*> (&c))
                          {
                              // The tooltip is the title and the description joined by a full
                              // stop, so sighted users and screen readers get the same words.
                              EXPECT_EQ (tooltip->getTooltip(), title + ". " + description);
                          }
                      });
    // Taken off before returning, because the caller owns the panel and goes on to destroy it.
    panel.removeFromDesktop();
    return found;
}

// The expected names of one band: seven entries with BOOST and CUT, five without. The flag also
// changes the description of the gain knob, which is a ripple in a band without the switch.
Names bandNames (const juce::String& title, const juce::String& freq, const juce::String& bandwidth, bool hasBoost)
{
    Names names{
        { title + " GAIN", hasBoost ? "Amount, 0 to +12 dB boost or 0 to -15 dB cut" : "Ripple, 0 to +12 dB" },
        { title + " FREQ", freq },
        { title + " BANDWIDTH", bandwidth },
        { title + " MID/SIDE", "MID, BOTH or SIDE" },
        { title + " OFFSET", "-2 to +2 octaves" },
    };
    if (hasBoost)
    {
        names[title + " BOOST"] = "Select boost";
        names[title + " CUT"] = "Select cut";
    }
    return names;
}
} // namespace

TEST_F (PanelsTest, EveryFocusableControlCarriesItsTitleAndDescription)
{
    // In the order of kBands, since the loop below uses one index for both.
    const Names expectedBands[] = {
        bandNames ("LOW", "20 Hz - 200 Hz", "0.30 - 1.00", true),
        bandNames ("CONTOUR", "300 Hz - 2.0 kHz", "0.30 - 1.00", false),
        bandNames ("MID", "200 Hz - 5.0 kHz", "0.30 - 2.00", true),
        bandNames ("HIGH", "800 Hz - 22 kHz", "0.30 - 1.00", true),
    };
    for (std::size_t i = 0; i < 4; ++i)
    {
        auto panel = makeBand (processor, kBands[i]);
        // Whole maps are compared, so an extra focusable control fails just as a missing one does.
        EXPECT_EQ (focusableControls (*panel), expectedBands[i]) << kBands[i].title;
    }

    qlx::ColumnPanel input (processor, true);
    EXPECT_EQ (focusableControls (input), (Names{ { "INPUT", "-24 to +12 dB" },
                                                  { "XFORMER", "0 to 100 %" },
                                                  { "HPF", "OFF to 250 Hz" },
                                                  { "HPF SMOOTH", "One smooth shelf" },
                                                  { "HPF STEEP", "Two shelves, a steeper slope" } }));
    qlx::ColumnPanel output (processor, false);
    EXPECT_EQ (focusableControls (output), (Names{ { "DRIVE", "0 to 100 %" },
                                                   { "FOCUS", "-100 to +100 %" },
                                                   { "OUTPUT", "-24 to +12 dB" },
                                                   { "LPF", "20 kHz to OFF" },
                                                   { "LPF SMOOTH", "One smooth shelf" },
                                                   { "LPF STEEP", "Two shelves, a steeper slope" } }));
}

TEST (ControlNames, PitchMarks)
{
    // Below 1000 the mark is in whole hertz, so 999.4 reads "999 Hz". From 1000 up to 10000 it has
    // one decimal even when that is 0. From 10000 on the decimal appears only where it says
    // something: "10 kHz" but "12.5 kHz".
    const std::pair<float, const char*> cases[] = {
        { 20.0f, "20 Hz" },       { 200.0f, "200 Hz" },   { 999.4f, "999 Hz" },   { 1000.0f, "1.0 kHz" },
        { 2000.0f, "2.0 kHz" },   { 5000.0f, "5.0 kHz" }, { 9900.0f, "9.9 kHz" }, { 10000.0f, "10 kHz" },
        { 12500.0f, "12.5 kHz" }, { 22000.0f, "22 kHz" },
    };
    for (const auto& [hz, text] : cases)
        EXPECT_EQ (qlx::pitchMark (hz), text) << hz;
}

TEST (ControlNames, NamingAButtonGivesItATooltipAndFocus)
{
    juce::TextButton key ("X");
    juce::Label label;
    qlx::nameControl (key, "POWER", "Switch the processing on or off");
    qlx::nameControl (label, "CHANNEL", "The variation channel");
    EXPECT_EQ (key.getName(), "POWER");
    EXPECT_EQ (key.getTitle(), "POWER");
    EXPECT_EQ (key.getDescription(), "Switch the processing on or off");
    EXPECT_EQ (key.getTooltip(), "POWER. Switch the processing on or off");
    EXPECT_TRUE (key.getWantsKeyboardFocus());
    // The text drawn on the key stays as it was; only the name, title, description and tooltip are
    // set.
    EXPECT_EQ (key.getButtonText(), "X");
    EXPECT_TRUE (label.getWantsKeyboardFocus());
    EXPECT_EQ (label.getTitle(), "CHANNEL");
}

// At every window scale the plates' brass rivets stay clear of the controls
// on them.
TEST_F (PanelsTest, RivetsCoverNoControlAtAnyScale)
{
    // Declared before the panels so that it outlives them.
    RackLookAndFeel look;
    auto band = makeBand (processor, kBands[0]);
    qlx::ColumnPanel column (processor, false);
    // The dark brown rim of a rivet (0xff3a2812), a colour nothing else on
    // the plates uses: the steel is bluish and its texts light.
    const auto brass = [] (juce::Colour c)
    {
        // A range and not one exact colour, so that rim pixels blended with their surroundings
        // count too. The rim itself is red 58, green 40, blue 18 and passes each condition: 58
        // lies within 35 to 100, 18 is under 40, 58 is above 18 + 20, and 40 is below 58.
        return c.getRed() >= 35 && c.getRed() <= 100 && c.getBlue() < 40 && c.getRed() > c.getBlue() + 20 &&
               c.getGreen() < c.getRed();
    };
    for (juce::Component* plate :
         { static_cast<juce::Component*> (band.get()), static_cast<juce::Component*> (&column) })
    {
        plate->setLookAndFeel (&look);
        // The plates' sizes in the window at 100, 50 and 25 %.
        const bool isBand = plate == band.get();
        for (const float scale : { 1.0f, 0.5f, 0.25f })
        {
            // Rounded to whole pixels: at 25 % the column is 37.5 wide, which becomes 38, and 126
            // high.
            plate->setSize (juce::roundToInt ((isBand ? 329.0f : 150.0f) * scale),
                            juce::roundToInt ((isBand ? 488.0f : 504.0f) * scale));
            // The plate's own painting only, without its controls over it.
            juce::Image image (juce::Image::ARGB, plate->getWidth(), plate->getHeight(), true);
            {
                juce::Graphics g (image);
                plate->paint (g);
            }
            for (auto* control : plate->getChildren())
            {
                // A hidden control cannot be covered by a rivet.
                if (! control->isVisible())
                    continue;
                int covered = 0;
                // Cut to the plate, so that only pixels inside the picture are read. The control's
                // whole rectangle is searched, including corners that it may leave unpainted.
                const auto area = control->getBounds().getIntersection (plate->getLocalBounds());
                for (int y = area.getY(); y < area.getBottom(); ++y)
                    for (int x = area.getX(); x < area.getRight(); ++x)
                        covered += brass (image.getPixelAt (x, y)) ? 1 : 0;
                EXPECT_EQ (covered, 0) << control->getName() << " at " << scale;
            }
        }
        // A component does not own its look, so it is detached here while both still exist.
        plate->setLookAndFeel (nullptr);
    }
}
