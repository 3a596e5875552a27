/*
 * Turns the command line into a filled RenderOptions and holds the help text. The parser goes
 * through the words once from left to right, storing values and collecting the bare file names,
 * and afterwards checks the combinations that can be judged only when all words are known. The
 * first error ends the parse, and options may then be partly filled. Paths are resolved but not
 * opened, and preset names, parameter ids and choice names are passed on unchecked, because they
 * need a processor or the preset library.
 */
#include "RenderOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace qlx::render
{
namespace
{
// An absolute path passes through getChildFile unchanged, while a relative one such as "in/a.wav"
// is placed under the current folder.
juce::File fileFrom (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Accepts the text only if all of it is one number within the bounds, and leaves value untouched
// otherwise. The bounds must fit an int, because the result is narrowed after the check.
bool parseWhole (const juce::String& text, long minimum, long maximum, int& value)
{
    const auto s = text.trim().toStdString();
    if (s.empty())
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise make a
    // good number fail.
    errno = 0;
    const long parsed = std::strtol (s.c_str(), &end, 10);
    // The end pointer catches trailing characters: "512x" stops at the x and "1e3" at the e, and
    // both are refused.
    if (errno != 0 || end != s.c_str() + s.size() || parsed < minimum || parsed > maximum)
        return false;
    value = static_cast<int> (parsed);
    return true;
}

// The demo is made in memory whole: at most one hour at 48 kHz (about 1.4 GB
// of samples), and at least one sample.
constexpr double kMaxDemoSamples = 3600.0 * 48000.0;

juce::Result checkDemoLength (double seconds, double rate)
{
    // Rounding comes before the limits are applied. 1800 s at 96000 Hz makes 172800000 samples,
    // exactly the maximum, while 3600 s at that rate makes twice as many and is refused.
    const double samples = std::round (seconds * rate);
    if (samples >= 1.0 && samples <= kMaxDemoSamples)
        return juce::Result::ok();
    return juce::Result::fail ("--seconds " + juce::String (seconds) + " at --rate " + juce::String (rate, 0) +
                               " Hz makes " + juce::String ((juce::int64) samples) +
                               " samples; the demo takes from 1 to " + juce::String ((juce::int64) kMaxDemoSamples) +
                               " samples (one hour at 48000 Hz)");
}

bool parsePositive (const juce::String& text, double maximum, double& value)
{
    const auto s = text.trim().toStdString();
    if (s.empty())
        return false;
    char* end = nullptr;
    const double parsed = std::strtod (s.c_str(), &end);
    // strtod also reads "inf" and "nan", and returns infinity for a number too large to hold; the
    // finite test refuses all of these. Exponents such as "1e3" are accepted here, unlike in
    // parseWhole.
    if (end != s.c_str() + s.size() || ! std::isfinite (parsed) || parsed <= 0.0 || parsed > maximum)
        return false;
    value = parsed;
    return true;
}
} // namespace

// Repeated options overwrite the earlier value, except --set, which collects. Words without a
// leading dash, and a lone "-", count as file names.
juce::Result parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options)
{
    using Mode = RenderOptions::Mode;
    juce::StringArray positional;

    for (int i = 0; i < arguments.size(); ++i)
    {
        juce::String name = arguments[i];
        juce::String value;
        bool inlineValue = false;
        // Splits at the first "=" only, so "--set=id=3" gives the name "--set" and the value
        // "id=3". A file name such as "a=b.wav" has no leading dashes and stays whole.
        if (name.startsWith ("--") && name.containsChar ('='))
        {
            value = name.fromFirstOccurrenceOf ("=", false, false);
            name = name.upToFirstOccurrenceOf ("=", false, false);
            inlineValue = true;
        }

        // The option's value: after "=" or the next argument.
        auto takeValue = [&] (juce::String& out)
        {
            if (inlineValue)
            {
                out = value;
                return true;
            }
            if (i + 1 >= arguments.size())
                return false;
            // Moving the loop's own index on keeps the value from being read again as an option or
            // a file name. The word is taken as it stands, even with a leading dash.
            out = arguments[++i];
            return true;
        };
        auto missing = [&name] { return juce::Result::fail (name + " needs a value"); };
        auto flagWithValue = [&] { return juce::Result::fail (name + " takes no value"); };

        juce::String text;
        // The options that choose a mode overwrite each other, so the last one given decides.
        // Parsing still goes on, and a later unknown option still fails.
        if (name == "-h" || name == "--help")
            options.mode = Mode::help;
        else if (name == "--list-presets" || name == "--list-parameters" || name == "--report" || name == "--force" ||
                 name == "--quiet" || name == "--keep-gain-match")
        {
            // A flag written as "--force=no" is refused, since ignoring the value would switch on
            // what the user meant to leave off.
            if (inlineValue)
                return flagWithValue();
            if (name == "--list-presets")
                options.mode = Mode::listPresets;
            else if (name == "--list-parameters")
                options.mode = Mode::listParameters;
            else if (name == "--report")
                options.report = true;
            else if (name == "--force")
                options.force = true;
            else if (name == "--keep-gain-match")
                options.keepGainMatch = true;
            else
                options.quiet = true;
        }
        else if (name == "--generate-demo")
        {
            if (! takeValue (text))
                return missing();
            // The demo's path goes into the same output field that a render uses, which is why no
            // positional file is allowed beside it.
            options.mode = Mode::generateDemo;
            options.output = fileFrom (text);
        }
        else if (name == "--seconds")
        {
            if (! takeValue (text))
                return missing();
            if (! parsePositive (text, 3600.0, options.demoSeconds))
                return juce::Result::fail ("--seconds takes a length above 0 and up to 3600, not \"" + text + "\"");
        }
        else if (name == "--rate")
        {
            if (! takeValue (text))
                return missing();
            // parsePositive knows only an upper limit, so the lower one is tested after it has
            // stored the value. A rate of 4000 does reach options, but the parse fails at once.
            if (! parsePositive (text, 768000.0, options.demoRate) || options.demoRate < 8000.0)
                return juce::Result::fail ("--rate takes a sample rate from 8000 to 768000 Hz, not \"" + text + "\"");
        }
        else if (name == "--preset")
        {
            if (! takeValue (options.preset))
                return missing();
            // applySound treats an empty preset as none given, so a blank name would otherwise be
            // dropped without a word.
            if (options.preset.trim().isEmpty())
                return juce::Result::fail ("--preset needs a name (--list-presets shows them)");
        }
        else if (name == "--preset-file" || name == "--state" || name == "--save-state")
        {
            // An empty path counts as a missing value, so "--state=" fails here.
            if (! takeValue (text) || text.isEmpty())
                return missing();
            auto& file = name == "--preset-file" ? options.presetFile
                         : name == "--state"     ? options.stateFile
                                                 : options.saveState;
            file = fileFrom (text);
        }
        else if (name == "--set")
        {
            if (! takeValue (text))
                return missing();
            // Only the form is checked here. The first "=" divides id from value, and the pairs
            // keep their order because later ones must win in applySound.
            if (! text.containsChar ('='))
                return juce::Result::fail ("--set takes id=value, not \"" + text + "\"");
            options.settings.emplace_back (text.upToFirstOccurrenceOf ("=", false, false).trim(),
                                           text.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (name == "--factor" || name == "--filter")
        {
            if (! takeValue (text) || text.isEmpty())
                return missing();
            (name == "--factor" ? options.factor : options.filter) = text;
        }
        else if (name == "--block")
        {
            if (! takeValue (text))
                return missing();
            if (! parseWhole (text, 1, 65536, options.block))
                return juce::Result::fail ("--block takes a whole number of samples from 1 to 65536, not \"" + text +
                                           "\"");
        }
        else if (name == "--bits")
        {
            if (! takeValue (text))
                return missing();
            // parseWhole admits the whole span from 24 to 32, so the values between the two ends
            // are ruled out separately.
            if (! parseWhole (text, 24, 32, options.bits) || (options.bits != 24 && options.bits != 32))
                return juce::Result::fail ("--bits takes 24 or 32, not \"" + text + "\"");
        }
        else if (name.startsWith ("-") && name != "-")
            return juce::Result::fail ("unknown option " + name + " (--help lists them)");
        else
            positional.add (name);
    }

    // The listings and the help need no files, so leftover names and clashing presets are not
    // looked at for them.
    if (options.mode == Mode::help || options.mode == Mode::listPresets || options.mode == Mode::listParameters)
        return juce::Result::ok();
    if (options.preset.isNotEmpty() && options.presetFile != juce::File())
        return juce::Result::fail ("--preset and --preset-file exclude each other");

    if (options.mode == Mode::generateDemo)
    {
        if (! positional.isEmpty())
            return juce::Result::fail ("--generate-demo takes no input or output file besides its own");
        // This waits until the end because --seconds and --rate may come in either order, and
        // either may be left at its default.
        return checkDemoLength (options.demoSeconds, options.demoRate);
    }

    // A render needs an input and an output, except when only a state is saved.
    if (positional.isEmpty() && options.saveState != juce::File())
        return juce::Result::ok();
    // One file name alone is refused even with --save-state, which stands by itself only when no
    // file names are given.
    if (positional.size() != 2)
        return juce::Result::fail ("give one input file and one output file (--help shows the usage)");
    options.input = fileFrom (positional[0]);
    options.output = fileFrom (positional[1]);
    return juce::Result::ok();
}

// The defaults named in this text are typed by hand, not taken from RenderOptions, so a changed
// default must be changed here too. The text ends with its own line break.
juce::String renderUsage()
{
    return R"(Usage:
  dovrane-render [options] INPUT OUTPUT
  dovrane-render --generate-demo FILE [--seconds S] [--rate HZ] [--bits 24|32] [--force]
                       (S x HZ up to one hour at 48000 Hz)
  dovrane-render --list-presets | --list-parameters | --help

Runs an audio file through the Quorlax Dovrane processor as a host would:
block by block, at the file's sample rate, with the plug-in's latency removed.
INPUT is a mono or stereo WAV or AIFF file; a mono file is rendered as two
equal channels. OUTPUT's extension picks its format.

Sound (applied in this order):
  --state FILE         a plug-in state as a host stores it
  --preset NAME        a factory preset ("Group/Name" when names repeat)
  --preset-file FILE   a preset file (.qlxdovranepreset)
  --set ID=VALUE       one parameter by plain value (dB, Hz, %, amount, choice
                       index or choice name); repeatable, later ones win
  --factor CHOICE      oversampling: Auto, 1x, 2x, 4x, 8x, 16x
  --filter CHOICE      MinimumPhase, LinearSmooth, LinearStandard, LinearSteep
                       (renders are offline: without these the offline
                       choices quality.offline_factor and quality.offline_filter
                       apply where they are not UseRealtime; with them the
                       offline choice follows the one given)
  --keep-gain-match    keep a preset's own gain-match correction (by default
                       it is reset to 0 dB, as the plug-in does)
  --save-state FILE    also write the resulting plug-in state (INPUT and
                       OUTPUT may then be left out)

Rendering:
  --block N            host block size in samples (default 512)
  --bits 24|32         output samples: 24-bit integer or 32-bit float (default
                       32-bit float; AIFF holds 24-bit at most)
  --report             print loudness, peak, latency and speed
  --force              replace an existing OUTPUT
  --quiet              no progress bar

Never writes over INPUT; OUTPUT and the saved state appear complete or not at
all, and neither is written when the other cannot be.
)";
}
} // namespace qlx::render
