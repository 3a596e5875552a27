#pragma once

#include "editor/PluginEditorParts.h"

namespace editortest
{
// What shows an open menu or panel, by its dovrane-snapshot --open name; the
// window behind it lies under a shade or its cover.
inline juce::Component& overlayOf (DovraneEditor::Parts& p, const juce::String& name)
{
    if (name == "preset-menu")
        return p.presetViewport;
    if (name == "quality-menu")
        return p.oversamplingViewport;
    if (name == "scale-menu")
        return p.scaleMenu;
    return p.gainMatchPanel;
}
} // namespace editortest
