/*
 * Tests the plugin's processor through the interface a host uses: parameters are set by id in
 * plain units, blocks are rendered in place, and the results are read back as control records,
 * meters, spectrum copies or status text. Most cases share a fixture that owns one processor with
 * its spectrum ring already held open, so a test about readers has to close that one first. Sound
 * tests set parameters first, then call prepareToPlay, then processBlock, because the quality
 * choice in force is taken at preparation. One test needs no processor and checks the function
 * that turns an oversampling choice and a sample rate into a factor.
 */
#include "../BusesLayouts.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

using namespace qlx;

namespace
{
// GoogleTest builds a new fixture for each TEST_F, so a test starts from a newly constructed
// processor and leaves no parameter, meter or ring state to the next one.
struct ProcessorFixture : ::testing::Test
{
    // The spectrum ring held open, as an open analysis view holds it.
    ProcessorFixture() { processor.openSpectrum(); }

    DovraneProcessor processor;
    // Passed to processBlock because its signature asks for one; the tests add no events to it.
    juce::MidiBuffer midi;

    // Takes a value in the parameter's own units and converts it to the 0 to 1 range that
    // setValueNotifyingHost expects. A fatal assertion leaves only the function it stands in, so
    // an unknown id marks the test as failed while the calling test body still goes on.
    void setPlain (const char* id, float plainValue)
    {
        auto* p = processor.parameters.getParameter (id);
        ASSERT_NE (p, nullptr);
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    // Builds a signal that rises by 0.001 per sample, with the channels after the first negated:
    // sample 0 is +0.001 on the left and -0.001 on the right, sample 255 is +0.256 and -0.256. A
    // pair is therefore pure side signal, and no input sample is zero, so a silent result means
    // that the buffer was cleared. Zero channels or zero samples give an empty buffer.
    template <typename Sample>
    juce::AudioBuffer<Sample> ramp (int channels, int samples)
    {
        juce::AudioBuffer<Sample> buffer (channels, samples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, (Sample) (0.001 * (i + 1) * (c == 0 ? 1 : -1)));
        return buffer;
    }

    // Processing works in place, so the buffer returned holds the output of the block and not the
    // ramp. Callers compare it with what the spectrum ring stored.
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
    EXPECT_EQ (processor.getTailLengthSeconds(), 1.0); // the ring after the input stops
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");

    using Set = juce::AudioChannelSet;
    using testing_support::layoutOf;
    // Of the layouts tried, only stereo in with stereo out is accepted; matching input and output
    // is not enough, as 5.1 to 5.1 is refused.
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::mono())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (Set::create5point1(), Set::create5point1())));
    // A layout with no input bus at all, which is a different case from an input bus with the
    // wrong channel set.
    juce::AudioProcessor::BusesLayout outputOnly;
    outputOnly.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (outputOnly));

    EXPECT_EQ (processor.getNumPrograms(), 2);
    EXPECT_EQ (processor.getProgramName (0), "Initial");
    EXPECT_EQ (processor.getProgramName (1), "Clean Reference");
    // An index past the last program gets the name of program 0 instead of an empty string.
    EXPECT_EQ (processor.getProgramName (7), "Initial");
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST_F (ProcessorFixture, ProgramsSetTheirSoundAndRequestAHandOver)
{
    // Both values are moved off zero so that the zeros expected after the program change show that
    // the program wrote them.
    setPlain ("low.amount", 0.7f);
    setPlain ("output.gain_db", -4.0f);
    // Cleared by hand, so that finding it set afterwards can only come from setCurrentProgram.
    processor.renderer().fadeArmed = false;

    processor.setCurrentProgram (1);
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    EXPECT_EQ (processor.presetName, "Clean Reference");
    EXPECT_TRUE (processor.renderer().fadeArmed.load());
    // These three rest at 25, 50 and 100 by default, so the zeros belong to this program and are
    // not the result of a plain reset.
    EXPECT_EQ (processor.value ("drive.amount_pct"), 0.0f);
    EXPECT_EQ (processor.value ("drive.focus_pct"), 0.0f);
    EXPECT_EQ (processor.value ("variation.amount_pct"), 0.0f);
    EXPECT_EQ (processor.value ("quality.factor"), 1.0f);
    EXPECT_EQ (processor.value ("low.amount"), 0.0f);
    EXPECT_EQ (processor.value ("output.gain_db"), 0.0f);

    // A ValueTree is a handle to shared data. Without createCopy the saved state would change
    // along with the snapshot, and the comparison at the end could not fail.
    const auto snapshotBefore = processor.snapshots[2].createCopy();
    setPlain ("mid.amount", 0.3f);
    processor.setCurrentProgram (7); // any other index is "Initial"
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.presetName, "Initial");
    // Covers the whole parameter list, so values left by the previous program, such as the 1x
    // quality factor, have to return to their defaults as well as mid.amount.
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

    // The record is built on request from the current parameter values; no block has to be
    // processed between setting a parameter and reading it here.
    const Controls c = processor.controls();
    EXPECT_TRUE (c.bypass);
    EXPECT_NEAR (c.bands[1].amount, 0.4, 1e-6);
    // The contour band has no boost parameter, so its flag stays true while the mid band, set to 0
    // above, reads false.
    EXPECT_TRUE (c.bands[1].boost);
    EXPECT_FALSE (c.bands[2].boost);
    // The tolerance is wider here because a frequency is stored as a position on a logarithmic
    // range and passes through float rounding on the way back.
    EXPECT_NEAR (c.bands[2].freqHz, 2500.0, 0.5);
    EXPECT_NEAR (c.bands[3].msPct, -40.0, 1e-4);
    EXPECT_NEAR (c.bands[3].offsetOct, 1.5, 1e-6);
    EXPECT_EQ (c.variationChannel, 12);
    // The flag is the inverse of the parameter: mode 1 clears it, and the default mode 0 leaves it
    // true.
    EXPECT_FALSE (c.variationAnalog);
    EXPECT_EQ (c.monitorMode, qlx::MonitorMode::side);
    EXPECT_NEAR (c.gainMatchDb, 3.0, 1e-5);
    EXPECT_NEAR (c.tiltDb, -2.0, 1e-6);
    EXPECT_TRUE (c.lpfSteep);
    // These three were not set above, so they show the default values arriving in the record.
    EXPECT_NEAR (c.driveAmountPct, 25.0, 1e-6);
    EXPECT_NEAR (c.driveFocusPct, 50.0, 1e-6);
    EXPECT_NEAR (c.variationAmountPct, 100.0, 1e-6);
    // The position in the bands array and the band's kind have to agree, since the tests and the
    // tables below address bands by index: 0 low, 1 contour, 2 mid, 3 high.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (qlx::indexOf (c.bands[(size_t) i].kind), i);
    EXPECT_TRUE (c.bandSaturation);
}

