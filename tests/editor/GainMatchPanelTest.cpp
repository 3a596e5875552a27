/*
 * Drives a real gain match panel, bound to a real processor, with clicks and generated audio, then
 * checks the status text, the parameter values, the host's view of a gesture, the layout and the
 * drawn pixels. The shared fixture prepares the processor and puts the panel on the desktop before
 * each test. Audio goes straight to processBlock on the test's own thread, so a test decides
 * exactly how much has been measured when it clicks. The parameterised suites add one case per
 * mode key and per panel size on the same fixture.
 */
#include "DesktopInput.h"

#include "editor/gainmatch/GainMatchPanel.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// One block is 480 / 48000 = 10 ms, so play (4.0) runs 400 blocks and play (0.05) runs 5.
constexpr double kRate = 48000.0;
constexpr int kBlock = 480;

// What the host sees of parameter gestures and changes.
class HostLog : public juce::AudioProcessorListener
{
public:
    explicit HostLog (int watchedIndex) : watched (watchedIndex) {}

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        // Events are appended in order of arrival, so the string shows nesting as well as number:
        // a change inside a gesture reads "[c]", a change without one just "c".
        if (index == watched)
            events += "c";
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        if (index == watched)
            events += "[";
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        if (index == watched)
            events += "]";
    }

    std::string events;

private:
    int watched;
};

class GainMatchPanelTest : public ::testing::Test
{
protected:
    // The processor has to be prepared before play() may call processBlock.
    void SetUp() override
    {
        processor.setRateAndBufferSizeDetails (kRate, kBlock);
        processor.prepareToPlay (kRate, kBlock);
        panel.setSize (340, 236);
        desktop = std::make_unique<menutest::OnDesktop> (panel);
    }

    void TearDown() override { processor.releaseResources(); }

    // A 1 kHz sine at -20 dBFS in both channels, as a host would send it.
    void play (double seconds)
    {
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        // Rounded up to whole blocks: 0.015 s would be 1.5 blocks and plays 2.
        const int blocks = (int) std::ceil (seconds * kRate / kBlock);
        for (int block = 0; block < blocks; ++block)
        {
            // Refilled for every block, because processBlock writes its output over the input in
            // the same buffer.
            for (int i = 0; i < kBlock; ++i)
            {
                // The phase runs on across blocks and across calls, so the sine has no jump where
                // one play() ends and the next begins.
                const auto sample = (float) (0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 *
                                                             (double) (phase++) / kRate));
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, sample);
            }
            processor.processBlock (buffer, midi);
        }
    }

    float plain (const char* id) const { return processor.parameters.getRawParameterValue (id)->load(); }

    // Takes a plain value such as 3.0 dB and converts it to the 0 to 1 range the host call
    // expects. It sends a change with no gesture round it, so call it before attaching a HostLog
    // that should see only the click.
    void setPlain (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Order matters: the panel is built from the processor and the desktop holder from the panel,
    // and destruction runs the other way round.
    DovraneProcessor processor;
    qlx::GainMatchPanel panel{ processor };
    std::unique_ptr<menutest::OnDesktop> desktop;
    long long phase = 0;
};

TEST_F (GainMatchPanelTest, LoudnessRestartsTheMeasurementAndKeepsTheCorrection)
{
    setPlain ("gain_match.correction_db", 3.0f);
    play (4.0);
    // Without a valid reading here, the invalid one expected after the restart would prove
    // nothing.
    ASSERT_TRUE (processor.loudnessReading().integratedValid);

    desktop->click (panel.restartButton);
    EXPECT_EQ (panel.status, "Measurement restarted. The correction is unchanged.");
    EXPECT_FLOAT_EQ (plain ("gain_match.correction_db"), 3.0f);

    play (0.05);
    const auto reading = processor.loudnessReading();
    EXPECT_LT (reading.seconds, 0.2) << "the measurement starts again with the next block";
    EXPECT_FALSE (reading.integratedValid);
}

