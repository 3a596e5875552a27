#pragma once

// The oversampling settings for playback and for offline renders. Each
// changes the latency, so hosts do not automate them.

#include "engine/Choices.h"
#include "engine/ParameterSpec.h"

namespace qlx
{
inline constexpr ChoiceNames kFactorChoices = choiceNames<kOversamplingFactorNames>();
inline constexpr ChoiceNames kFilterChoices = choiceRowNames<kOversamplingFilterTexts>();

// Offline, "UseRealtime" comes first and keeps the playback setting; the
// playback choices follow it.
template <const ChoiceNames& realtime>
constexpr ChoiceNames offlineChoices() noexcept
{
    return { [] (std::size_t index) noexcept
             {
                 constexpr auto offset = static_cast<std::size_t> (kOfflineChoiceOffset);
                 return index < offset ? kUseRealtimeText.choice : realtime.nameAt (index - offset);
             },
             realtime.count + static_cast<std::size_t> (kOfflineChoiceOffset) };
}

inline constexpr ParameterSpec kFactorSpec =
    declared::fixedSetting (declared::choice ("quality.factor", "OVERSAMPLING", kFactorChoices, 0));
inline constexpr ParameterSpec kFilterSpec =
    declared::fixedSetting (declared::choice ("quality.filter", "OVERSAMPLING FILTER", kFilterChoices, 0));
inline constexpr ParameterSpec kOfflineFactorSpec = declared::fixedSetting (
    declared::choice ("quality.offline_factor", "OFFLINE OVERSAMPLING", offlineChoices<kFactorChoices>(), 0));
inline constexpr ParameterSpec kOfflineFilterSpec = declared::fixedSetting (
    declared::choice ("quality.offline_filter", "OFFLINE FILTER", offlineChoices<kFilterChoices>(), 0));

inline constexpr std::array<const ParameterSpec*, 4> kQualitySection{ &kFactorSpec, &kFilterSpec, &kOfflineFactorSpec,
                                                                      &kOfflineFilterSpec };
} // namespace qlx
