// Runs the built dovrane-render on small generated files and checks what it
// writes, the way a user would call it.
#include "RenderToolFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace render_tool;

// Each refusal exits with an error that says why, and leaves the folder as it
// was: no output, no temporary file, no input touched.
TEST_F (RenderToolTest, RefusalsExplainThemselvesAndWriteNothing)
{
    // A tenth of a second of valid stereo noise. Most cases use it as their input, so that the one
    // thing wrong with each is the thing it names.
    const auto input = writeWav ("in.wav", noise (2, 4800, 1));
    file ("not-audio.wav").replaceWithText ("these are words, not samples");
    // The JSON breaks off before its closing brace, so it fails as text before any value in it
    // matters.
    file ("not-a-preset.qlxdovranepreset").replaceWithText ("{ \"product\": 7 ");
    file ("not-a-state.state").replaceWithText ("<nothing/>");
    // Well-formed and with the expected headings, so the refusal has to come from the one value:
    // 10 Hz is below the range, as 19 Hz already is in the --set case.
    file ("too-low.qlxdovranepreset")
        .replaceWithText (R"({"product": "com.quorlax.dovrane", "schema": "1", "routing": "v1", )"
                          R"("voicing": "dovrane_rev4_v1", "variationBank": "v1", "name": "Too Low", "group": "User", )"
                          R"("parameters": {"low.freq_hz": 10.0}})");
    file ("taken.wav").replaceWithText ("an existing output stays as it is");
    file ("sub").createDirectory();
    // The link leads to the input by its full path. A comparison of the two names alone would miss
    // that writing to link.wav means writing to in.wav.
    ASSERT_EQ (::symlink (input.getFullPathName().toRawUTF8(), file ("link.wav").getFullPathName().toRawUTF8()), 0);
    // A link that names itself can never be resolved. The system reports that as an error, whose
    // text the case for this file expects.
    ASSERT_EQ (::symlink ("loop.wav", file ("loop.wav").getFullPathName().toRawUTF8()), 0);
    file ("locked.wav").replaceWithText ("a read-only output stays as it is");
    // The mode is changed after the text is written, as a file without write permission could not
    // be filled this way.
    ASSERT_EQ (::chmod (file ("locked.wav").getFullPathName().toRawUTF8(), 0444), 0);
    // The tool makes the state that the edits start from, so everything in an edited file except
    // the edit is something it accepts itself.
    ASSERT_EQ (run ({ "--save-state", file ("saved.state").getFullPathName() }).exitCode, 0);
    juce::MemoryBlock saved;
    ASSERT_TRUE (file ("saved.state").loadFileAsData (saved));
    const auto savedXml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    // An ASSERT, because the lambda below dereferences this pointer.
    ASSERT_NE (savedXml, nullptr);
    // The saved state with one edit, written as the plug-in frames a state.
    auto editedState = [&] (const char* name, const std::function<void (juce::XmlElement&)>& edit)
    {
        // Works on a copy, so edits do not pile up: each file holds its own single fault and can
        // only be refused for that.
        juce::XmlElement copy (*savedXml);
        edit (copy);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (copy, block);
        // EXPECT and not ASSERT: an ASSERT returns without a value, which a lambda returning a
        // path does not allow.
        EXPECT_TRUE (file (name).replaceWithData (block.getData(), block.getSize()));
        return file (name).getFullPathName();
    };
    const auto zoomed = editedState ("zoomed.state", [] (juce::XmlElement& x) { x.setAttribute ("zoom", "300"); });
    const auto lowered = editedState (
        "lowered.state", [] (juce::XmlElement& x)
        { x.getChildByName ("PARAMETERS")->getChildByAttribute ("id", "low.freq_hz")->setAttribute ("value", "10"); });
    const auto overfull = editedState ("overfull.state",
                                       [] (juce::XmlElement& x)
                                       {
                                           // Counts Snapshot elements only, since seen++ is
                                           // evaluated just when the tag matches. It reads 0, 1, 2
                                           // for the first three, so the edit lands in the third,
                                           // which the message calls slot C.
                                           int seen = 0;
                                           for (auto* child : x.getChildIterator())
                                               if (child->hasTagName ("Snapshot") && seen++ == 2)
                                                   child->setAttribute ("low.amount", "1.5");
                                       });

    const auto in = input.getFullPathName();
    // Never created as long as each refusal holds, so all the cases can share the name without
    // meeting an existing file.
    const auto out = file ("out.wav").getFullPathName();
    // Where the output would fall on a file that exists, --force is given, so that "already
    // exists" cannot be the answer in place of the refusal under test. Only the case of the
    // existing output itself goes without it. The messages are fragments to be found in the
    // output, not whole lines.
    const std::vector<Refusal> cases{
        { "unknown preset", { "--preset", "No Such Preset", in, out }, "unknown factory preset" },
        { "unknown parameter", { "--set", "output.volume_db=-6", in, out }, "unknown parameter id" },
        { "value above range", { "--set", "output.gain_db=12.5", in, out }, "out of range" },
        { "value below range", { "--set", "low.freq_hz=19", in, out }, "out of range" },
        { "choice index past the end", { "--set", "monitor.mode=4", in, out }, "out of range" },
        { "fraction of a whole step", { "--set", "variation.channel=2.5", in, out }, "not a whole number" },
        { "fraction of a choice", { "--set", "monitor.mode=1.5", in, out }, "not a whole number" },
        { "not a number", { "--set", "drive.amount_pct=lots", in, out }, "not a number" },
        { "unknown factor", { "--factor", "3x", in, out }, "unknown" },
        { "unknown filter", { "--filter", "Steepest", in, out }, "unknown" },
        { "missing input", { file ("missing.wav").getFullPathName(), out }, "no such file" },
        { "folder as input", { file ("sub").getFullPathName(), out }, "is a folder" },
        { "32-bit AIFF", { "--bits", "32", in, file ("out.aiff").getFullPathName() }, "AIFF files cannot hold 32-bit" },
        { "state over the output", { "--save-state", out, in, out }, "the state over the output" },
        { "state over the input", { "--save-state", in, in, out, "--force" }, "the state over the input" },
        { "output over the preset file",
          { "--preset-file", file ("not-a-preset.qlxdovranepreset").getFullPathName(), in,
            file ("not-a-preset.qlxdovranepreset").getFullPathName(), "--force" },
          "over the preset file" },
        { "input that is not audio", { file ("not-audio.wav").getFullPathName(), out }, "as audio" },
        { "missing preset file",
          { "--preset-file", file ("gone.qlxdovranepreset").getFullPathName(), in, out },
          "missing or empty" },
        { "broken preset file",
          { "--preset-file", file ("not-a-preset.qlxdovranepreset").getFullPathName(), in, out },
          "not a preset this build accepts: not well-formed, or not shaped like a preset" },
        { "preset file with a value out of range",
          { "--preset-file", file ("too-low.qlxdovranepreset").getFullPathName(), in, out },
          "not a preset this build accepts: holds a value outside its parameter's range or steps" },
        { "missing state file", { "--state", file ("gone.state").getFullPathName(), in, out }, "cannot read" },
        { "foreign state file",
          { "--state", file ("not-a-state.state").getFullPathName(), in, out },
          "not a plug-in state this build accepts: not framed as a state block" },
        { "state with an attribute out of range",
          { "--state", zoomed, in, out },
          "not a plug-in state this build accepts: an attribute is not one of the values it may take: zoom" },
        { "state with a parameter out of range",
          { "--state", lowered, in, out },
          "not a plug-in state this build accepts: a parameter value lies outside its range: low.freq_hz" },
        { "state with a snapshot value out of range",
          { "--state", overfull, in, out },
          "not a plug-in state this build accepts: a snapshot value lies outside 0 to 1 in slot C: low.amount" },
        { "output is the input", { in, in, "--force" }, "over the input" },
        { "output is the input by another path",
          { in, file ("sub/../in.wav").getFullPathName(), "--force" },
          "over the input" },
        { "output is a link to the input", { in, file ("link.wav").getFullPathName(), "--force" }, "over the input" },
        { "output exists", { in, file ("taken.wav").getFullPathName() }, "already exists" },
        { "unknown output format", { in, file ("out.xyz").getFullPathName() }, "unknown extension" },
        { "output is a link loop",
          { in, file ("loop.wav").getFullPathName(), "--force" },
          "Too many levels of symbolic links" },
        { "read-only output", { in, file ("locked.wav").getFullPathName(), "--force" }, "Permission denied" },
    };

    // Taken after the last file is prepared, and compared by name and content after every run.
    const auto before = folderContents();
    for (const auto& c : cases)
    {
        const auto result = run (c.arguments);
        EXPECT_NE (result.exitCode, 0) << c.what;
        EXPECT_TRUE (result.output.contains (c.message)) << c.what << ": " << result.output;
        // JUCE's own format names end in "file", as in "AIFF file", so a message that adds "files"
        // to one would read "AIFF file files".
        EXPECT_FALSE (result.output.contains ("file files")) << c.what << ": " << result.output;
        // Each case is held against the same first snapshot, so a change made by an early case is
        // reported again by all that follow it.
        EXPECT_TRUE (folderContents() == before) << c.what << " changed the folder";
    }
}