// Every continuous field gets a value no other parameter holds, so a field
// that reads its neighbour's index shows the neighbour's value.
TEST_F (ProcessorFixture, ControlsTakeEachValueFromItsOwnParameter)
{
    // The pointer to member keeps a parameter id and the field it must reach in one row, so a new
    // continuous parameter needs just one more line in the table.
    struct Case
    {
        const char* id;
        float plain;
        double Controls::*field;
    };
    // As above, with the index of the band whose field is meant, because the four bands share one
    // type.
    struct BandCase
    {
        const char* id;
        float plain;
        std::size_t band;
        double BandControl::*field;
    };
    const Case cases[] = {
        { "input.gain_db", -3.5f, &Controls::inputGainDb },
        { "input.transformer_pct", 17.0f, &Controls::transformerPct },
        { "hpf.position", 0.61f, &Controls::hpfPosition },
        { "lpf.position", 0.29f, &Controls::lpfPosition },
        { "drive.amount_pct", 63.0f, &Controls::driveAmountPct },
        { "drive.focus_pct", -41.0f, &Controls::driveFocusPct },
        { "output.gain_db", -7.25f, &Controls::outputGainDb },
        { "variation.amount_pct", 72.0f, &Controls::variationAmountPct },
        { "stereo.mono_position", 0.47f, &Controls::monoPosition },
        { "stereo.width_pct", -18.0f, &Controls::widthPct },
        { "gain_match.correction_db", 4.5f, &Controls::gainMatchDb },
        { "curve.tilt", -2.75f, &Controls::tiltDb },
    };
    const BandCase bandCases[] = {
        { "low.amount", 0.11f, 0, &BandControl::amount },
        { "low.freq_hz", 47.0f, 0, &BandControl::freqHz },
        { "low.bandwidth", 0.42f, 0, &BandControl::bandwidth },
        { "low.ms_pct", -23.0f, 0, &BandControl::msPct },
        { "low.offset_oct", 0.75f, 0, &BandControl::offsetOct },
        { "contour.amount", 0.22f, 1, &BandControl::amount },
        { "contour.freq_hz", 700.0f, 1, &BandControl::freqHz },
        { "contour.bandwidth", 0.83f, 1, &BandControl::bandwidth },
        { "contour.ms_pct", 31.0f, 1, &BandControl::msPct },
        { "contour.offset_oct", -1.25f, 1, &BandControl::offsetOct },
        { "mid.amount", 0.33f, 2, &BandControl::amount },
        { "mid.freq_hz", 2500.0f, 2, &BandControl::freqHz },
        { "mid.bandwidth", 1.7f, 2, &BandControl::bandwidth },
        { "mid.ms_pct", -64.0f, 2, &BandControl::msPct },
        { "mid.offset_oct", 1.5f, 2, &BandControl::offsetOct },
        { "high.amount", 0.44f, 3, &BandControl::amount },
        { "high.freq_hz", 9000.0f, 3, &BandControl::freqHz },
        { "high.bandwidth", 0.37f, 3, &BandControl::bandwidth },
        { "high.ms_pct", 55.0f, 3, &BandControl::msPct },
        { "high.offset_oct", -0.5f, 3, &BandControl::offsetOct },
    };
    // Everything is set before anything is read. Checking row by row would leave later parameters
    // at their defaults, where two of them could hold the same value and hide a mix-up.
    for (const auto& c : cases)
        setPlain (c.id, c.plain);
    for (const auto& c : bandCases)
        setPlain (c.id, c.plain);
    // These two are not double fields, so they do not fit the tables and are set and checked on
    // their own.
    setPlain ("variation.channel", 13.0f);
    setPlain ("monitor.mode", 3.0f);

    const Controls controls = processor.controls();
    // The logarithmic frequency ranges store a position, so the value comes
    // back within a float's rounding of what was set.
    auto near = [] (double actual, float expected)
    { return std::abs (actual - expected) <= 1e-5 * (1.0 + std::abs (expected)); };
    // The tolerance grows with the value: about 0.09 for 9000 Hz, but only about 0.000011 for an
    // amount of 0.11.
    for (const auto& c : cases)
        EXPECT_TRUE (near (controls.*(c.field), c.plain)) << c.id << ": " << controls.*(c.field);
    for (const auto& c : bandCases)
        EXPECT_TRUE (near (controls.bands[c.band].*(c.field), c.plain))
            << c.id << ": " << controls.bands[c.band].*(c.field);
    EXPECT_EQ (controls.variationChannel, 13);
    EXPECT_EQ (controls.monitorMode, qlx::MonitorMode::delta);
}

