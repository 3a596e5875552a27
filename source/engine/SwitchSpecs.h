#pragma once

// The parameters that switch the plug-in or what it lets one hear and see:
// power, monitoring and the VU meter's source. None is part of a sound.

#include "engine/Choices.h"
#include "engine/ParameterSpec.h"

namespace qlx
{
inline constexpr std::array<const char*, 2> kPowerNames{ "On", "Off" };
inline constexpr std::array<const char*, 2> kVuSourceNames{ "Input", "Output" };

inline constexpr ParameterSpec kBypassSpec = declared::setting (
    declared::choice ("global.bypass", "POWER", choiceNames<kPowerNames>(), 0, TextRule::flagChoice));
inline constexpr ParameterSpec kMonitorSpec =
    declared::setting (declared::choice ("monitor.mode", "MONITOR", choiceNames<kMonitorModeNames>(), 0));
inline constexpr ParameterSpec kVuSourceSpec =
    declared::setting (declared::choice ("meter.vu_source", "VU SOURCE", choiceNames<kVuSourceNames>(), 1));

inline constexpr std::array<const ParameterSpec*, 1> kPowerSection{ &kBypassSpec };
inline constexpr std::array<const ParameterSpec*, 2> kListeningSection{ &kMonitorSpec, &kVuSourceSpec };
} // namespace qlx
