// The editor's preset menu: the list of start entries, factory and user
// presets and file actions that the PRESET button opens, and what choosing a
// row does. Files go through the preset library; message boxes, dialogs and
// the clipboard through the platform seam.
#include "editor/PluginEditor.h"
#include "editor/PluginEditorParts.h"
#include "editor/menus/PresetChoiceList.h"
#include "editor/platform/PlatformDialogs.h"
#include "plugin/GesturePrefs.h"
#include "plugin/PluginProcessor.h"
#include "presets/PresetFile.h"
#include "presets/PresetLibrary.h"

#include <array>

namespace ids = qlx::presetMenuIds;
using qlx::PlatformDialogs;
using qlx::PresetChoiceKind;
using qlx::PresetLibrary;

namespace
{
const char* const kNotPresetText = "That text is not a Dovrane preset.";
const char* const kNotPresetFile = "That file is not a valid Dovrane preset.";
const char* const kNotWritten = "The preset could not be written.";

struct ActionRow
{
    int id;
    const char* text;
};

constexpr std::array<ActionRow, 10> kActions{ {
    { ids::previous, "Previous" },
    { ids::next, "Next" },
    { ids::open, "Open Preset..." },
    { ids::saveAs, "Save As..." },
    { ids::save, "Save" },
    { ids::saveAsDefault, "Save Current As Default" },
    { ids::showFolder, "Show Preset Folder" },
    { ids::refresh, "Refresh Preset List" },
    { ids::copy, "Copy to Clipboard" },
    { ids::paste, "Paste from Clipboard" },
} };

void warn (const juce::String& title, const juce::String& text)
{
    PlatformDialogs::current().showMessage (PlatformDialogs::Icon::warning, title, text);
}

// The refusal on its first line, then the reason as a sentence of its own.
juce::String refusalText (const char* refusal, qlx::PresetStatus status)
{
    const auto reason = qlx::describe (status);
    return juce::String (refusal) + "\n" + reason.substring (0, 1).toUpperCase() + reason.substring (1) + ".";
}

void inform (const juce::String& title, const juce::String& text)
{
    PlatformDialogs::current().showMessage (PlatformDialogs::Icon::info, title, text);
}

juce::File userFolder (const juce::File& root)
{
    return root.getChildFile (PresetLibrary::kUserFolder);
}

// Where a preset of this name is saved by default: the user folder, under
// its file-safe name.
juce::File userFileFor (const juce::File& root, const juce::String& presetName)
{
    return userFolder (root).getChildFile (PresetLibrary::safeName (presetName) + PresetLibrary::kExtension);
}

bool isInsideFactory (const juce::File& file, const juce::File& root)
{
    return file.isAChildOf (root.getChildFile (PresetLibrary::kFactoryFolder));
}

bool canSaveInPlace (const DovraneEditor::Parts& parts)
{
    return parts.currentPresetFile.existsAsFile() && ! parts.currentIsFactory;
}

// "Save": overwrites the current user file. Never a factory file, even if
// asked while the row is greyed out; a file that went away since the menu
// opened is written again, or the failure is shown.
void saveCurrent (DovraneEditor::Parts& parts)
{
    if (parts.currentIsFactory || parts.currentPresetFile == juce::File())
        return;
    const auto text = parts.processor.exportPreset (parts.processor.presetName, "User");
    if (! PresetLibrary::writeAtomically (parts.currentPresetFile, text))
        warn ("Save Preset", kNotWritten);
}

// "Save Current As Default": a current user file becomes the default as it is
// on disk; anything else is first saved into the user folder under its name.
void saveCurrentAsDefault (DovraneEditor& editor, DovraneEditor::Parts& parts, const juce::File& root)
{
    auto target = parts.currentPresetFile;
    if (! canSaveInPlace (parts))
    {
        target = userFileFor (root, parts.processor.presetName);
        const auto name = target.getFileNameWithoutExtension();
        if (! PresetLibrary::writeAtomically (target, parts.processor.exportPreset (name, "User")))
        {
            warn ("Default Preset", kNotWritten);
            return;
        }
        editor.notePreset (name, target, false);
    }

    // setDefault does not report a failure; reading the pointer back does,
    // so that a pointer that could not be written is not announced as set.
    PresetLibrary::setDefault (root, target);
    if (PresetLibrary::storedDefaultIn (root) != target)
    {
        warn ("Default Preset", kNotWritten);
        return;
    }
    inform ("Default Preset", "A new instance can open this preset. An opened project still recalls its own state.");
}

// Applies what was read, or says why it was refused. Only the known values,
// the name and the group reach the processor, whatever layout and header
// version the text had.
void loadRead (DovraneEditor& editor, DovraneProcessor& processor, const qlx::PresetReadResult& read,
               const char* refusal, const juce::File& file, bool factory)
{
    const auto status = read.status == qlx::PresetStatus::ok
                            ? processor.importPreset (read.document, qlx::GesturePrefs::current().resetGainMatch)
                            : read.status;
    if (status != qlx::PresetStatus::ok)
    {
        warn ("Preset", refusalText (refusal, status));
        return;
    }
    editor.notePreset (read.document.name, file, factory);
}
} // namespace

