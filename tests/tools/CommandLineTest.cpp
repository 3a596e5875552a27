// The option table both tools parse their command lines with, on its own.
#include "CommandLine.h"
#include "UniqueFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A table with one option of each kind, recording what it was given.
struct Parsed
{
    // Zero lies below the 1 to 64 that --block accepts, so a block still at 0 means no value was
    // ever stored.
    int block = 0;
    juce::String name;
    juce::StringArray sets;
    bool force = false;
    bool help = false;
    // Filled by parse() itself through its second argument, not by a callback of the table.
    juce::StringArray positional;
};

// The callbacks hold `parsed` by reference and the table is returned with them inside, so the
// Parsed must outlive the table. parse() below keeps to this by using the table within one
// expression.
qlx::cli::OptionTable tableFor (Parsed& parsed)
{
    qlx::cli::OptionTable table ("tool", { "[options] IN OUT" }, "Does a thing.");
    // The Result of parseWhole is handed straight back, so its message becomes the refusal that
    // parse() reports.
    table.value ("--block", "N", "block size",
                 [&parsed] (const juce::String& text)
                 { return qlx::cli::parseWhole ("--block", text, 1, 64, parsed.block); });
    // Takes any text, even an empty one, so that the tests of this option see only how the table
    // splits name from value.
    table.value ("--name", "TEXT", "a name",
                 [&parsed] (const juce::String& text)
                 {
                     parsed.name = text;
                     return juce::Result::ok();
                 });
    // Each use appends, which is what makes the order of the values visible. The callback looks
    // only for the presence of "=", and its own failure text must come out of parse() unchanged.
    table.repeatable ("--set", "ID=VALUE", "a setting",
                      [&parsed] (const juce::String& text)
                      {
                          if (! text.containsChar ('='))
                              return juce::Result::fail ("--set takes id=value");
                          parsed.sets.add (text);
                          return juce::Result::ok();
                      });
    // A flag's callback gets no text and returns nothing: it cannot refuse, so the table itself
    // has to turn down a form such as --force=yes.
    table.flag ("--force", "replace", [&parsed] { parsed.force = true; });
    // "-h" is a second name of the same option, not an option of its own: either name runs this
    // callback, and giving both counts as a repetition.
    table.flag (
        "--help", "this text", [&parsed] { parsed.help = true; }, "-h");
    return table;
}

juce::Result parse (const juce::StringArray& arguments, Parsed& parsed)
{
    // A new table is built for each call, so what one parse has seen cannot count as a repetition
    // in the next.
    return tableFor (parsed).parse (arguments, parsed.positional);
}

TEST (CommandLine, BothFormsOfAValueReadTheSame)
{
    // Each row gives the arguments and then the block and name they must leave behind. A row about
    // --name expects block 0 and a row about --block an empty name, so a value that lands in the
    // wrong option shows up too.
    const struct
    {
        juce::StringArray arguments;
        int block;
        juce::String name;
    } cases[] = {
        { { "--block", "32" }, 32, {} },
        { { "--block=32" }, 32, {} },
        { { "--name", "a=b" }, 0, "a=b" },         // the next argument is the value, "=" and all
        { { "--name=a=b" }, 0, "a=b" },            // only the first "=" ends the name
        { { "--name=" }, 0, "" },                  // an empty value given inline
        { { "--name", "--force" }, 0, "--force" }, // a value is taken whatever it looks like
        { { "--name", "-3" }, 0, "-3" },
    };
    for (const auto& c : cases)
    {
        // Fresh for each row, as the checks below rely on the untouched defaults.
        Parsed parsed;
        const auto result = parse (c.arguments, parsed);
        EXPECT_TRUE (result.wasOk()) << c.arguments.joinIntoString (" ") << ": " << result.getErrorMessage();
        EXPECT_EQ (parsed.block, c.block) << c.arguments.joinIntoString (" ");
        EXPECT_EQ (parsed.name, c.name) << c.arguments.joinIntoString (" ");
        // This is what tells the "--name --force" row apart from a flag that was really given: the
        // word must end up in the name alone.
        EXPECT_FALSE (parsed.force) << c.arguments.joinIntoString (" ");
        EXPECT_TRUE (parsed.positional.isEmpty()) << c.arguments.joinIntoString (" ");
    }
}

