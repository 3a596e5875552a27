// The front panel's actions, driven by real mouse clicks on the real buttons,
// as the host sees them.
#include "EditorFixture.h"

#include <thread>

namespace
{
using editortest::EditorFixture;
using editortest::HostGestureLog;

class FrontPanelActions : public EditorFixture
{
protected:
    void SetUp() override
    {
        openEditor();
        log = std::make_unique<HostGestureLog> (processor);
    }

    void TearDown() override
    {
        log.reset();
        EditorFixture::TearDown();
    }

    // The APVTS copies parameter values into its tree, where the undo manager
    // records them, on a timer of its own.
    void letTheTreeCatchUp() { pump (700); }

    std::unique_ptr<HostGestureLog> log;
};

TEST_F (FrontPanelActions, EachParameterKeyIsOneHostGesture)
{
    struct Case
    {
        const char* button;
        const char* id;
        float before;
        float after;
    };
    const Case cases[] = {
        { "POWER", "global.bypass", 0.0f, 1.0f },
        { "POWER", "global.bypass", 1.0f, 0.0f },
        // Monitor keys are exclusive: a lit key returns to normal listening.
        { "SOLO M", "monitor.mode", 0.0f, 1.0f },
        { "SOLO M", "monitor.mode", 2.0f, 1.0f },
        { "SOLO M", "monitor.mode", 1.0f, 0.0f },
        { "SOLO S", "monitor.mode", 3.0f, 2.0f },
        { "SOLO S", "monitor.mode", 2.0f, 0.0f },
        { "DELTA", "monitor.mode", 1.0f, 3.0f },
        { "DELTA", "monitor.mode", 3.0f, 0.0f },
        // TILT steps 0 -> +3 -> -3 -> 0; any other tilt goes to the next stop.
        { "TILT", "curve.tilt", 0.0f, 3.0f },
        { "TILT", "curve.tilt", 3.0f, -3.0f },
        { "TILT", "curve.tilt", -3.0f, 0.0f },
        { "TILT", "curve.tilt", -1.5f, 0.0f },
        { "TILT", "curve.tilt", 0.049f, 3.0f },
        { "TILT", "curve.tilt", 0.05f, -3.0f },
        // The channel keys wrap between 1 and 20.
        { "VARIATION PREVIOUS", "variation.channel", 1.0f, 20.0f },
        { "VARIATION PREVIOUS", "variation.channel", 7.0f, 6.0f },
        { "VARIATION NEXT", "variation.channel", 20.0f, 1.0f },
        { "VARIATION NEXT", "variation.channel", 7.0f, 8.0f },
    };
    for (const auto& c : cases)
    {
        setPlain (c.id, c.before);
        session->tick();
        log->clear();
        click (c.button);
        EXPECT_FLOAT_EQ (plain (c.id), c.after) << c.button << " from " << c.before;
        EXPECT_TRUE (log->isOneGestureOn (indexOf (c.id))) << c.button << " from " << c.before;
    }
}

TEST_F (FrontPanelActions, TiltStepsRoundAndBack)
{
    const float stops[] = { 3.0f, -3.0f, 0.0f, 3.0f };
    for (const float stop : stops)
    {
        click ("TILT");
        EXPECT_FLOAT_EQ (plain ("curve.tilt"), stop);
    }
}

TEST_F (FrontPanelActions, RandomNeverKeepsTheChannel)
{
    for (int i = 0; i < 60; ++i)
    {
        const float before = plain ("variation.channel");
        log->clear();
        click ("RANDOM");
        const float after = plain ("variation.channel");
        EXPECT_NE (after, before);
        EXPECT_GE (after, 1.0f);
        EXPECT_LE (after, 20.0f);
        EXPECT_TRUE (log->isOneGestureOn (indexOf ("variation.channel")));
    }
}

TEST_F (FrontPanelActions, UndoAndRedoTakeBackAnEditAndACompareSwitch)
{
    letTheTreeCatchUp();
    click ("TILT");
    letTheTreeCatchUp();
    ASSERT_FLOAT_EQ (plain ("curve.tilt"), 3.0f);
    click ("UNDO");
    EXPECT_FLOAT_EQ (plain ("curve.tilt"), 0.0f);
    click ("REDO");
    EXPECT_FLOAT_EQ (plain ("curve.tilt"), 3.0f);

    click ("COMPARE C");
    EXPECT_EQ (processor.activeSnapshot, 2);
    session->tick();
    EXPECT_TRUE (button ("COMPARE C").getToggleState());
    EXPECT_FALSE (button ("COMPARE A").getToggleState());
    click ("UNDO");
    EXPECT_EQ (processor.activeSnapshot, 0);
    click ("REDO");
    EXPECT_EQ (processor.activeSnapshot, 2);
}

TEST_F (FrontPanelActions, EqAndSpectrumAreAPair)
{
    struct Step
    {
        const char* click;
        bool spectrum;
    };
    const Step steps[] = { { "SPECTRUM", true }, { "SPECTRUM", true }, { "EQ", false }, { "EQ", false } };
    for (const auto& step : steps)
    {
        click (step.click);
        EXPECT_EQ (processor.analysisSpectrum.load(), step.spectrum) << step.click;
        EXPECT_EQ (button ("SPECTRUM").getToggleState(), step.spectrum) << step.click;
        EXPECT_EQ (button ("EQ").getToggleState(), ! step.spectrum) << step.click;
    }
}

TEST_F (FrontPanelActions, AutoGainOnAppliesBelowATwentiethOfADecibelAndClearsAbove)
{
    // 0.04 dB counts as no correction: a new one is asked for (there is no
    // measurement yet, so the processor says why none was set) and the panel
    // opens to show the answer.
    setPlain ("gain_match.correction_db", 0.04f);
    click ("AUTO GAIN ON");
    EXPECT_TRUE (parts().gainPanelOpen);
    EXPECT_TRUE (parts().gainMatchPanel.isVisible());
    EXPECT_TRUE (parts().gainMatchPanel.status.endsWith ("No correction was changed."))
        << parts().gainMatchPanel.status;
    EXPECT_NEAR (plain ("gain_match.correction_db"), 0.04f, 1e-3f);

    click ("AUTO GAIN");
    ASSERT_FALSE (parts().gainMatchPanel.isVisible());

    // 0.06 dB is a correction: it is cleared as one gesture, the panel stays shut.
    setPlain ("gain_match.correction_db", 0.06f);
    log->clear();
    click ("AUTO GAIN ON");
    EXPECT_FLOAT_EQ (plain ("gain_match.correction_db"), 0.0f);
    EXPECT_TRUE (log->isOneGestureOn (indexOf ("gain_match.correction_db")));
    EXPECT_EQ (parts().gainMatchPanel.status, juce::String ("Correction cleared."));
    EXPECT_FALSE (parts().gainPanelOpen);
    EXPECT_FALSE (parts().gainMatchPanel.isVisible());
}

TEST_F (FrontPanelActions, TheGainMatchPanelKeepsEveryRowAtEveryScale)
{
    // The panel's rows are unscaled pixels; at the 75 % the window opens with,
    // a panel scaled from 340 x 236 would be 177 high and lose its match key
    // and correction slider.
    click ("AUTO GAIN");
    ASSERT_TRUE (parts().gainMatchPanel.isVisible());
    const auto& panel = parts().gainMatchPanel;
    EXPECT_GE (panel.getHeight(), 242);
    EXPECT_GE (panel.getWidth(), 340);
    EXPECT_GT (panel.matchButton.getHeight(), 0);
    EXPECT_GT (panel.correctionSlider.getHeight(), 0);
}

// At every scale and presentation the open panel lies wholly inside the
// window, leaves its AUTO GAIN key free to close it, and nothing is drawn
// over it, also after the ticks that follow.
TEST_F (FrontPanelActions, TheGainMatchPanelLiesInsideTheWindowWithNothingOverIt)
{
    click ("AUTO GAIN");
    const auto& panel = parts().gainMatchPanel;
    for (const auto presentation : { Presentation::display, Presentation::twinVu, Presentation::folded })
        for (const int scale : { 25, 50, 75, 100 })
        {
            session->setPresentation (presentation);
            session->chooseScale (scale);
            for (int i = 0; i < 3; ++i)
                session->tick();
            SCOPED_TRACE (std::to_string (scale) + " %, presentation " + std::to_string ((int) presentation));
            ASSERT_TRUE (panel.isVisible());

            const auto area = panel.getBoundsInParent();
            EXPECT_TRUE (editor().getLocalBounds().contains (area)) << area.toString();
            EXPECT_FALSE (area.intersects (parts().autoGain.getBounds()));
            const auto& children = editor().getChildren();
            for (int i = children.indexOf (const_cast<qlx::GainMatchPanel*> (&panel)) + 1; i < children.size(); ++i)
            {
                if (children[i]->isVisible())
                {
                    EXPECT_FALSE (children[i]->getBoundsInParent().intersects (area))
                        << children[i]->getName() << " lies over the panel";
                }
            }
        }
}

TEST_F (FrontPanelActions, FoldAndTwinVuResizeTheWindow)
{
    ASSERT_EQ (editor().getHeight(), 750);
    click ("FOLD");
    EXPECT_FALSE (processor.displayOpen.load());
    EXPECT_EQ (editor().getWidth(), 1260);
    EXPECT_EQ (editor().getHeight(), 490);
    click ("TWIN VU");
    EXPECT_TRUE (processor.twinVuOpen.load());
    EXPECT_TRUE (button ("TWIN VU").getToggleState());
    EXPECT_EQ (editor().getHeight(), 648);
    click ("FOLD");
    EXPECT_EQ (editor().getHeight(), 750);
    EXPECT_TRUE (parts().twinVuPanel.isVisible()) << "over the analysis view";
}

TEST_F (FrontPanelActions, ScaleAndQualityMenusOpenOneAtATime)
{
    auto& p = parts();
    click ("QUALITY");
    EXPECT_TRUE (p.oversamplingViewport.isVisible());

    // The open menu's shade lies over SCALE: the click closes the menu only.
    click ("SCALE");
    EXPECT_FALSE (p.oversamplingViewport.isVisible());
    EXPECT_FALSE (p.scaleMenu.isVisible());

    click ("SCALE");
    EXPECT_TRUE (p.scaleMenu.isVisible());
    EXPECT_EQ (p.scaleMenu.getBounds(),
               juce::Rectangle<int> (p.scaleButton.getX(), p.scaleButton.getBottom() + 2, 168, 140));

    // QUALITY from the keyboard opens its menu and closes the other.
    ASSERT_TRUE (session->focus (p.quality));
    session->press (juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    EXPECT_TRUE (p.oversamplingViewport.isVisible());
    EXPECT_FALSE (p.scaleMenuOpen);
    EXPECT_FALSE (p.scaleMenu.isVisible());

    // A click beside the menu lands on the shade and closes it.
    session->clickAt (p.oversamplingShade, { 20, editor().getHeight() - 20 });
    EXPECT_FALSE (p.oversamplingMenuOpen);
    EXPECT_FALSE (p.oversamplingViewport.isVisible());
}

TEST_F (FrontPanelActions, TheTickSetsKeysWithoutActingOnThem)
{
    setPlain ("monitor.mode", 2.0f);
    setPlain ("global.bypass", 1.0f);
    setPlain ("curve.tilt", -3.0f);
    log->clear();
    session->tick();
    pump();
    EXPECT_EQ (log->count (HostGestureLog::Kind::begin), 0) << log->describe();
    EXPECT_EQ (log->count (HostGestureLog::Kind::change), 0) << log->describe();
    EXPECT_TRUE (button ("SOLO S").getToggleState());
    EXPECT_FALSE (button ("SOLO M").getToggleState());
    EXPECT_FALSE (button ("POWER").getToggleState());
    EXPECT_TRUE (button ("TILT").getToggleState());
}
// A host automates from a thread of its own while the window is open: each
// key and text that shows a parameter follows, once the message thread has
// run, both ways.
TEST_F (FrontPanelActions, KeysFollowAParameterTheHostMovesFromItsOwnThread)
{
    struct Case
    {
        const char* id;
        float first, second; // plain values the host sets in turn
        const char* key;
        bool litFirst;
        const char* textFirst; // the key's text after the first value, or null
        const char* textSecond;
    };
    const Case cases[] = {
        { "global.bypass", 1.0f, 0.0f, "POWER", false, nullptr, nullptr },
        { "monitor.mode", 2.0f, 0.0f, "SOLO S", true, nullptr, nullptr },
        { "monitor.mode", 3.0f, 1.0f, "DELTA", true, nullptr, nullptr },
        { "mid.boost", 0.0f, 1.0f, "MID CUT", true, nullptr, nullptr },
        { "hpf.steep", 1.0f, 0.0f, "HPF STEEP", true, nullptr, nullptr },
        { "lpf.steep", 0.0f, 1.0f, "LPF SMOOTH", true, nullptr, nullptr },
        { "meter.vu_source", 0.0f, 1.0f, "TWIN VU INPUT", true, nullptr, nullptr },
        { "gain_match.mode", 2.0f, 0.0f, "MOMENTARY", true, nullptr, nullptr },
        { "curve.tilt", -3.0f, 0.0f, "TILT", true, "TILT -3.0", "TILT" },
        { "gain_match.correction_db", 4.0f, 0.0f, "AUTO GAIN ON", true, "ON", "OFF" },
    };
    auto hostSets = [this] (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        std::thread host (
            [parameter, value]
            {
                // What the plug-in wrappers do with a host's automation.
                const float normalised = parameter->convertTo0to1 (value);
                parameter->setValue (normalised);
                parameter->sendValueChangedMessageToListeners (normalised);
            });
        host.join();
        pump (50);
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        auto& key = button (c.key);
        hostSets (c.id, c.first);
        EXPECT_EQ (key.getToggleState(), c.litFirst) << c.id << " = " << c.first;
        if (c.textFirst != nullptr)
        {
            EXPECT_EQ (key.getButtonText(), juce::String (c.textFirst));
        }
        hostSets (c.id, c.second);
        EXPECT_EQ (key.getToggleState(), ! c.litFirst) << c.id << " = " << c.second;
        if (c.textSecond != nullptr)
        {
            EXPECT_EQ (key.getButtonText(), juce::String (c.textSecond));
        }
    }

    hostSets ("variation.channel", 13.0f);
    EXPECT_EQ (parts().channelLabel.getText(), juce::String ("13"));
}
} // namespace
