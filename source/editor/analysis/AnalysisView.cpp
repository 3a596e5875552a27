#include "editor/analysis/AnalysisView.h"

#include "editor/Fonts.h"
#include "editor/look/Palette.h"
#include "engine/Choices.h"
#include "engine/ParallelCore.h"
#include "plugin/PluginProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qlx
{
namespace
{
const juce::Colour kBackground{ 0xff071216 };
const juce::Colour kGrid{ 0xff16343a };
const juce::Colour kLabelInk{ 0xff8b98a0 };
const juce::Colour kMidColour = palette::focus;
const juce::Colour kSideColour = palette::amber;
const juce::Colour kOverallColour = palette::softInk;

// Band curve colours in band order: low, contour, mid, high. Each a hue of
// its own, none near the light grey of the overall curve (the view's dark
// face is the same in both lightings).
const juce::Colour kBandColours[] = { juce::Colour (0xff7fd0ff), palette::amber, palette::focus,
                                      juce::Colour (0xffe58fd8) };

constexpr double kLowestHz = 20.0;
constexpr double kHighestHz = 20000.0;
constexpr float kFloorDb = -96.0f;
// Hysteresis of the response range: back to ±12 dB only below this peak.
constexpr double kNarrowAgainDb = 11.0;
// Marks a pixel column that no bin reached. It must lie below the -200 test in strokeSpectrum and
// below kFloorDb, so that a real level replaces it in the maximum.
constexpr float kNoColumn = -1000.0f;
constexpr int kFrequencyMarks[] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };

// The keys' lengths: the view's, but never so small that the band names
// (9 units high) fall below the smallest readable text; in a small view the
// keys are left out where the plot has no room for them.
float keyScale (float viewHeight) noexcept
{
    return std::max (AnalysisView::lengthScale (viewHeight), kSmallestText / 9.0f);
}

// A zero, negative or NaN rate becomes 48000, so the logarithms and divisions built on it get a
// positive number.
double usableRate (double rate) noexcept
{
    return rate > 0.0 ? rate : 48000.0;
}

// The response curves' points: 20 Hz to 20 kHz in equal steps of log frequency.
const std::array<double, AnalysisView::kResponsePoints>& responseFrequencies()
{
    // Built on the first call and shared by all later ones. The factor 1000 is 20000 / 20, so the
    // first entry is 20 Hz, the last 20 kHz, and halfway lies about 632 Hz.
    static const auto table = []
    {
        std::array<double, AnalysisView::kResponsePoints> hz{};
        for (std::size_t i = 0; i < hz.size(); ++i)
            hz[i] = kLowestHz * std::pow (1000.0, (double) i / (double) (AnalysisView::kResponsePoints - 1));
        return hz;
    }();
    return table;
}

// The settings with only one band working and the shelving paths, mono-below,
// width and tilt at rest, so that the band's curve shows that band alone on
// the signal it acts on; the stages around the bands belong to the overall
// curve.
Controls bandAlone (const Controls& cs, std::size_t band) noexcept
{
    Controls alone = cs;
    for (std::size_t other = 0; other < alone.bands.size(); ++other)
        if (other != band)
            alone.bands[other].amount = 0.0;
    alone.hpfPosition = 0.0;
    alone.lpfPosition = 1.0;
    alone.monoPosition = 0.0;
    alone.widthPct = 0.0;
    alone.tiltDb = 0.0;
    return alone;
}
} // namespace

AnalysisView::AnalysisView (DovraneProcessor& processorToUse)
    : processor (processorToUse), fftBuffer ((std::size_t) kFftSize * 2, 0.0f), window ((std::size_t) kFftSize, 0.0f),
      midSamples ((std::size_t) kFftSize, 0.0f), sideSamples ((std::size_t) kFftSize, 0.0f),
      midSpectrum ((std::size_t) kBins, kFloorDb), sideSpectrum ((std::size_t) kBins, kFloorDb),
      binColumns ((std::size_t) kBins, -1)
{
    // Symmetric Hann window.
    for (std::size_t i = 0; i < window.size(); ++i)
        window[i] =
            (float) (0.5 *
                     (1.0 - std::cos (juce::MathConstants<double>::twoPi * (double) i / (double) (kFftSize - 1))));
    processor.openSpectrum();
}