TEST (CommandLine, RepeatableOptionsKeepEveryValueInOrderAndFilesKeepTheirPlaces)
{
    Parsed parsed;
    // Both forms of --set are mixed with files and a flag. "in.wav" and "-" are kept as files on
    // the way, "--" is dropped, and the four words after it are kept as they stand.
    const auto result = parse (
        { "in.wav", "--set", "a=1", "-", "--set=b=2", "--force", "--set", "a=3", "--", "--block", "-h", "out.wav" },
        parsed);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (parsed.sets, juce::StringArray ({ "a=1", "b=2", "a=3" }));
    EXPECT_TRUE (parsed.force);
    // "-" is a file (standard input by custom); after "--" nothing is an option.
    EXPECT_EQ (parsed.positional, juce::StringArray ({ "in.wav", "-", "--block", "-h", "out.wav" }));
    // Had "--block" after "--" still been an option, it would have taken "-h" as its value and the
    // parse would have failed. Zero here and no help below show that neither word was acted on.
    EXPECT_EQ (parsed.block, 0);
    EXPECT_FALSE (parsed.help);

    // A separate Parsed, so that help can only have been set by this one argument.
    Parsed alias;
    ASSERT_TRUE (parse ({ "-h" }, alias).wasOk());
    EXPECT_TRUE (alias.help);
}

TEST (CommandLine, RefusalsNameTheOptionAndStopTheReading)
{
    // Messages are compared whole. An unknown option is named without its inline value, so
    // "--bogus=1" is reported as --bogus, and an alias is reported under its long name, so "-h
    // --help" complains about --help.
    const struct
    {
        juce::StringArray arguments;
        const char* message;
    } cases[] = {
        { { "--blocks", "4" }, "unknown option --blocks (--help lists them)" },
        { { "--block=4", "--bogus=1" }, "unknown option --bogus (--help lists them)" },
        { { "-x" }, "unknown option -x (--help lists them)" },
        { { "--block" }, "--block needs a value" },
        { { "in.wav", "--name" }, "--name needs a value" },
        { { "--force=yes" }, "--force takes no value" },
        { { "--block", "4", "--block=8" }, "--block is given more than once" },
        { { "--force", "--force" }, "--force is given more than once" },
        { { "-h", "--help" }, "--help is given more than once" },
        { { "--set", "a" }, "--set takes id=value" },
        { { "--block", "65" }, "--block takes a whole number from 1 to 64, not \"65\"" },
    };
    for (const auto& c : cases)
    {
        Parsed parsed;
        const auto result = parse (c.arguments, parsed);
        EXPECT_TRUE (result.failed()) << c.arguments.joinIntoString (" ");
        EXPECT_EQ (result.getErrorMessage(), juce::String (c.message)) << c.arguments.joinIntoString (" ");
    }

    // Nothing after the refusal is read.
    Parsed parsed;
    // The unknown option comes first, so a parser that collected errors and went on would set
    // force and keep "file".
    EXPECT_TRUE (parse ({ "--bogus", "--force", "file" }, parsed).failed());
    EXPECT_FALSE (parsed.force);
    EXPECT_TRUE (parsed.positional.isEmpty());
}

