#pragma once

// The runner behind the host call sequences, shared by the files that make
// up the sequences: HostSequence.cpp (the steps and the generator),
// HostSequenceRunner.cpp (playing the steps) and HostSequenceRunnerInvariants.cpp
// (the table of promises and the checks that need more than one block).
#include "HostSequence.h"

#include "plugin/PluginProcessor.h"
#include "presets/PresetLibrary.h"

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace host_sequence
{
// A host block of the host's largest size must stay within this.
inline constexpr int kLongestBlock = 16384;

// The longest lag the latency probe searches, and so the furthest back a
// bypassed block's broken input can reach the output.
inline constexpr int kProbeMaxLag = 256; // the longest latency, 16x with the steep filter, is 200

const std::vector<qlx::BuiltInPreset>& factoryPresets();

// One value printed with a printf pattern.
std::string format (const char* pattern, double value);

// The state block the processor saves now.
juce::MemoryBlock stateOf (DovraneProcessor& processor);

// FNV-1a over bytes.
struct Fingerprint
{
    std::uint64_t value = 1469598103934665603ull;
    void add (const void* bytes, std::size_t count)
    {
        const auto* p = static_cast<const std::uint8_t*> (bytes);
        for (std::size_t i = 0; i < count; ++i)
            value = (value ^ p[i]) * 1099511628211ull;
    }
    void add (double x) { add (&x, sizeof x); }
    void add (const juce::String& text) { add (text.toRawUTF8(), text.getNumBytesAsUTF8()); }
};

// One host block as the runner heard it: enough to tell whether the meter's
// capture must have found loud audio in its last stretch.
struct HeardBlock
{
    int samples = 0;
    bool loud = false;
};

// Drives one processor through steps, as a host does, and checks each step.
class Runner
{
public:
    Runner (AudioWatch& audioWatch, const Limits& runLimits);

    bool failed() const { return ! outcome.findings.empty(); }

    // The oversampled frames a stretch of host samples costs now.
    double costOf (double hostSamples) const;
    double budgetLeft() const { return limits.frameBudget - spent; }

    void execute (const Step& step);
    Outcome finish();

    // What the generator may look at.
    bool isPrepared() const { return prepared; }
    int largestBlock() const { return hostBlock; }
    double hostRate() const { return rate; }
    double lastRate() const { return rate; }

private:
    // Playing the steps, in HostSequenceRunner.cpp.
    void fail (const char* invariant, const std::string& detail);
    void prepareHost (double newRate, int newBlock, bool doublePrecision);
    void prepareLike (DovraneProcessor& target) const;
    void tickMessage();
    void setNormalised (int index, float normalised);
    void setPlain (const char* id, float plain);
    void importPresetAt (int index, bool resetGainMatch);
    void snapshotOperation (int slot, int operation);

    // The next input sample of a signal; the runner's own generator keeps
    // every run of the same steps on the same samples.
    double nextUniform() { return (double) (signalEngine() >> 11) * 0x1.0p-53 * 2.0 - 1.0; }

    template <typename Sample>
    void fillInput (juce::AudioBuffer<Sample>& buffer, int n, Signal signal);

    // Plays one host block through the processor and checks its output. The
    // input may come from `given` (two channels of n samples); the output is
    // copied to `out` when it is given.
    template <typename Sample>
    void playIn (juce::AudioBuffer<Sample>& buffer, int n, Signal signal, bool hostBypass,
                 const std::array<std::vector<double>, 2>* given, std::array<std::vector<double>, 2>* out,
                 DovraneProcessor& target, bool record);
    void play (int n, Signal signal, bool hostBypass, std::array<std::vector<double>, 2>* out,
               const std::array<std::vector<double>, 2>* given = nullptr);
    void playOn (DovraneProcessor& target, int n, Signal signal, bool hostBypass,
                 const std::array<std::vector<double>, 2>* given, std::array<std::vector<double>, 2>* out, bool record);

    // Plays `seconds` of one signal in host blocks of the largest size.
    void playFor (double seconds, Signal signal);

    // A fresh instance holding this one's state, prepared as this one is.
    std::unique_ptr<DovraneProcessor> freshTwin();

    // The checks that span several blocks or instances, in
    // HostSequenceRunnerInvariants.cpp.
    void resetAndCompare();

    // As a host reloads a project: the state saved last goes back into the
    // live instance, which then holds it.
    void restoreSaved();
    void saveAndRestore();

    // Bit for bit when the two instances hold the same bytes; else as close
    // as values a float step apart allow.
    static bool sameOutput (const std::array<std::vector<double>, 2>& a, const std::array<std::vector<double>, 2>& b,
                            bool exactly);

    void matchGain (double loudSeconds, int switches);
    bool lastHeardLoud (double seconds) const;

    void probeLatency();
    static int strongestLag (const std::vector<double>& input, const std::vector<double>& output);

    AudioWatch& watch;
    Limits limits;
    std::unique_ptr<DovraneProcessor> processor;
    juce::AudioBuffer<float> buffer32;
    juce::AudioBuffer<double> buffer64;
    juce::AudioProcessor::ProcessingPrecision precision = juce::AudioProcessor::singlePrecision;
    bool prepared = false;
    double rate = 48000.0;
    int hostBlock = 512;
    bool switchMayRun = false; // a tick may have begun a switch that is still under way
    double peakInput = 1.0;
    std::uint64_t samplesFed = 0;
    std::array<std::uint8_t, 32768> nonFiniteInput{}; // per sample fed: bit c set when channel c was not finite
    std::uint64_t samplesSinceBypass = std::numeric_limits<std::uint32_t>::max(); // since the last bypassed block ended
    bool everPrepared = false;
    double heardAtThisRate = 0.0; // host audio played since the host first prepared at this rate
    double hostSeconds = 0.0;
    double spent = 0.0;
    double tonePhase = 0.0;
    std::deque<HeardBlock> heard;
    juce::MemoryBlock lastSaved; // by the last saveRestore step
    std::mt19937_64 signalEngine{ 20270104 };
    Fingerprint fingerprint;
    Outcome outcome;
};

// A second run of the steps a first run took in a fresh runner, with a
// finding of "repeatable" added when it hears anything else.
Outcome withRepeatCheck (Outcome first, AudioWatch& watch, const Limits& limits);
} // namespace host_sequence
