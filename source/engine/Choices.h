#pragma once

// The modes and choices that parameters select, each enum beside the one table
// of its texts: the name a choice parameter stores and hosts show, the row of
// the editor's menu, and the short form of the status lines. Plain C++, so the
// engine takes the enums and the plug-in, the editor and the tools read the
// same names. The enumerators' order is the parameters' choice order: stored
// states and presets keep the index.

#include <array>
#include <cstddef>
#include <cstdint>

namespace qlx
{
// What the monitor outputs: the processed stereo, its mid or side alone, or
// the difference that the processing makes.
enum class MonitorMode : std::int32_t
{
    normal,
    mid,
    side,
    delta,
};

inline constexpr std::array<const char*, 4> kMonitorModeNames{ "Normal", "Mid", "Side", "Delta" };

// The four parallel bands, in the order of the controls record.
enum class BandKind : std::int32_t
{
    low,
    contour,
    mid,
    high,
};

struct BandKindText
{
    const char* idPrefix; // the band's parameter identifiers begin with it
    const char* word;     // the band's panel title and the start of its parameter names
};

inline constexpr std::array<BandKindText, 4> kBandKindTexts{
    { { "low.", "LOW" }, { "contour.", "CONTOUR" }, { "mid.", "MID" }, { "high.", "HIGH" } }
};

// Which loudness reading a gain match compares.
enum class GainMatchMode : std::int32_t
{
    integrated,
    shortTerm,
    momentary,
};

struct GainMatchModeText
{
    const char* choice; // parameter choice name
    const char* label;  // the mode in messages
};

inline constexpr std::array<GainMatchModeText, 3> kGainMatchModeTexts{
    { { "Integrated", "Integrated" }, { "ShortTerm", "Short-term" }, { "Momentary", "Momentary" } }
};

// The oversampling factor asked for: "Auto" picks one from the host rate.
enum class OversamplingFactor : std::int32_t
{
    automatic,
    x1,
    x2,
    x4,
    x8,
    x16,
};

// The choice name, the menu row and the status text alike.
inline constexpr std::array<const char*, 6> kOversamplingFactorNames{ "Auto", "1x", "2x", "4x", "8x", "16x" };

// The oversampling filters: an IIR half-band cascade or linear-phase FIR
// half-bands of three steepnesses.
enum class OversamplingFilter : std::int32_t
{
    minimumPhase,
    linearSmooth,
    linearStandard,
    linearSteep,
};

struct OversamplingFilterText
{
    const char* choice;      // parameter choice name
    const char* row;         // the menu's row
    const char* brief;       // after the factor in status texts: "4x Min"
    const char* attenuation; // the menu's note of its stop-band levels
};

inline constexpr std::array<OversamplingFilterText, 4> kOversamplingFilterTexts{ {
    { "MinimumPhase", "Minimum Phase", "Min", "IIR half-band" },
    { "LinearSmooth", "Linear Smooth", "Smooth", "up -60 dB, down -50 dB" },
    { "LinearStandard", "Linear Standard", "Standard", "up -90 dB, down -75 dB" },
    { "LinearSteep", "Linear Steep", "Steep", "up -120 dB, down -100 dB" },
} };

// The offline factor and filter choices put "UseRealtime" first, which keeps
// the realtime choice; offline index k + 1 is realtime choice k.
struct UseRealtimeText
{
    const char* choice;
    const char* row;
};

inline constexpr UseRealtimeText kUseRealtimeText{ "UseRealtime", "Use Realtime" };
inline constexpr int kOfflineChoiceOffset = 1;

// The enumerator at a choice index, clamped to the table.
template <typename Choice, std::size_t count>
constexpr Choice choiceAt (int index) noexcept
{
    const int last = static_cast<int> (count) - 1;
    return static_cast<Choice> (index < 0 ? 0 : (index > last ? last : index));
}

// The choice index of an enumerator, as a choice parameter holds it.
template <typename Choice>
constexpr int indexOf (Choice choice) noexcept
{
    return static_cast<int> (choice);
}

// Each table has a row for every enumerator, the last one included.
static_assert (kMonitorModeNames.size() == indexOf (MonitorMode::delta) + 1u);
static_assert (kBandKindTexts.size() == indexOf (BandKind::high) + 1u);
static_assert (kGainMatchModeTexts.size() == indexOf (GainMatchMode::momentary) + 1u);
static_assert (kOversamplingFactorNames.size() == indexOf (OversamplingFactor::x16) + 1u);
static_assert (kOversamplingFilterTexts.size() == indexOf (OversamplingFilter::linearSteep) + 1u);

constexpr MonitorMode monitorModeAt (int index) noexcept
{
    return choiceAt<MonitorMode, kMonitorModeNames.size()> (index);
}
constexpr GainMatchMode gainMatchModeAt (int index) noexcept
{
    return choiceAt<GainMatchMode, kGainMatchModeTexts.size()> (index);
}
constexpr OversamplingFactor oversamplingFactorAt (int index) noexcept
{
    return choiceAt<OversamplingFactor, kOversamplingFactorNames.size()> (index);
}
constexpr OversamplingFilter oversamplingFilterAt (int index) noexcept
{
    return choiceAt<OversamplingFilter, kOversamplingFilterTexts.size()> (index);
}

constexpr const char* nameOf (OversamplingFactor factor) noexcept
{
    return kOversamplingFactorNames[static_cast<std::size_t> (factor)];
}
constexpr const OversamplingFilterText& textOf (OversamplingFilter filter) noexcept
{
    return kOversamplingFilterTexts[static_cast<std::size_t> (filter)];
}
constexpr const GainMatchModeText& textOf (GainMatchMode mode) noexcept
{
    return kGainMatchModeTexts[static_cast<std::size_t> (mode)];
}
} // namespace qlx
