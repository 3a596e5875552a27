// dovrane-snapshot: opens the plug-in's real editor offscreen and writes a
// picture of it, optionally after some of the generated demo has played.
#include "BareXServer.h"
#include "CommandLine.h"
#include "DemoSignal.h"
#include "EditorSession.h"
#include "RenderSession.h"
#include "SnapshotOptions.h"
#include "plugin/GesturePrefs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
using qlx::snapshot::SnapshotOptions;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

int fail (const juce::String& message)
{
    return qlx::cli::fail ("dovrane-snapshot", message);
}

// Runs the demo through the processor as a host would, block by block, with
// the spectrum ring held open as the editor that is opened afterwards holds it.
void playDemo (DovraneProcessor& processor, double seconds)
{
    const auto demo = qlx::render::makeDemoSignal (kRate, seconds);
    processor.openSpectrum();
    qlx::render::runHostBlocks (processor, kBlock, demo.getNumSamples(),
                                [&demo] (juce::AudioBuffer<float>& block, juce::int64 position, int count)
                                {
                                    for (int channel = 0; channel < 2; ++channel)
                                        block.copyFrom (channel, 0, demo, channel, (int) position, count);
                                    return true;
                                },
                                {});
    processor.closeSpectrum();
}

// The meters glide towards their levels with the time between ticks, so a
// picture with signal waits for a few real ticks.
void settleTicks (qlx::snapshot::EditorSession& session, bool withSignal)
{
    const int ticks = withSignal ? 24 : 1;
    for (int i = 0; i < ticks; ++i)
    {
        session.tick();
        if (withSignal)
            juce::Thread::sleep (17);
    }
}

juce::Result writePng (const juce::Image& image, const juce::File& target)
{
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        return juce::Result::fail ("cannot encode the picture for " + target.getFullPathName());
    return qlx::cli::writeFileWhole (target, png.getData(), png.getDataSize());
}

// The letter menu and the settings dialog are windows of their own that
// place themselves on a screen; without a display there is none to place them
// on, and JUCE would read a screen that does not exist.
bool opensWindowOfItsOwn (const juce::String& overlay)
{
    return overlay == "letter-menu" || overlay == "settings";
}

int snapshot (const SnapshotOptions& options)
{
    auto processor = qlx::render::makeProcessor();
    if (auto applied = qlx::render::applySound (*processor, options.sound); applied.failed())
        return fail (applied.getErrorMessage());

    auto& prefs = qlx::GesturePrefs::current();
    prefs.viewMode = options.flat ? qlx::ViewMode::Flat : qlx::ViewMode::Realism;
    prefs.lighting = options.day ? qlx::Lighting::Day : qlx::Lighting::Dusk;

    processor->prepareToPlay (kRate, kBlock);
    if (options.demoSeconds > 0.0)
        playDemo (*processor, options.demoSeconds);

    if (opensWindowOfItsOwn (options.open) && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return fail ("--open " + options.open +
                     " opens a window of its own and needs a display (run it under xvfb-run -a)");

    qlx::snapshot::EditorSession::setFlags (*processor, options.presentation);
    processor->analysisSpectrum.exchange (options.spectrum);
    // A menu or dialog opens in a window of its own, so a picture of one
    // needs the editor on the desktop and real clicks.
    const bool opens = options.open.isNotEmpty();
    qlx::snapshot::EditorSession session (*processor, opens);
    if (options.scale != 75)
        session.chooseScale (options.scale);
    if (options.width > 0)
        session.resizeByHost (options.width, options.height);
    settleTicks (session, options.demoSeconds > 0.0);
    if (opens)
    {
        if (! session.openOverlay (options.open))
            return fail ("--open " + options.open + ": nothing opened");
        settleTicks (session, false);
    }

    const auto image = opens ? session.paintScreen() : session.paintWindow();
    if (auto written = writePng (image, options.output); written.failed())
        return fail (written.getErrorMessage());
    std::cout << "wrote " << options.output.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight()
              << ")\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    SnapshotOptions options;
    if (auto parsed = qlx::snapshot::parseSnapshotOptions (qlx::cli::argumentsOf (argc, argv), options);
        parsed.failed())
        return fail (parsed.getErrorMessage());
    if (options.help)
    {
        std::cout << qlx::snapshot::snapshotUsage();
        return 0;
    }

    qlx::snapshot::prepareBareXServer();
    juce::ScopedJuceInitialiser_GUI framework;
    const int result = snapshot (options);
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
