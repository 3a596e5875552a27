/*
 * Parses command lines from a table of options, and prints the usage text from the same table, so
 * the two cannot drift apart. A tool fills an OptionTable through chained calls, each storing an
 * entry with an `apply` function; parse() then looks up each option and hands its text to that
 * function. The value parsers and storeFile are meant to be called from or used as such functions:
 * they write their result on success and otherwise return a message. The remaining helpers cover
 * reading main()'s arguments, reporting an error and replacing a file.
 */
#include "CommandLine.h"

#include "presets/FileAccess.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <set>

namespace qlx::cli
{
namespace
{
// The usage's option column: two spaces, the name and its value word padded
// to this width, then the help. A longer name puts its help on the next line.
constexpr int kNameColumn = 21;

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

// The number's shortest plain text ("3600", "0.5").
juce::String plain (double value)
{
    // Six decimals are made and the spare ones cut: 3600 becomes "3600.000000", then "3600.", then
    // "3600". Without the test for a point, a text "3600" would lose its own zeros and become
    // "36".
    auto text = juce::String (value, 6);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}
} // namespace

OptionTable::OptionTable (juce::String program, juce::StringArray synopsisLines, juce::String text)
    : name (std::move (program)), synopsis (std::move (synopsisLines)), description (std::move (text))
{
}

OptionTable& OptionTable::section (const juce::String& heading)
{
    // Stays in force for every entry added later, until the next call.
    currentSection = heading;
    return *this;
}

OptionTable& OptionTable::add (Entry entry)
{
    // A debug check: names start with two dashes and are unique. With a duplicate, find() would
    // return the first entry and the second would never apply.
    jassert (entry.name.startsWith ("--") && find (entry.name) == nullptr);
    entry.section = currentSection;
    entries.push_back (std::move (entry));
    return *this;
}

OptionTable& OptionTable::flag (const juce::String& option, const juce::String& help, std::function<void()> set,
                                const juce::String& alias)
{
    // The empty value name is what marks a flag for parse() and usage(). The wrapper gives `set`
    // the same shape as other options' functions, and ignores the text.
    return add ({ option,
                  alias,
                  {},
                  help,
                  {},
                  false,
                  [set = std::move (set)] (const juce::String&)
                  {
                      set();
                      return juce::Result::ok();
                  } });
}

OptionTable& OptionTable::value (const juce::String& option, const juce::String& valueName, const juce::String& help,
                                 std::function<juce::Result (const juce::String&)> apply)
{
    // `valueName` must not be empty here, or parse() would treat the option as a flag.
    return add ({ option, {}, valueName, help, {}, false, std::move (apply) });
}

OptionTable& OptionTable::repeatable (const juce::String& option, const juce::String& valueName,
                                      const juce::String& help, std::function<juce::Result (const juce::String&)> apply)
{
    return add ({ option, {}, valueName, help, {}, true, std::move (apply) });
}

OptionTable& OptionTable::epilogue (const juce::String& text)
{
    closing = text;
    return *this;
}

const OptionTable::Entry* OptionTable::find (const juce::String& option) const
{
    // An empty alias means that there is none, so it is kept out of the comparison. The returned
    // pointer goes into `entries` and holds until the next add().
    for (const auto& entry : entries)
        if (entry.name == option || (entry.alias.isNotEmpty() && entry.alias == option))
            return &entry;
    return nullptr;
}

juce::Result OptionTable::parse (const juce::StringArray& arguments, juce::StringArray& positional) const
{
    // Holds entries rather than spellings, so an option given once by name and once by alias
    // counts as given twice.
    std::set<const Entry*> seen;
    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // A lone "-" is an ordinary argument, and so is everything after "--", which lets a file
        // name begin with a dash.
        if (optionsEnded || ! argument.startsWith ("-") || argument == "-")
        {
            positional.add (argument);
            continue;
        }
        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }

        // "--name=value" carries its value; otherwise a value is the next
        // argument, whatever it looks like ("--set output.gain_db=-3").
        const bool inlineValue = argument.startsWith ("--") && argument.containsChar ('=');
        // Cuts at the first "=" only: "--set=output.gain_db=-3" gives the option "--set" and the
        // value "output.gain_db=-3".
        const auto option = inlineValue ? argument.upToFirstOccurrenceOf ("=", false, false) : argument;
        const auto* entry = find (option);
        if (entry == nullptr)
            return juce::Result::fail ("unknown option " + option + " (--help lists them)");
        // Repeatable entries skip the set altogether; for the others, insert() reports false when
        // the entry is already there.
        if (! entry->repeatable && ! seen.insert (entry).second)
            return juce::Result::fail (option + " is given more than once");

        // Stays empty for a flag. "--name=" also yields an empty text, and it is left to `apply`
        // to accept or refuse it.
        juce::String text;
        if (entry->valueName.isEmpty())
        {
            if (inlineValue)
                return juce::Result::fail (option + " takes no value");
        }
        else if (inlineValue)
            text = argument.fromFirstOccurrenceOf ("=", false, false);
        else if (i + 1 < arguments.size())
            text = arguments[++i];
        else
            return juce::Result::fail (option + " needs a value");

        // Options take effect as they are read, so those before a failing one have already been
        // applied when the message comes back.
        if (auto applied = entry->apply (text); applied.failed())
            return applied;
    }
    return juce::Result::ok();
}

