#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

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

// Index of an identifier in kParameterIds, or -1.
int parameterIndex (const char* id) noexcept;

// Frequency of a high-pass style position (also used by mono-below): 20 Hz at
// 0.02 up to 250 Hz at 1. Below 0.02 the stage is off.
double highPassPositionHz (double position) noexcept;

// Frequency of a low-pass position: 700 Hz at 0 up to 20 kHz at 0.98. Above
// 0.98 the stage is off.
double lowPassPositionHz (double position) noexcept;

// Text typed into a position parameter back to its position.
float positionFromText (const juce::String& text, bool highPass);

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace qlx
