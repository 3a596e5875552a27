/*
 * Builds the quality menu as one flat list of rows, which both drawing and hit testing index by
 * position: row i starts at 28 * i pixels. refresh reads the processor, fills the list and sets
 * the size; painting and clicks then use the list and the two open flags, not the processor. A
 * click on a switch row flips its flag and calls onLayoutChange, and a click on a choice row
 * passes a parameter identifier and index to onChoice. Neither rebuilds the list, so the rows
 * change only at the next refresh.
 */
#include "editor/menus/OversamplingMenu.h"

#include "editor/Fonts.h"
#include "editor/look/PlateBackground.h"
#include "engine/Choices.h"
#include "plugin/PluginProcessor.h"
#include "render/QualityRender.h"

namespace qlx
{
namespace
{
constexpr int kFactorCount = (int) kOversamplingFactorNames.size();
constexpr int kFilterCount = (int) kOversamplingFilterTexts.size();

// The offline filters go by the same names as the realtime ones: the rows
// have room for them.
const char* filterRowName (int choice)
{
    // Not range-checked here: callers pass a clamped index or a loop index below kFilterCount.
    return kOversamplingFilterTexts[(size_t) choice].row;
}

// Hosts tell a plug-in that they render offline with every block, but the
// offline choice needs a fresh preparation, which not every host makes.
constexpr const char* kOfflineRule = "applies to renders the host prepares offline";
constexpr const char* kWaitsForPlayback = "The new choice waits for playback; the host has its latency";
constexpr const char* kWaitsForOfflineRender = "The new choice waits while the host renders offline";

// A choice that waits longer than a moment says what it waits for; empty otherwise.
juce::String waitNote (DovraneProcessor::QualityWait wait)
{
    if (wait == DovraneProcessor::QualityWait::forPlayback)
        return kWaitsForPlayback;
    if (wait == DovraneProcessor::QualityWait::forOfflineRender)
        return kWaitsForOfflineRender;
    return {};
}

// A choice parameter's index, rounded and clamped; 0 when there is no such parameter.
int choiceIndex (DovraneProcessor& processor, const char* id, int last)
{
    // The value is taken as a plain index, not a 0 to 1 position. The clamp keeps it usable as a
    // subscript into the name tables.
    return juce::jlimit (0, last, juce::roundToInt (processor.value (id)));
}

juce::String kiloHertz (double hertz)
{
    // One decimal: 44100 gives "44.1 kHz" and 48000 gives "48.0 kHz".
    return juce::String (hertz / 1000.0, 1) + " kHz";
}

juce::String latencyText (int samples, double rate)
{
    // The rate must be above zero. At 48000, 64 samples read "1.33 ms" and 480 samples "10.0 ms":
    // two decimals below ten milliseconds, one from there on.
    const double milliseconds = samples * 1000.0 / rate;
    return juce::String (samples) + " samples  (" + juce::String (milliseconds, milliseconds < 10.0 ? 2 : 1) + " ms)";
}
} // namespace

OversamplingMenu::OversamplingMenu()
{
    setOpaque (false);
}

void OversamplingMenu::refresh (DovraneProcessor& processor)
{
    const int factorChoice = choiceIndex (processor, "quality.factor", kFactorCount - 1);
    const int filterChoice = choiceIndex (processor, "quality.filter", kFilterCount - 1);

    // The rate is 0 until the processor has been prepared; 48000 then stands in, so that the
    // latency division stays finite.
    const double rate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0;
    // What runs now, which can differ from factorChoice while a change is pending. A factor below
    // 1 is shown as 1x.
    const int runningFactor = processor.renderer().factor;
    const int activeFactor = juce::jmax (runningFactor, 1);
    const int latency = juce::jmax (processor.renderer().latency, 0);

    // A new choice needs a renderer prepared off the audio thread and a
    // crossfade to it; the menu says so while that is on its way.
    const bool pending = processor.qualityPending();

    rows.clear();
    addHeader ("OVERSAMPLING");
    for (int choice = 0; choice < kFactorCount; ++choice)
        addChoice (kOversamplingFactorNames[(size_t) choice], factorRow, choice, choice == factorChoice);
    // The note has no label, which makes paintRow draw it small and on up to two lines.
    if (const auto note = waitNote (processor.qualityWait()); note.isNotEmpty())
        addInfo ({}, note);
    // A switch stands for no parameter value, hence the choice of -1, and it is never marked
    // selected.
    addChoice ("Advanced", advancedSwitch, -1, false);

    if (advancedOpen)
    {
        addAdvancedRows (filterChoice, rate, activeFactor, latency, pending);
        // Offline index 0 means "use realtime" and the table entries follow, shifted by
        // kOfflineChoiceOffset, so the upper limit moves by the same offset.
        addOfflineRows (choiceIndex (processor, "quality.offline_factor", kFactorCount - 1 + kOfflineChoiceOffset),
                        choiceIndex (processor, "quality.offline_filter", kFilterCount - 1 + kOfflineChoiceOffset));
    }

    publishVisibleRows();
    // The width only grows: anything above 280 that the menu already has is kept. The height
    // follows the rows, so ten rows give 280 pixels.
    setSize (juce::jmax (kMinimumWidth, getWidth()), juce::jmax (kRowHeight, kRowHeight * (int) rows.size()));
    // setSize repaints only when the size changes, but a new selection with the same number of
    // rows must show too.
    repaint();
}

void OversamplingMenu::addAdvancedRows (int filterChoice, double rate, int activeFactor, int latency, bool pending)
{
    addHeader ("FILTER TYPE");
    // This row names the current filter and also folds the list of filters below it in and out.
    addChoice (filterRowName (filterChoice), filterSwitch, -1, false);
    if (filterListOpen)
        for (int choice = 0; choice < kFilterCount; ++choice)
            addChoice (filterRowName (choice), filterRow, choice, choice == filterChoice);

    addInfo ("Sample rate", kiloHertz (rate));
    // With a factor of 4 at 48000 this reads "4x  (192.0 kHz)".
    addInfo ("Oversampling factor", juce::String (activeFactor) + "x  (" + kiloHertz (activeFactor * rate) + ")" +
                                        (pending ? "   pending" : ""));
    // The attenuation belongs to the chosen filter, even while the renderer still runs the
    // previous one.
    addInfo ("Attenuation", juce::String (kOversamplingFilterTexts[(size_t) filterChoice].attenuation) +
                                (activeFactor < 2 ? "  (inactive at 1x)" : ""));
    addInfo ("Latency", latencyText (latency, rate));
}

void OversamplingMenu::addOfflineRows (int offlineFactor, int offlineFilter)
{
    addHeader ("OFFLINE OVERSAMPLING");
    addInfo ({}, kOfflineRule);
    addChoice (kUseRealtimeText.row, offlineFactorRow, 0, offlineFactor == 0);
    for (int choice = 0; choice < kFactorCount; ++choice)
    {
        // The row carries the parameter's index, not the table's; it is compared and reported in
        // that form.
        const int offline = choice + kOfflineChoiceOffset;
        addChoice (kOversamplingFactorNames[(size_t) choice], offlineFactorRow, offline, offline == offlineFactor);
    }

    addHeader ("OFFLINE FILTER");
    addChoice (kUseRealtimeText.row, offlineFilterRow, 0, offlineFilter == 0);
    for (int choice = 0; choice < kFilterCount; ++choice)
    {
        const int offline = choice + kOfflineChoiceOffset;
        addChoice (filterRowName (choice), offlineFilterRow, offline, offline == offlineFilter);
    }
}

void OversamplingMenu::addHeader (const juce::String& text)
{
    // Headers share infoRow with plain information, so they neither light up nor react to clicks;
    // the last flag only changes how they are drawn.
    rows.push_back ({ text, {}, infoRow, -1, false, true });
}

void OversamplingMenu::addChoice (const juce::String& text, int kind, int choice, bool selected)
{
    rows.push_back ({ text, {}, kind, choice, selected, false });
}

void OversamplingMenu::addInfo (const juce::String& label, const juce::String& value)
{
    rows.push_back ({ label, value, infoRow, -1, false, false });
}

void OversamplingMenu::publishVisibleRows()
{
    // One line per row, text and value separated by a tab, stored as a component property so that
    // the rows can be read without painting.
    juce::String text;
    for (const auto& row : rows)
        text << row.text << "\t" << row.value << "\n";
    getProperties().set ("visibleRows", text);
}

bool OversamplingMenu::isHovered (int index) const noexcept
{
    // Also keeps the menu dark once the mouse has left: the point is then the origin, which lies
    // in row 0, and refresh always puts a header there.
    if (rows[(size_t) index].rowKind == infoRow)
        return false;
    const int top = kRowHeight * index;
    return hoverPoint.x >= 0 && hoverPoint.x <= getWidth() - 1 && hoverPoint.y >= top &&
           hoverPoint.y < top + kRowHeight;
}

void OversamplingMenu::paint (juce::Graphics& g)
{
    paintPlateBackground (g, *this, getLocalBounds().toFloat(), 6.0f);

    for (int index = 0; index < (int) rows.size(); ++index)
        paintRow (g, index);
}

void OversamplingMenu::paintRow (juce::Graphics& g, int index) const
{
    const auto& row = rows[(size_t) index];
    const int top = kRowHeight * index;
    const int innerWidth = juce::jmax (getWidth() - 24, 0);
    const juce::Rectangle<int> inner{ 12, top, innerWidth, kRowHeight };
    const bool hovered = isHovered (index);

    if (row.selected || hovered)
    {
        g.setColour (palette::amber);
        // The bar stops one pixel short of the row at top and bottom, which leaves a two-pixel gap
        // between neighbouring lit rows.
        g.fillRect (2, top + 1, juce::jmax (getWidth() - 4, 0), kRowHeight - 2);
    }

    if (row.header)
    {
        g.setColour (palette::focus);
        g.setFont (makeFont (11.0f));
        g.drawText (row.text, inner, juce::Justification::centredLeft, true);
        return;
    }

    g.setColour (hovered || row.selected ? palette::textOnAmber : palette::brightInk);
    // Must agree with the branches below: a row without text is a note and takes the smaller size.
    g.setFont (makeFont (row.text.isEmpty() ? 11.0f : 13.0f));

    if (row.value.isEmpty())
    {
        g.drawText (row.text, inner, juce::Justification::centredLeft, true);
        if (row.rowKind == advancedSwitch || row.rowKind == filterSwitch)
        {
            const bool open = row.rowKind == advancedSwitch ? advancedOpen : filterListOpen;
            g.drawText (open ? "hide" : "show", inner, juce::Justification::centredRight, true);
        }
    }
    else if (row.text.isNotEmpty())
    {
        // The right half takes the odd pixel: an inner width of 257 splits into 128 and 129.
        const int half = innerWidth / 2;
        g.drawText (row.text, 12, top, half, kRowHeight, juce::Justification::centredLeft, true);
        g.drawText (row.value, 12 + half, top, innerWidth - half, kRowHeight, juce::Justification::centredRight, true);
    }
    else
    {
        g.drawFittedText (row.value, 12, top + 2, innerWidth, 24, juce::Justification::centredLeft, 2);
    }
}

void OversamplingMenu::mouseUp (const juce::MouseEvent& event)
{
    // A release that ends a drag chooses nothing.
    if (! event.mouseWasClicked())
        return;

    // Integer division truncates towards zero, so a release up to 27 pixels
    // above the top still counts as the first row.
    const int index = event.getPosition().y / kRowHeight;
    if (event.getPosition().y < -(kRowHeight - 1) || index >= (int) rows.size())
        return;

    // This refers into rows, which a refresh clears. Once a callback has run, the row must not be
    // read again.
    const auto& row = rows[(size_t) index];
    switch (row.rowKind)
    {
        case filterSwitch:
            filterListOpen = ! filterListOpen;
            if (onLayoutChange)
                onLayoutChange();
            break;
        case advancedSwitch:
            advancedOpen = ! advancedOpen;
            // The filter list is folded whenever the section opens or closes, so it never
            // reappears already open.
            filterListOpen = false;
            if (onLayoutChange)
                onLayoutChange();
            break;
        case factorRow:
            if (onChoice)
                onChoice ("quality.factor", row.choice, true);
            break;
        case filterRow:
            if (onChoice)
                onChoice ("quality.filter", row.choice, false);
            break;
        case offlineFactorRow:
            if (onChoice)
                onChoice ("quality.offline_factor", row.choice, false);
            break;
        case offlineFilterRow:
            if (onChoice)
                onChoice ("quality.offline_filter", row.choice, false);
            break;
        default:
            break;
    }
}
} // namespace qlx
