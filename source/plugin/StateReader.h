#pragma once

// The reader of the plug-in state a host hands back: every check a block must
// pass before anything of it is used, and the reason it was refused.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace qlx
{
// The snapshot slots A to E that every state carries.
inline constexpr int kSnapshotCount = 5;

// A saved state is about 20 kB; nothing valid comes near this.
inline constexpr int kMaxStateBytes = 1 << 20;

// The element names of a state: the root, the parameter tree (the framework's
// own tag) and each slot; and the root's attribute with the name of the
// preset the sound came from, optional when reading.
inline constexpr const char* kStateTag = "QuorlaxDovrane";
inline constexpr const char* kParametersTag = "PARAMETERS";
inline constexpr const char* kSnapshotType = "Snapshot";
inline constexpr const char* kPresetNameAttribute = "presetName";

// Why a state block was refused: one value per check, in the order the checks
// run. `ok` when it was taken.
enum class StateStatus
{
    ok,
    noData,                  // no bytes, or fewer than the framing takes
    tooLarge,                // more bytes than any state of ours holds
    notFramed,               // not the framing of a binary XML block
    malformedUtf8,           // the text is not well-formed UTF-8
    unsafeShape,             // a text shape no state has: a document type, deep nesting, stray text
    notXml,                  // the XML reader found no document
    wrongRoot,               // the root element is not ours (compared exactly)
    otherProduct,            // the product identifier is another one, or missing
    incompatible,            // schema, routing, voicing or variation bank this build does not read
    attributeMissing,        // a required attribute of the root is absent
    attributeNotNumber,      // ... is not a plain decimal number
    attributeNotFinite,      // ... overflows to infinity
    attributeOutOfRange,     // ... is not one of the values it may take
    parameterTreeMissing,    // no parameter tree, or one of another type
    parameterCount,          // not one element for each parameter
    parameterMissing,        // no element for a parameter identifier
    parameterWrongType,      // the element for a parameter has another tag
    parameterWithoutValue,   // the element for a parameter has no value
    parameterNotNumber,      // a parameter's value is not a plain decimal number
    parameterNotFinite,      // ... overflows to infinity
    parameterOutOfRange,     // ... lies outside the parameter's range
    parameterOffStep,        // ... lies between the steps of a choice or an integer
    snapshotCount,           // not exactly one snapshot element per slot
    snapshotMalformed,       // a snapshot does not hold exactly the tonal values
    snapshotValueNotNumber,  // a snapshot value is not a plain decimal number
    snapshotValueNotFinite,  // ... overflows to infinity
    snapshotValueOutOfRange, // ... lies outside 0 to 1
};

struct StateReadResult
{
    StateStatus status = StateStatus::ok;
    // What the failed check looked at, where it looked at one thing: the
    // attribute's name, the parameter's or tonal value's identifier, the
    // root's tag, or how many elements were found where a count is wrong.
    juce::String detail;
    // The snapshot slot (0 for A) the failed check looked at; -1 for checks
    // outside the snapshots.
    int slot = -1;

    bool accepted() const noexcept { return status == StateStatus::ok; }
};

// The reason in words, for messages: lower case, no full stop. A new status
// goes last, with its words added to describe's table.
juce::String describe (StateStatus status);
// The reason with the detail and the slot it concerns.
juce::String describe (const StateReadResult& result);

// Everything a state block carries, once every check has passed.
struct StoredState
{
    // A copy of the stored parameter tree whose every "value" is the number
    // that was checked, ready to replace the live tree.
    juce::ValueTree parameters;
    // The slots in order, each with the 39 tonal values as numbers in table order.
    std::array<juce::ValueTree, kSnapshotCount> snapshots;
    int activeSnapshot = 0;
    bool displayOpen = true;
    bool twinVuOpen = false;
    bool analysisSpectrum = false;
    float zoom = 100.0f;
    float vuCalibration = -18.0f;
    // States saved before the name was stored carry none.
    bool hasPresetName = false;
    juce::String presetName;
};

// Reads a block as getStateInformation writes it (copyXmlToBinary framing),
// checked against the live parameters. `stored` is filled only when the
// result is ok. Message thread or the host's own state thread: nothing here
// touches the processor.
StateReadResult readState (const void* data, int sizeInBytes, const juce::AudioProcessorValueTreeState& parameters,
                           StoredState& stored);

// Why a stored plain value does not fit its parameter: parameterNotFinite,
// parameterOutOfRange (which includes anything beyond a 32-bit float) or
// parameterOffStep; ok when it lies in the range and, for choices and
// integers, on a step.
StateStatus checkStoredParameter (const juce::RangedAudioParameter& parameter, double value);
} // namespace qlx
