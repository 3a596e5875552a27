// dovrane-render: runs audio files through the plug-in's processor as a host
// would, from the command line.
#include "AudioFiles.h"
#include "DemoSignal.h"
#include "RenderOptions.h"
#include "RenderSession.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

#include <unistd.h>

namespace
{
using qlx::render::RenderOptions;

// Measured in length of audio, not in time spent: render compares it with samples divided by rate,
// so 240000 samples at 48000 Hz, exactly 5 s, still get no bar.
constexpr double kProgressAfterSeconds = 5.0;

// Returns the exit code as well as printing, so a caller can end with "return fail (...)".
// Messages go to standard error, which keeps standard output for the listings and the report.
int fail (const juce::String& message)
{
    std::cerr << "dovrane-render: " << message << "\n";
    return 1;
}

// The unit is added only to a valid value, so a level that could not be measured reads "n/a" and
// not as a misleading number.
juce::String levelText (bool valid, double value, const char* unit)
{
    return valid ? juce::String (value, 1) + " " + unit : juce::String ("n/a");
}

// The column widths 8, 14 and 18 in the row lambda match the spacing of the heading line, so a
// change to one needs the same change in the other. A peak of -120 is what LevelTrack::finish
// returns for pure silence, hence the "n/a" at that value.
void printReport (const qlx::render::RenderReport& report)
{
    const double seconds = static_cast<double> (report.samples) / report.sampleRate;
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
    // Guards the division when the clock saw no time pass. With 480000 samples at 48000 Hz and 0.5
    // s of work, the line reads 20.0x real time.
    if (report.wallSeconds > 0.0)
        std::cout << juce::String (seconds / report.wallSeconds, 1) << "x real time\n";
    else
        std::cout << "too fast to time\n";
}

// A one-line bar on standard error, redrawn in place.
class ProgressBar
{
public:
    void operator() (double fraction)
    {
        constexpr int width = 40;
        // The limit keeps both string lengths below from going negative, which would turn into
        // huge sizes in the casts. A fraction of 0.5 draws 20 marks and 20 dots.
        const int filled = juce::jlimit (0, width, static_cast<int> (fraction * width));
        std::cerr << "\r[" << std::string (static_cast<std::size_t> (filled), '#')
                  << std::string (static_cast<std::size_t> (width - filled), '.') << "] "
                  << juce::String (static_cast<int> (fraction * 100.0)).paddedLeft (' ', 3) << " %" << std::flush;
        // The line is closed only at exactly the end; until then the carriage return lets the next
        // call draw over it. renderFile finishes with position equal to total, which gives 1.0.
        if (fraction >= 1.0)
            std::cerr << "\n";
    }
};

// Checks the target before making any samples, so a refused path costs no work. The signal is then
// held whole in memory, within the limit that parseRenderOptions has already checked.
int generateDemo (const RenderOptions& options)
{
    if (auto target = qlx::render::checkOutputTarget (options.output, "the demo", {}, options.force); target.failed())
        return fail (target.getErrorMessage());
    const auto demo = qlx::render::makeDemoSignal (options.demoRate, options.demoSeconds);
    if (auto written = qlx::render::writeAudioFile (options.output, demo, options.demoRate, options.bits);
        written.failed())
        return fail (written.getErrorMessage());
    std::cout << "wrote " << options.output.getFullPathName() << " (" << juce::String (options.demoSeconds, 1)
              << " s demo at " << juce::String (options.demoRate, 0) << " Hz)\n";
    return 0;
}

// Runs the steps in a fixed order: check the targets, shape the sound, write the state, render the
// audio, then commit. The state is captured before renderFile prepares the processor, so it holds
// just what applySound left there.
int render (const RenderOptions& options)
{
    using qlx::render::NamedFile;
    // An unset input means that only a state is to be saved; parseRenderOptions leaves both audio
    // paths empty in that case alone.
    const bool renderAudio = options.input != juce::File();
    const bool saveState = options.saveState != juce::File();
    const std::vector<NamedFile> inputs{ { options.input, "the input" },
                                         { options.presetFile, "the preset file" },
                                         { options.stateFile, "the state file" } };

    // Everything that can be refused is checked before anything is written.
    if (renderAudio)
        if (auto target = qlx::render::checkOutputTarget (options.output, "the output", inputs, options.force);
            target.failed())
            return fail (target.getErrorMessage());
    if (saveState)
    {
        auto others = inputs;
        // The audio output joins the list, so the state's target is checked against it as well as
        // against the files being read.
        others.push_back ({ options.output, "the output" });
        if (auto target = qlx::render::checkOutputTarget (options.saveState, "the state", others, options.force);
            target.failed())
            return fail (target.getErrorMessage());
    }

    auto processor = qlx::render::makeProcessor();
    if (auto applied = qlx::render::applySound (*processor, options); applied.failed())
        return fail (applied.getErrorMessage());

    // All or nothing: the state is written and checked first, the audio next,
    // and only then are the targets replaced.
    std::unique_ptr<qlx::AtomicFileWriter> stateFile;
    if (saveState)
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        stateFile = std::make_unique<qlx::AtomicFileWriter> (options.saveState);
        // The conditions run from left to right and stop at the first failure, so nothing is
        // written to a stream that did not open. The commit waits until the audio is done.
        if (! stateFile->opened() || ! stateFile->stream().write (state.getData(), state.getSize()) ||
            ! stateFile->finish())
            return fail ("cannot write the state to \"" + options.saveState.getFullPathName() + "\"");
    }