TEST (CommandLine, WholeNumbersAreBoundedAndWhole)
{
    // Both bounds are tried with their outer neighbours: 1 and 65536 pass, 0 and 65537 do not.
    // Blanks around the number and a plus sign are allowed, but anything left over after the
    // digits is not.
    const struct
    {
        const char* text;
        bool accepted;
        int value;
    } cases[] = {
        { "1", true, 1 },
        { "65536", true, 65536 },
        { " 512 ", true, 512 },
        { "+7", true, 7 },
        { "0", false, 0 },
        { "65537", false, 0 },
        { "-1", false, 0 },
        { "", false, 0 },
        { "12abc", false, 0 },
        { "1e3", false, 0 },
        { "2.0", false, 0 },
        { "0x10", false, 0 },
        { "99999999999999999999", false, 0 }, // past the range of long: strtol says so
        { "4294967808", false, 0 },           // past int, within long: no wrap to 512
    };
    for (const auto& c : cases)
    {
        // Zero is outside the accepted range, so finding it afterwards shows that a refused text
        // left the caller's variable alone.
        int value = 0;
        const auto result = qlx::cli::parseWhole ("--n", c.text, 1, 65536, value);
        EXPECT_EQ (result.wasOk(), c.accepted) << "\"" << c.text << "\"";
        EXPECT_EQ (value, c.value) << "\"" << c.text << "\"";
        if (! c.accepted)
        {
            // The text is quoted as it was given, so the empty one ends the message with a bare
            // pair of quotes.
            EXPECT_EQ (result.getErrorMessage(),
                       "--n takes a whole number from 1 to 65536, not \"" + juce::String (c.text) + "\"");
        }
    }
}

TEST (CommandLine, NumbersAreBoundedAndFinite)
{
    // The lower bound of 0 is tried both ways: "0" fails where the lowest value is excluded and
    // passes where it is included. The upper bound belongs to the range in either case, so "3600"
    // passes and "3600.001" does not.
    const struct
    {
        const char* text;
        qlx::cli::Lowest lowest;
        bool accepted;
        double value;
    } cases[] = {
        { "0.5", qlx::cli::Lowest::excluded, true, 0.5 },       { "3600", qlx::cli::Lowest::excluded, true, 3600.0 },
        { "1e-9", qlx::cli::Lowest::excluded, true, 1e-9 },     { "0", qlx::cli::Lowest::excluded, false, 0.0 },
        { "0", qlx::cli::Lowest::included, true, 0.0 },         { "-0.001", qlx::cli::Lowest::included, false, 0.0 },
        { "3600.001", qlx::cli::Lowest::included, false, 0.0 }, { "nan", qlx::cli::Lowest::included, false, 0.0 },
        { "inf", qlx::cli::Lowest::included, false, 0.0 },      { "1e400", qlx::cli::Lowest::included, false, 0.0 },
        { "", qlx::cli::Lowest::included, false, 0.0 },         { "2s", qlx::cli::Lowest::included, false, 0.0 },
    };
    for (const auto& c : cases)
    {
        // The accepted "0" leaves the same 0.0 that stands here, so for that row only the Result
        // tells success from refusal.
        double value = 0.0;
        const auto result = qlx::cli::parseNumber ("--seconds", c.text, 0.0, c.lowest, 3600.0, value);
        EXPECT_EQ (result.wasOk(), c.accepted) << "\"" << c.text << "\"";
        // An exact comparison is meant: the text must be read to the very double that the compiler
        // makes of the literal in the row.
        EXPECT_EQ (value, c.value) << "\"" << c.text << "\"";
    }

    double value = 0.0;
    // The wording follows the kind of lower bound: "above 0 and up to 3600" when it is excluded,
    // "from 8000 to 768000" in the next check when it is included.
    EXPECT_EQ (
        qlx::cli::parseNumber ("--seconds", "0", 0.0, qlx::cli::Lowest::excluded, 3600.0, value).getErrorMessage(),
        "--seconds takes a number above 0 and up to 3600, not \"0\"");
    EXPECT_EQ (qlx::cli::parseNumber ("--rate", "7999.5", 8000.0, qlx::cli::Lowest::included, 768000.0, value)
                   .getErrorMessage(),
               "--rate takes a number from 8000 to 768000, not \"7999.5\"");

    // No word has position -1, so the 1 expected below must have been written by parseWord: "flat"
    // is the second word, counted from 0.
    int index = -1;
    EXPECT_TRUE (qlx::cli::parseWord ("--view", "flat", { "realism", "flat" }, index).wasOk());
    EXPECT_EQ (index, 1);
    // Case matters for these words: "Flat" is refused although "flat" is in the list, and the
    // message shows the whole list to choose from.
    EXPECT_EQ (qlx::cli::parseWord ("--view", "Flat", { "realism", "flat" }, index).getErrorMessage(),
               "--view takes realism|flat, not \"Flat\"");
}

