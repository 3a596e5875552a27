#include "editor/look/RackLookAndFeel.h"

#include "editor/Fonts.h"

const juce::Identifier RackLookAndFeel::thumbwheel{ "thumbwheel" };

class RackLookAndFeel::PlateCache
{
public:
    bool enabled = true;
};

RackLookAndFeel::RackLookAndFeel() : plateCache (std::make_unique<PlateCache>())
{
    const juce::Colour textOnAmber{ 0xff1a1204 };
    setColour (juce::Slider::textBoxTextColourId, ink);
    setColour (juce::Slider::textBoxOutlineColourId, outline);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, ink);
    setColour (juce::ComboBox::backgroundColourId, screen);
    setColour (juce::ComboBox::textColourId, ink);
    setColour (juce::ComboBox::outlineColourId, outline);
    setColour (juce::ComboBox::arrowColourId, ink);
    setColour (juce::PopupMenu::backgroundColourId, screen);
    setColour (juce::PopupMenu::textColourId, ink);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, amber);
    setColour (juce::PopupMenu::highlightedTextColourId, textOnAmber);
    setColour (juce::TextEditor::backgroundColourId, screen);
    setColour (juce::TextEditor::textColourId, ink);
    setColour (juce::TextEditor::highlightColourId, amber);
    setColour (juce::TextEditor::highlightedTextColourId, textOnAmber);
    setColour (juce::TextEditor::outlineColourId, outline);
    setColour (juce::TextEditor::focusedOutlineColourId, outline);
    setColour (juce::TextButton::buttonColourId, buttonFace);
    setColour (juce::TextButton::buttonOnColourId, amber);
    setColour (juce::TextButton::textColourOffId, ink);
    setColour (juce::TextButton::textColourOnId, textOnAmber);
}

RackLookAndFeel::~RackLookAndFeel() = default;

void RackLookAndFeel::setPlateCacheEnabled (bool enabled)
{
    plateCache->enabled = enabled;
}

void RackLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                            bool isMouseOver, bool isDown)
{
    LookAndFeel_V4::drawButtonBackground (g, button, background, isMouseOver, isDown);
}

void RackLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool isDown)
{
    LookAndFeel_V4::drawButtonText (g, button, isMouseOver, isDown);
}

void RackLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    paintSteel (g, { 0.0f, 0.0f, (float) width, (float) height }, 6.0f);
}

juce::Font RackLookAndFeel::getLabelFont (juce::Label&)
{
    return qlx::makeFont (12.0f);
}

void RackLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                        juce::Slider& slider)
{
    LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void RackLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                        float startAngle, float endAngle, juce::Slider& slider)
{
    LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, position, startAngle, endAngle, slider);
}

void RackLookAndFeel::paintChecker (juce::Graphics& g, juce::Rectangle<int> area) const
{
    g.setColour (chassis);
    g.fillRect (area);
}

void RackLookAndFeel::paintRivet (juce::Graphics&, float, float, float) const {}

void RackLookAndFeel::drawCheckerPlate (juce::Graphics& g, juce::Rectangle<float> area, float) const
{
    g.setColour (chassis);
    g.fillRect (area);
}

void RackLookAndFeel::drawPowerCap (juce::Graphics& g, juce::Rectangle<float> area, bool on) const
{
    g.setColour (on ? amber : buttonFace);
    g.fillEllipse (area);
}

void RackLookAndFeel::paintSteel (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius) const
{
    g.setColour (screen);
    g.fillRoundedRectangle (area, cornerRadius);
}

void RackLookAndFeel::drawBlueSteel (juce::Graphics& g, juce::Rectangle<float> area, bool) const
{
    g.setColour (screen);
    g.fillRect (area);
}

void RackLookAndFeel::drawKnobFace (juce::Graphics& g, juce::Rectangle<float> square, float, bool) const
{
    g.setColour (buttonFace);
    g.fillEllipse (square);
}
