// dovrane-render with several inputs and --out-dir: the whole batch is
// checked first, each file comes out as it would alone, and a file that
// fails does not stop the others.
#include "RenderToolFixture.h"

namespace
{
using namespace render_tool;

// Adds what the batch tests share: inputs that cannot be mistaken for one another, and ways to
// compare files by their bytes and folders by their names.
class BatchRenderTest : public RenderToolTest
{
protected:
    // Inputs of different lengths and seeds, one of them mono.
    juce::StringArray writeInputs (const juce::String& prefix, int count)
    {
        juce::StringArray paths;
        for (int i = 0; i < count; ++i)
        {
            // The second input is the mono one. Five inputs have 3000, 4700, 6400, 8100 and 9800
            // samples with seeds 40 to 44, so outputs written under each other's names would not
            // pass the comparison.
            const int channels = i == 1 ? 1 : 2;
            paths.add (writeWav (prefix + juce::String (i) + ".wav", noise (channels, 3000 + 1700 * i, 40 + i))
                           .getFullPathName());
        }
        return paths;
    }

    static juce::MemoryBlock bytesOf (const juce::File& file)
    {
        // A file that cannot be read gives an empty block, so callers need to know that it exists
        // before they trust a comparison.
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    // Every name in the folder, hidden temporaries too.
    static juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& entry :
             juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        // A directory is listed in no promised order; sorting lets the result be compared with a
        // fixed list.
        names.sort (false);
        return names;
    }
};

// Each file of a batch is byte for byte what rendering it alone gives, with
// several at once and with the default number of jobs; the folder is made.
TEST_F (BatchRenderTest, EachFileIsTheSameAsItsSingleRender)
{
    const auto inputs = writeInputs ("song", 5);
    // A preset, a changed parameter and a factor together show that each of these options reaches
    // every file of a batch, not just the first.
    const juce::StringArray sound{ "--preset", "Forward Centre", "--set", "drive.amount_pct=40", "--factor", "2x" };

    for (const auto& path : inputs)
    {
        // The reference renders go through the same tool one at a time, under names starting with
        // "alone-" so that they never collide with a batch output.
        auto arguments = sound;
        arguments.addArray ({ path, file ("alone-" + juce::File (path).getFileName()).getFullPathName() });
        const auto result = run (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
    }

    // The empty string leaves --jobs out altogether, which tests the default number of jobs.
    for (const juce::String jobs : { "3", "" })
    {
        // Neither "mastered3" nor "new" inside it exists yet, so the tool has to make both levels.
        const auto outDir = file ("mastered" + jobs).getChildFile ("new");
        auto arguments = sound;
        arguments.addArray ({ "--out-dir", outDir.getFullPathName() });
        if (jobs.isNotEmpty())
            arguments.addArray ({ "--jobs", jobs });
        arguments.addArray (inputs);
        const auto result = run (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_FALSE (result.output.contains ("%")) << "a progress bar without a terminal: " << result.output;
        // song1.wav is the input that writeInputs makes mono.
        EXPECT_TRUE (result.output.contains ("song1.wav: mono input")) << result.output;

        for (const auto& path : inputs)
        {
            const auto name = juce::File (path).getFileName();
            const auto rendered = outDir.getChildFile (name);
            ASSERT_TRUE (rendered.existsAsFile()) << name << " with --jobs " << jobs;
            EXPECT_TRUE (bytesOf (rendered) == bytesOf (file ("alone-" + name)))
                << name << " differs from its single render (--jobs " << jobs << ")";
        }
        // The count catches anything left beside the outputs, such as a temporary, which the loop
        // above would not look at.
        EXPECT_EQ (namesIn (outDir).size(), inputs.size()) << namesIn (outDir).joinIntoString (" ");
    }
}

// Every output is checked before anything is rendered: a refusal writes
// nothing at all, not even the folder.
TEST_F (BatchRenderTest, RefusalsComeBeforeAnyFileIsWritten)
{
    const auto a = writeWav ("a.wav", noise (2, 2000, 1)).getFullPathName();
    const auto b = writeWav ("b.wav", noise (2, 2000, 2)).getFullPathName();
    file ("other").createDirectory();
    // Has the file name of the first input but lies in another folder: both would become a.wav in
    // the output folder.
    const auto otherA = writeWav ("other/a.wav", noise (2, 2000, 3)).getFullPathName();
    file ("done").createDirectory();
    // Only the second output is taken. A tool that checked each file just before rendering it
    // would already have written a.wav by the time it refused.
    file ("done/b.wav").replaceWithText ("an earlier render");
    file ("plain-file").replaceWithText ("not a folder");
    const auto fresh = file ("fresh").getFullPathName();

    // Each row expects exit status 1, a message containing the given text and an untouched folder.
    // The row with --force shows that leave to overwrite does not extend to the inputs themselves.
    const struct
    {
        const char* what;
        juce::StringArray arguments;
        const char* message;
    } cases[] = {
        { "several inputs without a folder", { a, b, file ("c.wav").getFullPathName() }, "need --out-dir" },
        { "two inputs of one name", { "--out-dir", fresh, a, otherA }, "would both write" },
        { "one input twice", { "--out-dir", fresh, a, b, a }, "would both write" },
        { "an output exists", { "--out-dir", file ("done").getFullPathName(), a, b }, "already exists" },
        { "outputs over the inputs", { "--out-dir", folder.getFullPathName(), a, b, "--force" }, "over the input" },
        { "the folder is a file", { "--out-dir", file ("plain-file").getFullPathName(), a }, "not a folder" },
        { "no inputs", { "--out-dir", fresh }, "needs one or more input files" },
        { "no jobs", { "--out-dir", fresh, "--jobs", "0", a }, "--jobs takes a whole number from 1 to 256" },
        { "too many jobs", { "--out-dir", fresh, "--jobs=257", a }, "--jobs takes a whole number from 1 to 256" },
        { "jobs that are no number", { "--out-dir", fresh, "--jobs", "all", a }, "--jobs takes a whole number" },
        { "jobs for one file", { "--jobs", "2", a, file ("out.wav").getFullPathName() }, "--jobs goes with --out-dir" },
        { "a state for a batch",
          { "--out-dir", fresh, "--save-state", file ("s.state").getFullPathName(), a },
          "not with --out-dir" },
        { "an unknown preset", { "--out-dir", fresh, "--preset", "No Such Preset", a, b }, "unknown factory preset" },
        { "an unknown parameter", { "--out-dir", fresh, "--set", "output.volume_db=1", a }, "unknown parameter id" },
    };

    // Taken once, after all the files above are made, so every refusal is held to the same
    // starting picture.
    const auto before = folderContents();
    for (const auto& c : cases)
    {
        const auto result = run (c.arguments);
        EXPECT_EQ (result.exitCode, 1) << c.what << ": " << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << c.what << ": " << result.output;
        EXPECT_TRUE (folderContents() == before) << c.what << " changed the folder";
    }
}

// Unreadable inputs fail on their own: the others are rendered, each failure
// is named, and the exit status says that not all went well.
TEST_F (BatchRenderTest, AFileThatCannotBeReadFailsAloneAndIsNamed)
{
    // The second good file is passed last, after both bad ones, so its output shows that the batch
    // went on past the failures.
    const auto good = writeWav ("good.wav", noise (2, 4000, 5)).getFullPathName();
    const auto alsoGood = writeWav ("also-good.wav", noise (2, 2500, 6)).getFullPathName();
    file ("words.wav").replaceWithText ("these are words, not samples");
    const auto outDir = file ("out");

    const auto result =
        run ({ "--out-dir", outDir.getFullPathName(), "--jobs", "2", "--report", good,
               file ("words.wav").getFullPathName(), file ("missing.wav").getFullPathName(), alsoGood });
    // The status is 1 although two of the files were rendered.
    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_TRUE (result.output.contains ("words.wav\" as audio")) << result.output;
    EXPECT_TRUE (result.output.contains ("missing.wav\": no such file")) << result.output;
    EXPECT_TRUE (result.output.contains ("2 of 4 files failed")) << result.output;
    // The exact list also shows that the failed inputs left no empty or partial file behind.
    EXPECT_EQ (namesIn (outDir), juce::StringArray ({ "also-good.wav", "good.wav" }));
    EXPECT_EQ (readAudio (outDir.getChildFile ("good.wav")).samples.getNumSamples(), 4000);
    EXPECT_EQ (readAudio (outDir.getChildFile ("also-good.wav")).samples.getNumSamples(), 2500);

    // The table keeps a row for each failed file, recognised here by ending in "failed"; good rows
    // do not count.
    juce::StringArray lines;
    lines.addLines (result.output);
    int failedRows = 0;
    for (const auto& line : lines)
        if (line.endsWith ("failed"))
            ++failedRows;
    EXPECT_EQ (failedRows, 2) << result.output;
}

// A write that fails half-way (here a file size limit, as a full disk) fails
// that file alone: it leaves nothing behind, and the smaller files are whole.
TEST_F (BatchRenderTest, AFullDiskFailsTheFileItStopsAndNotTheOthers)
{
    const auto small = writeWav ("small.wav", noise (2, 4000, 7)).getFullPathName();    // 32 kB of samples
    const auto large = writeWav ("large.wav", noise (2, 48000, 8)).getFullPathName();   // 384 kB
    const auto alsoSmall = writeWav ("tiny.wav", noise (2, 1000, 9)).getFullPathName(); // 8 kB
    const auto outDir = file ("out");
    ASSERT_TRUE (outDir.createDirectory());

    forked::Limits limits;
    // 65536 bytes lies between the 32000 bytes of samples in small.wav and the 384000 in
    // large.wav, so only the large output runs into the limit.
    limits.fileSize = 65536;
    const auto result =
        runLimited ({ "--out-dir", outDir.getFullPathName(), "--jobs", "3", small, large, alsoSmall }, limits);
    EXPECT_EQ (result.exitCode, 1) << result.output;
    // The message has to name the output that could not be written, not the input it came from.
    EXPECT_TRUE (result.output.contains ("cannot write \"" + outDir.getChildFile ("large.wav").getFullPathName()))
        << result.output;
    EXPECT_EQ (namesIn (outDir), juce::StringArray ({ "small.wav", "tiny.wav" })) << "a temporary or a part was left";
    EXPECT_EQ (readAudio (outDir.getChildFile ("small.wav")).samples.getNumSamples(), 4000);
    EXPECT_EQ (readAudio (outDir.getChildFile ("tiny.wav")).samples.getNumSamples(), 1000);
}

// --report prints one table at the end with a row per file. A 997 Hz sine
// of amplitude a in both channels measures 20 log10 (a) LUFS (BS.1770).
TEST_F (BatchRenderTest, TheReportIsOneTableWithARowPerFile)
{
    // Four seconds of the same sine in both channels. One channel at full scale measures about -3
    // LUFS and the second adds 3 dB, which is why the amplitude alone gives the loudness.
    auto sine = [] (double amplitude)
    {
        juce::AudioBuffer<float> buffer (2, 4 * (int) kRate);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (
                    c, i, (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * i / kRate)));
        return buffer;
    };
    const auto loud = writeWav ("loud.wav", sine (0.1)).getFullPathName();
    const auto quiet = writeWav ("quiet.wav", sine (0.05)).getFullPathName();

    const auto result = run ({ "--report", "--out-dir", file ("out").getFullPathName(), loud, quiet });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::StringArray lines;
    lines.addLines (result.output);
    int headers = 0;
    std::map<juce::String, double> inputLoudness;
    for (const auto& line : lines)
    {
        // Dropping the empty tokens makes the check independent of how the columns are padded.
        juce::StringArray words;
        words.addTokens (line, " ", "");
        words.removeEmptyStrings();
        if (words.isEmpty())
            continue;
        // A line starting with "file" is taken as a header. A line counts as a row only when it
        // starts with a .wav name and has seven words; its second word is read as the loudness of
        // the input.
        if (words[0] == "file")
            ++headers;
        else if (words[0].endsWith (".wav") && words.size() == 7)
            inputLoudness[words[0]] = words[1].getDoubleValue();
    }
    EXPECT_EQ (headers, 1) << result.output;
    // Has to stop the test here, since looking up a missing name in the map below would insert it
    // with 0.0.
    ASSERT_EQ (inputLoudness.size(), 2u) << result.output;
    // An amplitude of 0.1 gives 20 log10 (0.1) = -20 LUFS, and 0.05 gives about -26.02.
    EXPECT_NEAR (inputLoudness["loud.wav"], -20.0, 0.15) << result.output;
    EXPECT_NEAR (inputLoudness["quiet.wav"], 20.0 * std::log10 (0.05), 0.15) << result.output;
}

// On a terminal the batch draws one bar for all its files, redrawn in place,
// and ends it once.
TEST_F (BatchRenderTest, ATerminalShowsOneProgressBarForTheWholeBatch)
{
    juce::StringArray command{ DOVRANE_RENDER_PATH, "--out-dir", file ("out").getFullPathName(), "--jobs", "2" };
    for (int i = 0; i < 3; ++i)
        command.add (
            writeWav ("long" + juce::String (i) + ".wav", noise (2, 2 * (int) kRate, 20 + i)).getFullPathName());

    // script(1) runs the tool on a pseudo-terminal of its own.
    juce::StringArray quotedCommand;
    // script takes the whole command as one string and passes it to a shell, so each word is
    // quoted to keep paths with spaces in one piece.
    for (const auto& word : command)
        quotedCommand.add (word.quoted ('\''));
    // The output of a ChildProcess is a pipe, on which the tool draws no bar, hence the detour
    // through script. Its -e option hands on the exit status of the tool, which is checked below.
    juce::ChildProcess process;
    ASSERT_TRUE (
        process.start (juce::StringArray{ "script", "-qec", quotedCommand.joinIntoString (" "), "/dev/null" }));
    // Read before waiting: a child that fills the pipe with nobody reading would block and never
    // finish.
    const auto output = process.readAllProcessOutput();
    ASSERT_TRUE (process.waitForProcessToFinish (60000));
    ASSERT_EQ (process.getExitCode(), 0u) << output;

    // The terminal sends "\r\n" for each line end and the redraws use "\r" alone, so only "\n" is
    // counted.
    int lineEnds = 0;
    for (auto c = output.getCharPointer(); ! c.isEmpty(); ++c)
        lineEnds += *c == '\n' ? 1 : 0;
    EXPECT_EQ (lineEnds, 1) << "more than one line: " << output;
    // Equal positions mean "100 %" appears at most once. They are also equal when it is missing,
    // so the next check requires it to be there.
    EXPECT_EQ (output.indexOf ("100 %"), output.lastIndexOf ("100 %")) << output;
    EXPECT_TRUE (output.contains ("] 100 %")) << output;
    EXPECT_TRUE (output.startsWith ("\r[")) << output;
}
} // namespace