AnalysisView::~AnalysisView()
{
    processor.closeSpectrum();
}

// ---------------------------------------------------------------- coordinate maps

float AnalysisView::lengthScale (float viewHeight) noexcept
{
    // The labels are 10 s high: s stops where they reach the smallest
    // readable height, and the margins that hold them stop with it.
    constexpr float smallest = kSmallestText / 10.0f;
    return viewHeight < 1.0f ? 1.0f : std::max (smallest, viewHeight / 330.0f);
}

juce::Rectangle<float> AnalysisView::plotArea (juce::Rectangle<float> bounds) noexcept
{
    // Below the title strip (16 s and a gap of 4 s), above the frequency
    // labels (24 s).
    const float s = lengthScale (bounds.getHeight());
    // 36 s is kept free at each side for the level labels. A 1000 x 330 view has s = 1 and a plot
    // of 928 x 286 at (36, 20). A view too narrow gives an empty rectangle, which contains no
    // point.
    const float width = bounds.getWidth() - 72.0f * s;
    if (! (width > 0.0f))
        return {};
    float height = std::max (0.0f, bounds.getHeight() - 20.0f * s);
    height -= std::min (height, 24.0f * s);
    return { bounds.getX() + 36.0f * s, bounds.getY() + 20.0f * s, width, height };
}

// A spectrum ends at half the host rate, so 32 kHz gives an axis up to 16 kHz, while 48 kHz is
// capped at 20 kHz. The response axis keeps 20 kHz, which xToFrequency and the response table rely
// on.
double AnalysisView::axisTopHz (bool spectrumMode, double hostRateHz) noexcept
{
    return spectrumMode ? std::min (usableRate (hostRateHz) / 2.0, kHighestHz) : kHighestHz;
}

// The curves are designed at the oversampled rate: factor 4 at 48 kHz gives 192 kHz. A factor
// below 1 counts as 1.
double AnalysisView::responseRate (int factor, double hostRateHz) noexcept
{
    return (double) std::max (factor, 1) * usableRate (hostRateHz);
}

// Position is the share of log frequency between 20 Hz and topHz: with a top of 20 kHz, 200 Hz
// falls one third across. hz must be positive and topHz above 20.
float AnalysisView::frequencyToX (double hz, double topHz, juce::Rectangle<float> plot) noexcept
{
    return plot.getX() + plot.getWidth() * (float) (std::log (hz / kLowestHz) / std::log (topHz / kLowestHz));
}

// The same map onto whole columns, the last being columnCount - 1: with 901 columns and a 20 kHz
// top, 200 Hz goes to column 300. A single column takes everything.
int AnalysisView::frequencyToColumn (double hz, double topHz, int columnCount) noexcept
{
    const double position = std::log (hz / kLowestHz) / std::log (topHz / kLowestHz) * (double) (columnCount - 1);
    return juce::jlimit (0, std::max (0, columnCount - 1), (int) std::lround (position));
}

// Inverts frequencyToX for a 20 kHz top only, so the read-out uses it in response mode alone. The
// minimum width of 1 prevents a division by zero.
double AnalysisView::xToFrequency (float x, juce::Rectangle<float> plot) noexcept
{
    return kLowestHz * std::pow (1000.0, (double) ((x - plot.getX()) / std::max (plot.getWidth(), 1.0f)));
}

// Both numbers are zero or negative, so the quotient runs from 0 at the top to 1 at the bottom:
// -24 dB gives 0.25, the first grid line below the top. Levels outside the range stick to the
// edges.
float AnalysisView::spectrumDbToY (float db, juce::Rectangle<float> plot) noexcept
{
    return plot.getY() + plot.getHeight() * juce::jlimit (kFloorDb, 0.0f, db) / kFloorDb;
}

// The plot must have height; paintReadOut ensures it by first testing that the plot contains the
// pointer.
float AnalysisView::yToSpectrumDb (float y, juce::Rectangle<float> plot) noexcept
{
    return kFloorDb * (y - plot.getY()) / plot.getHeight() + 0.0f; // + 0 turns -0 at the top into 0
}

float AnalysisView::responseDbToY (double db, juce::Rectangle<float> plot, float rangeDb) noexcept
{
    return plot.getY() + (float) ((double) rangeDb - db) * plot.getHeight() / (2.0f * rangeDb);
}