TEST_F (RenderToolTest, OutputGainLowersTheLevelBySixDecibels)
{
    const auto input = writeWav ("in.wav", noise (2, 24000, 2));
    // The level is measured against a render with default settings and not against the input, as
    // the default sound may itself change the level.
    const auto plain = render (input, "plain.wav", {});
    const auto quieter = render (input, "quieter.wav", { "--set", "output.gain_db=-6" });

    ASSERT_EQ (quieter.samples.getNumSamples(), 24000);
    // A gain of -6 dB scales the samples by about 0.501. The tight tolerance holds only if the
    // gain acts on the finished signal, because less level going into a nonlinear stage would
    // change more than the level.
    EXPECT_NEAR (rmsDb (quieter.samples) - rmsDb (plain.samples), -6.0, 0.01);
}

// With the latency removed, an impulse leaves where it entered and the output
// is as long as the input. Linear-phase oversampling delays by a whole number
// of samples, so the peak stays exactly in place; a minimum-phase filter's
// latency is its rounded group delay, which may leave the peak a sample late.
TEST_F (RenderToolTest, LatencyIsRemovedSoAnImpulseKeepsItsPlace)
{
    constexpr int length = 9600;
    constexpr int at = 3000;
    juce::AudioBuffer<float> impulse (2, length);
    impulse.clear();
    // The same impulse goes into both channels, so each channel's peak can be held against the
    // same position.
    impulse.setSample (0, at, 0.5f);
    impulse.setSample (1, at, 0.5f);
    const auto input = writeWav ("impulse.wav", impulse);

    struct Quality
    {
        const char* factor;
        const char* filter;
        int lateBy; // the largest lag allowed
    };
    // At 1x nothing is oversampled, so no lag is allowed there even with the minimum-phase filter
    // named.
    const std::vector<Quality> qualities{
        { "1x", "MinimumPhase", 0 }, { "2x", "LinearSteep", 0 },     { "4x", "LinearSteep", 0 },
        { "8x", "LinearSmooth", 0 }, { "16x", "LinearStandard", 0 }, { "2x", "MinimumPhase", 1 },
        { "4x", "MinimumPhase", 1 }, { "16x", "MinimumPhase", 1 },
    };
    for (const auto& q : qualities)
    {
        // The name is built from the quality, as in "out-2xLinearSteep.wav", because the tool
        // refuses an output that already exists.
        const auto name = juce::String ("out-") + q.factor + q.filter + ".wav";
        // Drive defaults to 25 %, so it is set to 0 to keep it from shaping the impulse whose peak
        // is being located.
        const auto result =
            render (input, name, { "--factor", q.factor, "--filter", q.filter, "--set", "drive.amount_pct=0" });
        // Must stop the test on a mismatch, since the search below reads `length` samples through
        // a raw pointer.
        ASSERT_EQ (result.samples.getNumSamples(), length) << q.factor << " " << q.filter;
        for (int c = 0; c < 2; ++c)
        {
            const auto* samples = result.samples.getReadPointer (c);
            // Compared by magnitude, so a peak of either sign is found. Of equal peaks the first
            // is returned.
            const auto loudest = std::max_element (samples, samples + length,
                                                   [] (float a, float b) { return std::abs (a) < std::abs (b); });
            const auto lag = static_cast<int> (loudest - samples) - at;
            // A peak at 3001 gives a lag of 1. A negative lag would mean that more was cut from
            // the start than the processing had delayed.
            EXPECT_GE (lag, 0) << q.factor << " " << q.filter << " channel " << c;
            EXPECT_LE (lag, q.lateBy) << q.factor << " " << q.filter << " channel " << c;
        }
    }
}

