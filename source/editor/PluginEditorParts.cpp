/*
 * Builds the working side of the front panel: it binds the strip knobs to their parameters, gives
 * the keys their names and tooltips, and connects clicks to the processor and the window. The
 * constructor does what needs only the processor; wire adds the callbacks, because many of them
 * need the editor. Clicks take one of two paths: sound settings are mostly written to a parameter
 * as a host gesture, while view changes set a flag and then ask the editor to place everything
 * again. The open flags of the menus and the gain panel are therefore the state, and placement
 * turns them into visibility.
 */
#include "editor/PluginEditorParts.h"

#include "editor/ParameterGesture.h"
#include "editor/panels/ControlNames.h"
#include "editor/panels/KnobStyle.h"

#include <cmath>

namespace
{
// One host change gesture that moves a parameter to a plain value.
void gesture (DovraneProcessor& processor, const char* id, float plain)
{
    // The value is in the parameter's own units, not normalised: a tilt of 3 dB is passed as 3.0f
    // and a channel as its number.
    qlx::setPlainAsGesture (processor.parameters.getParameter (id), plain);
}

// Clicking a lit monitor key returns to normal listening; an unlit one selects
// its mode, so the three keys are exclusive.
void toggleMonitor (DovraneProcessor& processor, qlx::MonitorMode mode)
{
    // The parameter holds the mode's index as a float, so it is rounded before the comparison.
    // With side active, SOLO M goes straight to mid, and a second click on SOLO M goes back to
    // normal.
    const auto current = qlx::monitorModeAt (juce::roundToInt (processor.value (qlx::kMonitorSpec.id)));
    gesture (processor, qlx::kMonitorSpec.id, (float) qlx::indexOf (current == mode ? qlx::MonitorMode::normal : mode));
}

// 0 -> +3 -> -3 -> 0 dB; any other tilt first goes to the next stop.
float nextTiltStop (float tilt)
{
    // Anything within 0.05 dB of zero counts as zero, so a tiny remainder still steps up to +3.
    // Beyond that only the sign matters: 1.2 goes to -3, and -4.5 goes to 0.
    if (std::abs (tilt) < 0.05f)
        return 3.0f;
    return tilt > 0.0f ? -3.0f : 0.0f;
}

int currentChannel (DovraneProcessor& processor)
{
    return processor.groups.strip.channel.parameter->get();
}

int randomOtherChannel (int current)
{
    auto& random = juce::Random::getSystemRandom();
    // Draws again until the channel differs, so RANDOM is never a click without effect and the
    // other channels stay equally likely. The range must hold at least two channels or the loop
    // would not end. nextInt excludes its upper bound, hence the + 1 that makes the last channel
    // reachable.
    for (;;)
    {
        const int r = qlx::kFirstChannel + random.nextInt (qlx::kLastChannel - qlx::kFirstChannel + 1);
        if (r != current)
            return r;
    }
}

// A strip knob, named and described by its parameter's declaration unless
// the row says otherwise.
struct KnobRow
{
    // Held by reference, so the declaration must outlive the row.
    const qlx::ParameterSpec& declared;
    const char* name = nullptr;
    const char* description = nullptr;

