#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>

namespace qlx
{
// Two LED-style peak bars with a dB scale and a read-out of each level. It
// measures nothing itself: the editor's tick hands it linear peaks and the
// scale range, and it smooths them with a fast rise and a slower fall. The
// smoothing uses the time measured between ticks, so the speeds do not depend
// on the tick rate.
class MeterPair : public juce::Component
{
public:
    explicit MeterPair (juce::String titleText);

    // Levels are linear (1 is full scale), the range in dB. The plain form reads
    // the millisecond clock; the other takes the clock reading, so that the
    // ballistics can be driven without waiting.
    void setLevels (float left, float right, float floor, float ceiling);
    void setLevels (float left, float right, float floor, float ceiling, double nowMs);

    void paint (juce::Graphics& g) override;

    float displayedLeftDb() const noexcept { return leftDb; }
    float displayedRightDb() const noexcept { return rightDb; }

    // The read-out of one displayed level on a scale starting at floor.
    static juce::String readOutText (float levelDb, float floor);

    // The scale marks in drawing order (0 dB comes twice when it lies in range).
    struct ScaleMarks
    {
        std::array<float, 64> values{};
        std::size_t count = 0;
    };
    static ScaleMarks scaleMarks (float floor, float ceiling) noexcept;

    // Mark spacing: 12 dB above a 40 dB range, 6 dB above 20 dB, else 3 dB.
    static float scaleStep (float floor, float ceiling) noexcept;

    // y of a level inside a span of the given top and height.
    static float levelToY (float levelDb, float top, float height, float floor, float ceiling) noexcept;

    // Where the parts sit inside a meter of the given size.
    struct Layout
    {
        juce::Rectangle<int> titleStrip, housing, screen, readOut, barArea, labelColumn, leftBar, rightBar;
        float scale = 1.0f;
    };
    static Layout layoutFor (int width, int height) noexcept;

    // The accessible value: the levels as the read-outs show them.
    juce::String accessibleValue() const;

private:
    // What a paint draws from the levels and the scale: the lit top row of each
    // bar, the read-out texts and the scale, at one size. A tick repaints only
    // when it differs from the one last asked for.
    struct Picture
    {
        int width = 0, height = 0, leftTop = 0, rightTop = 0;
        float floor = 0.0f, ceiling = 0.0f;
        juce::String leftText, rightText;

        bool operator== (const Picture& other) const noexcept;
    };
    Picture currentPicture() const;
    static int litTop (juce::Rectangle<int> bar, float levelDb, float floor, float ceiling) noexcept;

    // Exposes accessibleValue() to assistive technology.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void paintBar (juce::Graphics& g, juce::Rectangle<int> bar, float levelDb) const;
    // One scale mark and its label, the label left out where it would run
    // into the last one drawn; returns the label's box (the last one's when
    // left out).
    juce::Rectangle<float> paintTick (juce::Graphics& g, juce::Rectangle<int> labelColumn, juce::Rectangle<int> barArea,
                                      float floor, float ceiling, float valueDb,
                                      juce::Rectangle<float> lastLabel) const;

    juce::String title;
    float leftDb = -72.0f;
    float rightDb = -72.0f;
    float floorDb = -72.0f;
    float ceilingDb = 8.0f;
    double lastUpdateMs = 0.0;
    Picture requested; // message thread, like every member
    bool requestedAny = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterPair)
};
} // namespace qlx
