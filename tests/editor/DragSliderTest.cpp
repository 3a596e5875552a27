/*
 * Drives qlx::DragSlider knobs with synthetic mouse and key events and checks what arrives at the
 * parameter, the host's gesture count or the value-entry call-out. Most tests share a fixture
 * whose knob is attached to a gain parameter: they change the global GesturePrefs, send an event
 * to the knob, then read the gain back through the attachment. The gesture matching, reset toggle,
 * drag distance and arrow steps are tables, with one row per case and expected numbers worked out
 * by hand. Since the preferences are global, each test begins from the defaults the fixture
 * installs and alters just the fields it depends on.
 */
#include "ControlDriving.h"

#include "editor/panels/DragSlider.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace driving;
using qlx::FineKey;
using qlx::Gesture;
using qlx::GesturePrefs;

namespace
{
// A knob on "input.gain_db" (-24 to +12 dB, default 0 dB), set up and attached
// the way the panels do it.
class DragSliderTest : public ::testing::Test
{
protected:
    // The attachment is a member, so it is already connected when this body runs. The body then
    // sets the look, size and bound parameter, and replaces the current preferences with default
    // ones, so that no test depends on what was installed before.
    DragSliderTest()
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // The angles are 1.25 pi and 2.75 pi radians, a sweep of 270 degrees. The last argument
        // makes the knob stop at its ends instead of wrapping round.
        knob.setRotaryParameters (3.9269909858703613f, 8.63938045501709f, true);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setSize (200, 200);
        // The attachment does not fill this in. Without it a knob ignores the reset gesture, as
        // the unbound knob test further down shows.
        knob.boundParameter = &gain;

        auto& prefs = GesturePrefs::current();
        prefs = GesturePrefs();
    }

    // Reads the parameter and not the slider, so an expectation on it also proves that the knob's
    // change went through the attachment.
    float gainDb() const { return gain.convertFrom0to1 (gain.getValue()); }
    void setGainDb (float db) { gain.setValueNotifyingHost (gain.convertTo0to1 (db)); }

    // Declared first, so it is constructed before the constructor body overwrites the preferences
    // and destroyed after the other members.
    PrefsGuard prefsGuard;
    DovraneProcessor processor;
    // The order of these members matters: the parameter belongs to the processor, and the
    // attachment refers to both the processor and the knob. Destruction runs in reverse, so the
    // attachment goes first, while both still exist.
    juce::RangedAudioParameter& gain = *processor.parameters.getParameter ("input.gain_db");
    qlx::DragSlider knob;
    juce::AudioProcessorValueTreeState::SliderAttachment attachment{ processor.parameters, "input.gain_db", knob };
};

// Searches the desktop's top-level components, since a call-out box is not a child of the knob.
// Returns the first one found, or null, which the tests use as proof that no value entry is open.
juce::CallOutBox* openCallOut()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            return box;
    return nullptr;
}

// Walks the components of the open call-out and returns its text editor, or null when there is no
// box or no editor in it. Callers assert on the result before using it.
juce::TextEditor* valueEntryEditor()
{
    juce::TextEditor* found = nullptr;
    if (auto* box = openCallOut())
        forEachComponent (*box,
                          [&found] (juce::Component& c)
                          {
                              if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
                                  found = editor;
                          });
    return found;
}

// Replaces the whole text through key events: everything is selected first, so the first character
// typed overwrites the old value instead of being added to it.
void typeInto (juce::TextEditor& editor, const juce::String& text)
{
    pressKey (editor, 'a', kCommand, 'a'); // select all
    for (auto character : text)
        pressKey (editor, (int) character, 0, character);
}

// One reset gesture against one combination of button and modifiers. The two flags are separate
// because a gesture can match a press, a double click, both or neither: the DoubleClick rows match
// no single press, and the AltOptionClick and CtrlCmdClick rows match no double click.
struct MatchCase
{
    Gesture gesture;
    int mods;
    bool pressMatches;
    bool doubleClickMatches;
    const char* what;
};

