/*
 * Runs a processor's editor in one of two modes and turns what it shows into images. Offscreen,
 * buttons are triggered in code and a recorder catches the repaint requests; on the desktop,
 * gestures become timed mouse events handed to the window's peer. Those gestures share one clock,
 * eventTime, and move it forward as they go. Triggered clicks and window changes arrive through
 * the message loop, so it has to be pumped before their results can be relied on. One editor must
 * be closed before the next is opened.
 */
#include "EditorSession.h"

namespace qlx::snapshot
{
RepaintRecorder::RepaintRecorder (juce::Component& owner) : component (owner) {}

juce::RectangleList<int> RepaintRecorder::take()
{
    // Copying and then clearing reports an area to one call only; the next call starts from an
    // empty list.
    auto areas = dirty;
    dirty.clear();
    return areas;
}

void RepaintRecorder::paint (juce::Graphics& g)
{
    // Draws the component directly. Going through its cached image would lead straight back to
    // this method.
    component.paintEntireComponent (g, false);
}

bool RepaintRecorder::invalidateAll()
{
    dirty.add (component.getLocalBounds());
    // False tells JUCE to take the request no further, so it reaches neither a parent nor a native
    // window.
    return false;
}

bool RepaintRecorder::invalidate (const juce::Rectangle<int>& area)
{
    dirty.add (area);
    return false;
}

EditorSession::EditorSession (DovraneProcessor& owner, bool onDesktop) : processor (owner), desktop (onDesktop)
{
    open();
}

EditorSession::~EditorSession()
{
    // Not left to the unique_ptr, because the processor has to hear of the closing while the
    // editor still exists.
    close();
}

void EditorSession::setFlags (DovraneProcessor& target, Presentation presentation)
{
    // At most one flag ends up set: twinVu gives displayOpen false and twinVuOpen true, folded
    // clears both.
    target.displayOpen.exchange (presentation == Presentation::display);
    target.twinVuOpen.exchange (presentation == Presentation::twinVu);
}

void EditorSession::open()
{
    // JUCE hands back the active editor if there is one, so without close() first, reset() below
    // would delete the very editor it is given.
    auto* created = dynamic_cast<DovraneEditor*> (processor.createEditorIfNeeded());
    jassert (created != nullptr);
    editorWindow.reset (created);
    if (desktop)
    {
        // Comes before addToDesktop because JUCE chooses between an opaque and a semi-transparent
        // native window when it creates the peer.
        editorWindow->setOpaque (true);
        editorWindow->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editorWindow->setVisible (true);
        editorWindow->toFront (true);
        pump (50);
    }
    else
    {
        // JUCE drops the repaints of a hidden component, so the editor must be visible even
        // without a window. Showing it before the recorder goes in keeps the repaint caused by
        // showing it out of the record.
        editorWindow->setVisible (true);
        recorder = new RepaintRecorder (*editorWindow);
        editorWindow->setCachedComponentImage (recorder);
    }
}

void EditorSession::close()
{
    // The recorder dies with the editor, so the pointer is cleared first; takeRepaints() then
    // returns an empty list instead of reading a deleted object.
    recorder = nullptr;
    // As JUCE's plug-in wrappers close a window: the processor is told first.
    if (editorWindow != nullptr)
        processor.editorBeingDeleted (editorWindow.get());
    editorWindow.reset();
}

void EditorSession::reopen()
{
    close();
    open();
}

void EditorSession::setPresentation (Presentation presentation)
{
    auto p = controls();
    const bool wantDisplay = presentation == Presentation::display;
    const bool wantTwinVu = presentation == Presentation::twinVu;
    // The buttons toggle, so each is clicked only if its flag differs. From the display alone to
    // twinVu, both are clicked; from folded to display, only FOLD. The clicks are merely posted
    // here, so the second test still sees the flags as they were on entry.
    if (processor.displayOpen.load() != wantDisplay)
        p.fold.triggerClick();
    if (! wantDisplay && processor.twinVuOpen.load() != wantTwinVu)
        p.twinVu.triggerClick();
    settle();
}

void EditorSession::settle()
{
    // Button clicks triggered from code arrive as messages.
    pump (30);
}

void EditorSession::chooseScale (int percent)
{
    auto p = controls();
    if (! p.scaleMenuOpen())
        p.scale.triggerClick();
    // Lets the click that opens the menu land before a row is chosen from it.
    settle();
    if (desktop)
        clickAt (p.scaleMenu, p.scaleRowCentre (percent));
    else
        p.chooseScaleRow (percent);
}

void EditorSession::resizeByHost (int width, int height)
{
    editorWindow->setSize (width, height);
}

void EditorSession::tick()
{
    editorWindow->timerCallback();
}

juce::Image EditorSession::paintWindow() const
{
    // An image needs at least one pixel each way, hence the lower bound for an editor without a
    // size.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, editorWindow->getWidth()),
                       juce::jmax (1, editorWindow->getHeight()), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    editorWindow->paintEntireComponent (g, true);
    return image;
}

// The --open option accepts exactly these names, so a name added here also needs its own handling
// in openOverlay().
const juce::StringArray EditorSession::overlayNames{ "preset-menu", "quality-menu", "scale-menu",
                                                     "letter-menu", "gain-panel",   "settings" };

bool EditorSession::openOverlay (const juce::String& name)
{
    auto p = controls();
    const std::pair<const char*, juce::Button*> keys[] = { { "preset-menu", &p.preset },
                                                           { "quality-menu", &p.quality },
                                                           { "scale-menu", &p.scale },
                                                           { "gain-panel", &p.gainPanel },
                                                           { "settings", &p.settings } };
    for (const auto& [overlay, key] : keys)
    {
        if (name != overlay)
            continue;
        if (desktop)
            click (*key);
        else if (name != "settings")
            key->triggerClick();
        else
            return false;
        settle();
        return true;
    }
    if (name != "letter-menu" || ! desktop)
        return false;
    // The menu's window comes up asynchronously, after the press.
    auto menuShown = []
    {
        // Any visible window that is not a DovraneEditor counts as the menu, so no other window
        // may be showing when this is asked.
        auto& screen = juce::Desktop::getInstance();
        for (int i = 0; i < screen.getNumComponents(); ++i)
            if (auto* window = screen.getComponent (i);
                window->isVisible() && dynamic_cast<DovraneEditor*> (window) == nullptr)
                return true;
        return false;
    };
    // The menu opens on the press and is pictured while the button is held:
    // a release away from the menu may close it, as it would for a user who
    // let go beside it. A popup menu closes itself while no window of the
    // process has the display's focus, which a bare X server hands over only
    // after a while: a press that found no focus is let go and made again.
    const auto position =
        editorWindow->getLocalPoint (&p.firstLetter, p.firstLetter.getLocalBounds().getCentre()).toFloat();
    for (int attempt = 0; attempt < 5 && ! menuShown(); ++attempt)
    {
        focus (p.firstLetter);
        eventTime += 1000;
        mouseEvent (position, {});
        eventTime += 10;
        mouseEvent (position, juce::ModifierKeys::rightButtonModifier);
        for (int waited = 0; waited < 1000 && ! menuShown(); waited += 20)
            pump (20);
        settle();
        // Asked again after settling, because a menu that appeared may have closed itself in the
        // meantime.
        if (! menuShown())
        {
            // Let go beside the letter, which a release on it would click.
            eventTime += 10;
            mouseEvent (position, juce::ModifierKeys::rightButtonModifier);
            mouseEvent ({ 1.0f, 1.0f }, juce::ModifierKeys::rightButtonModifier);
            mouseEvent ({ 1.0f, 1.0f }, {});
            pump (50);
        }
    }
    return menuShown();
}

juce::Image EditorSession::paintScreen() const
{
    // The other windows this process shows (menus, dialogs), back to front.
    auto& screen = juce::Desktop::getInstance();
    const auto origin = editorWindow->getScreenBounds();
    // Grows to cover every window, and positions are then taken relative to its corner. With the
    // editor at x 100 and a menu at x 80, the image starts at 80: the editor is drawn at 20, the
    // menu at 0.
    auto area = origin;
    std::vector<juce::Component*> windows;
    for (int i = 0; i < screen.getNumComponents(); ++i)
        if (auto* window = screen.getComponent (i); window != editorWindow.get() && window->isVisible())
        {
            windows.push_back (window);
            area = area.getUnion (window->getScreenBounds());
        }

    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff101214));
    g.drawImageAt (paintWindow(), origin.getX() - area.getX(), origin.getY() - area.getY());
    for (auto* window : windows)
    {
        // Undoes the origin and clip after each window, so that the next offset again counts from
        // the image's corner.
        juce::Graphics::ScopedSaveState state (g);
        const auto at = window->getScreenPosition() - area.getPosition();
        g.setOrigin (at);
        // A window's fillAll fills whatever the clip allows.
        g.reduceClipRegion (window->getLocalBounds());
        window->paintEntireComponent (g, true);
    }
    return image;
}

