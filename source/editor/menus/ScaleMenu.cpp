#include "editor/menus/ScaleMenu.h"

#include "editor/Fonts.h"
#include "editor/look/RackLookAndFeel.h"

#include <cmath>

namespace qlx
{
namespace
{
const juce::Colour kPanelFill{ 0xff0c3c44 };
const juce::Colour kPanelEdge{ 0xff9fd4ea };
const juce::Colour kAmber{ 0xffe6a23c };
const juce::Colour kTextOnAmber{ 0xff1a1204 };
const juce::Colour kText{ 0xfff7fbff };
} // namespace

ScaleMenu::ScaleMenu()
{
    setOpaque (false);
}

int ScaleMenu::rowAt (int y) noexcept
{
    // Truncation towards zero lets a click just above the first row still
    // choose it, as it does on the menu's top edge.
    const int row = (y - kMargin) / kRowPitch;
    return row >= 0 && row < (int) steps.size() ? row : -1;
}

juce::Rectangle<int> ScaleMenu::rowBounds (int row) const noexcept
{
    return { kMargin, kMargin + kRowPitch * row, juce::jmax (0, getWidth() - 2 * kMargin), kRowHeight };
}

bool ScaleMenu::isHighlighted (int row) const noexcept
{
    if (std::abs (shownPercent - steps[(size_t) row]) < 0.5f)
        return true;
    const auto bounds = rowBounds (row);
    return hoverPoint.x >= kMargin && hoverPoint.x < getWidth() - kMargin && hoverPoint.y >= bounds.getY() &&
           hoverPoint.y < bounds.getBottom();
}

void ScaleMenu::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    if (const auto* rack = dynamic_cast<const RackLookAndFeel*> (&getLookAndFeel()))
    {
        rack->paintSteel (g, bounds, 6.0f);
    }
    else
    {
        g.setColour (kPanelFill);
        g.fillRoundedRectangle (bounds, 6.0f);
        g.setColour (kPanelEdge);
        g.drawRoundedRectangle (bounds.reduced (0.5f), 6.0f, 1.0f);
    }

    g.setFont (makeFont (15.0f));
    for (int row = 0; row < (int) steps.size(); ++row)
    {
        const auto area = rowBounds (row);
        const bool lit = isHighlighted (row);
        if (lit)
        {
            g.setColour (kAmber);
            g.fillRoundedRectangle (area.toFloat(), 4.0f);
        }
        g.setColour (lit ? kTextOnAmber : kText);
        g.drawText (juce::String (juce::roundToInt (steps[(size_t) row])) + "%", area, juce::Justification::centred,
                    true);
    }
}

void ScaleMenu::mouseMove (const juce::MouseEvent& event)
{
    hoverPoint = event.getPosition();
    repaint();
}

void ScaleMenu::mouseExit (const juce::MouseEvent&)
{
    hoverPoint = {};
    repaint();
}

void ScaleMenu::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mouseWasClicked() || ! onChoose)
        return;
    const int row = rowAt (event.getPosition().y);
    if (row >= 0)
        onChoose (steps[(size_t) row]);
}
} // namespace qlx