float AnalysisView::yToResponseDb (float y, juce::Rectangle<float> plot, float rangeDb) noexcept
{
    return rangeDb - 2.0f * rangeDb * (y - plot.getY()) / plot.getHeight();
}

float AnalysisView::nextResponseRange (float shownRangeDb, double peakDb, bool dragging) noexcept
{
    if (! (peakDb <= (double) kNarrowRangeDb)) // NaN counts as outside
        return kWideRangeDb;
    if (shownRangeDb > kNarrowRangeDb && (dragging || peakDb > kNarrowAgainDb))
        return shownRangeDb;
    return kNarrowRangeDb;
}

// The integer division suits whole thousands, as all marks from 1000 up are; 1500 would read "1k".
juce::String AnalysisView::frequencyLabel (int hz)
{
    return hz < 1000 ? juce::String (hz) : juce::String (hz / 1000) + "k";
}

juce::String AnalysisView::readOutText (bool spectrumMode, juce::Point<float> mouse, juce::Rectangle<float> plot,
                                        float rangeDb)
{
    if (spectrumMode)
        return juce::String (yToSpectrumDb (mouse.y, plot), 1) + " dB";

    const double hz = xToFrequency (mouse.x, plot);
    const auto frequency = hz >= 1000.0 ? juce::String (hz / 1000.0, 2) + " kHz" : juce::String (hz, 1) + " Hz";
    const float gain = yToResponseDb (mouse.y, plot, rangeDb);
    return frequency + "   " + (gain > 0.0f ? "+" : "") + juce::String (gain, 1) + " dB";
}

juce::Rectangle<int> AnalysisView::readOutBox (juce::Point<float> mouse, int viewWidth) noexcept
{
    // The box sits 8 pixels right of the pointer, or ends 8 pixels left of it where it would leave
    // the view: in a view 600 wide, a pointer at 500 would need 658, so the box spans 342 to 492.
    const bool flip = mouse.x + 8.0f + 150.0f > (float) viewWidth;
    const float x = flip ? mouse.x - 158.0f : mouse.x + 8.0f;
    return { juce::roundToInt (x), juce::roundToInt (mouse.y - 22.0f), 150, 18 };
}

// ---------------------------------------------------------------- painting

double AnalysisView::hostRate() const noexcept
{
    return usableRate (processor.hostSampleRate);
}

void AnalysisView::resized()
{
    // The spectrum path has one column per pixel of the plot; sized here so
    // that painting never allocates it.
    const auto plot = plotArea (getLocalBounds().toFloat());
    const auto needed = (std::size_t) std::max (1, juce::roundToInt (plot.getWidth()));
    // Grows but does not shrink, so the vector may be longer than the plot is wide; strokeSpectrum
    // works on the first columnCount entries.
    if (columns.size() < needed)
        columns.resize (needed);
}

void AnalysisView::paint (juce::Graphics& g)
{
    g.fillAll (kBackground);
    const auto plot = plotArea (getLocalBounds().toFloat());

    g.setColour (kGrid);
    for (int k = 0; k <= 4; ++k)
    {
        const float y = plot.getY() + (float) k * plot.getHeight() / 4.0f;
        g.drawLine (plot.getX(), y, plot.getRight(), y, 1.0f);
    }

    const bool spectrumMode = processor.analysisSpectrum.load();
    {
        // No curve leaves the plot: not into the labels, not into the title.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (plot.getSmallestIntegerContainer());
        if (spectrumMode)
            paintSpectra (g, plot);
        else
            paintResponses (g, plot);
    }
    if (spectrumMode && hasSpectrum)
        paintLegend (g, plot, true);

    paintAxes (g, plot, spectrumMode);
    paintTitle (g, spectrumMode);
    paintReadOut (g, plot, spectrumMode);
}

void AnalysisView::paintSpectra (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const bool ok = processor.copySpectrum (midSamples.data(), sideSamples.data(), kFftSize);
    // Without new samples the last smoothed spectra are drawn again; the waiting text appears only
    // until the first successful copy.
    if (! ok && ! hasSpectrum)
    {
        paintWaiting (g, plot);
        return;
    }
    // Taken before hasSpectrum is set and passed to both signals, so mid and side both start at
    // their measured levels instead of climbing from the floor.
    const bool first = ok && ! hasSpectrum;
    strokeSpectrum (g, plot, midSamples, midSpectrum, ok, first, kMidColour);
    strokeSpectrum (g, plot, sideSamples, sideSpectrum, ok, first, kSideColour);
    if (ok)
        hasSpectrum = true;
}

