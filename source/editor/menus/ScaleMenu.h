#pragma once

#include "editor/menus/HoverMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace qlx
{
// The window-size menu under the SCALE button: four rows, 25, 50, 75 and
// 100 percent. It reports a choice and leaves resizing to the editor. Its
// geometry is in its own pixels and does not scale with the window.
class ScaleMenu : public HoverMenu
{
public:
    static constexpr std::array<float, 4> steps{ 25.0f, 50.0f, 75.0f, 100.0f };
    static constexpr int kRowPitch = 34;
    static constexpr int kRowHeight = 32;
    static constexpr int kMargin = 2;

    ScaleMenu();

    // Called with the chosen percentage.
    std::function<void (float)> onChoose;

    // The window's current scale, drawn as selected; set by the editor.
    float shownPercent = 75.0f;

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& event) override;

    // The row a click at this height chooses, or -1 for none.
    static int rowAt (int y) noexcept;

private:
    juce::Rectangle<int> rowBounds (int row) const noexcept;
    bool isHighlighted (int row) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleMenu)
};
} // namespace qlx