TEST_F (RenderToolTest, BlockSizeDoesNotChangeTheResult)
{
    // 20000 samples are not a multiple of 512: 39 blocks make 19968 and a last one of 32 remains,
    // so the reference already includes a partial block.
    const auto input = writeWav ("in.wav", noise (2, 20000, 3));
    const juce::StringArray sound{ "--factor", "2x", "--set", "mid.amount=0.5", "--set", "high.amount=0.4" };

    auto withBlock = [&] (const char* block)
    {
        // A copy, so that each run carries just its own --block and the shared list stays as it
        // is.
        auto arguments = sound;
        arguments.addArray ({ "--block", block });
        return render (input, juce::String ("block-") + block + ".wav", arguments);
    };
    const auto reference = withBlock ("512");
    // These cover single samples, 200 even blocks of 100, four blocks of 4096 with 3616 samples
    // left over, and one block larger than the whole file.
    for (const auto* block : { "1", "100", "4096", "65536" })
    {
        const auto other = withBlock (block);
        // largestDifference takes its bounds from its first argument alone, so the lengths must be
        // known to agree before it is called.
        ASSERT_EQ (other.samples.getNumSamples(), reference.samples.getNumSamples()) << block;
        // Not required to be exactly equal: the margin, about -120 dB, leaves room for rounding
        // that differs with the way the signal is cut up.
        EXPECT_LT (largestDifference (other.samples, reference.samples), 1.0e-6f) << "block " << block;
    }
}

