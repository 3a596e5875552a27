// The loudness capture gain match reads, against libebur128 fed with the audio
// the host gave and heard: quality switches, preparations at the same rate and
// resets play the same audio on, so the capture must read as one uninterrupted
// measurement of it.
#include "../PlainValues.h"
#include "plugin/PluginProcessor.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr double kInputGainDb = 3.0;
constexpr double kTrim = 1.0115794542598986; // the listening trim of a coloured sound, +0.1 dB

using testing_support::setPlain;

// libebur128, an independent implementation, on interleaved stereo.
class ReferenceMeter
{
public:
    ReferenceMeter() : state (ebur128_init (2, (unsigned long) kRate, EBUR128_MODE_I)) {}
    ~ReferenceMeter() { ebur128_destroy (&state); }
    ReferenceMeter (const ReferenceMeter&) = delete;
    ReferenceMeter& operator= (const ReferenceMeter&) = delete;

    void add (const std::vector<double>& interleaved)
    {
        ebur128_add_frames_double (state, interleaved.data(), interleaved.size() / 2);
    }

    double integrated()
    {
        double value = std::nan ("");
        ebur128_loudness_global (state, &value);
        return value;
    }

private:
    ebur128_state* state = nullptr;
};

// A steady programme (low-passed noise under a tone) that passes every gate,
// where joining the two sides' gates, as the plug-in does, and gating them
// apart, as libebur128 does, count the same windows.
class Programme
{
public:
    void next (double& left, double& right)
    {
        state += 0.1 * (noise (random) - state);
        const double tone = 0.1 * std::sin (2.0 * M_PI * 440.0 * (double) at++ / kRate);
        left = state + tone;
        right = 0.6 * state + tone;
    }

private:
    std::mt19937 random{ 11 };
    std::normal_distribution<double> noise{ 0.0, 0.3 };
    double state = 0.0;
    long at = 0;
};

// The default sound, louder in and quieter out, so that the input gain is
// measured with the dry signal and the trim taken out of the output.
struct CaptureRun
{
    DovraneProcessor processor;
    ReferenceMeter heardInput;
    ReferenceMeter heardOutput;
    Programme programme;
    double played = 0.0;
    int hostBlock = kBlock; // what the host hands over, whatever it announced

    explicit CaptureRun (int factorChoice)
    {
        processor.setCurrentProgram (0);
        setPlain (processor, "input.gain_db", (float) kInputGainDb);
        setPlain (processor, "output.gain_db", -4.0f);
        setPlain (processor, "quality.factor", (float) factorChoice);
        processor.prepareToPlay (kRate, kBlock);
    }

    void play (double seconds)
    {
        const double inputGain = std::pow (10.0, kInputGainDb / 20.0);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (2, hostBlock);
        for (int done = 0; done < (int) std::lround (seconds * kRate); done += hostBlock)
        {
            std::vector<double> in, out;
            for (int i = 0; i < hostBlock; ++i)
            {
                double l = 0.0, r = 0.0;
                programme.next (l, r);
                buffer.setSample (0, i, (float) l);
                buffer.setSample (1, i, (float) r);
                in.insert (in.end(), { (double) (float) l * inputGain, (double) (float) r * inputGain });
            }
            processor.processBlock (buffer, midi);
            for (int i = 0; i < hostBlock; ++i)
                out.insert (out.end(),
                            { (double) buffer.getSample (0, i) / kTrim, (double) buffer.getSample (1, i) / kTrim });
            heardInput.add (in);
            heardOutput.add (out);
            played += hostBlock / kRate;
            processor.messageTick();
        }
    }

    void switchTo (int factorChoice)
    {
        setPlain (processor, "quality.factor", (float) factorChoice);
        processor.messageTick();
    }
};

struct CaptureCase
{
    const char* name;
    int startChoice;
    int hostBlock;
    // The seconds to play before each step, and the step (none after the last).
    std::vector<std::pair<double, std::function<void (CaptureRun&)>>> steps;
};

void PrintTo (const CaptureCase& c, std::ostream* out)
{
    *out << c.name;
}

std::function<void (CaptureRun&)> switchTo (int choice)
{
    return [choice] (CaptureRun& run) { run.switchTo (choice); };
}

// Chosen while no audio flows: the next block takes the new renderer without a fade.
std::function<void (CaptureRun&)> switchWhileStopped (int choice)
{
    return [choice] (CaptureRun& run)
    {
        setPlain (run.processor, "quality.factor", (float) choice);
        for (int tick = 0; tick < 4; ++tick)
            run.processor.messageTick();
    };
}

void prepareAgain (CaptureRun& run)
{
    run.processor.prepareToPlay (kRate, kBlock);
}

void releaseAndPrepare (CaptureRun& run)
{
    run.processor.releaseResources();
    run.processor.prepareToPlay (kRate, kBlock);
}

class GainMatchCapture : public ::testing::TestWithParam<CaptureCase>
{
};

