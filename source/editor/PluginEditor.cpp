/*
 * Builds the plug-in's window from one set of controls and keeps it in step with the processor.
 * Parameter values reach the keys through followers set up once in the constructor, while meters,
 * texts, snapshot letters and preferences are read again on each timer tick. Sizes come from a
 * base layout 1680 wide whose height depends on which displays are open, multiplied by a
 * percentage. The tick stores fresh levels in the panels first and then compares the inputs of
 * each larger picture, so that a costly one is redrawn when its inputs differ. Teardown undoes the
 * links to the controls before the controls go.
 */
#include "editor/PluginEditor.h"

#include "editor/EditorControls.h"
#include "editor/Fonts.h"
#include "editor/PluginEditorParts.h"
#include "editor/look/FocusVisibility.h"
#include "editor/look/KeyText.h"
#include "editor/look/Legend.h"
#include "editor/look/Palette.h"
#include "editor/look/ValueBoxText.h"
#include "editor/menus/LetterMenu.h"
#include "plugin/GesturePrefs.h"
#include "plugin/PluginProcessor.h"

#include <cmath>
#include <string_view>

namespace
{
constexpr int kBaseWidth = 1680;

// n * percent / 100 in single precision, halves to even.
int scaledAt (float percent, int n) noexcept
{
    // Multiplies before dividing: 654 at 75 % is 490.5, which becomes 490. The halves go to even
    // under the default floating-point rounding mode, which nearbyint follows.
    return (int) std::nearbyint ((float) n * percent / 100.0f);
}

// Floor and ceiling of the meter pairs in dB for a meter range preference.
juce::Range<float> meterScale (qlx::MeterRange range)
{
    // Default and Wide leave the switch and share the return below it, which also catches a value
    // that matches no case.
    switch (range)
    {
        case qlx::MeterRange::Standard:
            return { -60.0f, 0.0f };
        case qlx::MeterRange::Normal:
            return { -54.0f, 6.0f };
        case qlx::MeterRange::Narrow:
            return { -36.0f, 4.0f };
        case qlx::MeterRange::Close:
            return { -18.0f, 2.0f };
        case qlx::MeterRange::Default:
        case qlx::MeterRange::Wide:
            break;
    }
    return { -72.0f, 8.0f };
}

// A number with a fixed count of decimals; a value that rounds to zero reads
// as zero, without a minus sign.
juce::String fixed (double value, int decimals)
{
    // Half a unit of the last decimal is the limit: with two decimals it is 0.005, so -0.004 reads
    // 0.00 and -0.006 reads -0.01.
    const double unit = std::pow (10.0, -decimals);
    return juce::String (std::abs (value) < 0.5 * unit ? 0.0 : value, decimals);
}

// The limit of 0.05 is half of the one decimal shown, so a tilt that would read 0.0 gives the bare
// word. The plus sign is added by hand, as String writes only a minus: 1.5 gives "TILT +1.5".
juce::String tiltText (float tilt)
{
    if (std::abs (tilt) < 0.05f)
        return "TILT";
    return tilt > 0.0f ? "TILT +" + juce::String (tilt, 1) : "TILT " + juce::String (tilt, 1);
}

// Adds the magnitudes of both peaks, so one sounding channel is enough to count as signal. The
// callers then show dashes in place of a correlation figure.
bool outputSilent (const MeterSnapshot& meters)
{
    return std::abs (meters.outputPeakLeft) + std::abs (meters.outputPeakRight) < 0.00001f;
}

// True when the components are the topmost children of their parent, in
// this order.
bool onTopInOrder (std::initializer_list<juce::Component*> components)
{
    // Reads the first component without a check, so the list must not be empty. The parent of the
    // first one stands for all of them.
    auto* parent = (*components.begin())->getParentComponent();
    if (parent == nullptr)
        return false;
    const auto& children = parent->getChildren();
    // A parent's last children are its topmost: with 40 children and 3 components the comparison
    // runs over indices 37 to 39.
    int index = children.size() - (int) components.size();
    if (index < 0)
        return false;
    for (auto* component : components)
        if (children[index++] != component)
            return false;
    return true;
}

// Raises the components in this order without taking the keyboard focus.
// Each tick asks for it; a component moved in the order is repainted, so
// components already on top in this order are left where they are.
void bringToFront (std::initializer_list<juce::Component*> components)
{
    if (onTopInOrder (components))
        return;
    // Each call lifts its component above the one before, so the last in the list ends on top.
    for (auto* component : components)
        component->toFront (false);
}

// Showing a state must not act like a click: without a notification the button's click action does
// not run, so a displayed value cannot be written back.
void setToggle (juce::Button& button, bool on)
{
    button.setToggleState (on, juce::dontSendNotification);
}

// Sets both keys from the one flag, so exactly one of the pair is lit.
void showSlope (qlx::ColumnPanel& column, bool steep)
{
    setToggle (column.smooth, ! steep);
    setToggle (column.steep, steep);
}

// The three monitor keys are exclusive; normal listening lights none.
void showMonitor (DovraneEditor::Parts& p, qlx::MonitorMode mode)
{
    setToggle (p.soloMid, mode == qlx::MonitorMode::mid);
    setToggle (p.soloSide, mode == qlx::MonitorMode::side);
    setToggle (p.delta, mode == qlx::MonitorMode::delta);
}

// Uses the same 0.05 limit as tiltText, so the key is lit exactly when its text carries a number.
// The short label is that number alone, "+1.5" from "TILT +1.5"; the bare "TILT" has no trailing
// space to cut at and would leave an empty label, hence the "T".
void showTilt (juce::TextButton& key, float tilt)
{
    const bool tilted = std::abs (tilt) >= 0.05f;
    key.setButtonText (tiltText (tilt));
    qlx::keytext::setShortLabel (key, tilted ? tiltText (tilt).fromFirstOccurrenceOf ("TILT ", false, false)
                                             : juce::String ("T"));
    setToggle (key, tilted);
}

// Text, short label and light change together, so the key reads the same in a small window as in a
// large one.
void showCorrection (juce::TextButton& key, bool corrected)
{
    key.setButtonText (corrected ? "ON" : "OFF");
    // The signs of a power switch: I on, O off.
    qlx::keytext::setShortLabel (key, corrected ? "I" : "O");
    setToggle (key, corrected);
}

// Sets all three keys on each call, so the key of the former mode goes dark as the new one lights.
void showGainMatchMode (qlx::GainMatchPanel& panel, qlx::GainMatchMode mode)
{
    setToggle (panel.integratedButton, mode == qlx::GainMatchMode::integrated);
    setToggle (panel.shortTermButton, mode == qlx::GainMatchMode::shortTerm);
    setToggle (panel.momentaryButton, mode == qlx::GainMatchMode::momentary);
}
} // namespace

