// Opening and closing the editor: while audio runs, and while one of its
// asynchronous windows (value entry, settings, a popup menu) is still open.
#include "EditorFixture.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using editortest::EditorFixture;

// The host's audio thread: blocks of a sine through the processor until told
// to stop.
class AudioThread
{
public:
    explicit AudioThread (DovraneProcessor& processor)
        : worker (
              [this, &processor]
              {
                  juce::AudioBuffer<float> block (2, 256);
                  juce::MidiBuffer midi;
                  double phase = 0.0;
                  while (! stop.load())
                  {
                      for (int i = 0; i < block.getNumSamples(); ++i)
                      {
                          const auto v = (float) (0.3 * std::sin (phase));
                          phase += 2.0 * juce::MathConstants<double>::pi * 997.0 / 48000.0;
                          block.setSample (0, i, v);
                          block.setSample (1, i, -0.5f * v);
                      }
                      processor.processBlock (block, midi);
                      blocks.fetch_add (1);
                  }
              })
    {
    }

    ~AudioThread()
    {
        stop.store (true);
        worker.join();
    }

    std::atomic<int> blocks{ 0 };

private:
    std::atomic<bool> stop{ false };
    std::thread worker;
};

// Windows of the desktop of a kind, other than the editor itself.
template <typename Window>
int openWindows()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        count += dynamic_cast<Window*> (desktop.getComponent (i)) != nullptr ? 1 : 0;
    return count;
}

struct EditorLifecycle : EditorFixture
{
    // With one window of a kind open, closing the editor closes it too.
    template <typename Window>
    void expectClosingTheEditorClosesTheWindow()
    {
        ASSERT_EQ (openWindows<Window>(), 1);
        session.reset();
        pump (100);
        EXPECT_EQ (openWindows<Window>(), 0);
    }
};

TEST_F (EditorLifecycle, OpensAndClosesAHundredTimesWhileAudioRuns)
{
    processor.prepareToPlay (48000.0, 256);
    AudioThread audio (processor);
    for (int i = 0; i < 100; ++i)
    {
        openEditor (i % 10 == 0);
        session->tick();
        if (i % 2 == 0)
            session->setPresentation (i % 4 == 0 ? qlx::snapshot::Presentation::twinVu
                                                 : qlx::snapshot::Presentation::display);
        session->paintWindow();
        session.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }
    EXPECT_GT (audio.blocks.load(), 0);
}

// Deleted without the host telling the processor first (JUCE 8 keeps a plain
// pointer to the active editor): the editor takes itself out, so the
// processor neither hands out the deleted editor nor refuses a new one.
TEST_F (EditorLifecycle, DeletingTheEditorDirectlyLeavesNothingBehind)
{
    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (processor.getActiveEditor(), window.get());
        window.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }
}

TEST_F (EditorLifecycle, ClosingWithTheValueEntryOpenLeavesNothingBehind)
{
    openEditor();
    auto& gain = parts().bandPanels[1].gain; // no text box: a double click opens the value entry
    const auto centre = gain.getLocalBounds().getCentre();
    // A call-out box closes itself when another program takes the focus, as
    // other tests on the same display may: the double click is repeated then.
    for (int attempt = 0; attempt < 5 && openWindows<juce::CallOutBox>() == 0; ++attempt)
    {
        session->focus (gain);
        session->clickAt (gain, centre);
        session->clickAt (gain, centre, {}, true);
        pump (100);
    }
    expectClosingTheEditorClosesTheWindow<juce::CallOutBox>();
}

TEST_F (EditorLifecycle, ClosingWithTheSettingsOpenLeavesNothingBehind)
{
    openEditor();
    click ("SETTINGS");
    pump (100);
    expectClosingTheEditorClosesTheWindow<juce::DialogWindow>();
}

TEST_F (EditorLifecycle, ALetterMenuAnsweredAfterClosingDoesNothing)
{
    openEditor();
    // A menu closes itself when another program takes the focus, as other
    // tests on the same display may: the right click is repeated then.
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int attempt = 0; attempt < 5 && modal.getNumModalComponents() == 0; ++attempt)
    {
        session->focus (named ("COMPARE C"));
        session->click (named ("COMPARE C"), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        pump (100);
    }
    ASSERT_EQ (modal.getNumModalComponents(), 1) << "the letter menu is open";

    // The menu stays open without its window; the user then picks "Select"
    // (the first item) with the keyboard, and the answer finds no editor.
    session.reset();
    pump (100);
    if (modal.getNumModalComponents() == 1)
    {
        auto* menu = modal.getModalComponent (0);
        ASSERT_NE (menu->getPeer(), nullptr);
        menu->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
        menu->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        pump (200);
    }
    EXPECT_EQ (modal.getNumModalComponents(), 0);
    EXPECT_EQ (processor.activeSnapshot, 0);
}
} // namespace
