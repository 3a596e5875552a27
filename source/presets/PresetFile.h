#pragma once

#include "engine/ParameterIds.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

namespace qlx
{
// The product's own identity, carried by every preset text and every stored
// plug-in state. Never change it: it is what tells our data from anyone else's.
inline constexpr const char* kProductIdentifier = "com.quorlax.dovrane";

// The identity header that goes with the values. Files and states written by
// the prototype voicing carry "prototype_v1" and are read like current ones.
inline constexpr const char* kSchema = "1";
inline constexpr const char* kRouting = "v1";
inline constexpr const char* kVoicing = "dovrane_rev4_v1";
inline constexpr const char* kPrototypeVoicing = "prototype_v1";
inline constexpr const char* kVariationBank = "v1";

// True when schema, routing, voicing and variation bank form one of the
// combinations this build reads (exact, case-sensitive).
bool isAcceptedIdentity (const juce::String& schema, const juce::String& routing, const juce::String& voicing,
                         const juce::String& variationBank);

// Largest preset text or file that is read at all, in UTF-8 bytes.
inline constexpr std::size_t kMaxPresetBytes = 262144;

enum class PresetStatus
{
    ok = 0,
    empty = 1,
    tooLarge = 2,
    malformed = 3,
    otherProduct = 4,
    incompatible = 5,
    nonFinite = 6,
    // Found when a read preset is applied: a value outside its parameter's
    // range or between its steps.
    outOfRange = 7,
};

// The reason in words, for messages: lower case, no full stop. A new status
// goes last, with its words added to describe's table.
juce::String describe (PresetStatus status);

// A parsed preset: plain parameter values (dB, Hz, percent, choice index),
// indexed like kParameterIds. Only entries whose `present` flag is set mean
// anything.
struct PresetDocument
{
    juce::String name{ "Untitled" };
    juce::String group;
    std::array<bool, kParameterIds.size()> present{};
    std::array<double, kParameterIds.size()> values{};
};

// Whenever status is not ok, document is the default document.
struct PresetReadResult
{
    PresetStatus status = PresetStatus::malformed;
    PresetDocument document;
};

// One-line JSON text with the identity header, name, group and the present
// values in table order, every value written as a floating-point number.
juce::String writePreset (const PresetDocument& document);

// Reads a preset text with every check; values are not range-checked here.
PresetReadResult readPreset (const juce::String& text);

// Reads a preset file; a missing file is `empty`, an oversized one is
// refused without being read.
PresetReadResult readPresetFile (const juce::File& file);
} // namespace qlx
