#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qlx
{
// A menu that lights the row under the mouse. It keeps the point the mouse
// last moved to, the origin once the mouse has left, and repaints on every
// move: each menu decides from the point which of its rows is lit. Message
// thread only.
class HoverMenu : public juce::Component
{
public:
    void mouseMove (const juce::MouseEvent& event) override
    {
        hoverPoint = event.getPosition();
        repaint();
    }

    void mouseExit (const juce::MouseEvent&) override
    {
        hoverPoint = {};
        repaint();
    }

protected:
    juce::Point<int> hoverPoint;
};
} // namespace qlx