// Command is Control on Linux and Windows and a key of its own on macOS; the
// rows hold on every platform.
const MatchCase kMatchCases[] = {
    { Gesture::RightClick, kRight, true, true, "right button" },
    { Gesture::RightClick, kLeft, false, false, "plain left button" },
    { Gesture::RightClick, kLeft | kAlt, false, false, "Alt" },
    { Gesture::DoubleClick, kLeft, false, true, "left button" },
    { Gesture::DoubleClick, kRight, false, true, "right button" },
    { Gesture::AltOptionClick, kLeft | kAlt, true, false, "Alt" },
    { Gesture::AltOptionClick, kRight | kAlt, false, false, "Alt with the right button" },
    { Gesture::AltOptionClick, kLeft, false, false, "no modifier" },
    { Gesture::AltOptionClick, kLeft | kCommand, false, false, "Command" },
    { Gesture::CtrlCmdClick, kLeft | kCommand, true, false, "Command" },
    { Gesture::CtrlCmdClick, kRight | kCommand, false, false, "Command with the right button" },
    { Gesture::CtrlCmdClick, kLeft | kAlt, false, false, "Alt" },
    { Gesture::CtrlCmdClick, kLeft | kCommand | kShift, true, false, "Command and Shift" },
    { Gesture::Unassigned, kRight, false, false, "right button" },
    { Gesture::Unassigned, kLeft | kCommand, false, false, "Command" },
};
} // namespace

TEST_F (DragSliderTest, ResetGestureMatchesPressesAndDoubleClicksByTheirModifiers)
{
    // The gain starts at 6 dB, away from its default of 0 dB, so reading 0 means the gesture
    // matched and reading 6 means it did not.
    for (const auto& c : kMatchCases)
    {
        SCOPED_TRACE (juce::String ("gesture ") + juce::String ((int) c.gesture) + ", " + c.what);
        auto& prefs = GesturePrefs::current();
        prefs.reset = c.gesture;
        // Value entry is unassigned so that a double click cannot open it, and the toggle is off
        // because a second reset could then bring the old value back and look like no match.
        prefs.valueEntry = Gesture::Unassigned;
        prefs.resetToggle = false;

        setGainDb (6.0f);
        click (knob, c.mods);
        EXPECT_NEAR (gainDb(), c.pressMatches ? 0.0f : 6.0f, 1.0e-3f) << "single press";

        // Set again because the press above may already have reset the gain.
        setGainDb (6.0f);
        doubleClickEvent (knob, c.mods);
        EXPECT_NEAR (gainDb(), c.doubleClickMatches ? 0.0f : 6.0f, 1.0e-3f) << "double click";
    }
}

TEST_F (DragSliderTest, ControlOfItsOwnIsARightClickOnlyWhereItIsNotTheCommandKey)
{
    // The modifier constants tell the platforms apart at run time, so both branches are compiled
    // everywhere and one of them runs.
    if (Mods::ctrlModifier == Mods::commandModifier)
    {
        // Linux and Windows: Control-click is the Command click.
        EXPECT_TRUE (qlx::DragSlider::pressMatches (Gesture::CtrlCmdClick, Mods (kLeft | Mods::ctrlModifier)));
        EXPECT_FALSE (qlx::DragSlider::pressMatches (Gesture::RightClick, Mods (kLeft | Mods::ctrlModifier)));
    }
    else
    {
        // macOS: Control-click stands for a right click and spoils the others.
        EXPECT_TRUE (qlx::DragSlider::pressMatches (Gesture::RightClick, Mods (kLeft | Mods::ctrlModifier)));
        EXPECT_FALSE (
            qlx::DragSlider::pressMatches (Gesture::CtrlCmdClick, Mods (kLeft | kCommand | Mods::ctrlModifier)));
        EXPECT_FALSE (
            qlx::DragSlider::pressMatches (Gesture::AltOptionClick, Mods (kLeft | kAlt | Mods::ctrlModifier)));
    }
}

