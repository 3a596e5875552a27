/*
 * Builds the settings panel that edits the shared GesturePrefs record, and the dialog window that
 * carries it. Each control's change runs a handler attached in wireReactions: plain settings go
 * through storeCopy, while the fine key, reset and value-entry boxes edit the installed record in
 * place, settle conflicts among the three and call publish, which stores the record and fills the
 * panel from it again. Filling the panel has to stay silent, or it would run those same handlers.
 * SettingsDialog fills a new panel before its window opens and lends it the editor's look and
 * feel, which must outlive the panel.
 */
#include "editor/settings/GestureSettings.h"

#include "editor/Fonts.h"
#include "editor/look/Palette.h"

namespace qlx
{
namespace
{
// Captions sit in a column left of the controls: 170 - 10 - 140 puts their left edge at x = 20,
// and they end 10 pixels before the control.
constexpr int kControlX = 170;
constexpr int kCaptionGap = 10;
constexpr int kCaptionWidth = 140;
constexpr int kEdge = 16;

const char* const kFineKeyNote = "Fine key moved. Choose the key you want.";
const char* const kResetNote = "Reset has no gesture. The last change took it.";
const char* const kValueEntryNote = "Value entry has no gesture. The last change took it.";
const char* const kHelp = "Drag sensitivity: 0.5 moves faster, 4 more precisely. Flat draws plain panels instead of "
                          "rendered metal. View, lighting, perspective and frame rate change the picture only. "
                          "Default meter range uses the Wide scale.";

// The help text's box below the last row, and the gap above it.
constexpr int kHelpGap = 12;
constexpr int kHelpHeight = 52;

// Values behind the box entries, by index. The order must match the texts filled in setUpControls
// and the reverse mapping in fineAmountIndex: 8 is entry 2 here, the third text in the box, and
// comes back as index 2.
const int kFineAmounts[] = { 2, 4, 8, 16 };
const int kFrameRates[] = { 30, 60, 120 };

void fill (juce::ComboBox& box, const juce::StringArray& items)
{
    // Item ids start at 1 because JUCE keeps id 0 for "nothing selected". The rest of the panel
    // works with the zero-based item index instead.
    box.addItemList (items, 1);
}

int fineAmountIndex (int amount)
{
    // An amount that is not in the box, say 5, shows as index 1, which is 4. Showing it does not
    // change the stored amount; only a choice by the user does.
    switch (amount)
    {
        case 2:
            return 0;
        case 8:
            return 2;
        case 16:
            return 3;
        default:
            return 1;
    }
}

int frameRateIndex (int rate)
{
    // The reverse of kFrameRates. A rate other than 30 or 120 shows as 60.
    return rate == 30 ? 0 : (rate == 120 ? 2 : 1);
}

// The chosen item index of a box, limited to the items that exist.
int chosenIndex (const juce::ComboBox& box, int highest)
{
    // A box with nothing selected reports index -1, which becomes 0 here, so the result can index
    // a table as long as `highest` is the table's last index.
    return juce::jlimit (0, highest, box.getSelectedItemIndex());
}

// Copies the installed record, lets `change` edit the copy and installs it.
template <typename Change>
void storeCopy (Change change)
{
    // Enough for settings that affect no other control: the control already shows the new value,
    // so the panel is not filled again.
    auto copy = GesturePrefs::current();
    change (copy);
    GesturePrefs::storeInstalled (copy);
}

} // namespace

GestureSettings::GestureSettings()
{
    // Items and ranges are set while no handler is attached yet, so building the panel cannot
    // write to the preferences.
    setUpControls();
    wireReactions();
}

GestureSettings::~GestureSettings()
{
    // The look and feel is borrowed, and JUCE expects a component to let go of it before either of
    // them is destroyed.
    setLookAndFeel (nullptr);
}

juce::String GestureSettings::altKeyName()
{
#if JUCE_MAC
    return "Option";
#else
    return "Alt";
#endif
}

juce::String GestureSettings::commandKeyName()
{
#if JUCE_MAC
    return "Command";
#else
    return "Ctrl";
#endif
}

void GestureSettings::setUpControls()
{
    // The modifier keys by the names the platform's keyboard gives them.
    const juce::StringArray gestures{ "Right-click", "Double-click", altKeyName() + "-click",
                                      commandKeyName() + "-click", "Unassigned" };
    // The fine key, reset, value entry and meter range boxes are cast straight between item index
    // and enum value. The order of their texts must therefore follow the enumerators; chosenIndex
    // limits the range but cannot notice a swapped order.
    fill (fineKey, { "Shift", altKeyName(), commandKeyName() });
    fill (fineAmount, { "2", "4", "8", "16" });
    fill (reset, gestures);
    fill (valueEntry, gestures);
    fill (view, { "Realism", "Flat" });
    fill (lighting, { "Dusk", "Day" });
    fill (frameRate, { "30", "60", "120" });
    fill (meterRange, { "Default", "Wide", "Standard", "Normal", "Narrow", "Close" });

    const std::pair<juce::ComboBox*, const char*> boxes[] = {
        { &fineKey, "Fine key" },
        { &fineAmount, "Fine amount" },
        { &reset, "Reset" },
        { &valueEntry, "Value entry" },
        { &view, "View" },
        { &lighting, "Lighting" },
        { &frameRate, "Frame rate" },
        { &meterRange, "Meter range" },
    };
    for (const auto& [box, title] : boxes)
    {
        box->setTitle (title);
        box->setWantsKeyboardFocus (true);
        addAndMakeVisible (*box);
    }

    dragSensitivity.setRange (0.5, 4.0, 0.1);
    perspective.setRange (0.0, 12.0, 1.0);
    const std::pair<juce::Slider*, const char*> sliders[] = { { &dragSensitivity, "Drag sensitivity" },
                                                              { &perspective, "Perspective" } };
    for (const auto& [slider, title] : sliders)
    {
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 48, 20);
        slider->setTitle (title);
        slider->setWantsKeyboardFocus (true);
        addAndMakeVisible (*slider);
    }

