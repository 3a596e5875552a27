#include "editor/look/FocusVisibility.h"

#include "editor/look/RackLookAndFeel.h"

namespace qlx
{
namespace
{
bool movesFocus (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    return code == juce::KeyPress::tabKey || code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey ||
           code == juce::KeyPress::upKey || code == juce::KeyPress::downKey;
}
} // namespace

FocusVisibility::FocusVisibility (juce::Component& windowToWatch, RackLookAndFeel& lookToSet)
    : window (windowToWatch), look (lookToSet)
{
    window.addMouseListener (this, true);
    // The focused control takes Tab itself (the window never sees it), so
    // every component is listened to; a key listener hears a key before its
    // component acts on it.
    listenToKeys (window);
}

FocusVisibility::~FocusVisibility()
{
    for (auto& component : keySources)
        if (component != nullptr)
            component->removeKeyListener (this);
    window.removeMouseListener (this);
}

void FocusVisibility::listenToKeys (juce::Component& component)
{
    component.addKeyListener (this);
    keySources.emplace_back (&component);
    for (auto* child : component.getChildren())
        listenToKeys (*child);
}

void FocusVisibility::mouseDown (const juce::MouseEvent&)
{
    show (false);
}

bool FocusVisibility::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // The key goes on to the control, or the window moves the focus with Tab.
    if (movesFocus (key))
        show (true);
    return false;
}

void FocusVisibility::show (bool visible)
{
    if (look.focusRingShown == visible)
        return;
    look.focusRingShown = visible;
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->repaint();
}
} // namespace qlx
