#include "editor/panels/DragSlider.h"

#include "editor/Fonts.h"
#include "editor/ParameterGesture.h"
#include "editor/look/Palette.h"

#include <cmath>

namespace qlx
{
namespace
{
// Control as a key of its own. On macOS Control is separate from Command and
// a Control-click stands for a right click; elsewhere Control is the command
// key, so it counts as Command and never as a right click.
bool separateControlHeld (const juce::ModifierKeys& mods) noexcept
{
    return juce::ModifierKeys::ctrlModifier != juce::ModifierKeys::commandModifier && mods.isCtrlDown();
}

bool rightClick (const juce::ModifierKeys& mods) noexcept
{
    return mods.isRightButtonDown() || separateControlHeld (mods);
}

int fineFactor (const GesturePrefs& prefs, const juce::ModifierKeys& mods) noexcept
{
    const bool shift = mods.isShiftDown();
    const bool alt = mods.isAltDown();
    const bool command = mods.isCommandDown();

    switch (prefs.fineKey)
    {
        case FineKey::Shift:
            return ! command && shift && ! alt ? prefs.fineAmount : 1;
        case FineKey::AltOption:
            return ! command && alt && ! shift ? prefs.fineAmount : 1;
        case FineKey::CtrlCmd:
            return ! alt && command && ! shift ? prefs.fineAmount : 1;
    }
    return 1;
}

} // namespace

DragSlider::DragSlider()
{
    // Alt, Control and Command must not switch a drag into velocity mode: they
    // are fine keys here, and a fine drag is an ordinary drag over more pixels.
    setVelocityModeParameters (1.0, 1, 0.0, false);
}

DragSlider::~DragSlider()
{
    dismissValueEntry();
}

bool DragSlider::pressMatches (Gesture gesture, const juce::ModifierKeys& mods) noexcept
{
    switch (gesture)
    {
        case Gesture::RightClick:
            return rightClick (mods);
        case Gesture::AltOptionClick:
            return mods.isAltDown() && ! separateControlHeld (mods) && ! mods.isRightButtonDown();
        case Gesture::CtrlCmdClick:
            return mods.isCommandDown() && ! separateControlHeld (mods) && ! mods.isRightButtonDown();
        case Gesture::DoubleClick:
        case Gesture::Unassigned:
            return false;
    }
    return false;
}

bool DragSlider::doubleClickMatches (Gesture gesture, const juce::ModifierKeys& mods) noexcept
{
    switch (gesture)
    {
        case Gesture::RightClick:
            return rightClick (mods);
        case Gesture::DoubleClick:
            return true;
        case Gesture::AltOptionClick:
        case Gesture::CtrlCmdClick:
        case Gesture::Unassigned:
            return false;
    }
    return false;
}

int DragSlider::dragDistance (const GesturePrefs& prefs, const juce::ModifierKeys& mods) noexcept
{
    double base = 250.0 * (double) prefs.dragSensitivity;
    if (! (prefs.dragSensitivity >= 0.5f))
        base = 125.0;
    base = juce::jmin (base, 1000.0);
    return juce::jmax (1, (int) std::lround (base * (double) fineFactor (prefs, mods)));
}

void DragSlider::mouseDown (const juce::MouseEvent& event)
{
    const auto& prefs = GesturePrefs::current();
    pressTaken = true;

    if (boundParameter != nullptr && pressMatches (prefs.reset, event.mods))
    {
        resetParameter();
        return;
    }
    if (pressMatches (prefs.valueEntry, event.mods))
    {
        openValueEntry();
        return;
    }

    pressTaken = false;
    beginOrdinaryPress (event);
    setMouseDragSensitivity (dragDistance (prefs, event.mods));
    juce::Slider::mouseDown (event);
}

void DragSlider::beginOrdinaryPress (const juce::MouseEvent& event)
{
    if (event.getNumberOfClicks() <= 1)
    {
        resetActiveAtRunStart = resetActive;
        draggedInRun = false;
    }
    resetActive = false;

    // The parameter attachment turns on JUCE's own double-click and Alt-click
    // return to the default; those would bypass the gestures chosen here.
    setDoubleClickReturnValue (false, getDoubleClickReturnValue());
}

void DragSlider::mouseDrag (const juce::MouseEvent& event)
{
    if (pressTaken)
        return;
    if (event.getDistanceFromDragStart() > 0)
        draggedInRun = true;
    juce::Slider::mouseDrag (event);
}

void DragSlider::mouseUp (const juce::MouseEvent& event)
{
    if (! pressTaken)
        juce::Slider::mouseUp (event);
    pressTaken = false;
}

void DragSlider::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto& prefs = GesturePrefs::current();

