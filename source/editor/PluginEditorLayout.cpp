// The editor's placement of every component: the top strip, the middle area
// with the columns and band panels, the bottom strip, the display area and
// the overlays. Lengths are design lengths at the current scale, each rounded
// on its own; positions are sums of rounded lengths.
#include "editor/PluginEditor.h"
#include "editor/PluginEditorParts.h"

#include <cmath>

namespace
{
using Area = juce::Rectangle<int>;

// A rectangle of the given size centred in an area, the offsets halved with
// integer division.
Area centredIn (const Area& area, int width, int height)
{
    return { area.getX() + (area.getWidth() - width) / 2, area.getY() + (area.getHeight() - height) / 2, width,
             height };
}

// A key's cell inset by its design margins, the vertical one reduced where
// the strip is too low to leave the key a readable text (12 pixels high).
Area keyIn (const Area& cell, int dx, int dy)
{
    constexpr int lowestKey = 12;
    return cell.reduced (dx, juce::jlimit (0, dy, (cell.getHeight() - lowestKey) / 2));
}

// A drop-down and the shade behind it shown or hidden together; the shade of
// an open one covers the whole window. Whether it is open.
bool showDropDown (juce::Component& shade, juce::Component& menu, bool open, const Area& window)
{
    shade.setVisible (open);
    menu.setVisible (open);
    if (open)
        shade.setBounds (window);
    return open;
}

// The shade, the key that opened the drop-down and the drop-down itself
// brought to the front in that order, so that the key stays visible above
// the shade.
void raiseDropDown (juce::Component& shade, juce::Component& key, juce::Component& menu)
{
    shade.toFront (false);
    key.toFront (false);
    menu.toFront (false);
}

Area nonNegative (int x, int y, int width, int height)
{
    return { x, y, juce::jmax (0, width), juce::jmax (0, height) };
}
} // namespace

