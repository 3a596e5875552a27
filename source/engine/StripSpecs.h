#pragma once

// The parameters of the strip under the display: the channel variation, the
// stereo controls and the tilt.

#include "engine/ParameterSpec.h"

namespace qlx
{
inline constexpr int kFirstChannel = 1;
inline constexpr int kLastChannel = 20;
inline constexpr std::array<const char*, 2> kVariationModeNames{ "Analog", "Digital" };

inline constexpr ParameterSpec kChannelSpec =
    declared::wholeNumber ("variation.channel", "CHANNEL", kFirstChannel, kLastChannel, kFirstChannel);
inline constexpr ParameterSpec kVariationSpec =
    declared::percent ("variation.amount_pct", "VARIATION", 0.0, 100.0, 100.0);
inline constexpr ParameterSpec kVariationModeSpec =
    declared::choice ("variation.mode", "VARIATION MODE", choiceNames<kVariationModeNames>(), 0);
inline constexpr ParameterSpec kMonoSpec = declared::position ("stereo.mono_position", "MONO", 0.0, true);
inline constexpr ParameterSpec kWidthSpec = declared::percent ("stereo.width_pct", "WIDTH", -100.0, 100.0, 0.0);
inline constexpr ParameterSpec kTiltSpec = declared::decibels ("curve.tilt", "TILT", -6.0, 6.0, 0.0);

// As hosts list them: the tilt came last, after the quality settings.
inline constexpr std::array<const ParameterSpec*, 5> kStripSection{ &kChannelSpec, &kVariationSpec, &kVariationModeSpec,
                                                                    &kMonoSpec, &kWidthSpec };
inline constexpr std::array<const ParameterSpec*, 1> kTiltSection{ &kTiltSpec };
} // namespace qlx