DovraneEditor::DovraneEditor (DovraneProcessor& owner)
    : juce::AudioProcessorEditor (owner), processor (owner), parts (std::make_unique<Parts> (owner))
{
    processor.zoom.exchange (scalePercent);
    // Set before the controls are added, so they inherit it from the editor. The look is a member
    // of the parts, which is why the destructor has to detach it before they are destroyed.
    setLookAndFeel (&parts->look);
    addFrontPanel();
    wireMenus();

    // The value bubble appears while dragging and on hovering, for 2000 ms, and is a child of the
    // editor instead of a desktop window of its own.
    for (auto* knob : { &parts->variationKnob, &parts->monoKnob, &parts->widthKnob, &parts->tiltKnob })
        knob->setPopupDisplayEnabled (true, true, this, 2000);

    styleLabels();
    labelKeys();
    parts->wire (*this);
    // Each follower calls its show function once right here, so the keys already carry the
    // parameters' values when the window first appears.
    followParameters();
    parts->preset.setButtonText (processor.presetName);

    letterMenu = std::make_unique<LetterMenu> (this);
    // The listener is registered as a raw pointer on each letter and hears the letter's own mouse
    // events, not those of its children. The destructor removes it before the menu is deleted.
    for (auto& letter : parts->compare)
        letter.addMouseListener (letterMenu.get(), false);

    focusVisibility = std::make_unique<qlx::FocusVisibility> (*this, parts->look);
    tooltips = std::make_unique<juce::TooltipWindow> (this);

    setResizable (true, false);
    setResizeLimits (400, 160, 2400, 1400);
    layout();
    giveFocusOrder();
    applyPresentation();
}

