/*
 * Drives the preset menu's file commands from the row a user picks to the effect on disk, on the
 * clipboard, in the processor and in the messages. A test usually puts preset files in place,
 * opens the editor, chooses rows by their text and, where a command asks for a path, answers the
 * pending file dialog through the fake desktop. Refusals and notices pile up in the desktop's
 * message list, so comparing the whole list also shows that nothing extra was reported. Failed
 * writes are provoked by putting a folder where a file should go, or a file where a folder should
 * go.
 */
#include "EditorMenuFixture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
using Icon = qlx::PlatformDialogs::Icon;
using Message = menutest::FakeDesktop::Message;

// The two write failures share icon and text and differ only in the title, so comparing whole
// messages also shows which command reported the failure.
const Message kNotWrittenDefault{ Icon::warning, "Default Preset", "The preset could not be written." };
const Message kNotWrittenSave{ Icon::warning, "Save Preset", "The preset could not be written." };
// A refused preset: what was refused on the first line, why on the second.
Message notPresetText (const char* reason)
{
    // The reason is appended after a line break, so a test that expects one reason fails if the
    // text is refused for another.
    return { Icon::warning, "Preset", std::string ("That text is not a Dovrane preset.\n") + reason };
}

Message notPresetFile (const char* reason)
{
    return { Icon::warning, "Preset", std::string ("That file is not a valid Dovrane preset.\n") + reason };
}
const Message kDefaultSet{ Icon::info, "Default Preset",
                           "A new instance can open this preset. An opened project still recalls its own state." };

// Adds to the menu fixture what the file commands need: a way to make writes fail, shortcuts for
// reading presets back, and a probe for the Save row.
class PresetFileActions : public menutest::EditorMenuFixture
{
protected:
    // Turns a path into a folder that cannot be replaced by a file: writes
    // to it fail, whoever runs the test.
    static void blockWithFolder (const juce::File& path)
    {
        // Whatever is at the path goes first, since a file there would stop the folder from being
        // made. The child "keep" then leaves the folder non-empty, so it cannot simply be removed
        // to make room for a file. A failed assertion here leaves only this helper, not the
        // calling test.
        path.deleteRecursively();
        ASSERT_TRUE (path.getChildFile ("keep").create().wasOk());
    }

    qlx::PresetReadResult readFile (const juce::File& file) { return qlx::readPresetFile (file); }

    // Values are stored by parameter index, so the id is turned into an index first. Check the
    // read status before relying on the result.
    static double value (const qlx::PresetReadResult& read, const char* id)
    {
        return read.document.values[(size_t) qlx::parameterIndex (id)];
    }

    // The pointer is a text file that names the default preset by its path relative to the root,
    // with forward slashes, for example "User/Mine.qlxdovranepreset".
    juce::File defaultPointer() { return root.root().getChildFile ("default.txt"); }

    // The preset button toggles the menu. One that is already open is closed first, so the row is
    // read from a freshly opened menu; the last click closes it again, leaving the next step a
    // closed menu.
    bool saveEnabled()
    {
        if (menuOpen())
            clickPresetButton();
        clickPresetButton();
        const bool enabled = rowEnabled ("Save");
        clickPresetButton();
        return enabled;
    }
};

// "Save" is offered only for a user file that is current.
enum class Before
{
    startEntry,
    paste,
    factoryPreset,
    userFile,
    saveAs,
};

struct SaveCase
{
    const char* name;
    Before before;
    bool enabled;

    // Lets GoogleTest print a failing parameter by its name instead of dumping the bytes of the
    // struct.
    friend std::ostream& operator<< (std::ostream& out, const SaveCase& c) { return out << c.name; }
};

class SaveEnablement : public PresetFileActions, public ::testing::WithParamInterface<SaveCase>
{
};

// Each case ends in a different kind of current preset. Where Save must be off, another preset is
// loaded first, so the last step has to replace what was current rather than just find the initial
// state.
TEST_P (SaveEnablement, SaveIsOfferedOnlyForACurrentUserFile)
{
    useFactoryFiles();
    writeUserPreset ("Mine", "Mine", 2.0);
    openEditor();

    switch (GetParam().before)
    {
        case Before::startEntry:
            choose ("Amp Bark");
            choose ("Clean Reference");
            break;
        case Before::paste:
            // Loading the user file first would enable Save; the paste must take that away,
            // although the pasted preset carries the group "User" as well.
            choose ("Mine");
            desktop.clipboard = processor->exportPreset ("Pasted", "User");
            choose ("Paste from Clipboard");
            break;
        case Before::factoryPreset:
            choose ("Mine");
            choose ("Amp Bark");
            break;
        case Before::userFile:
            choose ("Mine");
            break;
        case Before::saveAs:
            choose ("Save As...");
            desktop.answer (userFile ("Saved"));
            break;
    }
    // Without this, a step that was refused could leave Save disabled and let the case pass for
    // the wrong reason.
    EXPECT_TRUE (desktop.messages.empty());
    EXPECT_EQ (saveEnabled(), GetParam().enabled);
}