    std::unique_ptr<qlx::render::AtomicAudioFile> audioFile;
    if (renderAudio)
    {
        // This reader serves only to learn the length and the channel count; renderFile opens its
        // own, and this one is closed first.
        std::unique_ptr<juce::AudioFormatReader> probe;
        if (auto opened = qlx::render::openAudioFile (options.input, probe); opened.failed())
            return fail (opened.getErrorMessage());
        const bool longFile = static_cast<double> (probe->lengthInSamples) / probe->sampleRate > kProgressAfterSeconds;
        if (probe->numChannels == 1)
            std::cerr << "dovrane-render: mono input, rendered as two equal channels to a stereo output\n";
        probe.reset();

        std::function<void (double)> progress;
        // Without a terminal on standard error the function stays empty, which renderFile tests
        // before each call. Redirected output is thus spared the carriage returns.
        if (longFile && ! options.quiet && ::isatty (::fileno (stderr)) != 0)
            progress = ProgressBar{};

        audioFile = std::make_unique<qlx::render::AtomicAudioFile> (options.output);
        qlx::render::RenderReport report;
        if (auto rendered = qlx::render::renderFile (*processor, options, *audioFile, report, progress);
            rendered.failed())
            return fail (rendered.getErrorMessage());
        // renderFile has finished the file by now but not committed it, so a render that fails
        // midway returns above without reaching this step.
        if (auto committed = audioFile->commit(); committed.failed())
            return fail (committed.getErrorMessage());
        if (options.report)
            printReport (report);
    }

    // The pointer is null when no state was asked for, and the step is then skipped.
    if (stateFile != nullptr && ! stateFile->commit())
        return fail ("cannot write the state to \"" + options.saveState.getFullPathName() + "\"");
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    // Parsing comes before the framework starts, so a mistyped option is reported without building
    // a processor.
    RenderOptions options;
    if (auto parsed = qlx::render::parseRenderOptions (arguments, options); parsed.failed())
        return fail (parsed.getErrorMessage());

    // The processor's parameter tree expects the framework's message manager,
    // as it has in a host.
    juce::ScopedJuceInitialiser_GUI framework;

    // The framework object above outlives every processor made below, including the temporary one
    // for the parameter listing, since it lasts until main returns.
    switch (options.mode)
    {
        case RenderOptions::Mode::help:
            std::cout << qlx::render::renderUsage();
            return 0;
        case RenderOptions::Mode::listPresets:
            std::cout << qlx::render::presetListing();
            return 0;
        case RenderOptions::Mode::listParameters:
            std::cout << qlx::render::parameterListing (*qlx::render::makeProcessor());
            return 0;
        case RenderOptions::Mode::generateDemo:
            return generateDemo (options);
        case RenderOptions::Mode::render:
            break;
    }
    return render (options);
}
