#pragma once

#include "CommandLine.h"
#include "EditorSession.h"
#include "RenderSession.h"

#include <juce_core/juce_core.h>

namespace qlx::snapshot
{
// Everything the command line of dovrane-snapshot asks for.
struct SnapshotOptions
{
    int scale = 75;
    // The window size a host sets (0 x 0: the size of the scale).
    int width = 0;
    int height = 0;
    Presentation presentation = Presentation::display;
    bool flat = false;
    bool day = false;
    bool spectrum = false;      // the analysis view shows the spectrum instead of the curves
    render::SoundOptions sound; // --preset or --state
    double demoSeconds = 0.0;
    juce::String open; // a menu or panel to open (EditorSession::overlayNames)
    juce::File output;
    bool help = false;
};

// The option table of dovrane-snapshot, writing into `options`.
cli::OptionTable snapshotOptionTable (SnapshotOptions& options);

// Reads the arguments (without the program name). Relative paths are taken
// from the current folder. Every refusal names the option it comes from.
juce::Result parseSnapshotOptions (const juce::StringArray& arguments, SnapshotOptions& options);

juce::String snapshotUsage();
} // namespace qlx::snapshot
