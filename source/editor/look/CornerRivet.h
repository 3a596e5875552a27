#pragma once

#include "editor/look/RackLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qlx
{
// Whether a rivet's body (with a pixel to spare) lies on a plate drawn as a
// rounded rectangle: at its corners the plate is cut round, and a rivet
// there would hang off it.
inline bool onRoundedPlate (juce::Point<float> centre, float diameter, juce::Rectangle<float> plate, float corner)
{
    const float margin = 0.5f * diameter + 1.0f;
    if (! plate.reduced (margin).contains (centre))
        return false;
    const float r = juce::jmin (corner, 0.5f * plate.getWidth(), 0.5f * plate.getHeight());
    const juce::Point<float> arc (juce::jlimit (plate.getX() + r, plate.getRight() - r, centre.x),
                                  juce::jlimit (plate.getY() + r, plate.getBottom() - r, centre.y));
    return centre.getDistanceFrom (arc) <= r - margin;
}

// Paints a plate's rivet in a corner, `inset` from both edges (a negative
// inset counts from the right or bottom edge), or nearer the corner where the
// rivet would touch one of the plate's controls; where it touches one even
// there, or where the plate's rounded corner (`plate`, `corner`) leaves no
// room for it, it is left off. A decoration never covers a control.
inline void paintCornerRivet (const RackLookAndFeel& look, juce::Graphics& g, const juce::Component& plateComponent,
                              juce::Point<float> inset, float diameter, juce::Rectangle<float> plate, float corner)
{
    for (const float pull : { 1.0f, 0.7f, 0.5f })
    {
        const float x = inset.x >= 0.0f ? inset.x * pull : (float) plateComponent.getWidth() + inset.x * pull;
        const float y = inset.y >= 0.0f ? inset.y * pull : (float) plateComponent.getHeight() + inset.y * pull;
        const float d = diameter * juce::jmin (1.0f, pull * 1.2f);
        if (! onRoundedPlate ({ x, y }, d, plate, corner))
            continue;
        const auto body = juce::Rectangle<float> (d + 2.0f, d + 2.0f).withCentre ({ x, y });
        bool clear = true;
        for (auto* control : plateComponent.getChildren())
            clear = clear && ! (control->isVisible() && control->getBounds().toFloat().intersects (body));
        if (clear)
        {
            look.paintRivet (g, x, y, d);
            return;
        }
    }
}
} // namespace qlx