    for (auto* toggle : { &resetToggle, &resetGainMatch })
    {
        const juce::String text = toggle == &resetToggle ? "Second reset restores the previous value"
                                                         : "Reset gain match when a preset loads";
        toggle->setButtonText (text);
        toggle->setTitle (text);
        toggle->setWantsKeyboardFocus (true);
        addAndMakeVisible (*toggle);
    }

    // The notes stay visible and are merely empty when there is nothing to say, so their rows keep
    // their place and the panel does not jump when a note appears.
    for (auto* note : { &fineKeyNote, &resetNote, &valueEntryNote })
    {
        note->setColour (juce::Label::textColourId, palette::amber);
        note->setFont (makeFont (12.0f));
        addAndMakeVisible (*note);
    }
}

void GestureSettings::wireReactions()
{
    // These three settings can take a gesture or key from each other, so their handlers may change
    // more than their own box and end in publish.
    fineKey.onChange = [this] { fineKeyChosen(); };
    reset.onChange = [this] { resetChosen(); };
    valueEntry.onChange = [this] { valueEntryChosen(); };

    fineAmount.onChange = [this]
    { storeCopy ([this] (GesturePrefs& p) { p.fineAmount = kFineAmounts[chosenIndex (fineAmount, 3)]; }); };
    // A slider reports every step of a drag, so the preference follows the thumb and is stored
    // many times before the mouse is released.
    dragSensitivity.onValueChange = [this]
    { storeCopy ([this] (GesturePrefs& p) { p.dragSensitivity = (float) dragSensitivity.getValue(); }); };
    resetToggle.onClick = [this]
    { storeCopy ([this] (GesturePrefs& p) { p.resetToggle = resetToggle.getToggleState(); }); };
    resetGainMatch.onClick = [this]
    { storeCopy ([this] (GesturePrefs& p) { p.resetGainMatch = resetGainMatch.getToggleState(); }); };
    view.onChange = [this]
    {
        // Only index 1 selects Flat; any other index, including -1 for no selection, means
        // Realism. Lighting below treats Day and Dusk the same way.
        storeCopy ([this] (GesturePrefs& p)
                   { p.viewMode = view.getSelectedItemIndex() == 1 ? ViewMode::Flat : ViewMode::Realism; });
    };
    lighting.onChange = [this]
    {
        storeCopy ([this] (GesturePrefs& p)
                   { p.lighting = lighting.getSelectedItemIndex() == 1 ? Lighting::Day : Lighting::Dusk; });
    };
    perspective.onValueChange = [this]
    { storeCopy ([this] (GesturePrefs& p) { p.perspective = juce::roundToInt (perspective.getValue()); }); };
    frameRate.onChange = [this]
    { storeCopy ([this] (GesturePrefs& p) { p.frameRate = kFrameRates[chosenIndex (frameRate, 2)]; }); };
    meterRange.onChange = [this]
    { storeCopy ([this] (GesturePrefs& p) { p.meterRange = (MeterRange) chosenIndex (meterRange, 5); }); };
}

