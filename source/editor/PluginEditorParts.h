#pragma once

#include "editor/ParameterFollowers.h"
#include "editor/PluginEditor.h"
#include "editor/analysis/AnalysisView.h"
#include "editor/gainmatch/GainMatchPanel.h"
#include "editor/look/RackLookAndFeel.h"
#include "editor/menus/OversamplingMenu.h"
#include "editor/menus/PresetChoiceList.h"
#include "editor/menus/PresetShade.h"
#include "editor/menus/ScaleMenu.h"
#include "editor/menus/ScaleShade.h"
#include "editor/meters/MeterPair.h"
#include "editor/meters/TwinVuPanel.h"
#include "editor/panels/BandPanel.h"
#include "editor/panels/ColumnPanel.h"
#include "editor/panels/DragSlider.h"
#include "editor/settings/GestureSettings.h"
#include "plugin/PluginProcessor.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <memory>
#include <vector>

// The inputs of a component's picture at its last repaint. A refresh tick
// repaints the component only when they change, so a steady window costs
// little more than its meters. Message thread.
class PictureInputs
{
public:
    // Takes the current inputs; true when they differ from the last ones.
    bool changed (const std::vector<float>& now)
    {
        if (now == last)
            return false;
        last = now;
        return true;
    }

    void forget() { last.clear(); }

private:
    std::vector<float> last;
};

// Every component of the front panel, in construction order; destruction runs
// in reverse, so the look and feel outlives every control. Built on the
// message thread by the editor's constructor, which then adds the components
// and wires the actions (wire).
struct DovraneEditor::Parts
{
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    explicit Parts (DovraneProcessor& owner);
    ~Parts();

    // Installs the click actions of the buttons and the callbacks of the menus.
    void wire (DovraneEditor& editor);

    // EQ lit while the display shows the response, SPECTRUM while it shows
    // the spectrum; set without notification.
    void showAnalysisMode();

    DovraneProcessor& processor;
    RackLookAndFeel look;

    juce::TextButton power{ "POWER" };
    juce::TextButton undoButton{ "UNDO" };
    juce::TextButton redoButton{ "REDO" };
    juce::TextButton autoGainOn{ "OFF" };
    juce::TextButton autoGain{ "AUTO GAIN" };
    juce::TextButton quality{ "1x" };
    juce::TextButton scaleButton{ "75%" };
    juce::TextButton settings{ "SETTINGS" };
    juce::TextButton preset{ "Initial" };
    std::array<juce::TextButton, 5> compare;
    juce::TextButton soloMid{ "SOLO M" };
    juce::TextButton soloSide{ "SOLO S" };
    juce::TextButton delta{ "DELTA" };
    juce::TextButton random{ "RANDOM" };
    juce::TextButton previousChannel{ "<" };
    juce::TextButton nextChannel{ ">" };
    juce::Label channelLabel;
    juce::Label variationLabel{ {}, "VARIATION" };
    juce::Label monoLabel{ {}, "MONO" };
    juce::Label widthLabel{ {}, "WIDTH" };
    juce::Label tiltLabel{ {}, "TILT" };
    juce::TextButton twinVu{ "TWIN VU" };
    juce::TextButton tiltStep{ "TILT" };
    juce::TextButton eqView{ "EQ" };
    juce::TextButton spectrumView{ "SPECTRUM" };
    juce::TextButton fold{ "FOLD" };
    juce::Label balanceLabel;
    juce::Label correlationLabel;
    qlx::DragSlider variationKnob, monoKnob, widthKnob, tiltKnob;
    std::array<qlx::BandPanel, 4> bandPanels{ { { processor, "low.", "LOW", true, 20.0f, 200.0f, 1.0f },
                                                { processor, "contour.", "CONTOUR", false, 300.0f, 2000.0f, 1.0f },
                                                { processor, "mid.", "MID", true, 200.0f, 5000.0f, 2.0f },
                                                { processor, "high.", "HIGH", true, 800.0f, 22000.0f, 1.0f } } };
    qlx::ColumnPanel inputColumn{ processor, true };
    qlx::ColumnPanel outputColumn{ processor, false };
    qlx::AnalysisView analysisView{ processor };
    qlx::MeterPair inputMeters{ "INPUT  L   R" };
    qlx::MeterPair midSideMeters{ "OUT M/S" };
    qlx::MeterPair outputMeters{ "OUTPUT  L   R" };
    qlx::TwinVuPanel twinVuPanel{ processor };
    qlx::GainMatchPanel gainMatchPanel{ processor };
    qlx::ScaleMenu scaleMenu;
    qlx::ScaleShade scaleShade;
    qlx::OversamplingMenu oversamplingMenu;
    qlx::ScaleShade oversamplingShade;
    juce::Viewport oversamplingViewport;
    bool gainPanelOpen = false;
    bool scaleMenuOpen = false;
    bool oversamplingMenuOpen = false;
    qlx::PresetShade presetShade;
    juce::Viewport presetViewport;
    qlx::PresetChoiceList presetList;
    std::vector<qlx::PresetChoice> presetChoices;
    std::array<std::unique_ptr<SliderAttachment>, 5> attachments;
    std::shared_ptr<juce::FileChooser> presetChooser;
    juce::File currentPresetFile;
    bool currentIsFactory = false;
    int currentChoice = -1;
    std::vector<juce::Component*> shownComponents;

    std::array<PictureInputs, 4> bandPictures;
    PictureInputs analysisPicture;
    PictureInputs twinVuPicture;
    std::vector<float> scratchInputs; // reused by every tick
    int perspectiveShown = 0;

    // What the VU source and the gain-match measurement choose, for the tick:
    // written by their followers, on the message thread.
    bool vuShowsInput = false;
    qlx::GainMatchMode gainMatchMode = qlx::GainMatchMode::integrated;
    // The keys and texts that show parameter values; destroyed before them.
    qlx::ParameterFollowers keyFollowers;

    // The "Settings" dialog borrows the look above, so it is closed before
    // the look goes: declared last, destroyed first.
    qlx::SettingsDialog settingsDialog;

private:
    void listShownComponents();
    void setUpStripKnobs();
    void attach();
    void setClickToggles();
    void nameControls();
};
