// dovrane-icon: draws the application icon with the editor's own look and
// feel (a machined knob on a blue steel plate, brass rivets in the corners,
// on the checker-plate chassis) and writes it as a square PNG. Run by the
// build; its picture is installed with the desktop entry.
#include "CommandLine.h"
#include "editor/look/RackLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
int fail (const juce::String& message)
{
    return qlx::cli::fail ("dovrane-icon", message);
}

juce::Image drawIcon (int size)
{
    const auto side = (float) size;
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    RackLookAndFeel look;

    // A rounded square of chassis, as desktop icons are.
    const auto whole = juce::Rectangle<float> (side, side);
    juce::Path outline;
    outline.addRoundedRectangle (whole, 0.16f * side);
    g.reduceClipRegion (outline);
    look.drawCheckerPlate (g, whole, side / 128.0f);

    const auto plate = whole.reduced (0.09f * side);
    look.paintSteel (g, plate, 0.06f * side);
    const float inset = 0.075f * side;
    for (const auto corner : { plate.getTopLeft(), plate.getTopRight(), plate.getBottomLeft(), plate.getBottomRight() })
        look.paintRivet (g, corner.x + (corner.x < 0.5f * side ? inset : -inset),
                         corner.y + (corner.y < 0.5f * side ? inset : -inset), 0.07f * side);

    // A knob drawn exactly as the editor draws its rotary controls.
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&look);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.68, juce::dontSendNotification);
    const int knobSide = juce::roundToInt (0.62f * side);
    knob.setBounds (juce::Rectangle<int> (knobSide, knobSide).withCentre ({ size / 2, size / 2 }));
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (knob.getPosition());
        knob.paintEntireComponent (g, false);
    }
    knob.setLookAndFeel (nullptr);
    return image;
}
} // namespace

int main (int argc, char** argv)
{
    const auto arguments = qlx::cli::argumentsOf (argc, argv);
    if (arguments.size() != 2)
        return fail ("usage: dovrane-icon SIZE OUT.png");
    int size = 0;
    if (auto parsed = qlx::cli::parseWhole ("SIZE", arguments[0], 16, 1024, size); parsed.failed())
        return fail (parsed.getErrorMessage());

    juce::ScopedJuceInitialiser_GUI framework;
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (drawIcon (size), png))
        return fail ("cannot encode the picture");
    if (auto written = qlx::cli::writeFileWhole (qlx::cli::fileFrom (arguments[1]), png.getData(), png.getDataSize());
        written.failed())
        return fail (written.getErrorMessage());
    return 0;
}