// 32-bit float by default; 24-bit integer on request, holding the same
// samples to within its step.
TEST_F (RenderToolTest, WritesFloatByDefaultAnd24BitOnRequest)
{
    const auto input = writeWav ("in.wav", noise (2, 4800, 4));
    const auto floating = render (input, "float.wav", {});
    const auto integer = render (input, "int.wav", { "--bits", "24" });
    // No format option is given: the extension alone selects AIFF.
    const auto aiff = render (input, "out.aiff", {});

    EXPECT_EQ (floating.bits, 32u);
    EXPECT_TRUE (floating.floatingPoint);
    EXPECT_EQ (floating.rate, kRate);
    EXPECT_EQ (integer.bits, 24u);
    EXPECT_FALSE (integer.floatingPoint);
    // AIFF gets 24 bits without being asked, as the tool does not write 32-bit AIFF; the refusals
    // above include that request.
    EXPECT_EQ (aiff.bits, 24u);
    // 8388608 is 2 to the power of 23, so this is one step of a 24-bit sample with full scale at
    // 1.
    EXPECT_LE (largestDifference (integer.samples, floating.samples), 1.0f / 8388608.0f);
    EXPECT_LE (largestDifference (aiff.samples, floating.samples), 1.0f / 8388608.0f);
}

TEST_F (RenderToolTest, MonoInputIsRenderedAsTwoEqualChannels)
{
    const auto mono = noise (1, 9600, 5);
    // The comparison file carries the mono samples in both channels, which is how the tool is
    // expected to feed a mono file to the processor.
    juce::AudioBuffer<float> doubled (2, mono.getNumSamples());
    doubled.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    doubled.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());

    const auto fromMono = render (writeWav ("mono.wav", mono), "from-mono.wav", {});
    const auto fromStereo = render (writeWav ("stereo.wav", doubled), "from-stereo.wav", {});

    // Checked first because the comparison runs over the channels of its first argument: with a
    // single channel there, the second would go unchecked.
    ASSERT_EQ (fromMono.samples.getNumChannels(), 2);
    // Exactly zero is fair here, since both runs should hand identical samples to identical
    // processing.
    EXPECT_EQ (largestDifference (fromMono.samples, fromStereo.samples), 0.0f);
}

// The three ways of choosing a sound reach the processor: a factory preset
// by name sounds like the same preset read from its file, and a saved state
// brings back what --set made.
TEST_F (RenderToolTest, PresetsAndStatesReachTheProcessor)
{
    const auto input = writeWav ("in.wav", noise (2, 9600, 6));
    // Read from the source tree, so the test needs that tree at run time. The exact match below
    // also requires the preset built into the tool to agree with this file.
    const auto presetFile = juce::File (DOVRANE_SOURCE_DIR).getChildFile ("resources/presets/Mud Cut.qlxdovranepreset");

    const auto plain = render (input, "plain.wav", {});
    // Lower case on purpose: the name must be found whatever its case.
    const auto byName = render (input, "by-name.wav", { "--preset", "mud cut" });
    const auto byFile = render (input, "by-file.wav", { "--preset-file", presetFile.getFullPathName() });
    // Guards the next check. If both options were silently ignored, the two renders would still
    // equal each other, but they would equal the plain one as well.
    EXPECT_GT (largestDifference (byName.samples, plain.samples), 1.0e-3f);
    EXPECT_EQ (largestDifference (byName.samples, byFile.samples), 0.0f);

    const auto state = file ("tilted.state").getFullPathName();
    // One run both renders and saves, so the state comes from the very settings that are heard in
    // set.wav.
    const auto set =
        render (input, "set.wav", { "--set", "curve.tilt=4", "--set", "stereo.width_pct=50", "--save-state", state });
    // Only the state is given here, without any --set, so a setting lost in saving or loading
    // would change the samples.
    const auto restored = render (input, "restored.wav", { "--state", state });
    EXPECT_GT (largestDifference (set.samples, plain.samples), 1.0e-3f);
    EXPECT_EQ (largestDifference (set.samples, restored.samples), 0.0f);
}

