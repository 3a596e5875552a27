// Cost of the whole processor per host stereo frame at 48 kHz, with the
// default parameters, at every oversampling factor and filter. The
// "StereoBiquad" reference runs in the same program so that figures can be
// read in units of one stereo second-order section.
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

void fillNoise (juce::AudioBuffer<float>& buffer)
{
    juce::Random random (42);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));
}

void runProcessor (benchmark::State& state, bool neutral)
{
    const int factorChoice = (int) state.range (0);
    const int filter = (int) state.range (1);

    juce::ScopedJuceInitialiser_GUI juce;
    // A developer's own default preset must not change the figures.
    ::setenv ("QLX_SKIP_USER_DEFAULT", "1", 1);
    DovraneProcessor processor;
    auto setPlain = [&processor] (const char* id, int index)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 ((float) index));
    };
    setPlain ("quality.factor", factorChoice);
    setPlain ("quality.filter", filter);
    if (neutral) // the only defaults that colour the sound
    {
        setPlain ("drive.amount_pct", 0);
        setPlain ("variation.amount_pct", 0);
    }
    processor.prepareToPlay (kRate, kBlock);

    juce::AudioBuffer<float> source (2, kBlock), buffer (2, kBlock);
    fillNoise (source);
    juce::MidiBuffer midi;
    for (int i = 0; i < 100; ++i) // past the start-up glides
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * kBlock);
    state.counters["ns_per_frame"] = benchmark::Counter ((double) state.iterations() * kBlock,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel (juce::String (processor.renderer().factor).toStdString() + "x filter " + std::to_string (filter));
}

void ProcessorDefaults (benchmark::State& state)
{
    runProcessor (state, false);
}

// Every stage off: the core passes the signal through untouched and only its
// loudness feed and the meters work (plus the oversampling filters above 1x).
void ProcessorNeutral (benchmark::State& state)
{
    runProcessor (state, true);
}

// One stereo biquad section in transposed direct form II, double precision.
void StereoBiquad (benchmark::State& state)
{
    std::vector<double> left (kBlock), right (kBlock);
    juce::Random random (1);
    for (int i = 0; i < kBlock; ++i)
        left[(size_t) i] = right[(size_t) i] = random.nextDouble() - 0.5;

    const double b0 = 0.2, b1 = 0.4, b2 = 0.2, a1 = -0.6, a2 = 0.2;
    double s1l = 0, s2l = 0, s1r = 0, s2r = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            const double xl = left[(size_t) i], xr = right[(size_t) i];
            const double yl = b0 * xl + s1l;
            s1l = b1 * xl - a1 * yl + s2l;
            s2l = b2 * xl - a2 * yl;
            const double yr = b0 * xr + s1r;
            s1r = b1 * xr - a1 * yr + s2r;
            s2r = b2 * xr - a2 * yr;
            left[(size_t) i] = yl;
            right[(size_t) i] = yr;
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * kBlock);
}
} // namespace

BENCHMARK (StereoBiquad);
BENCHMARK (ProcessorNeutral)->Args ({ 1, 0 })->Args ({ 3, 0 });
BENCHMARK (ProcessorDefaults)
    ->Args ({ 1, 0 })
    ->Args ({ 2, 0 })
    ->Args ({ 2, 1 })
    ->Args ({ 2, 2 })
    ->Args ({ 2, 3 })
    ->Args ({ 3, 0 })
    ->Args ({ 3, 1 })
    ->Args ({ 3, 2 })
    ->Args ({ 3, 3 })
    ->Args ({ 4, 0 })
    ->Args ({ 4, 1 })
    ->Args ({ 4, 2 })
    ->Args ({ 4, 3 })
    ->Args ({ 5, 0 })
    ->Args ({ 5, 1 })
    ->Args ({ 5, 2 })
    ->Args ({ 5, 3 });
