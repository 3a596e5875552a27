#pragma once

// The numbers of a preset's "parameters" object, written and read with the C++
// library's locale-free conversions instead of the framework's JSON, which
// writes some doubles in a form it reads back a unit in the last place off
// (and misreads others), so that a preset saved and loaded gives back the
// same bits. The framework still parses and writes the document's structure.
#include "engine/ParameterIds.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qlx
{
// The shortest text that reads back as exactly `value`; a whole number keeps
// ".0" after it (36 is "36.0"), as every preset value is written as a
// floating-point number. Empty for infinities and NaN, which have no form.
std::string presetNumberText (double value);

enum class PresetNumberStatus
{
    ok,
    nonFinite, // beyond the largest double
    malformed, // not a number the preset format knows
};

// Reads one number text as the framework's JSON reader delimits it: an
// optional "-", then digits with an optional fraction and exponent. A value
// too small for a double reads as a zero of its sign.
PresetNumberStatus readPresetNumber (std::string_view text, double& value);

// For every parameter identifier, the text of the number the "parameters"
// object gives it, as the framework's reader keeps members: the last
// "parameters" member and the last occurrence of a key count. No text where
// the value is not a number. Nothing when the text is not an object the
// framework's reader would accept.
using ParameterNumberTexts = std::array<std::string, kParameterIds.size()>;
std::optional<ParameterNumberTexts> parameterNumberTexts (const juce::String& text);

// Puts the number texts, written as quoted strings by the framework's writer
// in place of the numbers, back as plain numbers in the "parameters" object,
// the document's last member.
juce::String unquoteParameterNumbers (const juce::String& written, const ParameterNumberTexts& texts);
} // namespace qlx
