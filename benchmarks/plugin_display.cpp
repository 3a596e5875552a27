// Cost of one display frame at the 100 % window size (1680 x 1000, where the
// analysis view is 1304 x 330 and a meter pair 112 x 302), painted with the
// software renderer into an image: the spectrum mode (two 8192-point
// transforms and two paths), the EQ mode (five curves of 96 response-model
// points) and one meter-pair repaint.
#include "editor/analysis/AnalysisView.h"
#include "editor/meters/MeterPair.h"
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

void setPlain (DovraneProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// Fills the processor's spectrum ring with a few tones and noise.
void runAudio (DovraneProcessor& processor)
{
    processor.prepareToPlay (kRate, kBlock);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    juce::Random random (7);
    int n = 0;
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < kBlock; ++i, ++n)
        {
            const double t = n / kRate;
            const auto tone = (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t) +
                                       0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 3100.0 * t));
            buffer.setSample (0, i, tone + 0.02f * (random.nextFloat() - 0.5f));
            buffer.setSample (1, i, 0.8f * tone + 0.02f * (random.nextFloat() - 0.5f));
        }
        processor.processBlock (buffer, midi);
    }
}

void paintFrame (benchmark::State& state, bool spectrum)
{
    juce::ScopedJuceInitialiser_GUI juce;
    DovraneProcessor processor;
    // Every band and the shelving paths engaged, so that each curve is a real one.
    for (const char* id : { "low.amount", "contour.amount", "mid.amount", "high.amount" })
        setPlain (processor, id, 0.6f);
    setPlain (processor, "mid.ms_pct", -60.0f);
    setPlain (processor, "hpf.position", 0.3f);
    setPlain (processor, "lpf.position", 0.7f);
    setPlain (processor, "curve.tilt", 1.5f);
    processor.openSpectrum(); // as an open editor holds it while the audio runs
    runAudio (processor);
    processor.closeSpectrum();
    processor.analysisSpectrum = spectrum;

    qlx::AnalysisView view (processor);
    view.setSize (1304, 330);
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        view.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (600, 100));
    }
    state.SetLabel (spectrum ? "spectrum" : "EQ");
}

void DisplaySpectrumFrame (benchmark::State& state)
{
    paintFrame (state, true);
}
void DisplayEqFrame (benchmark::State& state)
{
    paintFrame (state, false);
}

void MeterPairRepaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    qlx::MeterPair meter ("INPUT  L   R");
    meter.setSize (112, 302);
    juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true, juce::SoftwareImageType());
    double nowMs = 1000.0;
    float level = 0.5f;
    for (auto _ : state)
    {
        nowMs += 1000.0 / 60.0;
        level = level > 0.9f ? 0.05f : level * 1.01f;
        meter.setLevels (level, 0.7f * level, -72.0f, 8.0f, nowMs);
        juce::Graphics g (image);
        meter.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (56, 200));
    }
}
} // namespace

BENCHMARK (DisplaySpectrumFrame)->Unit (benchmark::kMicrosecond);
BENCHMARK (DisplayEqFrame)->Unit (benchmark::kMicrosecond);
BENCHMARK (MeterPairRepaint)->Unit (benchmark::kMicrosecond);
