#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qlx
{
// The texts of the latching keys, one font size per row of keys.
//
// A key may carry, in its component properties: the longest text it shows
// (for keys whose text changes, so that the row's size holds still while it
// changes), a short label (a letter or sign, for small windows; the full
// name stays its accessible title and tooltip), and whether a text too long
// is shortened with an ellipsis (a preset's name). fitKeyRow then gives all
// keys of a row one text height; the look draws each key's full text at
// that height where it fits, else its short label, else nothing.
namespace keytext
{
void setLongestText (juce::TextButton& key, const juce::String& text);
void setShortLabel (juce::TextButton& key, const juce::String& text);
void setShortenable (juce::TextButton& key);

// The height each key of the row is drawn at: the largest at which every
// key shows its longest text whole, or its short label where only that
// keeps a key at its full height. Call after the keys have their bounds.
void fitKeyRow (const std::vector<juce::TextButton*>& keys);

// The area a key's text is drawn into: at least 2 pixels in from every edge.
juce::Rectangle<int> textArea (const juce::TextButton& key);

// The height a key's text alone would be drawn at, before any row.
float ownHeight (const juce::TextButton& key, const juce::String& text);

// What the key shows and at what height (0 and empty: nothing).
struct Shown
{
    juce::String text;
    float height = 0.0f;
};
Shown shownText (const juce::TextButton& key);
} // namespace keytext
} // namespace qlx
