#pragma once

// Typed handles to the parameters of each group, found once in the processor's
// value tree state, and the engine record filled from them.

#include "engine/Controls.h"
#include "engine/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>
#include <cstddef>

namespace qlx
{
// A parameter object and its place in kParameterIds.
template <typename Parameter>
struct ParameterHandle
{
    Parameter* parameter = nullptr;
    std::size_t slot = 0;
};

using FloatHandle = ParameterHandle<juce::AudioParameterFloat>;
using ChoiceHandle = ParameterHandle<juce::AudioParameterChoice>;
using IntHandle = ParameterHandle<juce::AudioParameterInt>;

struct BandParameters
{
    FloatHandle amount;
    ChoiceHandle boost; // no parameter where the band has no boost/cut switch
    FloatHandle freqHz, bandwidth, msPct, offsetOct;
};

struct ColumnParameters
{
    FloatHandle inputGain, transformer, highPass;
    ChoiceHandle highPassSteep;
    FloatHandle lowPass;
    ChoiceHandle lowPassSteep;
    FloatHandle drive, focus, outputGain;
};

struct StripParameters
{
    IntHandle channel;
    FloatHandle variation;
    ChoiceHandle variationMode;
    FloatHandle mono, width, tilt;
};

struct SwitchParameters
{
    ChoiceHandle bypass, monitor, vuSource;
};

struct GainMatchParameters
{
    FloatHandle correction;
    ChoiceHandle mode;
};

struct QualityParameters
{
    ChoiceHandle factor, filter, offlineFactor, offlineFilter;
};

// Every group's handles. Built on the message thread once the value tree
// state holds its parameters; read on any thread.
struct ParameterGroups
{
    explicit ParameterGroups (juce::AudioProcessorValueTreeState& state);

    SwitchParameters switches;
    ColumnParameters columns;
    std::array<BandParameters, 4> bands;
    StripParameters strip;
    GainMatchParameters gainMatch;
    QualityParameters quality;

    // The engine record, each value taken from `plain (slot)`: the plain
    // value of the parameter at that place in kParameterIds.
    template <typename PlainAt>
    Controls controls (PlainAt plain) const noexcept;
};

template <typename PlainAt>
Controls ParameterGroups::controls (PlainAt plainAt) const noexcept
{
    auto plain = [&plainAt] (const auto& handle) { return (double) plainAt (handle.slot); };
    auto flag = [&plainAt] (const auto& handle) { return plainAt (handle.slot) >= 0.5f; };
    // Nearest whole number, halves to even (the default floating-point rounding).
    auto whole = [&plainAt] (const auto& handle) { return (int) std::nearbyint (plainAt (handle.slot)); };

    Controls c;
    c.bypass = flag (switches.bypass);
    c.inputGainDb = plain (columns.inputGain);
    c.transformerPct = plain (columns.transformer);
    for (std::size_t i = 0; i < bands.size(); ++i)
    {
        const auto& from = bands[i];
        auto& band = c.bands[i];
        band.amount = plain (from.amount);
        band.boost = from.boost.parameter != nullptr ? flag (from.boost) : true;
        band.freqHz = plain (from.freqHz);
        band.bandwidth = plain (from.bandwidth);
        band.msPct = plain (from.msPct);
        band.offsetOct = plain (from.offsetOct);
    }
    c.hpfPosition = plain (columns.highPass);
    c.hpfSteep = flag (columns.highPassSteep);
    c.lpfPosition = plain (columns.lowPass);
    c.lpfSteep = flag (columns.lowPassSteep);
    c.driveAmountPct = plain (columns.drive);
    c.driveFocusPct = plain (columns.focus);
    c.outputGainDb = plain (columns.outputGain);
    c.variationChannel = whole (strip.channel);
    c.variationAmountPct = plain (strip.variation);
    c.variationAnalog = plainAt (strip.variationMode.slot) < 0.5f; // 0 is "Analog"
    c.monoPosition = plain (strip.mono);
    c.widthPct = plain (strip.width);
    c.monitorMode = monitorModeAt (whole (switches.monitor));
    c.gainMatchDb = plain (gainMatch.correction);
    c.tiltDb = plain (strip.tilt);
    c.bandSaturation = true;
    return c;
}
} // namespace qlx