// Each switch is turned away from its default alone: exactly its own field
// may follow.
TEST_F (ProcessorFixture, ControlsTakeEachSwitchFromItsOwnParameter)
{
    // Holds both positions of a switch, so the loop can turn it and put it back without asking the
    // parameter for its default.
    struct Switch
    {
        const char* id;
        float defaultPlain;
        float otherPlain;
    };
    const Switch switches[] = {
        { "global.bypass", 0.0f, 1.0f },  { "low.boost", 1.0f, 0.0f }, { "mid.boost", 1.0f, 0.0f },
        { "high.boost", 1.0f, 0.0f },     { "hpf.steep", 0.0f, 1.0f }, { "lpf.steep", 0.0f, 1.0f },
        { "variation.mode", 0.0f, 1.0f },
    };
    // Gathers the switch fields into one vector, so a single comparison shows both that the right
    // field changed and that the others did not.
    auto flags = [] (const Controls& c)
    {
        return std::vector<bool>{ c.bypass,         c.bands[0].boost, c.bands[1].boost, c.bands[2].boost,
                                  c.bands[3].boost, c.hpfSteep,       c.lpfSteep,       c.variationAnalog };
    };
    // Field order of flags(): the contour band's boost (index 2) has no switch.
    const std::vector<bool> defaults{ false, true, true, true, true, false, false, true };
    // Maps a row of the switch table to its place in flags(). Row 2, mid.boost, maps to 3, because
    // place 2 belongs to the contour band.
    const std::size_t fieldOf[] = { 0, 1, 3, 4, 5, 6, 7 };

    // Fatal, because the expected vectors below are made by flipping one entry of these defaults
    // and would mean nothing from another starting state.
    ASSERT_EQ (flags (processor.controls()), defaults);
    for (std::size_t s = 0; s < std::size (switches); ++s)
    {
        setPlain (switches[s].id, switches[s].otherPlain);
        auto expected = defaults;
        // For row 4, hpf.steep, entry 5 goes from false to true; for row 1, low.boost, entry 1
        // goes from true to false.
        expected[fieldOf[s]] = ! expected[fieldOf[s]];
        EXPECT_EQ (flags (processor.controls()), expected) << switches[s].id;
        // Put back before the next row, so that just one switch is away from its default at a
        // time.
        setPlain (switches[s].id, switches[s].defaultPlain);
    }
}

