/*
 * Drives the gesture settings panel with key presses and clicks, then checks what lands in the
 * installed GesturePrefs copy. The fixture starts from default preferences with the panel showing
 * them; table cases act on a control or two and compare the stored fields with an expected copy.
 * Clashes between the fine key and the two gestures have their own table, which also covers the
 * notes. Other tests cover showing values, the saved file, row places, text room and titles, and
 * the last one opens the panel in its dialog. GesturePrefs::current() is shared state, so the
 * table loops reset it per case.
 */
#include "ControlDriving.h"

#include "editor/Fonts.h"
#include "editor/look/RackLookAndFeel.h"
#include "editor/settings/GestureSettings.h"
#include "presets/PresetLibrary.h"
#include "sandbox/Sandbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace driving;
using qlx::FineKey;
using qlx::Gesture;
using qlx::GesturePrefs;

namespace
{
// Chooses an item the way a keyboard user does: arrow keys on the box, one
// press per item, then the box's asynchronous change arrives.
void choose (juce::ComboBox& box, int index)
{
    // The index must be one the box has, since the loops end only when the selection equals it. A
    // box with nothing selected reports -1, so it is stepped down to the first item too.
    while (box.getSelectedItemIndex() < index)
        pressKey (box, juce::KeyPress::downKey);
    // At most one of the two loops presses a key. A box already resting on the index gets no
    // press, so no change follows from it.
    while (box.getSelectedItemIndex() > index)
        pressKey (box, juce::KeyPress::upKey);
    // Waiting only after the last press matters: going from item 4 to item 0 crosses Double-click,
    // which value entry may hold, and the cases below expect value entry to keep it.
    settle();
}

// The modifier keys as the platform's keyboard names them.
#if JUCE_MAC
const char* const kAltKey = "Option";
const char* const kCommandKey = "Command";
#else
// The items keep their indices on both platforms and only their texts differ. The case names and
// index notes below say Option and Command for either one.
const char* const kAltKey = "Alt";
const char* const kCommandKey = "Ctrl";
#endif

// Gives each test a panel already laid out and filled with default preferences, with the writing
// of the user's file switched off.
class GestureSettingsTest : public ::testing::Test
{
protected:
    GestureSettingsTest()
    {
        // The members exist before this body runs, so the guard is already in place when the
        // installed copy is overwritten.
        GesturePrefs::current() = GesturePrefs();
        panel.setSize (440, 760);
        // Changing the installed copy does not move the controls by itself; show brings the panel
        // in line with it.
        panel.show (GesturePrefs::current());
    }