void GestureSettings::fineKeyChosen()
{
    // A reference to the installed record, not a copy: the edits below take effect at once, and
    // publish then stores and shows them together.
    auto& prefs = GesturePrefs::current();
    prefs.fineKey = (FineKey) chosenIndex (fineKey, 2);
    prefs.fineKeyNeedsChoice = false;
    // Both gestures are tested separately, so one new fine key can take away either or both. The
    // key just chosen is kept, and each gesture that gives way is flagged for its note.
    if (GesturePrefs::clashes (prefs.reset, prefs.fineKey))
    {
        prefs.reset = Gesture::Unassigned;
        prefs.resetNeedsChoice = true;
    }
    if (GesturePrefs::clashes (prefs.valueEntry, prefs.fineKey))
    {
        prefs.valueEntry = Gesture::Unassigned;
        prefs.valueEntryNeedsChoice = true;
    }
    publish();
}

void GestureSettings::resetChosen()
{
    auto& prefs = GesturePrefs::current();
    prefs.reset = (Gesture) chosenIndex (reset, 4);
    prefs.resetNeedsChoice = false;
    // Unassigned may be shared. Without this test, clearing reset while value entry is also
    // Unassigned would count as a duplicate and raise a note about a gesture nobody took.
    if (prefs.reset != Gesture::Unassigned)
    {
        // Choosing Double-click for reset while value entry holds it leaves reset with
        // Double-click, value entry Unassigned and the value-entry note showing.
        if (prefs.valueEntry == prefs.reset)
        {
            prefs.valueEntry = Gesture::Unassigned;
            prefs.valueEntryNeedsChoice = true;
        }
        if (GesturePrefs::clashes (prefs.reset, prefs.fineKey))
        {
            // The fine key has no unassigned choice, so it falls back to Shift, which none of the
            // gestures in the boxes uses.
            prefs.fineKey = FineKey::Shift;
            prefs.fineKeyNeedsChoice = true;
        }
    }
    publish();
}

// Mirrors resetChosen with the roles swapped: the gesture picked here stays, and reset or the fine
// key gives way.
void GestureSettings::valueEntryChosen()
{
    auto& prefs = GesturePrefs::current();
    prefs.valueEntry = (Gesture) chosenIndex (valueEntry, 4);
    prefs.valueEntryNeedsChoice = false;
    if (prefs.valueEntry != Gesture::Unassigned)
    {
        if (prefs.reset == prefs.valueEntry)
        {
            prefs.reset = Gesture::Unassigned;
            prefs.resetNeedsChoice = true;
        }
        if (GesturePrefs::clashes (prefs.valueEntry, prefs.fineKey))
        {
            prefs.fineKey = FineKey::Shift;
            prefs.fineKeyNeedsChoice = true;
        }
    }
    publish();
}

