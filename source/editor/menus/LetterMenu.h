#pragma once

#include "editor/PluginEditor.h"

// The popup menu of the compare letters A to E: a right-click (or a
// control-click) on a letter offers to select it, to copy the active sound
// into it, or to copy the active sound into the next letter. Registered as a
// mouse listener on the five compare buttons. Message thread.
class DovraneEditor::LetterMenu : public juce::MouseListener
{
public:
    explicit LetterMenu (DovraneEditor* owner);

    void mouseDown (const juce::MouseEvent& event) override;

    enum Item
    {
        selectHere = 1,
        copyHere = 2,
        copyToNew = 3,
    };

private:
    DovraneEditor* editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LetterMenu)
};
