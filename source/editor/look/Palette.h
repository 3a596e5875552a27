#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's colours, declared once beside the look and feel. Components
// take their colours from here (or from the look's colour ids) rather than
// declaring their own, so that a change of ink reaches every place it is
// drawn. Colours that belong to one drawing alone (the stops of a metal
// gradient, a needle) stay in that drawing.
namespace qlx::palette
{
// The dark chassis behind the plates.
inline const juce::Colour chassis{ 0xff14181c };
// The dark teal of screens and text entries, and of a plate drawn without
// the rack look.
inline const juce::Colour screen{ 0xff0c3c44 };
// The light blue edge of keys, boxes and plates.
inline const juce::Colour outline{ 0xff9fd4ea };
// The keyboard focus ring, the mid signal and the meters' lower segments.
inline const juce::Colour focus{ 0xff3ee0d0 };
// Latched keys, highlighted rows, the side signal and notes.
inline const juce::Colour amber{ 0xffe6a23c };
// The face of an unlatched key.
inline const juce::Colour buttonFace{ 0xff2a3136 };

// Text on the keys and in boxes.
inline const juce::Colour ink{ 0xfff4f7fb };
// Titles, names and read-outs, a shade brighter.
inline const juce::Colour brightInk{ 0xfff7fbff };
// Text on amber.
inline const juce::Colour textOnAmber{ 0xff1a1204 };
// Ranges, scales and help lines, quieter than the names they belong to, yet
// 4.5:1 against the brightest part of the dusk steel.
inline const juce::Colour quietInk{ 0xffb0c0c8 };
// Meter read-outs and the overall response curve.
inline const juce::Colour softInk{ 0xffd7dee3 };
// Rows that cannot be chosen.
inline const juce::Colour disabledInk{ 0xff6d787f };
} // namespace qlx::palette