// The result refers to the live controls, and its functions capture the parts by reference, so
// neither may be used after this editor is destroyed.
qlx::EditorControls DovraneEditor::controls()
{
    auto& p = *parts;
    // The menu's rows in order of its steps; a scale it does not offer takes
    // the last row.
    const auto rowOf = [] (int percent)
    {
        // The search stops at the last row even without a match, so the index stays within the
        // steps.
        int row = 0;
        while (row < (int) qlx::ScaleMenu::steps.size() - 1 && (int) qlx::ScaleMenu::steps[(size_t) row] != percent)
            ++row;
        return row;
    };
    return { p.fold,
             p.twinVu,
             p.scaleButton,
             p.preset,
             p.quality,
             p.autoGain,
             p.settings,
             p.compare[0],
             p.scaleMenu,
             [&p] { return p.scaleMenuOpen; },
             [&p, rowOf] (int percent)
             {
                 // The vertical middle of the row, in the menu's own coordinates: the top margin,
                 // one pitch for each row above, then half a row's height.
                 const int y = qlx::ScaleMenu::kMargin + qlx::ScaleMenu::kRowPitch * rowOf (percent) +
                               qlx::ScaleMenu::kRowHeight / 2;
                 return juce::Point<int> (p.scaleMenu.getWidth() / 2, y);
             },
             [&p, rowOf] (int percent)
             {
                 // Passes on the step of the row found, not the percentage asked for, so a scale
                 // that is not offered chooses the last step.
                 if (p.scaleMenu.onChoose)
                     p.scaleMenu.onChoose (qlx::ScaleMenu::steps[(size_t) rowOf (percent)]);
             } };
}

DovraneEditor::~DovraneEditor()
{
    // Closing the editor leaves nothing behind in the processor, whoever
    // deletes it. Hosts tell the processor first; JUCE 7 also forgot a
    // deleted editor by itself (a safe pointer), JUCE 8 keeps a plain pointer
    // and would hand the deleted editor out again (getActiveEditor) and refuse
    // to create a new one (createEditorIfNeeded).
    processor.editorBeingDeleted (this);
    tooltips.reset();
    // Holds references to the editor and to the look inside the parts, so it goes before both.
    focusVisibility.reset();
    // The letters keep a plain pointer to the menu; it is taken back while both still exist.
    if (letterMenu != nullptr)
        for (auto& letter : parts->compare)
            letter.removeMouseListener (letterMenu.get());
    setLookAndFeel (nullptr);
    letterMenu.reset();
    parts.reset();
    stopTimer();
}

void DovraneEditor::addFrontPanel()
{
    for (auto* component : parts->shownComponents)
        addAndMakeVisible (component);
    // Overlays are added after the shown components and stay hidden until opened. Later children
    // lie above earlier ones, so each shade comes just before the menu it belongs under.
    for (juce::Component* overlay : std::initializer_list<juce::Component*>{
             &parts->presetShade, &parts->presetViewport, &parts->gainMatchPanel, &parts->scaleShade, &parts->scaleMenu,
             &parts->oversamplingShade, &parts->oversamplingViewport })
        addChildComponent (overlay);
}

void DovraneEditor::wireMenus()
{
    // The false leaves ownership with the parts: the menu is a member there, and a viewport that
    // deleted it would free it twice. The preset list below is handed over in the same way.
    parts->oversamplingViewport.setViewedComponent (&parts->oversamplingMenu, false);
    parts->oversamplingViewport.setScrollBarsShown (true, false);
    parts->oversamplingMenu.setName ("Oversampling choices");

    parts->scaleMenu.setName ("Window size");

    parts->presetViewport.setViewedComponent (&parts->presetList, false);
    parts->presetViewport.setScrollBarsShown (true, false);
    parts->presetList.setName ("Preset choices");
    parts->presetList.setWantsKeyboardFocus (true);
}

void DovraneEditor::styleLabels()
{
    // The two readings get a font and centring here but keep the look's colours, unlike the
    // captions styled below.
    for (auto* reading : { &parts->balanceLabel, &parts->correlationLabel })
    {
        reading->setJustificationType (juce::Justification::centred);
        reading->setFont (qlx::makeFont (12.0f));
    }

    auto style = [] (juce::Label& label, float height)
    {
        label.setJustificationType (juce::Justification::centred);
        label.setFont (qlx::makeFont (height));
        label.setColour (juce::Label::textColourId, qlx::palette::brightInk);
        label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        // The cells are narrow at the small scales: the text gets all of it.
        label.setBorderSize ({});
    };
    style (parts->channelLabel, 13.0f);
    for (auto* caption : { &parts->variationLabel, &parts->monoLabel, &parts->widthLabel, &parts->tiltLabel })
        style (*caption, 11.0f);
}