    // Declared first, so it is built before the panel and destroyed after it.
    PrefsGuard prefsGuard;
    // With this variable at 1 a change stays in memory and gestures.txt is not written. The file
    // test lifts it for a few lines.
    sandbox::ScopedEnvironment noFile{ sandbox::kSkipVariable, std::string ("1") };
    qlx::GestureSettings panel;
};

// The fields a test compares, with names for the failure message.
void expectSame (const GesturePrefs& actual, const GesturePrefs& expected)
{
    // The fields are compared one by one, so a new GesturePrefs field needs a line here; without
    // it, a control that wrongly wrote that field would pass unnoticed.
    EXPECT_EQ (actual.fineKey, expected.fineKey);
    EXPECT_EQ (actual.fineAmount, expected.fineAmount);
    EXPECT_EQ (actual.reset, expected.reset);
    EXPECT_EQ (actual.valueEntry, expected.valueEntry);
    EXPECT_EQ (actual.resetToggle, expected.resetToggle);
    // The slider steps in doubles, so one step up from 1.0 may differ from the literal 1.1f in the
    // last digits.
    EXPECT_NEAR (actual.dragSensitivity, expected.dragSensitivity, 1.0e-6f);
    EXPECT_EQ (actual.resetNeedsChoice, expected.resetNeedsChoice);
    EXPECT_EQ (actual.valueEntryNeedsChoice, expected.valueEntryNeedsChoice);
    EXPECT_EQ (actual.fineKeyNeedsChoice, expected.fineKeyNeedsChoice);
    EXPECT_EQ (actual.resetGainMatch, expected.resetGainMatch);
    EXPECT_EQ (actual.viewMode, expected.viewMode);
    EXPECT_EQ (actual.lighting, expected.lighting);
    EXPECT_EQ (actual.perspective, expected.perspective);
    EXPECT_EQ (actual.frameRate, expected.frameRate);
    EXPECT_EQ (actual.meterRange, expected.meterRange);
}

// One control, one action and the one field it should change, starting from default preferences.
struct StoreCase
{
    const char* what;
    std::function<void (qlx::GestureSettings&)> act;
    // Applied to a fresh GesturePrefs, so what it leaves alone must still hold its default after
    // the action.
    std::function<void (GesturePrefs&)> expectedChange;
};

// Each action has to move away from the default, or the case would pass with a dead control. The
// meter range called Default does so too: a fresh GesturePrefs holds Wide. The slider and toggle
// cases are relative, one step or one click, so 1.1 is right only from a start at 1.0.
const std::vector<StoreCase> kStoreCases = {
    { "fine amount 16", [] (auto& p) { choose (p.fineAmount, 3); }, [] (auto& e) { e.fineAmount = 16; } },
    { "fine amount 2", [] (auto& p) { choose (p.fineAmount, 0); }, [] (auto& e) { e.fineAmount = 2; } },
    { "drag sensitivity up one step", [] (auto& p) { pressKey (p.dragSensitivity, juce::KeyPress::upKey); },
      [] (auto& e) { e.dragSensitivity = 1.1f; } },
    { "reset toggle off", [] (auto& p) { click (p.resetToggle); }, [] (auto& e) { e.resetToggle = false; } },
    { "reset gain match off", [] (auto& p) { click (p.resetGainMatch); }, [] (auto& e) { e.resetGainMatch = false; } },
    { "flat view", [] (auto& p) { choose (p.view, 1); }, [] (auto& e) { e.viewMode = qlx::ViewMode::Flat; } },
    { "day lighting", [] (auto& p) { choose (p.lighting, 1); }, [] (auto& e) { e.lighting = qlx::Lighting::Day; } },
    { "perspective 1", [] (auto& p) { pressKey (p.perspective, juce::KeyPress::rightKey); },
      [] (auto& e) { e.perspective = 1; } },
    { "frame rate 30", [] (auto& p) { choose (p.frameRate, 0); }, [] (auto& e) { e.frameRate = 30; } },
    { "frame rate 120", [] (auto& p) { choose (p.frameRate, 2); }, [] (auto& e) { e.frameRate = 120; } },
    { "meter range Close", [] (auto& p) { choose (p.meterRange, 5); },
      [] (auto& e) { e.meterRange = qlx::MeterRange::Close; } },
    { "meter range Default", [] (auto& p) { choose (p.meterRange, 0); },
      [] (auto& e) { e.meterRange = qlx::MeterRange::Default; } },
};
} // namespace

TEST_F (GestureSettingsTest, EachPlainControlStoresItsFieldAndNothingElse)
{
    for (const auto& c : kStoreCases)
    {
        SCOPED_TRACE (c.what);
        // Both the stored copy and the controls go back to defaults. Were only the copy reset, a
        // toggle clicked off by one case would still be off on screen for the next.
        GesturePrefs::current() = GesturePrefs();
        panel.show (GesturePrefs::current());

        GesturePrefs expected;
        c.expectedChange (expected);
        c.act (panel);
        // Comes after the action has settled, and compares the untouched fields as well as the
        // changed one.
        expectSame (GesturePrefs::current(), expected);
    }
}

