// Cost of the parallel core per stereo frame at 48 kHz, also expressed in units
// of one stereo biquad section (two Biquads, left and right) measured in the
// same run. Run with --benchmark_min_time=... for steadier figures.
#include "engine/Biquad.h"
#include "engine/ParallelCore.h"
#include "engine/VectorPath.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace qlx;

namespace
{
// DOVRANE_BENCH_PATH=sse2 measures the pair path on a processor with AVX2.
const bool pathChosen = []
{
    const char* path = std::getenv ("DOVRANE_BENCH_PATH");
    if (path != nullptr && std::string (path) == "sse2")
        return qlx::useVectorPath (qlx::VectorPath::sse2);
    return true;
}();

constexpr double kRate = 48000.0;
constexpr std::int32_t kBlock = 512;

// Seconds per stereo frame of the reference section; set by the reference
// benchmark, which runs first.
double referenceSeconds = 0.0;

struct Signal
{
    std::vector<float> left;
    std::vector<float> right;

    explicit Signal (std::size_t length) : left (length), right (length)
    {
        std::uint32_t seed = 1;
        for (std::size_t i = 0; i < length; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const double noise = (static_cast<double> (seed >> 8) / 16777216.0 - 0.5) * 0.05;
            left[i] = static_cast<float> (0.3 * std::sin (0.031 * static_cast<double> (i)) + noise);
            right[i] = static_cast<float> (0.25 * std::sin (0.017 * static_cast<double> (i)) - noise);
        }
    }
};

// CPU time of this thread, the clock Google Benchmark's rates use too.
double threadSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1e-9 * static_cast<double> (t.tv_nsec);
}

double stereoBiquadSeconds (benchmark::State* state, std::int64_t rounds)
{
    std::array<Biquad, 2> sections{};
    for (auto& s : sections)
        designPeak (s, 1000.0, 6.0, 0.7, kRate);
    Signal signal (kBlock);

    const double start = threadSeconds();
    std::int64_t frames = 0;
    auto round = [&]
    {
        for (std::int32_t i = 0; i < kBlock; ++i)
        {
            signal.left[i] = static_cast<float> (sections[0].process (signal.left[i]));
            signal.right[i] = static_cast<float> (sections[1].process (signal.right[i]));
        }
        benchmark::DoNotOptimize (signal.left.data());
        benchmark::DoNotOptimize (signal.right.data());
        frames += kBlock;
    };
    if (state != nullptr)
        for (auto _ : *state)
            round();
    else
        for (std::int64_t r = 0; r < rounds; ++r)
            round();
    return (threadSeconds() - start) / static_cast<double> (frames);
}

// Plain counters from this thread's CPU time over the timed loop, the same
// clock the reference was measured with.
void addFrameCounters (benchmark::State& state, double seconds, std::int64_t framesPerIteration)
{
    if (referenceSeconds <= 0.0)
        referenceSeconds = stereoBiquadSeconds (nullptr, 20000);
    const double perFrame = seconds / static_cast<double> (state.iterations() * framesPerIteration);
    state.counters["ns_per_frame"] = perFrame * 1e9;
    state.counters["biquad_units"] = perFrame / referenceSeconds;
}

void BM_StereoBiquadReference (benchmark::State& state)
{
    referenceSeconds = stereoBiquadSeconds (&state, 0);
    state.counters["ns_per_frame"] = referenceSeconds * 1e9;
}
BENCHMARK (BM_StereoBiquadReference);

Controls defaults()
{
    Controls c;
    c.driveAmountPct = 25.0;
    c.driveFocusPct = 50.0;
    c.variationAmountPct = 100.0;
    return c;
}

Controls everything()
{
    Controls c;
    c.inputGainDb = 1.5;
    c.transformerPct = 40.0;
    for (auto& band : c.bands)
    {
        band.amount = 0.6;
        band.msPct = 20.0;
        band.offsetOct = 0.5;
    }
    c.bands[2].boost = false;
    c.hpfPosition = 0.3;
    c.hpfSteep = true;
    c.lpfPosition = 0.8;
    c.lpfSteep = true;
    c.driveAmountPct = 40.0;
    c.driveFocusPct = 30.0;
    c.tiltDb = 2.0;
    c.outputGainDb = -1.0;
    c.variationAmountPct = 100.0;
    c.monoPosition = 0.4;
    c.widthPct = 20.0;
    c.gainMatchDb = -0.5;
    return c;
}