void GestureSettings::show (const GesturePrefs& prefs)
{
    // With notifications on, setting a box that has just lost its gesture would run its own
    // handler, which clears the needs-choice flag and so removes the note meant to explain the
    // loss.
    const auto quiet = juce::dontSendNotification;
    fineKey.setSelectedItemIndex ((int) prefs.fineKey, quiet);
    fineAmount.setSelectedItemIndex (fineAmountIndex (prefs.fineAmount), quiet);
    reset.setSelectedItemIndex ((int) prefs.reset, quiet);
    valueEntry.setSelectedItemIndex ((int) prefs.valueEntry, quiet);
    view.setSelectedItemIndex (prefs.viewMode == ViewMode::Flat ? 1 : 0, quiet);
    lighting.setSelectedItemIndex (prefs.lighting == Lighting::Day ? 1 : 0, quiet);
    frameRate.setSelectedItemIndex (frameRateIndex (prefs.frameRate), quiet);
    meterRange.setSelectedItemIndex ((int) prefs.meterRange, quiet);
    dragSensitivity.setValue (prefs.dragSensitivity, quiet);
    perspective.setValue (prefs.perspective, quiet);
    resetToggle.setToggleState (prefs.resetToggle, quiet);
    resetGainMatch.setToggleState (prefs.resetGainMatch, quiet);
    fineKeyNote.setText (prefs.fineKeyNeedsChoice ? kFineKeyNote : "", quiet);
    resetNote.setText (prefs.resetNeedsChoice ? kResetNote : "", quiet);
    valueEntryNote.setText (prefs.valueEntryNeedsChoice ? kValueEntryNote : "", quiet);
    repaint();
}

void GestureSettings::publish()
{
    GesturePrefs::storeInstalled (GesturePrefs::current());
    // Reading the record back makes the boxes and notes of settings that were taken away follow,
    // not just the box the user touched.
    show (GesturePrefs::current());
}

namespace
{
// The rows from the top, with the distance from each row's top to the next
// one's. At 440 x 760 they sit at y = 16, 44, 62, 98, 148, ...
struct RowPlace
{
    int step;
    int height;
};

// The entries pair by index with the component list in resized(), so a row is added or moved in
// both places. Apart from the last row, no step is smaller than its height, which keeps rows from
// overlapping.
constexpr RowPlace kRows[] = {
    { 28, 28 }, // fine key box
    { 18, 18 }, // fine key note
    { 36, 28 }, // fine amount box
    { 50, 28 }, // drag sensitivity slider
    { 28, 28 }, // reset box
    { 18, 18 }, // reset note
    { 28, 28 }, // value entry box
    { 22, 18 }, // value entry note
    { 32, 28 }, // reset toggle
    { 36, 28 }, // reset gain match toggle
    { 36, 28 }, // view box
    { 36, 28 }, // lighting box
    { 36, 28 }, // perspective slider
    { 36, 28 }, // frame rate box
    { 0, 28 },  // meter range box
};
} // namespace

int GestureSettings::naturalHeight()
{
    // The rows, then the help text right below them: no blank space between.
    int rowsEnd = kEdge;
    for (std::size_t i = 0; i + 1 < std::size (kRows); ++i)
        rowsEnd += kRows[i].step;
    rowsEnd += kRows[std::size (kRows) - 1].height;
    // The fourteen steps add up to 440, so the last row starts at 456 and ends at 484. With the
    // gap of 12, the help box of 52 and a bottom margin of 12, the result is 560.
    return rowsEnd + kHelpGap + kHelpHeight + kEdge - 4;
}

