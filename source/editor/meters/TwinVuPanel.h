#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DovraneProcessor;

namespace qlx
{
// Two needle VU meters in cream-faced windows, with keys for the source (input
// or output) and for the 0 VU reference. The needles show the levels the
// editor's tick stores in levelLeft and levelRight; they have no ballistics of
// their own.
class TwinVuPanel : public juce::Component
{
public:
    explicit TwinVuPanel (DovraneProcessor& processorToUse);

    // 0 shows the input, 1 the output (the VU source parameter, one host
    // gesture).
    void setSource (int index);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // One meter window, in the design units paint() draws in.
    void paintVuWindow (juce::Graphics& g, juce::Rectangle<float> r, float level, const juce::String& label,
                        float calibrationDb) const;

    // Needle angle in radians (0 straight up, clockwise positive) of a VU value,
    // and of a linear level against a 0 VU reference of calibrationDb dBFS.
    static float vuAngle (float vu) noexcept;
    static float needleAngle (float level, float calibrationDb) noexcept;

    // The windows' rectangles inside a panel of the given size, in pixels.
    static juce::Rectangle<float> leftWindow (int width, int height) noexcept;
    static juce::Rectangle<float> rightWindow (int width, int height) noexcept;

    // The accessible value: the levels as the read-outs show them.
    juce::String accessibleValue() const;

private:
    // Exposes accessibleValue() to assistive technology.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void stepCalibration (float deltaDb);

    DovraneProcessor& processor;

public:
    juce::TextButton inputButton{ "INPUT" };
    juce::TextButton outputButton{ "OUTPUT" };
    juce::TextButton downButton{ "-" };
    juce::TextButton upButton{ "+" };

    // Written by the editor's tick on the message thread.
    float levelLeft = 0.0f;
    float levelRight = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TwinVuPanel)
};
} // namespace qlx