namespace
{
enum class Act
{
    Reset,       // Command-click
    DoubleClick, // a whole double click
    Click,       // an ordinary click that does not move the knob
    Drag,        // an ordinary drag 25 pixels right: +3.6 dB over 250 pixels for 36 dB
};

// The expected gain is the absolute value after the step, not the change it makes.
struct Step
{
    Act act;
    float expectedDb;
};

struct ToggleCase
{
    bool toggle;
    Gesture reset;
    std::vector<Step> steps;
    const char* what;
};

// In the first row the gain starts at 6 dB: a reset gives 0 and the next one restores 6. After a
// click at 0 dB the remembered 6 is gone, so a reset stays at 0. The drag then adds 25 / 250 x 36
// = 3.6 dB, which becomes the value that the last reset brings back.
const ToggleCase kToggleCases[] = {
    { true,
      Gesture::CtrlCmdClick,
      { { Act::Reset, 0.0f },
        { Act::Reset, 6.0f },
        { Act::Reset, 0.0f },
        { Act::Reset, 6.0f },
        { Act::Click, 6.0f },
        { Act::Reset, 0.0f },
        { Act::Click, 0.0f },
        { Act::Reset, 0.0f },
        { Act::Drag, 3.6f },
        { Act::Reset, 0.0f },
        { Act::Reset, 3.6f } },
      "toggle on: alternates; a click or a drag in between starts again from the default" },
    { false,
      Gesture::CtrlCmdClick,
      { { Act::Reset, 0.0f }, { Act::Reset, 0.0f }, { Act::Drag, 3.6f }, { Act::Reset, 0.0f }, { Act::Reset, 0.0f } },
      "toggle off: always the default" },
    { true,
      Gesture::DoubleClick,
      { { Act::DoubleClick, 0.0f },
        { Act::DoubleClick, 6.0f },
        { Act::DoubleClick, 0.0f },
        { Act::Click, 0.0f },
        { Act::DoubleClick, 0.0f },
        { Act::Drag, 3.6f },
        { Act::DoubleClick, 0.0f },
        { Act::DoubleClick, 3.6f } },
      "double-click reset with the toggle: the double click's own presses do not count" },
};
} // namespace

TEST_F (DragSliderTest, ResetToggleSequences)
{
    for (const auto& c : kToggleCases)
    {
        SCOPED_TRACE (c.what);
        auto& prefs = GesturePrefs::current();
        prefs = GesturePrefs();
        prefs.resetToggle = c.toggle;
        prefs.reset = c.reset;
        // The two gestures must differ: when they are equal the reset wins, and value entry would
        // not be told apart from it.
        prefs.valueEntry = c.reset == Gesture::DoubleClick ? Gesture::Unassigned : Gesture::DoubleClick;

        // A fresh knob state for each sequence: an ordinary click clears it.
        setGainDb (6.0f);
        click (knob);

        // The steps build on each other, each starting from the gain and toggle state the previous
        // one left, so one failing step can make the later ones fail too.
        for (std::size_t i = 0; i < c.steps.size(); ++i)
        {
            switch (c.steps[i].act)
            {
                case Act::Reset:
                    click (knob, kLeft | kCommand);
                    break;
                case Act::DoubleClick:
                    doubleClick (knob);
                    break;
                case Act::Click:
                    click (knob);
                    break;
                case Act::Drag:
                    drag (knob, 25.0f, 0.0f);
                    break;
            }
            EXPECT_NEAR (gainDb(), c.steps[i].expectedDb, 2.0e-3f) << "step " << i;
        }
    }
}

