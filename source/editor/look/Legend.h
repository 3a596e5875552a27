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

// The height a one-line text is drawn at in an area: the graphics' font
// height, or less where that would not fit the area, down to the smallest
// readable height; 0 where even that does not fit and the text is left out.
inline float legendHeight (const juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    return fittingHeight (text, area.getWidth(), juce::jmin (g.getCurrentFont().getHeight(), area.getHeight()));
}

// A one-line text drawn on a plate, on its backing by day, at its
// legendHeight: whole, or left out (whatever it names keeps its accessible
// title), never cut short.
inline void drawLegend (juce::Graphics& g, const juce::Component& plate, const juce::String& text,
                        juce::Rectangle<float> area, juce::Justification justification, juce::Colour ink)
{
    const float height = legendHeight (g, text, area);
    if (height <= 0.0f)
        return;
    juce::Graphics::ScopedSaveState state (g);
    g.setFont (g.getCurrentFont().withHeight (height));
    paintLegendBacking (g, plate, text, area, justification);
    g.setColour (ink);
    g.drawText (text, area, justification, false);
}
} // namespace qlx
