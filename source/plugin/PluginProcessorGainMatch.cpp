// Gain match: sets the output correction so that the processed output is as
// loud as the dry input, from the loudness comparison the renderers measure at
// the host's rate. The comparison sees the output without the correction, so
// a new correction replaces the old one instead of adding to it.
#include "plugin/PluginProcessor.h"

#include <cmath>

namespace
{
constexpr const char* kCorrectionId = "gain_match.correction_db";

juce::String modeLabel (qlx::GainMatchMode mode)
{
    return qlx::textOf (mode).label;
}

double requiredCaptureSeconds (qlx::GainMatchMode mode)
{
    return mode == qlx::GainMatchMode::momentary ? 0.4 : 3.0;
}

void setWithGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}
} // namespace

qlx::LoudnessMatch::Reading DovraneProcessor::loudnessReading() const
{
    // A preparation may be making the meter's room for its history.
    const std::lock_guard<std::mutex> lock (preparationLock);
    return renderers.readLoudness();
}

void DovraneProcessor::restartLoudness()
{
    renderers.restartLoudness();
}

juce::String DovraneProcessor::applyGainMatch()
{
    const auto mode = qlx::gainMatchModeAt ((int) std::nearbyint (value ("gain_match.mode")));
    const auto reading = loudnessReading();
    const double correction = qlx::LoudnessMatch::correctionFor (reading, mode);

    if (std::isfinite (correction))
    {
        if (auto* parameter = parameters.getParameter (kCorrectionId))
            setWithGesture (*parameter, parameter->convertTo0to1 ((float) correction));
        return modeLabel (mode) + " correction replaced with " + juce::String (correction, 1) + " dB.";
    }

    return modeLabel (mode) + " matching needs " + juce::String (requiredCaptureSeconds (mode), 1) +
           " seconds since the last settled edit. This capture has " + juce::String (reading.seconds, 1) +
           " seconds. No correction was changed.";
}

void DovraneProcessor::clearGainMatch()
{
    if (auto* parameter = parameters.getParameter (kCorrectionId))
        setWithGesture (*parameter, parameter->getDefaultValue());
}