namespace
{
// One clash between the fine key, reset and value entry: the state before, the action, the state
// after, and the note expected at each of the three rows. An empty note means that the row shows
// none.
struct GestureCase
{
    const char* what;
    // Edits default preferences, in which the fine key is Shift, reset is Command-click and value
    // entry is Double-click. An empty start keeps these.
    std::function<void (GesturePrefs&)> start;
    std::function<void (qlx::GestureSettings&)> act;
    std::function<void (GesturePrefs&)> expectedChange; // applied to the start
    const char* fineKeyNote;
    const char* resetNote;
    const char* valueEntryNote;
};

// The row that loses its setting carries the note. A fine key that loses falls back to Shift,
// which no gesture in the list uses, while a gesture that loses becomes Unassigned. The texts must
// match the panel's wording exactly.
constexpr const char* kFineKeyMoved = "Fine key moved. Choose the key you want.";
constexpr const char* kResetTaken = "Reset has no gesture. The last change took it.";
constexpr const char* kValueEntryTaken = "Value entry has no gesture. The last change took it.";

// Item indices: fine key Shift 0, Option 1, Command 2; gestures Right-click 0,
// Double-click 1, Option-click 2, Command-click 3, Unassigned 4.
const std::vector<GestureCase> kGestureCases = {
    { "reset takes value entry's gesture", [] (auto&) {}, [] (auto& p) { choose (p.reset, 1); },
      [] (auto& e)
      {
          // Value entry held Double-click by default, and one gesture cannot serve two actions, so
          // the newer choice keeps it.
          e.reset = Gesture::DoubleClick;
          e.valueEntry = Gesture::Unassigned;
          e.valueEntryNeedsChoice = true;
      },
      "", "", kValueEntryTaken },
    { "reset needs the fine key's modifier: the fine key goes back to Shift",
      [] (auto& s)
      {
          // Reset is moved off its default Command-click first, so that the start holds no clash
          // with a Command fine key.
          s.fineKey = FineKey::CtrlCmd;
          s.reset = Gesture::RightClick;
      },
      [] (auto& p) { choose (p.reset, 3); },
      [] (auto& e)
      {
          // Command held during a click cannot mean both fine and reset. The gesture was chosen
          // last, so the fine key gives way; value entry keeps its Double-click although the box
          // passed over that item.
          e.reset = Gesture::CtrlCmdClick;
          e.fineKey = FineKey::Shift;
          e.fineKeyNeedsChoice = true;
      },
      kFineKeyMoved, "", "" },
    { "a fine key against the reset gesture unassigns reset", [] (auto&) {}, [] (auto& p) { choose (p.fineKey, 2); },
      [] (auto& e)
      {
          // The same clash from the other side: now the fine key was chosen last, so reset gives
          // way.
          e.fineKey = FineKey::CtrlCmd;
          e.reset = Gesture::Unassigned;
          e.resetNeedsChoice = true;
      },
      "", kResetTaken, "" },
    { "a fine key against the value-entry gesture unassigns value entry",
      [] (auto& s) { s.valueEntry = Gesture::AltOptionClick; }, [] (auto& p) { choose (p.fineKey, 1); },
      [] (auto& e)
      {
          e.fineKey = FineKey::AltOption;
          e.valueEntry = Gesture::Unassigned;
          e.valueEntryNeedsChoice = true;
      },
      "", "", kValueEntryTaken },
    { "value entry takes reset's gesture", [] (auto&) {}, [] (auto& p) { choose (p.valueEntry, 3); },
      [] (auto& e)
      {
          e.valueEntry = Gesture::CtrlCmdClick;
          e.reset = Gesture::Unassigned;
          e.resetNeedsChoice = true;
      },
      "", kResetTaken, "" },
    { "value entry needs the fine key's modifier", [] (auto& s) { s.fineKey = FineKey::AltOption; },
      [] (auto& p) { choose (p.valueEntry, 2); },
      [] (auto& e)
      {
          e.valueEntry = Gesture::AltOptionClick;
          e.fineKey = FineKey::Shift;
          e.fineKeyNeedsChoice = true;
      },
      kFineKeyMoved, "", "" },
    { "choosing Unassigned takes nothing from others", [] (auto&) {}, [] (auto& p) { choose (p.reset, 4); },
      [] (auto& e) { e.reset = Gesture::Unassigned; }, "", "", "" },
    { "a new choice clears its own note",
      [] (auto& s)
      {
          // As if an earlier clash had taken the gesture: Unassigned with the flag set. Choosing
          // Unassigned by hand, in the case above, leaves the flag clear.
          s.reset = Gesture::Unassigned;
          s.resetNeedsChoice = true;
      },
      [] (auto& p) { choose (p.reset, 0); },
      [] (auto& e)
      {
          e.reset = Gesture::RightClick;
          e.resetNeedsChoice = false;
      },
      "", "", "" },
    { "the last change wins: Command-click moves the fine key, Command then unassigns reset",
      [] (auto& s)
      {
          // Command as fine key and Right-click as reset do not clash, so what follows comes from
          // the two choices alone.
          s.fineKey = FineKey::CtrlCmd;
          s.reset = Gesture::RightClick;
      },
      [] (auto& p)
      {
          // This moves the fine key to Shift and sets its flag. The next choice then has a real
          // step to make, from Shift to Command; in the other order the fine key box would already
          // be on Command and get no key press.
          choose (p.reset, 3);
          choose (p.fineKey, 2);
      },
      [] (auto& e)
      {
          // The fine key's flag is not set here, because choosing Command again must clear the one
          // raised a moment before.
          e.fineKey = FineKey::CtrlCmd;
          e.reset = Gesture::Unassigned;
          e.resetNeedsChoice = true;
      },
      "", kResetTaken, "" },
};
} // namespace

