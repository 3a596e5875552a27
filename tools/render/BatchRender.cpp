#include "BatchRender.h"

#include "AudioFiles.h"
#include "ProgressBar.h"
#include "RenderSession.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qlx::render
{
namespace
{
constexpr const char* kProgram = "dovrane-render";
constexpr double kProgressAfterSeconds = 5.0;
constexpr auto kRedrawInterval = std::chrono::milliseconds (100);

juce::String quoted (const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}

// One input of the batch. The main thread makes and destroys its processor;
// its worker thread alone writes `result` and `report`, which the main thread
// reads only after `finished` is set.
struct BatchFile
{
    juce::File input;
    juce::File output;
    juce::int64 length = 0; // samples, for the progress bar
    double sampleRate = 0.0;
    bool mono = false;
    std::atomic<juce::int64> done{ 0 };
    std::atomic<bool> finished{ false };
    juce::Result result = juce::Result::ok();
    RenderReport report;
    std::unique_ptr<DovraneProcessor> processor;
    std::thread worker;
};

using Batch = std::vector<std::unique_ptr<BatchFile>>;

// Every output is named and checked before anything is rendered: none may be
// an input or a file the sound is read from, none may exist unless --force,
// and no two inputs may write the same file.
juce::Result planOutputs (const RenderOptions& options, Batch& batch)
{
    if (options.outDir.existsAsFile())
        return juce::Result::fail ("--out-dir " + quoted (options.outDir) + " is a file, not a folder");

    std::vector<NamedFile> readFiles{ { options.sound.presetFile, "the preset file" },
                                      { options.sound.stateFile, "the state file" } };
    for (const auto& input : options.inputs)
        readFiles.push_back ({ input, "the input" });

    for (const auto& input : options.inputs)
    {
        auto file = std::make_unique<BatchFile>();
        file->input = input;
        file->output = options.outDir.getChildFile (input.getFileName());
        for (const auto& earlier : batch)
            if (isSameFile (earlier->output, file->output))
                return juce::Result::fail (quoted (earlier->input) + " and " + quoted (input) + " would both write " +
                                           quoted (file->output));
        // A folder that does not exist yet holds no file to refuse.
        if (options.outDir.isDirectory())
            if (auto target = checkOutputTarget (file->output, "the output", readFiles, options.force); target.failed())
                return target;
        batch.push_back (std::move (file));
    }
    return juce::Result::ok();
}

// Opens each input once for its length, before any render starts; an input
// that cannot be read fails on its own.
void probeInputs (Batch& batch)
{
    for (auto& file : batch)
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        if (auto opened = openAudioFile (file->input, reader); opened.failed())
        {
            file->result = opened;
            file->finished = true;
            continue;
        }
        file->length = reader->lengthInSamples;
        file->sampleRate = reader->sampleRate;
        file->mono = reader->numChannels == 1;
    }
}

// Starts at most options.jobs renders at a time, each on a thread of its
// own, and draws the one progress bar while they run.
class BatchRunner
{
public:
    BatchRunner (const RenderOptions& renderOptions, Batch& files) : options (renderOptions), batch (files)
    {
        const int cores = (int) std::max (1u, std::thread::hardware_concurrency());
        jobs = std::clamp (options.jobs > 0 ? options.jobs : cores, 1, (int) batch.size());

        double seconds = 0.0;
        for (const auto& file : batch)
        {
            total += file->length;
            if (file->sampleRate > 0.0)
                seconds += (double) file->length / file->sampleRate;
        }
        if (seconds > kProgressAfterSeconds && ProgressBar::wanted (options.quiet))
            progress = std::make_unique<ProgressBar>();
    }

    void run()
    {
        for (auto& file : batch)
        {
            if (file->finished)
                continue;
            waitUntil ([this] { return running < jobs; });
            start (*file);
        }
        waitUntil ([this] { return running == 0; });
        reapFinished();
        if (progress != nullptr)
            (*progress) (1.0);
    }

private:
    void start (BatchFile& file)
    {
        // Processors are made on the main thread, as a host makes them.
        file.processor = makeProcessor();
        if (auto applied = applySound (*file.processor, options.sound); applied.failed())
        {
            file.result = applied;
            file.processor.reset();
            file.finished = true;
            return;
        }
        {
            const std::lock_guard lock (mutex);
            ++running;
        }
        file.worker = std::thread ([this, &file] { render (file); });
    }

    // On the file's own thread.
    void render (BatchFile& file)
    {
        const RenderTarget target{ file.input, file.output, options.block, options.bits };
        AtomicAudioFile audio (file.output);
        auto result =
            renderFile (*file.processor, target, audio, file.report,
                        [&file] (double fraction) { file.done = (juce::int64) (fraction * (double) file.length); });
        if (result.wasOk())
            result = audio.commit();
        file.result = result;
        file.finished = true;
        {
            const std::lock_guard lock (mutex);
            --running;
        }
        changed.notify_all();
    }

    template <typename Condition>
    void waitUntil (Condition condition)
    {
        std::unique_lock lock (mutex);
        while (! condition())
        {
            changed.wait_for (lock, kRedrawInterval);
            lock.unlock();
            reapFinished();
            draw();
            lock.lock();
        }
    }

    // Joins the threads that are done and destroys their processors here.
    void reapFinished()
    {
        for (auto& file : batch)
            if (file->finished && file->worker.joinable())
            {
                file->worker.join();
                file->processor.reset();
            }
    }

    void draw()
    {
        if (progress == nullptr || total <= 0)
            return;
        juce::int64 done = 0;
        for (const auto& file : batch)
            done += file->finished ? file->length : std::min (file->done.load(), file->length);
        (*progress) (std::min (0.999, (double) done / (double) total));
    }

    const RenderOptions& options;
    Batch& batch;
    int jobs = 1;
    juce::int64 total = 0;
    std::unique_ptr<ProgressBar> progress;
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
};

juce::String levelText (bool valid, double value)
{
    return valid ? juce::String (value, 1) : juce::String ("n/a");
}

// One row per file, after the batch: loudness in and out (integrated, LUFS),
// the output's largest short-term loudness and sample peak, the latency
// removed and the speed.
void printTable (const Batch& batch)
{
    int nameWidth = 4;
    for (const auto& file : batch)
        nameWidth = std::max (nameWidth, file->input.getFileName().length());
    nameWidth += 2;

    std::cout << juce::String ("file").paddedRight (' ', nameWidth) << "in LUFS   out LUFS  out ST max  out peak dBFS"
              << "  latency  speed\n";
    for (const auto& file : batch)
    {
        jassert (file->finished); // its worker no longer writes the result and report
        std::cout << file->input.getFileName().paddedRight (' ', nameWidth);
        if (file->result.failed())
        {
            std::cout << "failed\n";
            continue;
        }
        const auto& r = file->report;
        const double seconds = (double) r.samples / r.sampleRate;
        std::cout << levelText (r.input.integratedValid, r.input.integratedLufs).paddedRight (' ', 10)
                  << levelText (r.output.integratedValid, r.output.integratedLufs).paddedRight (' ', 10)
                  << levelText (r.output.shortTermValid, r.output.shortTermMaxLufs).paddedRight (' ', 12)
                  << levelText (r.output.peakDb > -120.0, r.output.peakDb).paddedRight (' ', 15)
                  << juce::String (r.latency).paddedRight (' ', 9)
                  << (r.wallSeconds > 0.0 ? juce::String (seconds / r.wallSeconds, 1) + "x" : juce::String ("n/a"))
                  << "\n";
    }
}
} // namespace

int renderBatch (const RenderOptions& options)
{
    Batch batch;
    if (auto planned = planOutputs (options, batch); planned.failed())
        return cli::fail (kProgram, planned.getErrorMessage());

    // The sound is checked once, before any folder or file is made.
    if (auto applied = applySound (*makeProcessor(), options.sound); applied.failed())
        return cli::fail (kProgram, applied.getErrorMessage());
    if (! options.outDir.isDirectory() && ! options.outDir.createDirectory())
        return cli::fail (kProgram, "cannot make the folder " + quoted (options.outDir));

    probeInputs (batch);
    BatchRunner (options, batch).run();

    int failures = 0;
    for (const auto& file : batch)
    {
        if (file->result.failed())
        {
            ++failures;
            cli::fail (kProgram, file->result.getErrorMessage());
        }
        else if (file->mono)
            std::cerr << kProgram << ": " << file->input.getFileName()
                      << ": mono input, rendered as two equal channels to a stereo output\n";
    }
    if (options.report)
        printTable (batch);
    if (failures > 0)
        return cli::fail (kProgram, juce::String (failures) + " of " + juce::String ((int) batch.size()) +
                                        " files failed; the others are in " + quoted (options.outDir));
    return 0;
}
} // namespace qlx::render
