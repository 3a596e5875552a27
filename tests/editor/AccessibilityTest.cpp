// The window as a screen reader and a keyboard user meet it: every control's
// accessible title and description, the order Tab takes, and that every
// focusable control can be operated from the keyboard.
#include "ControlDriving.h"
#include "EditorFixture.h"
#include "editor/Fonts.h"
#include "editor/look/RackLookAndFeel.h"

#include <set>
#include <typeinfo>

namespace
{
using editortest::EditorFixture;

struct Named
{
    const char* name;
    const char* description;
};

// The front panel's own controls (the panels' controls are checked with the
// panels).
const Named kFrontPanel[] = {
    { "POWER", "Processing on or bypassed" },
    { "UNDO", "Undo the last edit" },
    { "REDO", "Redo the last edit" },
    { "PRESET", "Open the preset menu" },
    { "AUTO GAIN ON", "Turn the loudness correction on or clear it" },
    { "AUTO GAIN", "Open the loudness, correlation and correction panel" },
    { "QUALITY", "Open the oversampling factors" },
    { "SCALE", "Choose a window size: 25, 50, 75 or 100 percent" },
    { "SETTINGS", "Open gesture and drag settings" },
    { "COMPARE A", "Select comparison A" },
    { "COMPARE B", "Select comparison B" },
    { "COMPARE C", "Select comparison C" },
    { "COMPARE D", "Select comparison D" },
    { "COMPARE E", "Select comparison E" },
    { "SOLO M", "Listen to the mid signal" },
    { "SOLO S", "Listen to the side signal" },
    { "DELTA", "Listen to the processed difference" },
    { "RANDOM", "Choose a variation profile" },
    { "VARIATION PREVIOUS", "Previous variation channel" },
    { "VARIATION NEXT", "Next variation channel" },
    { "TWIN VU", "Open or close the Twin VU" },
    { "EQ", "Show the equaliser plot" },
    { "TILT", "Step the tilt through 0, +3 dB and -3 dB" },
    { "SPECTRUM", "Show the spectrum" },
    { "FOLD", "Fold or open the analysis display" },
    { "VARIATION", "0 to 100 %" },
    { "MONO", "OFF to 250 Hz" },
    { "WIDTH", "-100 to +100 %" },
    { "TILT LEVEL", "Manual tilt from -6 dB to +6 dB. Positive lifts the top" },
};

class Accessibility : public EditorFixture
{
protected:
    // The editor's child that holds a component (the component itself for the
    // front panel's own controls).
    juce::Component* topLevelOf (juce::Component* c)
    {
        while (c != nullptr && c->getParentComponent() != &editor())
            c = c->getParentComponent();
        return c;
    }