TEST_F (GestureSettingsTest, GestureChoicesResolveTheirConflictsAndSaySo)
{
    for (const auto& c : kGestureCases)
    {
        SCOPED_TRACE (c.what);
        GesturePrefs start;
        c.start (start);
        // The panel is only shown the start values, which stores nothing, so the installed copy
        // has to be set separately or the comparison would begin from the previous case.
        GesturePrefs::current() = start;
        panel.show (start);

        // Starts from the case's own start and not from defaults, so fields the start had changed
        // are expected to survive.
        auto expected = start;
        c.expectedChange (expected);
        c.act (panel);
        expectSame (GesturePrefs::current(), expected);
        EXPECT_EQ (panel.fineKeyNote.getText(), c.fineKeyNote);
        EXPECT_EQ (panel.resetNote.getText(), c.resetNote);
        EXPECT_EQ (panel.valueEntryNote.getText(), c.valueEntryNote);
        // The casts tie item order to enumerator order: Shift is 0 in both, Command 2. Reordering
        // one without the other breaks these checks. They also prove that the losing row's box was
        // refreshed, not just its stored field.
        EXPECT_EQ (panel.fineKey.getSelectedItemIndex(), (int) expected.fineKey);
        EXPECT_EQ (panel.reset.getSelectedItemIndex(), (int) expected.reset);
        EXPECT_EQ (panel.valueEntry.getSelectedItemIndex(), (int) expected.valueEntry);
    }
}

