#include "editor/panels/ControlNames.h"

#include <cmath>

namespace qlx
{
void nameControl (juce::Component& component, const juce::String& name, const juce::String& description)
{
    component.setName (name);
    component.setTitle (name);
    component.setDescription (description);
    if (auto* tooltipClient = dynamic_cast<juce::SettableTooltipClient*> (&component))
        tooltipClient->setTooltip (name + ". " + description);
    component.setWantsKeyboardFocus (true);
}

juce::String pitchMark (float hz)
{
    if (hz < 1000.0f)
        return juce::String (juce::roundToInt (hz)) + " Hz";

    const double khz = (double) hz / 1000.0;
    if (hz < 10000.0f)
        return juce::String (khz, 1) + " kHz";

    // The shortest form: no decimals for whole kilohertz, else as few as the
    // value needs (12.5 kHz, 10.25 kHz).
    auto text = juce::String (khz, 3);
    text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text + " kHz";
}
} // namespace qlx
