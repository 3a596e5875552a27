#include "editor/menus/LetterMenu.h"

#include "editor/PluginEditorParts.h"
#include "plugin/PluginProcessor.h"

DovraneEditor::LetterMenu::LetterMenu (DovraneEditor* owner) : editor (owner) {}

void DovraneEditor::LetterMenu::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu())
        return;

    auto& compare = editor->parts->compare;
    int letter = -1;
    for (size_t index = 0; index < compare.size(); ++index)
        if (event.eventComponent == &compare[index])
            letter = (int) index;
    if (letter < 0)
        return;

    juce::PopupMenu menu;
    menu.addItem (selectHere, "Select");
    menu.addItem (copyHere, "Copy active sound here");
    menu.addItem (copyToNew, "Copy to new");
    // A menu in a window of its own takes no look from the editor: given the
    // rack look, it is steel with amber rows like every other menu.
    menu.setLookAndFeel (&editor->parts->look);

    // The menu may close after the window did: then the result is dropped.
    juce::Component::SafePointer<DovraneEditor> owner (editor);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&compare[(size_t) letter]),
                        [owner, letter] (int result)
                        {
                            if (owner == nullptr)
                                return;
                            auto& snapshots = owner->processor;
                            if (result == copyToNew)
                                snapshots.copyToNew();
                            else if (result == copyHere)
                                snapshots.copySnapshotTo (letter);
                            else if (result == selectHere)
                                snapshots.selectSnapshot (letter);
                        });
}