TEST_F (GestureSettingsTest, ShowFillsEveryControlWithoutStoringAnything)
{
    // Each value set below differs from its default, so a control that show forgot to fill is
    // caught.
    GesturePrefs shown;
    shown.fineKey = FineKey::AltOption;
    shown.fineAmount = 8;
    shown.reset = Gesture::RightClick;
    shown.valueEntry = Gesture::Unassigned;
    shown.valueEntryNeedsChoice = true;
    shown.resetToggle = false;
    shown.dragSensitivity = 2.5f;
    shown.resetGainMatch = false;
    shown.viewMode = qlx::ViewMode::Flat;
    shown.lighting = qlx::Lighting::Day;
    shown.perspective = 7;
    shown.frameRate = 120;
    shown.meterRange = qlx::MeterRange::Narrow;

    panel.show (shown);
    // Box changes arrive asynchronously, so a change that show had set off by mistake would reach
    // the store only here, before the comparison.
    settle();
    expectSame (GesturePrefs::current(), GesturePrefs());

    EXPECT_EQ (panel.fineKey.getText(), kAltKey);
    EXPECT_EQ (panel.fineAmount.getText(), "8");
    EXPECT_EQ (panel.reset.getText(), "Right-click");
    EXPECT_EQ (panel.valueEntry.getText(), "Unassigned");
    EXPECT_EQ (panel.view.getText(), "Flat");
    EXPECT_EQ (panel.lighting.getText(), "Day");
    EXPECT_EQ (panel.frameRate.getText(), "120");
    EXPECT_EQ (panel.meterRange.getText(), "Narrow");
    EXPECT_DOUBLE_EQ (panel.dragSensitivity.getValue(), 2.5);
    EXPECT_DOUBLE_EQ (panel.perspective.getValue(), 7.0);
    EXPECT_FALSE (panel.resetToggle.getToggleState());
    EXPECT_FALSE (panel.resetGainMatch.getToggleState());
    // The notes follow the stored flags, so a clash from an earlier session is still explained
    // when the panel is shown again.
    EXPECT_EQ (panel.valueEntryNote.getText(), kValueEntryTaken);
    EXPECT_EQ (panel.resetNote.getText(), "");

    // Values outside the lists show the defaults' items.
    shown.fineAmount = 5;
    // Neither 5 nor 90 is an item; the boxes must fall back to 4 and 60 and not stay on the 8 and
    // 120 shown before.
    shown.frameRate = 90;
    panel.show (shown);
    EXPECT_EQ (panel.fineAmount.getText(), "4");
    EXPECT_EQ (panel.frameRate.getText(), "60");
}

TEST_F (GestureSettingsTest, KeysAreNamedAsThePlatformNamesThem)
{
    const juce::StringArray expected{ "Right-click", "Double-click", juce::String (kAltKey) + "-click",
                                      juce::String (kCommandKey) + "-click", "Unassigned" };
    // Reset and value entry offer the same list in the same order, which lets one set of item
    // indices serve both.
    for (auto* box : { &panel.reset, &panel.valueEntry })
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ (box->getItemText (i), expected[i]) << box->getTitle();
    EXPECT_EQ (panel.fineKey.getItemText (1), kAltKey);
    EXPECT_EQ (panel.fineKey.getItemText (2), kCommandKey);
}

TEST_F (GestureSettingsTest, AChangeWritesTheWholeFileUnlessTheUserFileIsSkipped)
{
    const auto file = qlx::PresetLibrary::applicationRoot().getChildFile ("gestures.txt");
    // A file left by an earlier run would make the first check below fail.
    file.deleteFile();

    choose (panel.frameRate, 2);
    EXPECT_FALSE (file.exists()) << "QLX_SKIP_USER_DEFAULT=1 keeps the file unwritten";
    // Skipping the file does not skip the change itself: the installed copy is updated either way.
    EXPECT_EQ (GesturePrefs::current().frameRate, 120);

    {
        // Passing no value where the fixture passed 1 lifts the skip, for this block only.
        sandbox::ScopedEnvironment writeFile (sandbox::kSkipVariable, std::nullopt);
        choose (panel.frameRate, 0);
        choose (panel.reset, 1); // takes value entry's double click
    }
    // Stops here when nothing was written, as comparing the text would then only repeat the
    // failure.
    ASSERT_TRUE (file.existsAsFile());
    // The file holds all fields, one key=value line each with CRLF ends, flags as 0 or 1 and the
    // sensitivity with two decimals. The frame rate of 30 comes from the first change and the
    // reset line from the second, so the later write must carry the earlier change along. Value
    // entry lost its gesture to reset, hence Unassigned and its flag at 1.
    EXPECT_EQ (file.loadFileAsString(), "fine_key=Shift\r\n"
                                        "fine_amount=4\r\n"
                                        "reset=DoubleClick\r\n"
                                        "value_entry=Unassigned\r\n"
                                        "reset_toggle=1\r\n"
                                        "drag_sensitivity=1.00\r\n"
                                        "reset_needs_choice=0\r\n"
                                        "value_entry_needs_choice=1\r\n"
                                        "fine_key_needs_choice=0\r\n"
                                        "reset_gain_match=1\r\n"
                                        "view_mode=Realism\r\n"
                                        "lighting=Dusk\r\n"
                                        "perspective=0\r\n"
                                        "frame_rate=30\r\n"
                                        "meter_range=Wide\r\n");
    file.deleteFile();
}

