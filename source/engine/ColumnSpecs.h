#pragma once

// The parameters of the two columns at the window's sides: the input column
// (input gain, transformer, high-pass filter) and the output column (drive,
// output gain, low-pass filter).

#include "engine/ParameterSpec.h"

namespace qlx
{
inline constexpr std::array<const char*, 2> kSlopeNames{ "Smooth", "Steep" };

inline constexpr ParameterSpec kInputGainSpec = declared::decibels ("input.gain_db", "INPUT", -24.0, 12.0, 0.0);
inline constexpr ParameterSpec kTransformerSpec =
    declared::percent ("input.transformer_pct", "XFORMER", 0.0, 100.0, 0.0);

inline constexpr ParameterSpec kHighPassSpec = declared::position ("hpf.position", "HPF", 0.0, true);
inline constexpr ParameterSpec kHighPassSteepSpec =
    declared::choice ("hpf.steep", "HPF SLOPE", choiceNames<kSlopeNames>(), 0, TextRule::slopeChoice);
inline constexpr ParameterSpec kLowPassSpec = declared::position ("lpf.position", "LPF", 1.0, false);
inline constexpr ParameterSpec kLowPassSteepSpec =
    declared::choice ("lpf.steep", "LPF SLOPE", choiceNames<kSlopeNames>(), 0, TextRule::slopeChoice);

inline constexpr ParameterSpec kDriveSpec = declared::percent ("drive.amount_pct", "DRIVE", 0.0, 100.0, 25.0);
inline constexpr ParameterSpec kFocusSpec = declared::percent ("drive.focus_pct", "FOCUS", -100.0, 100.0, 50.0);
inline constexpr ParameterSpec kOutputGainSpec = declared::decibels ("output.gain_db", "OUTPUT", -24.0, 12.0, 0.0);

// The knobs of each column from top to bottom, and its filter's slope.
inline constexpr std::array<const ParameterSpec*, 3> kInputColumnKnobs{ &kInputGainSpec, &kTransformerSpec,
                                                                        &kHighPassSpec };
inline constexpr std::array<const ParameterSpec*, 4> kOutputColumnKnobs{ &kDriveSpec, &kFocusSpec, &kOutputGainSpec,
                                                                         &kLowPassSpec };

// As hosts list them: input, then (after the bands) the filters, then drive
// and output.
inline constexpr std::array<const ParameterSpec*, 2> kInputSection{ &kInputGainSpec, &kTransformerSpec };
inline constexpr std::array<const ParameterSpec*, 4> kFilterSection{ &kHighPassSpec, &kHighPassSteepSpec, &kLowPassSpec,
                                                                     &kLowPassSteepSpec };
inline constexpr std::array<const ParameterSpec*, 3> kOutputSection{ &kDriveSpec, &kFocusSpec, &kOutputGainSpec };
} // namespace qlx
