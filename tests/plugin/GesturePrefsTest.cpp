/*
 * Checks how the gesture preferences turn into text and back: the exact default file, a full save
 * and load, the repair of bad values, and the environment variable that cuts the user file off.
 * Most checks load a file and compare the whole record with an expected one, using the equality
 * and printer defined here in the record's own namespace so that GoogleTest finds them. Files live
 * under a temporary root made inside each test that needs one. The last test also changes the
 * process-wide installed copy, so it holds a guard that puts the old one back.
 */
#include "sandbox/Sandbox.h"

#include "plugin/GesturePrefs.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using qlx::FineKey;
using qlx::Gesture;
using qlx::GesturePrefs;
using qlx::Lighting;
using qlx::MeterRange;
using qlx::ViewMode;

namespace qlx
{
// Every EXPECT_EQ on whole records rests on this, so a new preference has to be added here too;
// otherwise a difference in it passes unnoticed.
bool operator== (const GesturePrefs& a, const GesturePrefs& b)
{
    // Sensitivity is compared exactly. That holds because the tests use values a float stores
    // without rounding, such as 2.25, 2.5 and 0.5; a value like 0.1 would depend on how the text
    // is rounded.
    return a.fineKey == b.fineKey && a.fineAmount == b.fineAmount && a.reset == b.reset &&
           a.valueEntry == b.valueEntry && a.resetToggle == b.resetToggle && a.dragSensitivity == b.dragSensitivity &&
           a.resetNeedsChoice == b.resetNeedsChoice && a.valueEntryNeedsChoice == b.valueEntryNeedsChoice &&
           a.fineKeyNeedsChoice == b.fineKeyNeedsChoice && a.resetGainMatch == b.resetGainMatch &&
           a.viewMode == b.viewMode && a.lighting == b.lighting && a.perspective == b.perspective &&
           a.frameRate == b.frameRate && a.meterRange == b.meterRange;
}

// Failure messages show the record as its file text.
void PrintTo (const GesturePrefs& prefs, std::ostream* os)
{
    *os << "\n" << GesturePrefs::toText (prefs).toStdString();
}
} // namespace qlx

namespace
{
// Keeps the process-wide installed copy as it was around a test that changes it.
struct InstalledCopyGuard
{
    // Copied when the guard is constructed, so the guard has to be declared before the first
    // change to the installed copy.
    GesturePrefs saved = GesturePrefs::current();
    // Runs on early returns as well, so a failed ASSERT does not leak changed preferences into
    // later tests.
    ~InstalledCopyGuard() { GesturePrefs::current() = saved; }
};

// Each call overwrites the same gestures.txt, so nothing from an earlier text carries over. The
// write is checked with EXPECT because ASSERT can't be used in a function that returns a value.
GesturePrefs loadText (const juce::File& folder, const juce::String& text)
{
    const auto file = folder.getChildFile ("gestures.txt");
    EXPECT_TRUE (file.replaceWithText (text, false, false, nullptr));
    return GesturePrefs::load (file);
}
} // namespace