void DovraneEditor::labelKeys()
{
    // Short labels for small windows: a letter or sign for each key, learned
    // once; the full name stays the key's accessible title and tooltip.
    namespace kt = qlx::keytext;
    auto& p = *parts;
    // Some of these are only starting labels. The followers replace those of the tilt and
    // correction keys, and refreshTexts those of the scale and quality keys.
    const std::pair<juce::TextButton*, const char*> labels[] = {
        { &p.power, "P" },
        { &p.undoButton, "U" },
        { &p.redoButton, "R" },
        { &p.autoGain, "AG" },
        { &p.settings, "SET" },
        { &p.soloMid, "M" },
        { &p.soloSide, "S" },
        { &p.delta, "D" },
        { &p.random, "?" },
        { &p.twinVu, "VU" },
        { &p.eqView, "EQ" },
        { &p.spectrumView, "SP" },
        { &p.fold, "F" },
        { &p.tiltStep, "T" },
        { &p.autoGainOn, "O" },
        { &p.scaleButton, "75" },
        { &p.quality, "1x" },
        { &p.twinVuPanel.inputButton, "IN" },
        { &p.twinVuPanel.outputButton, "OUT" },
    };
    for (const auto& [key, label] : labels)
        kt::setShortLabel (*key, label);
    for (auto& band : p.bandPanels)
    {
        kt::setShortLabel (band.boost, "B");
        kt::setShortLabel (band.cut, "C");
    }
    // One shelf or two.
    for (auto* column : { &p.inputColumn, &p.outputColumn })
    {
        kt::setShortLabel (column->smooth, "1");
        kt::setShortLabel (column->steep, "2");
    }

    // Keys whose text changes keep the row's size for their longest text.
    kt::setLongestText (p.autoGainOn, "OFF");
    kt::setLongestText (p.scaleButton, "100%");
    kt::setLongestText (p.quality, "16x Standard");
    kt::setLongestText (p.tiltStep, "TILT +6.0");
    // A preset's name is shortened with an ellipsis: a name, not a number.
    kt::setShortenable (p.preset);
}

void DovraneEditor::fitKeyRows()
{
    auto& p = *parts;
    // The keys of a row are passed in one call, so they are fitted together and not one by one.
    std::vector<juce::TextButton*> top{ &p.power,    &p.undoButton, &p.redoButton,  &p.preset,  &p.autoGainOn,
                                        &p.autoGain, &p.quality,    &p.scaleButton, &p.settings };
    for (auto& letter : p.compare)
        top.push_back (&letter);
    qlx::keytext::fitKeyRow (top);
    qlx::keytext::fitKeyRow ({ &p.soloMid, &p.soloSide, &p.delta, &p.random, &p.previousChannel, &p.nextChannel,
                               &p.twinVu, &p.eqView, &p.tiltStep, &p.spectrumView, &p.fold });

    std::vector<juce::TextButton*> bandKeys, columnKeys;
    for (auto& band : p.bandPanels)
        if (band.hasBoost)
        {
            bandKeys.push_back (&band.boost);
            bandKeys.push_back (&band.cut);
        }
    for (auto* column : { &p.inputColumn, &p.outputColumn })
    {
        columnKeys.push_back (&column->smooth);
        columnKeys.push_back (&column->steep);
    }
    qlx::keytext::fitKeyRow (bandKeys);
    qlx::keytext::fitKeyRow (columnKeys);
    auto& vu = p.twinVuPanel;
    qlx::keytext::fitKeyRow ({ &vu.inputButton, &vu.outputButton, &vu.downButton, &vu.upButton });

    // One text height per kind of value box.
    std::vector<juce::Slider*> bandBoxes, columnBoxes;
    for (auto& band : p.bandPanels)
    {
        bandBoxes.push_back (&band.frequency);
        bandBoxes.push_back (&band.bandwidth);
    }
    for (auto* column : { &p.inputColumn, &p.outputColumn })
        for (int i = 0; i < column->controlCount(); ++i)
            columnBoxes.push_back (&column->knobs[(size_t) i]);
    qlx::valuebox::fitKind (bandBoxes);
    qlx::valuebox::fitKind (columnBoxes);
    qlx::valuebox::fitKind ({ &p.variationKnob, &p.monoKnob, &p.widthKnob, &p.tiltKnob });
}

