#pragma once

#include "plugin/GesturePrefs.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace qlx
{
// The editor's knob: a slider that follows the user's gesture preferences.
// The reset gesture returns the bound parameter to its default (and, with the
// reset toggle, back again), the value-entry gesture opens a small text box,
// the fine key slows drags and arrow steps down. The preferences are read at
// every gesture, so a change in the settings acts on the next click.
// Message thread only.
class DragSlider : public juce::Slider
{
public:
    DragSlider();
    ~DragSlider() override;

    // The parameter the reset gesture acts on; none leaves the reset inert
    // while dragging, keys and value entry still work on the slider.
    juce::RangedAudioParameter* boundParameter = nullptr;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

    // Shows a text box in a call-out pointing at the slider; Return sets the
    // typed value, a click outside or Escape leaves the value alone.
    void openValueEntry();

    // What a press or a double click with these modifiers means under a
    // gesture preference.
    static bool pressMatches (Gesture gesture, const juce::ModifierKeys& mods) noexcept;
    static bool doubleClickMatches (Gesture gesture, const juce::ModifierKeys& mods) noexcept;

    // Pixels for a drag across the whole range with these modifiers held.
    static int dragDistance (const GesturePrefs& prefs, const juce::ModifierKeys& mods) noexcept;

private:
    void resetParameter();
    void beginOrdinaryPress (const juce::MouseEvent& event);
    bool fineKeyAlone (const GesturePrefs& prefs, const juce::ModifierKeys& mods) const noexcept;
    void dismissValueEntry();

    float valueBeforeReset = 0.0f;
    bool resetActive = false;

    // A press taken by the reset or value-entry gesture: its drag and release
    // must not reach the slider, which never saw the press.
    bool pressTaken = false;

    // resetActive as it was at the first press of a click run, and whether the
    // run has dragged, so that a double-click reset is not undone by its own
    // two presses.
    bool resetActiveAtRunStart = false;
    bool draggedInRun = false;

    juce::Component::SafePointer<juce::CallOutBox> valueEntryBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragSlider)
};
} // namespace qlx