void DovraneEditor::notePreset (const juce::String& name, const juce::File& file, bool factory)
{
    processor.rememberPreset (name);
    parts->preset.setButtonText (processor.presetName);
    parts->currentPresetFile = file;
    parts->currentIsFactory = factory;
}

void DovraneEditor::loadPresetText (const juce::String& text, const juce::File& file, bool factory)
{
    loadRead (*this, processor, qlx::readPreset (text), kNotPresetText, file, factory);
}

void DovraneEditor::loadPresetFile (const juce::File& file, bool factory)
{
    loadRead (*this, processor, qlx::readPresetFile (file), kNotPresetFile, file, factory);
}

void DovraneEditor::choosePresetFile (bool save)
{
    const auto root = PresetLibrary::applicationRoot();
    const auto folder = userFolder (root);
    folder.createDirectory(); // a failure shows as an empty folder in the dialog

    PlatformDialogs::FileRequest request;
    request.save = save;
    request.pattern = juce::String ("*") + PresetLibrary::kExtension;
    request.title = save ? "Save Dovrane preset" : "Open Dovrane preset";
    request.initial = save ? userFileFor (root, processor.presetName) : folder;

    // The dialog may finish after the window closed: then nothing happens.
    juce::Component::SafePointer<DovraneEditor> editor (this);
    parts->presetChooser = PlatformDialogs::current().chooseFile (
        request,
        [editor, save, root] (const juce::File& chosen)
        {
            if (editor == nullptr || chosen == juce::File())
                return;
            if (! save)
            {
                editor->loadPresetFile (chosen, isInsideFactory (chosen, root));
                return;
            }
            const auto file = chosen.hasFileExtension (PresetLibrary::kExtension)
                                  ? chosen
                                  : chosen.withFileExtension (PresetLibrary::kExtension);
            const auto name = file.getFileNameWithoutExtension();
            if (PresetLibrary::writeAtomically (file, editor->processor.exportPreset (name, "User")))
                editor->notePreset (name, file, false);
            else
                warn ("Save Preset", kNotWritten);
        });
}

void DovraneEditor::hidePresetMenu()
{
    parts->presetShade.setVisible (false);
    parts->presetViewport.setVisible (false);
}

void DovraneEditor::rebuildPresetChoices()
{
    const auto root = PresetLibrary::applicationRoot();
    if (! qlx::GesturePrefs::skipUserFile())
        PresetLibrary::recoverFactory (root);

    auto& choices = parts->presetChoices;
    choices.clear();
    choices.push_back ({ PresetChoiceKind::resetToStart, "Start", "Reset to Start", {}, false });
    choices.push_back ({ PresetChoiceKind::cleanReference, "Start", "Clean Reference", {}, false });
    for (const auto& entry : PresetLibrary::list (root))
        choices.push_back ({ PresetChoiceKind::preset, entry.group, entry.name, entry.file, entry.factory });
}

