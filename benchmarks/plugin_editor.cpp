// Cost of the editor on the host's message thread: one steady refresh tick at
// 100 % with the display open (the tick itself and the repaint of what it
// marked, painted with JUCE's software renderer), and one paint of the whole
// window, each in the rendered and the flat view, the whole window also by
// day (where texts on the rendered metal are engraved). "Steady" is a window whose
// settings do not change while silence plays.
#include "EditorSession.h"
#include "plugin/GesturePrefs.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using qlx::snapshot::EditorSession;

// A prepared processor with its editor open offscreen at 100 %, display
// open, in the view the benchmark asks for.
struct OpenEditor
{
    explicit OpenEditor (bool flat, bool day = false)
    {
        auto& prefs = qlx::GesturePrefs::current();
        prefs.viewMode = flat ? qlx::ViewMode::Flat : qlx::ViewMode::Realism;
        prefs.lighting = day ? qlx::Lighting::Day : qlx::Lighting::Dusk;
        processor.prepareToPlay (48000.0, 512);
        EditorSession::setFlags (processor, qlx::snapshot::Presentation::display);
        session = std::make_unique<EditorSession> (processor);
        session->chooseScale (100);
        for (int i = 0; i < 30; ++i)
            session->tick();
        paint (session->takeRepaints());
    }

    ~OpenEditor()
    {
        session.reset();
        qlx::GesturePrefs::current() = savedPrefs;
    }

    // Paints the editor into the canvas, clipped to a region, as a window's
    // repaint would.
    void paint (const juce::RectangleList<int>& region)
    {
        if (region.isEmpty())
            return;
        juce::Graphics g (canvas);
        g.reduceClipRegion (region);
        session->editor().paintEntireComponent (g, true);
    }

    juce::ScopedJuceInitialiser_GUI framework;
    qlx::GesturePrefs savedPrefs = qlx::GesturePrefs::current();
    DovraneProcessor processor;
    std::unique_ptr<EditorSession> session;
    juce::Image canvas{ juce::Image::ARGB, 1680, 1000, true, juce::SoftwareImageType() };
};

int areaOf (const juce::RectangleList<int>& region)
{
    int area = 0;
    for (const auto& r : region)
        area += r.getWidth() * r.getHeight();
    return area;
}

void EditorSteadyTick (benchmark::State& state)
{
    OpenEditor open (state.range (0) == 1);
    int repainted = 0;
    for (auto _ : state)
    {
        open.session->tick();
        const auto region = open.session->takeRepaints();
        open.paint (region);
        repainted = areaOf (region);
    }
    state.counters["repainted_px"] = (double) repainted;
}

void EditorFullPaint (benchmark::State& state)
{
    OpenEditor open (state.range (0) == 1, state.range (1) == 1);
    const juce::RectangleList<int> window (open.session->editor().getLocalBounds());
    for (auto _ : state)
        open.paint (window);
}
} // namespace

BENCHMARK (EditorSteadyTick)->ArgName ("flat")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (EditorFullPaint)
    ->ArgNames ({ "flat", "day" })
    ->ArgsProduct ({ { 0, 1 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond);