// After labelKeys: the followers set the short labels of the keys whose
// text follows a value.
void DovraneEditor::followParameters()
{
    auto& p = *parts;
    // Looks the parameter up by its id. An unknown id gives a null pointer, which the follower
    // asserts on in a debug build and otherwise skips, leaving the key as it was.
    auto follow = [this, &p] (const juce::String& id, qlx::ParameterFollowers::Show show)
    { p.keyFollowers.follow (processor.parameters.getParameter (id), std::move (show)); };

    // Inverted: the key is lit while bypass is off. Switches arrive as plain floats, so 0.5
    // divides off from on.
    follow ("global.bypass", [&p] (float bypass) { setToggle (p.power, bypass < 0.5f); });
    for (auto& band : p.bandPanels)
        if (band.hasBoost)
            follow (band.prefix + "boost", [&band] (float boost) { setToggle (band.cut, boost < 0.5f); });
    for (auto* column : { &p.inputColumn, &p.outputColumn })
        follow (column->slopeParameterId(), [column] (float slope) { showSlope (*column, slope >= 0.5f); });
    // A choice arrives as its index in a float and is rounded before it is turned into a mode.
    follow ("monitor.mode", [&p] (float mode) { showMonitor (p, qlx::monitorModeAt (juce::roundToInt (mode))); });
    follow ("curve.tilt", [&p] (float tilt) { showTilt (p.tiltStep, tilt); });
    // A correction of up to 0.05 dB either way counts as none: 0.03 shows OFF, -1.2 shows ON.
    follow ("gain_match.correction_db", [&p] (float db) { showCorrection (p.autoGainOn, std::abs (db) > 0.05f); });
    follow ("meter.vu_source",
            [&p] (float source)
            {
                // Kept as well as shown: refreshMeters reads it on each tick to pick the levels
                // for the VU pair.
                p.vuShowsInput = source < 0.5f;
                setToggle (p.twinVuPanel.inputButton, p.vuShowsInput);
                setToggle (p.twinVuPanel.outputButton, ! p.vuShowsInput);
            });
    follow ("gain_match.mode",
            [&p] (float mode)
            {
                // Stored for refreshGainPanel, which picks the loudness measurement and the
                // waiting text by it.
                p.gainMatchMode = qlx::gainMatchModeAt (juce::roundToInt (mode));
                showGainMatchMode (p.gainMatchPanel, p.gainMatchMode);
            });
    follow ("variation.channel",
            [&p] (float channel)
            {
                // Padded to two digits, so channel 7 reads 07.
                p.channelLabel.setText (juce::String (juce::roundToInt (channel)).paddedLeft ('0', 2),
                                        juce::dontSendNotification);
            });
}

void DovraneEditor::giveFocusOrder()
{
    auto& p = *parts;
    juce::Component* ordered[] = {
        &p.power,        &p.undoButton,    &p.redoButton,    &p.preset,        &p.compare[0],    &p.compare[1],
        &p.compare[2],   &p.compare[3],    &p.compare[4],    &p.autoGain,      &p.quality,       &p.scaleButton,
        &p.settings,     &p.inputColumn,   &p.bandPanels[0], &p.bandPanels[1], &p.bandPanels[2], &p.bandPanels[3],
        &p.outputColumn, &p.soloMid,       &p.soloSide,      &p.delta,         &p.random,        &p.previousChannel,
        &p.nextChannel,  &p.variationKnob, &p.monoKnob,      &p.widthKnob,     &p.twinVu,        &p.twinVuPanel,
        &p.eqView,       &p.spectrumView,  &p.fold
    };
    // Starts at 1 because JUCE takes 0 to mean that a component has no explicit place in the
    // order.
    int order = 1;
    for (auto* component : ordered)
        component->setExplicitFocusOrder (order++);
}

int DovraneEditor::baseHeight() const
{
    // The open display decides first: with it open the height is 1000 whether or not the twin VU
    // is open too. Without it the VU adds 210 to the folded 654.
    if (processor.displayOpen.load())
        return 1000;
    return processor.twinVuOpen.load() ? 864 : 654;
}