// The case names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores and needs each to be unique.
INSTANTIATE_TEST_SUITE_P (Cases, SaveEnablement,
                          ::testing::Values (SaveCase{ "AfterAStartEntry", Before::startEntry, false },
                                             SaveCase{ "AfterAPaste", Before::paste, false },
                                             SaveCase{ "AfterAFactoryPreset", Before::factoryPreset, false },
                                             SaveCase{ "AfterAUserFile", Before::userFile, true },
                                             SaveCase{ "AfterSaveAs", Before::saveAs, true }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (PresetFileActions, SaveOverwritesTheCurrentUserFileAndReportsAFailedWrite)
{
    const auto file = writeUserPreset ("Mine", "Mine", 2.0);
    openEditor();
    choose ("Mine");
    // The file holds 2.0, so reading back 5.0 proves that Save wrote the edited value.
    setPlain ("input.gain_db", 5.0f);

    choose ("Save");
    const auto saved = readFile (file);
    ASSERT_EQ (saved.status, qlx::PresetStatus::ok);
    EXPECT_EQ (saved.document.name, "Mine");
    EXPECT_EQ (saved.document.group, "User");
    EXPECT_DOUBLE_EQ (value (saved, "input.gain_db"), 5.0);
    EXPECT_TRUE (desktop.messages.empty());

    // The file turns into something that cannot be replaced while the menu is open.
    clickPresetButton();
    // The menu was opened while the file was still good, so Save could still be chosen; the
    // failure then has to show up in the write itself.
    blockWithFolder (file);
    choose ("Save");
    EXPECT_EQ (desktop.messages, (std::vector<Message>{ kNotWrittenSave }));
}

TEST_F (PresetFileActions, DefaultFromAFactoryPresetSavesAUserCopyThatNewInstancesOpen)
{
    useFactoryFiles();
    openEditor();
    choose ("Amp Bark");
    choose ("Save Current As Default");

    const auto copy = userFile ("Amp Bark");
    ASSERT_TRUE (copy.existsAsFile());
    EXPECT_EQ (readFile (copy).document.group, "User");
    EXPECT_EQ (parts().currentPresetFile, copy);
    EXPECT_FALSE (parts().currentIsFactory);
    EXPECT_EQ (shownName(), "Amp Bark");
    EXPECT_EQ (defaultPointer().loadFileAsString(), "User/Amp Bark.qlxdovranepreset");
    EXPECT_EQ (desktop.messages, (std::vector<Message>{ kDefaultSet }));
    EXPECT_TRUE (saveEnabled());

    // A second processor, made without an editor, has to find the preset through the pointer
    // alone. The two parameter values show that the sound was loaded and not just the name.
    DovraneProcessor next;
    EXPECT_EQ (next.presetName, "Amp Bark");
    EXPECT_FLOAT_EQ (next.parameters.getRawParameterValue ("drive.amount_pct")->load(), 28.0f);
    EXPECT_FLOAT_EQ (next.parameters.getRawParameterValue ("mid.freq_hz")->load(), 1750.0f);
}

TEST_F (PresetFileActions, DefaultFromACurrentUserFileKeepsItAsItIsOnDisk)
{
    const auto file = writeUserPreset ("Mine", "Mine", 2.0);
    const auto before = file.loadFileAsString();
    openEditor();
    choose ("Mine");
    // The edit differs from the 2.0 on disk, so a command that rewrote the file would change its
    // text and fail the comparison below.
    setPlain ("input.gain_db", -7.0f); // not saved

    choose ("Save Current As Default");
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (defaultPointer().loadFileAsString(), "User/Mine.qlxdovranepreset");
    EXPECT_EQ (desktop.messages, (std::vector<Message>{ kDefaultSet }));
}

TEST_F (PresetFileActions, DefaultThatCannotBeWrittenSaysSoAndLeavesThePointer)
{
    // The user folder cannot be made: nothing is saved, the pointer stays away.
    defaultPointer().replaceWithText ("User/Old.qlxdovranepreset");
    // A plain file named "User" takes the place of the folder, so the copy has nowhere to go. The
    // old pointer must survive, because it is compared with its earlier text afterwards.
    root.root().getChildFile ("User").replaceWithText ("not a folder");
    openEditor();
    choose ("Save Current As Default");

    EXPECT_EQ (desktop.messages, (std::vector<Message>{ kNotWrittenDefault }));
    EXPECT_EQ (defaultPointer().loadFileAsString(), "User/Old.qlxdovranepreset");
    EXPECT_EQ (shownName(), "Initial");
    EXPECT_EQ (parts().currentPresetFile, juce::File());
}

TEST_F (PresetFileActions, APointerThatCannotBeWrittenIsNotAnnouncedAsSet)
{
    writeUserPreset ("Mine", "Mine", 2.0);
    // Only the pointer is blocked here; the preset file is intact. The command must therefore
    // report the failed pointer write and not the success notice.
    blockWithFolder (defaultPointer());
    openEditor();
    choose ("Mine");
    choose ("Save Current As Default");

    EXPECT_EQ (desktop.messages, (std::vector<Message>{ kNotWrittenDefault }));
    EXPECT_TRUE (defaultPointer().isDirectory());
}

TEST_F (PresetFileActions, CopyCarriesTheGroupAndPasteLoadsWithoutAFile)
{
    useFactoryFiles();
    writeUserPreset ("Mine", "Mine", 2.0);
    openEditor();

    choose ("Amp Bark");
    choose ("Copy to Clipboard");
    const auto copied = qlx::readPreset (desktop.clipboard);
    ASSERT_EQ (copied.status, qlx::PresetStatus::ok);
    EXPECT_EQ (copied.document.name, "Amp Bark");
    EXPECT_EQ (copied.document.group, "Factory");

    choose ("Mine");
    choose ("Copy to Clipboard");
    EXPECT_EQ (qlx::readPreset (desktop.clipboard).document.group, "User");

    choose ("Reset to Start");
    // The clipboard holds "Mine" by now, so the factory document read earlier is written back. The
    // reset before it makes sure the drive value of 28 comes from the paste. The text still says
    // "Factory", yet the result counts as neither a file nor a factory preset.
    desktop.clipboard = qlx::writePreset (copied.document);
    choose ("Paste from Clipboard");
    EXPECT_EQ (shownName(), "Amp Bark");
    EXPECT_EQ (parts().currentPresetFile, juce::File());
    EXPECT_FALSE (parts().currentIsFactory);
    EXPECT_FLOAT_EQ (plain ("drive.amount_pct"), 28.0f);
    EXPECT_TRUE (desktop.messages.empty());
}

TEST_F (PresetFileActions, PastingTextThatIsNotAPresetChangesNothing)
{
    openEditor();
    choose ("Clean Reference");
    const auto before = state();

    // Each text with the reason the refusal gives.
    const std::pair<const char*, const char*> cases[] = {
        { "", "Missing or empty." },
        { "hello", "Not well-formed, or not shaped like a preset." },
        { "{ \"product\": \"someone else\" }", "A preset of another product." },
    };
    std::vector<Message> expected;
    for (const auto& [text, reason] : cases)
    {
        desktop.clipboard = text;
        choose ("Paste from Clipboard");
        EXPECT_EQ (state(), before) << text;
        EXPECT_EQ (shownName(), "Clean Reference");
        // Messages are not cleared between texts, so the expected list grows by one per refusal
        // and the final comparison checks their number and order too.
        expected.push_back (notPresetText (reason));
    }
    EXPECT_EQ (desktop.messages, expected);
}

TEST_F (PresetFileActions, SaveAsNamesThePresetAfterTheFileAndAddsTheExtension)
{
    openEditor();
    choose ("Save As...");
    ASSERT_TRUE (desktop.lastRequest.has_value());
    EXPECT_TRUE (desktop.lastRequest->save);
    EXPECT_EQ (desktop.lastRequest->title, "Save Dovrane preset");
    EXPECT_EQ (desktop.lastRequest->initial, userFile ("Initial"));
    EXPECT_EQ (desktop.lastRequest->pattern, "*.qlxdovranepreset");
    EXPECT_TRUE (root.root().getChildFile ("User").isDirectory()) << "the dialog starts in the user folder";

    // The answer has no extension, and the saved file must gain one. The preset takes its name
    // from the file, so "Initial" becomes "My Take" in the file, the display and the processor.
    desktop.answer (root.root().getChildFile ("User/My Take"));
    const auto saved = userFile ("My Take");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (readFile (saved).document.name, "My Take");
    EXPECT_EQ (readFile (saved).document.group, "User");
    EXPECT_EQ (shownName(), "My Take");
    EXPECT_EQ (processor->presetName, "My Take");
    EXPECT_EQ (parts().currentPresetFile, saved);

    // Another extension is replaced.
    choose ("Save As...");
    EXPECT_EQ (desktop.lastRequest->initial, userFile ("My Take"));
    desktop.answer (root.root().getChildFile ("User/Take.txt"));
    EXPECT_TRUE (userFile ("Take").existsAsFile());
    EXPECT_FALSE (root.root().getChildFile ("User/Take.txt").exists());
    EXPECT_TRUE (desktop.messages.empty());
}

TEST_F (PresetFileActions, SaveAsThatCannotWriteSaysSo)
{
    openEditor();
    choose ("Save As...");
    const auto blocked = userFile ("Blocked");
    // The path is blocked while the dialog is already open, so the error can only come from the
    // write after the answer. The shown name must stay, as nothing was saved under the new one.
    blockWithFolder (blocked);
    desktop.answer (blocked);

    EXPECT_EQ (desktop.messages, (std::vector<Message>{ kNotWrittenSave }));
    EXPECT_EQ (shownName(), "Initial");
}

TEST_F (PresetFileActions, ACancelledDialogOrOneFinishedAfterTheEditorClosedDoesNothing)
{
    openEditor();
    choose ("Save As...");
    // An empty file stands for a cancelled dialog.
    desktop.answer ({});
    choose ("Open Preset...");
    desktop.answer ({});
    EXPECT_EQ (shownName(), "Initial");

    choose ("Save As...");
    closeEditor();
    // Taken after the editor closed, so the comparison covers only what the late answer does. The
    // request outlives the editor, and answering it must neither write the file nor rename the
    // preset.
    const auto before = state();
    desktop.answer (userFile ("Late"));
    EXPECT_FALSE (userFile ("Late").exists());
    EXPECT_EQ (processor->presetName, "Initial");
    EXPECT_EQ (state(), before);
    EXPECT_TRUE (desktop.messages.empty());
}

TEST_F (PresetFileActions, OpenLoadsAPresetFileAndRefusesAnythingElse)
{
    useFactoryFiles();
    const auto mine = writeUserPreset ("Mine", "Mine", 2.0);
    const auto junk = root.root().getChildFile ("User/Junk.qlxdovranepreset");
    junk.replaceWithText ("this is no preset");
    // This file is well-formed but holds a gain of 99, so it must be refused for its range, while
    // the junk file is refused for its shape.
    const auto tooLoud = writeUserPreset ("Too Loud", "Too Loud", 99.0);
    openEditor();

    choose ("Open Preset...");
    EXPECT_FALSE (desktop.lastRequest->save);
    EXPECT_EQ (desktop.lastRequest->title, "Open Dovrane preset");
    EXPECT_EQ (desktop.lastRequest->initial, root.root().getChildFile ("User"));
    const auto before = state();
    desktop.answer (junk);
    choose ("Open Preset...");
    desktop.answer (tooLoud);
    EXPECT_EQ (desktop.messages,
               (std::vector<Message>{ notPresetFile ("Not well-formed, or not shaped like a preset."),
                                      notPresetFile ("Holds a value outside its parameter's range or steps.") }));
    EXPECT_EQ (state(), before);
    EXPECT_EQ (shownName(), "Initial");

    choose ("Open Preset...");
    desktop.answer (mine);
    EXPECT_EQ (shownName(), "Mine");
    EXPECT_FLOAT_EQ (plain ("input.gain_db"), 2.0f);
    EXPECT_TRUE (saveEnabled());

    choose ("Open Preset...");
    // Opening through the dialog must not turn a factory file into a user file: its place under
    // the factory folder decides, and Save stays off.
    desktop.answer (root.root().getChildFile ("Factory/Bass/Sub Anchor.qlxdovranepreset"));
    EXPECT_EQ (shownName(), "Sub Anchor");
    EXPECT_TRUE (parts().currentIsFactory) << "a file under the factory folder";
    EXPECT_FALSE (saveEnabled());
}

TEST_F (PresetFileActions, RefreshAndShowFolderRecoverTheFactoryFilesEvenWhenSkipped)
{
    openEditor();
    choose ("Refresh Preset List");
    EXPECT_EQ (desktop.messages,
               (std::vector<Message>{
                   { Icon::info, "Presets", "32 original presets and your user preset files are in the list." } }));
    EXPECT_TRUE (root.root().getChildFile ("Factory/Vocals/Vocal Lane.qlxdovranepreset").existsAsFile());

    // Removing the whole tree again means the file checked below can only exist if showing the
    // folder wrote the factory presets anew, independently of the refresh above.
    root.root().getChildFile ("Factory").deleteRecursively();
    choose ("Show Preset Folder");
    EXPECT_EQ (desktop.revealed, (std::vector<juce::File>{ root.root() }));
    EXPECT_TRUE (root.root().getChildFile ("Factory/Bass/Pick Click.qlxdovranepreset").existsAsFile());
}
} // namespace
