/*
 * Draws the window-size steps as a column of rows and reports the step that was clicked. Painting
 * and hover use rowBounds, while clicks go through rowAt, which works from the height alone. The
 * current scale comes from shownPercent, which a click here does not change.
 */
#include "editor/menus/ScaleMenu.h"

#include "editor/Fonts.h"
#include "editor/look/PlateBackground.h"

#include <cmath>

namespace qlx
{
ScaleMenu::ScaleMenu()
{
    setOpaque (false);
}

int ScaleMenu::rowAt (int y) noexcept
{
    // Truncation towards zero lets a click just above the first row still
    // choose it, as it does on the menu's top edge.
    const int row = (y - kMargin) / kRowPitch;
    // Rows repeat every 34 pixels from 2, so y = 35 is still row 0 and y = 36 is row 1; the gap
    // below a row belongs to it.
    return row >= 0 && row < (int) steps.size() ? row : -1;
}

juce::Rectangle<int> ScaleMenu::rowBounds (int row) const noexcept
{
    return { kMargin, kMargin + kRowPitch * row, juce::jmax (0, getWidth() - 2 * kMargin), kRowHeight };
}

bool ScaleMenu::isHighlighted (int row) const noexcept
{
    // The current step stays lit while another is hovered, so two rows can be lit.
    if (std::abs (shownPercent - steps[(size_t) row]) < 0.5f)
        return true;
    const auto bounds = rowBounds (row);
    // After the mouse leaves, x is 0, left of the margin, so no row matches.
    return hoverPoint.x >= kMargin && hoverPoint.x < getWidth() - kMargin && hoverPoint.y >= bounds.getY() &&
           hoverPoint.y < bounds.getBottom();
}

void ScaleMenu::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    paintPlateBackground (g, *this, bounds, 6.0f);

    g.setFont (makeFont (15.0f));
    for (int row = 0; row < (int) steps.size(); ++row)
    {
        const auto area = rowBounds (row);
        const bool lit = isHighlighted (row);
        if (lit)
        {
            g.setColour (palette::amber);
            g.fillRoundedRectangle (area.toFloat(), 4.0f);
        }
        g.setColour (lit ? palette::textOnAmber : palette::brightInk);
        g.drawText (juce::String (juce::roundToInt (steps[(size_t) row])) + "%", area, juce::Justification::centred,
                    true);
    }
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
