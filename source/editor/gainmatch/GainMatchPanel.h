#pragma once

#include "engine/Choices.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DovraneProcessor;

namespace qlx
{
// The floating panel of AUTO GAIN: the input and output loudness of the
// chosen measurement with the output's correlation and balance, the
// measurement choice, restart, match and the manual correction. The editor
// shows it, fills its readout texts on every tick and sets the mode buttons'
// states; the panel runs its own buttons. Message thread.
class GainMatchPanel : public juce::Component
{
public:
    explicit GainMatchPanel (DovraneProcessor& owner);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Selects a measurement as one host gesture on "gain_match.mode", and
    // clears the status line.
    void chooseMode (GainMatchMode mode);

    juce::Rectangle<int> getReadoutArea() const noexcept { return readoutArea; }
    juce::Rectangle<int> getStatusArea() const noexcept { return statusArea; }

    // The size that holds every row, the status line last.
    static constexpr int kFullWidth = 340;
    static constexpr int kFullHeight = 266;

    // Attached to the correction parameter by the front panel.
    juce::Slider correctionSlider;
    // The message line; written by the panel's own buttons, the front panel's
    // AUTO GAIN ON and the editor's tick.
    juce::String status;

private:
    DovraneProcessor& processor;

public:
    juce::TextButton restartButton{ "LOUDNESS" };
    juce::TextButton integratedButton{ "INTEGRATED" };
    juce::TextButton shortTermButton{ "SHORT-TERM" };
    juce::TextButton momentaryButton{ "MOMENTARY" };
    juce::TextButton matchButton{ "MATCH INPUT GAIN" };
    juce::Label correctionLabel{ {}, "CORRECTION" };

private:
    juce::Rectangle<int> readoutArea;
    juce::Rectangle<int> statusArea;

public:
    // The four readout lines, written by the editor's tick in this form:
    // caption, three spaces, value.
    juce::String inputText{ "INPUT   --" };
    juce::String outputText{ "OUTPUT   --" };
    juce::String correlationText{ "CORRELATION   --" };
    juce::String balanceText{ "BALANCE   0.00" };

private:
    void restart();
    void match();
    void paintBackground (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainMatchPanel)
};
} // namespace qlx