// A state saved after loading a preset names that preset, as one saved by the
// plug-in does.
TEST_F (RenderToolTest, ASavedStateNamesThePresetItWasMadeFrom)
{
    const auto presetFile = juce::File (DOVRANE_SOURCE_DIR).getChildFile ("resources/presets/Mud Cut.qlxdovranepreset");
    const std::pair<const char*, juce::StringArray> cases[] = {
        { "by name", { "--preset", "mud cut" } },
        { "by file", { "--preset-file", presetFile.getFullPathName() } },
    };
    for (const auto& [what, arguments] : cases)
    {
        // "by name" becomes "by-name.state", so each case writes a new file and needs no --force.
        const auto state = file (juce::String (what).replaceCharacter (' ', '-') + ".state");
        // The row is const, so the arguments are copied before more are added.
        auto withState = arguments;
        withState.addArray ({ "--save-state", state.getFullPathName() });
        // No audio files are named: saving a state is a complete job on its own.
        const auto result = run (withState);
        ASSERT_EQ (result.exitCode, 0) << what << ": " << result.output;

        juce::MemoryBlock block;
        ASSERT_TRUE (state.loadFileAsData (block)) << what;
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr) << what;
        // The name is stored as the preset spells it, not as it was typed: the first case asks for
        // "mud cut".
        EXPECT_EQ (xml->getStringAttribute ("presetName"), "Mud Cut") << what;
    }
}

