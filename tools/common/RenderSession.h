#pragma once

#include "AudioFiles.h"
#include "CommandLine.h"
#include "engine/LoudnessMatch.h"
#include "plugin/PluginProcessor.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qlx::render
{
// A processor as the tools use it: the user's stored default preset is
// never opened, so that a render depends on its command line only. Call it
// on the main thread: the first call sets the environment variable that
// says so, which no other thread may read at the same time.
std::unique_ptr<DovraneProcessor> makeProcessor();

// The sound a tool gives its processor, applied in this order.
struct SoundOptions
{
    juce::File stateFile; // a plug-in state as a host stores it
    juce::String preset;  // a factory preset by name or group/name
    juce::File presetFile;
    std::vector<std::pair<juce::String, juce::String>> settings; // --set id=value, in order
    juce::String factor;
    juce::String filter;
    bool keepGainMatch = false; // presets keep their own gain-match correction
};

// The options both tools take for the sound, into `sound`: --state and
// --preset, and with `everything` also --preset-file, --set, --factor,
// --filter and --keep-gain-match.
void addSoundOptions (cli::OptionTable& table, SoundOptions& sound, bool everything);

// Checks the sound options against each other once they are all read.
juce::Result checkSoundOptions (const SoundOptions& sound);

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
juce::Result applySound (DovraneProcessor& processor, const SoundOptions& sound);

// Runs `length` samples through the processor as a host does, block by
// block: `fill` puts the input of each block into it (it is cleared first)
// and `take`, when given, receives what came out. Either returning false
// ends the run with false.
using BlockFill = std::function<bool (juce::AudioBuffer<float>& block, juce::int64 position, int count)>;
using BlockTake = std::function<bool (const juce::AudioBuffer<float>& block, juce::int64 position, int count)>;
bool runHostBlocks (DovraneProcessor& processor, int blockSize, juce::int64 length, const BlockFill& fill,
                    const BlockTake& take);

// One file to render: where from, where to, and how.
struct RenderTarget
{
    juce::File input;
    juce::File output;
    int block = 512;
    int bits = 0; // 0: 32-bit float where the format has it, else 24-bit
};

// Renders target.input into `output`, a file for target.output, and
// finishes it; replacing the target (output.commit()) is left to the caller,
// so that it can first finish its other outputs. Every check that can fail
// before the audio is read runs first. `progress` receives the fraction done
// now and then.
juce::Result renderFile (DovraneProcessor& processor, const RenderTarget& target, AtomicAudioFile& output,
                         RenderReport& report, const std::function<void (double)>& progress);

// The factory presets by group, and the parameters with their plain ranges.
juce::String presetListing();
juce::String parameterListing (DovraneProcessor& processor);
} // namespace qlx::render