float DovraneEditor::fittingPercent() const
{
    // At the size of its own scale the window keeps that scale exactly (the
    // folded height 490 at 75 % is a hair under 654 * 0.75); any other size
    // a host sets gets the scale whose base size just fits it.
    if (getWidth() == scaledAt (scalePercent, kBaseWidth) && getHeight() == scaledAt (scalePercent, baseHeight()))
        return scalePercent;
    // The tighter direction wins, so the whole base layout fits: 840 by 654 with the panels folded
    // gives 50 % from the width, although the height alone would allow 100 %.
    return 100.0f * juce::jmin ((float) getWidth() / (float) kBaseWidth, (float) getHeight() / (float) baseHeight());
}

void DovraneEditor::layout()
{
    setSize (scaledAt (scalePercent, kBaseWidth), scaledAt (scalePercent, baseHeight()));
    // setSize calls resized only when the size really changes; the direct call lays the controls
    // out again even when it stays the same.
    resized();
}

int DovraneEditor::scaled (int n) const noexcept
{
    // Follows layoutPercent, the scale of the layout, and not scalePercent, from which layout()
    // sizes the window.
    return scaledAt (layoutPercent, n);
}

int DovraneEditor::stripScaled (int n) const noexcept
{
    // The strips of keys (and the brand line beside them) keep the 25 %
    // layout as long as the window is that wide: below that size the keys
    // shrink only as far as the window's width makes them.
    const float widthPercent = 100.0f * (float) getWidth() / (float) kBaseWidth;
    // With a window 400 wide and a layout at 20 %, the width allows 23.8 %, so 100 units become 24
    // instead of 20. From 25 % upwards the result equals that of scaled.
    return scaledAt (juce::jmax (layoutPercent, juce::jmin (25.0f, widthPercent)), n);
}

void DovraneEditor::applyPresentation()
{
    const auto& prefs = qlx::GesturePrefs::current();
    auto& look = parts->look;
    const bool flat = prefs.viewMode == qlx::ViewMode::Flat;
    const bool day = prefs.lighting == qlx::Lighting::Day;
    // Compared before the new values are stored below; afterwards the difference would be gone and
    // nothing would be redrawn.
    const bool redraw =
        look.flatView != flat || look.dayLighting != day || parts->perspectiveShown != prefs.perspective;
    look.flatView = flat;
    look.dayLighting = day;
    parts->perspectiveShown = prefs.perspective;
    // Every component draws through the look, and the chassis through the
    // perspective shade: a changed preference shows at once in the whole window.
    if (redraw)
        repaint();
    // Runs on each tick, so the timer is restarted only when the rate differs. The call from the
    // constructor is what starts it.
    if (prefs.frameRate != timerHz)
    {
        timerHz = prefs.frameRate;
        startTimerHz (timerHz);
    }
}

void DovraneEditor::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const float x = (float) bounds.getX(), y = (float) bounds.getY();
    const float w = (float) bounds.getWidth(), h = (float) bounds.getHeight();

    auto& look = parts->look;
    look.paintChecker (g, bounds);

    const int perspective = qlx::GesturePrefs::current().perspective;
    if (perspective > 0)
    {
        // Grows in proportion up to 12 and then stays: 6 gives 0.225, and 12 or more gives 0.45.
        // The shade fades out at 45 % of the height.
        const float alpha = (float) juce::jmin (perspective, 12) / 12.0f * 0.45f;
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (alpha), 0.0f, y,
                                                 juce::Colours::transparentBlack, 0.0f, 0.45f * h, false));
        g.fillRect (bounds);
    }

    g.setColour (qlx::palette::brightInk.withAlpha (0.28f));
    g.drawLine (10.0f, 1.5f, x + w - 10.0f, 1.5f, 1.5f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawLine (10.0f, y + h - 1.6f, x + w - 10.0f, y + h - 1.6f, 2.2f);
    g.setColour (juce::Colour (0xff0b1014).withAlpha (0.85f));
    g.drawRoundedRectangle (bounds.reduced (scaled (4)).toFloat(), (float) scaled (10), 1.4f);

    const float rivet = (float) scaled (14), inset = (float) scaled (18);
    for (const auto& centre : { juce::Point<float> (inset, inset),
                                { x + w - inset, inset },
                                { inset, y + h - inset },
                                { x + w - inset, y + h - inset } })
        if (! underAKey (centre, rivet))
            look.paintRivet (g, centre.x, centre.y, rivet);

    // The brand line, whole at a readable height or left out.
    g.setFont (qlx::makeFont (qlx::readableHeight ((float) stripScaled (18))));
    const juce::String brand ("Quorlax   DOVRANE");
    const auto brandArea =
        juce::Rectangle<int> (stripScaled (36), stripScaled (14), stripScaled (320), stripScaled (28)).toFloat();
    // The area offered is never lower than the smallest text, so at small scales a low strip alone
    // does not rule the line out.
    const float brandHeight =
        qlx::legendHeight (g, brand, brandArea.withHeight (juce::jmax (brandArea.getHeight(), qlx::kSmallestText)));
    // Leaves paint altogether, so anything drawn whether or not the brand fits has to come before
    // this point.
    if (brandHeight <= 0.0f)
        return;
    g.setFont (qlx::makeFont (brandHeight));
    // The brand line, its shadow a pixel down and right.
    look.drawPlateText (g, brand, brandArea, juce::Justification::centredLeft, qlx::palette::brightInk, { 1.0f, 1.0f });
}