void AnalysisView::paintWaiting (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    g.setColour (kLabelInk);
    g.setFont (makeFont (10.0f * lengthScale ((float) getHeight())));
    g.drawFittedText ("Waiting for audio", plot.toNearestInt(), juce::Justification::centred, 1);
}

void AnalysisView::strokeSpectrum (juce::Graphics& g, juce::Rectangle<float> area, const std::vector<float>& samples,
                                   std::vector<float>& spectrum, bool fresh, bool first, juce::Colour colour)
{
    if (fresh)
        smoothSpectrum (samples, spectrum, first);

    const int columnCount = std::max (1, juce::roundToInt (area.getWidth()));
    // Must run before the fill: it may enlarge columns, and it brings binColumns up to date for
    // this width and rate.
    mapBinsToColumns (columnCount, hostRate());
    std::fill (columns.begin(), columns.begin() + columnCount, kNoColumn);
    // Bin 0 is zero frequency and has no place on a log axis. Where several bins share a column,
    // the loudest wins, so narrow peaks survive at the crowded high end.
    for (std::size_t k = 1; k < (std::size_t) kBins; ++k)
        if (const int column = binColumns[k]; column >= 0)
            columns[(std::size_t) column] = std::max (columns[(std::size_t) column], spectrum[k]);

    g.setColour (colour);
    bool started = false;
    juce::Point<float> previous;
    for (int j = 0; j < columnCount; ++j)
    {
        const float v = columns[(std::size_t) j];
        if (v < -200.0f)
            continue; // no bin reached this column: the line bridges it
        const juce::Point<float> point (area.getX() + (float) j, spectrumDbToY (v, area));
        if (started)
            drawTrace (g, previous, point);
        previous = point;
        started = true;
    }
}

void AnalysisView::smoothSpectrum (const std::vector<float>& samples, std::vector<float>& spectrum, bool first)
{
    // Clears the second half too, which the samples do not fill.
    std::fill (fftBuffer.begin(), fftBuffer.end(), 0.0f);
    for (std::size_t i = 0; i < (std::size_t) kFftSize; ++i)
        fftBuffer[i] = samples[i] * window[i];
    // Replaces the buffer's contents with magnitudes; true limits the work to the non-negative
    // frequencies.
    fft.performFrequencyOnlyForwardTransform (fftBuffer.data(), true);
    for (std::size_t k = 0; k < (std::size_t) kBins; ++k)
    {
        const float m = fftBuffer[k] / 2048.0f;
        // A magnitude of zero has no logarithm and goes straight to the floor.
        const float level = m > 0.0f ? std::max (20.0f * std::log10 (m), kFloorDb) : kFloorDb;
        // Moves 40 % of the way to the new level per fresh block: from -96 towards -46 dB the
        // steps give -76, then -64. The first block is taken as it is.
        spectrum[k] = first ? level : spectrum[k] + 0.4f * (level - spectrum[k]);
    }
}

void AnalysisView::mapBinsToColumns (int columnCount, double rate)
{
    // The mapping depends on these two values alone, so the side spectrum normally reuses what the
    // mid one built. Returning early is fine for columns too, since it was large enough for this
    // count and is not shrunk.
    if (columnCount == mappedColumns && rate == mappedRate)
        return;
    mappedColumns = columnCount;
    mappedRate = rate;
    if (columns.size() < (std::size_t) columnCount)
        columns.resize ((std::size_t) columnCount); // only when painted at a size resized() did not see

    const double topHz = axisTopHz (true, rate);
    for (std::size_t k = 0; k < (std::size_t) kBins; ++k)
    {
        const double hz = (double) k * rate / (double) kFftSize;
        // Bins below 20 Hz or above the axis top get -1. Without that, the clamp in
        // frequencyToColumn would pile them onto the edge columns.
        binColumns[k] = k > 0 && hz >= kLowestHz && hz <= topHz ? frequencyToColumn (hz, topHz, columnCount) : -1;
    }
}

