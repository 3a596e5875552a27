// Gain match: sets the output correction so that the processed output is as
// loud as the dry input, from the primary core's loudness comparison. The
// comparison sees the output before the correction, so a new correction
// replaces the old one instead of adding to it.
#include "plugin/PluginProcessor.h"

#include <cmath>

namespace
{
constexpr const char* kCorrectionId = "gain_match.correction_db";

juce::String modeLabel (int mode)
{
    if (mode == 1)
        return "Short-term";
    if (mode == 2)
        return "Momentary";
    return "Integrated";
}

double requiredCaptureSeconds (int mode)
{
    return mode == 2 ? 0.4 : 3.0;
}

void setWithGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

// A tonal change restarts the capture once it has held for 100 ms, so a
// restarted capture lags the audio heard since the switch by at least that
// much; half of it leaves room for a block read on either side of the count.
constexpr double kRestartMarginSeconds = 0.05;

using Reading = qlx::LoudnessMatch::Reading;

double meanSquare (double lufs)
{
    return std::pow (10.0, (lufs + 0.691) / 10.0);
}

// Two integrated values as one over both stretches, their mean squares
// weighted by duration. The gate of the longer capture is not applied to the
// shorter one, so this is close to, not equal to, one measurement over both.
double joinedIntegrated (double earlier, double earlierSeconds, double later, double laterSeconds)
{
    const double total = earlierSeconds + laterSeconds;
    if (total <= 0.0)
        return later;
    return qlx::LoudnessMatch::lufs ((meanSquare (earlier) * earlierSeconds + meanSquare (later) * laterSeconds) /
                                     total);
}

// A capture continued by a later one of the same audio: the windows come from
// the later capture once it fills them, the integrated values from both.
Reading joinCaptures (const Reading& earlier, const Reading& later)
{
    Reading joined = later;
    joined.seconds = earlier.seconds + later.seconds;
    if (! later.momentaryValid && earlier.momentaryValid)
    {
        joined.momentaryValid = true;
        joined.momentaryIn = earlier.momentaryIn;
        joined.momentaryOut = earlier.momentaryOut;
    }
    if (! later.shortTermValid && earlier.shortTermValid)
    {
        joined.shortTermValid = true;
        joined.shortTermIn = earlier.shortTermIn;
        joined.shortTermOut = earlier.shortTermOut;
    }
    if (earlier.integratedValid && later.integratedValid)
    {
        joined.integratedIn =
            joinedIntegrated (earlier.integratedIn, earlier.seconds, later.integratedIn, later.seconds);
        joined.integratedOut =
            joinedIntegrated (earlier.integratedOut, earlier.seconds, later.integratedOut, later.seconds);
    }
    else if (earlier.integratedValid)
    {
        joined.integratedValid = true;
        joined.integratedIn = earlier.integratedIn;
        joined.integratedOut = earlier.integratedOut;
    }
    return joined;
}
} // namespace

qlx::LoudnessMatch::Reading DovraneProcessor::loudnessReading() const
{
    const std::lock_guard<std::mutex> lock (preparationLock);
    return capturedReading();
}

// With preparationLock held. The carried capture ends where the current
// renderer's restarts: its capture then falls behind the audio it has played.
qlx::LoudnessMatch::Reading DovraneProcessor::capturedReading() const
{
    const double heard = (double) renderers.heardSinceSwitch() / hostSampleRate;
    const auto live = renderers.current().primary.loudness.read();
    if (carried.held && live.seconds < heard - kRestartMarginSeconds)
        carried.held = false;
    return carried.held ? joinCaptures (carried.reading, live) : live;
}

void DovraneProcessor::restartLoudness()
{
    const std::lock_guard<std::mutex> lock (preparationLock);
    carried.held = false;
    renderers.current().primary.loudness.requestRestart();
}

juce::String DovraneProcessor::applyGainMatch()
{
    const int mode = (int) std::nearbyint (value ("gain_match.mode"));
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
