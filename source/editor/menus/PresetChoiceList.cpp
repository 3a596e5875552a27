/*
 * Draws a list of headings and choices at a fixed row height and turns clicks and keys into row
 * ids. The mouse and the arrow keys move the same highlight, so whichever acted last decides what
 * Return chooses. Clicks and Return both end in choose, which ignores headings, disabled rows and
 * indices outside the list. The highlight itself may hold such an index, so code that uses it has
 * to check it first.
 */
#include "editor/menus/PresetChoiceList.h"

#include "editor/Fonts.h"
#include "editor/look/PlateBackground.h"

namespace qlx
{
PresetChoiceList::PresetChoiceList()
{
    // Without this the list could not take keyboard focus when the menu opens, and the arrow keys,
    // Return and Escape would not reach it.
    setWantsKeyboardFocus (true);
}

void PresetChoiceList::setRows (std::vector<Row> newRows)
{
    rows = std::move (newRows);
    // The highlight is an index into the old rows and could point at an unrelated entry in the new
    // ones.
    highlight = -1;
    repaint();
}

bool PresetChoiceList::isChoosable (int row) const noexcept
{
    // The range test comes first, so callers may pass -1 or an index past the end.
    return row >= 0 && row < (int) rows.size() && ! rows[(size_t) row].header && rows[(size_t) row].enabled;
}

namespace
{
// How a row's text is drawn: its font height and its distance from either
// side, shared by the painting and the width the list asks for.
struct RowStyle
{
    float fontHeight;
    int inset;
};
constexpr RowStyle kHeaderStyle{ 11.0f, 10 };
constexpr RowStyle kChoiceStyle{ 13.0f, 14 };
} // namespace

int PresetChoiceList::naturalWidth() const
{
    float widest = 0.0f;
    for (const auto& row : rows)
    {
        const auto& style = row.header ? kHeaderStyle : kChoiceStyle;
        widest = juce::jmax (widest, textWidth (makeFont (style.fontHeight), row.text) + 2.0f * (float) style.inset);
    }
    // Rounded up so that no fraction of a pixel is cut: a choice text 100.2 wide needs 128.2 with
    // its insets and gives 129.
    return (int) std::ceil (widest);
}

void PresetChoiceList::paint (juce::Graphics& g)
{
    paintPlateBackground (g, *this, getLocalBounds().toFloat(), 6.0f);

    const int width = getWidth();
    const auto clip = g.getClipBounds();
    // Only the rows touched by the clip are drawn, which keeps scrolling cheap in a long list. A
    // clip from 50 to 130 draws rows 2 to 5.
    const int first = juce::jmax (0, clip.getY() / kRowHeight);
    const int last = juce::jmin ((int) rows.size(), clip.getBottom() / kRowHeight + 1);

    for (int index = first; index < last; ++index)
    {
        const auto& row = rows[(size_t) index];
        const int top = kRowHeight * index;
        if (row.header)
        {
            g.setColour (palette::focus);
            g.setFont (makeFont (kHeaderStyle.fontHeight));
            g.drawText (row.text, kHeaderStyle.inset, top, width - 2 * kHeaderStyle.inset, kRowHeight,
                        juce::Justification::centredLeft, true);
            continue;
        }

        const bool lit = row.enabled && index == highlight;
        if (lit)
        {
            g.setColour (palette::amber);
            g.fillRect (0, top, width, kRowHeight);
        }
        g.setColour (lit ? palette::textOnAmber : (row.enabled ? palette::brightInk : palette::disabledInk));
        g.setFont (makeFont (kChoiceStyle.fontHeight));
        g.drawText (row.text, kChoiceStyle.inset, top, width - 2 * kChoiceStyle.inset, kRowHeight,
                    juce::Justification::centredLeft, true);
    }
}

void PresetChoiceList::mouseMove (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    // Negative heights are excluded here because -5 / 24 is 0 and would light the first row. Below
    // the last row the index runs past the end, which painting and choosing tolerate.
    const bool inside = position.x >= 0 && position.x <= getWidth() && position.y >= 0;
    highlight = inside ? position.y / kRowHeight : -1;
    repaint();
}

void PresetChoiceList::mouseExit (const juce::MouseEvent&)
{
    highlight = -1;
    repaint();
}

void PresetChoiceList::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mouseWasClicked())
        return;
    // Integer division truncates towards zero: up to 23 pixels above the top
    // still counts as the first row.
    const int y = event.getPosition().y;
    if (y <= -kRowHeight)
        return;
    choose (y / kRowHeight);
}

void PresetChoiceList::choose (int row)
{
    // The id is passed by value and nothing is read afterwards, so the handler may replace the
    // rows.
    if (isChoosable (row) && onChoose)
        onChoose (rows[(size_t) row].id);
}

bool PresetChoiceList::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (onDismiss)
            onDismiss();
        return true;
    }
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
    {
        moveHighlight (key == juce::KeyPress::upKey ? -1 : 1);
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        // With no highlight this passes -1, which chooses nothing, yet the key still counts as
        // handled.
        choose (highlight);
        return true;
    }
    return false;
}

void PresetChoiceList::moveHighlight (int direction)
{
    const int count = (int) rows.size();
    if (count == 0)
        return;

    // From no highlight, Down starts at the top and Up at the bottom; headers
    // and disabled rows are passed over, and the highlight wraps at the ends.
    int row = highlight >= 0 && highlight < count ? highlight : (direction > 0 ? -1 : count);
    // At most one full round, so a list without a choosable row ends with the highlight unchanged.
    for (int tries = 0; tries < count; ++tries)
    {
        // Adding count keeps the remainder from going negative: with 5 rows, Up from row 0 gives
        // (0 - 1 + 5) % 5 = 4.
        row = (row + direction + count) % count;
        if (isChoosable (row))
        {
            highlight = row;
            scrollIntoView (row);
            repaint();
            return;
        }
    }
}

void PresetChoiceList::scrollIntoView (int row)
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    if (viewport == nullptr)
        return;

    // Scrolls just far enough to show the whole row. With a view from 0 to 240, row 10 ends at
    // 264, so the view moves down to 24.
    const int top = kRowHeight * row;
    const auto view = viewport->getViewArea();
    if (top < view.getY())
        viewport->setViewPosition (view.getX(), top);
    else if (top + kRowHeight > view.getBottom())
        viewport->setViewPosition (view.getX(), top + kRowHeight - view.getHeight());
}
} // namespace qlx