void DovraneEditor::timerCallback()
{
    // The order matters: the preferences come first, since the look's flags are among the inputs
    // compared at the end, and the meters come before that comparison because they set the VU
    // levels it reads.
    applyPresentation();
    refreshKeys();
    refreshTexts();
    refreshMeters();
    if (parts->gainPanelOpen)
        refreshGainPanel();
    repaintWhatChanged();
}

void DovraneEditor::repaintWhatChanged()
{
    auto& p = *parts;
    // One buffer is refilled for each picture in turn, so the ticks reuse its storage. Its
    // contents count only until the next assign.
    auto& inputs = p.scratchInputs;
    // Packs both flags into one number with a distinct value for each combination: 0 for neither,
    // 1 for flat, 2 for day, 3 for both.
    const float lookInputs = (p.look.flatView ? 1.0f : 0.0f) + (p.look.dayLighting ? 2.0f : 0.0f);

    for (size_t b = 0; b < p.bandPanels.size(); ++b)
    {
        auto& band = p.bandPanels[b];
        // A view into the band's own string without a copy; the prefix must not change while the
        // loop uses it.
        const std::string_view prefix (band.prefix.toRawUTF8());
        inputs.assign (1, lookInputs);
        for (size_t i = 0; i < qlx::kParameterIds.size(); ++i)
            if (std::string_view (qlx::kParameterIds[i]).substr (0, prefix.size()) == prefix)
                inputs.push_back (processor.plainValueAt (i));
        if (p.bandPictures[b].changed (inputs))
            band.repaint();
    }

    // The spectrum moves with the audio; the response curves only with the
    // settings and the rate the cores run at.
    if (processor.displayOpen.load())
    {
        if (processor.analysisSpectrum.load())
        {
            // The spectrum is repainted each tick without a comparison. Forgetting the curves'
            // inputs keeps the return to the response from being judged against those of an
            // earlier drawing.
            p.analysisPicture.forget();
            p.analysisView.repaint();
        }
        else
        {
            inputs.assign ({ lookInputs, (float) processor.hostSampleRate, (float) processor.renderer().factor });
            for (size_t i = 0; i < qlx::kParameterIds.size(); ++i)
                inputs.push_back (processor.plainValueAt (i));
            if (p.analysisPicture.changed (inputs))
                p.analysisView.repaint();
        }
    }

    // The levels are plain fields that refreshMeters fills without a repaint, so this comparison
    // is what makes the needles move; steady levels cost no drawing.
    inputs.assign ({ lookInputs, p.twinVuPanel.levelLeft, p.twinVuPanel.levelRight, processor.vuCalibration.load() });
    if (p.twinVuPicture.changed (inputs))
        p.twinVuPanel.repaint();
}

// The snapshot letters show the processor's own state, not a parameter.
void DovraneEditor::refreshKeys()
{
    auto& p = *parts;
    // An active snapshot outside 0 to 4 leaves all letters dark.
    for (size_t i = 0; i < p.compare.size(); ++i)
        setToggle (p.compare[i], processor.activeSnapshot == (int) i);
}