void AnalysisView::drawTrace (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to)
{
    // The line from one point to the next, 1.4 pixels thick, as one vertical
    // span per pixel column: far cheaper to fill than a stroked path of a
    // thousand jagged segments, and the same trace where the points are one
    // column apart. Bridged gaps are followed column by column.
    constexpr float halfThickness = 0.7f;
    // At least one step, so the slope's division is defined.
    const int steps = std::max (1, juce::roundToInt (to.x - from.x));
    const float slope = (to.y - from.y) / (float) steps;
    for (int i = 0; i < steps; ++i)
    {
        const float y0 = from.y + slope * (float) i;
        const float y1 = y0 + slope;
        // Each span covers the line's rise within its column plus 0.7 at both ends. From y 10 to
        // 16 over three columns the slope is 2, and the spans are 9.3 to 12.7, 11.3 to 14.7 and
        // 13.3 to 16.7.
        const float top = std::min (y0, y1) - halfThickness;
        const float bottom = std::max (y0, y1) + halfThickness;
        g.fillRect (juce::Rectangle<float> (from.x + (float) i, top, 1.0f, bottom - top));
    }
}

void AnalysisView::paintResponses (juce::Graphics& g, juce::Rectangle<float> plot)
{
    // Each band on the signals it acts on: mid only at a weight of -100 %,
    // side only at +100 %, both in between; the whole response on both.
    const Controls cs = processor.controls();
    const double rate = responseRate ((int) processor.renderer().factor, hostRate());
    std::array<ResponseLevels, 4> bands;
    for (std::size_t band = 0; band < cs.bands.size(); ++band)
        bands[band] = responseLevels (bandAlone (cs, band), rate);
    const auto overall = responseLevels (cs, rate);

    double peak = 0.0;
    const auto reach = [&peak] (const ResponseLevels& levels)
    {
        for (const auto& signal : levels.db)
            for (const double db : signal)
                peak = std::isnan (db) || std::isnan (peak) ? std::nan ("") : std::max (peak, std::abs (db));
    };
    for (const auto& band : bands)
        reach (band);
    reach (overall);
    const bool dragging = juce::Desktop::getInstance().getNumDraggingMouseSources() > 0;
    responseRangeDb = nextResponseRange (responseRangeDb, peak, dragging);

    for (std::size_t band = 0; band < cs.bands.size(); ++band)
    {
        const double weight = cs.bands[band].msPct;
        if (cs.bands[band].amount > 0.0)
            strokeResponse (g, plot, bands[band], kBandColours[band], weight<100.0, weight> - 100.0, 1.15f);
    }
    strokeResponse (g, plot, overall, kOverallColour, true, true, 1.2f);
    paintLegend (g, plot, false);
}

AnalysisView::ResponseLevels AnalysisView::responseLevels (const Controls& cs, double rate)
{
    // The filters are designed once per curve; only the evaluation runs per
    // point. The 0.1 dB listening trim is not shown.
    const auto design = ParallelCore::designResponse (cs, rate);
    const double trim = ParallelCore::listeningTrimDb (cs);
    const auto& frequencies = responseFrequencies();
    ResponseLevels levels;
    for (std::size_t i = 0; i < (std::size_t) kResponsePoints; ++i)
    {
        const auto transfer = ParallelCore::evaluateResponse (design, frequencies[i]);
        levels.db[0][i] = transfer[0] - trim;
        levels.db[1][i] = transfer[1] - trim;
    }
    return levels;
}

