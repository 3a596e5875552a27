// Memory a prepared instance keeps resident: hosts load an equaliser on every
// track, so a project holds dozens of them. Measured as the growth of this
// process's resident set over a batch of instances, each prepared at 48 kHz
// and run for a second of audio at the default sound, divided by the batch.
// One instance made first takes the costs every process pays once (JUCE's
// singletons, the factory preset texts, the first allocator arenas).
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include <unistd.h>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kInstances = 32;

double residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    double pages = 0.0;
    double resident = 0.0;
    statm >> pages >> resident;
    return resident * (double) ::sysconf (_SC_PAGESIZE);
}

std::unique_ptr<DovraneProcessor> preparedInstance()
{
    auto processor = std::make_unique<DovraneProcessor>();
    processor->prepareToPlay (kRate, kBlock);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    juce::Random random (7);
    for (int block = 0; block < (int) kRate / kBlock; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (c, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));
        processor->processBlock (buffer, midi);
    }
    return processor;
}

void PreparedInstanceResident (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::setenv ("QLX_SKIP_USER_DEFAULT", "1", 1);
    const auto first = preparedInstance();

    for (auto _ : state)
    {
        const double before = residentBytes();
        std::vector<std::unique_ptr<DovraneProcessor>> instances;
        for (int i = 0; i < kInstances; ++i)
            instances.push_back (preparedInstance());
        state.counters["resident_bytes_per_instance"] = (residentBytes() - before) / kInstances;
    }
}
} // namespace

BENCHMARK (PreparedInstanceResident)->Iterations (1)->Unit (benchmark::kMillisecond);
