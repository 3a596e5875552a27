/*
 * Sets up the editor's controls and turns their clicks into parameter edits or changes of what the
 * window shows. The constructor of Parts lists, configures, attaches and names the controls, while
 * wire() adds the callbacks separately because they need the editor itself. The choice, integer
 * and float edits made here pass through one helper as complete host gestures. View state such as
 * the open display is kept in the processor, whereas the menu flags belong to Parts. Handlers that
 * open or close something change the flag first and then ask the editor for resized() or layout().
 */
#include "editor/FrontPanel.h"

#include "editor/panels/ControlNames.h"

#include <cmath>

namespace
{
// One host change gesture that moves a parameter to a normalised value.
void gestureNormalised (juce::RangedAudioParameter& parameter, float normalised)
{
    // The begin and end calls bracket the change so that the host sees one finished edit, as when
    // automation is being recorded. The value must already be normalised to 0 to 1, which the
    // three typed helpers below take care of.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

// The cast gives null both for an unknown id and for a parameter of another type, and the call
// then does nothing. The index is converted through the parameter's own range.
void gestureChoice (DovraneProcessor& processor, const char* id, int index)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (id)))
        gestureNormalised (*choice, choice->convertTo0to1 ((float) index));
}

void gestureInt (DovraneProcessor& processor, const char* id, int value)
{
    if (auto* integer = dynamic_cast<juce::AudioParameterInt*> (processor.parameters.getParameter (id)))
        gestureNormalised (*integer, integer->convertTo0to1 ((float) value));
}

void gestureFloat (DovraneProcessor& processor, const char* id, float plain)
{
    if (auto* number = dynamic_cast<juce::AudioParameterFloat*> (processor.parameters.getParameter (id)))
        gestureNormalised (*number, number->convertTo0to1 (plain));
}

float rawValue (const DovraneProcessor& processor, const char* id)
{
    return processor.value (id);
}

// Clicking a lit monitor key returns to normal listening; an unlit one selects
// its mode, so the three keys are exclusive.
void toggleMonitor (DovraneProcessor& processor, int mode)
{
    // The value arrives as a float, so it is rounded to a choice index before the comparison. With
    // mode 2 lit, a click for mode 1 sends 1, and a second click on that key sends 0.
    const int current = juce::roundToInt (rawValue (processor, "monitor.mode"));
    gestureChoice (processor, "monitor.mode", current == mode ? 0 : mode);
}

// 0 -> +3 -> -3 -> 0 dB; any other tilt first goes to the next stop.
float nextTiltStop (float tilt)
{
    // Anything within 0.05 dB of zero counts as zero, so 0.04 goes to +3. A tilt of 1.5 goes to
    // -3, and one of -1.5 goes to 0.
    if (std::abs (tilt) < 0.05f)
        return 3.0f;
    return tilt > 0.0f ? -3.0f : 0.0f;
}

int currentChannel (DovraneProcessor& processor)
{
    if (auto* integer =
            dynamic_cast<juce::AudioParameterInt*> (processor.parameters.getParameter ("variation.channel")))
        return integer->get();
    // Reached when the parameter is absent or not an integer; 1 is the lowest channel that the
    // stepping and random keys use.
    return 1;
}

int randomOtherChannel (int current)
{
    auto& random = juce::Random::getSystemRandom();
    // Draws from 1 to 20 until the result differs from the current channel. A redraw is needed
    // about once in 20 times, and the other 19 channels stay equally likely.
    for (;;)
    {
        const int r = 1 + random.nextInt (20);
        if (r != current)
            return r;
    }
}

struct KnobRow
{
    const char* parameterId;
    const char* name;
    const char* description;
};

// The row order is binding: setUpStripKnobs(), attach() and nameControls() each pair row i with
// knob i of their own array, in the order variation, mono, width, tilt. Moving a row without
// changing all three arrays would tie a knob to the wrong parameter or name.
constexpr KnobRow kStripKnobs[] = {
    { "variation.amount_pct", "VARIATION", "0 to 100 %" },
    { "stereo.mono_position", "MONO", "OFF to 250 Hz" },
    { "stereo.width_pct", "WIDTH", "-100 to +100 %" },
    { "curve.tilt", "TILT LEVEL", "Manual tilt from -6 dB to +6 dB. Positive lifts the top" },
};
} // namespace

