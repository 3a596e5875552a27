// dovrane-snapshot: opens the plug-in's real editor offscreen and writes a
// picture of it, optionally after some of the generated demo has played.
#include "../DemoSignal.h"
#include "../RenderSession.h"
#include "BareXServer.h"
#include "EditorSession.h"
#include "SnapshotOptions.h"
#include "editor/GesturePrefs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
using qlx::snapshot::SnapshotOptions;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

int fail (const juce::String& message)
{
    // The sound options are dovrane-render's, and so is their listing.
    std::cerr << "dovrane-snapshot: " << message.replace ("(--list-presets", "(dovrane-render --list-presets") << "\n";
    return 1;
}

// Runs the demo through the processor as a host would, block by block.
void playDemo (DovraneProcessor& processor, double seconds)
{
    auto demo = qlx::render::makeDemoSignal (kRate, seconds);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, kBlock);
    for (int start = 0; start < demo.getNumSamples(); start += kBlock)
    {
        const int count = juce::jmin (kBlock, demo.getNumSamples() - start);
        block.setSize (2, count, false, false, true);
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, demo, channel, start, count);
        processor.processBlock (block, midi);
    }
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
    if (! target.getParentDirectory().isDirectory())
        return juce::Result::fail ("no folder " + target.getParentDirectory().getFullPathName());
    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream stream (temporary.getFile());
        juce::PNGImageFormat png;
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
            return juce::Result::fail ("cannot write " + target.getFullPathName());
    }
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write " + target.getFullPathName());
    return juce::Result::ok();
}

int snapshot (const SnapshotOptions& options)
{
    auto processor = qlx::render::makeProcessor();
    qlx::render::RenderOptions sound;
    sound.preset = options.preset;
    sound.stateFile = options.stateFile;
    if (auto applied = qlx::render::applySound (*processor, sound); applied.failed())
        return fail (applied.getErrorMessage());

    auto& prefs = qlx::GesturePrefs::current();
    prefs.viewMode = options.flat ? qlx::ViewMode::Flat : qlx::ViewMode::Realism;
    prefs.lighting = options.day ? qlx::Lighting::Day : qlx::Lighting::Dusk;

    processor->prepareToPlay (kRate, kBlock);
    if (options.demoSeconds > 0.0)
        playDemo (*processor, options.demoSeconds);

    qlx::snapshot::EditorSession::setFlags (*processor, options.presentation);
    // A menu or dialog opens in a window of its own, so a picture of one
    // needs the editor on the desktop and real clicks.
    const bool opens = options.open.isNotEmpty();
    qlx::snapshot::EditorSession session (*processor, opens);
    if (options.scale != 75)
        session.chooseScale (options.scale);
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
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    SnapshotOptions options;
    if (auto parsed = qlx::snapshot::parseSnapshotOptions (arguments, options); parsed.failed())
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
