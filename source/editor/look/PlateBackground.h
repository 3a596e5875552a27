#pragma once

#include "editor/look/Palette.h"
#include "editor/look/RackLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qlx
{
// The background of a menu or panel of text rows: the rack look's text plate
// (steel, veiled by day), or, for a component drawn without that look (on
// its own, as in a unit test), a plain screen-coloured plate with a light
// edge.
inline void paintPlateBackground (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> area,
                                  float cornerRadius)
{
    if (const auto* rack = dynamic_cast<const RackLookAndFeel*> (&component.getLookAndFeel()))
    {
        rack->paintTextPlate (g, area, cornerRadius);
        return;
    }
    g.setColour (palette::screen);
    g.fillRoundedRectangle (area, cornerRadius);
    g.setColour (palette::outline);
    g.drawRoundedRectangle (area.reduced (0.5f), cornerRadius, 1.0f);
}
} // namespace qlx