juce::String OptionTable::usage() const
{
    juce::String text = "Usage:\n";
    for (const auto& line : synopsis)
        text << "  " << name << " " << line << "\n";
    if (description.isNotEmpty())
        text << "\n" << description.trimEnd() << "\n";

    // A marker unlike any real heading, so that the first entry prints one even when its section
    // is empty; that case shows "Options:".
    juce::String heading = "\x01"; // no section seen yet
    for (const auto& entry : entries)
    {
        // Compares with the previous entry only: a section left and taken up again later gets its
        // heading twice.
        if (entry.section != heading)
        {
            heading = entry.section;
            text << "\n" << (heading.isNotEmpty() ? heading : juce::String ("Options:")) << "\n";
        }
        auto left = (entry.alias.isNotEmpty() ? entry.alias + ", " : juce::String()) + entry.name;
        if (entry.valueName.isNotEmpty())
            left << " " << entry.valueName;

        juce::StringArray help;
        help.addLines (entry.help);
        // The two leading spaces plus the option column, 2 + 21 = 23, so that further help lines
        // start under the first.
        const auto indent = juce::String::repeatedString (" ", 2 + kNameColumn);
        // "--bits N" has 8 characters and is padded to 21. At 20 one space still separates it from
        // the help; from 21 on there is none left, so the help moves down.
        if (left.length() >= kNameColumn)
            text << "  " << left << "\n" << indent << help[0] << "\n";
        else
            text << "  " << left.paddedRight (' ', kNameColumn) << help[0] << "\n";
        for (int i = 1; i < help.size(); ++i)
            text << indent << help[i] << "\n";
    }
    if (closing.isNotEmpty())
        text << "\n" << closing.trimEnd() << "\n";
    return text;
}

juce::Result parseWhole (const juce::String& option, const juce::String& text, int minimum, int maximum, int& value)
{
    // Spaces around the number are forgiven. The string must live as long as `end`, which points
    // into it.
    const auto s = text.trim().toStdString();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an older error would otherwise
    // refuse a good number.
    errno = 0;
    const long parsed = s.empty() ? 0 : std::strtol (s.c_str(), &end, 10);
    // `end` must have reached the end of the text: "12x" stops at the x and is refused. The bounds
    // are compared as long, before the cast to int, so a large number cannot wrap into range.
    if (s.empty() || errno != 0 || end != s.c_str() + s.size() || parsed < minimum || parsed > maximum)
        return juce::Result::fail (option + " takes a whole number from " + juce::String (minimum) + " to " +
                                   juce::String (maximum) + ", not " + quoted (text));
    value = (int) parsed;
    return juce::Result::ok();
}

juce::Result parseNumber (const juce::String& option, const juce::String& text, double minimum, Lowest lowest,
                          double maximum, double& value)
{
    const auto s = text.trim().toStdString();
    char* end = nullptr;
    const double parsed = s.empty() ? 0.0 : std::strtod (s.c_str(), &end);
    // With a minimum of 0, "0" passes when the lowest value is included and fails when it is
    // excluded; 0.5 passes both.
    const bool aboveMinimum = lowest == Lowest::included ? parsed >= minimum : parsed > minimum;
    // strtod also accepts "inf" and "nan" and turns overflow into infinity, so finiteness is
    // tested separately. `value` is not touched on failure.
    if (s.empty() || end != s.c_str() + s.size() || ! std::isfinite (parsed) || ! aboveMinimum || parsed > maximum)
        return juce::Result::fail (option + " takes a number " +
                                   (lowest == Lowest::included ? "from " + plain (minimum) + " to "
                                                               : "above " + plain (minimum) + " and up to ") +
                                   plain (maximum) + ", not " + quoted (text));
    value = parsed;
    return juce::Result::ok();
}

juce::Result parseWord (const juce::String& option, const juce::String& text, const juce::StringArray& words,
                        int& index)
{
    // The match is case-sensitive and needs the whole word; `index` keeps its old value when
    // nothing matches.
    const int found = words.indexOf (text);
    if (found < 0)
        return juce::Result::fail (option + " takes " + words.joinIntoString ("|") + ", not " + quoted (text));
    index = found;
    return juce::Result::ok();
}

std::function<juce::Result (const juce::String&)> storeFile (const juce::String& option, juce::File& file)
{
    // The name is copied but the file is held by reference, so `file` must outlive the returned
    // function and any table that stores it.
    return [option, &file] (const juce::String& text)
    {
        // Without this test an empty text would resolve to the current folder itself.
        if (text.isEmpty())
            return juce::Result::fail (option + " needs a file");
        file = fileFrom (text);
        return juce::Result::ok();
    };
}

juce::StringArray argumentsOf (int argc, const char* const* argv)
{
    juce::StringArray arguments;
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));
    return arguments;
}

juce::File fileFrom (const juce::String& path)
{
    // An absolute path is taken as it stands; getChildFile joins only relative ones to the folder.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

int fail (const juce::String& program, const juce::String& message)
{
    std::cerr << program << ": " << message << "\n";
    // Returned rather than passed to exit(), so that main() can return it and its local objects
    // are still destroyed.
    return 1;
}

juce::Result writeFileWhole (const juce::File& target, const void* data, std::size_t size)
{
    // Checked first to give a missing folder its own message; the writer's plain true or false
    // could not tell it from other failures.
    if (! target.getParentDirectory().isDirectory())
        return juce::Result::fail ("cannot write " + quoted (target.getFullPathName()) + ": its folder does not exist");
    if (! writeFileAtomically (target, data, size))
        return juce::Result::fail ("cannot write " + quoted (target.getFullPathName()));
    return juce::Result::ok();
}
} // namespace qlx::cli
