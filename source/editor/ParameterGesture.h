#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qlx
{
// Moves a parameter to a normalised value as one host change gesture (begin,
// set, end), as an attachment brackets a drag, so that a host records a
// click or a menu choice as a single edit.
inline void setAsGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

// The same with a plain value (a choice's index, an integer, a float in its
// unit); nothing for a missing parameter.
inline void setPlainAsGesture (juce::RangedAudioParameter* parameter, float plain)
{
    if (parameter != nullptr)
        setAsGesture (*parameter, parameter->convertTo0to1 (plain));
}
} // namespace qlx
