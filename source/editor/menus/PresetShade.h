#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qlx
{
// Darkens the window behind the open preset menu; a click on it closes the menu.
class PresetShade : public juce::Component
{
public:
    PresetShade();

    std::function<void()> onClick;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetShade)
};
} // namespace qlx
