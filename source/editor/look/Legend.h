#pragma once

#include "editor/Fonts.h"
#include "editor/look/RackLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qlx
{
// The height a one-line text is drawn at in an area: the graphics' font
// height, or less where that would not fit the area, down to the smallest
// readable height; 0 where even that does not fit and the text is left out.
inline float legendHeight (const juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    return fittingHeight (text, area.getWidth(), juce::jmin (g.getCurrentFont().getHeight(), area.getHeight()));
}

// A one-line text drawn on a plate, engraved by day, at its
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
    if (const auto* rack = dynamic_cast<const RackLookAndFeel*> (&plate.getLookAndFeel()))
        rack->drawPlateText (g, text, area, justification, ink);
    else
    {
        g.setColour (ink);
        g.drawText (text, area, justification, false);
    }
}
} // namespace qlx