// Level in dB of a sine at hz rendered through the processor at the host
// rate, from a fresh preparation: the mid signal (L = R), or the side signal
// (L = -R). Whole periods are measured, so a plain DFT bin is exact.
double renderedLevelDb (DovraneProcessor& processor, double hz, bool side)
{
    // One second at 48 kHz. The measured half is 24000 samples, or 0.5 s, so hz has to be a
    // multiple of 2 to give whole periods: 10 Hz gives 5 and 21000 Hz gives 10500.
    constexpr int kSamples = 48000;
    // Preparing here, after the caller has set its parameters, makes the chosen quality factor the
    // one that runs.
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, kSamples);
    for (int i = 0; i < kSamples; ++i)
    {
        const auto v = (float) (0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 48000.0));
        buffer.setSample (0, i, v);
        buffer.setSample (1, i, side ? -v : v);
    }
    juce::MidiBuffer midi;
    for (int start = 0; start < kSamples; start += 512)
    {
        // This buffer refers to the memory of the large one and owns no samples, so each processed
        // block lands in place in the full recording. 48000 is not a multiple of 512: after 93
        // full blocks, std::min cuts the last one to 384 samples.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, std::min (512, kSamples - start));
        processor.processBlock (block, midi);
    }
    double re = 0.0, im = 0.0;
    // The first half second is left out, so the start of the sine and the settling of the filters
    // do not enter the level.
    for (int i = kSamples / 2; i < kSamples; ++i)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * hz * i / 48000.0;
        // Picks the same component that was fed in: half the difference for side, half the sum for
        // mid.
        const double part = side ? (buffer.getSample (0, i) - buffer.getSample (1, i)) * 0.5
                                 : (buffer.getSample (0, i) + buffer.getSample (1, i)) * 0.5;
        re += part * std::cos (w);
        im += part * std::sin (w);
    }
    // Combining the cosine and sine sums makes the level independent of phase shift. An unchanged
    // sine of amplitude 0.1 sums to 0.1 * 24000 / 2 = 1200, which equals the divisor, so it reads
    // 0 dB.
    return 20.0 * std::log10 (std::hypot (re, im) / (0.1 * kSamples / 4.0));
}

