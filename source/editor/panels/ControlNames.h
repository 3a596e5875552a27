#pragma once

#include "engine/ParameterSpec.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qlx
{
// Names a control for people and for screen readers: the component name and
// accessible title become `name`, the accessible description `description`,
// a tooltip (where the component takes one) "name. description", and the
// control takes keyboard focus.
void nameControl (juce::Component& component, const juce::String& name, const juce::String& description);

// A frequency as a short caption: "20 Hz", "800 Hz", "2.0 kHz", "22 kHz".
juce::String pitchMark (float hz);

// The range of a knob as its caption says it: "-24 to +12 dB", "0 to 100 %",
// "OFF to 250 Hz", "20 kHz to OFF" (a low-pass turns off at its top end).
juce::String rangeCaption (const ParameterSpec& declared);
} // namespace qlx