juce::RectangleList<int> EditorSession::takeRepaints()
{
    return recorder != nullptr ? recorder->take() : juce::RectangleList<int>();
}

juce::Component* EditorSession::find (const juce::String& name) const
{
    // A std::function, because the lambda has to call itself by name. A child is tested before its
    // own children, the first match wins, and the editor itself is not tested.
    std::function<juce::Component*(juce::Component&)> search = [&] (juce::Component& parent) -> juce::Component*
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getName() == name)
                return child;
            if (auto* inner = search (*child))
                return inner;
        }
        return nullptr;
    };
    return search (*editorWindow);
}

juce::ComponentPeer& EditorSession::peer() const
{
    auto* windowPeer = editorWindow->getPeer();
    jassert (windowPeer != nullptr); // mouse and key events need the desktop
    return *windowPeer;
}

// Takes window coordinates and stamps the event with eventTime as it stands; callers convert the
// point and advance the clock.
void EditorSession::mouseEvent (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             eventTime);
}

void EditorSession::click (juce::Component& target, juce::ModifierKeys modifiers)
{
    clickAt (target, target.getLocalBounds().getCentre(), modifiers);
}

void EditorSession::clickAt (juce::Component& target, juce::Point<int> local, juce::ModifierKeys modifiers,
                             bool asDoubleClick)
{
    const auto position = editorWindow->getLocalPoint (&target, local).toFloat();
    // Anything but a right button means a left click, so the default empty modifiers press the
    // left one.
    const auto button = modifiers.isRightButtonDown() ? juce::ModifierKeys::rightButtonModifier
                                                      : juce::ModifierKeys::leftButtonModifier;
    const auto keys = modifiers.withoutMouseButtons();
    // With the two steps of 10 below, successive presses lie 1020 ms apart, or 70 ms for a double
    // click, which is what JUCE's click counting goes by.
    eventTime += asDoubleClick ? 50 : 1000;
    mouseEvent (position, keys);
    eventTime += 10;
    mouseEvent (position, keys.withFlags (button));
    eventTime += 10;
    mouseEvent (position, keys);
}