TEST_P (GainMatchCapture, ReadsAsOneUninterruptedCaptureOfTheAudioHeard)
{
    const auto& c = GetParam();
    CaptureRun run (c.startChoice);
    run.hostBlock = c.hostBlock;
    for (const auto& [seconds, step] : c.steps)
    {
        run.play (seconds);
        if (step)
            step (run);
    }

    const auto reading = run.processor.loudnessReading();
    EXPECT_NEAR (reading.seconds, run.played, 0.5 * c.hostBlock / kRate) << "nothing restarted the capture";
    ASSERT_TRUE (reading.integratedValid);
    EXPECT_NEAR (reading.integratedIn, run.heardInput.integrated(), 0.1);
    EXPECT_NEAR (reading.integratedOut, run.heardOutput.integrated(), 0.1);
    const double correction = run.heardInput.integrated() - run.heardOutput.integrated();
    EXPECT_NEAR (reading.integratedIn - reading.integratedOut, correction, 0.05);
    EXPECT_EQ (run.processor.applyGainMatch(),
               "Integrated correction replaced with " + juce::String (correction, 1) + " dB.");
}

INSTANTIATE_TEST_SUITE_P (
    SwitchesAndPreparations, GainMatchCapture,
    ::testing::Values (
        CaptureCase{ "TwoSecondsASwitchAndTwoMore", 1, kBlock, { { 2.0, switchTo (3) }, { 2.0, {} } } },
        CaptureCase{ "SixSwitchesOneAndAHalfSecondsApart",
                     1,
                     kBlock,
                     { { 1.5, switchTo (2) },
                       { 1.5, switchTo (3) },
                       { 1.5, switchTo (5) },
                       { 1.5, switchTo (1) },
                       { 1.5, switchTo (4) },
                       { 1.5, switchTo (0) },
                       { 1.5, {} } } },
        CaptureCase{ "APreparationAtTheSameRate", 3, kBlock, { { 2.0, prepareAgain }, { 2.0, {} } } },
        CaptureCase{ "AResetAndAPreparation", 0, kBlock, { { 2.0, releaseAndPrepare }, { 2.0, {} } } },
        CaptureCase{ "ASwitchWhileStopped", 1, kBlock, { { 2.0, switchWhileStopped (5) }, { 2.0, {} } } },
        CaptureCase{ "BlocksLongerThanAnnouncedAndASwitch", 3, 1300, { { 2.0, switchTo (1) }, { 2.0, {} } } }),
    [] (const auto& test) { return std::string (test.param.name); });

// The capture measures the processed sound: stretches where the host hears
// something else (the power off, a solo, the difference) are left out on both
// sides, so that matching afterwards still gives the processed sound's
// correction.
struct ListeningCase
{
    const char* name;
    const char* id;
    float value;
    int factorChoice;
};

void PrintTo (const ListeningCase& c, std::ostream* out)
{
    *out << c.name;
}

class ListeningAside : public ::testing::TestWithParam<ListeningCase>
{
};

TEST_P (ListeningAside, LeavesTheStretchOutOfTheCapture)
{
    const auto& c = GetParam();
    DovraneProcessor processor;
    processor.setCurrentProgram (1); // "Clean Reference": the output is the input 4 dB down
    setPlain (processor, "output.gain_db", -4.0f);
    setPlain (processor, "quality.factor", (float) c.factorChoice);
    processor.prepareToPlay (kRate, kBlock);

    Programme programme;
    auto play = [&] (double seconds)
    {
        juce::MidiBuffer midi;
        juce::AudioBuffer<double> buffer (2, kBlock);
        for (int done = 0; done < (int) std::lround (seconds * kRate); done += kBlock)
        {
            for (int i = 0; i < kBlock; ++i)
                programme.next (buffer.getWritePointer (0)[i], buffer.getWritePointer (1)[i]);
            processor.processBlock (buffer, midi);
        }
    };

    play (3.0);
    setPlain (processor, c.id, c.value);
    play (2.0);
    setPlain (processor, c.id, 0.0f);
    play (1.0);

    const auto reading = processor.loudnessReading();
    EXPECT_NEAR (reading.seconds, 4.0, 0.1) << "the stretch and its crossfades are left out";
    EXPECT_EQ (processor.applyGainMatch(), "Integrated correction replaced with 4.0 dB.");
}

INSTANTIATE_TEST_SUITE_P (BypassAndMonitoring, ListeningAside,
                          ::testing::Values (ListeningCase{ "PowerOffAtOneTimes", "global.bypass", 1.0f, 1 },
                                             ListeningCase{ "PowerOffAtFourTimes", "global.bypass", 1.0f, 3 },
                                             ListeningCase{ "SoloSide", "monitor.mode", 2.0f, 1 },
                                             ListeningCase{ "DeltaAtFourTimes", "monitor.mode", 3.0f, 3 }),
                          [] (const auto& test) { return std::string (test.param.name); });
} // namespace
