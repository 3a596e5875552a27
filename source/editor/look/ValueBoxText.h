#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qlx::valuebox
{
// One text height for every value box of a kind (the band knobs', the
// columns', the strip knobs'): the largest, up to the boxes' 12, at which
// each box shows the longest value its knob can take, so that the text
// keeps its size while a knob turns. 0 when no readable height fits: the
// boxes are then not drawn. Call after the knobs have their bounds.
void fitKind (const std::vector<juce::Slider*>& knobs);

// The height fitKind gave a knob's box; negative when it gave none.
float fittedHeight (const juce::Slider& knob);

// The widest text a knob's value box shows over its whole range (sampled),
// kept with the knob once found.
juce::String longestText (juce::Slider& knob);
} // namespace qlx::valuebox
