#pragma once

// The oversampling settings for playback and for offline renders. Each
// changes the latency, so hosts do not automate them.

#include "engine/ParameterSpec.h"

namespace qlx
{
inline constexpr std::array<const char*, 6> kFactorNames{ "Auto", "1x", "2x", "4x", "8x", "16x" };
inline constexpr std::array<const char*, 4> kFilterNames{ "MinimumPhase", "LinearSmooth", "LinearStandard",
                                                          "LinearSteep" };
// Offline, the first choice follows the playback setting; the others are the
// playback choices shifted by one.
inline constexpr std::array<const char*, 7> kOfflineFactorNames{ "UseRealtime", "Auto", "1x", "2x", "4x", "8x", "16x" };
inline constexpr std::array<const char*, 5> kOfflineFilterNames{ "UseRealtime", "MinimumPhase", "LinearSmooth",
                                                                 "LinearStandard", "LinearSteep" };

inline constexpr ParameterSpec kFactorSpec =
    spec::fixedSetting (spec::choice ("quality.factor", "OVERSAMPLING", choiceNames<kFactorNames>(), 0));
inline constexpr ParameterSpec kFilterSpec =
    spec::fixedSetting (spec::choice ("quality.filter", "OVERSAMPLING FILTER", choiceNames<kFilterNames>(), 0));
inline constexpr ParameterSpec kOfflineFactorSpec = spec::fixedSetting (
    spec::choice ("quality.offline_factor", "OFFLINE OVERSAMPLING", choiceNames<kOfflineFactorNames>(), 0));
inline constexpr ParameterSpec kOfflineFilterSpec = spec::fixedSetting (
    spec::choice ("quality.offline_filter", "OFFLINE FILTER", choiceNames<kOfflineFilterNames>(), 0));

inline constexpr std::array<const ParameterSpec*, 4> kQualitySection{ &kFactorSpec, &kFilterSpec, &kOfflineFactorSpec,
                                                                      &kOfflineFilterSpec };
} // namespace qlx