void GestureSettings::resized()
{
    juce::Component* const rows[] = { &fineKey,   &fineKeyNote, &fineAmount,     &dragSensitivity, &reset,
                                      &resetNote, &valueEntry,  &valueEntryNote, &resetToggle,     &resetGainMatch,
                                      &view,      &lighting,    &perspective,    &frameRate,       &meterRange };
    const int width = getWidth();
    const int height = getHeight();
    // The controls run to the right margin: the sliders need a track to drag
    // and the longest choice ("Command-click" on macOS) its whole width.
    const int controlWidth = juce::jmax (0, width - kControlX - kEdge);
    const int wideWidth = juce::jmax (0, width - 2 * kEdge);

    int y = juce::jmin (kEdge, height);
    for (std::size_t i = 0; i < std::size (rows); ++i)
    {
        auto* component = rows[i];
        const bool wide = component == &fineKeyNote || component == &resetNote || component == &valueEntryNote ||
                          component == &resetToggle || component == &resetGainMatch;
        // Height and step are both limited to what is left, so y never passes the bottom. At a
        // height of 100 the fourth row starts at 98, gets 2 pixels, and the rows after it get
        // none.
        const int left = height - y;
        component->setBounds (wide ? kEdge : kControlX, y, wide ? wideWidth : controlWidth,
                              juce::jmin (kRows[i].height, left));
        y += juce::jmin (kRows[i].step, left);
    }
}

void GestureSettings::paint (juce::Graphics& g)
{
    g.fillAll (palette::chassis);

    const std::pair<const juce::Component*, const char*> captions[] = {
        { &fineKey, "Fine key" },
        { &fineAmount, "Fine amount" },
        { &dragSensitivity, "Drag sensitivity" },
        { &reset, "Reset" },
        { &valueEntry, "Value entry" },
        { &view, "View" },
        { &lighting, "Lighting" },
        { &perspective, "Perspective" },
        { &frameRate, "Frame rate" },
        { &meterRange, "Meter range" },
    };
    g.setColour (palette::brightInk);
    g.setFont (makeFont (13.0f));
    for (const auto& [control, caption] : captions)
    {
        // Captions follow the bounds that resized() gave their controls, so moving a row moves its
        // caption without a second table of positions.
        const auto area = control->getBounds();
        g.drawText (caption, area.getX() - kCaptionGap - kCaptionWidth, area.getY(), kCaptionWidth, area.getHeight(),
                    juce::Justification::centredRight, true);
    }

    g.setColour (palette::quietInk);
    g.setFont (makeFont (12.0f));
    // Right below the last row, whatever height the window gives the panel.
    const int helpTop = meterRange.getBottom() + kHelpGap;
    g.drawFittedText (kHelp, juce::Rectangle<int> (kEdge, helpTop, getWidth() - 2 * kEdge, kHelpHeight),
                      juce::Justification::centred, 4, 1.0f);
}

SettingsDialog::~SettingsDialog()
{
    close();
}

void SettingsDialog::open (juce::Component& editor, juce::LookAndFeel& look)
{
    // The safe pointer turns null when the window is deleted, also when the user closes it, so a
    // non-null pointer means there is a dialog to bring forward instead of opening a second one.
    if (auto* window = dialog.getComponent())
    {
        window->toFront (true);
        return;
    }

    auto panel = std::make_unique<GestureSettings>();
    panel->show (GesturePrefs::current());
    // The panel needs its size before launch, because the window fits itself to its content.
    panel->setSize (440, GestureSettings::naturalHeight());
    // The dialog is a separate window and not a child of the editor, so the panel would not
    // inherit the editor's look and feel by itself.
    panel->setLookAndFeel (&look);

    juce::DialogWindow::LaunchOptions options;
    // Ownership of the panel passes to the window here; from now on it is deleted with the window.
    options.content.setOwned (panel.release());
    options.dialogTitle = "Settings";
    options.dialogBackgroundColour = palette::chassis;
    options.componentToCentreAround = &editor;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    dialog = options.launchAsync();
}

void SettingsDialog::close()
{
    // Deleting the window deletes its panel, which lets go of the borrowed
    // look and feel; nothing of the dialog is left to call back later.
    if (auto* window = dialog.getComponent())
        delete window;
    dialog = nullptr;
}

bool SettingsDialog::isOpen() const noexcept
{
    return dialog != nullptr;
}

juce::DialogWindow* SettingsDialog::window() const noexcept
{
    // Null when no dialog is open. The window can delete itself when dismissed, so callers should
    // not hold on to the pointer.
    return dialog.getComponent();
}
} // namespace qlx
