// dovrane-render: runs audio files through the plug-in's processor as a host
// would, from the command line.
#include "AudioFiles.h"
#include "BatchRender.h"
#include "DemoSignal.h"
#include "ProgressBar.h"
#include "RenderOptions.h"
#include "RenderSession.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

namespace
{
using qlx::render::RenderOptions;

// The audio must last strictly longer than this before render() shows a bar: 480000 samples at
// 48000 Hz are 10 s and get one, while 240000 samples are exactly 5 s and do not.
constexpr double kProgressAfterSeconds = 5.0;

// Callers hand the returned value on as the exit status, so an error path is a single return
// statement.
int fail (const juce::String& message)
{
    return qlx::cli::fail ("dovrane-render", message);
}

// When valid is false the value is ignored and n/a is printed without the unit.
juce::String levelText (bool valid, double value, const char* unit)
{
    return valid ? juce::String (value, 1) + " " + unit : juce::String ("n/a");
}

void printReport (const qlx::render::RenderReport& report)
{
    const double seconds = (double) report.samples / report.sampleRate;
    // The cells are padded to the widths the heading line below is spaced by: 8 for the name, 14
    // for the integrated column and 18 for the short-term one. Change them together or the columns
    // drift apart. A sample peak at or below -120 dB prints as n/a.
    auto row = [] (const char* name, const qlx::render::LevelTrack::Summary& levels)
    {
        std::cout << juce::String (name).paddedRight (' ', 8)
                  << levelText (levels.integratedValid, levels.integratedLufs, "LUFS").paddedRight (' ', 14)
                  << levelText (levels.shortTermValid, levels.shortTermMaxLufs, "LUFS").paddedRight (' ', 18)
                  << levelText (levels.peakDb > -120.0, levels.peakDb, "dBFS") << "\n";
    };
    std::cout << "        integrated    short-term max    sample peak\n";
    row ("input", report.input);
    row ("output", report.output);
    std::cout << "latency " << report.latency << " samples (" << report.quality << "), removed from the output\n";
    std::cout << "speed   " << juce::String (seconds, 2) << " s of audio in " << juce::String (report.wallSeconds, 2)
              << " s: ";
    // The ratio is audio time over wall time, so 60 s rendered in 2 s prints 30.0x. A wall time of
    // zero cannot be divided by and gets words instead.
    if (report.wallSeconds > 0.0)
        std::cout << juce::String (seconds / report.wallSeconds, 1) << "x real time\n";
    else
        std::cout << "too fast to time\n";
}

int generateDemo (const RenderOptions& options)
{
    // The list of files being read is empty because a demo reads none.
    if (auto target = qlx::render::checkOutputTarget (options.output, "the demo", {}, options.force); target.failed())
        return fail (target.getErrorMessage());
    // The whole demo is held in memory before the file is written; placeFiles() has already
    // bounded its sample count.
    const auto demo = qlx::render::makeDemoSignal (options.demoRate, options.demoSeconds);
    if (auto written = qlx::render::writeAudioFile (options.output, demo, options.demoRate, options.bits);
        written.failed())
        return fail (written.getErrorMessage());
    std::cout << "wrote " << options.output.getFullPathName() << " (" << juce::String (options.demoSeconds, 1)
              << " s demo at " << juce::String (options.demoRate, 0) << " Hz)\n";
    return 0;
}

// Renders one input, saves a state, or does both with one processor. The order matters: the
// targets are checked, the sound is applied, the state is written but held back, the audio is
// rendered, and only then do the commits follow. A return before a commit gives up that pending
// file.
int render (const RenderOptions& options)
{
    using qlx::render::NamedFile;
    // With --save-state and no file arguments, placeFiles() leaves the inputs empty; the audio
    // steps below are then skipped.
    const bool renderAudio = ! options.inputs.isEmpty();
    const bool saveState = options.saveState != juce::File();
    const qlx::render::RenderTarget job{ renderAudio ? options.inputs[0] : juce::File(), options.output, options.block,
                                         options.bits };
    const std::vector<NamedFile> inputs{ { job.input, "the input" },
                                         { options.sound.presetFile, "the preset file" },
                                         { options.sound.stateFile, "the state file" } };

    // Everything that can be refused is checked before anything is written.
    if (renderAudio)
        if (auto target = qlx::render::checkOutputTarget (options.output, "the output", inputs, options.force);
            target.failed())
            return fail (target.getErrorMessage());
    if (saveState)
    {
        // The audio output is not among the files being read, so it is added here to keep the
        // state from being aimed at the same file.
        auto others = inputs;
        others.push_back ({ options.output, "the output" });
        if (auto target = qlx::render::checkOutputTarget (options.saveState, "the state", others, options.force);
            target.failed())
            return fail (target.getErrorMessage());
    }

    auto processor = qlx::render::makeProcessor();
    if (auto applied = qlx::render::applySound (*processor, options.sound); applied.failed())
        return fail (applied.getErrorMessage());

    // All or nothing: the state is written and checked first, the audio next,
    // and only then are the targets replaced.
    std::unique_ptr<qlx::AtomicFileWriter> stateFile;
    if (saveState)
    {
        // The state is taken before renderFile() runs audio through the same processor, so it
        // holds the sound as the options set it.
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        stateFile = std::make_unique<qlx::AtomicFileWriter> (options.saveState);
        // The tests stop at the first failure, so nothing is written to a file that did not open.
        if (! stateFile->opened() || ! stateFile->stream().write (state.getData(), state.getSize()) ||
            ! stateFile->finish())
            return fail ("cannot write the state to \"" + options.saveState.getFullPathName() + "\"");
    }

    std::unique_ptr<qlx::render::AtomicAudioFile> audioFile;
    if (renderAudio)
    {
        // The probe is opened only for the length and the channel count, which decide on the bar
        // and the mono notice. It is closed again before the render starts.
        std::unique_ptr<juce::AudioFormatReader> probe;
        if (auto opened = qlx::render::openAudioFile (job.input, probe); opened.failed())
            return fail (opened.getErrorMessage());
        const bool longFile = (double) probe->lengthInSamples / probe->sampleRate > kProgressAfterSeconds;
        if (probe->numChannels == 1)
            std::cerr << "dovrane-render: mono input, rendered as two equal channels to a stereo output\n";
        probe.reset();

        // Without a bar this function stays empty and is passed to renderFile() that way.
        std::function<void (double)> progress;
        if (longFile && qlx::render::ProgressBar::wanted (options.quiet))
            progress = qlx::render::ProgressBar{};

        audioFile = std::make_unique<qlx::render::AtomicAudioFile> (options.output);
        qlx::render::RenderReport report;
        if (auto rendered = qlx::render::renderFile (*processor, job, *audioFile, report, progress); rendered.failed())
            return fail (rendered.getErrorMessage());
        if (auto committed = audioFile->commit(); committed.failed())
            return fail (committed.getErrorMessage());
        if (options.report)
            printReport (report);
    }

    // The state is committed last, so a failed render or audio commit has already returned and
    // left the state's target alone. The pointer is null when no state was asked for.
    if (stateFile != nullptr && ! stateFile->commit())
        return fail ("cannot write the state to \"" + options.saveState.getFullPathName() + "\"");
    return 0;
}
} // namespace