namespace
{
using Bounds = juce::Rectangle<int>;

// One control of the panel, picked by its member.
template <auto member>
juce::Component& pick (qlx::GestureSettings& panel)
{
    // Boxes, sliders, toggles and notes have different types. Returning the common base gives each
    // instantiation the same signature, so their addresses fit one table column.
    return panel.*member;
}

// A control and the bounds it must have inside the panel at two panel sizes.
struct RowCase
{
    juce::Component& (*control) (qlx::GestureSettings&);
    Bounds at440x760;
    Bounds at300x200; // every step and height cut to what is left
};

// Across, controls start at 170 and end 16 short of the panel: 170 + 254 = 424 = 440 - 16, and 170
// + 114 = 284 = 300 - 16. Down, the short panel cuts at its full height: value entry starts at 194
// and keeps 200 - 194 = 6 of its 28 pixels, and later rows sit at 200 with height 0, never
// negative.
const RowCase kRows[] = {
    { &pick<&qlx::GestureSettings::fineKey>, { 170, 16, 254, 28 }, { 170, 16, 114, 28 } },
    { &pick<&qlx::GestureSettings::fineKeyNote>, { 16, 44, 408, 18 }, { 16, 44, 268, 18 } },
    { &pick<&qlx::GestureSettings::fineAmount>, { 170, 62, 254, 28 }, { 170, 62, 114, 28 } },
    { &pick<&qlx::GestureSettings::dragSensitivity>, { 170, 98, 254, 28 }, { 170, 98, 114, 28 } },
    { &pick<&qlx::GestureSettings::reset>, { 170, 148, 254, 28 }, { 170, 148, 114, 28 } },
    { &pick<&qlx::GestureSettings::resetNote>, { 16, 176, 408, 18 }, { 16, 176, 268, 18 } },
    { &pick<&qlx::GestureSettings::valueEntry>, { 170, 194, 254, 28 }, { 170, 194, 114, 6 } },
    { &pick<&qlx::GestureSettings::valueEntryNote>, { 16, 222, 408, 18 }, { 16, 200, 268, 0 } },
    { &pick<&qlx::GestureSettings::resetToggle>, { 16, 244, 408, 28 }, { 16, 200, 268, 0 } },
    { &pick<&qlx::GestureSettings::resetGainMatch>, { 16, 276, 408, 28 }, { 16, 200, 268, 0 } },
    { &pick<&qlx::GestureSettings::view>, { 170, 312, 254, 28 }, { 170, 200, 114, 0 } },
    { &pick<&qlx::GestureSettings::lighting>, { 170, 348, 254, 28 }, { 170, 200, 114, 0 } },
    { &pick<&qlx::GestureSettings::perspective>, { 170, 384, 254, 28 }, { 170, 200, 114, 0 } },
    { &pick<&qlx::GestureSettings::frameRate>, { 170, 420, 254, 28 }, { 170, 200, 114, 0 } },
    { &pick<&qlx::GestureSettings::meterRange>, { 170, 456, 254, 28 }, { 170, 200, 114, 0 } },
};
} // namespace