    juce::String shownName() const { return name != nullptr ? name : declared.name; }
    juce::String shownDescription() const
    {
        return description != nullptr ? juce::String (description) : qlx::rangeCaption (declared);
    }
};

// The order is shared: setUpStripKnobs, attach and nameControls each pair these rows by index with
// a local array of variation, mono, width and tilt. A row moved here alone would bind a knob to
// the wrong parameter. Tilt has its own name because the step key is already called TILT.
const KnobRow kStripKnobs[] = {
    { qlx::kVariationSpec },
    { qlx::kMonoSpec },
    { qlx::kWidthSpec },
    { qlx::kTiltSpec, "TILT LEVEL", "Manual tilt from -6 dB to +6 dB. Positive lifts the top" },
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

void DovraneEditor::Parts::listShownComponents()
{
    // The list holds plain pointers to members, so it is valid only while this object stays in
    // place. The menus, their shades and the gain-match panel are left out of it.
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
    qlx::DragSlider* knobs[] = { &variationKnob, &monoKnob, &widthKnob, &tiltKnob };
    for (size_t i = 0; i < 4; ++i)
        knobs[i]->boundParameter = processor.parameters.getParameter (kStripKnobs[i].declared.id);
    for (auto* knob : knobs)
        qlx::makeRotaryKnob (*knob, nullptr, true);
}

void DovraneEditor::Parts::attach()
{
    juce::Slider* knobs[] = { &variationKnob, &monoKnob, &widthKnob, &tiltKnob };
    // An attachment keeps slider and parameter in step both ways, which is why wire has no
    // callbacks for the knobs. It refers to its slider until destroyed, so it must go before the
    // slider does.
    for (size_t i = 0; i < 4; ++i)
        attachments[i] =
            std::make_unique<SliderAttachment> (processor.parameters, kStripKnobs[i].declared.id, *knobs[i]);
    // The fifth slot, after the four strip knobs, belongs to the slider inside the gain-match
    // panel.
    attachments[4] = std::make_unique<SliderAttachment> (processor.parameters, qlx::kCorrectionSpec.id,
                                                         gainMatchPanel.correctionSlider);
}

void DovraneEditor::Parts::setClickToggles()
{
    for (auto& letter : compare)
        letter.setClickingTogglesState (true);
    // A click flips the key's own lit state before onClick runs, so the handlers decide from the
    // parameter or the processor's flag, not from the key.
    for (auto* key : { &soloMid, &soloSide, &delta, &eqView, &spectrumView })
        key->setClickingTogglesState (true);
}

void DovraneEditor::Parts::nameControls()
{
    juce::Slider* knobs[] = { &variationKnob, &monoKnob, &widthKnob, &tiltKnob };
    for (size_t i = 0; i < 4; ++i)
        qlx::nameControl (*knobs[i], kStripKnobs[i].shownName(), kStripKnobs[i].shownDescription());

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

// The callbacks keep plain pointers and references to this object, the editor and the processor,
// so all three must be alive whenever a control can still fire.
void DovraneEditor::Parts::wire (DovraneEditor& editor)
{
    auto& p = processor;
    auto* e = &editor;

    oversamplingShade.onDismiss = [this, e]
    {
        oversamplingMenuOpen = false;
        e->resized();
    };
    oversamplingMenu.onLayoutChange = [e] { e->resized(); };
    oversamplingMenu.onChoice = [this, &p, e] (const juce::String& id, int index, bool close)
    {
        // The choice is written before the layout below, which refreshes the menu's rows from the
        // processor if it stays open.
        gesture (p, id.toRawUTF8(), (float) index);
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
        // The scale has to be set before layout, which sizes the window from it. The processor
        // keeps its own copy, limited to 25 to 200.
        e->scalePercent = percent;
        p.zoom.exchange (juce::jlimit (25.0f, 200.0f, percent));
        scaleMenuOpen = false;
        e->layout();
    };

    presetShade.onClick = [e] { e->hidePresetMenu(); };
    presetList.onDismiss = [e] { e->hidePresetMenu(); };
    presetList.onChoose = [e] (int id) { e->handlePresetMenu (id); };

    power.onClick = [&p]
    {
        const bool bypassed = p.value (qlx::kBypassSpec.id) >= 0.5f;
        gesture (p, qlx::kBypassSpec.id, bypassed ? 0.0f : 1.0f);
    };
    undoButton.onClick = [&p] { p.undoManager.undo(); };
    preset.onClick = [e] { e->showPresetMenu(); };
    redoButton.onClick = [&p] { p.undoManager.redo(); };
    autoGainOn.onClick = [this, &p, e]
    {
        // A correction of -2.4 dB is cleared and the panel stays as it was; one of 0.03 counts as
        // none, so a new match is made and the panel opens to show its status text.
        if (std::abs (p.value (qlx::kCorrectionSpec.id)) > 0.05f)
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
    soloMid.onClick = [&p] { toggleMonitor (p, qlx::MonitorMode::mid); };
    soloSide.onClick = [&p] { toggleMonitor (p, qlx::MonitorMode::side); };
    delta.onClick = [&p] { toggleMonitor (p, qlx::MonitorMode::delta); };
    tiltStep.onClick = [&p] { gesture (p, qlx::kTiltSpec.id, nextTiltStop (p.value (qlx::kTiltSpec.id))); };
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
        // The base height depends on this flag, so the window itself must be resized with layout;
        // resized alone would only rearrange the current size.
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
        // Wraps at the ends: stepping back from the first channel gives the last, and NEXT mirrors
        // this.
        gesture (p, qlx::kChannelSpec.id, (float) (channel <= qlx::kFirstChannel ? qlx::kLastChannel : channel - 1));
    };
    nextChannel.onClick = [&p]
    {
        const int channel = currentChannel (p);
        gesture (p, qlx::kChannelSpec.id, (float) (channel >= qlx::kLastChannel ? qlx::kFirstChannel : channel + 1));
    };
    random.onClick = [&p] { gesture (p, qlx::kChannelSpec.id, (float) randomOtherChannel (currentChannel (p))); };
    settings.onClick = [this, e] { settingsDialog.open (*e, look); };
    scaleButton.onClick = [this, e]
    {
        scaleMenuOpen = ! scaleMenuOpen;
        // Opening one menu closes the other by its flag, so a single resized call shows one and
        // hides the other.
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

// Sets both keys from the stored view, so clicking the lit key, which has just switched itself
// off, lights it again. No notification is sent, since this only mirrors state and also runs on
// every resized.
void DovraneEditor::Parts::showAnalysisMode()
{
    const bool spectrum = processor.analysisSpectrum.load();
    eqView.setToggleState (! spectrum, juce::dontSendNotification);
    spectrumView.setToggleState (spectrum, juce::dontSendNotification);
}
