#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace qlx
{
enum class PresetChoiceKind
{
    resetToStart = 0,
    cleanReference = 1,
    preset = 2,
};

// One entry of the preset menu.
struct PresetChoice
{
    PresetChoiceKind kind = PresetChoiceKind::preset;
    juce::String group;
    juce::String name;
    juce::File file;
    bool factory = false;
};

// Row ids of the preset menu. The ten file actions keep their own small range;
// entries of the preset list are numbered from kFirstChoiceId upwards, above
// every action, so that no number of presets can reach an action's id.
// Headers carry id 0.
namespace presetMenuIds
{
inline constexpr int previous = 1010;
inline constexpr int next = 1011;
inline constexpr int open = 1012;
inline constexpr int saveAs = 1013;
inline constexpr int save = 1014;
inline constexpr int saveAsDefault = 1015;
inline constexpr int showFolder = 1016;
inline constexpr int refresh = 1017;
inline constexpr int copy = 1018;
inline constexpr int paste = 1019;
inline constexpr int kFirstChoiceId = 2000;

inline int forChoice (int index) noexcept
{
    return kFirstChoiceId + index;
}

// The index in the preset list that an id stands for, or -1 for an action,
// a header or nothing.
inline int choiceIndex (int id) noexcept
{
    return id >= kFirstChoiceId ? id - kFirstChoiceId : -1;
}
} // namespace presetMenuIds

// The rows of the open preset menu, drawn as one list inside a viewport:
// group headings, the entries, and the file actions. A click, or Return on
// the row highlighted with the arrow keys, reports the row's id; Escape
// dismisses the menu.
class PresetChoiceList : public juce::Component
{
public:
    struct Row
    {
        int id = 0;
        juce::String text;
        bool header = false;
        bool enabled = true;
    };

    static constexpr int kRowHeight = 24;

    PresetChoiceList();

    std::function<void (int)> onChoose;
    std::function<void()> onDismiss;

    // Replaces the rows and forgets the highlight.
    void setRows (std::vector<Row> newRows);
    const std::vector<Row>& getRows() const noexcept { return rows; }

    // The width at which every row's text is drawn whole.
    int naturalWidth() const;

    // The row drawn highlighted, or -1.
    int highlightedRow() const noexcept { return highlight; }

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    bool isChoosable (int row) const noexcept;
    void choose (int row);
    void moveHighlight (int direction);
    void scrollIntoView (int row);

    std::vector<Row> rows;
    // The row under the mouse or the one the arrow keys moved to; -1 for none.
    int highlight = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetChoiceList)
};
} // namespace qlx