DovraneEditor::Parts::Parts (DovraneProcessor& owner) : processor (owner)
{
    static constexpr const char* letters[] = { "A", "B", "C", "D", "E" };
    for (size_t i = 0; i < compare.size(); ++i)
        compare[i].setButtonText (letters[i]);

    listShownComponents();
    setUpStripKnobs();
    attach();
    setClickToggles();
    nameControls();
}

DovraneEditor::Parts::~Parts() = default;

// Collects plain pointers to members of Parts, so the list is valid only while this object exists.
// The first assignment replaces the content and the rest is appended. The menus, their shades, the
// preset list and the gain match panel are not in it.
void DovraneEditor::Parts::listShownComponents()
{
    shownComponents = { &power,    &undoButton, &redoButton,  &preset,  &autoGainOn,
                        &autoGain, &quality,    &scaleButton, &settings };
    for (auto& letter : compare)
        shownComponents.push_back (&letter);
    shownComponents.insert (shownComponents.end(),
                            { &soloMid,      &soloSide,      &delta,           &random,         &previousChannel,
                              &channelLabel, &nextChannel,   &variationKnob,   &variationLabel, &monoKnob,
                              &monoLabel,    &widthKnob,     &widthLabel,      &tiltKnob,       &tiltLabel,
                              &twinVu,       &tiltStep,      &eqView,          &spectrumView,   &fold,
                              &inputColumn,  &bandPanels[0], &bandPanels[1],   &bandPanels[2],  &bandPanels[3],
                              &outputColumn, &analysisView,  &inputMeters,     &midSideMeters,  &outputMeters,
                              &twinVuPanel,  &balanceLabel,  &correlationLabel });
}

void DovraneEditor::Parts::setUpStripKnobs()
{
    // JUCE measures rotary angles clockwise from the top. The sweep runs from 225 to 495 degrees,
    // that is 270 degrees from lower left to lower right, and the final true stops the knob at its
    // ends instead of wrapping round.
    const float start = juce::MathConstants<float>::pi * 1.25f;
    const float end = juce::MathConstants<float>::pi * 2.75f;
    qlx::DragSlider* knobs[] = { &variationKnob, &monoKnob, &widthKnob, &tiltKnob };
    for (size_t i = 0; i < 4; ++i)
        knobs[i]->boundParameter = processor.parameters.getParameter (kStripKnobs[i].parameterId);
    for (auto* knob : knobs)
    {
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 104, 18);
        knob->setRotaryParameters (start, end, true);
        // The value bubble appears both on drag and on hover, and a hover bubble goes away after
        // 2000 ms.
        knob->setPopupDisplayEnabled (true, true, nullptr, 2000);
    }
}

// Each attachment keeps a slider and its parameter in step in both directions, and must be
// destroyed before its slider. The fifth slot serves the correction slider inside the gain match
// panel.
void DovraneEditor::Parts::attach()
{
    juce::Slider* knobs[] = { &variationKnob, &monoKnob, &widthKnob, &tiltKnob };
    for (size_t i = 0; i < 4; ++i)
        attachments[i] =
            std::make_unique<SliderAttachment> (processor.parameters, kStripKnobs[i].parameterId, *knobs[i]);
    attachments[4] = std::make_unique<SliderAttachment> (processor.parameters, "gain_match.correction_db",
                                                         gainMatchPanel.correctionSlider);
}

// These keys flip their own toggle state before onClick runs, so a callback sees the state after
// the click.
void DovraneEditor::Parts::setClickToggles()
{
    for (auto& letter : compare)
        letter.setClickingTogglesState (true);
    for (auto* key : { &soloMid, &soloSide, &delta, &eqView, &spectrumView })
        key->setClickingTogglesState (true);
}

