// Cost of painting the two static plates of the rack look with JUCE's software
// renderer: the chassis checker plate of a 1680 x 1000 window and one 337 x 500
// steel panel, in the rendered and the flat view, at dusk and by day, drawn
// line by line ("drawn") and copied from the kept plate ("kept").
#include "editor/look/RackLookAndFeel.h"

#include <benchmark/benchmark.h>

namespace
{
enum Arg
{
    flatView,
    dayLighting,
    kept
};

template <typename Paint>
void paintRepeatedly (benchmark::State& state, int width, int height, Paint&& paint)
{
    RackLookAndFeel look;
    look.flatView = state.range (flatView) != 0;
    look.dayLighting = state.range (dayLighting) != 0;
    look.setPlateCacheEnabled (state.range (kept) != 0);

    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        paint (look, g);
        benchmark::DoNotOptimize (image.getPixelAt (width / 2, height / 2));
    }
}

void CheckerPlate (benchmark::State& state)
{
    paintRepeatedly (state, 1680, 1000,
                     [] (RackLookAndFeel& look, juce::Graphics& g) {
                         look.paintChecker (g, { 0, 0, 1680, 1000 });
                     });
}

void SteelPlate (benchmark::State& state)
{
    paintRepeatedly (state, 337, 500,
                     [] (RackLookAndFeel& look, juce::Graphics& g) {
                         look.paintSteel (g, { 0.0f, 0.0f, 337.0f, 500.0f }, 6.0f);
                     });
}

// flat view, day lighting, kept plate (a flat chassis is one fill and never
// kept, so its two "kept" figures measure the same drawing).
void plateCases (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "flat", "day", "kept" });
    b->ArgsProduct ({ { 0, 1 }, { 0, 1 }, { 0, 1 } });
    b->Unit (benchmark::kMicrosecond);
}
} // namespace

BENCHMARK (CheckerPlate)->Apply (plateCases);
BENCHMARK (SteelPlate)->Apply (plateCases);
