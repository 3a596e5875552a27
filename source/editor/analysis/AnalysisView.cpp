#include "editor/analysis/AnalysisView.h"

#include "plugin/PluginProcessor.h"

namespace qlx
{
AnalysisView::AnalysisView (DovraneProcessor& processorToUse) : processor (processorToUse) {}

void AnalysisView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff071216));
}

void AnalysisView::resized() {}

void AnalysisView::mouseMove (const juce::MouseEvent&) {}

void AnalysisView::mouseExit (const juce::MouseEvent&) {}

float AnalysisView::lengthScale (float) noexcept
{
    return 1.0f;
}

juce::Rectangle<float> AnalysisView::plotArea (juce::Rectangle<float> bounds) noexcept
{
    return bounds;
}

double AnalysisView::axisTopHz (bool, double) noexcept
{
    return 20000.0;
}

double AnalysisView::responseRate (int, double hostRateHz) noexcept
{
    return hostRateHz;
}

float AnalysisView::frequencyToX (double, double, juce::Rectangle<float> plot) noexcept
{
    return plot.getX();
}

int AnalysisView::frequencyToColumn (double, double, int) noexcept
{
    return 0;
}

double AnalysisView::xToFrequency (float, juce::Rectangle<float>) noexcept
{
    return 20.0;
}

float AnalysisView::spectrumDbToY (float, juce::Rectangle<float> plot) noexcept
{
    return plot.getY();
}

float AnalysisView::yToSpectrumDb (float, juce::Rectangle<float>) noexcept
{
    return 0.0f;
}

float AnalysisView::responseDbToY (double, juce::Rectangle<float> plot) noexcept
{
    return plot.getY();
}

float AnalysisView::yToResponseDb (float, juce::Rectangle<float>) noexcept
{
    return 0.0f;
}

juce::String AnalysisView::frequencyLabel (int hz)
{
    return juce::String (hz);
}

juce::String AnalysisView::readOutText (bool, juce::Point<float>, juce::Rectangle<float>)
{
    return {};
}

juce::Rectangle<int> AnalysisView::readOutBox (juce::Point<float>, int) noexcept
{
    return {};
}

void AnalysisView::paintWaiting (juce::Graphics&, juce::Rectangle<float>) const {}

void AnalysisView::paintSpectra (juce::Graphics&, juce::Rectangle<float>) {}

void AnalysisView::paintResponses (juce::Graphics&, juce::Rectangle<float>) const {}

void AnalysisView::paintAxes (juce::Graphics&, juce::Rectangle<float>, bool) const {}

void AnalysisView::paintTitle (juce::Graphics&, bool) const {}

void AnalysisView::paintReadOut (juce::Graphics&, juce::Rectangle<float>, bool) const {}

void AnalysisView::strokeSpectrum (juce::Graphics&, juce::Rectangle<float>, const std::vector<float>&,
                                   std::vector<float>&, bool, bool, juce::Colour)
{
}

void AnalysisView::strokeResponse (juce::Graphics&, juce::Rectangle<float>, const Controls&, double, juce::Colour, bool,
                                   float) const
{
}

double AnalysisView::hostRate() const noexcept
{
    return 48000.0;
}
} // namespace qlx
