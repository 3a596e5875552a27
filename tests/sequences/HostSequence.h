#pragma once

// Random sequences of what hosts do to a processor, and the promises that must
// hold through any of them. One generator serves the seeded test (with its
// realtime watch) and the libFuzzer target: both draw each step from a source
// of choices, a seeded generator or the fuzzer's bytes, and look at the live
// processor to ration the costly steps. A sequence that broke a promise is
// printed as C++ steps, ready to be kept as a fixed case.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace host_sequence
{
// Where the next decision comes from. below (n) gives a whole number in
// [0, n); n is at least 1.
class Choices
{
public:
    virtual ~Choices() = default;
    virtual std::uint32_t below (std::uint32_t n) = 0;
    // True once a byte source has run dry: the sequence then ends.
    virtual bool exhausted() const { return false; }
};

class SeededChoices final : public Choices
{
public:
    explicit SeededChoices (std::uint64_t seed) : engine (seed) {}
    std::uint32_t below (std::uint32_t n) override { return (std::uint32_t) (engine() % (n == 0 ? 1 : n)); }

private:
    std::mt19937_64 engine; // its output is fixed by the standard, so a seed is a sequence everywhere
};

// The fuzzer's bytes, four at a time as needed.
class ByteChoices final : public Choices
{
public:
    ByteChoices (const std::uint8_t* bytes, std::size_t count) : data (bytes), size (count) {}
    std::uint32_t below (std::uint32_t n) override;
    bool exhausted() const override { return position >= size; }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

enum class Signal
{
    silence,
    noise,
    tone,
    broken, // noise with NaN and infinities in it
    huge    // noise with samples of magnitude 1e6 in it
};

enum class StepKind
{
    prepare,      // rate, size = largest block, flag = double precision
    release,      // releaseResources
    reset,        // AudioProcessor::reset, then silence compared with a fresh instance
    nonRealtime,  // setNonRealtime (flag)
    block,        // size samples of signal, flag = host bypass
    parameter,    // index into qlx::kParameterIds, value = normalised
    program,      // setCurrentProgram (index)
    importPreset, // factory preset index (or a refused text when past the end), flag = reset gain match
    saveRestore,  // state into a fresh instance and back; both prepared alike then play alike
    restoreState, // the state the last saveRestore saved, back into the live instance
    snapshot,     // index = slot; size 0 select, 1 copy to new, 2 copy to slot
    undo,         // undoManager.undo
    redo,         // undoManager.redo
    matchGain,    // MATCH INPUT GAIN; rate = seconds of loud noise first, size = quality switches among them
    tick,         // the message thread's timer tick
    probeLatency  // neutral sound, low-passed noise, delay against the reported latency
};

struct Step
{
    StepKind kind = StepKind::tick;
    double rate = 0.0;
    int size = 0;
    bool flag = false;
    int index = 0;
    float value = 0.0f;
    Signal signal = Signal::silence;
};

using Sequence = std::vector<Step>;

// Readable constructors, as the printed sequences use them.
Step prepare (double rate, int largestBlock, bool doublePrecision = false);
Step nonRealtime (bool on);
Step block (int samples, Signal signal, bool hostBypass = false);
Step parameter (const char* id, float normalised);
Step program (int index);
Step importPreset (int index, bool resetGainMatch);
Step snapshot (int slot, int operation);
Step matchGain (double loudSeconds = 0.0, int switches = 0);

// The steps that carry nothing but their kind, called like the others.
template <StepKind kind>
struct KindOnly
{
    Step operator()() const { return Step{ kind }; }
};
inline constexpr KindOnly<StepKind::release> release{};
inline constexpr KindOnly<StepKind::reset> reset{};
inline constexpr KindOnly<StepKind::saveRestore> saveRestore{};
inline constexpr KindOnly<StepKind::restoreState> restoreState{};
inline constexpr KindOnly<StepKind::undo> undo{};
inline constexpr KindOnly<StepKind::redo> redo{};
inline constexpr KindOnly<StepKind::tick> tick{};
inline constexpr KindOnly<StepKind::probeLatency> probeLatency{};

// A step as the C++ line that makes it.
std::string describe (const Step& step);
std::string describe (const Sequence& sequence);

// Called around every processBlock call, so that a realtime watch can mark the
// calling thread as the audio thread; violations() reports what it saw.
class AudioWatch
{
public:
    virtual ~AudioWatch() = default;
    virtual void enter() {}
    virtual void leave() {}
    // A description of the first allocation, lock or wait seen inside, or
    // empty.
    virtual std::string violation() { return {}; }
};

// One row of the table of promises: its name and what it promises.
struct Invariant
{
    const char* name;
    const char* promise;
};

// Every promise the runner checks, in the order of the issue that asked for
// them. Findings name their row.
const std::vector<Invariant>& invariants();

struct Finding
{
    std::string invariant;
    std::string detail;
    std::size_t step = 0; // index into the sequence of the step that broke it
};

struct Outcome
{
    Sequence steps;                // what was run: the generated steps, or the fixed ones
    std::vector<Finding> findings; // empty when every promise held
    std::uint64_t fingerprint = 0; // of every output sample, state block and message
    double hostSeconds = 0.0;      // of audio played
};

struct Limits
{
    int maxSteps = 60;
    // Oversampled stereo frames a sequence may render: large blocks at 16x
    // are rationed by this.
    double frameBudget = 3.0e6;
    // Repeat the run in a fresh instance and compare fingerprints.
    bool checkRepeatable = true;
};

// Generates a sequence from the choices while running it, and checks it.
Outcome runGenerated (Choices& choices, AudioWatch& watch, const Limits& limits = {});

// Runs and checks a sequence as it is.
Outcome runFixed (const Sequence& sequence, AudioWatch& watch, const Limits& limits = {});

// The shortest sequence found by dropping steps from a failing one that
// still breaks the same promise.
Sequence shrink (const Sequence& failing, AudioWatch& watch, const Limits& limits = {});

// The findings of an outcome with the sequence that led to them, for a
// failure message.
std::string report (const Outcome& outcome);
} // namespace host_sequence
