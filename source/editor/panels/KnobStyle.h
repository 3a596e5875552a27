#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qlx
{
// Every rotary knob of the editor turns through the same 270 degrees, from
// seven to five o'clock.
inline constexpr float kKnobStart = juce::MathConstants<float>::pi * 1.25f;
inline constexpr float kKnobEnd = juce::MathConstants<float>::pi * 2.75f;
// The lowest value box: one readable line (8 pixels) inside the box's border.
inline constexpr int kValueBoxLowest = 11;
// How long a knob's value bubble stays after the last change.
inline constexpr int kValuePopupMs = 2000;

// Makes a slider one of the editor's rotary knobs: dragged up and down or
// sideways, its value in a bubble over `popupParent` (the desktop when null)
// and, optionally, in a box below it.
inline void makeRotaryKnob (juce::Slider& knob, juce::Component* popupParent, bool withTextBox)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setRotaryParameters (kKnobStart, kKnobEnd, true);
    knob.setTextBoxStyle (withTextBox ? juce::Slider::TextBoxBelow : juce::Slider::NoTextBox, false, 104, 18);
    knob.setPopupDisplayEnabled (true, true, popupParent, kValuePopupMs);
}
} // namespace qlx
