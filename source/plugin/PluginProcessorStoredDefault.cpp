#include "plugin/PluginProcessor.h"

#include "plugin/GesturePrefs.h"
#include "presets/PresetFile.h"
#include "presets/PresetLibrary.h"

// The last step of construction: a new instance opens the preset that the user
// made the default. Anything missing, unreadable or refused leaves the
// instance at its parameter defaults. The snapshots were taken before this
// step, so they keep the default sound.
void DovraneProcessor::loadStoredDefault()
{
    if (qlx::GesturePrefs::skipUserFile())
        return;

    const auto file = qlx::PresetLibrary::storedDefault();
    if (! file.existsAsFile())
        return;

    const auto result = qlx::readPresetFile (file);
    if (result.status != qlx::PresetStatus::ok)
        return;

    if (importPreset (result.document, qlx::GesturePrefs::current().resetGainMatch) == qlx::PresetStatus::ok)
        presetName = result.document.name;
}
