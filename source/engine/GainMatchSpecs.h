#pragma once

// The parameters of gain match: the correction it sets (part of a sound) and
// the loudness measurement it compares.

#include "engine/Choices.h"
#include "engine/ParameterSpec.h"

namespace qlx
{
inline constexpr ParameterSpec kCorrectionSpec =
    declared::decibels ("gain_match.correction_db", "GAIN MATCH CORRECTION", -20.0, 20.0, 0.0);
inline constexpr ParameterSpec kGainMatchModeSpec = declared::fixedSetting (
    declared::choice ("gain_match.mode", "GAIN MATCH MEASUREMENT", choiceRowNames<kGainMatchModeTexts>(), 0));

inline constexpr std::array<const ParameterSpec*, 2> kGainMatchSection{ &kCorrectionSpec, &kGainMatchModeSpec };
} // namespace qlx
