/*
 * Opens the preset menu in a whole editor and checks its rows, the ways it closes, and what
 * clicks, arrow keys, Next and Previous do. Rows are compared as text, with # before a header and
 * brackets around a greyed-out row. Tests that need factory presets call useFactoryFiles before
 * openEditor, because the files are written and listed when the editor comes up. The last test
 * adds so many user presets that entry positions run into the numbers used for actions.
 */
#include "EditorMenuFixture.h"

#include <gtest/gtest.h>

namespace
{
class PresetMenu : public menutest::EditorMenuFixture
{
};

// The rows that close the list whatever presets come before them. Save is in brackets because the
// tests that compare against this have no user file current.
const std::vector<std::string> kActionRows{ "# Folder",
                                            "Previous",
                                            "Next",
                                            "Open Preset...",
                                            "Save As...",
                                            "(Save)",
                                            "Save Current As Default",
                                            "Show Preset Folder",
                                            "Refresh Preset List",
                                            "Copy to Clipboard",
                                            "Paste from Clipboard" };

// Takes the rows by value, so the copy can be extended and returned.
std::vector<std::string> withActions (std::vector<std::string> rows)
{
    rows.insert (rows.end(), kActionRows.begin(), kActionRows.end());
    return rows;
}

TEST_F (PresetMenu, OnAnEmptyRootTheFactoryPresetsAreWrittenAndListedByGroup)
{
    useFactoryFiles();
    openEditor();
    clickPresetButton();

    // The start entries come first, then the groups in alphabetical order with their presets
    // sorted by name.
    const auto expected = withActions ({
        "# Start",     "Reset to Start", "Clean Reference",               //
        "# Bass",      "Pick Click",     "Round Finger",    "Sub Anchor", //
        "# Drums",     "Hat Air",        "Kick Weight",     "Live Kit",        "Room Slam",      "Shell Lift",
        "Snare Snap",
        "Tom Thump",                                                                        //
        "# Guitars",   "Amp Bark",       "Nylon Shade",     "Open Strum",                   //
        "# Keys",      "Lid Up",         "Pad Drift",       "Pluck Point",     "Reed Honk", //
        "# Mix",       "Bright Tame",    "Chorus Side",     "Even Sheen",      "Forward Centre", "Mud Cut",
        "Narrow Band", "Side Whisper",   "Small Smile",     "Soft Saturation", //
        "# Vocals",    "Chest Tone",     "Close Words",     "Raspy Lift",      "Soft Lead",      "Stack Width",
        "Vocal Lane", //
    });
    EXPECT_EQ (rowTexts(), expected);
    // 3 start rows, 6 group headers, 32 presets and 11 action rows make 52 rows, or 1248 pixels.
    EXPECT_EQ (parts().presetList.getHeight(), 24 * (int) expected.size());
    EXPECT_TRUE (root.root().getChildFile ("Factory/Guitars/Amp Bark.qlxdovranepreset").existsAsFile());
    EXPECT_TRUE (parts().presetViewport.isVisible());
}

TEST_F (PresetMenu, WithTheSkipVariableAndNoFilesOnlyTheStartEntriesAndActions)
{
    openEditor();
    clickPresetButton();

    EXPECT_EQ (rowTexts(), withActions ({ "# Start", "Reset to Start", "Clean Reference" }));
    EXPECT_FALSE (root.root().getChildFile ("Factory").exists()) << "no factory files written";
}

TEST_F (PresetMenu, PresetButtonShadeAndEscapeCloseTheMenu)
{
    openEditor();

    clickPresetButton();
    ASSERT_TRUE (menuOpen());
    clickPresetButton();
    EXPECT_FALSE (menuOpen()) << "PRESET toggles";
    EXPECT_FALSE (parts().presetViewport.isVisible());

    clickPresetButton();
    // Five pixels from the lower left corner, where the list does not cover the shade.
    window->click (parts().presetShade, { 5, parts().presetShade.getHeight() - 5 });
    EXPECT_FALSE (menuOpen()) << "a click beside the list";

    clickPresetButton();
    // The key below is sent to the window and reaches the list only through its focus.
    ASSERT_TRUE (parts().presetList.hasKeyboardFocus (false)) << "the open list takes the keys";
    EXPECT_TRUE (window->key (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (menuOpen()) << "Escape";
}

TEST_F (PresetMenu, ArrowKeysMoveTheHighlightAndReturnChooses)
{
    // Without factory files there are 14 rows: headers at 0 and 3, the greyed-out Save at 8 and
    // "Paste from Clipboard" at 13. The key counts below depend on this layout.
    openEditor();
    clickPresetButton();
    auto& list = parts().presetList;
    const auto pressed = [this] (int key) { return window->key (juce::KeyPress (key)); };

    EXPECT_TRUE (pressed (juce::KeyPress::downKey));
    EXPECT_EQ (list.highlightedRow(), rowIndex ("Reset to Start")) << "the first entry, past the header";
    pressed (juce::KeyPress::downKey);
    EXPECT_EQ (list.highlightedRow(), rowIndex ("Clean Reference"));
    pressed (juce::KeyPress::downKey);
    EXPECT_EQ (list.highlightedRow(), rowIndex ("Previous")) << "over the \"Folder\" header";

    // Up from the top wraps to the last row; the greyed-out Save is passed over.
    pressed (juce::KeyPress::upKey);
    // From "Previous" at row 4 the three presses go to 2, 1 and then 13.
    pressed (juce::KeyPress::upKey);
    pressed (juce::KeyPress::upKey);
    EXPECT_EQ (list.highlightedRow(), rowIndex ("Paste from Clipboard"));
    // The steps are 12, 11, 10, 9 and 7, with row 8 passed over.
    for (int i = 0; i < 5; ++i)
        pressed (juce::KeyPress::upKey);
    EXPECT_EQ (list.highlightedRow(), rowIndex ("Save As...")) << "Save is greyed out";

    // Down past Save, through the other actions and over the end to the top.
    for (int i = 0; i < 7; ++i)
        pressed (juce::KeyPress::downKey);
    // From row 7 the seven presses went to 9, 10, 11, 12, 13, 1 and 2.
    ASSERT_EQ (list.highlightedRow(), rowIndex ("Clean Reference"));
    EXPECT_TRUE (pressed (juce::KeyPress::returnKey));
    EXPECT_FALSE (menuOpen());
    EXPECT_EQ (shownName(), "Clean Reference");
    // The choice also sets the program that the host sees: the second start entry is program 1.
    EXPECT_EQ (processor->getCurrentProgram(), 1);
}

TEST_F (PresetMenu, ClickingAHeaderOrADisabledRowDoesNothing)
{
    openEditor();
    clickPresetButton();
    const auto before = state();

    window->click (parts().presetList, { 30, 12 }); // "Start"
    choose ("Save");
    // A click that chooses nothing leaves the menu open, whereas a real choice closes it.
    EXPECT_TRUE (menuOpen());
    EXPECT_EQ (state(), before);
    EXPECT_TRUE (desktop.messages.empty());
}

TEST_F (PresetMenu, NextAndPreviousRunThroughTheWholeListAndWrap)
{
    useFactoryFiles();
    openEditor();

    // Picks the action by its row text and returns the name shown afterwards, so a chain of steps
    // reads as a path through the list. The position carries over from one call to the next.
    const auto step = [this] (const char* action)
    {
        choose (action);
        return shownName().toStdString();
    };

    // A fresh editor has no current entry, so Next takes the first one instead of moving past it.
    EXPECT_EQ (step ("Next"), "Reset to Start") << "from a fresh editor";
    EXPECT_EQ (step ("Previous"), "Vocal Lane") << "backwards over the start";
    EXPECT_EQ (step ("Previous"), "Stack Width");
    EXPECT_EQ (step ("Next"), "Vocal Lane");
    EXPECT_EQ (step ("Next"), "Reset to Start") << "forwards over the end";
    EXPECT_EQ (step ("Next"), "Clean Reference");
    // The step from the start entries into the first group passes over its header.
    EXPECT_EQ (step ("Next"), "Pick Click");
}

TEST_F (PresetMenu, PreviousFromAFreshEditorAppliesTheLastEntry)
{
    useFactoryFiles();
    openEditor();
    // With nothing current there is no entry to step back from, so the last one is taken.
    choose ("Previous");
    EXPECT_EQ (shownName(), "Vocal Lane");
    EXPECT_FALSE (menuOpen());
}

TEST_F (PresetMenu, ChoosingAFactoryPresetLoadsIt)
{
    useFactoryFiles();
    openEditor();
    choose ("Amp Bark");

    EXPECT_EQ (shownName(), "Amp Bark");
    EXPECT_EQ (processor->presetName, "Amp Bark");
    // Values of the preset, as published with it.
    EXPECT_FLOAT_EQ (plain ("drive.amount_pct"), 28.0f);
    EXPECT_FLOAT_EQ (plain ("mid.freq_hz"), 1750.0f);
    EXPECT_FLOAT_EQ (plain ("variation.channel"), 16.0f);
    // The current file and the factory flag are set along with the values; Save depends on both.
    EXPECT_EQ (parts().currentPresetFile, root.root().getChildFile ("Factory/Guitars/Amp Bark.qlxdovranepreset"));
    EXPECT_TRUE (parts().currentIsFactory);
}

// However many presets there are, the action rows keep doing their actions,
// and every preset row still loads its own preset.
TEST_F (PresetMenu, NoNumberOfPresetsShadowsAnAction)
{
    // Padding to four digits makes the order by name equal the order by number, and the gain runs
    // from -10 to 9, so a neighbour loaded by mistake shows in the value.
    for (int i = 0; i < 1012; ++i)
        writeUserPreset ("P" + juce::String (i).paddedLeft ('0', 4), "P" + juce::String (i).paddedLeft ('0', 4),
                         (double) (i % 20) - 10.0);
    openEditor();
    clickPresetButton();
    // 1012 files plus the two start entries; no factory files are written here, which keeps the
    // count exact.
    ASSERT_EQ (parts().presetChoices.size(), 1014u);

    choose ("Next");
    EXPECT_EQ (shownName(), "Reset to Start") << "Next, not the 1012th entry";

    choose ("P1009"); // the entry at index 1011, the first whose plain index passes the action ids
    EXPECT_EQ (shownName(), "P1009");
    EXPECT_FLOAT_EQ (plain ("input.gain_db"), -1.0f); // 1009 % 20 - 10
    // The start entries take indices 0 and 1, so P1009 sits at 2 + 1009.
    EXPECT_EQ (parts().currentChoice, 1011);

    choose ("Open Preset...");
    EXPECT_TRUE (desktop.dialogOpen()) << "the open dialog, not the entry at index 1012";
    EXPECT_EQ (shownName(), "P1009");
}
} // namespace
