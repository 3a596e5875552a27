#pragma once

#include "editor/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qlx
{
class PlateCache;
}

// The editor's look of a piece of studio rack equipment: brushed blue steel
// plates, a checker-plate chassis, brass rivets, machined knobs, amber latching
// keys and a round power cap. One instance is set on the whole editor; panels
// that draw plates, rivets or knob faces themselves cast their look and feel
// to this class and call the public drawing operations.
//
// Everything here runs on the message thread, which alone writes the two
// presentation flags and the plate cache.
class RackLookAndFeel : public juce::LookAndFeel_V4
{
public:
    RackLookAndFeel();
    ~RackLookAndFeel() override;

    // A linear slider whose component properties hold this key with a true
    // value is drawn as a thumbwheel instead of a groove with a round thumb.
    static const juce::Identifier thumbwheel;
    // A component whose properties hold this key with a true value is drawn
    // on a text plate (paintTextPlate), dark in both lightings: its labels
    // keep their light ink by day.
    static const juce::Identifier textPlate;

    const juce::Colour chassis = qlx::palette::chassis;
    const juce::Colour screen = qlx::palette::screen;
    const juce::Colour outline = qlx::palette::outline;
    const juce::Colour focus = qlx::palette::focus;
    const juce::Colour amber = qlx::palette::amber;
    const juce::Colour ink = qlx::palette::ink;
    const juce::Colour buttonFace = qlx::palette::buttonFace;

    // Plain fills instead of rendered metal (written by the editor on the
    // message thread when it applies the view preferences).
    bool flatView = false;
    // Brighter metal (written like flatView).
    bool dayLighting = false;
    // Whether the control with keyboard focus is ringed: only while the
    // keyboard moves the focus (written by qlx::FocusVisibility).
    bool focusRingShown = false;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool isMouseOver,
                               bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    // Texts are drawn whole or left out: the height a key's or a label's
    // text is drawn at in its text area, 0 when it is left out.
    float textHeight (const juce::TextButton&) const;
    float textHeight (const juce::Label&) const;
    static juce::Rectangle<int> textArea (const juce::TextButton&);
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    // Tooltips wrapped to balanced lines: no wider than 400 pixels, in as
    // few lines as that allows, and in those lines as narrow as it can be,
    // so that no last word is left on a line of its own.
    static juce::TextLayout tooltipLayout (const juce::String& text, juce::Colour colour);
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPosition,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    // A dark groove with a steel thumb, like the sliders'.
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool vertical,
                        int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position, float startAngle,
                           float endAngle, juce::Slider&) override;

    // The chassis background.
    void paintChecker (juce::Graphics&, juce::Rectangle<int> area) const;
    // One brass rivet (nothing in the flat view).
    void paintRivet (juce::Graphics&, float centreX, float centreY, float diameter) const;
    // The checker-plate texture; its tread lattice is anchored to the origin of
    // the graphics' coordinate space, not to the area.
    void drawCheckerPlate (juce::Graphics&, juce::Rectangle<float> area, float scale) const;
    // The round power button.
    void drawPowerCap (juce::Graphics&, juce::Rectangle<float> area, bool on) const;
    // A steel panel plate, the background of every panel and menu.
    void paintSteel (juce::Graphics&, juce::Rectangle<float> area, float cornerRadius) const;
    // A plate that carries rows of light text (a menu, the gain-match
    // panel): steel, by day in the dusk tone, as no light ink reads against
    // the whole of the bright day metal.
    void paintTextPlate (juce::Graphics&, juce::Rectangle<float> area, float cornerRadius) const;
    // A one-line text on a plate or on the chassis, drawn as Graphics::drawText
    // draws it in the graphics' font: in the ink at dusk; by day on the
    // rendered metal engraved, in a dark ink of the same weight (engravedInk)
    // inside a light halo that holds it clear of the bright metal, dark tread
    // and shadows alike, and on the flat day plates in the light ink inside a
    // dark halo. An offset shadow, where one is asked for, is drawn at dusk
    // only.
    void drawPlateText (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area,
                        juce::Justification justification, juce::Colour ink,
                        juce::Point<float> shadowOffset = {}) const;
    // The ink that stands for a light one by day: on the rendered metal the
    // names' and values' inks become near black and the quieter range ink a
    // dark grey; on the flat day plate the quiet ink turns a shade lighter;
    // other inks are kept.
    juce::Colour engravedInk (juce::Colour ink) const;
    // The brushed blue steel fill.
    void drawBlueSteel (juce::Graphics&, juce::Rectangle<float> area, bool day) const;
    // The machined top of a knob; a negative position means no knob position.
    void drawKnobFace (juce::Graphics&, juce::Rectangle<float> square, float position, bool small) const;

    // The steel and checker plates are drawn once per size and lighting into
    // images that later paints copy. Turning the cache off draws every plate
    // line by line (for comparisons and measurements).
    void setPlateCacheEnabled (bool enabled);

private:
    bool isPowerCap (const juce::Button&) const;
    void drawThumbwheel (juce::Graphics&, juce::Rectangle<float> inner, float thumbX) const;
    // The fill runs from neutralX (the left end, or the centre of a range
    // either side of 0) to the thumb.
    void drawGroove (juce::Graphics&, juce::Rectangle<float> inner, float thumbX, float neutralX) const;
    // A flat disc with an outline and a pointer line: the flat view's knob
    // and any knob too small for the machined one.
    void drawPlainKnob (juce::Graphics&, juce::Point<float> centre, float diameter, float angle,
                        juce::Colour fill) const;
    // The value arc is lit from `neutral` (a proportion of the travel) to the position.
    void drawKnob (juce::Graphics&, juce::Point<float> centre, float size, float position, float neutral,
                   float startAngle, float endAngle) const;
    // The steel plate in the given lighting, whatever the window's.
    void paintSteelIn (juce::Graphics&, juce::Rectangle<float> area, float cornerRadius, bool day) const;
    void drawSteelPlate (juce::Graphics&, juce::Rectangle<float> area, float cornerRadius, bool day) const;
    // Texts on the metal get a halo: by day (engraved in dark ink on the
    // rendered metal, light ink in a dark halo on the flat plates).
    bool engraves() const noexcept;
    void drawCheckerChassis (juce::Graphics&, juce::Rectangle<int> area) const;
    void drawTread (juce::Graphics&, juce::Rectangle<float> area, float scale) const;

    std::unique_ptr<qlx::PlateCache> plateCache;
    bool plateCacheEnabled = true;
};