void DovraneEditor::Parts::nameControls()
{
    juce::Slider* knobs[] = { &variationKnob, &monoKnob, &widthKnob, &tiltKnob };
    for (size_t i = 0; i < 4; ++i)
        qlx::nameControl (*knobs[i], kStripKnobs[i].name, kStripKnobs[i].description);

    qlx::nameControl (power, "POWER", "Processing on or bypassed");
    qlx::nameControl (undoButton, "UNDO", "Undo the last edit");
    qlx::nameControl (redoButton, "REDO", "Redo the last edit");
    qlx::nameControl (preset, "PRESET", "Open the preset menu");
    qlx::nameControl (autoGainOn, "AUTO GAIN ON", "Turn the loudness correction on or clear it");
    qlx::nameControl (autoGain, "AUTO GAIN", "Open the loudness, correlation and correction panel");
    qlx::nameControl (quality, "QUALITY", "Open the oversampling factors");
    qlx::nameControl (scaleButton, "SCALE", "Choose a window size: 25, 50, 75 or 100 percent");
    qlx::nameControl (settings, "SETTINGS", "Open gesture and drag settings");
    static constexpr const char* letters[] = { "A", "B", "C", "D", "E" };
    // The leading juce::String makes the + a string join; two bare character pointers could not be
    // added.
    for (size_t i = 0; i < compare.size(); ++i)
        qlx::nameControl (compare[i], juce::String ("COMPARE ") + letters[i],
                          juce::String ("Select comparison ") + letters[i]);
    qlx::nameControl (soloMid, "SOLO M", "Listen to the mid signal");
    qlx::nameControl (soloSide, "SOLO S", "Listen to the side signal");
    qlx::nameControl (delta, "DELTA", "Listen to the processed difference");
    qlx::nameControl (random, "RANDOM", "Choose a variation profile");
    qlx::nameControl (previousChannel, "VARIATION PREVIOUS", "Previous variation channel");
    qlx::nameControl (nextChannel, "VARIATION NEXT", "Next variation channel");
    qlx::nameControl (twinVu, "TWIN VU", "Open or close the Twin VU");
    qlx::nameControl (eqView, "EQ", "Show the equaliser plot");
    qlx::nameControl (tiltStep, "TILT", "Step the tilt through 0, +3 dB and -3 dB");
    qlx::nameControl (spectrumView, "SPECTRUM", "Show the spectrum");
    qlx::nameControl (fold, "FOLD", "Fold or open the analysis display");
}