// A sine at -20 dBFS in both channels measures -20 LUFS (BS.1770); the report
// says so, and names the latency it removed.
TEST_F (RenderToolTest, ReportGivesLoudnessPeakAndLatency)
{
    // Four seconds, because short-term loudness is measured over a window of three.
    juce::AudioBuffer<float> sine (2, 4 * (int) kRate);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < sine.getNumSamples(); ++i)
            sine.setSample (c, i, (float) (0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * i / kRate)));
    const auto input = writeWav ("sine.wav", sine);

    // Oversampling at 4x gives the tool a latency to remove, so the check below can insist that
    // the reported one is not 0.
    const auto result =
        run ({ "--report", "--factor", "4x", input.getFullPathName(), file ("out.wav").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    juce::StringArray lines;
    lines.addLines (result.output);
    juce::StringArray inputRow;
    for (const auto& line : lines)
        if (line.startsWith ("input "))
            inputRow.addTokens (line, " ", "");
    // The columns are padded with blanks, and each extra blank yields an empty token. Without this
    // step the positions used below would shift with the padding.
    inputRow.removeEmptyStrings();

    // "input", then integrated, short-term maximum and peak, each with its unit.
    ASSERT_EQ (inputRow.size(), 7) << result.output;
    EXPECT_NEAR (inputRow[1].getDoubleValue(), -20.0, 0.15) << result.output;
    EXPECT_NEAR (inputRow[3].getDoubleValue(), -20.0, 0.15) << result.output;
    EXPECT_NEAR (inputRow[5].getDoubleValue(), -20.0, 0.15) << result.output;
    EXPECT_TRUE (result.output.contains ("\noutput ")) << result.output;
    EXPECT_TRUE (result.output.contains ("latency ")) << result.output;
    EXPECT_FALSE (result.output.contains ("latency 0 samples")) << result.output;
    EXPECT_TRUE (result.output.contains ("x real time")) << result.output;
}

// The tool renders offline: the offline choices, from a state or from --set,
// decide the quality where they are not "UseRealtime"; --factor and --filter
// name the quality of the render outright.
TEST_F (RenderToolTest, RendersAtTheOfflineQuality)
{
    const auto input = writeWav ("in.wav", noise (2, 4800, 9));
    auto latencyLine = [&] (juce::StringArray arguments)
    {
        arguments.insert (0, "--report");
        // Every call writes the same out.wav, which from the second one on already exists.
        arguments.add ("--force");
        arguments.add (input.getFullPathName());
        arguments.add (file ("out.wav").getFullPathName());
        const auto result = run (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        // Leaves what follows "latency " up to the end of that line, so the delay and the quality
        // in brackets are compared together. Without such a line the text is empty, and the
        // contains() checks fail.
        return result.output.fromFirstOccurrenceOf ("\nlatency ", false, false)
            .upToFirstOccurrenceOf ("\n", false, false);
    };

    const auto named = latencyLine ({ "--factor", "8x", "--filter", "LinearSteep" });
    EXPECT_TRUE (named.contains ("(8x Steep)")) << named;
    // The whole line must match, so the two ways of choosing the quality have to agree in the
    // delay as well as in the label.
    EXPECT_EQ (latencyLine ({ "--set", "quality.offline_factor=8x", "--set", "quality.offline_filter=LinearSteep" }),
               named);
    EXPECT_TRUE (latencyLine ({}).contains ("(4x Min)")) << "UseRealtime keeps the realtime Auto";

    const auto state = file ("offline.state").getFullPathName();
    // The realtime factor is set to 2x and the offline one to 16x, so the next render shows which
    // of them was used.
    ASSERT_EQ (
        run ({ "--set", "quality.factor=2x", "--set", "quality.offline_factor=16x", "--save-state", state }).exitCode,
        0);
    EXPECT_TRUE (latencyLine ({ "--state", state }).contains ("(16x Min)"));
    // The same state again, now with a factor on the command line, which must win over the 16x
    // stored in it.
    EXPECT_TRUE (latencyLine ({ "--state", state, "--factor", "1x" }).contains ("(1x active)"));
}

TEST_F (RenderToolTest, DemoSignalIsStereoAndIdenticalEveryTime)
{
    // No --rate is given, so the length check below also fixes the default rate: two seconds must
    // be 96000 samples.
    const auto first = run ({ "--generate-demo", file ("demo-a.wav").getFullPathName(), "--seconds", "2" });
    const auto second = run ({ "--generate-demo", file ("demo-b.wav").getFullPathName(), "--seconds", "2" });
    ASSERT_EQ (first.exitCode, 0) << first.output;
    ASSERT_EQ (second.exitCode, 0) << second.output;

    const auto demo = readAudio (file ("demo-a.wav"));
    EXPECT_EQ (demo.samples.getNumChannels(), 2);
    EXPECT_EQ (demo.samples.getNumSamples(), 2 * (int) kRate);
    // The magnitude is taken over both channels, so the louder one sets the peak: -3 dB is a
    // sample value of about 0.708.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (demo.samples.getMagnitude (0, demo.samples.getNumSamples())), -3.0,
                 0.1);
    // The match must be exact, which rules out a generator that takes its seed from the clock.
    EXPECT_EQ (largestDifference (demo.samples, readAudio (file ("demo-b.wav")).samples), 0.0f);
    EXPECT_NE (run ({ "--generate-demo", file ("demo-a.wav").getFullPathName() }).exitCode, 0)
        << "an existing demo file is replaced only with --force";
}
// A file size limit makes every write past it fail, as a full disk does. The
// tool must exit with an error that says so, keep the files it was replacing
// byte for byte and leave no temporary behind, also when the limit comes
// with the signal's default action, as from a shell's ulimit -f, which ends
// a process that writes past it.
TEST_F (RenderToolTest, WritesThatFailHalfWayKeepTheOldFilesAndExitWithAnError)
{
    const auto input = writeWav ("in.wav", noise (2, 48000, 7)); // 384 kB of float samples
    const auto state = file ("good.state").getFullPathName();
    const auto out = file ("out.wav").getFullPathName();
    // This state and the render after it are the old files that the failing runs are told to
    // replace.
    ASSERT_EQ (run ({ "--set", "curve.tilt=2", "--save-state", state }).exitCode, 0);
    ASSERT_EQ (run ({ input.getFullPathName(), out }).exitCode, 0);

    struct Case
    {
        const char* what;
        rlim_t limit;
        juce::StringArray arguments;
    };
    // Both limits are meant to be hit part of the way through: 65536 bytes are about a sixth of
    // the audio. The tilt of -3 differs from what made the old files, so a replacement that went
    // through would change their bytes.
    const std::vector<Case> cases{
        { "state", 4096, { "--set", "curve.tilt=-3", "--save-state", state, "--force" } },
        { "audio", 65536, { "--set", "curve.tilt=-3", input.getFullPathName(), out, "--force" } },
    };
    for (const auto sizeSignal : { forked::SizeSignal::ignored, forked::SizeSignal::kills })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (sizeSignal == forked::SizeSignal::kills ? "signal at its default" : "signal ignored");
            // Taken anew for each case, so a failure in one is not reported again in the next.
            const auto before = folderContents();
            forked::Limits limits;
            limits.fileSize = c.limit;
            limits.sizeSignal = sizeSignal;
            const auto result = runLimited (c.arguments, limits);
            // Greater than 0 and not merely different from it: runLimited returns minus the signal
            // number for a child that a signal ended, and that must not count as an orderly error.
            EXPECT_GT (result.exitCode, 0)
                << c.what << " (a negative code is the signal that ended it): " << result.output;
            EXPECT_TRUE (result.output.contains ("cannot write")) << c.what << ": " << result.output;
            EXPECT_TRUE (folderContents() == before) << c.what << " changed the folder";
        }
    }
}

