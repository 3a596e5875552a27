#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <vector>

// The front door of the command-line tools: one table of options that both
// parses the arguments and writes the usage text, bounded number parsers,
// one error exit and the one way the tools replace a file.
namespace qlx::cli
{
class OptionTable
{
public:
    // `synopsis`: the usage lines after the program's name ("[options]
    // INPUT OUTPUT"), one per line; `description`: the paragraph under them.
    OptionTable (juce::String program, juce::StringArray synopsis, juce::String description);

    // Options added after this are listed under `heading` in the usage.
    OptionTable& section (const juce::String& heading);

    // An option without a value. `alias` is a second, short name ("-h").
    OptionTable& flag (const juce::String& name, const juce::String& help, std::function<void()> set,
                       const juce::String& alias = {});

    // An option with a value, given as "--name value" or "--name=value".
    // `valueName` is the value's word in the usage ("N", "FILE"). Given more
    // than once, it is refused unless it is repeatable: then `apply` sees
    // every value in order.
    OptionTable& value (const juce::String& name, const juce::String& valueName, const juce::String& help,
                        std::function<juce::Result (const juce::String&)> apply);
    OptionTable& repeatable (const juce::String& name, const juce::String& valueName, const juce::String& help,
                             std::function<juce::Result (const juce::String&)> apply);

    // A closing paragraph of the usage.
    OptionTable& epilogue (const juce::String& text);

    // Reads the arguments (without the program's name): options through the
    // table, every other argument (and everything after "--") into
    // `positional`, in order. The first refusal ends the reading; its message
    // names the option.
    juce::Result parse (const juce::StringArray& arguments, juce::StringArray& positional) const;

    // The usage text, made from the table.
    juce::String usage() const;

    const juce::String& program() const noexcept { return name; }

private:
    struct Entry
    {
        juce::String name;
        juce::String alias;
        juce::String valueName; // empty for a flag
        juce::String help;
        juce::String section;
        bool repeatable = false;
        std::function<juce::Result (const juce::String&)> apply;
    };

    OptionTable& add (Entry entry);
    const Entry* find (const juce::String& name) const;

    juce::String name;
    juce::StringArray synopsis;
    juce::String description;
    juce::String closing;
    juce::String currentSection;
    std::vector<Entry> entries;
};

// Bounded number parsers: the whole text must be the number, and the
// message names the option, the bounds and what was given.
juce::Result parseWhole (const juce::String& option, const juce::String& text, int minimum, int maximum, int& value);

enum class Lowest
{
    included, // minimum itself is allowed
    excluded, // only numbers above minimum
};
juce::Result parseNumber (const juce::String& option, const juce::String& text, double minimum, Lowest lowest,
                          double maximum, double& value);

// One of `words`, exactly; `index` becomes its place in the list.
juce::Result parseWord (const juce::String& option, const juce::String& text, const juce::StringArray& words,
                        int& index);

// What an option whose value is a path does: `file` becomes that path,
// relative to the current folder; an empty value is refused.
std::function<juce::Result (const juce::String&)> storeFile (const juce::String& option, juce::File& file);

// The arguments of main() after the program's name, read as UTF-8.
juce::StringArray argumentsOf (int argc, const char* const* argv);

// A path from the command line, relative to the current folder.
juce::File fileFrom (const juce::String& path);

// The one error exit: "program: message" on standard error, and the status
// the tool ends with.
int fail (const juce::String& program, const juce::String& message);

// Replaces `target` with the bytes through the project's atomic writer: the
// file appears whole or not at all. The message names the file.
juce::Result writeFileWhole (const juce::File& target, const void* data, std::size_t size);
} // namespace qlx::cli
