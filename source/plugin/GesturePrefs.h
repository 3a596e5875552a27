#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace qlx
{
// The modifier that makes a knob drag fine.
enum class FineKey : std::int32_t
{
    Shift = 0,
    AltOption = 1,
    CtrlCmd = 2,
};

// A mouse gesture that can be bound to a knob action.
enum class Gesture : std::int32_t
{
    RightClick = 0,
    DoubleClick = 1,
    AltOptionClick = 2,
    CtrlCmdClick = 3,
    Unassigned = 4,
};

enum class ViewMode : std::int32_t
{
    Realism = 0,
    Flat = 1,
};

enum class Lighting : std::int32_t
{
    Dusk = 0,
    Day = 1,
};

// Floor and ceiling of the meter pairs; Default draws like Wide.
enum class MeterRange : std::int32_t
{
    Default = 0,
    Wide = 1,
    Standard = 2,
    Normal = 3,
    Narrow = 4,
    Close = 5,
};

// Per-user preferences for how the knobs react and how the window is drawn,
// kept in one copy for every instance in the process and stored in
// "gestures.txt" beside the preset folders. Message thread.
struct GesturePrefs
{
    FineKey fineKey = FineKey::Shift;
    std::int32_t fineAmount = 4; // 2, 4, 8 or 16 times finer
    Gesture reset = Gesture::CtrlCmdClick;
    Gesture valueEntry = Gesture::DoubleClick;
    bool resetToggle = true;
    float dragSensitivity = 1.0f; // 0.5 (faster) .. 4 (more precise)
    bool resetNeedsChoice = false;
    bool valueEntryNeedsChoice = false;
    bool fineKeyNeedsChoice = false;
    bool resetGainMatch = true;
    ViewMode viewMode = ViewMode::Realism;
    Lighting lighting = Lighting::Dusk;
    std::int32_t perspective = 0; // 0..12
    std::int32_t frameRate = 60;  // 30, 60 or 120
    MeterRange meterRange = MeterRange::Wide;

    // The installed copy, read from the user's file on first use.
    static GesturePrefs& current();

    // The defaults when skipUserFile(), else the user's file.
    static GesturePrefs loadInstalled();

    // True when QLX_SKIP_USER_DEFAULT is exactly "1": the user's file is then
    // neither read nor written, new instances skip the stored default preset
    // and the preset menu leaves the factory files alone.
    static bool skipUserFile();

    // "gestures.txt" in the application root.
    static juce::File userFile();

    // Reads a preferences file; malformed lines and unknown keys are ignored,
    // values are normalised and clashing gestures resolved.
    static GesturePrefs load (const juce::File& file);

    // The file text of a record: one "key=value" line per field.
    static juce::String toText (const GesturePrefs& prefs);

    static bool save (const GesturePrefs& prefs, const juce::File& file);

    // Replaces the installed copy and, unless skipUserFile(), saves it.
    static void storeInstalled (const GesturePrefs& prefs);

    // True when the click gesture needs the modifier that makes drags fine.
    static bool clashes (Gesture gesture, FineKey fineKey) noexcept;
};

// "Default", "Standard", "Normal", "Narrow" and "Close" by their names; every
// other text is Wide.
MeterRange meterRangeFrom (const juce::String& text);
} // namespace qlx
