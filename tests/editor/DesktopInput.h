#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace menutest
{
// Puts a component in a window of its own on the (virtual) desktop and feeds
// it mouse and key events through the window's peer, so that they travel
// JUCE's real dispatch: hit testing, enter and exit, the click-or-drag
// decision and the keyboard focus.
class OnDesktop
{
public:
    explicit OnDesktop (juce::Component& top) : window (top)
    {
        window.addToDesktop (0);
        window.setVisible (true);
        peer = window.getPeer();
    }

    ~OnDesktop()
    {
        leave();
        window.removeFromDesktop();
    }

    OnDesktop (const OnDesktop&) = delete;
    OnDesktop& operator= (const OnDesktop&) = delete;

    juce::ComponentPeer& getPeer() const { return *peer; }

    // Positions are local to `target`, which lies somewhere inside the window.
    void move (juce::Component& target, juce::Point<int> position) { send (target, position, {}); }

    void press (juce::Component& target, juce::Point<int> position,
                juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
    {
        send (target, position, {});
        send (target, position, buttons);
    }

    void release (juce::Component& target, juce::Point<int> position) { send (target, position, {}); }

    void click (juce::Component& target, juce::Point<int> position)
    {
        press (target, position);
        release (target, position);
    }

    void click (juce::Component& target) { click (target, target.getLocalBounds().getCentre()); }

    // A press, a move of more than the drag threshold, and the release there.
    void drag (juce::Component& target, juce::Point<int> from, juce::Point<int> to)
    {
        press (target, from);
        send (target, from + (to - from) / 2, juce::ModifierKeys::leftButtonModifier);
        send (target, to, juce::ModifierKeys::leftButtonModifier);
        release (target, to);
    }

    // The mouse leaves the window altogether.
    void leave()
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { -1000.0f, -1000.0f }, {},
                                juce::MouseInputSource::defaultPressure, 0.0f, nextTime());
    }

    // A key as the window's peer receives it: it goes to the focused component.
    bool key (const juce::KeyPress& keyPress) { return peer->handleKeyPress (keyPress); }

private:
    void send (juce::Component& target, juce::Point<int> position, juce::ModifierKeys buttons)
    {
        const auto inWindow = window.getLocalPoint (&target, position).toFloat();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inWindow, buttons,
                                juce::MouseInputSource::defaultPressure, 0.0f, nextTime());
    }

    // Events a few milliseconds apart, so that no press looks long.
    juce::int64 nextTime() { return time += 5; }

    juce::Component& window;
    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace menutest
