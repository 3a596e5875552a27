#pragma once

#include "editor/panels/DragSlider.h"
#include "engine/ColumnSpecs.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class DovraneProcessor;

namespace qlx
{
// The narrow plate at either side of the window: the input column (INPUT,
// XFORMER, HPF) or the output column (DRIVE, FOCUS, OUTPUT, LPF), each with
// the Smooth and Steep keys of its filter's slope. Laid out in design units of
// a 150 x 504 plate scaled to its bounds. The editor's timer lights the two
// keys (they do not toggle themselves). Message thread.
class ColumnPanel : public juce::Component
{
public:
    ColumnPanel (DovraneProcessor& processor, bool isInput);
    ~ColumnPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The identifier of this column's filter slope parameter.
    const char* slopeParameterId() const noexcept;
    // The knobs in use: 3 in the input column, 4 in the output column.
    int controlCount() const noexcept { return (int) (isInput ? kInputColumnKnobs.size() : kOutputColumnKnobs.size()); }

    DovraneProcessor& processor;
    const bool isInput;
    std::array<DragSlider, 4> knobs; // the fourth is used by the output column only
    juce::TextButton smooth{ "Smooth" };
    juce::TextButton steep{ "Steep" };

private:
    void setSlope (float normalised);

    std::vector<juce::String> names;
    std::vector<juce::String> rangeTexts;
    std::vector<juce::Rectangle<int>> labelAreas;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    std::vector<std::unique_ptr<SliderAttachment>> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColumnPanel)
};
} // namespace qlx