void DovraneEditor::Parts::wire (DovraneEditor& editor)
{
    // Capturing p by reference binds to the processor itself, not to this local name, so the
    // callbacks stay valid after wire() returns. The editor is captured as a copied pointer. Both
    // must exist for as long as a callback can run.
    auto& p = processor;
    auto* e = &editor;

    oversamplingShade.onDismiss = [this, e]
    {
        oversamplingMenuOpen = false;
        e->resized();
    };
    oversamplingMenu.onLayoutChange = [e] { e->resized(); };
    // The menu decides through close whether a choice ends the visit. Either way the editor is
    // laid out again.
    oversamplingMenu.onChoice = [this, &p, e] (const juce::String& id, int index, bool close)
    {
        gestureChoice (p, id.toRawUTF8(), index);
        if (close)
            oversamplingMenuOpen = false;
        e->resized();
    };
    scaleShade.onDismiss = [this, e]
    {
        scaleMenuOpen = false;
        e->resized();
    };
    scaleMenu.onChoose = [this, &p, e] (float percent)
    {
        e->scalePercent = percent;
        // Only the processor's copy is limited here: a request for 240 would be stored there as
        // 200.
        p.zoom.exchange (juce::jlimit (25.0f, 200.0f, percent));
        scaleMenuOpen = false;
        e->layout();
    };

    presetShade.onClick = [e] { e->hidePresetMenu(); };
    presetList.onDismiss = [e] { e->hidePresetMenu(); };
    presetList.onChoose = [e] (int id) { e->handlePresetMenu (id); };

    power.onClick = [&p]
    {
        const auto* bypass = p.parameters.getParameter ("global.bypass");
        // The normalised value of the bypass choice is read directly, hence the null check. At 0.5
        // or above bypass is on and index 0 is sent, otherwise index 1.
        if (bypass != nullptr)
            gestureChoice (p, "global.bypass", bypass->getValue() >= 0.5f ? 0 : 1);
    };
    undoButton.onClick = [&p] { p.undoManager.undo(); };
    preset.onClick = [e] { e->showPresetMenu(); };
    redoButton.onClick = [&p] { p.undoManager.redo(); };
    autoGainOn.onClick = [this, &p, e]
    {
        // One key both clears and applies. A correction of -0.3 dB is cleared and the handler
        // returns, leaving the panel as it was; 0.02 dB counts as none, so a match is applied and
        // the panel opens to show the returned status.
        if (std::abs (rawValue (p, "gain_match.correction_db")) > 0.05f)
        {
            p.clearGainMatch();
            gainMatchPanel.status = "Correction cleared.";
            return;
        }
        gainMatchPanel.status = p.applyGainMatch();
        gainPanelOpen = true;
        e->layout();
    };
    autoGain.onClick = [this, e]
    {
        gainPanelOpen = ! gainPanelOpen;
        e->layout();
    };
    soloMid.onClick = [&p] { toggleMonitor (p, 1); };
    soloSide.onClick = [&p] { toggleMonitor (p, 2); };
    delta.onClick = [&p] { toggleMonitor (p, 3); };
    tiltStep.onClick = [&p] { gestureFloat (p, "curve.tilt", nextTiltStop (rawValue (p, "curve.tilt"))); };
    eqView.onClick = [this, &p]
    {
        p.analysisSpectrum.exchange (false);
        showAnalysisMode();
    };
    spectrumView.onClick = [this, &p]
    {
        p.analysisSpectrum.exchange (true);
        showAnalysisMode();
    };
    fold.onClick = [&p, e]
    {
        // The flag lives in the processor, so the choice outlasts this editor window.
        p.displayOpen.exchange (! p.displayOpen.load());
        e->layout();
    };
    twinVu.onClick = [&p, e]
    {
        p.twinVuOpen.exchange (! p.twinVuOpen.load());
        e->layout();
    };
    for (size_t i = 0; i < compare.size(); ++i)
        compare[i].onClick = [&p, i] { p.selectSnapshot ((int) i); };
    previousChannel.onClick = [&p]
    {
        const int channel = currentChannel (p);
        // Steps down and wraps at the bottom: 5 becomes 4, and 1 becomes 20. The next key mirrors
        // this, with 20 becoming 1.
        gestureInt (p, "variation.channel", channel < 2 ? 20 : channel - 1);
    };
    nextChannel.onClick = [&p]
    {
        const int channel = currentChannel (p);
        gestureInt (p, "variation.channel", channel >= 20 ? 1 : channel + 1);
    };
    random.onClick = [&p] { gestureInt (p, "variation.channel", randomOtherChannel (currentChannel (p))); };
    settings.onClick = [this, e] { settingsDialog.open (*e, look); };
    scaleButton.onClick = [this, e]
    {
        scaleMenuOpen = ! scaleMenuOpen;
        // The scale and oversampling menus exclude each other: opening one clears the other's flag
        // before the single resized() call, and closing one leaves the other alone.
        if (scaleMenuOpen)
            oversamplingMenuOpen = false;
        e->resized();
    };
    quality.onClick = [this, e]
    {
        oversamplingMenuOpen = ! oversamplingMenuOpen;
        if (oversamplingMenuOpen)
            scaleMenuOpen = false;
        e->resized();
    };
}

// Sets both keys from the processor's flag, so exactly one is lit. This also repairs a click on
// the lit key: EQ has just switched itself off, and is switched on again here. Without
// dontSendNotification the change would count as a click and run the callbacks again.
void DovraneEditor::Parts::showAnalysisMode()
{
    const bool spectrum = processor.analysisSpectrum.load();
    eqView.setToggleState (! spectrum, juce::dontSendNotification);
    spectrumView.setToggleState (spectrum, juce::dontSendNotification);
}
