#include "editor/meters/TwinVuPanel.h"

#include "plugin/PluginProcessor.h"

namespace qlx
{
TwinVuPanel::TwinVuPanel (DovraneProcessor& processorToUse) : processor (processorToUse)
{
    for (auto* button : { &inputButton, &outputButton, &downButton, &upButton })
        addAndMakeVisible (button);
}

void TwinVuPanel::setSource (int) {}

void TwinVuPanel::paint (juce::Graphics&) {}

void TwinVuPanel::resized() {}

void TwinVuPanel::paintVuWindow (juce::Graphics&, juce::Rectangle<float>, float, const juce::String&, float) const {}

float TwinVuPanel::vuAngle (float) noexcept
{
    return 0.0f;
}

float TwinVuPanel::needleAngle (float, float) noexcept
{
    return 0.0f;
}

juce::Rectangle<float> TwinVuPanel::leftWindow (int, int) noexcept
{
    return {};
}

juce::Rectangle<float> TwinVuPanel::rightWindow (int, int) noexcept
{
    return {};
}

std::unique_ptr<juce::AccessibilityHandler> TwinVuPanel::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

void TwinVuPanel::stepCalibration (float) {}

juce::String TwinVuPanel::accessibleValue() const
{
    return {};
}
} // namespace qlx