void DovraneEditor::resized()
{
    auto& p = *parts;
    const bool displayOpen = processor.displayOpen.load();
    const bool twinVuOpen = processor.twinVuOpen.load();
    layoutPercent = fittingPercent();
    const auto strip = [this] (int n) { return stripScaled (n); };
    auto window = getLocalBounds();

    // Top strip, right of the brand line.
    auto top = window.removeFromTop (strip (56));
    top.removeFromLeft (strip (330));
    auto placeTop = [&] (juce::Component& c, int width, int dx, int dy)
    { c.setBounds (keyIn (top.removeFromLeft (strip (width)), strip (dx), strip (dy))); };
    placeTop (p.power, 90, 8, 12);
    placeTop (p.undoButton, 64, 4, 14);
    placeTop (p.redoButton, 64, 4, 14);
    // The letters keep a readable width in the smallest windows, taken from
    // the preset name, which can be shortened.
    const int letterCell = juce::jmax (strip (36), 12);
    const int presetCell = strip (180) - 5 * (letterCell - strip (36));
    p.preset.setBounds (keyIn (top.removeFromLeft (presetCell), strip (6), strip (12)));
    for (auto& letter : p.compare)
        letter.setBounds (keyIn (top.removeFromLeft (letterCell), strip (3), strip (14)));
    placeTop (p.autoGainOn, 52, 4, 12);
    placeTop (p.autoGain, 108, 4, 12);
    placeTop (p.quality, 100, 4, 12);
    placeTop (p.scaleButton, 72, 4, 12);
    placeTop (p.settings, 100, 4, 12);

    // Bottom area: the bottom strip below the display area. Room the host
    // gives beyond the layout's own height goes half to the display, half to
    // the band panels (all to the panels while the display is folded).
    const int bottomDesign = displayOpen ? 424 : twinVuOpen ? 288 : 78;
    const int displayDesign = displayOpen ? 346 : twinVuOpen ? 210 : 0;
    const int stripHeight = strip (bottomDesign) - strip (displayDesign);
    const int naturalHeight = strip (56) + stripHeight + scaled (displayDesign) + scaled (520);
    const int spare = juce::jmax (0, getHeight() - naturalHeight);
    const int displayHeight = scaled (displayDesign) + (displayOpen ? spare / 2 : 0);
    auto bottom = window.removeFromBottom (stripHeight + displayHeight);
    Area display;
    if (displayOpen || twinVuOpen)
        display = bottom.removeFromBottom (displayHeight);
    auto keyStrip = bottom;

    // Middle area: the two columns and the four band panels between them.
    auto middle = window.reduced (scaled (8));
    p.inputColumn.setBounds (middle.removeFromLeft (scaled (150)));
    middle.removeFromLeft (scaled (8));
    p.outputColumn.setBounds (middle.removeFromRight (scaled (150)));
    middle.removeFromRight (scaled (8));
    const int quarter = middle.getWidth() / 4;
    for (int i = 0; i < 4; ++i)
    {
        auto cell = i < 3 ? middle.removeFromLeft (quarter) : middle;
        p.bandPanels[(size_t) i].setBounds (cell.reduced (scaled (4), scaled (8)));
    }

    // Bottom strip: keys from the left, knob cells, view keys from the right,
    // TWIN VU centred in what is left.
    keyStrip = keyStrip.reduced (strip (8), strip (4));
    auto placeLeft = [&] (juce::Component& c, int width)
    { c.setBounds (keyIn (keyStrip.removeFromLeft (strip (width)), strip (3), strip (14))); };
    placeLeft (p.soloMid, 78);
    placeLeft (p.soloSide, 78);
    placeLeft (p.delta, 78);
    placeLeft (p.random, 90);
    // The channel's two digits and the arrows beside them keep a readable
    // width in the smallest windows.
    const auto placeNarrow = [&] (juce::Component& c, int width, int least)
    { c.setBounds (keyIn (keyStrip.removeFromLeft (juce::jmax (strip (width), least)), strip (3), strip (14))); };
    placeNarrow (p.previousChannel, 36, 12);
    placeNarrow (p.channelLabel, 36, 18);
    placeNarrow (p.nextChannel, 36, 12);
    // Its digits stay within its cell, clear of the arrows.
    p.channelLabel.setFont (
        p.channelLabel.getFont().withHeight (juce::jmin (13.0f, 0.6f * (float) p.channelLabel.getWidth())));

    const std::pair<juce::Component*, juce::Label*> cells[] = { { &p.variationKnob, &p.variationLabel },
                                                                { &p.monoKnob, &p.monoLabel },
                                                                { &p.widthKnob, &p.widthLabel },
                                                                { &p.tiltKnob, &p.tiltLabel } };
    for (const auto& [knob, caption] : cells)
    {
        auto cell = keyStrip.removeFromLeft (strip (96)).reduced (strip (2), 0);
        caption->setBounds (cell.removeFromTop (strip (13)));
        caption->setFont (caption->getFont().withHeight ((float) juce::jmax (1, strip (11))));
        cell.removeFromTop (strip (2));
        knob->setBounds (cell);
    }

    auto placeRight = [&] (juce::Component& c, int width)
    { c.setBounds (keyIn (keyStrip.removeFromRight (strip (width)), strip (3), strip (8))); };
    placeRight (p.fold, 70);
    placeRight (p.spectrumView, 100);
    placeRight (p.tiltStep, 88);
    placeRight (p.eqView, 70);
    p.twinVu.setBounds (
        centredIn (keyStrip, strip (120), juce::jmin (keyStrip.getHeight(), juce::jmax (strip (32), 12))));

    // Display area: the analysis view, and at its right the meter column.
    if (displayOpen)
    {
        const int columnWidth = juce::jmin (display.getWidth(), scaled (360));
        auto column = display.withLeft (display.getRight() - columnWidth);
        const int margin = scaled (8);
        p.analysisView.setBounds (nonNegative (display.getX() + margin, display.getY() + margin,
                                               display.getWidth() - 2 * margin - columnWidth,
                                               display.getHeight() - 2 * margin));

        auto readings = column.removeFromBottom (juce::jmin (column.getHeight(), scaled (36)));
        p.balanceLabel.setBounds (readings.removeFromTop (juce::jmin (readings.getHeight(), scaled (18))));
        p.correlationLabel.setBounds (readings);

        const int third = column.getWidth() / 3;
        p.inputMeters.setBounds (column.removeFromLeft (third).reduced (scaled (4)));
        p.midSideMeters.setBounds (column.removeFromLeft (third).reduced (scaled (4)));
        p.outputMeters.setBounds (column.reduced (scaled (4)));
        for (auto* pair : { &p.inputMeters, &p.midSideMeters, &p.outputMeters })
            pair->toFront (false);

        if (twinVuOpen)
            p.twinVuPanel.setBounds (centredIn (p.analysisView.getBounds(), scaled (580), scaled (240)));
    }
    else if (twinVuOpen)
    {
        p.twinVuPanel.setBounds (centredIn (display, scaled (580), scaled (202)));
    }

    for (auto* c : std::initializer_list<juce::Component*>{ &p.analysisView, &p.inputMeters, &p.midSideMeters,
                                                            &p.outputMeters, &p.balanceLabel, &p.correlationLabel })
        c->setVisible (displayOpen);
    p.twinVuPanel.setVisible (twinVuOpen);
    p.showAnalysisMode();
    p.twinVu.setToggleState (twinVuOpen, juce::dontSendNotification);

    fitKeyRows();

    // Raised in this order, each above the ones before: the Twin VU over the
    // display, the gain-match panel, then the menus with their shades.
    if (twinVuOpen)
        p.twinVuPanel.toFront (false);
    placeGainPanel();
    placePresetMenu();
    placeScaleMenu();
    placeOversamplingMenu();
}

