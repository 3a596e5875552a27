/*
 * Turns the argument list of the command line into a filled SnapshotOptions, or into a failed
 * Result whose message can be shown to the user. One pass over the arguments splits off each
 * option's value, checks it and stores it, while arguments that are not options are gathered as
 * output names. Rules that span several arguments wait until the pass is over, so the order of
 * options does not matter to them. The usage text is a separate literal that has to be kept in
 * step with the parser by hand.
 */
#include "SnapshotOptions.h"

#include <cmath>
#include <cstdlib>

namespace qlx::snapshot
{
namespace
{
// Inclusive upper bound in seconds, used by both the range check and the refusal message.
constexpr double kLongestDemo = 600.0;

// Leaves value untouched unless the whole text is a number in range.
bool parseSeconds (const juce::String& text, double& value)
{
    const auto s = text.trim().toStdString();
    // Without this test an empty text would pass as 0, because strtod would stop at the start,
    // which is also the end.
    if (s.empty())
        return false;
    char* end = nullptr;
    const double parsed = std::strtod (s.c_str(), &end);
    // Comparing end with the end of the string refuses trailing text: "12s" stops at the "s". The
    // isfinite test is needed for "nan", since both range comparisons are false for it.
    if (end != s.c_str() + s.size() || ! std::isfinite (parsed) || parsed < 0.0 || parsed > kLongestDemo)
        return false;
    value = parsed;
    return true;
}

bool parsePresentation (const juce::String& text, Presentation& presentation)
{
    if (text == "display")
        presentation = Presentation::display;
    else if (text == "twinvu")
        presentation = Presentation::twinVu;
    else if (text == "folded")
        presentation = Presentation::folded;
    else
        return false;
    return true;
}

// One of two words: false for the first, true for the second.
bool parseEither (const juce::String& text, const char* first, const char* second, bool& value)
{
    if (text != first && text != second)
        return false;
    value = text == second;
    return true;
}
} // namespace

// Options are written as they are read, so after a failure the struct may be partly filled. When
// an option is repeated, the last value wins.
juce::Result parseSnapshotOptions (const juce::StringArray& arguments, SnapshotOptions& options)
{
    juce::StringArray positional;
    for (int i = 0; i < arguments.size(); ++i)
    {
        juce::String name = arguments[i];
        juce::String value;
        bool inlineValue = false;
        // Splits at the first "=" only, so "--preset=a=b" gives the name "--preset" and the value
        // "a=b".
        if (name.startsWith ("--") && name.containsChar ('='))
        {
            value = name.fromFirstOccurrenceOf ("=", false, false);
            name = name.upToFirstOccurrenceOf ("=", false, false);
            inlineValue = true;
        }
        // Advancing i here consumes the value, so the loop does not see it again as an output
        // name. With "--scale 50 out.png", i goes from 0 to 1 here and the loop continues at 2.
        auto takeValue = [&] (juce::String& out)
        {
            if (inlineValue)
                out = value;
            else if (i + 1 < arguments.size())
                out = arguments[++i];
            else
                return false;
            return true;
        };
        auto refuse = [&name] (const juce::String& why) { return juce::Result::fail (name + " " + why); };

        juce::String text;
        if (name == "-h" || name == "--help")
        {
            options.help = true;
        }
        else if (name == "--scale" || name == "--presentation" || name == "--view" || name == "--lighting" ||
                 name == "--preset" || name == "--state" || name == "--demo-seconds" || name == "--open")
        {
            if (! takeValue (text))
                return refuse ("needs a value");
            if (name == "--scale")
            {
                // Compared as text before conversion, so "050" is refused although it would
                // convert to 50.
                if (text != "25" && text != "50" && text != "75" && text != "100")
                    return refuse ("must be 25, 50, 75 or 100, not \"" + text + "\"");
                options.scale = text.getIntValue();
            }
            else if (name == "--presentation")
            {
                if (! parsePresentation (text, options.presentation))
                    return refuse ("must be display, twinvu or folded, not \"" + text + "\"");
            }
            else if (name == "--view")
            {
                if (! parseEither (text, "realism", "flat", options.flat))
                    return refuse ("must be realism or flat, not \"" + text + "\"");
            }
            else if (name == "--lighting")
            {
                if (! parseEither (text, "dusk", "day", options.day))
                    return refuse ("must be dusk or day, not \"" + text + "\"");
            }
            else if (name == "--preset")
            {
                if (text.trim().isEmpty())
                    return refuse ("needs a preset name");
                options.preset = text;
            }
            else if (name == "--open")
            {
                if (! EditorSession::overlayNames.contains (text))
                    return refuse ("must be one of " + EditorSession::overlayNames.joinIntoString ("|") + ", not \"" +
                                   text + "\"");
                options.open = text;
            }
            else if (name == "--state")
            {
                if (text.isEmpty())
                    return refuse ("needs a file");
                options.stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (text);
            }
            else if (! parseSeconds (text, options.demoSeconds))
            {
                // This last branch has no name test and stands for --demo-seconds. A new option
                // added to the list above needs its own branch, or its value would be parsed as
                // seconds.
                return refuse ("must be a number of seconds from 0 to " + juce::String (kLongestDemo, 0) + ", not \"" +
                               text + "\"");
            }
        }
        else if (name.startsWith ("-") && name != "-")
        {
            // A lone "-" is let through as an output name and then fails the .png check.
            return juce::Result::fail ("unknown option " + name + " (--help lists them)");
        }
        else
        {
            positional.add (arguments[i]);
        }
    }

    // Comes before the remaining checks so that --help works without an output file. A bad option
    // anywhere in the arguments is still refused first.
    if (options.help)
        return juce::Result::ok();
    if (options.preset.isNotEmpty() && options.stateFile != juce::File())
        return juce::Result::fail ("--preset and --state cannot be used together");
    if (positional.size() != 1)
        return juce::Result::fail (positional.isEmpty() ? "no output file given (OUT.png)"
                                                        : "only one output file can be given");
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    // The extension test ignores case, so "OUT.PNG" is accepted.
    if (! options.output.hasFileExtension ("png"))
        return juce::Result::fail ("the output file must end in .png: " + positional[0]);
    return juce::Result::ok();
}

juce::String snapshotUsage()
{
    // The values in parentheses repeat the defaults set in SnapshotOptions, and the --open names
    // are spelled out here, while the parser takes them from EditorSession::overlayNames.
    return "usage: dovrane-snapshot [options] OUT.png\n"
           "Opens the plug-in's editor offscreen and writes a picture of it.\n"
           "\n"
           "  --scale 25|50|75|100               window scale in percent (75)\n"
           "  --presentation display|twinvu|folded\n"
           "                                     analysis display open, Twin VU only, or both folded (display)\n"
           "  --view realism|flat                rendered metal or plain fills (realism)\n"
           "  --lighting dusk|day                lighting of the metal (dusk)\n"
           "  --preset NAME                      a factory preset, by name or group/name\n"
           "  --state FILE                       a saved plug-in state (as dovrane-render --save-state writes)\n"
           "  --open preset-menu|quality-menu|scale-menu|letter-menu|gain-panel|settings\n"
           "                                     opens a menu or panel as a click does, and pictures it\n"
           "  --demo-seconds N                   process N seconds of the generated demo first, so that the\n"
           "                                     meters and the spectrum show signal (0)\n"
           "  -h, --help                         this text\n";
}
} // namespace qlx::snapshot
