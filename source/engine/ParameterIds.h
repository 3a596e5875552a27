#pragma once

// The parameter identifiers, shared by everything that stores or reads
// parameter values (the processor, presets, tools). Plain C++: no framework.

#include <array>
#include <cstddef>
#include <string_view>

namespace qlx
{
// The 47 parameter identifiers in creation order. Frozen: stored states,
// presets and hosts address parameters by these strings and this order.
inline constexpr std::array<const char*, 47> kParameterIds{
    "global.bypass",
    "input.gain_db",
    "input.transformer_pct",
    "low.amount",
    "low.boost",
    "low.freq_hz",
    "low.bandwidth",
    "low.ms_pct",
    "low.offset_oct",
    "contour.amount",
    "contour.freq_hz",
    "contour.bandwidth",
    "contour.ms_pct",
    "contour.offset_oct",
    "mid.amount",
    "mid.boost",
    "mid.freq_hz",
    "mid.bandwidth",
    "mid.ms_pct",
    "mid.offset_oct",
    "high.amount",
    "high.boost",
    "high.freq_hz",
    "high.bandwidth",
    "high.ms_pct",
    "high.offset_oct",
    "hpf.position",
    "hpf.steep",
    "lpf.position",
    "lpf.steep",
    "drive.amount_pct",
    "drive.focus_pct",
    "output.gain_db",
    "variation.channel",
    "variation.amount_pct",
    "variation.mode",
    "stereo.mono_position",
    "stereo.width_pct",
    "monitor.mode",
    "meter.vu_source",
    "gain_match.correction_db",
    "gain_match.mode",
    "quality.factor",
    "quality.filter",
    "quality.offline_factor",
    "quality.offline_filter",
    "curve.tilt",
};

// The identifiers that make up a sound: everything but switching, listening,
// metering and quality settings.
inline constexpr std::array<const char*, 39> kTonalIds{
    "input.gain_db",      "input.transformer_pct",
    "low.amount",         "low.boost",
    "low.freq_hz",        "low.bandwidth",
    "low.ms_pct",         "low.offset_oct",
    "contour.amount",     "contour.freq_hz",
    "contour.bandwidth",  "contour.ms_pct",
    "contour.offset_oct", "mid.amount",
    "mid.boost",          "mid.freq_hz",
    "mid.bandwidth",      "mid.ms_pct",
    "mid.offset_oct",     "high.amount",
    "high.boost",         "high.freq_hz",
    "high.bandwidth",     "high.ms_pct",
    "high.offset_oct",    "hpf.position",
    "hpf.steep",          "lpf.position",
    "lpf.steep",          "drive.amount_pct",
    "drive.focus_pct",    "output.gain_db",
    "variation.channel",  "variation.amount_pct",
    "variation.mode",     "stereo.mono_position",
    "stereo.width_pct",   "gain_match.correction_db",
    "curve.tilt",
};

// Index of an identifier in kParameterIds, or -1. Usable at compile time.
constexpr int parameterIndex (std::string_view id) noexcept
{
    for (std::size_t i = 0; i < kParameterIds.size(); ++i)
        if (id == kParameterIds[i])
            return static_cast<int> (i);
    return -1;
}

// The index of an identifier that the code names, checked when it is built:
// ParameterSlot<parameterIndex ("low.amount")>::value. A misspelt or removed
// identifier stops the build instead of reading another parameter.
template <int index>
struct ParameterSlot
{
    static_assert (index >= 0, "the identifier is not in kParameterIds");
    static constexpr std::size_t value = static_cast<std::size_t> (index);
};
} // namespace qlx
