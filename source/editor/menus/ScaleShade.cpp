#include "editor/menus/ScaleShade.h"

namespace qlx
{
ScaleShade::ScaleShade()
{
    // It paints nothing, so the window below shows through unchanged.
    setOpaque (false);
}

void ScaleShade::mouseDown (const juce::MouseEvent&)
{
    if (onDismiss)
        onDismiss();
}
} // namespace qlx
