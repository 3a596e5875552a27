#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
#include <dlfcn.h>
#endif

namespace menutest
{
// JUCE installs tolerant X error handlers only in stand-alone applications
// and leaves the rest to the host. A display without a window manager (xvfb)
// lacks the window-manager atoms that JUCE sets on every new window, and
// Xlib's default handler ends the process at the first refused request; so
// the tests act as a host does and let such errors pass.
inline void tolerateXErrors()
{
#if JUCE_LINUX
    [[maybe_unused]] static const bool installed = []
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
            if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
        return true;
    }();
#endif
}

// Puts a component in a window of its own on the (virtual) desktop and feeds
// it mouse and key events through the window's peer, so that they travel
// JUCE's real dispatch: hit testing, enter and exit, the click-or-drag
// decision and the keyboard focus.
class OnDesktop
{
public:
    explicit OnDesktop (juce::Component& top) : window (top)
    {
        tolerateXErrors();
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
