#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

namespace qlx
{
// A level as the meters print it: a whole number, with a plus sign above 0.
inline juce::String signedWhole (float value)
{
    return (value > 0.0f ? "+" : "") + juce::String (juce::roundToInt (value));
}

// A meter's accessible value: the text it shows, read only.
class ReadOnlyValue final : public juce::AccessibilityTextValueInterface
{
public:
    explicit ReadOnlyValue (std::function<juce::String()> textSource) : text (std::move (textSource)) {}
    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return text(); }
    void setValueAsString (const juce::String&) override {}

private:
    std::function<juce::String()> text;
};
} // namespace qlx