void DovraneEditor::showPresetMenu()
{
    // The PRESET button toggles the menu.
    if (parts->presetShade.isVisible())
    {
        hidePresetMenu();
        return;
    }

    rebuildPresetChoices();

    std::vector<qlx::PresetChoiceList::Row> rows;
    const auto& choices = parts->presetChoices;
    for (size_t index = 0; index < choices.size(); ++index)
    {
        if (index == 0 || choices[index].group != choices[index - 1].group)
            rows.push_back ({ 0, choices[index].group, true, true });
        rows.push_back ({ ids::forChoice ((int) index), choices[index].name, false, true });
    }

    const bool canSave = canSaveInPlace (*parts);
    rows.push_back ({ 0, "Folder", true, true });
    for (const auto& action : kActions)
        rows.push_back ({ action.id, action.text, false, action.id != ids::save || canSave });

    auto& list = parts->presetList;
    const int height = qlx::PresetChoiceList::kRowHeight * (int) rows.size();
    list.setRows (std::move (rows));
    list.setSize (juce::jmax (1, list.getWidth()), juce::jmax (qlx::PresetChoiceList::kRowHeight, height));

    parts->presetShade.setVisible (true);
    parts->presetViewport.setVisible (true);
    resized();
    if (list.isShowing())
        list.grabKeyboardFocus();
}

void DovraneEditor::applyPresetChoice (int index)
{
    auto& choices = parts->presetChoices;
    if (index < 0 || index >= (int) choices.size())
        return;

    hidePresetMenu();
    parts->currentChoice = index;
    // A copy: loading may not rebuild the list now, but nothing below relies on it.
    const auto choice = choices[(size_t) index];
    switch (choice.kind)
    {
        case PresetChoiceKind::resetToStart:
            processor.setCurrentProgram (0);
            notePreset ("Reset to Start", {}, false);
            break;
        case PresetChoiceKind::cleanReference:
            processor.setCurrentProgram (1);
            notePreset ("Clean Reference", {}, false);
            break;
        case PresetChoiceKind::preset:
            loadPresetFile (choice.file, choice.factory);
            break;
    }
}

void DovraneEditor::handlePresetMenu (int id)
{
    if (id < 0)
        return;

    const int index = ids::choiceIndex (id);
    if (index >= 0)
    {
        applyPresetChoice (index);
        return;
    }
    if (id < ids::previous || id > ids::paste)
        return;

    hidePresetMenu();
    rebuildPresetChoices();
    const auto root = PresetLibrary::applicationRoot();
    const int count = (int) parts->presetChoices.size();
    const int current = parts->currentChoice;
    const bool inList = current >= 0 && current < count;

    switch (id)
    {
        case ids::previous:
            if (count > 0)
                applyPresetChoice (inList ? PresetLibrary::step (current, count, -1) : count - 1);
            break;
        case ids::next:
            if (count > 0)
                applyPresetChoice (inList ? PresetLibrary::step (current, count, 1) : 0);
            break;
        case ids::open:
            choosePresetFile (false);
            break;
        case ids::saveAs:
            choosePresetFile (true);
            break;
        case ids::save:
            saveCurrent (*parts);
            break;
        case ids::saveAsDefault:
            saveCurrentAsDefault (*this, *parts, root);
            break;
        case ids::showFolder:
            PresetLibrary::recoverFactory (root);
            PlatformDialogs::current().reveal (root);
            break;
        case ids::refresh:
            PresetLibrary::recoverFactory (root);
            inform ("Presets", juce::String ((int) PresetLibrary::builtIn().size()) +
                                   " original presets and your user preset files are in the list.");
            break;
        case ids::copy:
            PlatformDialogs::current().copyToClipboard (
                processor.exportPreset (processor.presetName, parts->currentIsFactory ? "Factory" : "User"));
            break;
        case ids::paste:
            loadPresetText (PlatformDialogs::current().clipboardText(), {}, false);
            break;
        default:
            break;
    }
}
