#include "editor/look/KeyText.h"

#include "editor/Fonts.h"

namespace qlx::keytext
{
namespace
{
const juce::Identifier kLongest{ "keyLongestText" };
const juce::Identifier kShort{ "keyShortLabel" };
const juce::Identifier kShortenable{ "keyShortenable" };
const juce::Identifier kRowHeight{ "keyRowHeight" };
constexpr int kSmallKey = 16;

// The tallest text a key holds: a pixel below its text area's height, as
// glyphs reach a little past their font's height; on a small key (under 16
// pixels), whose text area already keeps clear of the outline and the
// highlight line, the whole of it.
float tallestText (const juce::TextButton& key)
{
    return (float) textArea (key).getHeight() - (key.getHeight() < kSmallKey ? 0.0f : 1.0f);
}

float preferredHeight (const juce::TextButton& key)
{
    // 13 on the largest keys, 42 % of the key's height below, but no smaller
    // than 10 where the key is tall enough.
    const float h = (float) key.getHeight();
    return juce::jmin (13.0f, tallestText (key), juce::jmax (0.42f * h, juce::jmin (10.0f, 0.7f * h)));
}

bool fitsAt (const juce::String& text, float width, float height)
{
    return height >= kSmallestText && textWidth (makeFont (height), text) <= width;
}

// The text cut short with an ellipsis to fit a width, or empty.
juce::String withEllipsis (const juce::String& text, float width, float height)
{
    const auto font = makeFont (height);
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    for (int length = text.length() - 1; length > 0; --length)
    {
        auto cut = text.substring (0, length).trimEnd() + ellipsis;
        if (textWidth (font, cut) <= width)
            return cut;
    }
    return {};
}

juce::String longestText (const juce::TextButton& key)
{
    const auto& properties = key.getProperties();
    return properties.contains (kLongest) ? properties[kLongest].toString() : key.getButtonText();
}
} // namespace

void setLongestText (juce::TextButton& key, const juce::String& text)
{
    key.getProperties().set (kLongest, text);
}

void setShortLabel (juce::TextButton& key, const juce::String& text)
{
    key.getProperties().set (kShort, text);
}

void setShortenable (juce::TextButton& key)
{
    key.getProperties().set (kShortenable, true);
}

juce::Rectangle<int> textArea (const juce::TextButton& key)
{
    // At least 2 pixels in from the sides, so that on the smallest keys the
    // text stays off the key's outline, and 2 from the top and bottom; a
    // small key keeps 3 at the top, below its outline and highlight line,
    // and 1 at the bottom, where the descent leaves room.
    const auto bounds = key.getLocalBounds();
    const int dx = juce::jmax (2, juce::jmin (4, bounds.getWidth() / 8));
    if (bounds.getHeight() < kSmallKey)
        return bounds.reduced (dx, 0).withTrimmedTop (3).withTrimmedBottom (1);
    return bounds.reduced (dx, 2);
}

float ownHeight (const juce::TextButton& key, const juce::String& text)
{
    return fittingHeight (text, (float) textArea (key).getWidth(), preferredHeight (key));
}

void fitKeyRow (const std::vector<juce::TextButton*>& keys)
{
    float row = 13.0f;
    for (auto* key : keys)
    {
        const float preferred = preferredHeight (*key);
        if (preferred < kSmallestText)
            continue; // no text fits this key at all
        const auto& properties = key->getProperties();
        // A shortenable text fits at any height; its length does not set the row's size.
        const float full = properties[kShortenable] ? preferred : ownHeight (*key, longestText (*key));
        const float shortLabel = properties.contains (kShort) ? ownHeight (*key, properties[kShort].toString()) : 0.0f;
        // The full name wherever it is readable, else the short label.
        const float candidate = full > 0.0f ? full : shortLabel;
        if (candidate > 0.0f)
            row = juce::jmin (row, candidate);
    }
    for (auto* key : keys)
        key->getProperties().set (kRowHeight, row);
}

Shown shownText (const juce::TextButton& key)
{
    const auto& properties = key.getProperties();
    const auto& text = key.getButtonText();
    if (text.isEmpty())
        return {};
    const float width = (float) textArea (key).getWidth();
    const float maximum = tallestText (key);
    if (! properties.contains (kRowHeight))
    {
        // Outside any row (menus, panels drawn at a fixed size): the text's own height.
        const float own = ownHeight (key, text);
        return own > 0.0f ? Shown{ text, own } : Shown{};
    }
    const float height = juce::jmin ((float) properties[kRowHeight], maximum);
    if (fitsAt (text, width, height))
        return { text, height };
    if (properties[kShortenable] && height >= kSmallestText)
        if (auto cut = withEllipsis (text, width, height); cut.isNotEmpty())
            return { cut, height };
    if (properties.contains (kShort))
        if (const auto label = properties[kShort].toString(); fitsAt (label, width, height))
            return { label, height };
    return {};
}
} // namespace qlx::keytext
