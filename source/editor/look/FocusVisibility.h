#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class RackLookAndFeel;

namespace qlx
{
// Decides whether the look rings the control with keyboard focus. Controls
// take the focus when clicked, so a ring after every click would stay on the
// last control touched; as in browsers and desktop toolkits the ring shows
// only while the keyboard moves the focus. A mouse press anywhere in the
// window hides it, Tab, Shift-Tab or an arrow key shows it again. Message
// thread.
class FocusVisibility : private juce::MouseListener, private juce::KeyListener
{
public:
    FocusVisibility (juce::Component& window, RackLookAndFeel& look);
    ~FocusVisibility() override;

private:
    void mouseDown (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void show (bool visible);
    void listenToKeys (juce::Component& component);

    juce::Component& window;
    RackLookAndFeel& look;
    std::vector<juce::Component::SafePointer<juce::Component>> keySources;

    JUCE_DECLARE_NON_COPYABLE (FocusVisibility)
};
} // namespace qlx
