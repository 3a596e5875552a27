/*
 * Checks the library around the preset format: file names and stepping, atomic writing, the
 * compiled-in factory presets, their recovery to disk, the sorted listing and the pointer to the
 * default preset. Tests that write to disk use a sandbox::TemporaryRoot, which also stands in as
 * the application root for as long as it lives. The compiled-in presets are the common reference:
 * their texts are checked first as resources and by layout, then against the files recovery writes
 * and the order the listing gives.
 */
#include "sandbox/Sandbox.h"

#include "plugin/ParameterLayout.h"
#include "presets/PresetFile.h"
#include "presets/PresetLibrary.h"

#include <OriginalPresetData.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using qlx::PresetLibrary;

namespace
{
// Goes through the writer, so any name is escaped properly and the result is a complete preset
// with an empty parameters object. That is enough for listing, which is checked by name, group and
// origin.
juce::String presetText (const juce::String& name, const juce::String& group)
{
    qlx::PresetDocument document;
    document.name = name;
    document.group = group;
    return qlx::writePreset (document);
}

// The on-disk form of a compiled-in text.
juce::String withCrLf (const juce::String& text)
{
    // Expects text without any carriage return, since an existing CR LF would become CR CR LF. The
    // layout test below checks this for the compiled-in texts.
    return text.replace ("\n", "\r\n");
}

// Takes a snapshot of all files below the root, keyed by relative path. Comparing two snapshots
// shows new, missing and rewritten files at once.
std::map<juce::String, juce::int64> modificationTimes (const juce::File& root)
{
    std::map<juce::String, juce::int64> times;
    for (const auto& file : root.findChildFiles (juce::File::findFiles, true))
        times[file.getRelativePathFrom (root)] = file.getLastModificationTime().toMilliseconds();
    return times;
}

// The month counts from zero, so this is 1 January 2001 at noon. It is a whole minute, which file
// systems with coarse time stamps can store exactly, and it is old enough that any later write
// gives a different time.
const juce::Time kLongAgo (2001, 0, 1, 12, 0);

// Setting the time back lets a test detect a rewrite at once, without waiting for the clock to
// move past the stamp's resolution. A failed ASSERT leaves only this helper; the calling test goes
// on, marked as failed.
void ageEveryFile (const juce::File& root)
{
    for (const auto& file : root.findChildFiles (juce::File::findFiles, true))
        ASSERT_TRUE (file.setLastModificationTime (kLongAgo));
}
} // namespace