// What the host shows is what runs: around the on/off edge of each position,
// the parameter's text says "OFF" exactly where the rendered probe is left
// alone, and typing the edge frequency lands on a position that runs engaged.
TEST_F (ProcessorFixture, PositionTextsAndTheRenderedSoundAgreeAtTheEdges)
{
    // One position control: the value where it switches, the end of its range where it is off, and
    // a probe tone that it must weaken once engaged. The mono control is probed with a side
    // signal, the others with a mid signal.
    struct Edge
    {
        const char* id;
        float edge;
        float off;
        double probeHz;
        bool side;
        const char* typed;
    };
    const Edge edges[] = {
        { "hpf.position", 0.02f, 0.0f, 10.0, false, "20 Hz" },
        { "lpf.position", 0.98f, 1.0f, 21000.0, false, "20 kHz" },
        { "stereo.mono_position", 0.02f, 0.0f, 10.0, true, "20 Hz" },
    };
    setPlain ("quality.factor", 1.0f);
    for (const Edge& e : edges)
    {
        auto* parameter = processor.parameters.getParameter (e.id);
        ASSERT_NE (parameter, nullptr);
        setPlain (e.id, e.off);
        // The reference is measured with the control fully off, so any other effect of the chain
        // on the probe is in both levels and cancels in the comparison.
        const double offLevel = renderedLevelDb (processor, e.probeHz, e.side);

        // Follows a typed entry as a host would pass it on: text to the 0 to 1 range, then to the
        // plain position that setPlain takes.
        const float typed = parameter->convertFrom0to1 (parameter->getValueForText (e.typed));
        // The direction into the engaged range, away from the off end: up towards 1 for an edge at
        // 0.02, down towards 0 for an edge at 0.98.
        const float inward = e.off < e.edge ? 1.0f : 0.0f;
        // Tries the closest float on either side of the edge and the edge itself, so text and
        // sound cannot use slightly different limits, or differ in < and <=, without a mismatch.
        for (float position : { std::nextafter (e.edge, e.off), e.edge, std::nextafter (e.edge, inward), typed })
        {
            setPlain (e.id, position);
            const auto text = parameter->getCurrentValueAsText();
            const bool shownEngaged = text != "OFF";
            // A drop of more than 3 dB against the reference counts as engaged, which keeps tiny
            // numeric differences from counting.
            const bool runsEngaged = renderedLevelDb (processor, e.probeHz, e.side) < offLevel - 3.0;
            EXPECT_EQ (shownEngaged, runsEngaged) << e.id << " at " << position << " shows " << text;
            if (position == typed)
            {
                EXPECT_TRUE (runsEngaged) << e.id << " typed as " << e.typed;
            }
        }
    }
}

TEST_F (ProcessorFixture, MonoAndEmptyBuffersAreSilentAndLeaveMetersAndSpectrum)
{
    processor.prepareToPlay (48000.0, 512);
    float mid[4], side[4];
    // The ring is open but nothing has been written since preparation, so even one pair cannot be
    // copied.
    EXPECT_FALSE (processor.copySpectrum (mid, side, 1));

    auto mono = ramp<float> (1, 64);
    processor.processBlock (mono, midi);
    // The ramp had no zero samples, so a magnitude of zero shows that an unsupported channel count
    // is answered with silence instead of the input passing through.
    EXPECT_EQ (mono.getMagnitude (0, 64), 0.0f);

    auto none = ramp<double> (0, 64);
    processor.processBlock (none, midi);
    // The right channel count but no samples, as opposed to the buffer above, which has a length
    // but no channels.
    auto empty = ramp<double> (2, 0);
    processor.processBlock (empty, midi);

    // The fixture still holds the ring open, so the refusal means that these blocks added no
    // pairs, and not that there was no reader.
    EXPECT_FALSE (processor.copySpectrum (mid, side, 1));
    const auto m = processor.meters();
    EXPECT_EQ (m.outputPeakLeft, 0.0f);
    EXPECT_EQ (m.outputLevelLeft, 0.0f);
}

