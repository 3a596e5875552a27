// The built dovrane-snapshot, called as a user calls it: its options go
// through the shared table, and its picture through the project's atomic
// writer.
#include "ToolRun.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class SnapshotToolTest : public tool_run::ToolFolderTest
{
protected:
    SnapshotToolTest() : ToolFolderTest ("dovrane-snapshot-test") {}

    static tool_run::ToolRun run (const juce::StringArray& arguments)
    {
        return tool_run::runTool (DOVRANE_SNAPSHOT_PATH, arguments, 120000);
    }

    // Every name in the folder, hidden ones too.
    juce::StringArray names() const
    {
        juce::StringArray found;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            found.add (entry.getFile().getRelativePathFrom (folder));
        found.sort (false);
        return found;
    }
};

TEST_F (SnapshotToolTest, RefusalsNameTheOptionAndWriteNothing)
{
    const auto out = folder.getChildFile ("out.png").getFullPathName();
    const struct
    {
        juce::StringArray arguments;
        const char* message;
    } cases[] = {
        { { "--scale", "30", out }, "--scale takes 25|50|75|100, not \"30\"" },
        { { "--scale=50", "--scale=75", out }, "--scale is given more than once" },
        { { "--view=shiny", out }, "--view takes realism|flat, not \"shiny\"" },
        { { "--analysis", "fft", out }, "--analysis takes eq|spectrum, not \"fft\"" },
        { { "--size", "399x160", out }, "--size width takes a whole number from 400 to 2400, not \"399\"" },
        { { "--size", "800x1401", out }, "--size height takes a whole number from 160 to 1400, not \"1401\"" },
        { { "--size", "800", out }, "--size takes WIDTHxHEIGHT, not \"800\"" },
        { { "--demo-seconds", "601", out }, "--demo-seconds takes a number from 0 to 600, not \"601\"" },
        { { "--lighting" }, "--lighting needs a value" },
        { { "--flat", out }, "unknown option --flat (--help lists them)" },
        { { "--preset", "Clean", "--state", "s.state", out }, "--preset and --state cannot be used together" },
        { { folder.getChildFile ("out.jpg").getFullPathName() }, "the output file must end in .png" },
        { { out, out }, "only one output file can be given" },
        { { "--preset", "No Such Preset", out },
          "unknown factory preset \"No Such Preset\" (dovrane-render --list-presets shows them)" },
    };
    for (const auto& c : cases)
    {
        const auto result = run (c.arguments);
        EXPECT_EQ (result.exitCode, 1) << c.arguments.joinIntoString (" ") << ": " << result.output;
        // One line, the tool's name once, the message whole.
        EXPECT_TRUE (result.output.startsWith ("dovrane-snapshot: " + juce::String (c.message)))
            << c.arguments.joinIntoString (" ") << ": " << result.output;
        EXPECT_EQ (result.output.indexOf ("dovrane-snapshot:"), result.output.lastIndexOf ("dovrane-snapshot:"));
        EXPECT_EQ (result.output.trimEnd().indexOfChar ('\n'), -1) << result.output;
    }
    EXPECT_TRUE (names().isEmpty()) << names().joinIntoString (" ");

    const auto usage = run ({ "-h" });
    EXPECT_EQ (usage.exitCode, 0);
    for (const auto* option : { "--scale", "--size", "--presentation", "--view", "--lighting", "--analysis", "--preset",
                                "--state", "--open", "--demo-seconds", "--help" })
        EXPECT_TRUE (usage.output.contains (juce::String (option) + " ")) << option << " missing from\n"
                                                                          << usage.output;
}

// The picture replaces an existing file whole, through a hidden temporary
// that does not stay; a folder that does not exist is refused.
TEST_F (SnapshotToolTest, ThePictureReplacesItsFileWhole)
{
    const auto out = folder.getChildFile ("editor.png");
    ASSERT_TRUE (out.replaceWithText ("an older picture"));

    const auto result = run ({ "--scale=25", "--view", "flat", out.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    juce::MemoryBlock bytes;
    ASSERT_TRUE (out.loadFileAsData (bytes));
    ASSERT_GT (bytes.getSize(), 8u);
    EXPECT_EQ (std::memcmp (bytes.getData(), "\x89PNG\r\n\x1a\n", 8), 0) << "not a PNG";
    EXPECT_EQ (names(), juce::StringArray ({ "editor.png" }));

    // At a size a host sets, the picture has that size.
    const auto tall = folder.getChildFile ("tall.png");
    ASSERT_EQ (run ({ "--size", "1000x1300", tall.getFullPathName() }).exitCode, 0);
    // The width and height are the first two fields of a PNG's header chunk,
    // big-endian, from byte 16.
    juce::MemoryBlock header;
    ASSERT_TRUE (tall.loadFileAsData (header));
    ASSERT_GT (header.getSize(), 24u);
    const auto* b = static_cast<const unsigned char*> (header.getData());
    const auto field = [b] (int at) { return (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]; };
    EXPECT_EQ (field (16), 1000);
    EXPECT_EQ (field (20), 1300);
    ASSERT_TRUE (tall.deleteFile());

    const auto nowhere = folder.getChildFile ("gone").getChildFile ("editor.png");
    const auto refused = run ({ "--scale", "25", nowhere.getFullPathName() });
    EXPECT_EQ (refused.exitCode, 1) << refused.output;
    EXPECT_TRUE (refused.output.contains ("its folder does not exist")) << refused.output;
    EXPECT_EQ (names(), juce::StringArray ({ "editor.png" }));
}
// Without a display the menus drawn inside the editor are still pictured,
// while the two that open windows of their own are refused with a message
// instead of taking the tool down.
TEST_F (SnapshotToolTest, WithoutADisplayWindowsOfTheirOwnAreRefused)
{
    const struct
    {
        const char* overlay;
        int exitCode;
    } cases[] = { { "preset-menu", 0 }, { "letter-menu", 1 }, { "settings", 1 } };
    for (const auto& c : cases)
    {
        const auto out = folder.getChildFile (juce::String (c.overlay) + ".png");
        const auto result = tool_run::runTool (
            "/usr/bin/env", { "-u", "DISPLAY", DOVRANE_SNAPSHOT_PATH, "--open", c.overlay, out.getFullPathName() },
            120000);
        EXPECT_EQ (result.exitCode, c.exitCode) << c.overlay << ": " << result.output;
        EXPECT_EQ (out.existsAsFile(), c.exitCode == 0) << c.overlay;
        if (c.exitCode != 0)
        {
            EXPECT_TRUE (result.output.startsWith ("dovrane-snapshot: --open " + juce::String (c.overlay) +
                                                   " opens a window of its own and needs a display"))
                << result.output;
        }
    }
}
} // namespace
