#include "editor/panels/ControlNames.h"

#include "engine/Controls.h"
#include "engine/PositionCurve.h"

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

namespace
{
// A range end as the caption writes it: as few decimals as it needs, and a
// plus sign on the top end of a range that runs either side of zero.
juce::String rangeFigure (double value, bool signedRange)
{
    auto text = juce::String (value, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return signedRange && value > 0.0 ? "+" + text : text;
}
} // namespace

juce::String rangeCaption (const ParameterSpec& declared)
{
    if (declared.text == TextRule::highPassPosition)
        return "OFF to " + pitchMark ((float) highPassPositionHz (declared.maximum));
    if (declared.text == TextRule::lowPassPosition)
        return pitchMark ((float) lowPassPositionHz (kHighestEngagedLowPass)) + " to OFF";

    const bool signedRange = declared.minimum < 0.0;
    return rangeFigure (declared.minimum, signedRange) + " to " + rangeFigure (declared.maximum, signedRange) + " " +
           declared.unit;
}
} // namespace qlx
