#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class DovraneProcessor;

namespace qlx
{
class FocusVisibility;
struct EditorControls;
} // namespace qlx

// The plug-in window: a rack front panel sized from a base size and a scale,
// refreshed from the processor by a timer. The front panel's components live
// in Parts (PluginEditorParts.h), so that the editor's own components stay out of
// every header outside source/editor. Message thread only.
class DovraneEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    struct Parts;
    class LetterMenu;

    explicit DovraneEditor (DovraneProcessor& owner);
    ~DovraneEditor() override;

    // Resizes the window to the base size of the current presentation at the
    // current scale, then places everything.
    void layout();

    // Applies the installed view preferences to the look and the frame rate.
    void applyPresentation();

    void resized() override;
    void paint (juce::Graphics& g) override;

    // A design length at the scale the layout runs at: n * layoutPercent / 100
    // in single precision, rounded to the nearest integer with halves to even.
    int scaled (int n) const noexcept;
    // A design length in the strips of keys at the top and bottom.
    int stripScaled (int n) const noexcept;

    float getScalePercent() const noexcept { return scalePercent; }

    // The scale the lengths of the layout follow: scalePercent while the
    // window has the size of that scale, otherwise the largest scale whose
    // base size fits the size the host set.
    float getLayoutPercent() const noexcept { return layoutPercent; }
    int getTimerHz() const noexcept { return timerHz; }

    // The front panel, for the editor's own folder and its tests.
    Parts& getParts() noexcept { return *parts; }

    // The keys and menu rows a driver from outside the editor's folder works
    // the window with (EditorControls.h).
    qlx::EditorControls controls();

    // One refresh tick: mirrors the meters, the readings and the processor's
    // own state into the controls. Keys and texts that show a parameter
    // follow it by themselves (followParameters).
    void timerCallback() override;

    // The preset menu (defined in PluginEditorPresets.cpp).
    void notePreset (const juce::String& name, const juce::File& file, bool factory);
    void loadPresetText (const juce::String& text, const juce::File& file, bool factory);
    void loadPresetFile (const juce::File& file, bool factory);
    void choosePresetFile (bool save);
    void hidePresetMenu();
    void rebuildPresetChoices();
    void showPresetMenu();
    void applyPresetChoice (int index);
    void handlePresetMenu (int id);

private:
    void addFrontPanel();
    void wireMenus();
    void styleLabels();
    void followParameters();
    void giveFocusOrder();
    void labelKeys();
    void fitKeyRows();
    void refreshKeys();
    void refreshTexts();
    bool underAKey (juce::Point<float> centre, float diameter) const;
    void refreshMeters();
    void refreshGainPanel();
    void repaintWhatChanged();
    void placeScaleMenu();
    void placeOversamplingMenu();
    void placeGainPanel();
    void placePresetMenu();
    int baseHeight() const;
    float fittingPercent() const;

    DovraneProcessor& processor;
    std::unique_ptr<Parts> parts;
    std::unique_ptr<LetterMenu> letterMenu;
    std::unique_ptr<qlx::FocusVisibility> focusVisibility;
    // Shows the controls' tooltips after the usual hover delay; the last
    // child, so that a tip lies above everything else.
    std::unique_ptr<juce::TooltipWindow> tooltips;
    int timerHz = 0;
    float scalePercent = 75.0f;
    float layoutPercent = 75.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DovraneEditor)
};