bool DovraneEditor::underAKey (juce::Point<float> centre, float diameter) const
{
    // The window's corners hold keys in some presentations (SOLO M and FOLD
    // when the display is folded): a rivet there is left off.
    const auto body = juce::Rectangle<float> (diameter + 2.0f, diameter + 2.0f).withCentre (centre);
    // Looks at the editor's direct children only; keys inside a panel are not seen here. The
    // square tested is one pixel wider than the rivet on each side.
    for (auto* child : getChildren())
        if (child->isVisible() && dynamic_cast<juce::Button*> (child) != nullptr &&
            child->getBounds().toFloat().intersects (body))
            return true;
    return false;
}

void DovraneEditor::refreshTexts()
{
    auto& p = *parts;
    p.preset.setButtonText (processor.presetName);
    const auto quality = processor.qualityStatus();
    p.quality.setButtonText (quality);
    // Keeps the part before the first space, so "16x Standard" becomes "16x"; a text without a
    // space is used whole.
    qlx::keytext::setShortLabel (p.quality, quality.upToFirstOccurrenceOf (" ", false, false));
    const juce::String percent (juce::roundToInt (scalePercent));
    p.scaleButton.setButtonText (percent + "%");
    qlx::keytext::setShortLabel (p.scaleButton, percent);
    // This key shows whether the gain panel is open; whether a correction applies is shown by the
    // ON/OFF key.
    setToggle (p.autoGain, p.gainPanelOpen);
}

void DovraneEditor::refreshMeters()
{
    auto& p = *parts;
    const auto meters = processor.meters();
    const auto scale = meterScale (qlx::GesturePrefs::current().meterRange);
    const float floor = scale.getStart(), ceiling = scale.getEnd();
    p.inputMeters.setLevels (meters.inputPeakLeft, meters.inputPeakRight, floor, ceiling);
    p.midSideMeters.setLevels (meters.outputPeakMid, meters.outputPeakSide, floor, ceiling);
    p.outputMeters.setLevels (meters.outputPeakLeft, meters.outputPeakRight, floor, ceiling);

    // Asked for on each tick while the menu is open. The key that opened it is raised above the
    // shade too, so the shade does not cover it.
    if (p.scaleMenuOpen)
        bringToFront ({ &p.scaleShade, &p.scaleButton, &p.scaleMenu });
    if (p.oversamplingMenuOpen)
    {
        p.oversamplingMenu.refresh (processor);
        bringToFront ({ &p.oversamplingShade, &p.quality, &p.oversamplingViewport });
    }

    p.twinVuPanel.levelLeft = p.vuShowsInput ? meters.inputPeakLeft : meters.outputLevelLeft;
    p.twinVuPanel.levelRight = p.vuShowsInput ? meters.inputPeakRight : meters.outputLevelRight;

    p.balanceLabel.setText ("BALANCE " + fixed (meters.balance, 2), juce::dontSendNotification);
    // With a silent output the correlation gives way to dashes, while the balance keeps its
    // number.
    p.correlationLabel.setText (outputSilent (meters) ? juce::String ("CORRELATION --")
                                                      : "CORRELATION " + fixed (meters.correlation, 2),
                                juce::dontSendNotification);
}

void DovraneEditor::refreshGainPanel()
{
    auto& panel = parts->gainMatchPanel;
    const auto mode = parts->gainMatchMode;

    const auto measurement = qlx::LoudnessMatch::measurementFor (processor.loudnessReading(), mode);
    if (measurement.valid)
    {
        panel.inputText = "INPUT   " + fixed (measurement.in, 1) + " LUFS";
        panel.outputText = "OUTPUT   " + fixed (measurement.out, 1) + " LUFS";
    }
    else
    {
        panel.inputText = "INPUT   --";
        panel.outputText = "OUTPUT   --";
    }
    const auto meters = processor.meters();
    panel.correlationText =
        outputSilent (meters) ? juce::String ("CORRELATION   --") : "CORRELATION   " + fixed (meters.correlation, 2);
    panel.balanceText = "BALANCE   " + fixed (meters.balance, 2);
    // Filled only when empty, so a message already in the panel is not overwritten by the waiting
    // text.
    if (! measurement.valid && panel.status.isEmpty())
        panel.status = mode == qlx::GainMatchMode::momentary
                           ? "Momentary needs about 0.4 seconds of audio."
                           : "Integrated and short-term need about 3 seconds of audio.";
    panel.repaint();
}