    if (boundParameter != nullptr && doubleClickMatches (prefs.reset, event.mods))
    {
        // The two presses of this double click were ordinary presses and
        // cleared resetActive; unless they dragged the knob, the toggle acts
        // as if the double click were one gesture.
        if (prefs.reset == Gesture::DoubleClick && ! draggedInRun)
            resetActive = resetActiveAtRunStart;
        resetParameter();
        return;
    }
    if (doubleClickMatches (prefs.valueEntry, event.mods))
    {
        if (getTextBoxPosition() != juce::Slider::NoTextBox)
        {
            setDoubleClickReturnValue (false, getDoubleClickReturnValue());
            juce::Slider::mouseDoubleClick (event);
        }
        else
        {
            openValueEntry();
        }
    }
}

void DragSlider::resetParameter()
{
    if (boundParameter == nullptr)
        return;

    const bool toggle = GesturePrefs::current().resetToggle;
    const float now = boundParameter->getValue();
    float target = boundParameter->getDefaultValue();

    if (toggle && resetActive)
    {
        target = valueBeforeReset;
        resetActive = false;
    }
    else if (resetActive)
    {
        resetActive = false;
    }
    else
    {
        valueBeforeReset = now;
        resetActive = toggle;
    }

    setAsGesture (*boundParameter, target);
}

bool DragSlider::fineKeyAlone (const GesturePrefs& prefs, const juce::ModifierKeys& mods) const noexcept
{
    const bool shift = mods.isShiftDown();
    const bool alt = mods.isAltDown();
    const bool command = mods.isCommandDown();

    switch (prefs.fineKey)
    {
        case FineKey::Shift:
            return shift && ! alt && ! command;
        case FineKey::AltOption:
            return alt && ! shift && ! command;
        case FineKey::CtrlCmd:
            return command && ! shift && ! alt;
    }
    return false;
}

bool DragSlider::keyPressed (const juce::KeyPress& key)
{
    const auto& prefs = GesturePrefs::current();
    const int code = key.getKeyCode();
    const bool up = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;
    const bool down = code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey;

    if ((up || down) && fineKeyAlone (prefs, key.getModifiers()))
    {
        const double divisor = prefs.fineAmount < 2 ? 1.0 : (double) prefs.fineAmount;
        const double step = (getMaximum() - getMinimum()) * 0.01 / divisor;
        // One host gesture per step, so the value arrives within it.
        ScopedDragNotification gesture (*this);
        setValue (getValue() + (up ? step : -step), juce::sendNotificationSync);
        return true;
    }
    if ((up || down) && ! key.getModifiers().isAnyModifierKeyDown())
    {
        ScopedDragNotification gesture (*this);
        return juce::Slider::keyPressed (key);
    }
    return juce::Slider::keyPressed (key);
}

void DragSlider::focusGained (FocusChangeType)
{
    // The band panel shows the mid/side value only while its slider has focus.
    if (auto* parent = getParentComponent())
        parent->repaint();
    repaint();
}

void DragSlider::focusLost (FocusChangeType)
{
    if (auto* parent = getParentComponent())
        parent->repaint();
    repaint();
}

void DragSlider::openValueEntry()
{
    dismissValueEntry();

    auto entry = std::make_unique<juce::TextEditor>();
    entry->setSize (120, 24);
    entry->setFont (makeFont (13.0f));
    entry->setColour (juce::TextEditor::backgroundColourId, palette::screen);
    entry->setColour (juce::TextEditor::textColourId, palette::ink);
    entry->setColour (juce::TextEditor::outlineColourId, palette::outline);
    entry->setColour (juce::TextEditor::focusedOutlineColourId, palette::outline);
    entry->setText (getTextFromValue (getValue()), false);
    entry->setSelectAllWhenFocused (true);
    entry->setTitle (getTitle().isNotEmpty() ? getTitle() + " value" : juce::String ("Value"));

    // The box may outlive the slider (it sits on the desktop), so the callbacks
    // reach the slider only through a safe pointer.
    juce::Component::SafePointer<DragSlider> self (this);
    auto* editor = entry.get();
    editor->onReturnKey = [self, editor]
    {
        if (self == nullptr)
            return;
        {
            // One host gesture for the typed value.
            ScopedDragNotification gesture (*self);
            self->setValue (self->getValueFromText (editor->getText()), juce::sendNotificationSync);
        }
        self->dismissValueEntry();
    };
    editor->onEscapeKey = [self]
    {
        if (self != nullptr)
            self->dismissValueEntry();
    };

    auto& box = juce::CallOutBox::launchAsynchronously (std::move (entry), getScreenBounds(), nullptr);
    valueEntryBox = &box;
    if (editor->isShowing())
        editor->grabKeyboardFocus();
}

void DragSlider::dismissValueEntry()
{
    if (auto* box = valueEntryBox.getComponent())
        box->dismiss();
    valueEntryBox = nullptr;
}
} // namespace qlx
