#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Sends mouse events to the component under a point of a root component, as
// JUCE's routing would deliver them (enter and exit when the target changes,
// then move; press and release for a click), without a desktop window: on a
// bare X server without a window manager JUCE's windows fail on missing atoms.
class SyntheticPointer
{
public:
    explicit SyntheticPointer (juce::Component& rootComponent) : root (rootComponent) { root.setVisible (true); }

    void move (juce::Point<float> position)
    {
        auto* target = root.getComponentAt (position.roundToInt());
        if (target != over)
        {
            if (over != nullptr)
                over->mouseExit (eventFor (*over, position, {}));
            over = target;
            if (over != nullptr)
                over->mouseEnter (eventFor (*over, position, {}));
        }
        if (over != nullptr)
            over->mouseMove (eventFor (*over, position, {}));
    }

    // A press and release of the left button at the centre of a child.
    void click (juce::Component& child)
    {
        const auto centre = root.getLocalPoint (&child, child.getLocalBounds().getCentre()).toFloat();
        move (centre);
        child.mouseDown (eventFor (child, centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
        child.mouseUp (eventFor (child, centre, {}));
    }

private:
    juce::MouseEvent eventFor (juce::Component& target, juce::Point<float> rootPosition, juce::ModifierKeys buttons)
    {
        const auto local = target.getLocalPoint (&root, rootPosition);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), local, buttons,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &target, &target, now, local, now, 1, false);
    }

    juce::Component& root;
    juce::Component* over = nullptr;
};