// Arguments are parsed before the framework starts, so a usage error ends the tool early. The
// framework object is declared ahead of every use of a processor and therefore outlives them all.
int main (int argc, char** argv)
{
    // Past a file size limit a write then fails with EFBIG and takes the
    // ordinary way out (a message, an error exit, the temporary removed)
    // instead of the signal ending the tool with a half-written file behind.
    ::signal (SIGXFSZ, SIG_IGN);

    RenderOptions options;
    if (auto parsed = qlx::render::parseRenderOptions (qlx::cli::argumentsOf (argc, argv), options); parsed.failed())
        return fail (parsed.getErrorMessage());

    // The processor's parameter tree expects the framework's message manager,
    // as it has in a host.
    juce::ScopedJuceInitialiser_GUI framework;

    switch (options.mode)
    {
        case RenderOptions::Mode::help:
            std::cout << qlx::render::renderUsage();
            return 0;
        case RenderOptions::Mode::listPresets:
            std::cout << qlx::render::presetListing();
            return 0;
        case RenderOptions::Mode::listParameters:
            // The temporary processor lives until the end of this statement, long enough for the
            // listing to be built from it.
            std::cout << qlx::render::parameterListing (*qlx::render::makeProcessor());
            return 0;
        case RenderOptions::Mode::generateDemo:
            return generateDemo (options);
        case RenderOptions::Mode::render:
            break;
    }
    // The demo and the listings have returned by now, so --out-dir alone decides between the two
    // render paths.
    return options.batch() ? qlx::render::renderBatch (options) : render (options);
}