TEST_F (DragSliderTest, ADragAndAResetEachShowTheHostOneGesture)
{
    GestureCounter gestures (gain);
    drag (knob, 30.0f, -10.0f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    // 30 pixels right and 10 up, negative because y grows downwards, count as 40 pixels: 36 x 40 /
    // 250 = 5.76 dB above the default of 0 dB.
    EXPECT_NEAR (gainDb(), 36.0f * 40.0f / 250.0f, 2.0e-3f); // right and up both raise the knob

    click (knob, kLeft | kCommand);
    // The counter keeps adding up, so 2 means that the reset contributed exactly one begin and one
    // end of its own.
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_EQ (gestures.ends, 2);
    EXPECT_NEAR (gainDb(), 0.0f, 1.0e-4f);
}

// Sends the press, move and release one by one, because the drag has to follow a press that the
// reset has already used. If it still counted, 80 pixels would raise the gain by 80 / 250 x 36 =
// 11.52 dB instead of leaving it at 0.
TEST_F (DragSliderTest, APressTakenByTheResetDoesNotDragAfterwards)
{
    setGainDb (6.0f);
    const auto at = centreOf (knob);
    knob.mouseDown (mouseEvent (knob, at, kLeft | kCommand, 1, at));
    knob.mouseDrag (mouseEvent (knob, at + juce::Point<float> (80.0f, 0.0f), kLeft | kCommand, 1, at, true));
    knob.mouseUp (mouseEvent (knob, at + juce::Point<float> (80.0f, 0.0f), kCommand, 1, at, true));
    EXPECT_NEAR (gainDb(), 0.0f, 1.0e-4f);
}

namespace
{
struct DistanceCase
{
    FineKey fineKey;
    int fineAmount;
    float sensitivity;
    int mods;
    double expectedPixels; // by hand: 250 x sensitivity (125 below 0.5, at most 1000) x fine factor
    const char* what;
};

// The sensitivity is limited before the fine factor applies: 4 gives 1000 pixels, times 16 is
// 16000, while 6 stays at 1000 and 0.4 at 125. A fine key works when it is the sole modifier; with
// a second one held the distance falls back to the ordinary 250.
const DistanceCase kDistanceCases[] = {
    { FineKey::Shift, 4, 1.0f, kLeft, 250.0, "no fine key" },
    { FineKey::Shift, 4, 1.0f, kLeft | kShift, 1000.0, "Shift" },
    { FineKey::Shift, 4, 1.0f, kLeft | kShift | kCommand, 250.0, "Shift with Command" },
    { FineKey::Shift, 4, 1.0f, kLeft | kShift | kAlt, 250.0, "Shift with Alt" },
    { FineKey::AltOption, 8, 1.0f, kLeft | kAlt, 2000.0, "Alt" },
    { FineKey::AltOption, 8, 1.0f, kLeft | kAlt | kShift, 250.0, "Alt with Shift" },
    { FineKey::AltOption, 8, 1.0f, kLeft | kAlt | kCommand, 250.0, "Alt with Command" },
    { FineKey::AltOption, 8, 1.0f, kLeft | kShift, 250.0, "Shift when Alt is the fine key" },
    { FineKey::CtrlCmd, 2, 1.0f, kLeft | kCommand, 500.0, "Command" },
    { FineKey::CtrlCmd, 2, 1.0f, kLeft | kCommand | kShift, 250.0, "Command with Shift" },
    { FineKey::CtrlCmd, 2, 1.0f, kLeft | kCommand | kAlt, 250.0, "Command with Alt" },
    { FineKey::Shift, 16, 4.0f, kLeft | kShift, 16000.0, "sensitivity 4, fine 16" },
    { FineKey::Shift, 2, 0.5f, kLeft | kShift, 250.0, "sensitivity 0.5, fine 2" },
    { FineKey::Shift, 4, 2.5f, kLeft, 625.0, "sensitivity 2.5" },
    { FineKey::Shift, 4, 0.4f, kLeft, 125.0, "sensitivity below 0.5" },
    { FineKey::Shift, 4, 6.0f, kLeft, 1000.0, "sensitivity above 4" },
};
} // namespace

TEST_F (DragSliderTest, DragDistanceForTheWholeRangeFollowsTheFineKeyTable)
{
    for (const auto& c : kDistanceCases)
    {
        SCOPED_TRACE (c.what);
        auto& prefs = GesturePrefs::current();
        prefs.fineKey = c.fineKey;
        prefs.fineAmount = c.fineAmount;
        prefs.dragSensitivity = c.sensitivity;
        prefs.reset = Gesture::RightClick; // keep every modifier press an ordinary press
        prefs.valueEntry = Gesture::Unassigned;

        // A quarter of the range leaves room for the largest move in the table, 50 / 125 = 0.4,
        // which ends at 0.65. Reaching the end stop would make the measured distance too long.
        gain.setValueNotifyingHost (0.25f);
        drag (knob, 50.0f, 0.0f, c.mods);
        const double moved = knob.valueToProportionOfLength (knob.getValue()) - 0.25;
        // Guards the division below. As an assertion it also ends the test, so the rows after a
        // knob that did not move are not tried.
        ASSERT_GT (moved, 0.0);
        // Scales the move up to the whole range: 50 pixels that move the knob by 0.2 mean 250
        // pixels. The tolerance is 0.1 % of the expected distance, as the rows run from 125 to
        // 16000 pixels.
        EXPECT_NEAR (50.0 / moved, c.expectedPixels, c.expectedPixels * 1.0e-3);
    }
}

namespace
{
// The expected step is signed and relative to the starting gain. Zero means that the key press
// does nothing at all, which is different from falling back to the standard 0.36 dB step.
struct ArrowCase
{
    FineKey fineKey;
    int fineAmount;
    int key;
    int mods;
    float expectedStepDb; // by hand on a 36 dB range
    const char* what;
};

// A fine step is 1 % of the 36 dB range divided by the fine amount: 0.36 / 4 = 0.09 dB for Alt and
// 0.36 / 16 = 0.0225 dB for Command.
const ArrowCase kArrowCases[] = {
    { FineKey::Shift, 8, juce::KeyPress::upKey, kShift, 0.045f, "Shift up: 36 x 0.01 / 8" },
    { FineKey::Shift, 8, juce::KeyPress::leftKey, kShift, -0.045f, "Shift left" },
    { FineKey::Shift, 8, juce::KeyPress::upKey, 0, 0.36f, "up alone: the standard step, 1 % of the range" },
    { FineKey::Shift, 8, juce::KeyPress::upKey, kShift | kAlt, 0.0f, "Shift with Alt is no fine step" },
    { FineKey::AltOption, 4, juce::KeyPress::downKey, kAlt, -0.09f, "Alt down" },
    { FineKey::CtrlCmd, 16, juce::KeyPress::rightKey, kCommand, 0.0225f, "Command right" },
    { FineKey::CtrlCmd, 16, juce::KeyPress::rightKey, kCommand | kShift, 0.0f, "Command with Shift" },
};
} // namespace

TEST_F (DragSliderTest, FineArrowStepsReachTheParameter)
{
    for (const auto& c : kArrowCases)
    {
        SCOPED_TRACE (c.what);
        auto& prefs = GesturePrefs::current();
        prefs.fineKey = c.fineKey;
        prefs.fineAmount = c.fineAmount;

        // 1 dB lies well inside the range, so steps in both directions have room.
        setGainDb (1.0f);
        pressKey (knob, c.key, c.mods);
        settle();
        EXPECT_NEAR (gainDb() - 1.0f, c.expectedStepDb, 2.0e-4f);
    }
}

// Goes through value entry twice on a knob of its own: opened by a double click and committed with
// Return, then opened by a direct call and abandoned with Escape.
TEST_F (DragSliderTest, ValueEntryCommitsWithReturnAndLeavesTheValueOnEscape)
{
    auto& frequency = *processor.parameters.getParameter ("low.freq_hz");
    qlx::DragSlider knobWithoutBox;
    knobWithoutBox.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knobWithoutBox.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knobWithoutBox.setSize (120, 120);
    knobWithoutBox.boundParameter = &frequency;
    juce::AudioProcessorValueTreeState::SliderAttachment frequencyAttachment (processor.parameters, "low.freq_hz",
                                                                              knobWithoutBox);
    frequency.setValueNotifyingHost (0.0f); // 20 Hz
    GestureCounter gestures (frequency);

    doubleClick (knobWithoutBox); // value entry is a double click by default
    auto* entry = valueEntryEditor();
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getText(), "20.0 Hz");
    EXPECT_EQ (entry->getWidth(), 120);
    EXPECT_EQ (entry->getHeight(), 24);

    // Clearing the counts here lets the checks below see the commit alone, which must reach the
    // host as one complete gesture.
    gestures.begins = gestures.ends = 0; // the double click's own presses
    // The unit is part of the check: 0.15 kHz has to arrive as 150 Hz, not as 0.15.
    typeInto (*entry, "0.15 kHz");
    pressKey (*entry, juce::KeyPress::returnKey);
    settle (100);
    EXPECT_NEAR (frequency.convertFrom0to1 (frequency.getValue()), 150.0f, 0.01f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (openCallOut(), nullptr);

    knobWithoutBox.openValueEntry();
    // Looked up again because the earlier pointer belonged to the first box, which has closed.
    entry = valueEntryEditor();
    ASSERT_NE (entry, nullptr);
    typeInto (*entry, "50");
    pressKey (*entry, juce::KeyPress::escapeKey);
    settle (100);
    // Still the 150 Hz committed before, although 50 had been typed when Escape was pressed.
    EXPECT_NEAR (frequency.convertFrom0to1 (frequency.getValue()), 150.0f, 0.01f);
    EXPECT_EQ (openCallOut(), nullptr);
}

// Value entry is still assigned to the double click here, so the text box is what keeps the
// call-out from opening. The gain is set away from its default so that an unwanted reset would
// show as well.
TEST_F (DragSliderTest, AKnobWithATextBoxLeavesTheDoubleClickToJuce)
{
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 104, 18);
    setGainDb (6.0f);
    doubleClick (knob);
    settle();
    EXPECT_EQ (openCallOut(), nullptr);
    EXPECT_NEAR (gainDb(), 6.0f, 1.0e-3f);
}