    // The controls Tab visits, in its order, starting from the editor.
    std::vector<juce::Component*> tabOrder()
    {
        auto traverser = editor().createKeyboardFocusTraverser();
        return traverser->getAllComponents (&editor());
    }
};

TEST_F (Accessibility, EveryFrontPanelControlHasItsTitleDescriptionAndTooltip)
{
    openEditor();
    for (const auto& n : kFrontPanel)
    {
        auto& c = named (n.name);
        EXPECT_EQ (c.getTitle(), juce::String (n.name));
        EXPECT_EQ (c.getDescription(), juce::String (n.description)) << n.name;
        EXPECT_TRUE (c.getWantsKeyboardFocus()) << n.name;
        auto* handler = c.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << n.name;
        EXPECT_EQ (handler->getTitle(), juce::String (n.name));
        EXPECT_EQ (handler->getDescription(), juce::String (n.description));
        auto* tips = dynamic_cast<juce::SettableTooltipClient*> (&c);
        ASSERT_NE (tips, nullptr) << n.name;
        EXPECT_EQ (tips->getTooltip(), juce::String (n.name) + ". " + n.description);
    }
}

// Every tooltip of the window, as the look lays it out: in as few lines as
// 400 pixels allow, and with no line (the last one above all) left far
// shorter than the others: no word alone on a line of its own.
TEST_F (Accessibility, TooltipsWrapToBalancedLines)
{
    openEditor();
    int wrapped = 0;
    driving::forEachComponent (editor(),
                               [&] (juce::Component& c)
                               {
                                   auto* tips = dynamic_cast<juce::SettableTooltipClient*> (&c);
                                   if (tips == nullptr || tips->getTooltip().isEmpty())
                                       return;
                                   const auto text = tips->getTooltip();
                                   const auto layout = RackLookAndFeel::tooltipLayout (text, juce::Colours::white);
                                   juce::AttributedString greedy;
                                   greedy.append (text, qlx::makeFont (13.0f, juce::Font::bold));
                                   juce::TextLayout widest;
                                   widest.createLayout (greedy, 400.0f);
                                   EXPECT_EQ (layout.getNumLines(), widest.getNumLines()) << text;
                                   if (layout.getNumLines() < 2)
                                       return;
                                   ++wrapped;
                                   float longest = 0.0f, shortest = 1.0e9f;
                                   for (int i = 0; i < layout.getNumLines(); ++i)
                                   {
                                       const auto line = layout.getLine (i).getLineBoundsX();
                                       longest = juce::jmax (longest, line.getLength());
                                       shortest = juce::jmin (shortest, line.getLength());
                                   }
                                   EXPECT_GT (shortest, 0.6f * longest) << text;
                               });
    EXPECT_GT (wrapped, 0) << "no tooltip needs two lines: the check sees nothing";
}

TEST_F (Accessibility, TabFollowsTheFrontPanelOrder)
{
    processor.twinVuOpen.exchange (true);
    openEditor (false);
    auto& p = parts();
    // Explicitly ordered first, then the three controls without an order,
    // top to bottom and left to right.
    const std::vector<juce::Component*> expected = {
        &p.power,        &p.undoButton,    &p.redoButton,    &p.preset,        &p.compare[0],    &p.compare[1],
        &p.compare[2],   &p.compare[3],    &p.compare[4],    &p.autoGain,      &p.quality,       &p.scaleButton,
        &p.settings,     &p.inputColumn,   &p.bandPanels[0], &p.bandPanels[1], &p.bandPanels[2], &p.bandPanels[3],
        &p.outputColumn, &p.soloMid,       &p.soloSide,      &p.delta,         &p.random,        &p.previousChannel,
        &p.nextChannel,  &p.variationKnob, &p.monoKnob,      &p.widthKnob,     &p.twinVu,        &p.twinVuPanel,
        &p.eqView,       &p.spectrumView,  &p.fold,          &p.autoGainOn,    &p.tiltStep,      &p.tiltKnob,
    };

    std::vector<juce::Component*> visited;
    for (auto* c : tabOrder())
    {
        auto* owner = topLevelOf (c);
        if (visited.empty() || visited.back() != owner)
            visited.push_back (owner);
    }
    ASSERT_EQ (visited.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (visited[i], expected[i])
            << "place " << i << ": " << visited[i]->getName() << " instead of " << expected[i]->getName();
}

// From POWER, Tab (the window's traverser, which the Tab key follows) reaches
// every focusable control once, and every control it
// reaches can be operated: a key, a knob or slider, an editable text, a
// choice. Tab and Shift-Tab themselves are pressed in the next test.
TEST_F (Accessibility, AKeyboardUserReachesAndOperatesEveryControl)
{
    processor.twinVuOpen.exchange (true);
    openEditor();
    const auto all = tabOrder();
    const std::set<juce::Component*> focusable (all.begin(), all.end());
    auto traverser = editor().createKeyboardFocusTraverser();

    std::set<juce::Component*> reached;
    juce::Component* current = &parts().power;
    for (size_t i = 0; current != nullptr && i < all.size() && reached.insert (current).second; ++i)
    {
        auto* handler = current->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << current->getName();
        // A knob's text box is left out of the accessibility tree (the knob
        // carries the value); from the keyboard it takes a typed value.
        const auto* textBox = dynamic_cast<juce::Label*> (current);
        const bool operable = handler->getActions().contains (juce::AccessibilityActionType::press) ||
                              handler->getActions().contains (juce::AccessibilityActionType::showMenu) ||
                              handler->getValueInterface() != nullptr || (textBox != nullptr && textBox->isEditable());
        EXPECT_TRUE (operable) << current->getName() << " (" << current->getTitle() << ", " << typeid (*current).name()
                               << ") cannot be operated";
        current = traverser->getNextComponent (current);
    }
    EXPECT_EQ (current, nullptr) << "Tab ends at the last control";
    EXPECT_EQ (reached.size(), focusable.size());
}

TEST_F (Accessibility, KeysActFromTheKeyboard)
{
    openEditor();
    auto& p = parts();

    // Tab and Shift-Tab move between neighbours.
    ASSERT_TRUE (session->focus (p.power));
    session->press (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_TRUE (p.undoButton.hasKeyboardFocus (false));
    session->press (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE (p.power.hasKeyboardFocus (false));

    ASSERT_TRUE (session->focus (p.power));
    session->press (juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    EXPECT_FLOAT_EQ (plain ("global.bypass"), 1.0f) << "Return on POWER bypasses";

    ASSERT_TRUE (session->focus (p.tiltKnob));
    session->press (juce::KeyPress (juce::KeyPress::upKey));
    pump();
    EXPECT_GT (plain ("curve.tilt"), 0.0f) << "an arrow key turns a knob";

    ASSERT_TRUE (session->focus (p.nextChannel));
    session->press (juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    EXPECT_FLOAT_EQ (plain ("variation.channel"), 2.0f);

    // A screen reader presses a key through its accessible action.
    ASSERT_NE (p.delta.getAccessibilityHandler(), nullptr);
    EXPECT_TRUE (p.delta.getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press));
    pump();
    EXPECT_FLOAT_EQ (plain ("monitor.mode"), 3.0f);
}
} // namespace

namespace
{
// Whether the top edge of a control, halfway across, is drawn in the focus
// ring's colour (the ring runs one pixel inside the control's bounds).
bool ringed (const juce::Image& window, const juce::Component& control, const juce::Component& root)
{
    const auto bounds = root.getLocalArea (control.getParentComponent(), control.getBounds());
    const juce::Colour ring (0xff3ee0d0);
    for (int dy = 0; dy < 4; ++dy)
    {
        const auto pixel = window.getPixelAt (bounds.getCentreX(), bounds.getY() + dy);
        if (std::abs (pixel.getRed() - ring.getRed()) + std::abs (pixel.getGreen() - ring.getGreen()) +
                std::abs (pixel.getBlue() - ring.getBlue()) <
            60)
            return true;
    }
    return false;
}

// Focus that a click gave is not ringed; focus that the keyboard moved is,
// until the next click.
TEST_F (Accessibility, TheFocusRingFollowsTheKeyboardNotTheMouse)
{
    openEditor();
    auto& p = parts();
    ASSERT_TRUE (session->focus (p.power));
    struct Case
    {
        juce::Component* clicked;
        juce::Component* tabbedTo;
    };
    const Case cases[] = { { &p.undoButton, &p.redoButton }, { &p.nextChannel, &p.variationKnob } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.clicked->getName().toStdString());
        // Another test's window on the same display may have taken the focus.
        ASSERT_TRUE (session->focus (p.power));
        session->click (*c.clicked);
        pump();
        ASSERT_TRUE (c.clicked->hasKeyboardFocus (false)) << "a click gives the focus";
        EXPECT_FALSE (ringed (session->paintWindow(), *c.clicked, editor()));

        session->press (juce::KeyPress (juce::KeyPress::tabKey));
        pump();
        ASSERT_TRUE (c.tabbedTo->hasKeyboardFocus (false));
        EXPECT_TRUE (ringed (session->paintWindow(), *c.tabbedTo, editor()));

        session->press (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
        pump();
        ASSERT_TRUE (c.clicked->hasKeyboardFocus (false));
        EXPECT_TRUE (ringed (session->paintWindow(), *c.clicked, editor())) << "Shift-Tab rings it";
    }
}

// Resting the pointer on a control shows its tooltip after the usual delay,
// above everything else in the window.
TEST_F (Accessibility, TooltipsShowAfterTheHoverDelay)
{
    openEditor();
    auto& p = parts();
    ASSERT_TRUE (session->focus (p.power));
    const auto findTip = [this]() -> juce::TooltipWindow*
    {
        for (auto* child : editor().getChildren())
            if (auto* tip = dynamic_cast<juce::TooltipWindow*> (child))
                return tip;
        return nullptr;
    };
    auto* tip = findTip();
    ASSERT_NE (tip, nullptr) << "the editor owns a tooltip window";

    session->hover (p.settings);
    pump (250);
    EXPECT_FALSE (tip->isVisible()) << "not before the delay";
    for (int waited = 0; waited < 3000 && ! tip->isVisible(); waited += 50)
    {
        // A tip shows only while the window's process has the display's
        // focus, which another test's window on the same display may take.
        if (! editor().getPeer()->isFocused())
        {
            ASSERT_TRUE (session->focus (p.power));
        }
        session->hover (p.settings);
        pump (50);
    }
    ASSERT_TRUE (tip->isVisible());
    EXPECT_EQ (editor().getChildren().getLast(), tip) << "the tip lies above everything";

    // The window is as wide as the look makes the tip of SETTINGS.
    const auto expected = editor().getLookAndFeel().getTooltipBounds (p.settings.getTooltip(), tip->getPosition(),
                                                                      editor().getLocalBounds());
    EXPECT_EQ (tip->getWidth(), expected.getWidth());
    EXPECT_TRUE (editor().getLocalBounds().contains (tip->getBounds()));
}
} // namespace