// After a real block the meters and the ring hold something that a mono or
// empty block could wipe or overwrite.
TEST_F (ProcessorFixture, MonoAndEmptyBuffersLeaveTheLastBlocksMetersAndSpectrum)
{
    setPlain ("quality.factor", 1.0f);
    processor.prepareToPlay (48000.0, 512);
    processPairs (256);

    const auto before = processor.meters();
    // Fatal, because if the meters stood at zero, a block that wiped them would go unnoticed in
    // the comparison below.
    ASSERT_GT (before.outputPeakLeft, 0.0f);
    ASSERT_GT (before.outputLevelLeft, 0.0f);
    std::vector<float> midBefore (256), sideBefore (256);
    ASSERT_TRUE (processor.copySpectrum (midBefore.data(), sideBefore.data(), 256));

    // Both sample types are tried, since float and double blocks enter through separate
    // processBlock overloads.
    auto mono = ramp<float> (1, 64);
    processor.processBlock (mono, midi);
    auto monoDouble = ramp<double> (1, 64);
    processor.processBlock (monoDouble, midi);
    auto none = ramp<float> (0, 64);
    processor.processBlock (none, midi);
    auto empty = ramp<float> (2, 0);
    processor.processBlock (empty, midi);
    auto emptyDouble = ramp<double> (2, 0);
    processor.processBlock (emptyDouble, midi);
    EXPECT_EQ (mono.getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (monoDouble.getMagnitude (0, 64), 0.0);

    const auto after = processor.meters();
    const float beforeValues[] = { before.inputPeakLeft,   before.inputPeakRight, before.outputPeakLeft,
                                   before.outputPeakRight, before.outputPeakMid,  before.outputPeakSide,
                                   before.balance,         before.correlation,    before.outputLevelLeft,
                                   before.outputLevelRight };
    const float afterValues[] = { after.inputPeakLeft,   after.inputPeakRight, after.outputPeakLeft,
                                  after.outputPeakRight, after.outputPeakMid,  after.outputPeakSide,
                                  after.balance,         after.correlation,    after.outputLevelLeft,
                                  after.outputLevelRight };
    // Exact equality is meant: the values must be untouched, and even a small decay caused by an
    // empty block counts as a failure.
    for (std::size_t i = 0; i < std::size (beforeValues); ++i)
        EXPECT_EQ (afterValues[i], beforeValues[i]) << "meter field " << i;

    // No pair was added: the newest 256 pairs are still the same ones.
    std::vector<float> midAfter (256), sideAfter (256);
    ASSERT_TRUE (processor.copySpectrum (midAfter.data(), sideAfter.data(), 256));
    EXPECT_EQ (midAfter, midBefore);
    EXPECT_EQ (sideAfter, sideBefore);
    // Only 256 pairs have been written since preparation, so asking for one more has to fail as
    // long as the extra blocks added none.
    EXPECT_FALSE (processor.copySpectrum (midAfter.data(), sideAfter.data(), 257));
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
        // Read after processing, so l and r are output samples. The sum is formed in double and
        // rounded to float once, as the ring must do for the exact comparison to hold. Index i in
        // the copy matches sample i, so the copy runs from oldest to newest.
        const double l = buffer.getSample (0, i), r = buffer.getSample (1, i);
        EXPECT_EQ (mid[i], (float) ((l + r) * 0.5));
        EXPECT_EQ (side[i], (float) ((l - r) * 0.5));
    }
}

