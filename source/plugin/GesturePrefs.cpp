/*
 * Turns mouse gesture, drag and view preferences into key=value text and back, and keeps one
 * installed copy in memory for its callers. The first call to current() fills that copy from the
 * user file; load() takes defaults, overlays the lines it recognises, then brings numbers into
 * range and settles gestures that collide. storeInstalled() replaces the copy and writes it out
 * through toText(). An environment switch cuts the user file out of both directions, so
 * preferences then last only as long as the process.
 */
#include "plugin/GesturePrefs.h"

#include "presets/FileAccess.h"
#include "presets/PresetLibrary.h"

#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>

namespace qlx
{
namespace
{
constexpr const char* kFileName = "gestures.txt";
// The file holds fifteen short lines; far larger is not ours to read.
constexpr std::size_t kMaxFileBytes = 65536;

// In these three tables a word's position is its enum value, because load() casts the index
// straight to the enum and toText() indexes with the enum. Reordering a table or its enum alone
// would change the meaning of saved files.
const char* const kFineKeyWords[] = { "Shift", "AltOption", "CtrlCmd" };
const char* const kGestureWords[] = { "RightClick", "DoubleClick", "AltOptionClick", "CtrlCmdClick", "Unassigned" };
const char* const kMeterRangeWords[] = { "Default", "Wide", "Standard", "Normal", "Narrow", "Close" };

// Index of an exact match in a word table, or -1.
template <std::size_t N>
int wordIndex (const char* const (&words)[N], const juce::String& text)
{
    for (std::size_t i = 0; i < N; ++i)
        if (text == words[i])
            return (int) i;
    return -1;
}

// Reverse of wordIndex. A value outside the table gives the fallback's word, so the fallback
// itself must be a valid index.
template <std::size_t N>
const char* wordFor (const char* const (&words)[N], std::int32_t value, std::int32_t fallback)
{
    const auto index = value >= 0 && (std::size_t) value < N ? value : fallback;
    return words[(std::size_t) index];
}

// The whole text as one finite number with a decimal point, whatever locale
// the host has set; false for anything else, so that a garbled line leaves
// the field alone instead of reading as 0.
bool readNumber (const juce::String& text, double& number)
{
    const auto utf8 = text.toStdString();
    if (utf8.empty())
        return false;

    // The classic locale keeps the point as decimal sign: "1.5" reads as 1.5, while "1,5" stops at
    // the comma and is rejected by the end-of-text test below. The result is assigned only after
    // every test has passed.
    std::istringstream in (utf8);
    in.imbue (std::locale::classic());
    double value = 0.0;
    in >> value;
    if (in.fail() || in.peek() != std::char_traits<char>::eof() || ! std::isfinite (value))
        return false;

    number = value;
    return true;
}

// Each gesture removed here also gets its needs-choice flag. Flags are only ever set, so one read
// from the file survives later loads. With reset and value entry both AltOptionClick and AltOption
// as fine key, both end up Unassigned and flagged. Two Unassigned gestures are not a duplicate,
// hence the outer test.
void resolveClashes (GesturePrefs& prefs)
{
    // On loading, the fine key wins over a click gesture and reset wins over
    // value entry.
    if (prefs.reset != Gesture::Unassigned)
    {
        if (prefs.valueEntry == prefs.reset)
        {
            prefs.valueEntry = Gesture::Unassigned;
            prefs.valueEntryNeedsChoice = true;
        }
        if (GesturePrefs::clashes (prefs.reset, prefs.fineKey))
        {
            prefs.reset = Gesture::Unassigned;
            prefs.resetNeedsChoice = true;
        }
    }
    if (GesturePrefs::clashes (prefs.valueEntry, prefs.fineKey))
    {
        prefs.valueEntry = Gesture::Unassigned;
        prefs.valueEntryNeedsChoice = true;
    }
}

// Only 2, 4, 8 and 16 pass; others become 4 rather than the nearest step, so 15 gives 4.
std::int32_t normalisedFineAmount (std::int32_t amount) noexcept
{
    return amount == 2 || amount == 4 || amount == 8 || amount == 16 ? amount : 4;
}

std::int32_t normalisedFrameRate (std::int32_t rate) noexcept
{
    return rate == 30 || rate == 120 ? rate : 60;
}
} // namespace

// Unknown or empty text gives Wide, not the entry named Default, which is returned only for that
// exact word.
MeterRange meterRangeFrom (const juce::String& text)
{
    const int index = wordIndex (kMeterRangeWords, text);
    return index < 0 ? MeterRange::Wide : (MeterRange) index;
}

// Only the two modifier clicks can collide with a fine key; Shift collides with no gesture.
bool GesturePrefs::clashes (Gesture gesture, FineKey fineKey) noexcept
{
    return (gesture == Gesture::AltOptionClick && fineKey == FineKey::AltOption) ||
           (gesture == Gesture::CtrlCmdClick && fineKey == FineKey::CtrlCmd);
}

// The file is read once, on the first call. The reference is to the shared copy itself, so later
// edits to the file go unseen and storeInstalled() is visible through references already held.
GesturePrefs& GesturePrefs::current()
{
    static GesturePrefs installed = loadInstalled();
    return installed;
}

GesturePrefs GesturePrefs::loadInstalled()
{
    if (skipUserFile())
        return {};
    return load (userFile());
}

// Only the exact value "1" counts. The variable is read on each call, by loading and storing
// alike.
bool GesturePrefs::skipUserFile()
{
    const char* value = std::getenv ("QLX_SKIP_USER_DEFAULT");
    return value != nullptr && juce::String (value) == "1";
}

juce::File GesturePrefs::userFile()
{
    return PresetLibrary::applicationRoot().getChildFile (kFileName);
}

GesturePrefs GesturePrefs::load (const juce::File& file)
{
    // A regular file of a sensible size only; anything else, like a missing or
    // unreadable file, gives the defaults.
    GesturePrefs prefs;
    juce::MemoryBlock bytes;
    if (readRegularFile (file, kMaxFileBytes, bytes) != FileReadStatus::ok)
        return prefs;

    const auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        // The split is at the first equals sign. A line without one is a key with an empty value,
        // and unknown keys are ignored. When a key repeats, the later usable value wins.
        const int equals = line.indexOfChar ('=');
        const auto key = (equals < 0 ? line : line.substring (0, equals)).trim();
        const auto value = equals < 0 ? juce::String() : line.substring (equals + 1).trim();

        if (key == "fine_key")
        {
            // An unknown word keeps the value held so far, here and for the two gestures below.
            if (const int index = wordIndex (kFineKeyWords, value); index >= 0)
                prefs.fineKey = (FineKey) index;
        }
        else if (key == "fine_amount")
        {
            // Text that is no number reads as 0, which the normalising after the loop turns into
            // 4.
            prefs.fineAmount = value.getIntValue();
        }
        else if (key == "reset" || key == "value_entry")
        {
            if (const int index = wordIndex (kGestureWords, value); index >= 0)
                (key == "reset" ? prefs.reset : prefs.valueEntry) = (Gesture) index;
        }
        else if (key == "reset_toggle")
        {
            prefs.resetToggle = value == "1";
        }
        else if (key == "drag_sensitivity")
        {
            if (double number = 0.0; readNumber (value, number))
                prefs.dragSensitivity = (float) number;
        }
        else if (key == "reset_needs_choice")
        {
            prefs.resetNeedsChoice = value == "1";
        }
        else if (key == "value_entry_needs_choice")
        {
            prefs.valueEntryNeedsChoice = value == "1";
        }
        else if (key == "fine_key_needs_choice")
        {
            prefs.fineKeyNeedsChoice = value == "1";
        }
        else if (key == "reset_gain_match")
        {
            // Opposite rule to the other flags: anything except "0" means on, so a garbled value
            // leaves it on.
            prefs.resetGainMatch = value != "0";
        }
        else if (key == "view_mode")
        {
            prefs.viewMode = value == "Flat" ? ViewMode::Flat : ViewMode::Realism;
        }
        else if (key == "lighting")
        {
            prefs.lighting = value == "Day" ? Lighting::Day : Lighting::Dusk;
        }
        else if (key == "perspective")
        {
            // Limited to 0 to 12: "99" gives 12 and unreadable text gives 0.
            prefs.perspective = juce::jlimit (0, 12, value.getIntValue());
        }
        else if (key == "frame_rate")
        {
            prefs.frameRate = value.getIntValue();
        }
        else if (key == "meter_range")
        {
            prefs.meterRange = meterRangeFrom (value);
        }
    }