TEST (PresetLibrary, SafeNameKeepsNamesInsideTheirFolder)
{
    const juce::String hundred = juce::String::repeatedString ("abcdefghij", 10);
    // The rows show how the rules combine. In "../../escape" the slashes become dashes, giving
    // "..-..-escape", and then the leading dots go, leaving "-..-escape". Dots and spaces are
    // removed from the front only as a run, so those inside a name stay, and so does a final dot.
    // The cut to 80 characters comes last: 79 letters plus " yz" keep the space as the 80th
    // character.
    const struct
    {
        juce::String name;
        juce::String expected;
    } cases[] = {
        { "  .My/Preset:One  ", "My-Preset-One" },
        { "...", "Untitled" },
        { "   ", "Untitled" },
        { "", "Untitled" },
        { "Tab\there", "Tab-here" },
        { "Line\nbreak", "Line-break" },
        { "back\\slash", "back-slash" },
        { "../../escape", "-..-escape" },
        { ". . hidden", "hidden" },
        { "Keep. dots and spaces.", "Keep. dots and spaces." },
        { hundred, hundred.substring (0, 80) },
        { juce::String::repeatedString ("x", 79) + " yz", juce::String::repeatedString ("x", 79) + " " },
        { juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x80\x94 Nuit")),
          juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x80\x94 Nuit")) },
    };

    // Only a path for calculating with; the folder is neither created nor read.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("folder");
    for (const auto& c : cases)
    {
        const auto safe = PresetLibrary::safeName (c.name);
        EXPECT_EQ (safe, c.expected) << c.name;
        // Tests the purpose and not just the spelling: a separator or ".." that survived as a path
        // step would give a different parent, and a leading dot would hide the file on Unix-like
        // systems.
        const auto file = folder.getChildFile (safe + PresetLibrary::kExtension);
        EXPECT_EQ (file.getParentDirectory(), folder) << c.name;
        EXPECT_FALSE (file.getFileName().startsWithChar ('.')) << c.name;
    }
}

TEST (PresetLibrary, StepWrapsAtBothEnds)
{
    const struct
    {
        // A current index of -1 means no selection: stepping back then goes to the last entry,
        // anything else to the first. Only the sign of direction counts, so from 2 of 5 both 7 and
        // 0 lead to 3, and -3 leads to 1. A count of zero or less has nothing to select and gives
        // -1.
        int current, count, direction, expected;
    } cases[] = {
        { -1, 5, -1, 4 }, { -1, 5, 1, 0 }, { -1, 5, 0, 0 }, { 4, 5, 1, 0 },  { 0, 5, -1, 4 }, { 2, 5, -3, 1 },
        { 2, 5, 7, 3 },   { 2, 5, 0, 3 },  { 0, 1, 1, 0 },  { 0, 1, -1, 0 }, { 0, 0, 1, -1 }, { 3, -2, 1, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PresetLibrary::step (c.current, c.count, c.direction), c.expected)
            << c.current << " " << c.count << " " << c.direction;
}

TEST (PresetLibrary, GroupRankOrdersTheFactoryGroupsThenUserThenTheRest)
{
    // The comparison is exact, so "bass" is not "Bass" and falls among the rest. All other groups
    // share rank 7, the empty one included, so rank alone does not order them.
    const std::vector<std::pair<juce::String, int>> cases = { { "Bass", 0 }, { "Drums", 1 }, { "Guitars", 2 },
                                                              { "Keys", 3 }, { "Mix", 4 },   { "Vocals", 5 },
                                                              { "User", 6 }, { "bass", 7 },  { "", 7 },
                                                              { "Synth", 7 } };
    for (const auto& [group, rank] : cases)
        EXPECT_EQ (qlx::groupRank (group), rank) << group;
}

TEST (PresetLibrary, WriteAtomicallyReplacesTheTargetWithCrLfText)
{
    sandbox::TemporaryRoot sandbox;
    // None of the folders a, b and c exist yet, so the first write also has to create the whole
    // chain of parents.
    const auto target = sandbox.root().getChildFile ("a/b/c/file.txt");

    ASSERT_TRUE (PresetLibrary::writeAtomically (target, "one\ntwo\n"));
    // Raw bytes are loaded because the line ends themselves are under test: both line feeds must
    // have become CR LF on disk, whatever the platform.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "one\r\ntwo\r\n");

    // The second write meets an existing target and must replace it completely. It also shows that
    // no line break is added to a text that ends without one.
    ASSERT_TRUE (PresetLibrary::writeAtomically (target, "replaced, no break"));
    EXPECT_EQ (target.loadFileAsString(), "replaced, no break");

    // Text that already has CR LF is not given a second CR.
    ASSERT_TRUE (PresetLibrary::writeAtomically (target, "x\r\ny"));
    // loadFileAsData appends to the block it is given, so without the reset the earlier ten bytes
    // would still stand in front of the new ones.
    bytes.reset();
    ASSERT_TRUE (target.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "x\r\ny");

    // No temporary sibling is left behind.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

// Two ways to fail, at creating the parent folder and at putting the new text in place. In both
// the call must return false, keep what was there and leave no temporary file.
TEST (PresetLibrary, WriteAtomicallyReportsFailureAndLeavesWhatWasThere)
{
    sandbox::TemporaryRoot sandbox;

    // A parent that is a file cannot become a folder.
    const auto blocker = sandbox.root().getChildFile ("blocker");
    // A file named like the folder that is needed makes creating the parent impossible, even for a
    // user with full rights, so the failure does not depend on permissions.
    ASSERT_TRUE (blocker.replaceWithText ("in the way"));
    EXPECT_FALSE (PresetLibrary::writeAtomically (blocker.getChildFile ("x.txt"), "text"));
    EXPECT_EQ (blocker.loadFileAsString(), "in the way");

    // A target that is a folder with content cannot be replaced.
    const auto folderTarget = sandbox.root().getChildFile ("target");
    ASSERT_TRUE (folderTarget.createDirectory().wasOk());
    // The folder needs content, because an empty one might simply be removed to make room for the
    // new file.
    ASSERT_TRUE (folderTarget.getChildFile ("inside.txt").replaceWithText ("kept"));
    EXPECT_FALSE (PresetLibrary::writeAtomically (folderTarget, "text"));
    EXPECT_TRUE (folderTarget.isDirectory());
    EXPECT_EQ (folderTarget.getChildFile ("inside.txt").loadFileAsString(), "kept");

    // Counts the two things this test made itself, the blocker file and the target folder. Any
    // third entry would be a leftover of a failed write.
    EXPECT_EQ (sandbox.root().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2)
        << "no temporary file may outlive the call";
}

// The list fixes names, groups and order together. Presets are compared by position, so adding,
// renaming or moving one means changing the table in the same place.
TEST (PresetLibrary, FactoryResourcesAreTheThirtyTwoPresetsInOrder)
{
    const std::vector<std::pair<const char*, const char*>> expected = {
        { "Pick Click", "Bass" },    { "Round Finger", "Bass" },   { "Sub Anchor", "Bass" },
        { "Hat Air", "Drums" },      { "Kick Weight", "Drums" },   { "Live Kit", "Drums" },
        { "Room Slam", "Drums" },    { "Shell Lift", "Drums" },    { "Snare Snap", "Drums" },
        { "Tom Thump", "Drums" },    { "Amp Bark", "Guitars" },    { "Nylon Shade", "Guitars" },
        { "Open Strum", "Guitars" }, { "Lid Up", "Keys" },         { "Pad Drift", "Keys" },
        { "Pluck Point", "Keys" },   { "Reed Honk", "Keys" },      { "Bright Tame", "Mix" },
        { "Chorus Side", "Mix" },    { "Even Sheen", "Mix" },      { "Forward Centre", "Mix" },
        { "Mud Cut", "Mix" },        { "Narrow Band", "Mix" },     { "Side Whisper", "Mix" },
        { "Small Smile", "Mix" },    { "Soft Saturation", "Mix" }, { "Chest Tone", "Vocals" },
        { "Close Words", "Vocals" }, { "Raspy Lift", "Vocals" },   { "Soft Lead", "Vocals" },
        { "Stack Width", "Vocals" }, { "Vocal Lane", "Vocals" },
    };

    ASSERT_EQ (OriginalPresetData::namedResourceListSize, 32);
    const auto presets = PresetLibrary::builtIn();
    // Fatal on purpose: the loop uses the same index for both lists and would read past the end of
    // the shorter one.
    ASSERT_EQ (presets.size(), expected.size());

    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const juce::String name (expected[i].first);
        const juce::String fileName = name + ".qlxdovranepreset";
        // Rebuilds the identifier the resource is stored under: each space and each dot becomes an
        // underscore, so "Pick Click.qlxdovranepreset" is looked up as
        // "Pick_Click_qlxdovranepreset".
        const juce::String resourceName = fileName.replaceCharacters (" .", "__");
        EXPECT_EQ (juce::String (OriginalPresetData::namedResourceList[i]), resourceName);
        EXPECT_EQ (juce::String (OriginalPresetData::originalFilenames[i]), fileName);
        EXPECT_EQ (juce::String (OriginalPresetData::getNamedResourceOriginalFilename (resourceName.toRawUTF8())),
                   fileName);

        EXPECT_EQ (presets[i].name, name);
        EXPECT_EQ (presets[i].group, expected[i].second) << name;

        int size = 0;
        const char* data = OriginalPresetData::getNamedResource (resourceName.toRawUTF8(), size);
        ASSERT_NE (data, nullptr);
        EXPECT_EQ (presets[i].text, juce::String::fromUTF8 (data, size)) << "the text exactly as compiled in";
    }

    // Starts at -1 so that the zero afterwards proves the failed lookup set the size itself.
    int size = -1;
    EXPECT_EQ (OriginalPresetData::getNamedResource ("No_Such_qlxdovranepreset", size), nullptr);
    EXPECT_EQ (size, 0);
}

// The layout every factory text shares: the identity header, then the 40
// parameters in their own order, two spaces per level, a line feed after
// every line and whole numbers without a decimal point.
TEST (PresetLibrary, FactoryTextsShareOneLayoutAndTheFixedZeros)
{
    // The order in which the parameters stand in a factory text. It is written out here and not
    // taken from the parameter table, so a reordering on either side is noticed.
    const std::vector<juce::String> keys = {
        "global.bypass",
        "input.gain_db",
        "input.transformer_pct",
        "hpf.position",
        "hpf.steep",
        "lpf.position",
        "lpf.steep",
        "drive.amount_pct",
        "drive.focus_pct",
        "output.gain_db",
        "variation.channel",
        "variation.amount_pct",
        "variation.mode",
        "stereo.mono_position",
        "stereo.width_pct",
        "gain_match.correction_db",
        "curve.tilt",
        "low.amount",
        "low.boost",
        "low.freq_hz",
        "low.bandwidth",
        "low.ms_pct",
        "low.offset_oct",
        "contour.amount",
        "contour.freq_hz",
        "contour.bandwidth",
        "contour.ms_pct",
        "contour.offset_oct",
        "mid.amount",
        "mid.boost",
        "mid.freq_hz",
        "mid.bandwidth",
        "mid.ms_pct",
        "mid.offset_oct",
        "high.amount",
        "high.boost",
        "high.freq_hz",
        "high.bandwidth",
        "high.ms_pct",
        "high.offset_oct",
    };
    // Parameters that are zero in all factory presets. Giving one of them another value in a
    // preset fails the check further down, even if the text is otherwise well laid out.
    const std::set<juce::String> fixedZeros = { "global.bypass",   "output.gain_db",     "gain_match.correction_db",
                                                "low.offset_oct",  "contour.offset_oct", "mid.offset_oct",
                                                "high.offset_oct", "contour.ms_pct" };

    for (const auto& preset : PresetLibrary::builtIn())
    {
        SCOPED_TRACE (preset.name.toStdString());
        const auto& text = preset.text;
        EXPECT_TRUE (text.endsWith ("}\n"));
        EXPECT_FALSE (text.containsChar ('\r'));

        juce::StringArray lines;
        // The last line feed is cut off first, as it would otherwise add an empty line at the end.
        // The empty third argument turns off quote handling, so the quotes of the JSON are treated
        // as ordinary characters.
        lines.addTokens (text.upToLastOccurrenceOf ("\n", false, false), "\n", "");
        const juce::StringArray header = {
            "{",
            "  \"product\": \"" + juce::String (qlx::kProductIdentifier) + "\",",
            "  \"schema\": \"1\",",
            "  \"routing\": \"v1\",",
            "  \"voicing\": \"dovrane_rev4_v1\",",
            "  \"variationBank\": \"v1\",",
            "  \"name\": \"" + preset.name + "\",",
            "  \"group\": \"" + preset.group + "\",",
            "  \"parameters\": {",
        };
        // Nine header lines, 40 parameters and two closing braces make 51 lines. The check is
        // fatal because the lines are addressed by position from here on.
        ASSERT_EQ (lines.size(), header.size() + (int) keys.size() + 2);
        for (int i = 0; i < header.size(); ++i)
            EXPECT_EQ (lines[i], header[i]);
        EXPECT_EQ (lines[lines.size() - 2], "  }");
        EXPECT_EQ (lines[lines.size() - 1], "}");

        // The text is examined in two ways: line by line for its layout, and through the reader
        // for the values that the layout is then compared with.
        const auto document = qlx::readPreset (text).document;
        for (std::size_t k = 0; k < keys.size(); ++k)
        {
            const auto& line = lines[header.size() + (int) k];
            const juce::String prefix = "    \"" + keys[k] + "\": ";
            ASSERT_TRUE (line.startsWith (prefix)) << line;
            auto number = line.substring (prefix.length());
            // A comma is required by nothing here but removed if present; on the last parameter it
            // must be missing, as JSON allows no trailing comma.
            if (k + 1 < keys.size())
                number = number.upToLastOccurrenceOf (",", false, false);
            else
                EXPECT_FALSE (line.endsWithChar (','));

            const int index = qlx::parameterIndex (keys[k].toRawUTF8());
            ASSERT_GE (index, 0);
            const double value = document.values[(std::size_t) index];
            EXPECT_TRUE (number.containsOnly ("-0123456789.")) << line;
            // Ties spelling to value in both directions: 36 must be written without a point, and
            // 0.5276 needs one. A text such as "36.0" or a rounded "1" for 1.5 would not match the
            // line's own value.
            EXPECT_EQ (number.containsChar ('.'), value != std::floor (value)) << line;
            if (fixedZeros.count (keys[k]) > 0)
            {
                EXPECT_EQ (value, 0.0) << keys[k];
            }
        }

        // The 40 parameters present are those listed above; the seven ids named below are left out
        // of the factory texts, so loading one says nothing about monitoring, metering or quality
        // settings.
        int present = 0;
        for (bool flag : document.present)
            present += flag ? 1 : 0;
        EXPECT_EQ (present, 40);
        for (const char* left : { "monitor.mode", "meter.vu_source", "gain_match.mode", "quality.factor",
                                  "quality.filter", "quality.offline_factor", "quality.offline_filter" })
            EXPECT_FALSE (document.present[(std::size_t) qlx::parameterIndex (left)]) << left;
    }
}

// Checks one preset against a table kept apart from the resource. The layout test would accept any
// well-formed number, so a wrongly entered value shows only here.
TEST (PresetLibrary, AmpBarkHoldsExactlyItsTabledValues)
{
    // Plain == is exact enough for decimals like 0.1333: the compiler and the reader each round
    // the same text to the nearest double and so arrive at the same bits.
    const std::map<juce::String, double> expected = {
        { "global.bypass", 0 },
        { "input.gain_db", 0 },
        { "input.transformer_pct", 36 },
        { "hpf.position", 0.5276 },
        { "hpf.steep", 0 },
        { "lpf.position", 1 },
        { "lpf.steep", 0 },
        { "drive.amount_pct", 28 },
        { "drive.focus_pct", 8 },
        { "output.gain_db", 0 },
        { "variation.channel", 16 },
        { "variation.amount_pct", 42 },
        { "variation.mode", 0 },
        { "stereo.mono_position", 0 },
        { "stereo.width_pct", 0 },
        { "gain_match.correction_db", 0 },
        { "curve.tilt", 0 },
        { "low.amount", 0.1333 },
        { "low.boost", 0 },
        { "low.freq_hz", 155 },
        { "low.bandwidth", 0.55 },
        { "low.ms_pct", 0 },
        { "low.offset_oct", 0 },
        { "contour.amount", 0.1667 },
        { "contour.freq_hz", 900 },
        { "contour.bandwidth", 0.5 },
        { "contour.ms_pct", 0 },
        { "contour.offset_oct", 0 },
        { "mid.amount", 0.3333 },
        { "mid.boost", 1 },
        { "mid.freq_hz", 1750 },
        { "mid.bandwidth", 0.92 },
        { "mid.ms_pct", 0 },
        { "mid.offset_oct", 0 },
        { "high.amount", 0.1333 },
        { "high.boost", 1 },
        { "high.freq_hz", 4600 },
        { "high.bandwidth", 0.6 },
        { "high.ms_pct", 0 },
        { "high.offset_oct", 0 },
    };

    for (const auto& preset : PresetLibrary::builtIn())
    {
        if (preset.name != "Amp Bark")
            continue;
        const auto document = qlx::readPreset (preset.text).document;
        for (const auto& [id, value] : expected)
        {
            const auto index = (std::size_t) qlx::parameterIndex (id.toRawUTF8());
            EXPECT_TRUE (document.present[index]) << id;
            EXPECT_EQ (document.values[index], value) << id;
        }
        // Leaves the test once the preset was found and compared. Reaching the FAIL below means
        // that no preset had this name; without it, a renamed preset would let the test pass
        // unchecked.
        return;
    }
    FAIL() << "Amp Bark is missing";
}

// Recovery goes by whether a file exists, not by what it contains. The steps build on each other
// in one root: fill it, repeat without effect, restore one deleted file, and leave a changed file
// alone.
TEST (PresetLibrary, RecoveryWritesMissingFactoryFilesOnly)
{
    sandbox::TemporaryRoot sandbox;
    const auto& root = sandbox.root();
    const auto factory = root.getChildFile ("Factory");
    const auto presets = PresetLibrary::builtIn();
    ASSERT_EQ (presets.size(), 32u);

    // An empty root gets the six group folders with the 32 compiled-in texts.
    PresetLibrary::recoverFactory (root);
    const auto groups = factory.findChildFiles (juce::File::findDirectories, false);
    std::set<juce::String> groupNames;
    for (const auto& g : groups)
        groupNames.insert (g.getFileName());
    EXPECT_EQ (groupNames, (std::set<juce::String>{ "Bass", "Drums", "Guitars", "Keys", "Mix", "Vocals" }));
    // Counted over the whole root and not only Factory, so a stray file beside the group folders
    // would be noticed too.
    EXPECT_EQ (root.findChildFiles (juce::File::findFiles, true).size(), 32);
    for (const auto& preset : presets)
    {
        const auto file = factory.getChildFile (preset.group).getChildFile (preset.name + ".qlxdovranepreset");
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes)) << preset.name;
        // Bytes on disk differ from the compiled-in text only in their line ends: each line feed
        // is stored as CR LF.
        EXPECT_EQ (bytes.toString(), withCrLf (preset.text)) << preset.name;
    }

    // A second run writes nothing.
    ageEveryFile (root);
    // Taken after the files were aged, so a file written again by the second run would carry the
    // current time and differ, even with identical content.
    const auto before = modificationTimes (root);
    PresetLibrary::recoverFactory (root);
    EXPECT_EQ (modificationTimes (root), before);

    // A deleted file comes back, and only that one is written.
    const auto deleted = factory.getChildFile ("Drums/Kick Weight.qlxdovranepreset");
    ASSERT_TRUE (deleted.deleteFile());
    PresetLibrary::recoverFactory (root);
    auto after = modificationTimes (root);
    // With the same number of files as before, the deleted one is back and nothing else was added.
    // The loop below then compares the time stamps one by one.
    ASSERT_EQ (after.size(), before.size());
    for (const auto& [path, time] : after)
    {
        const bool rewritten = path == deleted.getRelativePathFrom (root);
        // Checks both directions: an untouched file must still carry the old time, and the
        // restored file must not.
        EXPECT_EQ (time == kLongAgo.toMilliseconds(), ! rewritten) << path;
    }

    // A changed factory file stays as the user left it.
    const auto changed = factory.getChildFile ("Mix/Mud Cut.qlxdovranepreset");
    // The new content is not even a valid preset. Recovery must still keep it, because a file
    // under the expected name counts as present.
    ASSERT_TRUE (changed.replaceWithText ("my own version"));
    PresetLibrary::recoverFactory (root);
    EXPECT_EQ (changed.loadFileAsString(), "my own version");
}

