// Host call sequences per second, as the seeded test and the fuzzer draw
// them: one sequence per iteration, the seed moving on each time, with the
// promises checked (the realtime watch is the test program's own and is left
// out here). Figures in benchmarks/README.md.
#include "plugin/PluginProcessor.h"
#include "sequences/HostSequence.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
// The limits of the seeded test and of the fuzzer (tests/fuzz/HostSequenceFuzzer.cpp).
host_sequence::Limits limitsFor (bool fuzzerSized)
{
    host_sequence::Limits limits;
    if (fuzzerSized)
    {
        limits.maxSteps = 16;
        limits.frameBudget = 3.0e4;
    }
    return limits;
}

void runSequences (benchmark::State& state, bool fuzzerSized)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::setenv ("QLX_SKIP_USER_DEFAULT", "1", 1);
    host_sequence::AudioWatch unwatched;
    auto limits = limitsFor (fuzzerSized);
    // The fuzzer repeats every eighth sequence; the seeded test every one.
    limits.checkRepeatable = ! fuzzerSized;
    std::uint64_t seed = 1;
    double hostSeconds = 0.0;
    std::int64_t broken = 0;
    for (auto _ : state)
    {
        host_sequence::SeededChoices choices (seed++);
        const auto outcome = host_sequence::runGenerated (choices, unwatched, limits);
        hostSeconds += outcome.hostSeconds;
        broken += outcome.findings.empty() ? 0 : 1;
    }
    state.counters["sequences/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    state.counters["audio s/sequence"] = hostSeconds / (double) std::max<std::int64_t> (1, state.iterations());
    state.counters["broken"] = (double) broken;
}

void BM_SeededTestSequence (benchmark::State& state)
{
    runSequences (state, false);
}
BENCHMARK (BM_SeededTestSequence)->Unit (benchmark::kMillisecond)->MinTime (5.0);

void BM_FuzzerSizedSequence (benchmark::State& state)
{
    runSequences (state, true);
}
BENCHMARK (BM_FuzzerSizedSequence)->Unit (benchmark::kMillisecond)->MinTime (5.0);

// What every sequence and each of its fresh instances pays first.
void BM_ProcessorConstruction (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::setenv ("QLX_SKIP_USER_DEFAULT", "1", 1);
    for (auto _ : state)
    {
        DovraneProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        benchmark::DoNotOptimize (processor.getLatencySamples());
    }
}
BENCHMARK (BM_ProcessorConstruction)->Unit (benchmark::kMillisecond);
} // namespace