enum Setting
{
    kNeutral,
    kDefaults,
    kEverythingAtRest,
    kEverythingSweeping
};

// Runs 2 s first so that every glide has landed and the caches are warm.
void BM_Core (benchmark::State& state)
{
    const auto setting = static_cast<Setting> (state.range (0));
    Controls target = setting == kNeutral ? Controls{} : setting == kDefaults ? defaults() : everything();

    auto core = std::make_unique<ParallelCore>();
    core->prepare (kRate, kBlock);
    // Every block starts from the same input, as a host's fresh audio would:
    // processing the last output again would drive the signal to levels no
    // host sends, where the saturation curves take their slow branch.
    const Signal input (kBlock);
    Signal signal = input;
    auto freshInput = [&]
    {
        std::copy (input.left.begin(), input.left.end(), signal.left.begin());
        std::copy (input.right.begin(), input.right.end(), signal.right.begin());
    };
    for (int i = 0; i < 2 * 48000 / kBlock; ++i)
    {
        freshInput();
        core->process (signal.left.data(), signal.right.data(), kBlock, target);
    }

    double sweep = 0.0;
    const double start = threadSeconds();
    for (auto _ : state)
    {
        if (setting == kEverythingSweeping)
        {
            // The contour band (the costliest design) moves up and down 300..2000 Hz once a second.
            sweep += static_cast<double> (kBlock) / kRate;
            target.bands[1].freqHz = 300.0 * std::pow (2000.0 / 300.0, 0.5 - 0.5 * std::cos (2.0 * 3.14159265 * sweep));
        }
        freshInput();
        core->process (signal.left.data(), signal.right.data(), kBlock, target);
        benchmark::DoNotOptimize (signal.left.data());
    }
    addFrameCounters (state, threadSeconds() - start, kBlock);
}
BENCHMARK (BM_Core)->ArgName ("neutral")->Arg (kNeutral);
BENCHMARK (BM_Core)->ArgName ("defaults")->Arg (kDefaults);
BENCHMARK (BM_Core)->ArgName ("everything_at_rest")->Arg (kEverythingAtRest);
BENCHMARK (BM_Core)->ArgName ("everything_sweeping")->Arg (kEverythingSweeping);

// Share of the control ticks at rest. A held core runs a tick at the start of
// every block and has no per-block loudness work, so with blocks of 1 and of
// 64 frames: tick + per-block overhead = (64 * cost(1) - cost(64)) / 63.
// The figure is an upper bound for the tick alone.
void BM_HeldBlocks (benchmark::State& state)
{
    const auto block = static_cast<std::int32_t> (state.range (0));
    auto core = std::make_unique<ParallelCore>();
    core->prepare (kRate, kBlock);
    Signal signal (kBlock);
    const Controls target = everything();
    for (int i = 0; i < 2 * 48000 / kBlock; ++i)
        core->process (signal.left.data(), signal.right.data(), kBlock, target);

    const double start = threadSeconds();
    for (auto _ : state)
    {
        for (std::int32_t i = 0; i + block <= kBlock; i += block)
            core->processHeld (signal.left.data() + i, signal.right.data() + i, block);
        benchmark::DoNotOptimize (signal.left.data());
    }
    addFrameCounters (state, threadSeconds() - start, kBlock / block * block);
}
BENCHMARK (BM_HeldBlocks)->ArgName ("block")->Arg (1)->Arg (64);

// The neutral setting without the loudness feed (a held core does not feed
// it): what the core itself costs when it has nothing to do.
void BM_NeutralWithoutLoudnessFeed (benchmark::State& state)
{
    auto core = std::make_unique<ParallelCore>();
    core->prepare (kRate, kBlock);
    Signal signal (kBlock);
    core->process (signal.left.data(), signal.right.data(), kBlock, Controls{});

    const double start = threadSeconds();
    for (auto _ : state)
    {
        core->processHeld (signal.left.data(), signal.right.data(), kBlock);
        benchmark::DoNotOptimize (signal.left.data());
    }
    addFrameCounters (state, threadSeconds() - start, kBlock);
}
BENCHMARK (BM_NeutralWithoutLoudnessFeed);
} // namespace
