#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct ProcessorFixture : ::testing::Test
{
    DovraneProcessor processor;
    juce::MidiBuffer midi;

    void setPlain (const char* id, float plainValue)
    {
        auto* p = processor.parameters.getParameter (id);
        ASSERT_NE (p, nullptr);
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    template <typename Sample>
    juce::AudioBuffer<Sample> ramp (int channels, int samples)
    {
        juce::AudioBuffer<Sample> buffer (channels, samples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, (Sample) (0.001 * (i + 1) * (c == 0 ? 1 : -1)));
        return buffer;
    }

    juce::AudioBuffer<float> processPairs (int count)
    {
        auto buffer = ramp<float> (2, count);
        processor.processBlock (buffer, midi);
        return buffer;
    }
};

TEST_F (ProcessorFixture, IdentityBusesAndPrograms)
{
    EXPECT_EQ (processor.getName(), "Quorlax Dovrane");
    EXPECT_TRUE (processor.supportsDoublePrecisionProcessing());
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");

    using Set = juce::AudioChannelSet;
    auto layout = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::create5point1(), Set::create5point1())));
    juce::AudioProcessor::BusesLayout outputOnly;
    outputOnly.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (outputOnly));

    EXPECT_EQ (processor.getNumPrograms(), 2);
    EXPECT_EQ (processor.getProgramName (0), "Initial");
    EXPECT_EQ (processor.getProgramName (1), "Clean Reference");
    EXPECT_EQ (processor.getProgramName (7), "Initial");
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST_F (ProcessorFixture, ProgramsSetTheirSoundAndRequestAHandOver)
{
    setPlain ("low.amount", 0.7f);
    setPlain ("output.gain_db", -4.0f);
    processor.renderer.fadeArmed = false;

    processor.setCurrentProgram (1);
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    EXPECT_EQ (processor.presetName, "Clean Reference");
    EXPECT_TRUE (processor.renderer.fadeArmed.load());
    EXPECT_EQ (processor.value ("drive.amount_pct"), 0.0f);
    EXPECT_EQ (processor.value ("drive.focus_pct"), 0.0f);
    EXPECT_EQ (processor.value ("variation.amount_pct"), 0.0f);
    EXPECT_EQ (processor.value ("quality.factor"), 1.0f);
    EXPECT_EQ (processor.value ("low.amount"), 0.0f);
    EXPECT_EQ (processor.value ("output.gain_db"), 0.0f);

    const auto snapshotBefore = processor.snapshots[2].createCopy();
    setPlain ("mid.amount", 0.3f);
    processor.setCurrentProgram (7); // any other index is "Initial"
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.presetName, "Initial");
    for (auto* p : processor.getParameters())
        EXPECT_FLOAT_EQ (p->getValue(), p->getDefaultValue()) << p->getName (64);
    EXPECT_TRUE (processor.snapshots[2].isEquivalentTo (snapshotBefore));
}

TEST_F (ProcessorFixture, ControlsReadEveryParameterIntoTheRecord)
{
    setPlain ("global.bypass", 1.0f);
    setPlain ("contour.amount", 0.4f);
    setPlain ("mid.boost", 0.0f);
    setPlain ("mid.freq_hz", 2500.0f);
    setPlain ("high.ms_pct", -40.0f);
    setPlain ("high.offset_oct", 1.5f);
    setPlain ("variation.channel", 12.0f);
    setPlain ("variation.mode", 1.0f);
    setPlain ("monitor.mode", 2.0f);
    setPlain ("gain_match.correction_db", 3.0f);
    setPlain ("curve.tilt", -2.0f);
    setPlain ("lpf.steep", 1.0f);

    const Controls c = processor.controls();
    EXPECT_TRUE (c.bypass);
    EXPECT_NEAR (c.bands[1].amount, 0.4, 1e-6);
    EXPECT_TRUE (c.bands[1].boost);
    EXPECT_FALSE (c.bands[2].boost);
    EXPECT_NEAR (c.bands[2].freqHz, 2500.0, 0.5);
    EXPECT_NEAR (c.bands[3].msPct, -40.0, 1e-4);
    EXPECT_NEAR (c.bands[3].offsetOct, 1.5, 1e-6);
    EXPECT_EQ (c.variationChannel, 12);
    EXPECT_FALSE (c.variationAnalog);
    EXPECT_EQ (c.monitorMode, 2);
    EXPECT_NEAR (c.gainMatchDb, 3.0, 1e-5);
    EXPECT_NEAR (c.tiltDb, -2.0, 1e-6);
    EXPECT_TRUE (c.lpfSteep);
    EXPECT_NEAR (c.driveAmountPct, 25.0, 1e-6);
    EXPECT_NEAR (c.driveFocusPct, 50.0, 1e-6);
    EXPECT_NEAR (c.variationAmountPct, 100.0, 1e-6);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (c.bands[(size_t) i].kind, i);
    EXPECT_TRUE (c.bandSaturation);
}

