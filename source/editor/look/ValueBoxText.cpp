/*
 * Finds one text height that a group of sliders can share, by measuring the widest text of each
 * slider and letting the tightest box decide. The widest text and the height are both kept in the
 * sliders' own properties, so fittedHeight only looks one up.
 */
#include "editor/look/ValueBoxText.h"

#include "editor/Fonts.h"

namespace qlx::valuebox
{
namespace
{
const juce::Identifier kLongest{ "valueBoxLongest" };
const juce::Identifier kHeight{ "valueBoxHeight" };
constexpr float kBoxText = 12.0f;
constexpr int kSamples = 400;

const juce::Label* textBoxOf (const juce::Slider& knob)
{
    for (auto* child : knob.getChildren())
        if (auto* label = dynamic_cast<const juce::Label*> (child))
            return label;
    return nullptr;
}
} // namespace

juce::String longestText (juce::Slider& knob)
{
    auto& properties = knob.getProperties();
    if (properties.contains (kLongest))
        return properties[kLongest].toString();
    const auto font = makeFont (kBoxText);
    juce::String widest;
    float widestWidth = -1.0f;
    for (int i = 0; i <= kSamples; ++i)
    {
        // Steps evenly along the slider's travel, not its value, so a skewed range is sampled as
        // the knob turns. Both ends are included.
        const auto text = knob.getTextFromValue (knob.proportionOfLengthToValue ((double) i / kSamples));
        if (const float width = textWidth (font, text); width > widestWidth)
        {
            widest = text;
            widestWidth = width;
        }
    }
    properties.set (kLongest, widest);
    return widest;
}

void fitKind (const std::vector<juce::Slider*>& knobs)
{
    // Only shrinks from here: a group without visible boxes keeps 12.
    float height = kBoxText;
    for (auto* knob : knobs)
        if (const auto* box = textBoxOf (*knob); box != nullptr && box->isVisible())
        {
            const auto area = box->getBorderSize().subtractedFrom (box->getLocalBounds());
            height = juce::jmin (height, fittingHeight (longestText (*knob), (float) area.getWidth(),
                                                        juce::jmin (kBoxText, (float) area.getHeight())));
        }
    // Needs a second pass, because the last box may still lower the height.
    for (auto* knob : knobs)
        knob->getProperties().set (kHeight, height);
}

float fittedHeight (const juce::Slider& knob)
{
    const auto& properties = knob.getProperties();
    return properties.contains (kHeight) ? (float) properties[kHeight] : -1.0f;
}
} // namespace qlx::valuebox
