// libFuzzer target: the fuzzer's bytes decide a host call sequence through one
// processor, step by step, with the same generator and the same table of
// promises as the seeded test (all but the realtime one: this program's
// sanitizers own the allocator). A broken promise aborts with the sequence,
// as it ran and shrunk, printed as C++ steps for a fixed case.
#include "plugin/PluginProcessor.h"
#include "sequences/HostSequence.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
// Short sequences with a small budget keep an input in the milliseconds; the
// second run that proves a sequence repeatable is made for every eighth input.
constexpr int kMaxSteps = 16;
constexpr double kFrameBudget = 3.0e4;
constexpr std::uint64_t kRepeatInterval = 8;

std::uint64_t inputs = 0;
juce::ScopedJuceInitialiser_GUI* juceKeptAlive = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // A new instance must not pick up whatever default preset this machine has.
    setenv ("QLX_SKIP_USER_DEFAULT", "1", 1);
    // Kept to the end of the process: destroyed at exit it would shut JUCE
    // down beneath objects that outlive it.
    juceKeptAlive = new juce::ScopedJuceInitialiser_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    host_sequence::Limits limits;
    limits.maxSteps = kMaxSteps;
    limits.frameBudget = kFrameBudget;
    limits.checkRepeatable = inputs++ % kRepeatInterval == 0;

    host_sequence::ByteChoices choices (data, size);
    host_sequence::AudioWatch unwatched;
    const auto outcome = host_sequence::runGenerated (choices, unwatched, limits);
    if (outcome.findings.empty())
        return 0;

    std::fprintf (stderr, "host sequence fuzzer: %s\nshrunk to:\n%s", host_sequence::report (outcome).c_str(),
                  host_sequence::describe (host_sequence::shrink (outcome.steps, unwatched, limits)).c_str());
    std::abort();
}
