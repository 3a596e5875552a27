#pragma once

#include "engine/Controls.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class DovraneProcessor;

namespace qlx
{
// The display in the middle of the front panel: either the spectra of the mid
// and side signals leaving the plug-in, or the equaliser's small-signal
// response as one curve per band and one overall. A crosshair with a read-out
// follows the mouse. The editor's tick repaints it; everything runs on the
// message thread.
class AnalysisView : public juce::Component
{
public:
    static constexpr int kFftOrder = 13;
    static constexpr int kFftSize = 1 << kFftOrder; // 8192
    static constexpr int kBins = kFftSize / 2;
    static constexpr int kResponsePoints = 96;

    // The view holds the processor's spectrum ring open while it exists.
    explicit AnalysisView (DovraneProcessor& processorToUse);
    ~AnalysisView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    // --- coordinate maps, free of any state ---

    // Lengths and texts scale with the view's height, which is 330 in the
    // 100 % window: height / 330, 1 below a height of 1, and never below 0.8,
    // where the labels (10 s) reach the smallest readable height.
    static float lengthScale (float viewHeight) noexcept;

    // The plot area of a view of the given bounds; its bottom is the top of the
    // frequency labels.
    static juce::Rectangle<float> plotArea (juce::Rectangle<float> bounds) noexcept;

    // Top of the frequency axis: 20 kHz, in spectrum mode no more than half the
    // host rate (48 kHz when the rate is not above 0).
    static double axisTopHz (bool spectrumMode, double hostRate) noexcept;

    // The rate the cores design their filters at: factor × host rate.
    static double responseRate (int factor, double hostRate) noexcept;

    // Frequency axis of the labels: x of a frequency on a 20 Hz .. top axis.
    static float frequencyToX (double hz, double topHz, juce::Rectangle<float> plot) noexcept;

    // Spectrum column (0 .. columns - 1) of a frequency on a 20 Hz .. top axis.
    static int frequencyToColumn (double hz, double topHz, int columns) noexcept;

    // Frequency under x on the response plot's fixed 20 Hz .. 20 kHz axis.
    static double xToFrequency (float x, juce::Rectangle<float> plot) noexcept;

    // Spectrum level (0 dB at the top, -96 dB at the bottom, clamped) and back.
    static float spectrumDbToY (float db, juce::Rectangle<float> plot) noexcept;
    static float yToSpectrumDb (float y, juce::Rectangle<float> plot) noexcept;

    // Response level (+range dB at the top, -range dB at the bottom, not
    // clamped) and back; the range is 12 dB, or 24 dB while the response
    // leaves ±12 dB.
    static constexpr float kNarrowRangeDb = 12.0f;
    static constexpr float kWideRangeDb = 24.0f;
    static float responseDbToY (double db, juce::Rectangle<float> plot, float rangeDb = kNarrowRangeDb) noexcept;
    static float yToResponseDb (float y, juce::Rectangle<float> plot, float rangeDb = kNarrowRangeDb) noexcept;

    // The range the response plot shows next, from the one it shows and the
    // largest level the curves reach: widened as soon as they leave ±12 dB,
    // narrowed again only once they are back within ±11 dB and no drag is
    // going on, so that the scale never jumps under a control being dragged.
    static float nextResponseRange (float shownRangeDb, double peakDb, bool dragging) noexcept;
    float responseRange() const noexcept { return responseRangeDb; }

    // Axis label of a frequency: "20" .. "500", then "1k" .. "20k".
    static juce::String frequencyLabel (int hz);

    // The read-out under the mouse at (mx, my) and its box in a view of the given width.
    static juce::String readOutText (bool spectrumMode, juce::Point<float> mouse, juce::Rectangle<float> plot,
                                     float rangeDb = kNarrowRangeDb);
    static juce::Rectangle<int> readOutBox (juce::Point<float> mouse, int viewWidth) noexcept;

private:
    void paintWaiting (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void paintSpectra (juce::Graphics& g, juce::Rectangle<float> plot);
    void paintResponses (juce::Graphics& g, juce::Rectangle<float> plot);
    void paintAxes (juce::Graphics& g, juce::Rectangle<float> plot, bool spectrumMode) const;
    void paintTitle (juce::Graphics& g, bool spectrumMode) const;
    void paintReadOut (juce::Graphics& g, juce::Rectangle<float> plot, bool spectrumMode) const;

    void strokeSpectrum (juce::Graphics& g, juce::Rectangle<float> area, const std::vector<float>& samples,
                         std::vector<float>& spectrum, bool fresh, bool first, juce::Colour colour);
    void smoothSpectrum (const std::vector<float>& samples, std::vector<float>& spectrum, bool first);
    void mapBinsToColumns (int columnCount, double rate);
    static void drawTrace (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to);
    // One curve's levels in dB at the response points, on the mid and on the
    // side signal.
    struct ResponseLevels
    {
        std::array<std::array<double, kResponsePoints>, 2> db{};
    };
    static ResponseLevels responseLevels (const Controls& cs, double rate);
    // The response on the mid signal (solid) and on the side signal (dashed),
    // each where asked for.
    void strokeResponse (juce::Graphics& g, juce::Rectangle<float> area, const ResponseLevels& levels,
                         juce::Colour colour, bool mid, bool side, float thickness) const;
    // The keys at the plot's top right: in EQ mode which line is mid and which
    // side, and beside it which colour is which band; in spectrum mode which
    // colour is mid and which side.
    void paintLegend (juce::Graphics& g, juce::Rectangle<float> plot, bool spectrumMode) const;
    void paintBandKey (juce::Graphics& g, juce::Rectangle<float> plot) const;

    double hostRate() const noexcept;

    DovraneProcessor& processor;
    juce::dsp::FFT fft{ kFftOrder };
    std::vector<float> fftBuffer;
    std::vector<float> window;
    std::vector<float> midSamples, sideSamples;
    std::vector<float> midSpectrum, sideSpectrum;
    juce::Point<float> hoverPosition;
    bool hovering = false;
    bool hasSpectrum = false;
    // The response plot's range in dB either side of 0 (nextResponseRange).
    float responseRangeDb = kNarrowRangeDb;

    // Highest level per pixel column of the spectrum path; grown when the plot
    // grows, never per frame.
    std::vector<float> columns;
    // The column of every bin (-1 outside 20 Hz .. top of the axis), kept for
    // the column count and rate it was made for.
    std::vector<int> binColumns;
    int mappedColumns = 0;
    double mappedRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalysisView)
};
} // namespace qlx