void DovraneEditor::placeScaleMenu()
{
    auto& p = *parts;
    if (! showDropDown (p.scaleShade, p.scaleMenu, p.scaleMenuOpen, getLocalBounds()))
        return;

    p.scaleMenu.shownPercent = scalePercent;
    p.scaleMenu.repaint();
    const auto button = p.scaleButton.getBounds();
    const int width = juce::jmax (168, button.getWidth());
    constexpr int height = 140;
    int x = button.getX();
    const int limit = p.outputColumn.getX() - 4;
    if (x + width > limit)
        x = juce::jmax (0, limit - width);
    if (x + width > getWidth())
        x = juce::jmax (0, getWidth() - width);
    int y = button.getBottom() + 2;
    if (y + height > getHeight())
        y = juce::jmax (0, getHeight() - height);
    p.scaleMenu.setBounds (x, y, width, height);

    raiseDropDown (p.scaleShade, p.scaleButton, p.scaleMenu);
}

void DovraneEditor::placeOversamplingMenu()
{
    auto& p = *parts;
    if (! showDropDown (p.oversamplingShade, p.oversamplingViewport, p.oversamplingMenuOpen, getLocalBounds()))
        return;

    p.oversamplingMenu.refresh (processor);
    const auto button = p.quality.getBounds();
    const int width = juce::jmax (320, button.getWidth());
    const int content = juce::jmax (28, p.oversamplingMenu.getHeight());
    const int below = getHeight() - button.getBottom();
    const int available = below < 149 ? 140 : below - 8;
    int x = button.getX();
    if (x + width > getWidth() - 8)
        x = juce::jmax (0, getWidth() - width - 8);
    p.oversamplingViewport.setBounds (x, button.getBottom() + 2, width, juce::jmin (available, content));
    p.oversamplingMenu.setSize (juce::jmax (1, width - p.oversamplingViewport.getScrollBarThickness()), content);

    raiseDropDown (p.oversamplingShade, p.quality, p.oversamplingViewport);
}

void DovraneEditor::placeGainPanel()
{
    auto& p = *parts;
    auto& panel = p.gainMatchPanel;
    panel.setVisible (p.gainPanelOpen);
    if (! p.gainPanelOpen)
        return;

    // The panel keeps the size that holds all its rows and is drawn smaller,
    // as a whole, where the window has less room: below the AUTO GAIN key,
    // which must stay free to close it, and inside the window's margins.
    constexpr int fullWidth = qlx::GainMatchPanel::kFullWidth;
    constexpr int fullHeight = qlx::GainMatchPanel::kFullHeight;
    const auto button = p.autoGain.getBounds();
    const int margin = juce::jmax (2, scaled (8));
    const int top = button.getBottom() + juce::jmax (2, scaled (8));
    const float shrink = juce::jmin (1.0f, (float) (getWidth() - 2 * margin) / (float) fullWidth,
                                     (float) (getHeight() - margin - top) / (float) fullHeight);
    const float factor = juce::jmax (0.1f, shrink);
    const int width = (int) std::floor ((float) fullWidth * factor);
    const int left =
        juce::jlimit (margin, juce::jmax (margin, getWidth() - margin - width), button.getX() - scaled (80));

    panel.setBounds (0, 0, fullWidth, fullHeight);
    panel.setTransform (juce::AffineTransform::scale (factor).translated ((float) left, (float) top));
    panel.toFront (false);
}

void DovraneEditor::placePresetMenu()
{
    auto& p = *parts;
    if (! p.presetShade.isVisible())
        return;

    p.presetShade.setBounds (getLocalBounds());
    const auto button = p.preset.getBounds();
    // The rows keep their size at every scale, so the menu is at least as
    // wide as its longest row, and moves left where it would leave the window.
    const int natural = p.presetList.naturalWidth() + p.presetViewport.getScrollBarThickness();
    const int width = juce::jmin (getWidth(), juce::jmax (scaled (280), button.getWidth(), natural));
    const int listHeight = juce::jmax (24, p.presetList.getHeight());
    const int height =
        juce::jmin (juce::jmax (scaled (140), getHeight() - button.getBottom() - scaled (8)), listHeight);
    p.presetViewport.setBounds (juce::jmin (button.getX(), getWidth() - width), button.getBottom(), width, height);
    p.presetList.setSize (juce::jmax (1, width - p.presetViewport.getScrollBarThickness()), listHeight);
    p.presetShade.toFront (false);
    p.presetViewport.toFront (false);
}