// A pipe or a device given as a file to read must not keep the tool waiting
// or reading for ever (the child is ended after twenty seconds).
TEST_F (RenderToolTest, InputsThatAreNotRegularFilesAreRefusedAtOnce)
{
    const auto input = writeWav ("in.wav", noise (2, 4800, 8));
    const auto pipe = file ("pipe");
    // Nothing ever opens the other end of this pipe, so a plain open for reading would block. That
    // is the wait the cases on it look for.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto huge = file ("huge.state");
    {
        // The stream has a scope of its own, so it is flushed and closed before the tool reads the
        // file.
        juce::FileOutputStream stream (huge);
        ASSERT_TRUE (stream.openedOk());
        // 2 << 20 is 2097152, so the file holds two mebibytes of blanks: a regular file that can
        // be read, and is to be refused for its size.
        ASSERT_TRUE (stream.writeRepeatedByte (' ', 2 << 20));
    }
    const auto out = file ("out.wav").getFullPathName();

    // /dev/zero never comes to an end, so reading until the end of the file would not finish. The
    // state cases name `out` as the state to save, and the last one as the audio output, so a
    // single check for out.wav covers them all.
    const std::vector<Refusal> cases{
        { "state from a device", { "--state", "/dev/zero", "--save-state", out }, "cannot read the state file" },
        { "state from a pipe",
          { "--state", pipe.getFullPathName(), "--save-state", out },
          "cannot read the state file" },
        { "state from a folder",
          { "--state", folder.getFullPathName(), "--save-state", out },
          "cannot read the state file" },
        { "state larger than any state",
          { "--state", huge.getFullPathName(), "--save-state", out },
          "not a plug-in state this build accepts: larger than any state" },
        { "preset file from a pipe",
          { "--preset-file", pipe.getFullPathName(), input.getFullPathName(), out },
          "cannot read the preset file" },
    };
    for (const auto& c : cases)
    {
        forked::Limits limits;
        // Turns a tool that hangs into a failed case: the child is ended and the test goes on to
        // the next one.
        limits.timeoutSeconds = 20;
        const auto result = runLimited (c.arguments, limits);
        EXPECT_GT (result.exitCode, 0) << c.what << " (a negative code is the signal that ended it)";
        EXPECT_TRUE (result.output.contains (c.message)) << c.what << ": " << result.output;
        EXPECT_FALSE (file ("out.wav").exists()) << c.what;
    }
}

// With --save-state in a place that cannot be written, no output appears
// either: every output is checked before any is written.
TEST_F (RenderToolTest, OutputsAreWrittenAllOrNothing)
{
    // Skipping leaves the test here, so nothing below runs on a system without /proc.
    if (! juce::File ("/proc/self").isDirectory())
        GTEST_SKIP() << "needs /proc, a folder in which nobody can create files";

    const auto input = writeWav ("in.wav", noise (2, 4800, 9));
    const auto before = folderContents();
    // The input is valid and out.wav could be written, so the state's path is the only reason to
    // refuse. A tool that wrote its audio first would leave out.wav behind.
    const auto result = run ({ "--save-state", "/proc/dovrane-render-test.state", input.getFullPathName(),
                               file ("out.wav").getFullPathName() });
    EXPECT_NE (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("cannot write")) << result.output;
    EXPECT_TRUE (folderContents() == before) << "the audio output was written";
}

