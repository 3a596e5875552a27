#pragma once

#include "plugin/GesturePrefs.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qlx
{
// The settings panel: edits the installed gesture and view preferences and
// writes them to the user's file after every change. Choosing a gesture that
// clashes with another setting takes that setting away and says so in an
// amber note; in the panel the last change always wins. Message thread.
class GestureSettings : public juce::Component
{
public:
    GestureSettings();
    ~GestureSettings() override;

    // Fills the controls from a record without notifications.
    void show (const GesturePrefs& prefs);

    // The panel's height in the dialog: its rows and the help text below them.
    static int naturalHeight();
    // The platform's names of the two modifier keys: Option and Command on
    // macOS, Alt and Ctrl elsewhere.
    static juce::String altKeyName();
    static juce::String commandKeyName();

    // Stores the installed copy (and its file) and shows it again.
    void publish();

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::ComboBox fineKey;
    juce::ComboBox fineAmount;
    juce::ComboBox reset;
    juce::ComboBox valueEntry;
    juce::ComboBox view;
    juce::ComboBox lighting;
    juce::ComboBox frameRate;
    juce::ComboBox meterRange;
    juce::Slider dragSensitivity;
    juce::Slider perspective;
    juce::ToggleButton resetToggle;
    juce::ToggleButton resetGainMatch;
    juce::Label fineKeyNote;
    juce::Label resetNote;
    juce::Label valueEntryNote;

private:
    void setUpControls();
    void wireReactions();
    void fineKeyChosen();
    void resetChosen();
    void valueEntryChosen();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureSettings)
};

// The "Settings" dialog holding a GestureSettings panel. The dialog borrows
// the editor's look and feel, so its owner closes it when the editor goes:
// destroying this object (or calling close) deletes a dialog still open.
class SettingsDialog
{
public:
    SettingsDialog() = default;
    ~SettingsDialog();

    // Opens the dialog centred on `editor`, or brings an open one to the front.
    void open (juce::Component& editor, juce::LookAndFeel& look);
    void close();
    bool isOpen() const noexcept;
    juce::DialogWindow* window() const noexcept;

private:
    juce::Component::SafePointer<juce::DialogWindow> dialog;

    JUCE_DECLARE_NON_COPYABLE (SettingsDialog)
};
} // namespace qlx