TEST_F (ProcessorFixture, CopySpectrumCases)
{
    processor.prepareToPlay (48000.0, 4096);
    // Sized for the largest request below, one pair more than the ring's 16384 slots, so the
    // vectors have room whatever the call answers.
    std::vector<float> mid (16385), side (16385);

    EXPECT_FALSE (processor.copySpectrum (mid.data(), side.data(), 0));
    EXPECT_FALSE (processor.copySpectrum (nullptr, side.data(), 1));
    EXPECT_FALSE (processor.copySpectrum (mid.data(), nullptr, 1));

    processPairs (100);
    EXPECT_TRUE (processor.copySpectrum (mid.data(), side.data(), 100));
    EXPECT_FALSE (processor.copySpectrum (mid.data(), side.data(), 101));

    // Brings the total to 100 + 5 * 4096 = 20580 pairs, more than the ring has slots, so it has
    // wrapped and the first pairs are overwritten.
    for (int i = 0; i < 5; ++i)
        processPairs (4096);
    EXPECT_TRUE (processor.copySpectrum (mid.data(), side.data(), 8192));
    EXPECT_TRUE (processor.copySpectrum (mid.data(), side.data(), 16383));
    // The oldest slot of a full-ring span is the one written next: never intact.
    EXPECT_FALSE (processor.copySpectrum (mid.data(), side.data(), 16384));
    EXPECT_FALSE (processor.copySpectrum (mid.data(), side.data(), 16385));

    // The newest pair is the last one of the copy.
    ASSERT_TRUE (processor.copySpectrum (mid.data(), side.data(), 2));
    // A block of one pair makes the newest pair known, and a copy of length one must then return
    // exactly that pair.
    const auto last = processPairs (1);
    ASSERT_TRUE (processor.copySpectrum (mid.data(), side.data(), 1));
    EXPECT_EQ (side[0], (float) (((double) last.getSample (0, 0) - (double) last.getSample (1, 0)) * 0.5));
}

// The ring is written only while a reader holds it open, and a copy never
// joins the pairs from before a closed stretch to those after it.
TEST_F (ProcessorFixture, SpectrumRingFollowsItsReaders)
{
    processor.prepareToPlay (48000.0, 512);
    // Readers are counted, so this brings the count from one to zero and the table starts with a
    // closed ring.
    processor.closeSpectrum(); // the fixture's reader
    struct Step
    {
        int opens;  // readers opening (positive) or closing (negative) first
        int pairs;  // then a block of this many pairs
        int copy;   // then a copy of this many
        bool whole; // succeeds
        const char* what;
    };
    // The rows build on each other and cannot be reordered. The readable count goes 0, 200, 300,
    // 400, stays at 400 over the skipped block of 500, then starts again at 50 and ends at 120.
    const Step steps[] = {
        { 0, 300, 1, false, "no reader: nothing written" },
        { 1, 200, 200, true, "opened: the block is written" },
        { 0, 0, 201, false, "and only the block" },
        { 1, 100, 300, true, "a second reader: the ring goes on" },
        { -1, 100, 400, true, "one of two closed: still open" },
        { -1, 500, 400, true, "closed: the block is skipped, the pairs stay" },
        { 1, 50, 50, true, "opened again: the new block" },
        { 0, 0, 51, false, "not joined to the pairs before the gap" },
        { 0, 70, 120, true, "the pairs since the ring opened again" },
    };
    std::vector<float> mid (512), side (512);
    juce::AudioBuffer<float> last;
    for (const auto& step : steps)
    {
        for (int i = 0; i < std::abs (step.opens); ++i)
            step.opens > 0 ? processor.openSpectrum() : processor.closeSpectrum();
        // A row without pairs only repeats a copy on the ring as it stands, and keeps the earlier
        // output in last.
        if (step.pairs > 0)
            last = processPairs (step.pairs);
        EXPECT_EQ (processor.copySpectrum (mid.data(), side.data(), step.copy), step.whole) << step.what;
    }
    // The copy ends with the last block's output.
    for (int i = 0; i < 70; ++i)
    {
        // The final copy holds 120 pairs: 50 from the block after reopening, then the 70 of the
        // last block. That is why the comparison starts at offset 50.
        const double l = last.getSample (0, i), r = last.getSample (1, i);
        ASSERT_EQ (mid[(std::size_t) (50 + i)], (float) ((l + r) * 0.5)) << "pair " << i << " of the last block";
        ASSERT_EQ (side[(std::size_t) (50 + i)], (float) ((l - r) * 0.5)) << "pair " << i << " of the last block";
    }
}

