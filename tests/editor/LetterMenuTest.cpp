#include "EditorMenuFixture.h"

#include "editor/menus/LetterMenu.h"

#include <gtest/gtest.h>

namespace
{
// The compare letters' popup menu, opened with a right-click on a letter of
// the real editor and answered from the keyboard, as a user would.
class LetterMenuTest : public menutest::EditorMenuFixture
{
protected:
    void SetUp() override { openEditor(); }

    juce::TextButton& letter (int index) { return parts().compare[(size_t) index]; }

    void rightClick (int index)
    {
        auto& button = letter (index);
        window->press (button, button.getLocalBounds().getCentre(), juce::ModifierKeys::rightButtonModifier);
        window->release (button, button.getLocalBounds().getCentre());
    }

    // Picks the n-th item (1 = "Select") of the open popup menu with the
    // arrow keys and Return.
    static void pickItem (int item)
    {
        auto* menu = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (menu, nullptr) << "no popup menu is open";
        auto* peer = menu->getPeer();
        ASSERT_NE (peer, nullptr);
        for (int i = 0; i < item; ++i)
            peer->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    }

    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (60); }

    // A sound that differs from every snapshot taken at start-up.
    void changeSound (float driveAmount) { setPlain ("drive.amount_pct", driveAmount); }

    bool holdsCurrentSound (int slot)
    {
        return processor->snapshots[(size_t) slot].isEquivalentTo (processor->tonalTree());
    }
};

TEST_F (LetterMenuTest, CopyToNewFromTheLastLetterWrapsToTheFirstAndSelectsIt)
{
    window->click (letter (4));
    ASSERT_EQ (processor->activeSnapshot, 4);
    changeSound (55.0f);

    rightClick (4);
    settle();
    pickItem (3);
    settle();

    EXPECT_EQ (processor->activeSnapshot, 0);
    EXPECT_TRUE (holdsCurrentSound (0)) << "A holds the sound made on E";
    EXPECT_FLOAT_EQ (plain ("drive.amount_pct"), 55.0f);
}

TEST_F (LetterMenuTest, CopyActiveSoundHereOnTheCurrentLetterStoresOnlyThatLetter)
{
    window->click (letter (1));
    changeSound (40.0f);
    std::vector<juce::ValueTree> before;
    for (const auto& snapshot : processor->snapshots)
        before.push_back (snapshot.createCopy());

    rightClick (1);
    settle();
    pickItem (2);
    settle();

    EXPECT_EQ (processor->activeSnapshot, 1);
    EXPECT_TRUE (holdsCurrentSound (1));
    for (int slot : { 0, 2, 3, 4 })
        EXPECT_TRUE (processor->snapshots[(size_t) slot].isEquivalentTo (before[(size_t) slot])) << "slot " << slot;
}

TEST_F (LetterMenuTest, SelectSwitchesToTheLetter)
{
    rightClick (2);
    settle();
    pickItem (1);
    settle();
    EXPECT_EQ (processor->activeSnapshot, 2);
}

TEST_F (LetterMenuTest, APlainClickOpensNoMenu)
{
    window->click (letter (3));
    settle();
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (processor->activeSnapshot, 3) << "the button's own action";
}

TEST_F (LetterMenuTest, AChoiceThatArrivesAfterTheEditorClosedDoesNothing)
{
    changeSound (70.0f);
    const auto before = state();

    rightClick (0);
    settle();
    pickItem (3); // "Copy to new": its result is delivered on the next message loop turn
    closeEditor();
    settle();

    EXPECT_EQ (state(), before);
    EXPECT_EQ (processor->activeSnapshot, 0);
}
} // namespace