// A preset's own gain-match correction is reset when it is imported, as the
// plug-in does with its default preferences; --keep-gain-match keeps it.
TEST_F (RenderToolTest, PresetGainMatchCorrectionFollowsThePlugInsDefault)
{
    const auto input = writeWav ("in.wav", noise (2, 9600, 10));
    // The two presets come from one text and differ only in the correction, so any difference
    // between their renders is due to that number.
    auto presetWith = [this] (const char* name, double correction)
    {
        const auto target = file (name);
        const juce::String text = "{ \"product\": \"com.quorlax.dovrane\", \"schema\": \"1\", \"routing\": \"v1\", "
                                  "\"voicing\": \"dovrane_rev4_v1\", \"variationBank\": \"v1\", \"name\": \"Loud\", "
                                  "\"parameters\": { \"mid.amount\": 0.5, \"gain_match.correction_db\": " +
                                  juce::String (correction) + " } }";
        EXPECT_TRUE (target.replaceWithText (text));
        return target.getFullPathName();
    };
    const auto corrected = presetWith ("corrected.qlxdovranepreset", 6.0);
    const auto plain = presetWith ("plain.qlxdovranepreset", 0.0);

    const auto withoutCorrection = render (input, "plain.wav", { "--preset-file", plain });
    const auto reset = render (input, "reset.wav", { "--preset-file", corrected });
    const auto kept = render (input, "kept.wav", { "--preset-file", corrected, "--keep-gain-match" });

    // The correction of 6 dB must leave no trace at all, so the samples are compared exactly and
    // not by level.
    EXPECT_EQ (largestDifference (reset.samples, withoutCorrection.samples), 0.0f);
    // With the option the same file must come out 6 dB louder. This also shows that the correction
    // was really in the preset, without which the check above would prove nothing.
    EXPECT_NEAR (rmsDb (kept.samples) - rmsDb (withoutCorrection.samples), 6.0, 0.01);
}

// The demo is held in memory whole: a length beyond what it allows is
// refused with a message, and so is one of less than a sample.
TEST_F (RenderToolTest, DemoLengthIsBounded)
{
    // The first pair asks for 2764800000 samples per channel, more than a 32-bit int can count.
    // The second asks for 288000000, which an int can hold but which would take about 2.3 GB as
    // stereo float. The third comes to 0.08 of a sample.
    const struct
    {
        const char* seconds;
        const char* rate;
    } cases[] = { { "3600", "768000" }, { "3000", "96000" }, { "0.00001", "8000" } };

    for (const auto& c : cases)
    {
        const auto result =
            run ({ "--generate-demo", file ("demo.wav").getFullPathName(), "--seconds", c.seconds, "--rate", c.rate });
        EXPECT_NE (result.exitCode, 0) << c.seconds << " s at " << c.rate << " Hz: " << result.output;
        // The message has to name the option that is at fault, here the length and not the rate.
        EXPECT_TRUE (result.output.contains ("--seconds")) << result.output;
        EXPECT_FALSE (file ("demo.wav").exists()) << c.seconds << " s at " << c.rate << " Hz";
    }
}

// Defaults read as the parameter's own text shows them, not as the float
// that the logarithmic range happens to store.
TEST_F (RenderToolTest, ParameterListShowsDefaultsAsTheirText)
{
    const auto result = run ({ "--list-parameters" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    juce::StringArray lines;
    lines.addLines (result.output);

    // Each id is paired with the end of its line. The samples cover different kinds of text: Hz
    // with and without a decimal, kHz, a percentage, a switch and a named choice.
    const std::map<juce::String, juce::String> expected{
        { "mid.freq_hz", "default 640 Hz" },     { "low.freq_hz", "default 58.0 Hz" },
        { "high.freq_hz", "default 15.00 kHz" }, { "global.bypass", "default On" },
        { "lpf.position", "default OFF" },       { "drive.amount_pct", "default 25.0 %" },
        { "meter.vu_source", "default Output" },
    };
    for (const auto& [id, text] : expected)
    {
        juce::String line;
        // The blank after the id keeps a longer id with the same beginning from matching. If none
        // matches, the line stays empty and the check below fails with the id in its message.
        for (const auto& candidate : lines)
            if (candidate.startsWith (id + " "))
                line = candidate;
        EXPECT_TRUE (line.endsWith (text)) << id << ": " << line;
    }
    // A stored float such as 639.9999 in place of 640 would give itself away by these digits, in
    // any line of the list and not just in those checked above.
    EXPECT_FALSE (result.output.contains ("9999")) << result.output;
}
} // namespace