// With one gesture assigned to both actions the reset takes it: the gain returns to its default
// and no call-out opens.
TEST_F (DragSliderTest, EqualResetAndValueEntryGesturesReset)
{
    auto& prefs = GesturePrefs::current();
    prefs.reset = Gesture::CtrlCmdClick;
    prefs.valueEntry = Gesture::CtrlCmdClick;
    setGainDb (6.0f);
    click (knob, kLeft | kCommand);
    settle();
    EXPECT_NEAR (gainDb(), 0.0f, 1.0e-4f);
    EXPECT_EQ (openCallOut(), nullptr);
}

// This knob has neither a bound parameter nor an attachment, so its own value is checked instead
// of a gain.
TEST_F (DragSliderTest, AnUnboundKnobIgnoresTheResetButStillDragsAndTakesValueEntry)
{
    qlx::DragSlider loose;
    loose.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    loose.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    loose.setRange (0.0, 10.0);
    loose.setValue (4.0);
    loose.setSize (100, 100);

    click (loose, kLeft | kCommand);
    EXPECT_DOUBLE_EQ (loose.getValue(), 4.0);
    drag (loose, 25.0f, 0.0f);
    // 25 of 250 pixels is a tenth of the range of 10, so the value goes from 4 to 5.
    EXPECT_NEAR (loose.getValue(), 5.0, 1.0e-9);

    // With equal gestures a bound knob would reset. Here there is nothing to reset to, so the same
    // click has to open the value entry.
    GesturePrefs::current().valueEntry = Gesture::CtrlCmdClick;
    GesturePrefs::current().reset = Gesture::CtrlCmdClick;
    click (loose, kLeft | kCommand);
    auto* entry = valueEntryEditor();
    ASSERT_NE (entry, nullptr);
    pressKey (*entry, juce::KeyPress::escapeKey);
    settle (100);
    EXPECT_EQ (openCallOut(), nullptr);
}

// The inner scope destroys the knob while its call-out is still open. The box must then close by
// itself, which is checked after settle() has run.
TEST_F (DragSliderTest, ClosingTheKnobWithTheValueEntryOpenLeavesNothingBehind)
{
    {
        qlx::DragSlider doomed;
        doomed.setRange (0.0, 1.0);
        doomed.setSize (80, 80);
        doomed.openValueEntry();
        ASSERT_NE (openCallOut(), nullptr);
    }
    settle (100);
    EXPECT_EQ (openCallOut(), nullptr);
}
