// What reading the loudness comparison costs once the capture holds its full
// hour, and whether reads keep up with a writer running far faster than real
// time (an offline render): every read should include every bucket completed
// before it began. Times are wall-clock times of the reading thread.
#include "engine/LoudnessMatch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kHourBuckets = 36000;

// One 100 ms bucket of a tone at the given rate, as interleaved pairs, with
// the output a little quieter than the input.
struct Bucket
{
    explicit Bucket (double rate) : length ((int) std::lround (0.1 * rate)), input (2 * (size_t) length), output (input)
    {
        for (int i = 0; i < length; ++i)
        {
            const double x = 0.3 * std::sin (2.0 * 3.141592653589793 * 997.0 * i / rate);
            input[2 * (size_t) i] = input[2 * (size_t) i + 1] = x;
            output[2 * (size_t) i] = output[2 * (size_t) i + 1] = 0.7 * x;
        }
    }

    void pushInto (qlx::LoudnessMatch& meter) const
    {
        meter.pushFrames (input.data(), output.data(), length);
        meter.publish();
    }

    int length;
    std::vector<double> input;
    std::vector<double> output;
};

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// A read after one more bucket, with an hour and a minute captured: the read
// gates the whole hour again. 2 kHz keeps filling the hour quick; the cost
// depends on the number of buckets, not on the rate.
void LoudnessReadAfterAnHour (benchmark::State& state)
{
    qlx::LoudnessMatch meter;
    meter.prepare (2000.0);
    const Bucket bucket (2000.0);
    for (std::uint64_t b = 0; b < kHourBuckets + 600; ++b)
        bucket.pushInto (meter);

    for (auto _ : state)
    {
        bucket.pushInto (meter);
        const auto start = Clock::now();
        benchmark::DoNotOptimize (meter.read());
        state.SetIterationTime (millisecondsSince (start) / 1000.0);
    }
}
BENCHMARK (LoudnessReadAfterAnHour)->UseManualTime()->Unit (benchmark::kMillisecond);

// A writer at 1000 times real time at 48 kHz (a 4800-sample bucket every
// 100 microseconds), after an hour, against a reader reading as fast as it
// can: how many buckets the newest read missed of those completed before it
// began (0 is fresh), and what the reads cost.
void LoudnessFreshnessAtAThousandTimesRealTime (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int kReads = 2000;
    const Bucket bucket (rate);

    for (auto _ : state)
    {
        qlx::LoudnessMatch meter;
        meter.prepare (rate);
        for (std::uint64_t b = 0; b < kHourBuckets + 100; ++b)
            bucket.pushInto (meter);

        std::atomic<std::uint64_t> completed{ kHourBuckets + 100 };
        std::atomic<bool> stop{ false };
        std::thread audio (
            [&]
            {
                const auto period = std::chrono::microseconds (100);
                auto next = Clock::now();
                while (! stop)
                {
                    bucket.pushInto (meter);
                    completed.fetch_add (1);
                    next = std::max (next + period, Clock::now());
                    while (Clock::now() < next && ! stop)
                        std::this_thread::yield();
                }
            });

        std::uint64_t worstMissed = 0;
        std::uint64_t staleReads = 0;
        double worstMilliseconds = 0.0;
        double totalMilliseconds = 0.0;
        const std::uint64_t first = completed.load();
        for (int i = 0; i < kReads; ++i)
        {
            const std::uint64_t before = completed.load();
            const auto start = Clock::now();
            const auto reading = meter.read();
            const double ms = millisecondsSince (start);
            const std::uint64_t through = reading.integratedValid ? meter.integratedThrough() : 0;
            const std::uint64_t missed = through >= before ? 0 : before - through;
            worstMissed = std::max (worstMissed, missed);
            staleReads += missed > 0 ? 1 : 0;
            worstMilliseconds = std::max (worstMilliseconds, ms);
            totalMilliseconds += ms;
        }
        const std::uint64_t written = completed.load() - first;
        stop = true;
        audio.join();

        state.counters["buckets_written"] = (double) written;
        state.counters["stale_reads"] = (double) staleReads;
        state.counters["worst_missed_buckets"] = (double) worstMissed;
        state.counters["read_ms_mean"] = totalMilliseconds / kReads;
        state.counters["read_ms_worst"] = worstMilliseconds;
    }
}
BENCHMARK (LoudnessFreshnessAtAThousandTimesRealTime)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
