/*
 * Turns the command line into a filled RenderOptions, or into one error message. The option table
 * binds each option to a field, and parsing it writes those fields and collects the remaining
 * arguments as file names. Rules that involve several options wait until the table is done,
 * because options may come in any order: the sound options are checked first, then placeFiles()
 * sorts the file names by mode. Help and the listings skip both checks. The usage text comes from
 * the same table, so the two cannot disagree about which options exist.
 */
#include "RenderOptions.h"

#include <cmath>

namespace qlx::render
{
namespace
{
using cli::Lowest;

// The demo is made in memory whole: at most one hour at 48 kHz (about 1.4 GB
// of samples), and at least one sample.
constexpr double kMaxDemoSamples = 3600.0 * 48000.0;
// More files at once than this only waits on the disk.
constexpr int kMostJobs = 256;

// Limits the product of length and rate, which the separate ranges of --seconds and --rate cannot
// do. 3600 s at 48000 Hz makes 172800000 samples and just passes; the same length at 96000 Hz
// makes twice that and is refused.
juce::Result checkDemoLength (double seconds, double rate)
{
    // Rounding comes before the lower limit: 0.00001 s at 48000 Hz is 0.48 samples, which rounds
    // to 0 and is refused.
    const double samples = std::round (seconds * rate);
    if (samples >= 1.0 && samples <= kMaxDemoSamples)
        return juce::Result::ok();
    return juce::Result::fail ("--seconds " + juce::String (seconds) + " at --rate " + juce::String (rate, 0) +
                               " Hz makes " + juce::String ((juce::int64) samples) +
                               " samples; the demo takes from 1 to " + juce::String ((juce::int64) kMaxDemoSamples) +
                               " samples (one hour at 48000 Hz)");
}

// Where the file arguments go once every option is read.
juce::Result placeFiles (const juce::StringArray& positional, RenderOptions& options)
{
    using Mode = RenderOptions::Mode;
    // The demo's file came in as the value of --generate-demo and is already in options.output, so
    // any loose argument is an error.
    if (options.mode == Mode::generateDemo)
    {
        if (! positional.isEmpty())
            return juce::Result::fail ("--generate-demo takes no input or output file besides its own");
        if (options.batch())
            return juce::Result::fail ("--generate-demo and --out-dir exclude each other");
        return checkDemoLength (options.demoSeconds, options.demoRate);
    }

    // A batch fills only the inputs. options.output stays unset, since each output's name is
    // derived from its input in planOutputs().
    if (options.batch())
    {
        if (positional.isEmpty())
            return juce::Result::fail ("--out-dir needs one or more input files");
        if (options.saveState != juce::File())
            return juce::Result::fail ("--save-state goes with one input and its output, not with --out-dir");
        for (const auto& path : positional)
            options.inputs.add (cli::fileFrom (path));
        return juce::Result::ok();
    }

    // Only values above 1 are refused: 0 means the option was not given, and a single render is
    // one job anyway.
    if (options.jobs > 1)
        return juce::Result::fail ("--jobs goes with --out-dir");
    // A render needs an input and an output, except when only a state is saved.
    if (positional.isEmpty() && options.saveState != juce::File())
        return juce::Result::ok();
    // Tested ahead of the general case so that three or more names get the hint about --out-dir,
    // while none or one gets the plain message below. One name is an error even with --save-state.
    if (positional.size() > 2)
        return juce::Result::fail ("several input files need --out-dir FOLDER (--help shows the usage)");
    if (positional.size() != 2)
        return juce::Result::fail ("give one input file and one output file (--help shows the usage)");
    options.inputs.add (cli::fileFrom (positional[0]));
    options.output = cli::fileFrom (positional[1]);
    return juce::Result::ok();
}

} // namespace

// The table's callbacks keep references to options, so that object must outlive the table and
// every parse made with it.
cli::OptionTable renderOptionTable (RenderOptions& options)
{
    using Mode = RenderOptions::Mode;
    cli::OptionTable table ("dovrane-render",
                            { "[options] INPUT OUTPUT", "[options] --out-dir FOLDER INPUT...",
                              "--generate-demo FILE [--seconds S] [--rate HZ] [--bits 24|32] [--force]",
                              "--list-presets | --list-parameters | --help" },
                            "Runs audio files through the Quorlax Dovrane processor as a host would:\n"
                            "block by block, at the file's sample rate, with the plug-in's latency removed.\n"
                            "INPUT is a mono or stereo WAV or AIFF file; a mono file is rendered as two\n"
                            "equal channels. OUTPUT's extension picks its format. With --out-dir each\n"
                            "INPUT is rendered to a file of the same name in FOLDER.");

    table.section ("Sound (applied in this order):");
    addSoundOptions (table, options.sound, true);
    table.value ("--save-state", "FILE",
                 "also write the resulting plug-in state (INPUT and\nOUTPUT may then be left out)",
                 cli::storeFile ("--save-state", options.saveState));

    table.section ("Rendering:");
    table.value ("--out-dir", "FOLDER", "render every INPUT into FOLDER (made when missing)",
                 cli::storeFile ("--out-dir", options.outDir));
    // The range starts at 1, so a 0 in options.jobs still means one per core. BatchRunner later
    // lowers the number to the count of files: 8 jobs for 3 inputs become 3.
    table.value ("--jobs", "N", "with --out-dir: render N files at once (default: one per\ncore, at most one per file)",
                 [&options] (const juce::String& text)
                 { return cli::parseWhole ("--jobs", text, 1, kMostJobs, options.jobs); });
    table.value ("--block", "N", "host block size in samples (default 512)",
                 [&options] (const juce::String& text)
                 { return cli::parseWhole ("--block", text, 1, 65536, options.block); });
    table.value ("--bits", "24|32",
                 "output samples: 24-bit integer or 32-bit float (default\n"
                 "32-bit float; AIFF holds 24-bit at most)",
                 [&options] (const juce::String& text)
                 {
                     // parseWord() reports the position in the word list, so index 0 stands for 24
                     // and 1 for 32; reordering the words means changing the mapping below. On a
                     // failure options.bits keeps its value.
                     int index = 0;
                     auto parsed = cli::parseWord ("--bits", text.trim(), { "24", "32" }, index);
                     if (parsed.wasOk())
                         options.bits = index == 0 ? 24 : 32;
                     return parsed;
                 });
    table.flag ("--report", "print loudness, peak, latency and speed (a batch: one\nrow per file)",
                [&options] { options.report = true; });
    table.flag ("--force", "replace existing outputs", [&options] { options.force = true; });
    table.flag ("--quiet", "no progress bar", [&options] { options.quiet = true; });

    table.section ("Demo and listings:");
    table.value ("--generate-demo", "FILE", "write a generated stereo groove to FILE",
                 [&options] (const juce::String& text)
                 {
                     // The demo shares options.output with a single render. storeFile() returns a
                     // callback, which is called at once with this text, so its result becomes the
                     // result of the option.
                     options.mode = Mode::generateDemo;
                     return cli::storeFile ("--generate-demo", options.output) (text);
                 });
    // Zero is excluded here, but a tiny length can still round to no samples; checkDemoLength()
    // catches that once the rate is known too.
    table.value ("--seconds", "S", "length of the demo (default 10)",
                 [&options] (const juce::String& text)
                 { return cli::parseNumber ("--seconds", text, 0.0, Lowest::excluded, 3600.0, options.demoSeconds); });
    table.value ("--rate", "HZ", "sample rate of the demo (default 48000)",
                 [&options] (const juce::String& text)
                 { return cli::parseNumber ("--rate", text, 8000.0, Lowest::included, 768000.0, options.demoRate); });
    // Help, the listings and the demo all write the one mode field, so they do not add up: the
    // last one stored is what main() acts on.
    table.flag ("--list-presets", "the factory presets by group", [&options] { options.mode = Mode::listPresets; });
    table.flag ("--list-parameters", "the parameter ids with their plain ranges",
                [&options] { options.mode = Mode::listParameters; });
    table.flag (
        "--help", "this text", [&options] { options.mode = Mode::help; }, "-h");

    table.epilogue ("Never writes over an input; each output and the saved state appear complete\n"
                    "or not at all, and with --save-state neither is written when the other cannot\n"
                    "be. Every output is checked before anything is rendered. In a batch a file\n"
                    "that fails is reported and the others are still rendered; the exit status is\n"
                    "then non-zero.");
    return table;
}

juce::Result parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options)
{
    using Mode = RenderOptions::Mode;
    juce::StringArray positional;
    if (auto parsed = renderOptionTable (options).parse (arguments, positional); parsed.failed())
        return parsed;
    // These modes only print, so file names and sound options given beside them are not checked
    // any further.
    if (options.mode == Mode::help || options.mode == Mode::listPresets || options.mode == Mode::listParameters)
        return juce::Result::ok();
    if (auto checked = checkSoundOptions (options.sound); checked.failed())
        return checked;
    // Must come after the parse, since the meaning of the file names depends on the final mode,
    // folder and state options.
    return placeFiles (positional, options);
}

juce::String renderUsage()
{
    // The table needs an object to bind its callbacks to even when nothing is parsed. This one is
    // declared first so that it outlives the table.
    RenderOptions unused;
    return renderOptionTable (unused).usage();
}
} // namespace qlx::render
