/*
 * Paints a 40 percent black veil and hands each mouse press to onClick if one is set.
 */
#include "editor/menus/PresetShade.h"

namespace qlx
{
PresetShade::PresetShade()
{
    setOpaque (false);
}

void PresetShade::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.4f));
}

void PresetShade::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}
} // namespace qlx