void AnalysisView::strokeResponse (juce::Graphics& g, juce::Rectangle<float> area, const ResponseLevels& levels,
                                   juce::Colour colour, bool mid, bool side, float thickness) const
{
    std::array<juce::Path, 2> paths;
    for (std::size_t signal = 0; signal < 2; ++signal)
    {
        auto& path = paths[signal];
        path.preallocateSpace (3 * kResponsePoints + 8);
        for (int i = 0; i < kResponsePoints; ++i)
        {
            const float x = area.getX() + (float) i * area.getWidth() / (float) (kResponsePoints - 1);
            // Far outside the plot a level is held just beyond its edge, where
            // the clip takes it off, rather than sent to float infinity.
            const double db =
                juce::jlimit (-4.0 * kWideRangeDb, 4.0 * kWideRangeDb, levels.db[signal][(std::size_t) i]);
            const juce::Point<float> point (x, responseDbToY (db, area, responseRangeDb));
            if (i == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
    }
    g.setColour (colour);
    const juce::PathStrokeType stroke (thickness);
    if (mid)
        g.strokePath (paths[0], stroke);
    if (side)
    {
        juce::Path dashed;
        const float dashes[] = { 5.0f * thickness, 3.0f * thickness };
        stroke.createDashedStroke (dashed, paths[1], dashes, 2);
        g.fillPath (dashed);
    }
}

void AnalysisView::paintLegend (juce::Graphics& g, juce::Rectangle<float> plot, bool spectrumMode) const
{
    // "M" and "S", each with its line, at the plot's top right: in EQ mode a
    // solid and a dashed line in the overall curve's colour, in spectrum mode
    // two solid lines in the spectra's colours. On a dark backing, as the
    // curves pass under it.
    const float s = keyScale ((float) getHeight());
    const float height = fittingHeight ("M", 10.0f * s, 10.0f * s);
    if (height <= 0.0f)
        return;
    const auto area =
        juce::Rectangle<float> (plot.getRight() - 36.0f * s, plot.getY() + 2.0f * s, 34.0f * s, 25.0f * s);
    if (! plot.contains (area))
        return; // a plot too small for the key: the curves alone
    g.setColour (kBackground.withAlpha (0.8f));
    g.fillRect (area);
    g.setFont (makeFont (height));
    const float line = 16.0f * s;
    auto row = area.withHeight (12.0f * s);
    for (const bool side : { false, true })
    {
        auto text = row.removeFromLeft (12.0f * s);
        g.setColour (kLabelInk);
        g.drawText (side ? "S" : "M", text, juce::Justification::centred, false);
        const float y = row.getCentreY();
        if (spectrumMode)
        {
            g.setColour (side ? kSideColour : kMidColour);
            g.drawLine (row.getX(), y, row.getX() + line, y, 1.4f);
        }
        else
        {
            g.setColour (kOverallColour);
            if (side)
                for (float x = row.getX(); x < row.getX() + line; x += 6.0f * s)
                    g.drawLine (x, y, juce::jmin (x + 4.0f * s, row.getX() + line), y, 1.2f);
            else
                g.drawLine (row.getX(), y, row.getX() + line, y, 1.2f);
        }
        row = area.withHeight (12.0f * s).translated (0.0f, 13.0f * s);
    }
    if (! spectrumMode)
        paintBandKey (g, plot);
}

void AnalysisView::paintBandKey (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    // Left of the M/S key, one row per band: a short line in the band's
    // colour and its name. Left out whole where the names cannot be read.
    const float s = keyScale ((float) getHeight());
    const float nameWidth = 44.0f * s;
    // The contour band has the longest name.
    const float height = fittingHeight (kBandKindTexts[(size_t) indexOf (BandKind::contour)].word, nameWidth, 9.0f * s);
    if (height <= 0.0f)
        return;
    const float rowHeight = 11.0f * s;
    const float line = 12.0f * s;
    const auto area =
        juce::Rectangle<float> (plot.getRight() - 36.0f * s - 4.0f * s - (line + 4.0f * s + nameWidth),
                                plot.getY() + 2.0f * s, line + 4.0f * s + nameWidth, 4.0f * rowHeight + 2.0f * s);
    if (! plot.contains (area))
        return;
    g.setColour (kBackground.withAlpha (0.8f));
    g.fillRect (area);
    g.setFont (makeFont (height));
    for (std::size_t band = 0; band < 4; ++band)
    {
        auto row = juce::Rectangle<float> (area.getX(), area.getY() + s + (float) band * rowHeight, area.getWidth(),
                                           rowHeight);
        const auto mark = row.removeFromLeft (line + 4.0f * s).reduced (2.0f * s, 0.0f);
        g.setColour (kBandColours[band]);
        g.drawLine (mark.getX(), mark.getCentreY(), mark.getRight(), mark.getCentreY(), 1.4f);
        g.setColour (kLabelInk);
        g.drawText (kBandKindTexts[band].word, row, juce::Justification::centredLeft, false);
    }
}

void AnalysisView::paintAxes (juce::Graphics& g, juce::Rectangle<float> plot, bool spectrumMode) const
{
    // The label boxes grow with the font, so that the labels fit at every
    // window size (design size 32 x 14 at s = 1).
    const float s = lengthScale ((float) getHeight());
    const int boxWidth = juce::roundToInt (32.0f * s);
    const int boxHeight = juce::roundToInt (14.0f * s);
    g.setColour (kLabelInk);
    g.setFont (makeFont (10.0f * s));

    const double topHz = axisTopHz (spectrumMode, hostRate());
    const int labelTop = juce::roundToInt (plot.getBottom() + s);
    for (const int hz : kFrequencyMarks)
    {
        if ((double) hz > topHz)
            continue;
        const int x = juce::roundToInt (frequencyToX ((double) hz, topHz, plot));
        g.drawText (frequencyLabel (hz), x - boxWidth / 2, labelTop, boxWidth, boxHeight, juce::Justification::centred,
                    false);
    }

    const char* const spectrumLevels[] = { "0", "-24", "-48", "-72", "-96" };
    const bool wide = responseRangeDb > kNarrowRangeDb;
    const char* const narrowLevels[] = { "+12", "+6", "0", "-6", "-12" };
    const char* const wideLevels[] = { "+24", "+12", "0", "-12", "-24" };
    // On a low plot a level that would run into the one above is left out.
    float lastBottom = -1.0e9f;
    const float glyphHeight = g.getCurrentFont().getHeight();
    for (int i = 0; i < 5; ++i)
    {
        // Each level is centred on its grid line, but the lowest sits above
        // the bottom line, clear of the first frequency below it.
        const float y = plot.getY() + plot.getHeight() * (float) i / 4.0f;
        const int top = i == 4 ? juce::roundToInt (plot.getBottom()) - boxHeight : juce::roundToInt (y - 7.0f * s);
        const float glyphTop = (float) top + 0.5f * ((float) boxHeight - glyphHeight);
        if (glyphTop < lastBottom + 1.0f)
            continue;
        lastBottom = glyphTop + glyphHeight;
        g.drawText (spectrumMode ? spectrumLevels[i] : (wide ? wideLevels[i] : narrowLevels[i]),
                    juce::roundToInt (2.0f * s), top, boxWidth, boxHeight, juce::Justification::centredRight, false);
    }
}

void AnalysisView::paintTitle (juce::Graphics& g, bool spectrumMode) const
{
    const float s = lengthScale ((float) getHeight());
    g.setColour (kLabelInk);
    g.setFont (makeFont (11.0f * s));
    // 16 s is the strip that plotArea leaves free above its 4 s gap; the minimum keeps it inside a
    // very low view.
    const int strip = std::min (getHeight(), juce::roundToInt (16.0f * s));
    g.drawText (spectrumMode ? "MONITORED OUTPUT  M / S" : "SMALL-SIGNAL EQ  prototype_v1", 0, 0, getWidth(), strip,
                juce::Justification::centred, true);
}

void AnalysisView::paintReadOut (juce::Graphics& g, juce::Rectangle<float> plot, bool spectrumMode) const
{
    if (! hovering || ! plot.contains (hoverPosition))
        return;

    const float mx = hoverPosition.x;
    const float my = hoverPosition.y;
    g.setColour (kMidColour.withAlpha (0.85f));
    g.drawLine (mx, plot.getY(), mx, plot.getBottom(), 1.0f);
    g.drawLine (plot.getX(), my, plot.getRight(), my, 1.0f);

    const auto box = readOutBox (hoverPosition, getWidth());
    g.setColour (kBackground.withAlpha (0.85f));
    g.fillRoundedRectangle (box.toFloat(), 3.0f);
    g.setColour (palette::brightInk);
    g.setFont (makeFont (12.0f));
    g.drawText (readOutText (spectrumMode, hoverPosition, plot, responseRangeDb), box, juce::Justification::centred,
                true);
}

void AnalysisView::mouseMove (const juce::MouseEvent& event)
{
    hoverPosition = event.position;
    // Over the margins the flag turns false, so the repaint removes the cross-hair while the
    // pointer is still inside the view.
    hovering = plotArea (getLocalBounds().toFloat()).contains (hoverPosition);
    repaint();
}

void AnalysisView::mouseExit (const juce::MouseEvent&)
{
    hovering = false;
    repaint();
}
} // namespace qlx
