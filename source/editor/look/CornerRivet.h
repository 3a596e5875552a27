#pragma once

#include "editor/look/RackLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qlx
{
// Paints a plate's rivet in a corner, `inset` from both edges (a negative
// inset counts from the right or bottom edge), or nearer the corner where the
// rivet would touch one of the plate's controls; where it touches one even
// there, it is left off. A decoration never covers a control.
inline void paintCornerRivet (const RackLookAndFeel& look, juce::Graphics& g, const juce::Component& plate,
                              juce::Point<float> inset, float diameter)
{
    for (const float pull : { 1.0f, 0.7f, 0.5f })
    {
        const float x = inset.x >= 0.0f ? inset.x * pull : (float) plate.getWidth() + inset.x * pull;
        const float y = inset.y >= 0.0f ? inset.y * pull : (float) plate.getHeight() + inset.y * pull;
        const float d = diameter * juce::jmin (1.0f, pull * 1.2f);
        const auto body = juce::Rectangle<float> (d + 2.0f, d + 2.0f).withCentre ({ x, y });
        bool clear = true;
        for (auto* control : plate.getChildren())
            clear = clear && ! (control->isVisible() && control->getBounds().toFloat().intersects (body));
        if (clear)
        {
            look.paintRivet (g, x, y, d);
            return;
        }
    }
}
} // namespace qlx
