// Random host call sequences through one processor, under this program's
// realtime watch: every promise of the sequence runner's table holds for every
// seed, and for the sequences that once broke one.
#include "sequences/HostSequence.h"
#include "RealtimeWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace
{
using namespace host_sequence;

class RealtimeAudioWatch final : public AudioWatch
{
public:
    void enter() override
    {
        realtime_watch::clear();
        realtime_watch::begin();
    }
    void leave() override { realtime_watch::end(); }
    std::string violation() override
    {
        const char* first = realtime_watch::firstViolationSeen();
        return realtime_watch::violationCount() > 0 && first != nullptr ? first : "";
    }
};

// DOVRANE_SEQUENCE_SEEDS=N runs more seeds than the test command does.
int seedCount()
{
    const char* text = std::getenv ("DOVRANE_SEQUENCE_SEEDS");
    const int asked = text != nullptr ? std::atoi (text) : 0;
    return asked > 0 ? asked : 300;
}

// Every seed runs, so that one failure shows which promises break and how
// often; each broken promise is reported once in full, with its first seed.
TEST (HostSequences, EverySeedKeepsEveryPromise)
{
    RealtimeAudioWatch watch;
    const int seeds = seedCount();
    struct Broken
    {
        int count = 0;
        int firstSeed = 0;
        std::string firstReport;
    };
    std::map<std::string, Broken> broken;
    double hostSeconds = 0.0;
    const auto started = std::chrono::steady_clock::now();
    for (int seed = 1; seed <= seeds; ++seed)
    {
        SeededChoices choices ((std::uint64_t) seed);
        const auto outcome = runGenerated (choices, watch);
        hostSeconds += outcome.hostSeconds;
        if (outcome.findings.empty())
            continue;
        auto& row = broken[outcome.findings.front().invariant];
        if (row.count++ == 0)
        {
            row.firstSeed = seed;
            row.firstReport = report (outcome) + "shrunk to:\n" + describe (shrink (outcome.steps, watch));
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    std::printf ("%d sequences, %.1f s of host audio, in %.2f s\n", seeds, hostSeconds, elapsed.count());
    for (const auto& [name, row] : broken)
        ADD_FAILURE() << name << ": broken by " << row.count << " of " << seeds << " seeds; seed " << row.firstSeed
                      << ": " << row.firstReport;
}

struct FixedCase
{
    const char* name;
    Sequence steps;
};

// Sequences that broke a promise once: the first three as the faults were
// first seen by hand, the others as seeds of the generator found them (before
// it drew restoreState steps, which moved what later seeds draw), shrunk.
const FixedCase kFixedCases[] = {
    { "a switch handed over while stopped, then rendered offline",
      {
          prepare (48000, 512),
          block (512, Signal::noise),
          parameter ("quality.factor", 0.8f), // 8x
          parameter ("quality.filter", 1.0f), // Linear Steep
          tick(),
          tick(),
          nonRealtime (true),
          block (512, Signal::noise),
          probeLatency(),
      } },
    { "reset after noise through a boosted 20 Hz band",
      {
          prepare (48000, 512),
          parameter ("low.amount", 1.0f),
          parameter ("low.boost", 1.0f),
          parameter ("low.freq_hz", 0.0f),
          parameter ("low.bandwidth", 0.0f),
          block (512, Signal::noise),
          block (512, Signal::noise),
          block (512, Signal::noise),
          block (512, Signal::noise),
          reset(),
      } },
    { "2 s of audio, a quality switch, 2 s more, then MATCH INPUT GAIN",
      {
          prepare (48000, 512),
          matchGain (4.0, 1),
      } },
    { "seed 70: one tick hands a filter change over, then an offline render",
      {
          prepare (88200, 100),
          parameter ("quality.filter", 0.5f),
          tick(),
          nonRealtime (true),
          probeLatency(),
      } },
    { "seed 1: reset after a tone at 192 kHz",
      {
          prepare (192000, 441),
          block (438, Signal::tone),
          reset(),
      } },
    { "seed 4: 4.1 s of noise with three oversampling switches at 291 kHz, then MATCH INPUT GAIN",
      {
          prepare (291051, 8192),
          matchGain (4.1, 3),
      } },
};

TEST (HostSequences, SequencesThatFoundFaultsKeepEveryPromise)
{
    RealtimeAudioWatch watch;
    for (const auto& fixed : kFixedCases)
    {
        const auto outcome = runFixed (fixed.steps, watch);
        EXPECT_TRUE (outcome.findings.empty()) << fixed.name << ": " << report (outcome);
    }
}
} // namespace
