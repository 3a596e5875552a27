#pragma once

#include "editor/menus/HoverMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

class DovraneProcessor;

namespace qlx
{
// The list under the QUALITY button: the oversampling factor choices and, in
// an "Advanced" section, the oversampling filter, what the renderer runs now
// and, in a section of their own, the factor and filter of offline renders. It never writes a parameter: a click
// reports the choice through onChoice and the front panel makes the host gesture.
class OversamplingMenu : public HoverMenu
{
public:
    struct Row
    {
        juce::String text;
        juce::String value;
        int rowKind = 0;
        int choice = -1;
        bool selected = false;
        bool header = false;
    };

    // What a row is and what a click on it does.
    enum RowKind
    {
        infoRow = 0, // headers and information: not clickable
        factorRow = 1,
        filterRow = 2,
        offlineFactorRow = 3,
        offlineFilterRow = 4,
        advancedSwitch = 5,
        filterSwitch = 6,
    };

    static constexpr int kRowHeight = 28;
    static constexpr int kMinimumWidth = 280;

    OversamplingMenu();

    // Parameter identifier, choice index, and whether the menu should close.
    std::function<void (const juce::String&, int, bool)> onChoice;
    // The menu changed its height; the editor places it again.
    std::function<void()> onLayoutChange;

    // Rebuilds the rows from the processor's parameters and its renderer,
    // then resizes and repaints.
    void refresh (DovraneProcessor& processor);

    void addHeader (const juce::String& text);
    void addChoice (const juce::String& text, int kind, int choice, bool selected);
    void addInfo (const juce::String& label, const juce::String& value);

    const std::vector<Row>& getRows() const noexcept { return rows; }

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void addAdvancedRows (int filterChoice, double rate, int activeFactor, int latency, bool pending);
    void addOfflineRows (int offlineFactor, int offlineFilter);
    void publishVisibleRows();
    bool isHovered (int index) const noexcept;
    void paintRow (juce::Graphics& g, int index) const;

    std::vector<Row> rows;
    bool advancedOpen = false;
    bool filterListOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OversamplingMenu)
};
} // namespace qlx
