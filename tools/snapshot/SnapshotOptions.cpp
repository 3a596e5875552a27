/*
 * Defines the command line of dovrane-snapshot and fills a SnapshotOptions from it. A single table
 * drives both parsing and the help text, and its handlers write straight into the options object
 * it was built with, so that object must outlive the table. Each handler checks its own value;
 * once the whole line is parsed, parseSnapshotOptions() checks what involves several options and
 * the output file.
 */
#include "SnapshotOptions.h"

namespace qlx::snapshot
{
namespace
{
constexpr double kLongestDemo = 600.0;
// The sizes a host may give the window.
constexpr int kSmallestWidth = 400, kLargestWidth = 2400;
// The help text of --size spells these four limits out as well, so change them together.
constexpr int kSmallestHeight = 160, kLargestHeight = 1400;

// "WxH" within the window's resize limits.
juce::Result parseSize (const juce::String& text, int& width, int& height)
{
    // Tested first because without an "x" the whole text would be taken as the width and an empty
    // one as the height, giving a misleading message. "800x600" splits into "800" and "600".
    if (! text.containsChar ('x'))
        return juce::Result::fail ("--size takes WIDTHxHEIGHT, not \"" + text + "\"");
    // Parsed into locals, so that a good width followed by a bad height leaves the caller's values
    // untouched.
    int w = 0, h = 0;
    if (auto parsed = cli::parseWhole ("--size width", text.upToFirstOccurrenceOf ("x", false, false), kSmallestWidth,
                                       kLargestWidth, w);
        parsed.failed())
        return parsed;
    if (auto parsed = cli::parseWhole ("--size height", text.fromFirstOccurrenceOf ("x", false, false), kSmallestHeight,
                                       kLargestHeight, h);
        parsed.failed())
        return parsed;
    width = w;
    height = h;
    return juce::Result::ok();
}

// An option that takes one of a few words, each setting its own value.
template <typename Value>
std::function<juce::Result (const juce::String&)> oneOf (const char* option, const juce::StringArray& words,
                                                         const std::vector<Value>& values, Value& target)
{
    // The handler runs after this function has returned, so it keeps copies of the words and
    // values. Only the target is held by reference.
    return [=, &target] (const juce::String& text)
    {
        int index = 0;
        auto parsed = cli::parseWord (option, text, words, index);
        // Words and values are paired by position and must have the same length and order: for
        // --view, "flat" is word 1 and yields true. On an unknown word the target keeps its
        // default.
        if (parsed.wasOk())
            target = values[(std::size_t) index];
        return parsed;
    };
}
} // namespace

cli::OptionTable snapshotOptionTable (SnapshotOptions& options)
{
    cli::OptionTable table ("dovrane-snapshot", { "[options] OUT.png" },
                            "Opens the plug-in's editor offscreen and writes a picture of it.");
    // The program clicks through the SCALE menu only for a value other than 75, so 75 has to stay
    // the scale at which the editor opens.
    table.value ("--scale", "25|50|75|100", "window scale in percent (75)",
                 oneOf<int> ("--scale", { "25", "50", "75", "100" }, { 25, 50, 75, 100 }, options.scale));
    // A width of 0 stands for no size given, which the smallest width of 400 keeps distinct from
    // any size accepted here.
    table.value ("--size", "WxH",
                 "the window size a host sets, 400x160 to 2400x1400; the scale\n"
                 "stays the one the editor is at (the scale's own size)",
                 [&options] (const juce::String& text) { return parseSize (text, options.width, options.height); });
    table.value ("--presentation", "display|twinvu|folded",
                 "analysis display open, Twin VU only, or both folded (display)",
                 oneOf<Presentation> ("--presentation", { "display", "twinvu", "folded" },
                                      { Presentation::display, Presentation::twinVu, Presentation::folded },
                                      options.presentation));
    table.value ("--view", "realism|flat", "rendered metal or plain fills (realism)",
                 oneOf<bool> ("--view", { "realism", "flat" }, { false, true }, options.flat));
    table.value ("--lighting", "dusk|day", "lighting of the metal (dusk)",
                 oneOf<bool> ("--lighting", { "dusk", "day" }, { false, true }, options.day));
    table.value ("--analysis", "eq|spectrum", "what the analysis view shows (eq)",
                 oneOf<bool> ("--analysis", { "eq", "spectrum" }, { false, true }, options.spectrum));
    render::addSoundOptions (table, options.sound, false);
    // The choices come from EditorSession's own list, so help and parser follow it. A name stored
    // here also puts the editor on the desktop, as the menus are opened there by real clicks.
    table.value ("--open", EditorSession::overlayNames.joinIntoString ("|"),
                 "opens a menu or panel as a click does, and pictures it",
                 [&options] (const juce::String& text)
                 {
                     int index = 0;
                     auto parsed = cli::parseWord ("--open", text, EditorSession::overlayNames, index);
                     if (parsed.wasOk())
                         options.open = text;
                     return parsed;
                 });
    // Zero is accepted and means that no demo is played; the longest is 600 seconds.
    table.value ("--demo-seconds", "N",
                 "process N seconds of the generated demo first, so that the\n"
                 "meters and the spectrum show signal (0)",
                 [&options] (const juce::String& text) {
                     return cli::parseNumber ("--demo-seconds", text, 0.0, cli::Lowest::included, kLongestDemo,
                                              options.demoSeconds);
                 });
    table.flag (
        "--help", "this text", [&options] { options.help = true; }, "-h");
    return table;
}

juce::Result parseSnapshotOptions (const juce::StringArray& arguments, SnapshotOptions& options)
{
    juce::StringArray positional;
    if (auto parsed = snapshotOptionTable (options).parse (arguments, positional); parsed.failed())
        return parsed;
    // Checked before the rules below, so that --help works without an output file. A line that
    // fails to parse still reports its error first.
    if (options.help)
        return juce::Result::ok();
    // An empty preset name and a default File both mean that the option was not given.
    if (options.sound.preset.isNotEmpty() && options.sound.stateFile != juce::File())
        return juce::Result::fail ("--preset and --state cannot be used together");
    if (positional.size() != 1)
        return juce::Result::fail (positional.isEmpty() ? "no output file given (OUT.png)"
                                                        : "only one output file can be given");
    options.output = cli::fileFrom (positional[0]);
    // JUCE ignores case here, so "OUT.PNG" passes too. Checking now reports a wrong name before
    // the editor is opened or any demo is processed.
    if (! options.output.hasFileExtension ("png"))
        return juce::Result::fail ("the output file must end in .png: " + positional[0]);
    return juce::Result::ok();
}

juce::String snapshotUsage()
{
    // The table's handlers need an object to refer to, even though printing the help sets no
    // option.
    SnapshotOptions unused;
    return snapshotOptionTable (unused).usage();
}
} // namespace qlx::snapshot
