#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qlx
{
// The few controls through which a driver outside the editor's folder (the
// picture tool, the tests) works the window as a user would: the keys that
// switch the presentation and open the menus and panels, and the rows of the
// scale menu. It refers to the editor's own components, so it lives no
// longer than the editor that made it. Message thread only.
struct EditorControls
{
    juce::Button& fold;
    juce::Button& twinVu;
    juce::Button& scale;
    juce::Button& preset;
    juce::Button& quality;
    juce::Button& gainPanel;
    juce::Button& settings;
    // The first snapshot letter, A.
    juce::Button& firstLetter;

    // The window-size menu under the scale key, and whether it is open.
    juce::Component& scaleMenu;
    std::function<bool()> scaleMenuOpen;
    // The centre of the menu's row for a scale in percent, in the menu's
    // coordinates (the last row for a scale the menu does not offer).
    std::function<juce::Point<int> (int percent)> scaleRowCentre;
    // Chooses that row without a mouse, for an editor that has no window.
    std::function<void (int percent)> chooseScaleRow;
};
} // namespace qlx
