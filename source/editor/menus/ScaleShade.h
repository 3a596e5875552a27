#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qlx
{
// A transparent catcher laid over the whole window behind a drop-down menu:
// a click anywhere outside the menu lands here and closes the menu.
class ScaleShade : public juce::Component
{
public:
    ScaleShade();

    std::function<void()> onDismiss;

    void mouseDown (const juce::MouseEvent& event) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleShade)
};
} // namespace qlx
