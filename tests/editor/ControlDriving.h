#pragma once

#include "plugin/GesturePrefs.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Small tools for driving real controls the way the mouse and keyboard do:
// events go to the component's own handlers with real modifier flags.
namespace driving
{
using Mods = juce::ModifierKeys;

inline constexpr int kLeft = Mods::leftButtonModifier;
inline constexpr int kRight = Mods::rightButtonModifier;
inline constexpr int kShift = Mods::shiftModifier;
inline constexpr int kAlt = Mods::altModifier;
inline constexpr int kCommand = Mods::commandModifier;

inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, int mods, int clicks,
                                    juce::Point<float> downPosition, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, Mods (mods), 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &target, &target, now, downPosition, now, clicks, dragged);
}

inline juce::Point<float> centreOf (const juce::Component& target)
{
    return target.getLocalBounds().getCentre().toFloat();
}

// Press and release in the middle of the component.
inline void click (juce::Component& target, int mods = kLeft, int clicks = 1)
{
    const auto at = centreOf (target);
    target.mouseDown (mouseEvent (target, at, mods, clicks, at));
    target.mouseUp (mouseEvent (target, at, mods, clicks, at));
}

// The event JUCE sends after the second release of a double click; like the
// release, it carries the modifiers (buttons included) from before the release.
inline void doubleClickEvent (juce::Component& target, int mods = kLeft)
{
    const auto at = centreOf (target);
    target.mouseDoubleClick (mouseEvent (target, at, mods, 2, at));
}

// A whole double click as JUCE delivers it: two presses, the second counted
// as the second click, then the double-click event.
inline void doubleClick (juce::Component& target, int mods = kLeft)
{
    click (target, mods, 1);
    click (target, mods, 2);
    doubleClickEvent (target, mods);
}

// Press, move by (dx, dy) in one step, release.
inline void drag (juce::Component& target, float dx, float dy, int mods = kLeft)
{
    const auto from = centreOf (target);
    const auto to = from + juce::Point<float> (dx, dy);
    target.mouseDown (mouseEvent (target, from, mods, 1, from));
    target.mouseDrag (mouseEvent (target, to, mods, 1, from, true));
    target.mouseUp (mouseEvent (target, to, mods, 1, from, true));
}

inline bool pressKey (juce::Component& target, int keyCode, int mods = 0, juce::juce_wchar character = 0)
{
    return target.keyPressed (juce::KeyPress (keyCode, Mods (mods), character));
}

// Lets asynchronous notifications (slider values, combo box changes, call-out
// boxes) arrive.
inline void settle (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Puts the installed preferences back as they were when the test began.
class PrefsGuard
{
public:
    PrefsGuard() : saved (qlx::GesturePrefs::current()) {}
    ~PrefsGuard() { qlx::GesturePrefs::current() = saved; }

private:
    qlx::GesturePrefs saved;
};

// Counts the change gestures a host sees on one parameter.
class GestureCounter : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (juce::AudioProcessorParameter& watched) : parameter (watched)
    {
        parameter.addListener (this);
    }
    ~GestureCounter() override { parameter.removeListener (this); }

    int begins = 0;
    int ends = 0;

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
};

// Every component under `root` (root included), depth first.
template <typename Visit>
void forEachComponent (juce::Component& root, Visit&& visit)
{
    visit (root);
    for (auto* child : root.getChildren())
        forEachComponent (*child, visit);
}
} // namespace driving
