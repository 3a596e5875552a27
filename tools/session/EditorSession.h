#pragma once

#include "editor/EditorControls.h"
#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qlx::snapshot
{
// The three ways the window can be shown: the analysis display open (with or
// without the Twin VU), the Twin VU alone, or both folded away.
enum class Presentation
{
    display,
    twinVu,
    folded,
};

// Collects the areas that the editor's children ask to repaint, in the
// editor's coordinates, instead of passing them on to a window. Installed on
// an editor, it tells exactly what a refresh tick would have redrawn.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder (juce::Component& owner);

    juce::RectangleList<int> take();

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override {}

private:
    juce::Component& component;
    juce::RectangleList<int> dirty;
};

// Opens the real editor of a processor, as a host does, and drives it: changes
// its presentation and scale through its own buttons and menus, runs refresh
// ticks, paints it into images and sends it real mouse and key events.
//
// Offscreen (the default) the editor lives without a window: it paints into
// images and records what its ticks repaint. On the desktop it gets a window
// of its own, so that mouse and key events take the way a user's do (hit
// testing, focus, click detection). Message thread only.
class EditorSession
{
public:
    explicit EditorSession (DovraneProcessor& processor, bool onDesktop = false);
    ~EditorSession();

    EditorSession (const EditorSession&) = delete;
    EditorSession& operator= (const EditorSession&) = delete;

    // Sets the processor's presentation flags, as they would be before an
    // editor opens.
    static void setFlags (DovraneProcessor& processor, Presentation presentation);

    // Closes the editor (the host closing the window) and opens a new one.
    void reopen();
    void close();
    bool isOpen() const noexcept { return editorWindow != nullptr; }

    DovraneEditor& editor() const { return *editorWindow; }
    qlx::EditorControls controls() const { return editorWindow->controls(); }

    // Switches the presentation through FOLD and TWIN VU as a user would.
    void setPresentation (Presentation presentation);

    // Chooses a window scale (25, 50, 75 or 100) through the SCALE button and
    // the window-size menu.
    void chooseScale (int percent);

    // The host resizes the window.
    void resizeByHost (int width, int height);

    // One refresh tick.
    void tick();

    // The whole window painted with JUCE's software renderer.
    juce::Image paintWindow() const;

    // The names of what openOverlay opens, in the order of the tool's help.
    static const juce::StringArray overlayNames;

    // Opens a menu or panel with the click a user opens it with: the preset,
    // quality or scale menu ("preset-menu", "quality-menu", "scale-menu"),
    // the letter menu of A ("letter-menu", a right-click), the gain-match
    // panel ("gain-panel") or the settings dialog ("settings"). The letter
    // menu and the dialog are windows of their own, so they need a session on
    // the desktop. False for an unknown name or when nothing opened.
    bool openOverlay (const juce::String& name);

    // The window as the screen shows it: the windows it opened (menus,
    // dialogs) drawn over it at their places, on a plain background where
    // they reach past it.
    juce::Image paintScreen() const;

    // What the ticks since the last call asked to repaint (offscreen only).
    juce::RectangleList<int> takeRepaints();

    // The editor's component with this name (searched depth first), or null.
    juce::Component* find (const juce::String& name) const;

    // Real mouse events at the centre of a component (or at a point in its
    // coordinates): a move there, a press and a release. Clicks are spaced a
    // second apart unless `asDoubleClick` joins this one to the previous.
    void click (juce::Component& target, juce::ModifierKeys modifiers = {});
    void clickAt (juce::Component& target, juce::Point<int> local, juce::ModifierKeys modifiers = {},
                  bool asDoubleClick = false);

    // The pointer moves to the centre of a component and rests there.
    void hover (juce::Component& target);

    // A drag from a point of a component by a distance in pixels.
    void drag (juce::Component& target, juce::Point<int> from, juce::Point<int> by, juce::ModifierKeys modifiers = {});

    // A key press as the window receives it.
    void press (const juce::KeyPress& key);

    // Gives a control the keyboard focus, bringing the window to the front
    // first; other programs on the same display may have taken the focus.
    // False when the display would not give it.
    bool focus (juce::Component& target);

    // Runs the message loop for a while, so that asynchronous callbacks land.
    static void pump (int milliseconds = 20);

private:
    void open();
    void settle();
    juce::ComponentPeer& peer() const;
    void mouseEvent (juce::Point<float> position, juce::ModifierKeys modifiers);

    DovraneProcessor& processor;
    const bool desktop;
    std::unique_ptr<DovraneEditor> editorWindow;
    RepaintRecorder* recorder = nullptr; // owned by the editor
    // Event times follow the clock, so that a session's events never come
    // before the last ones the framework saw (from other windows too).
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};
} // namespace qlx::snapshot