TEST_F (ProcessorFixture, MonoAndEmptyBuffersAreSilentAndLeaveMetersAndSpectrum)
{
    processor.prepareToPlay (48000.0, 512);
    float mid[4], side[4];
    EXPECT_FALSE (processor.copySpectrum (mid, side, 1));

    auto mono = ramp<float> (1, 64);
    processor.processBlock (mono, midi);
    EXPECT_EQ (mono.getMagnitude (0, 64), 0.0f);

    auto none = ramp<double> (0, 64);
    processor.processBlock (none, midi);
    auto empty = ramp<double> (2, 0);
    processor.processBlock (empty, midi);

    EXPECT_FALSE (processor.copySpectrum (mid, side, 1));
    const auto m = processor.meters();
    EXPECT_EQ (m.outputPeakLeft, 0.0f);
    EXPECT_EQ (m.outputLevelLeft, 0.0f);
}

TEST_F (ProcessorFixture, SpectrumRingHoldsTheOutputAsMidAndSide)
{
    processor.prepareToPlay (48000.0, 512);
    auto buffer = ramp<double> (2, 8);
    processor.processBlock (buffer, midi);

    float mid[8], side[8];
    ASSERT_TRUE (processor.copySpectrum (mid, side, 8));
    for (int i = 0; i < 8; ++i)
    {
        const double l = buffer.getSample (0, i), r = buffer.getSample (1, i);
        EXPECT_EQ (mid[i], (float) ((l + r) * 0.5));
        EXPECT_EQ (side[i], (float) ((l - r) * 0.5));
    }
}

TEST_F (ProcessorFixture, CopySpectrumCases)
{
    processor.prepareToPlay (48000.0, 4096);
    std::vector<float> mid (16385), side (16385);

    EXPECT_FALSE (processor.copySpectrum (mid.data(), side.data(), 0));
    EXPECT_FALSE (processor.copySpectrum (nullptr, side.data(), 1));
    EXPECT_FALSE (processor.copySpectrum (mid.data(), nullptr, 1));

    processPairs (100);
    EXPECT_TRUE (processor.copySpectrum (mid.data(), side.data(), 100));
    EXPECT_FALSE (processor.copySpectrum (mid.data(), side.data(), 101));

    for (int i = 0; i < 5; ++i)
        processPairs (4096);
    EXPECT_TRUE (processor.copySpectrum (mid.data(), side.data(), 8192));
    EXPECT_TRUE (processor.copySpectrum (mid.data(), side.data(), 16383));
    // The oldest slot of a full-ring span is the one written next: never intact.
    EXPECT_FALSE (processor.copySpectrum (mid.data(), side.data(), 16384));
    EXPECT_FALSE (processor.copySpectrum (mid.data(), side.data(), 16385));

    // The newest pair is the last one of the copy.
    ASSERT_TRUE (processor.copySpectrum (mid.data(), side.data(), 2));
    const auto last = processPairs (1);
    ASSERT_TRUE (processor.copySpectrum (mid.data(), side.data(), 1));
    EXPECT_EQ (side[0], (float) (((double) last.getSample (0, 0) - (double) last.getSample (1, 0)) * 0.5));
}

TEST_F (ProcessorFixture, QualityStatusReportsPendingChanges)
{
    setPlain ("quality.factor", 1.0f);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.qualityStatus(), "1x active");

    setPlain ("quality.factor", 3.0f);
    EXPECT_EQ (processor.qualityStatus(), "4x pending, 1x active");
    setPlain ("quality.factor", 0.0f);
    EXPECT_EQ (processor.qualityStatus(), "Auto pending, 1x active");
    setPlain ("quality.filter", 3.0f); // the filter does not matter at 1x
    setPlain ("quality.factor", 1.0f);
    EXPECT_EQ (processor.qualityStatus(), "1x active");
}

TEST (OversamplingFactor, AutoAndExplicitChoices)
{
    struct Case
    {
        int choice;
        double rate;
        int factor;
    };
    const Case cases[] = {
        { 0, 22050.0, 8 }, { 0, 44099.0, 8 },  { 0, 44100.0, 4 },  { 0, 48000.0, 4 },   { 0, 88200.0, 2 },
        { 0, 96000.0, 2 }, { 0, 96001.0, 1 },  { 0, 176400.0, 1 }, { 0, 192000.0, 1 },  { 0, 0.0, 4 },
        { 0, 8000.0, 16 }, { -3, 48000.0, 4 }, { 1, 48000.0, 1 },  { 2, 48000.0, 2 },   { 3, 48000.0, 4 },
        { 4, 48000.0, 8 }, { 5, 48000.0, 16 }, { 9, 48000.0, 16 }, { 5, 192000.0, 16 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (resolveOversamplingFactor (c.choice, c.rate), c.factor) << c.choice << " @ " << c.rate;
}
} // namespace
