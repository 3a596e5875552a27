#pragma once

#include "AudioFiles.h"
#include "RenderOptions.h"
#include "engine/LoudnessMatch.h"
#include "plugin/PluginProcessor.h"

#include <functional>
#include <memory>

namespace qlx::render
{
// A processor as the renderer uses it: the user's stored default preset is
// never opened, so that a render depends on its command line only.
std::unique_ptr<DovraneProcessor> makeProcessor();

// Loudness (BS.1770 integrated and the largest short-term value) and sample
// peak of one stereo stream, measured as it passes. The integrated value
// covers the last hour at most, as much as the meter keeps.
class LevelTrack
{
public:
    struct Summary
    {
        bool integratedValid = false;
        double integratedLufs = -120.0;
        bool shortTermValid = false;
        double shortTermMaxLufs = -120.0;
        double peakDb = -120.0;
    };

    explicit LevelTrack (double sampleRate);

    void add (const float* left, const float* right, int count);
    Summary finish();

private:
    void publish();

    LoudnessMatch meter;
    int publishInterval; // 100 ms: short-term values are sampled ten times a second
    int untilPublish;
    Summary summary;
    float peak = 0.0f;
};

struct RenderReport
{
    LevelTrack::Summary input;
    LevelTrack::Summary output;
    double sampleRate = 0.0;
    juce::int64 samples = 0;
    int latency = 0;
    bool monoInput = false;
    juce::String quality;
    double wallSeconds = 0.0;
};

// Applies the sound options in order: state, preset or preset file, each
// --set, then --factor and --filter. Checks every value before it is applied;
// the first failure ends the work with a message.
juce::Result applySound (DovraneProcessor& processor, const RenderOptions& options);

// Renders options.input into `output`, a file for options.output, and
// finishes it; replacing the target (output.commit()) is left to the caller,
// so that it can first finish its other outputs. Every check that can fail
// before the audio is read runs first. `progress` receives the fraction done
// now and then.
juce::Result renderFile (DovraneProcessor& processor, const RenderOptions& options, AtomicAudioFile& output,
                         RenderReport& report, const std::function<void (double)>& progress);

// The factory presets by group, and the parameters with their plain ranges.
juce::String presetListing();
juce::String parameterListing (DovraneProcessor& processor);
} // namespace qlx::render
