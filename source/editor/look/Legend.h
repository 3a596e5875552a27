#pragma once

#include "editor/Fonts.h"
#include "editor/look/RackLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qlx
{
// The dark backing a text on a plate gets by day (RackLookAndFeel::
// paintLegendBacking), for a text drawn into an area in the graphics' font.
inline void paintLegendBacking (juce::Graphics& g, const juce::Component& plate, const juce::String& text,
                                juce::Rectangle<float> area, juce::Justification justification)
{
    if (const auto* rack = dynamic_cast<const RackLookAndFeel*> (&plate.getLookAndFeel()))
        rack->paintLegendBacking (g, legendBounds (g.getCurrentFont(), text, area, justification));
}

// A one-line text drawn on a plate in the graphics' font: whole, on its
// backing by day.
inline void drawLegend (juce::Graphics& g, const juce::Component& plate, const juce::String& text,
                        juce::Rectangle<float> area, juce::Justification justification, juce::Colour ink)
{
    paintLegendBacking (g, plate, text, area, justification);
    g.setColour (ink);
    g.drawText (text, area, justification, false);
}
} // namespace qlx
