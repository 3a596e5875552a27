#pragma once

#include "editor/PluginEditor.h"
#include "editor/menus/PresetChoiceList.h"
#include "editor/menus/PresetShade.h"
#include "plugin/PluginProcessor.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <memory>
#include <vector>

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
    juce::LookAndFeel_V4 look;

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
    juce::Slider variationKnob, monoKnob, widthKnob, tiltKnob;
    std::array<juce::Component, 4> bandPanels;
    juce::Component inputColumn;
    juce::Component outputColumn;
    juce::Component analysisView;
    juce::Component inputMeters;
    juce::Component midSideMeters;
    juce::Component outputMeters;
    juce::Component twinVuPanel;
    juce::Component gainMatchPanel;
    juce::Component scaleMenu;
    juce::Component scaleShade;
    juce::Component oversamplingMenu;
    juce::Component oversamplingShade;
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

private:
    void listShownComponents();
    void setUpStripKnobs();
    void attach();
    void setClickToggles();
    void nameControls();
};