TEST (PresetLibrary, ListSortsByGroupThenNaturalNameIgnoringCase)
{
    // Text fields are plain literals so that the table stays short. The factory flag follows from
    // the folder a file lies in, not from the group it names: "Picky" names Bass but lies in User
    // and is no factory preset.
    struct Row
    {
        const char* name;
        const char* group;
        bool factory;
    };
    struct Case
    {
        const char* title;
        std::vector<std::pair<const char*, juce::String>> files; // relative path, content
        std::vector<Row> expected;
    };

    // An empty group is filled from the place of the file: User for files in the User folder, the
    // folder name for those under Factory. A file that cannot be read as a preset stays in the
    // list, named after the file without its extension. Case and numbers are handled as a person
    // would sort: Alpha before bravo, and Take 2 before Take 10.
    const std::vector<Case> cases = {
        { "case is ignored",
          { { "User/one.qlxdovranepreset", presetText ("bravo", "") },
            { "User/two.qlxdovranepreset", presetText ("Alpha", "") } },
          { { "Alpha", "User", false }, { "bravo", "User", false } } },
        { "numbers sort naturally",
          { { "User/a.qlxdovranepreset", presetText ("Take 10", "User") },
            { "User/b.qlxdovranepreset", presetText ("Take 2", "User") } },
          { { "Take 2", "User", false }, { "Take 10", "User", false } } },
        { "a user file joins the group it names",
          { { "Factory/Bass/Pick Click.qlxdovranepreset", presetText ("Pick Click", "Bass") },
            { "Factory/Bass/Sub Anchor.qlxdovranepreset", presetText ("Sub Anchor", "Bass") },
            { "Factory/Drums/Hat Air.qlxdovranepreset", presetText ("Hat Air", "Drums") },
            { "User/mine.qlxdovranepreset", presetText ("Picky", "Bass") } },
          { { "Pick Click", "Bass", true },
            { "Picky", "Bass", false },
            { "Sub Anchor", "Bass", true },
            { "Hat Air", "Drums", true } } },
        { "other groups come after User as one run",
          { { "User/a.qlxdovranepreset", presetText ("Zed", "Synth") },
            { "User/b.qlxdovranepreset", presetText ("Able", "Pads") },
            { "User/c.qlxdovranepreset", presetText ("Mine", "User") },
            { "Factory/Vocals/x.qlxdovranepreset", presetText ("Lead", "Vocals") } },
          { { "Lead", "Vocals", true },
            { "Mine", "User", false },
            { "Able", "Pads", false },
            { "Zed", "Synth", false } } },
        { "broken files are listed under their file names",
          { { "User/Not JSON.qlxdovranepreset", "{ this is not json" },
            { "Factory/Keys/Foreign.qlxdovranepreset", "{\"product\": \"other\", \"parameters\": {}}" } },
          { { "Foreign", "Keys", true }, { "Not JSON", "User", false } } },
        { "a factory file keeps its folder as group when its own is empty",
          { { "Factory/Mix/a.qlxdovranepreset", presetText ("Plain", "") } },
          { { "Plain", "Mix", true } } },
        { "only preset files in group folders and User count",
          { { "Factory/Loose.qlxdovranepreset", presetText ("Loose", "Mix") },
            { "User/Deeper/Nested.qlxdovranepreset", presetText ("Nested", "User") },
            { "User/notes.txt", presetText ("Notes", "User") },
            { "Elsewhere/Stray.qlxdovranepreset", presetText ("Stray", "User") },
            { "User/Kept.qlxdovranepreset", presetText ("Kept", "User") } },
          { { "Kept", "User", false } } },
        { "an empty root lists nothing", {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        // A new root for each case, so files of one row cannot appear in the list of the next.
        sandbox::TemporaryRoot sandbox;
        for (const auto& [path, content] : c.files)
        {
            const auto file = sandbox.root().getChildFile (path);
            ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (file.replaceWithText (content));
        }

        const auto entries = PresetLibrary::list (sandbox.root());
        ASSERT_EQ (entries.size(), c.expected.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ (entries[i].name, c.expected[i].name) << i;
            EXPECT_EQ (entries[i].group, c.expected[i].group) << i;
            EXPECT_EQ (entries[i].factory, c.expected[i].factory) << i;
            // Every entry must point to a file below the given root, so that it can be loaded from
            // there.
            EXPECT_TRUE (entries[i].file.isAChildOf (sandbox.root()));
        }
    }

    // Asks for a name that is not in use, so the root surely does not exist. This is to give an
    // empty list, just like an existing but empty root.
    EXPECT_TRUE (PresetLibrary::list (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                          .getNonexistentChildFile ("no-such-root", "", false))
                     .empty());
}

// Joins recovery and listing: the order the listing works out from names and groups must equal the
// fixed order of the resources, for all 32 files.
TEST (PresetLibrary, ListOfRecoveredFactoryFilesFollowsTheGroupOrder)
{
    sandbox::TemporaryRoot sandbox;
    PresetLibrary::recoverFactory (sandbox.root());
    const auto entries = PresetLibrary::list (sandbox.root());
    ASSERT_EQ (entries.size(), 32u);

    // The resource order is group by group, names in order within each group.
    const auto presets = PresetLibrary::builtIn();
    // Uses one index for both lists. An unreadable file would show here as well, since it would be
    // listed under its file name and folder but would still have to match the resource.
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ (entries[i].name, presets[i].name);
        EXPECT_EQ (entries[i].group, presets[i].group);
        EXPECT_TRUE (entries[i].factory);
    }
}

TEST (PresetLibrary, StoredDefaultFollowsThePointerInsideTheRoot)
{
    const struct
    {
        const char* title;
        // A missing file and an empty one are separate cases: nullopt writes nothing, while an
        // empty string creates an empty default.txt. Both must give no default.
        std::optional<juce::String> pointer; // no value: no default.txt at all
        // White space around the path is ignored, but spaces within it belong to the name.
        // Whatever leads out of the root is rejected, also when it starts inside:
        // "User/../../elsewhere" goes one level down and two up. The file itself need not exist,
        // so a caller has to check that before loading.
        juce::String expected;               // relative to the root; empty: no default
    } cases[] = {
        { "no pointer file", std::nullopt, "" },
        { "empty pointer", juce::String(), "" },
        { "white space only", " \r\n\t ", "" },
        { "user preset", "User/Mine.qlxdovranepreset", "User/Mine.qlxdovranepreset" },
        { "spaces before, line break after", "   User/My Song.qlxdovranepreset\r\n", "User/My Song.qlxdovranepreset" },
        { "factory preset", "Factory/Bass/Pick Click.qlxdovranepreset\n", "Factory/Bass/Pick Click.qlxdovranepreset" },
        { "a missing file is still returned", "User/Gone.qlxdovranepreset", "User/Gone.qlxdovranepreset" },
        { "climbing out of the root", "../elsewhere.qlxdovranepreset", "" },
        { "climbing out from inside", "User/../../elsewhere.qlxdovranepreset", "" },
        { "an absolute path", "/tmp/elsewhere.qlxdovranepreset", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        sandbox::TemporaryRoot sandbox;
        if (c.pointer.has_value())
        {
            ASSERT_TRUE (
                sandbox.root().getChildFile ("default.txt").replaceWithText (*c.pointer, false, false, nullptr));
        }

        const auto file = PresetLibrary::storedDefaultIn (sandbox.root());
        // An empty juce::File stands for no default. getChildFile with an empty path must be
        // avoided here, because it would give the root itself.
        const auto expected = c.expected.isEmpty() ? juce::File() : sandbox.root().getChildFile (c.expected);
        EXPECT_EQ (file, expected);
        // The variant without an argument looks in the application root, which the sandbox
        // replaces during its lifetime, so both calls must agree.
        EXPECT_EQ (PresetLibrary::storedDefault(), file) << "the overridden root is the application root";
    }
}

TEST (PresetLibrary, SetDefaultWritesTheRelativePathWithoutLineBreak)
{
    sandbox::TemporaryRoot sandbox;
    const auto& root = sandbox.root();
    const auto pointer = root.getChildFile ("default.txt");

    const struct
    {
        // Both paths are given with forward slashes, and the pointer text is compared with them
        // unchanged, so this is the separator expected in the file. Neither preset exists on disk:
        // setting a default does not depend on that.
        juce::String relative;
    } cases[] = { { "User/My Preset.qlxdovranepreset" }, { "Factory/Vocals/Soft Lead.qlxdovranepreset" } };

    for (const auto& c : cases)
    {
        PresetLibrary::setDefault (root, root.getChildFile (c.relative));
        // An exact comparison, so a trailing line break or an absolute path would fail. In the
        // second pass the pointer already exists and must be replaced, not extended.
        EXPECT_EQ (pointer.loadFileAsString(), c.relative);
        // Reads back what was just written, so writer and reader of the pointer must agree on its
        // form.
        EXPECT_EQ (PresetLibrary::storedDefaultIn (root), root.getChildFile (c.relative));
    }
}

// Other tests depend on this behaviour: inside the block the sandbox is the application root, and
// its destructor must put the former one back, or later tests would work in a folder that belongs
// to a finished test.
TEST (PresetLibrary, ApplicationRootIsTheSandboxOnlyWhileOverridden)
{
    // Asked before the sandbox exists, so that the last line compares with the value found at the
    // start and not with a fixed path.
    const auto before = PresetLibrary::applicationRoot();
    {
        sandbox::TemporaryRoot sandbox;
        EXPECT_EQ (PresetLibrary::applicationRoot(), sandbox.root());
    }
    EXPECT_EQ (PresetLibrary::applicationRoot(), before);
}