// The three measurement keys: each one host gesture on the mode, and each
// clears the status line so the tick can show its hint.
struct ModeCase
{
    const char* button;
    // Both the parameter's plain value and the index into the test's button array.
    int mode;

    friend std::ostream& operator<< (std::ostream& out, const ModeCase& c) { return out << c.button; }
};

class GainMatchModeTest : public GainMatchPanelTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P (GainMatchModeTest, AModeKeyIsOneHostGestureAndClearsTheStatus)
{
    auto* parameter = processor.parameters.getParameter ("gain_match.mode");
    // Starts from another mode so that the click has something to change: SHORT-TERM (1) starts
    // from 2, the other two from 1.
    setPlain ("gain_match.mode", GetParam().mode == 1 ? 2.0f : 1.0f);
    HostLog log (parameter->getParameterIndex());
    processor.addListener (&log);
    panel.status = "Correction cleared.";

    // In the order of the mode values 0, 1, 2.
    juce::Button* buttons[] = { &panel.integratedButton, &panel.shortTermButton, &panel.momentaryButton };
    auto* button = buttons[GetParam().mode];
    ASSERT_EQ (button->getButtonText(), GetParam().button);
    desktop->click (*button);
    processor.removeListener (&log);

    // An exact match: a second change would give "[cc]" and a missing gesture "c".
    EXPECT_EQ (log.events, "[c]");
    EXPECT_EQ (plain ("gain_match.mode"), (float) GetParam().mode);
    EXPECT_TRUE (panel.status.isEmpty());
    EXPECT_FALSE (button->getToggleState()) << "the tick sets the keys' states, not the click";
}

INSTANTIATE_TEST_SUITE_P (Keys, GainMatchModeTest,
                          ::testing::Values (ModeCase{ "INTEGRATED", 0 }, ModeCase{ "SHORT-TERM", 1 },
                                             ModeCase{ "MOMENTARY", 2 }));

TEST_F (GainMatchPanelTest, MatchShowsTheProcessorsMessage)
{
    // Nothing has been played yet, hence the 0.0 seconds in the refusal.
    desktop->click (panel.matchButton);
    EXPECT_EQ (panel.status, "Integrated matching needs 3.0 seconds since the last settled edit. This capture has "
                             "0.0 seconds. No correction was changed.");
    EXPECT_FLOAT_EQ (plain ("gain_match.correction_db"), 0.0f);

    // Set before the audio, so that the 4 seconds played count after this edit and pass the 3.0
    // second minimum.
    setPlain ("output.gain_db", 6.0f);
    play (4.0);
    desktop->click (panel.matchButton);
    const juce::String prefix = "Integrated correction replaced with ";
    ASSERT_TRUE (panel.status.startsWith (prefix)) << panel.status;
    ASSERT_TRUE (panel.status.endsWith (" dB."));
    // Keeps only the number between prefix and unit: a message ending in "with -5.9 dB." leaves
    // "-5.9".
    const auto shown = panel.status.substring (prefix.length()).upToFirstOccurrenceOf (" dB.", false, false);
    EXPECT_NEAR (plain ("gain_match.correction_db"), shown.getFloatValue(), 0.05f)
        << "the message names the new correction";
}

// Bounds of every control, worked out by hand from the stack: a 12/10 margin,
// LOUDNESS 28, gap 6, the mode row 28 (thirds, inset 2), gap 8, readouts 84,
// gap 4, MATCH 28 (inset 28), gap 8, correction row 28 (label 92).
struct LayoutCase
{
    int width;
    int height;
    juce::Rectangle<int> restart, integrated, shortTerm, momentary, readout, match, label, slider;

    friend std::ostream& operator<< (std::ostream& out, const LayoutCase& c)
    {
        return out << c.width << " x " << c.height;
    }
};