    prefs.fineAmount = normalisedFineAmount (prefs.fineAmount);
    prefs.frameRate = normalisedFrameRate (prefs.frameRate);
    prefs.dragSensitivity = juce::jlimit (0.5f, 4.0f, prefs.dragSensitivity);
    // Runs after the loop because the lines may come in any order, and a clash can be judged only
    // when the fine key and both gestures are known.
    resolveClashes (prefs);
    return prefs;
}

// Keys and words must match those load() compares against. Output holds only these keys, so
// unknown lines in an existing file disappear at the next save.
juce::String GesturePrefs::toText (const GesturePrefs& prefs)
{
    auto flag = [] (bool value) { return value ? "1" : "0"; };

    juce::String text;
    auto line = [&text] (const char* key, const juce::String& value) { text << key << "=" << value << "\n"; };

    line ("fine_key", wordFor (kFineKeyWords, (std::int32_t) prefs.fineKey, 0));
    line ("fine_amount", juce::String (prefs.fineAmount));
    line ("reset", wordFor (kGestureWords, (std::int32_t) prefs.reset, (std::int32_t) Gesture::Unassigned));
    line ("value_entry", wordFor (kGestureWords, (std::int32_t) prefs.valueEntry, (std::int32_t) Gesture::Unassigned));
    line ("reset_toggle", flag (prefs.resetToggle));
    // Two decimals are kept, so 1.234 is stored as 1.23.
    line ("drag_sensitivity", juce::String (prefs.dragSensitivity, 2));
    line ("reset_needs_choice", flag (prefs.resetNeedsChoice));
    line ("value_entry_needs_choice", flag (prefs.valueEntryNeedsChoice));
    line ("fine_key_needs_choice", flag (prefs.fineKeyNeedsChoice));
    line ("reset_gain_match", flag (prefs.resetGainMatch));
    line ("view_mode", prefs.viewMode == ViewMode::Flat ? "Flat" : "Realism");
    line ("lighting", prefs.lighting == Lighting::Day ? "Day" : "Dusk");
    line ("perspective", juce::String (juce::jlimit (0, 12, prefs.perspective)));
    line ("frame_rate", juce::String (normalisedFrameRate (prefs.frameRate)));
    line ("meter_range", wordFor (kMeterRangeWords, (std::int32_t) prefs.meterRange, (std::int32_t) MeterRange::Wide));
    return text;
}

bool GesturePrefs::save (const GesturePrefs& prefs, const juce::File& file)
{
    return PresetLibrary::writeAtomically (file, toText (prefs));
}

// Memory is updated first, so the new preferences apply in this process whether or not the file is
// written.
void GesturePrefs::storeInstalled (const GesturePrefs& prefs)
{
    current() = prefs;
    if (! skipUserFile())
        save (prefs, userFile());
}
} // namespace qlx