void EditorSession::hover (juce::Component& target)
{
    eventTime += 1000;
    mouseEvent (editorWindow->getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat(), {});
}

void EditorSession::drag (juce::Component& target, juce::Point<int> from, juce::Point<int> by,
                          juce::ModifierKeys modifiers)
{
    const auto start = editorWindow->getLocalPoint (&target, from).toFloat();
    const auto keys = modifiers.withoutMouseButtons();
    const auto held = keys.withFlags (juce::ModifierKeys::leftButtonModifier);
    eventTime += 1000;
    mouseEvent (start, keys);
    eventTime += 10;
    mouseEvent (start, held);
    constexpr int steps = 10;
    for (int i = 1; i <= steps; ++i)
    {
        eventTime += 10;
        // The distance counts in window coordinates from a start converted once. Dragging by (0,
        // -50) moves 5 pixels a step, from -5 to -50, so the target sees a gradual drag and not
        // one jump.
        mouseEvent (start + by.toFloat() * ((float) i / (float) steps), held);
    }
    eventTime += 10;
    mouseEvent (start + by.toFloat(), keys);
}

void EditorSession::press (const juce::KeyPress& key)
{
    // JUCE passes the key to the component that has the keyboard focus, so call focus() first to
    // aim it at a control.
    peer().handleKeyPress (key);
}

bool EditorSession::focus (juce::Component& target)
{
    // The first try only handles what is already queued; the other 24 wait 20 ms each, so a
    // refusal takes about half a second.
    for (int attempt = 0; attempt < 25 && ! target.hasKeyboardFocus (false); ++attempt)
    {
        // JUCE gives a component the focus only once its native window has it, and that news comes
        // as an event, hence the pump before the grab.
        if (! editorWindow->getPeer()->isFocused())
            editorWindow->toFront (true);
        pump (attempt == 0 ? 0 : 20);
        target.grabKeyboardFocus();
    }
    return target.hasKeyboardFocus (false);
}

void EditorSession::pump (int milliseconds)
{
    // JUCE offers this call only in builds with JUCE_MODAL_LOOPS_PERMITTED set. A negative time
    // would run the loop until the application quits.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace qlx::snapshot
