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
    spec::wholeNumber ("variation.channel", "CHANNEL", kFirstChannel, kLastChannel, kFirstChannel);
inline constexpr ParameterSpec kVariationSpec = spec::percent ("variation.amount_pct", "VARIATION", 0.0, 100.0, 100.0);
inline constexpr ParameterSpec kVariationModeSpec =
    spec::choice ("variation.mode", "VARIATION MODE", choiceNames<kVariationModeNames>(), 0);
inline constexpr ParameterSpec kMonoSpec = spec::position ("stereo.mono_position", "MONO", 0.0, true);
inline constexpr ParameterSpec kWidthSpec = spec::percent ("stereo.width_pct", "WIDTH", -100.0, 100.0, 0.0);
inline constexpr ParameterSpec kTiltSpec = spec::decibels ("curve.tilt", "TILT", -6.0, 6.0, 0.0);

// As hosts list them: the tilt came last, after the quality settings.
inline constexpr std::array<const ParameterSpec*, 5> kStripSection{ &kChannelSpec, &kVariationSpec, &kVariationModeSpec,
                                                                    &kMonoSpec, &kWidthSpec };
inline constexpr std::array<const ParameterSpec*, 1> kTiltSection{ &kTiltSpec };
} // namespace qlx
