#pragma once

#include "editor/panels/DragSlider.h"
#include "engine/BandSpecs.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <memory>

class DovraneProcessor;

namespace qlx
{
// The steel plate of one equaliser band: gain knob, BOOST and CUT keys (bands
// with a boost/cut switch only), frequency and bandwidth knobs, the mid/side
// slider and the octave-offset thumbwheel, with the read-outs painted around
// them. Laid out in design units of a 329 x 488 plate scaled to its bounds.
// The editor's timer lights CUT (it does not toggle itself). Message thread.
class BandPanel : public juce::Component
{
public:
    // The panel of the band at this index of kBandSpecs, its names and
    // ranges taken from the band's declarations.
    BandPanel (DovraneProcessor& processor, std::size_t band);
    ~BandPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The painted gain read-out ("4.50 dB", "-3.75 dB", "1.20 dB ripple") and
    // the figure at the right end of its scale ("+12" or "-15").
    juce::String gainReadout() const;
    juce::String gainScaleEnd() const;

    DovraneProcessor& processor;
    const BandSpecs& specs;
    const juce::String title;
    const bool hasBoost;
    const juce::String freqRangeText;
    const juce::String bandwidthRangeText;

    DragSlider gain;
    DragSlider frequency;
    DragSlider bandwidth;
    DragSlider midSide;
    DragSlider offset;
    juce::TextButton boost{ "BOOST" };
    juce::TextButton cut{ "CUT" };

private:
    void setUpKnob (DragSlider& knob, bool withTextBox);
    void setUpLinear (DragSlider& slider, bool thumbwheel);
    void cutClicked();

    juce::Rectangle<int> gainReadoutArea;
    juce::Rectangle<int> midSideCaptionArea;
    juce::Rectangle<int> midSideScaleArea;
    juce::Rectangle<int> offsetReadoutArea;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    std::array<std::unique_ptr<SliderAttachment>, 5> sliderAttachments;
    std::unique_ptr<ButtonAttachment> boostAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandPanel)
};
} // namespace qlx
