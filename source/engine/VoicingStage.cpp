/*
 * Takes each stereo frame through the variation shelves, then mono-below and width as mid and
 * side, then the tilt shelves, skipping what is not engaged. In a control tick glideTilt goes
 * before design, which builds the tilt shelves from the smoothed value. process runs on local
 * copies of the sections and writes their states back, so that one stretch continues the last.
 */
#include "engine/VoicingStage.h"
#include "engine/ParallelCoreDesign.h"
#include "engine/ParallelCoreStretch.h"

#include <algorithm>
#include <cmath>

using namespace qlx::stretch;

namespace qlx
{
void VoicingStage::reset() noexcept
{
    for (StereoSection* stereo : { &variationLow, &variationHigh, &tiltLow, &tiltHigh })
        *stereo = StereoSection{};
    // The sections are identity now, so the next design must rebuild them even for equal inputs.
    variationKey.valid = false;
    tiltKey.valid = false;
    smoothedTilt = 0.0;
    monoLowMid = 0.0;
    monoLowSide = 0.0;
}

void VoicingStage::glideTilt (double goalDb, double alpha) noexcept
{
    const double goal = std::clamp (goalDb, -6.0, 6.0);
    double tilt = smoothedTilt + alpha * (goal - smoothedTilt);
    // The glide alone only approaches 0, and process skips the tilt only at exactly 0. The goal is
    // tested as well, so that a glide from -3 to 3 dB does not stop on its way through 0.
    if (! tiltEngaged (goal) && ! tiltEngaged (tilt))
        tilt = 0.0;
    // While the tilt rested, process left its sections alone, so their states may still hold old
    // audio.
    if (smoothedTilt == 0.0 && tilt != 0.0)
        for (StereoSection* stereo : { &tiltLow, &tiltHigh })
            for (Biquad& s : *stereo)
                s.clearState();
    smoothedTilt = tilt;
}

void VoicingStage::design (double variationPct, std::int32_t channel, bool analog, double rate) noexcept
{
    const double variation = std::clamp (variationPct / 100.0, 0.0, 1.0);
    const std::int32_t leftChannel = std::clamp (channel, 1, 20);
    // In analog mode channel 5 gives 5 and 6, and 20 wraps to 20 and 1.
    const std::int32_t rightChannel = analog ? (channel < 20 ? leftChannel + 1 : 1) : leftChannel;
    if (variationKey.changed ({ variation, leftChannel, rightChannel, rate }))
    {
        coredesign::designVoicing (variationLow[0], variationHigh[0], leftChannel, variation, rate);
        coredesign::designVoicing (variationLow[1], variationHigh[1], rightChannel, variation, rate);
    }

    if (! tiltKey.changed ({ smoothedTilt, rate }))
        return;
    if (std::abs (smoothedTilt) < 1e-9)
    {
        tiltLow = StereoSection{};
        tiltHigh = StereoSection{};
        return;
    }
    const double hz = coredesign::stageFrequency (1000.0, rate);
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        // A tilt of 3 dB lowers the bass shelf by 3 dB and raises the treble shelf by 3 dB.
        designLowShelf (tiltLow[ch], hz, -smoothedTilt, rate);
        designHighShelf (tiltHigh[ch], hz, smoothedTilt, rate);
    }
}

void VoicingStage::process (double* pairs, std::int32_t count, const Settings& settings) noexcept
{
    const bool tilted = smoothedTilt != 0.0;
    if (! settings.voiced && ! settings.stereo && ! tilted)
        return;

    SectionPair variationA, variationB, tiltA, tiltB;
    variationA.load (variationLow[0], variationLow[1]);
    variationB.load (variationHigh[0], variationHigh[1]);
    tiltA.load (tiltLow[0], tiltLow[1]);
    tiltB.load (tiltHigh[0], tiltHigh[1]);
    DoublePair monoLow = pairOf (monoLowMid, monoLowSide);
    const DoublePair monoCoeff = splat (settings.monoCoeff);
    const DoublePair width = pairOf (settings.widthMid, settings.widthSide);

    for (std::int32_t i = 0; i < count; ++i)
    {
        DoublePair e = loadPair (pairs + 2 * i);
        if (settings.voiced)
            e = variationB.process (variationA.process (e));
        if (settings.stereo)
        {
            DoublePair ms = sumAndDifference (e) * splat (0.5);
            if (settings.mono)
            {
                monoLow = monoLow + monoCoeff * (ms - monoLow);
                // The side loses its lows, which leaves them equal in both channels; the mid gains
                // 5 % of its own.
                ms = firstThenSecond (ms + splat (0.05) * monoLow, ms - monoLow);
            }
            // The 0.5 above makes this an exact way back at width 1: 0.8 and 0.4 become mid 0.6
            // and side 0.2, then 0.8 and 0.4 again.
            e = sumAndDifference (ms * width);
        }
        if (tilted)
            e = tiltB.process (tiltA.process (e));
        storePair (pairs + 2 * i, e);
    }

    if (settings.voiced)
    {
        variationA.storeState (variationLow[0], variationLow[1]);
        variationB.storeState (variationHigh[0], variationHigh[1]);
    }
    if (settings.mono)
    {
        monoLowMid = firstOf (monoLow);
        monoLowSide = secondOf (monoLow);
    }
    if (tilted)
    {
        tiltA.storeState (tiltLow[0], tiltLow[1]);
        tiltB.storeState (tiltHigh[0], tiltHigh[1]);
    }
}
} // namespace qlx
