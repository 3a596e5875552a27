#include "editor/gainmatch/GainMatchPanel.h"

#include "editor/Fonts.h"
#include "editor/ParameterGesture.h"
#include "editor/look/PlateBackground.h"
#include "editor/panels/ControlNames.h"
#include "plugin/PluginProcessor.h"

namespace qlx
{
namespace
{
// The status line, a little quieter than the read-outs.
const juce::Colour kStatusText{ 0xffc5d4de };

// These heights, the gaps in resized() and the 10 pixel margins above and below add up to
// kFullHeight: 246 + 20 = 266. A taller row needs a larger kFullHeight, or the status line is
// squeezed first.
constexpr int kButtonHeight = 28;
constexpr int kReadoutHeight = 84;
// Four lines take 80 of the 84 pixels of the readout area.
constexpr int kReadoutLine = 20;
constexpr int kStatusHeight = 20;
} // namespace

GainMatchPanel::GainMatchPanel (DovraneProcessor& owner) : processor (owner)
{
    // Its rows lie on a text plate, dark in both lightings.
    getProperties().set (RackLookAndFeel::textPlate, true);
    correctionLabel.setJustificationType (juce::Justification::centredLeft);
    correctionLabel.setFont (makeFont (12.0f));
    correctionSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    correctionSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 72, 18);

    for (auto* button : { &restartButton, &integratedButton, &shortTermButton, &momentaryButton, &matchButton })
    {
        button->setClickingTogglesState (false);
        addAndMakeVisible (button);
    }
    addAndMakeVisible (correctionLabel);
    addAndMakeVisible (correctionSlider);

    restartButton.onClick = [this] { restart(); };
    integratedButton.onClick = [this] { chooseMode (GainMatchMode::integrated); };
    shortTermButton.onClick = [this] { chooseMode (GainMatchMode::shortTerm); };
    momentaryButton.onClick = [this] { chooseMode (GainMatchMode::momentary); };
    matchButton.onClick = [this] { match(); };

    nameControl (restartButton, "LOUDNESS", "Restart the loudness measurement. The correction stays");
    nameControl (integratedButton, "INTEGRATED", "Average loudness since the measurement started");
    nameControl (shortTermButton, "SHORT-TERM", "Loudness over about 3 seconds");
    nameControl (momentaryButton, "MOMENTARY", "Loudness over about 400 milliseconds");
    nameControl (matchButton, "MATCH INPUT GAIN", "Set the correction from the selected loudness measurement");
    nameControl (correctionSlider, "CORRECTION", "Manual loudness correction from -20 to +20 dB");
}

void GainMatchPanel::restart()
{
    processor.restartLoudness();
    status = "Measurement restarted. The correction is unchanged.";
    repaint();
}

void GainMatchPanel::chooseMode (GainMatchMode mode)
{
    setPlainAsGesture (processor.parameters.getParameter ("gain_match.mode"), (float) indexOf (mode));
    // The tick shows its hint for a measurement that is still too short only
    // while the line is empty.
    status.clear();
}

void GainMatchPanel::match()
{
    // The processor's answer becomes the message, replacing the previous one.
    status = processor.applyGainMatch();
    repaint();
}

void GainMatchPanel::resized()
{
    // Rectangle's cuts never take more than is there, and reduced() never
    // leaves a negative size, so a short panel loses its bottom rows first.
    auto area = getLocalBounds().reduced (12, 10);
    const int width = area.getWidth();

    restartButton.setBounds (area.removeFromTop (kButtonHeight));
    area.removeFromTop (6);

    auto modeRow = area.removeFromTop (kButtonHeight);
    // The division drops the remainder, and the last button takes what is left: a width of 316
    // gives 105, 105 and 106.
    const int third = width / 3;
    integratedButton.setBounds (modeRow.removeFromLeft (third).reduced (2, 0));
    shortTermButton.setBounds (modeRow.removeFromLeft (third).reduced (2, 0));
    momentaryButton.setBounds (modeRow.reduced (2, 0));
    area.removeFromTop (8);

    readoutArea = area.removeFromTop (kReadoutHeight);
    area.removeFromTop (4);

    matchButton.setBounds (area.removeFromTop (kButtonHeight).reduced (28, 0));
    area.removeFromTop (8);

    auto correctionRow = area.removeFromTop (kButtonHeight);
    correctionLabel.setBounds (correctionRow.removeFromLeft (juce::jmin (width, 92)));
    correctionSlider.setBounds (correctionRow);
    area.removeFromTop (4);

    // The status line has a row of its own, so that no message covers the
    // correction slider.
    statusArea = area.removeFromTop (kStatusHeight).reduced (2, 0);
}

void GainMatchPanel::paintBackground (juce::Graphics& g)
{
    paintPlateBackground (g, *this, getLocalBounds().toFloat(), 8.0f);
}

void GainMatchPanel::paint (juce::Graphics& g)
{
    paintBackground (g);

    g.setColour (palette::brightInk);
    g.setFont (makeFont (15.0f));
    // A copy is cut up here, so readoutArea keeps its full height for the next paint.
    auto lines = readoutArea;
    for (const auto* text : { &inputText, &outputText, &correlationText, &balanceText })
        g.drawText (*text, lines.removeFromTop (kReadoutLine), juce::Justification::centredLeft, true);

    g.setColour (kStatusText);
    g.setFont (makeFont (12.0f));
    g.drawText (status, statusArea, juce::Justification::centredLeft, true);
}
} // namespace qlx