class GainMatchLayoutTest : public GainMatchPanelTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P (GainMatchLayoutTest, TheStackLosesItsBottomRowsFirst)
{
    const auto& c = GetParam();
    panel.setSize (c.width, c.height);
    EXPECT_EQ (panel.restartButton.getBounds(), c.restart);
    EXPECT_EQ (panel.integratedButton.getBounds(), c.integrated);
    EXPECT_EQ (panel.shortTermButton.getBounds(), c.shortTerm);
    EXPECT_EQ (panel.momentaryButton.getBounds(), c.momentary);
    EXPECT_EQ (panel.getReadoutArea(), c.readout);
    EXPECT_EQ (panel.matchButton.getBounds(), c.match);
    EXPECT_EQ (panel.correctionLabel.getBounds(), c.label);
    EXPECT_EQ (panel.correctionSlider.getBounds(), c.slider);
}

using R = juce::Rectangle<int>;
// The mode row's 316 pixels split into 105, 105 and 106; less 2 on each side that gives widths
// 101, 101 and 102 at x = 14, 119 and 224. MATCH is 316 - 2 x 28 = 260 wide, the slider 316 - 92 =
// 224.
INSTANTIATE_TEST_SUITE_P (
    Sizes, GainMatchLayoutTest,
    ::testing::Values (
        // 216 of height inside the margins: the correction row gets the last 22.
        LayoutCase{ 340, 236, R (12, 10, 316, 28), R (14, 44, 101, 28), R (119, 44, 101, 28), R (224, 44, 102, 28),
                    R (12, 80, 316, 84), R (40, 168, 260, 28), R (12, 204, 92, 22), R (104, 204, 224, 22) },
        // 157 inside: after the readouts only 3 pixels are left, all taken by the gap.
        LayoutCase{ 340, 177, R (12, 10, 316, 28), R (14, 44, 101, 28), R (119, 44, 101, 28), R (224, 44, 102, 28),
                    R (12, 80, 316, 84), R (40, 167, 260, 0), R (12, 167, 92, 0), R (104, 167, 224, 0) }));

// The status line has its own row below the correction row: a long message
// stays on one line there, inside the margins, and covers no control.
TEST_F (GainMatchPanelTest, ALongStatusStaysOnOneLineBelowTheCorrectionRow)
{
    // At the fixture's height of 236 the bottom margin starts at 226 and would cut the correction
    // row short, so this test needs the full size. The repeated message is 228 characters, far too
    // long for the width.
    panel.setSize (qlx::GainMatchPanel::kFullWidth, qlx::GainMatchPanel::kFullHeight);
    panel.status = juce::String::repeatedString ("Integrated matching needs more audio. ", 6);
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), false, 1.0f);

    // Status ink: the status colour, wherever it is drawn.
    const juce::Colour statusInk{ 0xffc5d4de };
    // Starting values that the first ink pixel replaces; bottom stays at -1 if there is none.
    int top = image.getHeight(), bottom = -1, right = -1;
    // Only exact matches count, so edge pixels blended with the background are left out of the
    // extent.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == statusInk)
            {
                top = std::min (top, y);
                bottom = std::max (bottom, y);
                right = std::max (right, x);
            }

    // With no ink at all, each of the position checks below would pass on the starting values.
    ASSERT_GE (bottom, 0) << "no status text drawn";
    // 10 + 28 + 6 + 28 + 8 + 84 + 4 + 28 + 8 + 28: the correction row ends at 232.
    EXPECT_EQ (panel.correctionSlider.getBottom(), 232);
    EXPECT_GE (top, 232) << "below the correction row";
    EXPECT_LE (bottom, qlx::GainMatchPanel::kFullHeight - 4) << "inside the panel";
    EXPECT_LT (bottom - top, 16) << "one line of 12-pixel text";
    EXPECT_LT (right, qlx::GainMatchPanel::kFullWidth - 12) << "cut before the right margin";
}
} // namespace