TEST_F (GestureSettingsTest, RowsSitAtTheirPlacesAndAreCutInAShortPanel)
{
    // The fixture has already given the panel its 440 x 760 size.
    for (const auto& row : kRows)
        EXPECT_EQ (row.control (panel).getBounds(), row.at440x760) << row.control (panel).getTitle();

    // JUCE lays the children out within setSize, so the new bounds can be read at once.
    panel.setSize (300, 200);
    for (const auto& row : kRows)
        EXPECT_EQ (row.control (panel).getBounds(), row.at300x200) << row.control (panel).getTitle();
}

// In the dialog's look, every choice of every box is whole in the box's text
// area, every toggle's text beside its tick, and each slider keeps a track
// wider than its text box.
TEST_F (GestureSettingsTest, EveryOptionTextIsWholeAndEverySliderHasATrack)
{
    RackLookAndFeel look;
    panel.setLookAndFeel (&look);
    // Setting a look leaves the panel's size alone, so the layout is run by hand to place things
    // for the new look.
    panel.resized();

    for (auto* box : { &panel.fineKey, &panel.fineAmount, &panel.reset, &panel.valueEntry, &panel.view, &panel.lighting,
                       &panel.frameRate, &panel.meterRange })
    {
        // JUCE's combo box keeps its text label as a private child, so it is found by type among
        // the children.
        juce::Label* text = nullptr;
        for (auto* child : box->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                text = label;
        ASSERT_NE (text, nullptr);
        const auto font = look.getComboBoxFont (*box);
        // The label's border is not available to the text, so it comes off the width.
        const int room = text->getWidth() - text->getBorderSize().getLeftAndRight();
        // Measures all items, not just the selected one, since a longer one may be chosen later.
        for (int i = 0; i < box->getNumItems(); ++i)
            EXPECT_LE (qlx::textWidth (font, box->getItemText (i)), (float) room)
                << box->getTitle() << ": " << box->getItemText (i);
    }

    for (auto* toggle : { &panel.resetToggle, &panel.resetGainMatch })
    {
        // The rack look draws toggles as JUCE's base look does: the tick box,
        // then the text in the rest.
        const float fontSize = juce::jmin (15.0f, (float) toggle->getHeight() * 0.75f);
        // For a toggle 408 x 28, 28 * 0.75 = 21 is above the cap, so the font is 15 high. The tick
        // takes about 16 pixels and 12 more come off, leaving some 380 for the text.
        const int room = toggle->getWidth() - juce::roundToInt (fontSize * 1.1f) - 12;
        EXPECT_LE (qlx::textWidth (qlx::makeFont (fontSize), toggle->getButtonText()), (float) room)
            << toggle->getButtonText();
    }

    // The track must be at least three times as wide as the text box: with a box of 48 in a slider
    // of 254, 206 remain against the 144 needed.
    for (auto* slider : { &panel.dragSensitivity, &panel.perspective })
        EXPECT_GE (slider->getWidth() - slider->getTextBoxWidth(), 3 * slider->getTextBoxWidth()) << slider->getTitle();
    // The look is local and goes before the panel, which belongs to the fixture, so the panel must
    // let go of it first.
    panel.setLookAndFeel (nullptr);
}

TEST_F (GestureSettingsTest, EveryFocusableControlHasItsAccessibleTitle)
{
    // The order is that of the panel's children, boxes, sliders, then toggles, and not that of the
    // rows on screen.
    const juce::StringArray expected{ "Fine key",
                                      "Fine amount",
                                      "Reset",
                                      "Value entry",
                                      "View",
                                      "Lighting",
                                      "Frame rate",
                                      "Meter range",
                                      "Drag sensitivity",
                                      "Perspective",
                                      "Second reset restores the previous value",
                                      "Reset gain match when a preset loads" };
    juce::StringArray found;
    // Looks at direct children only. The focus test leaves out the notes, while a focusable
    // control without a title would add an empty entry and fail the comparison.
    for (auto* child : panel.getChildren())
        if (child->getWantsKeyboardFocus())
            found.add (child->getTitle());
    EXPECT_EQ (found.joinIntoString ("|"), expected.joinIntoString ("|"));
    EXPECT_EQ (panel.resetToggle.getButtonText(), "Second reset restores the previous value");
    EXPECT_EQ (panel.dragSensitivity.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_EQ (panel.dragSensitivity.getTextBoxWidth(), 48);
    EXPECT_EQ (panel.perspective.getTextBoxHeight(), 20);
}

TEST (SettingsDialog, OpensTheSettingsPanelAndClosesWithItsOwner)
{
    PrefsGuard prefsGuard;
    // Held by pointer so that it can be destroyed before the test ends, while the editor object
    // still exists.
    auto look = std::make_unique<juce::LookAndFeel_V4>();
    juce::Component editor;
    editor.setSize (600, 400);
    editor.addToDesktop (0);

    // Becomes null when the window is deleted. It lives outside the inner block so that it can be
    // asked after the dialog has gone.
    juce::Component::SafePointer<juce::DialogWindow> window;
    {
        qlx::SettingsDialog dialog;
        dialog.open (editor, *look);
        ASSERT_TRUE (dialog.isOpen());
        window = dialog.window();
        EXPECT_EQ (window->getName(), "Settings");
        EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff14181c));
        EXPECT_FALSE (window->isResizable());
        EXPECT_TRUE (window->isUsingNativeTitleBar());
        auto* panel = dynamic_cast<qlx::GestureSettings*> (window->getContentComponent());
        ASSERT_NE (panel, nullptr);
        // Compares addresses: the panel must use the very look passed to open, not another of the
        // same type.
        EXPECT_EQ (&panel->getLookAndFeel(), look.get());

        // A change made in the dialog reaches the installed copy that every
        // editor reads on its next tick.
        choose (panel->frameRate, 0);
        EXPECT_EQ (qlx::GesturePrefs::current().frameRate, 30);

        // The help text follows the last row with no blank space above it
        // and ends the panel: the rows of its grey ink lie within 24 pixels
        // below the meter range box and above the height the panel asks for.
        {
            juce::Image image (juce::Image::RGB, panel->getWidth(), panel->getHeight(), true,
                               juce::SoftwareImageType());
            juce::Graphics g (image);
            // Calls the panel's own paint without its children, so the bright pixels found below
            // cannot come from a control.
            panel->paint (g);
            int first = -1, last = -1;
            // Scans from the bottom of the last row down. The window's background has 0x1c = 28 as
            // its highest channel, a brightness of about 0.11, so the limit of 0.4 separates ink
            // from ground.
            for (int y = panel->meterRange.getBottom(); y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (image.getPixelAt (x, y).getBrightness() > 0.4f)
                    {
                        // The first row with ink is kept once found, while the last moves down
                        // with each further one.
                        first = first < 0 ? y : first;
                        last = y;
                        // One bright pixel is enough for a row; this leaves the loop over x and
                        // goes on with the next row.
                        break;
                    }
            // Must stop the test: with first still at -1 the difference in the next check would be
            // negative and pass.
            ASSERT_GE (first, 0) << "no help text";
            EXPECT_LE (first - panel->meterRange.getBottom(), 24);
            EXPECT_LE (qlx::GestureSettings::naturalHeight() - last, 24) << "the dialog asks for no more";
        }

        dialog.open (editor, *look); // a second SETTINGS click keeps the one dialog
        EXPECT_EQ (dialog.window(), window.getComponent());
    }
    EXPECT_EQ (window.getComponent(), nullptr) << "the dialog closes with its owner";

    // The editor and its look go; nothing left behind may touch them.
    look.reset();
    editor.removeFromDesktop();
    // Gives messages still queued by the closed dialog time to run now that the look is gone and
    // the editor is off the desktop.
    settle (100);
}