// The usage is written from the table: every option with its value word,
// its help aligned in one column, sections in the order given.
TEST (CommandLine, UsageIsMadeFromTheTable)
{
    // Each synopsis gets a line of its own with the tool's name in front. The line break inside
    // the description is kept.
    qlx::cli::OptionTable table ("tool", { "[options] IN OUT", "--list" }, "Does a thing\nto a file.");
    // A section heads the options added after it, so the order of these calls is the order of the
    // text.
    table.section ("Sound:");
    table.repeatable ("--set", "ID=VALUE", "one setting;\nrepeatable",
                      [] (const juce::String&) { return juce::Result::ok(); });
    table.section ("Other:");
    // Help starts after 23 characters. "  --set ID=VALUE" takes 16 and is padded with 7 blanks,
    // while this option with its value word takes 30, so its help has to start on a line of its
    // own.
    table.value ("--a-rather-long-option", "VALUE", "its help goes below",
                 [] (const juce::String&) { return juce::Result::ok(); });
    // Empty callbacks are enough in this test, because usage() is asked for without parsing
    // anything.
    table.flag (
        "--help", "this text", [] {}, "-h");
    table.epilogue ("Last words.");

    EXPECT_EQ (table.usage(), juce::String ("Usage:\n"
                                            "  tool [options] IN OUT\n"
                                            "  tool --list\n"
                                            "\n"
                                            "Does a thing\n"
                                            "to a file.\n"
                                            "\n"
                                            "Sound:\n"
                                            "  --set ID=VALUE       one setting;\n"
                                            "                       repeatable\n"
                                            "\n"
                                            "Other:\n"
                                            "  --a-rather-long-option VALUE\n"
                                            "                       its help goes below\n"
                                            "  -h, --help           this text\n"
                                            "\n"
                                            "Last words.\n"));
}

TEST (CommandLine, FilesAreWrittenWholeOrNotAtAll)
{
    const auto folder = testing_support::createUniqueFolder ("dovrane-cli-test");
    ASSERT_TRUE (folder.isDirectory());
    const auto target = folder.getChildFile ("picture.png");
    // The target exists beforehand, so the write below is a replacement and not just a creation.
    ASSERT_TRUE (target.replaceWithText ("the old picture"));

    const char bytes[] = "the new picture";
    // One less than sizeof, to leave out the terminating zero of the literal: 15 bytes are
    // written, not 16.
    EXPECT_TRUE (qlx::cli::writeFileWhole (target, bytes, sizeof (bytes) - 1).wasOk());
    EXPECT_EQ (target.loadFileAsString(), "the new picture");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               1);
    // The count is repeated with hidden files included, since a temporary with a hidden name would
    // escape the first one.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "a temporary was left";

    // The parent folder does not exist, so the write has to fail. The checks then ask for the full
    // path in the message, and that the folder was not created on the way.
    const auto missing = folder.getChildFile ("no-such-folder").getChildFile ("picture.png");
    const auto refused = qlx::cli::writeFileWhole (missing, bytes, sizeof (bytes) - 1);
    EXPECT_TRUE (refused.failed());
    EXPECT_TRUE (refused.getErrorMessage().contains (missing.getFullPathName())) << refused.getErrorMessage();
    EXPECT_FALSE (missing.getParentDirectory().exists());
    // The checks on the two writes are EXPECTs, which carry on after a failure, so the folder is
    // removed in that case too.
    folder.deleteRecursively();
}
} // namespace