TEST (GesturePrefs, DefaultFileTextLineByLine)
{
    sandbox::TemporaryRoot sandbox;
    const auto file = sandbox.root().getChildFile ("gestures.txt");
    ASSERT_TRUE (GesturePrefs::save (GesturePrefs(), file));

    // Raw bytes keep the line endings visible, which the CRLF check below depends on.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.endsWith ("\r\n"));

    juce::StringArray lines;
    // The last line ending is cut off first, as splitting would otherwise yield an empty sixteenth
    // entry after the fifteen settings. Splitting at the line feed leaves a carriage return on the
    // other lines, which the loop trims.
    lines.addTokens (text.upToLastOccurrenceOf ("\r\n", false, false), "\n", "");
    const juce::StringArray expected = {
        "fine_key=Shift",          "fine_amount=4",         "reset=CtrlCmdClick",   "value_entry=DoubleClick",
        "reset_toggle=1",          "drag_sensitivity=1.00", "reset_needs_choice=0", "value_entry_needs_choice=0",
        "fine_key_needs_choice=0", "reset_gain_match=1",    "view_mode=Realism",    "lighting=Dusk",
        "perspective=0",           "frame_rate=60",         "meter_range=Wide",
    };
    // Has to stop the test on a mismatch, since the loop indexes both lists by the expected size.
    ASSERT_EQ (lines.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (lines[i].trimCharactersAtEnd ("\r"), expected[i]) << i;

    EXPECT_EQ (GesturePrefs::load (file), GesturePrefs());
}

// Each value set here differs from its default, so a field that is lost on the way comes back as
// the default and fails the comparison. The fine key and the two gestures are also chosen not to
// clash, because loading would clear a clashing gesture.
TEST (GesturePrefs, EveryFieldSurvivesASaveAndLoad)
{
    sandbox::TemporaryRoot sandbox;
    GesturePrefs prefs;
    prefs.fineKey = FineKey::AltOption;
    prefs.fineAmount = 16;
    prefs.reset = Gesture::RightClick;
    prefs.valueEntry = Gesture::CtrlCmdClick;
    prefs.resetToggle = false;
    prefs.dragSensitivity = 2.5f;
    prefs.resetNeedsChoice = true;
    prefs.valueEntryNeedsChoice = true;
    prefs.fineKeyNeedsChoice = true;
    prefs.resetGainMatch = false;
    prefs.viewMode = ViewMode::Flat;
    prefs.lighting = Lighting::Day;
    prefs.perspective = 7;
    prefs.frameRate = 120;
    prefs.meterRange = MeterRange::Narrow;

    // The test does not create "sub", so this also requires save to make the parent folder.
    const auto file = sandbox.root().getChildFile ("sub/gestures.txt");
    ASSERT_TRUE (GesturePrefs::save (prefs, file));
    EXPECT_EQ (GesturePrefs::load (file), prefs);
}

TEST (GesturePrefs, OutOfRangeValuesAreWrittenAsTheirFallbacks)
{
    GesturePrefs prefs;
    // Perspective is clamped, 30 becoming the upper limit 12, whereas a frame rate of 90 falls
    // back to 60 because only listed rates are kept.
    prefs.perspective = 30;
    prefs.frameRate = 90;
    prefs.meterRange = static_cast<MeterRange> (9);
    const auto text = GesturePrefs::toText (prefs);
    // The newline on both sides pins the complete line, so "perspective=120" would not match. It
    // also shows that the text in memory uses bare line feeds, unlike the saved file.
    EXPECT_TRUE (text.contains ("\nperspective=12\n"));
    EXPECT_TRUE (text.contains ("\nframe_rate=60\n"));
    EXPECT_TRUE (text.contains ("\nmeter_range=Wide\n"));
}

TEST (GesturePrefs, LoadNormalisesMalformedAndOutOfRangeLines)
{
    using Edit = std::function<void (GesturePrefs&)>;
    // The fields differ in how they treat bad input. A fine amount of 5 is dropped for the default
    // 4, while a sensitivity of 9 is clamped to 4.0 and 0.1 to 0.5. "yes" turns reset_toggle off
    // but leaves reset_gain_match on. When a key is repeated the last line wins, and a bare
    // "reset_toggle" without a value reads as off.
    const struct
    {
        const char* text;
        // An empty edit therefore means that the text must load as if the file held nothing.
        Edit expected; // applied to the defaults
    } cases[] = {
        { "", [] (GesturePrefs&) {} },
        { "fine_amount=5", [] (GesturePrefs&) {} },
        { "fine_amount=8", [] (GesturePrefs& p) { p.fineAmount = 8; } },
        { "fine_amount=two", [] (GesturePrefs&) {} },
        { "drag_sensitivity=9", [] (GesturePrefs& p) { p.dragSensitivity = 4.0f; } },
        { "drag_sensitivity=0.1", [] (GesturePrefs& p) { p.dragSensitivity = 0.5f; } },
        { "drag_sensitivity=2.25", [] (GesturePrefs& p) { p.dragSensitivity = 2.25f; } },
        { "drag_sensitivity=fast", [] (GesturePrefs&) {} },
        { "drag_sensitivity=nan", [] (GesturePrefs&) {} },
        { "perspective=-3", [] (GesturePrefs&) {} },
        { "perspective=40", [] (GesturePrefs& p) { p.perspective = 12; } },
        { "frame_rate=90", [] (GesturePrefs&) {} },
        { "frame_rate=30", [] (GesturePrefs& p) { p.frameRate = 30; } },
        { "frame_rate=120", [] (GesturePrefs& p) { p.frameRate = 120; } },
        { "reset_gain_match=yes", [] (GesturePrefs&) {} },
        { "reset_gain_match=0", [] (GesturePrefs& p) { p.resetGainMatch = false; } },
        { "reset_toggle=yes", [] (GesturePrefs& p) { p.resetToggle = false; } },
        { "reset_needs_choice=1", [] (GesturePrefs& p) { p.resetNeedsChoice = true; } },
        { "meter_range=Close", [] (GesturePrefs& p) { p.meterRange = MeterRange::Close; } },
        { "meter_range=close", [] (GesturePrefs&) {} },
        { "meter_range=Default", [] (GesturePrefs& p) { p.meterRange = MeterRange::Default; } },
        { "fine_key=ctrlcmd", [] (GesturePrefs&) {} },
        { "reset=Shift", [] (GesturePrefs&) {} },
        { "view_mode=Flat\nlighting=Day",
          [] (GesturePrefs& p)
          {
              // Names match by exact case: the lower-case spelling in the next entry leaves both
              // fields at their defaults.
              p.viewMode = ViewMode::Flat;
              p.lighting = Lighting::Day;
          } },
        { "view_mode=flat\nlighting=day", [] (GesturePrefs&) {} },
        { "  frame_rate =  30  ", [] (GesturePrefs& p) { p.frameRate = 30; } },
        { "frame_rate=30\r\nperspective=4\r\n",
          [] (GesturePrefs& p)
          {
              p.frameRate = 30;
              p.perspective = 4;
          } },
        { "frame_rate=30\nframe_rate=120", [] (GesturePrefs& p) { p.frameRate = 120; } },
        { "reset_toggle\nunknown=1\n=3\n# a comment", [] (GesturePrefs& p) { p.resetToggle = false; } },
        // Both gestures equal: reset keeps it, value entry waits for a choice.
        { "reset=DoubleClick\nvalue_entry=DoubleClick",
          [] (GesturePrefs& p)
          {
              p.reset = Gesture::DoubleClick;
              p.valueEntry = Gesture::Unassigned;
              p.valueEntryNeedsChoice = true;
          } },
        // The fine key wins over the reset click that needs its modifier.
        { "fine_key=CtrlCmd\nreset=CtrlCmdClick",
          [] (GesturePrefs& p)
          {
              p.fineKey = FineKey::CtrlCmd;
              p.reset = Gesture::Unassigned;
              p.resetNeedsChoice = true;
          } },
        { "fine_key=AltOption\nvalue_entry=AltOptionClick",
          [] (GesturePrefs& p)
          {
              // The modifier rule covers value entry as well as reset. It needs the same modifier
              // on both sides: the last entry pairs AltOption with CtrlCmdClick and keeps the
              // click.
              p.fineKey = FineKey::AltOption;
              p.valueEntry = Gesture::Unassigned;
              p.valueEntryNeedsChoice = true;
          } },
        // Reset takes value entry's gesture and then loses it to the fine key.
        { "fine_key=CtrlCmd\nreset=CtrlCmdClick\nvalue_entry=CtrlCmdClick",
          [] (GesturePrefs& p)
          {
              p.fineKey = FineKey::CtrlCmd;
              p.reset = Gesture::Unassigned;
              p.valueEntry = Gesture::Unassigned;
              p.resetNeedsChoice = true;
              p.valueEntryNeedsChoice = true;
          } },
        { "reset=Unassigned\nvalue_entry=Unassigned",
          [] (GesturePrefs& p)
          {
              // Two unassigned gestures are equal but do not count as a clash, so neither waits
              // for a choice.
              p.reset = Gesture::Unassigned;
              p.valueEntry = Gesture::Unassigned;
          } },
        { "fine_key=AltOption\nreset=CtrlCmdClick", [] (GesturePrefs& p) { p.fineKey = FineKey::AltOption; } },
    };

    sandbox::TemporaryRoot sandbox;
    for (const auto& c : cases)
    {
        // Starts from fresh defaults for each case, so that one case's edit can't affect the next.
        GesturePrefs expected;
        c.expected (expected);
        EXPECT_EQ (loadText (sandbox.root(), c.text), expected) << "file text: " << c.text;
    }

    EXPECT_EQ (GesturePrefs::load (sandbox.root().getChildFile ("missing.txt")), GesturePrefs());
}

TEST (GesturePrefs, MeterRangeFromText)
{
    // The match is exact, with no trimming or case folding: "close" and " Close" both fall back to
    // Wide, the value a default record holds.
    const std::pair<const char*, MeterRange> cases[] = {
        { "Default", MeterRange::Default }, { "Wide", MeterRange::Wide },     { "Standard", MeterRange::Standard },
        { "Normal", MeterRange::Normal },   { "Narrow", MeterRange::Narrow }, { "Close", MeterRange::Close },
        { "close", MeterRange::Wide },      { "", MeterRange::Wide },         { " Close", MeterRange::Wide },
    };
    for (const auto& [text, range] : cases)
        EXPECT_EQ (qlx::meterRangeFrom (text), range) << text;
}

TEST (GesturePrefs, SkipVariableKeepsTheUserFileUnreadAndUnwritten)
{
    InstalledCopyGuard guard;
    sandbox::TemporaryRoot sandbox;
    // Asked for only after the temporary root exists, as the path depends on it. The ASSERT below
    // ends the test if the path lies elsewhere, before anything is stored there.
    const auto file = GesturePrefs::userFile();
    ASSERT_EQ (file, sandbox.root().getChildFile ("gestures.txt"));

    GesturePrefs changed;
    changed.frameRate = 30;
    changed.lighting = Lighting::Day;

    {
        // Scoped to this block so that the setting is gone before the loop below tries other
        // values.
        sandbox::ScopedEnvironment skip (sandbox::kSkipVariable, "1");
        EXPECT_TRUE (GesturePrefs::skipUserFile());

        // Not written.
        GesturePrefs::storeInstalled (changed);
        EXPECT_EQ (GesturePrefs::current(), changed) << "the installed copy still changes";
        EXPECT_FALSE (file.exists());

        // Not read.
        ASSERT_TRUE (file.replaceWithText ("frame_rate=120\n", false, false, nullptr));
        // The file says 120 and the defaults say 60, so getting the defaults shows that the file
        // was not consulted.
        EXPECT_EQ (GesturePrefs::loadInstalled(), GesturePrefs());
        // Covers overwriting, where the check above covered creating: a write here would replace
        // the 120 with the default text.
        GesturePrefs::storeInstalled (GesturePrefs());
        EXPECT_EQ (file.loadFileAsString(), "frame_rate=120\n");
    }

    // Only the exact text "1" switches the file off. Unset, "true", "0" and even "1" with a
    // trailing space leave it in use.
    for (const std::optional<std::string>& value :
         { std::optional<std::string>(), std::optional<std::string> ("true"), std::optional<std::string> ("0"),
           std::optional<std::string> ("1 ") })
    {
        SCOPED_TRACE (value.value_or ("(unset)"));
        sandbox::ScopedEnvironment skip (sandbox::kSkipVariable, value);
        EXPECT_FALSE (GesturePrefs::skipUserFile());

        // Written anew on each pass, because the store at the end of the previous pass left a
        // frame rate of 30 in the file.
        ASSERT_TRUE (file.replaceWithText ("frame_rate=120\n", false, false, nullptr));
        GesturePrefs expected;
        expected.frameRate = 120;
        EXPECT_EQ (GesturePrefs::loadInstalled(), expected);

        // Here the change must reach both places, the installed copy and the file, in contrast to
        // the skipped case above.
        GesturePrefs::storeInstalled (changed);
        EXPECT_EQ (GesturePrefs::current(), changed);
        EXPECT_EQ (GesturePrefs::load (file), changed);
    }
}