TEST_F (ProcessorFixture, QualityStatusReportsPendingChanges)
{
    // Set before preparation so that 1x is the active factor. The later changes are followed by
    // neither a preparation nor a block, so they stay pending.
    setPlain ("quality.factor", 1.0f);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.qualityStatus(), "1x active");

    // The parameter holds a position in the choice list and not the factor: 3 stands for 4x, and 0
    // for Auto.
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
    // The choice is a plain int so that the table can also hold numbers outside the list, such as
    // -3 and 9.
    struct Case
    {
        int choice;
        double rate;
        int factor;
    };
    // The rates sit on both sides of the limits: Auto gives 8 at 44099 Hz but 4 at 44100 Hz, and 2
    // at 96000 Hz but 1 at 96001 Hz. A rate of zero gives 4. A choice below the list acts like
    // Auto and one above it like the last entry, 16x. An explicit choice holds at a high rate too,
    // so 5 at 192000 Hz remains 16.
    const Case cases[] = {
        { 0, 22050.0, 8 }, { 0, 44099.0, 8 },  { 0, 44100.0, 4 },  { 0, 48000.0, 4 },   { 0, 88200.0, 2 },
        { 0, 96000.0, 2 }, { 0, 96001.0, 1 },  { 0, 176400.0, 1 }, { 0, 192000.0, 1 },  { 0, 0.0, 4 },
        { 0, 8000.0, 16 }, { -3, 48000.0, 4 }, { 1, 48000.0, 1 },  { 2, 48000.0, 2 },   { 3, 48000.0, 4 },
        { 4, 48000.0, 8 }, { 5, 48000.0, 16 }, { 9, 48000.0, 16 }, { 5, 192000.0, 16 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (resolveOversamplingFactor (static_cast<qlx::OversamplingFactor> (c.choice), c.rate), c.factor)
            << c.choice << " @ " << c.rate;
}

// A processor prepared with a choice reports the factor and filter it runs;
// "Auto" at 48 kHz runs 4x.
TEST_F (ProcessorFixture, PreparedStatusNamesTheFactorAndFilterThatRun)
{
    struct Case
    {
        float factorChoice;
        float filterChoice;
        const char* status;
    };
    // At 1x the status names no filter, although the last row sets one.
    const Case cases[] = {
        { 0.0f, 0.0f, "4x Min" },    { 4.0f, 1.0f, "8x Smooth" }, { 2.0f, 2.0f, "2x Standard" },
        { 5.0f, 3.0f, "16x Steep" }, { 1.0f, 2.0f, "1x active" },
    };
    for (const auto& c : cases)
    {
        setPlain ("quality.factor", c.factorChoice);
        setPlain ("quality.filter", c.filterChoice);
        // Preparing again in each row puts the new choice into force on the same processor;
        // without it, the status would report a pending change against the row before.
        processor.prepareToPlay (48000.0, 256);
        EXPECT_EQ (processor.qualityStatus(), c.status) << c.factorChoice << " " << c.filterChoice;
    }
}
} // namespace
