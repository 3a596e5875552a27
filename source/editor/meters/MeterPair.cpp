#include "editor/meters/MeterPair.h"

namespace qlx
{
MeterPair::MeterPair (juce::String titleText) : title (std::move (titleText)) {}

void MeterPair::setLevels (float left, float right, float floor, float ceiling)
{
    setLevels (left, right, floor, ceiling, juce::Time::getMillisecondCounterHiRes());
}

void MeterPair::setLevels (float, float, float floor, float ceiling, double nowMs)
{
    floorDb = floor;
    ceilingDb = ceiling;
    lastUpdateMs = nowMs;
    repaint();
}

void MeterPair::paint (juce::Graphics&) {}

juce::String MeterPair::readOutText (float levelDb, float)
{
    return juce::String (levelDb, 1);
}

MeterPair::ScaleMarks MeterPair::scaleMarks (float, float) noexcept
{
    return {};
}

float MeterPair::scaleStep (float, float) noexcept
{
    return 12.0f;
}

float MeterPair::levelToY (float, float top, float, float, float) noexcept
{
    return top;
}

MeterPair::Layout MeterPair::layoutFor (int, int) noexcept
{
    return {};
}

std::unique_ptr<juce::AccessibilityHandler> MeterPair::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

void MeterPair::paintBar (juce::Graphics&, juce::Rectangle<int>, float) const {}

void MeterPair::paintTick (juce::Graphics&, juce::Rectangle<int>, juce::Rectangle<int>, float, float, float) const {}

juce::String MeterPair::accessibleValue() const
{
    return {};
}
} // namespace qlx
