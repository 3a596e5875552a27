#include "engine/ParallelCore.h"
#include "engine/ParallelCoreDesign.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace qlx
{

namespace
{
using namespace qlx::coredesign;

constexpr double kTrimUp = 1.0115794542598986;                // +0.1 dB
constexpr double kTransformerLowRadians = 1068.1415022205297; // 2 pi 170 Hz

// True when every setting already equals the target, so that a glide step
// would change nothing: the tonal ones and the four that sameTonal leaves out.
bool landedOn (const Controls& current, const Controls& target) noexcept
{
    for (std::size_t i = 0; i < current.bands.size(); ++i)
        if (current.bands[i].kind != target.bands[i].kind)
            return false;
    return current.bypass == target.bypass && current.monitorMode == target.monitorMode &&
           current.gainMatchDb == target.gainMatchDb && sameTonal (current, target);
}

void clearChains (ParallelCore::Lane& lane) noexcept
{
    for (SectionChain* chain : { &lane.midChain, &lane.sideChain, &lane.fadingMid, &lane.fadingSide })
    {
        chain->clearState();
        chain->count = 0;
    }
}

void clearPath (ParallelCore::ShelfPath& path) noexcept
{
    path.chain.clearState();
    path.fading.clearState();
    path.chain.count = 0;
    path.fading.count = 0;
    path.fade = 1.0;
    path.designed = false;
    path.lastSteep = false;
    path.active = false;
    path.key.valid = false;
}

void setIdentity (std::array<Biquad, 2>& stereo) noexcept
{
    stereo = std::array<Biquad, 2>{};
}

} // namespace

std::int32_t ParallelCore::handOverSamples (double rate) noexcept
{
    return std::max (static_cast<std::int32_t> (std::lround (0.05 * rate)), 1);
}

double ParallelCore::listeningTrimDb (const Controls& c) noexcept
{
    return colouringEngaged (c) ? 0.1 : 0.0;
}

double ParallelCore::heardInputGain() const noexcept
{
    return current.inputGainDb == 0.0 ? 1.0 : std::pow (10.0, current.inputGainDb / 20.0);
}

double ParallelCore::unmeasuredGain() const noexcept
{
    const double match = current.gainMatchDb == 0.0 ? 1.0 : std::pow (10.0, current.gainMatchDb / 20.0);
    return match * trimGain;
}

//==============================================================================
// Life cycle

double ParallelCore::GainMemo::operator() (double newDb) noexcept
{
    if (newDb != db)
    {
        db = newDb;
        gain = newDb == 0.0 ? 1.0 : std::pow (10.0, newDb / 20.0);
    }
    return gain;
}

ParallelCore::ParallelCore()
{
    updateRateConstants();
}

void ParallelCore::updateRateConstants() noexcept
{
    rampStep = 1.0 / std::max (0.02 * sampleRate, 1.0);
    holdCoeff = 1.0 - std::exp (-1.0 / std::max (0.03 * sampleRate, 1.0));
    alphaFullTick = 1.0 - std::exp (-64.0 / std::max (0.02 * sampleRate, 1.0));
    tonalHoldSamples = static_cast<std::int32_t> (0.1 * sampleRate);
    trimGrid.build (sampleRate);

    monoMemoPosition = -1.0;
    alphaMemoSamples = -1;
    levelMemoSamples = -1;
}

void ParallelCore::prepare (double newSampleRate, std::int32_t newMaxBlock)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    maxBlock = newMaxBlock;
    updateRateConstants();
    reset();
}

void ParallelCore::reset() noexcept
{
    resetProcessing();
    meters = CoreMeters{};
    tonalArmed = false;
    pendingSamples = 0;
}

void ParallelCore::resetProcessing() noexcept
{
    idleTickValid = false;
    initialised = false;
    bypassMix = 0.0;
    monitorFrom = 0;
    monitorTo = 0;
    monitorMix = 1.0;

    smoothedTilt = 0.0;
    monoLowMid = 0.0;
    monoLowSide = 0.0;
    trimGain = 1.0;

    for (Lane& lane : lanes)
    {
        clearChains (lane);
        lane.fade = 1.0;
        lane.active = false;
        lane.designed = false;
        lane.lastBoost = false;
        lane.midTrim = 1.0;
        lane.sideTrim = 1.0;
        lane.key.valid = false;
    }
    for (ShelfPath* path : { &hpfMid, &hpfSide, &lpfMid, &lpfSide })
        clearPath (*path);

    drive.reset();
    for (StereoSection* stereo : { &transformerLow, &variationLow, &variationHigh, &tiltLow, &tiltHigh })
        setIdentity (*stereo);
    transformerKey.valid = false;
    tiltKey.valid = false;
    variationKey.valid = false;
}

void ParallelCore::snap (const Controls& target) noexcept
{
    idleTickValid = false;
    current = target;
    initialised = true;
    bypassMix = target.bypass ? 1.0 : 0.0;
    monitorFrom = target.monitorMode;
    monitorTo = target.monitorMode;
    monitorMix = 1.0;
}

void ParallelCore::exchangeProcessing (ParallelCore& other) noexcept
{
    idleTickValid = false;
    other.idleTickValid = false;
    using std::swap;
    swap (initialised, other.initialised);
    swap (current, other.current);
    swap (bypassMix, other.bypassMix);
    swap (monitorFrom, other.monitorFrom);
    swap (monitorTo, other.monitorTo);
    swap (monitorMix, other.monitorMix);
    swap (lanes, other.lanes);
    swap (hpfMid, other.hpfMid);
    swap (hpfSide, other.hpfSide);
    swap (lpfMid, other.lpfMid);
    swap (lpfSide, other.lpfSide);
    swap (transformerLow, other.transformerLow);
    swap (drive, other.drive);
    swap (variationLow, other.variationLow);
    swap (variationHigh, other.variationHigh);
    swap (tiltLow, other.tiltLow);
    swap (tiltHigh, other.tiltHigh);
    swap (transformerKey, other.transformerKey);
    swap (variationKey, other.variationKey);
    swap (tiltKey, other.tiltKey);
    swap (smoothedTilt, other.smoothedTilt);
    swap (monoLowMid, other.monoLowMid);
    swap (monoLowSide, other.monoLowSide);
    swap (trimGain, other.trimGain);
}

void ParallelCore::noteTonal (const Controls& target, std::int32_t numSamples) noexcept
{
    if (! tonalArmed)
    {
        pendingTonal = target;
        committedTonal = target;
        tonalArmed = true;
        pendingSamples = 0;
        return;
    }
    if (sameTonal (target, committedTonal))
    {
        pendingTonal = committedTonal;
        pendingSamples = 0;
        return;
    }

    std::int32_t heldSoFar = pendingSamples;
    if (! sameTonal (target, pendingTonal))
    {
        pendingTonal = target;
        heldSoFar = 0;
    }
    pendingSamples = numSamples + heldSoFar;
    if (pendingSamples >= tonalHoldSamples)
    {
        committedTonal = pendingTonal;
        pendingSamples = 0;
        ++loudnessRestarts;
    }
}

//==============================================================================
// Control tick

void ParallelCore::controlTick (const Controls& target, std::int32_t numSamples, Tick& tick) noexcept
{
    double alpha = alphaFullTick;
    if (numSamples != 64)
    {
        if (numSamples != alphaMemoSamples)
        {
            alphaMemoSamples = numSamples;
            alphaMemo =
                1.0 - std::exp (-static_cast<double> (std::max (numSamples, 1)) / std::max (0.02 * sampleRate, 1.0));
        }
        alpha = alphaMemo;
    }
    const bool landed = landedOn (current, target);
    if (landed && idleTickValid)
    {
        tick = idleTick;
        return;
    }
    if (! landed)
        approachControls (current, target, alpha);
    const Controls& c = current;

    const double tiltGoal = std::clamp (c.tiltDb, -6.0, 6.0);
    double tilt = smoothedTilt + alpha * (tiltGoal - smoothedTilt);
    // A tilt too small to count comes to rest at exactly 0, where the stage stops.
    if (! tiltEngaged (tiltGoal) && ! tiltEngaged (tilt))
        tilt = 0.0;
    if (smoothedTilt == 0.0 && tilt != 0.0)
        for (StereoSection* stereo : { &tiltLow, &tiltHigh })
            for (Biquad& s : *stereo)
                s.clearState();
    smoothedTilt = tilt;

    if (tiltKey.changed ({ tilt, sampleRate }))
    {
        if (std::abs (tilt) < 1e-9)
        {
            setIdentity (tiltLow);
            setIdentity (tiltHigh);
        }
        else
        {
            const double hz = stageFrequency (1000.0, sampleRate);
            for (std::size_t ch = 0; ch < 2; ++ch)
            {
                designLowShelf (tiltLow[ch], hz, -tilt, sampleRate);
                designHighShelf (tiltHigh[ch], hz, tilt, sampleRate);
            }
        }
    }

    tick.hpfActive = highPassEngaged (c.hpfPosition);
    tick.lpfActive = lowPassEngaged (c.lpfPosition);
    tick.monoActive = monoBelowEngaged (c.monoPosition);

    auto pathSettled = [] (const ShelfPath& path, bool steep)
    { return path.fade >= 1.0 && (! path.designed || (path.lastSteep == steep && ! path.active)); };
    bool transparent = ! c.bypass && bypassMix == 0.0 && c.inputGainDb == 0.0 && c.outputGainDb == 0.0 &&
                       c.gainMatchDb == 0.0 && c.transformerPct == 0.0 && c.driveAmountPct == 0.0 &&
                       c.variationAmountPct == 0.0 && c.widthPct == 0.0 && ! tiltEngaged (c.tiltDb) &&
                       smoothedTilt == 0.0 && ! tick.hpfActive && ! tick.lpfActive && ! tick.monoActive &&
                       c.monitorMode == 0 && pathSettled (hpfMid, c.hpfSteep) && pathSettled (hpfSide, c.hpfSteep) &&
                       pathSettled (lpfMid, c.lpfSteep) && pathSettled (lpfSide, c.lpfSteep);
    for (const BandControl& band : c.bands)
        transparent = transparent && band.amount == 0.0;
    tick.transparent = transparent;

    if (! transparent)
        redesign();

    const double outputGain = outputGainMemo (c.outputGainDb);
    tick.inputGain = inputGainMemo (c.inputGainDb);
    tick.outputGain = outputGain;
    tick.outputScale = outputGain * matchGainMemo (c.gainMatchDb);

    for (std::size_t i = 0; i < 4; ++i)
    {
        const BandControl& band = c.bands[i];
        const double q = band.msPct / 100.0;
        tick.midWeight[i] = 1.0 - std::max (q, 0.0);
        tick.sideWeight[i] = 1.0 + std::min (q, 0.0);
        tick.laneOn[i] = band.amount > 0.0;
        tick.saturation[i] = c.bandSaturation ? 0.1 * band.amount * band.amount : 0.0;
    }

    if (c.widthPct != widthMemoPct)
    {
        widthMemoPct = c.widthPct;
        widthFactors (c.widthPct, widthMemoMid, widthMemoSide);
    }
    tick.widthMid = widthMemoMid;
    tick.widthSide = widthMemoSide;

    if (tick.monoActive && c.monoPosition != monoMemoPosition)
    {
        monoMemoPosition = c.monoPosition;
        monoMemoCoeff = 1.0 - std::exp (-kTwoPi * monoCorner (c.monoPosition) / sampleRate);
    }
    tick.monoCoeff = tick.monoActive ? monoMemoCoeff : 0.0;
    tick.stereoActive = tick.monoActive || c.widthPct != 0.0;

    if (c.transformerPct != transformerMemoPct)
    {
        transformerMemoPct = c.transformerPct;
        const double t = std::clamp (c.transformerPct / 100.0, 0.0, 1.0);
        transformerMemoDrive = 4.0 * t * t * std::pow (10.0, 9.0 * t / 20.0);
    }
    tick.transformerDrive = transformerMemoDrive;
    tick.transformerInverse = transformerMemoDrive > 0.0 ? 1.0 / transformerMemoDrive : 0.0;

    const double u = std::clamp (c.driveAmountPct / 100.0, 0.0, 1.0);
    tick.driveAmount = 3.0 * u * u;
    tick.driveInverse = tick.driveAmount > 0.0 ? 1.0 / tick.driveAmount : 0.0;
    if (! transparent && ! (tick.driveAmount > 0.0))
        drive.resetHolds();

    tick.trimTarget = colouringEngaged (c) || tiltEngaged (smoothedTilt) ? kTrimUp : 1.0;
    tick.identity = transparent && tick.trimTarget == 1.0 && trimGain == 1.0 && c.monitorMode == 0 && monitorTo == 0 &&
                    monitorMix >= 1.0 && bypassMix == 0.0;
    idleTickValid = tick.identity;
    if (tick.identity)
        idleTick = tick;
}

void ParallelCore::updateLane (std::size_t index) noexcept
{
    Lane& lane = lanes[index];
    const BandControl& band = current.bands[index];
    const double a = band.amount;

    if (a > 0.0 && ! lane.active)
    {
        lane.midChain.clearState();
        lane.sideChain.clearState();
    }
    if (lane.designed && a > 0.0 && lane.active && lane.lastBoost != band.boost)
    {
        // A flip cannot glide: fade from the old shape to the new one, started from rest.
        lane.fadingMid = lane.midChain;
        lane.fadingSide = lane.sideChain;
        lane.midChain.clearState();
        lane.sideChain.clearState();
        lane.midChain.count = 0;
        lane.sideChain.count = 0;
        lane.fade = 0.0;
        lane.key.valid = false;
    }
    lane.active = a > 0.0;
    lane.designed = true;
    lane.lastBoost = band.boost;

    if (lane.key.changed ({ a, band.boost, band.freqHz, band.bandwidth, band.offsetOct, band.kind, sampleRate }))
    {
        designBand (band, lane.midChain.sections, lane.midChain.count, sampleRate, false, lane.midTrim, trimGrid);
        designBand (band, lane.sideChain.sections, lane.sideChain.count, sampleRate, true, lane.sideTrim, trimGrid);
    }
}

void ParallelCore::redesign() noexcept
{
    const Controls& c = current;

    for (std::size_t i = 0; i < lanes.size(); ++i)
        updateLane (i);

    auto updatePath = [this] (ShelfPath& path, bool steep, bool highPass, double position)
    {
        const bool on = shelfPathOn (highPass, position);
        if (path.designed && (steep != path.lastSteep || on != path.active))
        {
            path.fading = path.chain;
            path.chain.clearState();
            path.fade = 0.0;
            path.key.valid = false;
        }
        path.designed = true;
        path.lastSteep = steep;
        path.active = on;
        if (! path.key.changed ({ on, steep, on ? position : 0.0, sampleRate }))
            return;
        path.chain.count = 0;
        if (on)
            designShelfChain (path.chain, steep, highPass, position, sampleRate);
    };
    updatePath (hpfMid, c.hpfSteep, true, c.hpfPosition);
    updatePath (hpfSide, c.hpfSteep, true, c.hpfPosition);
    updatePath (lpfMid, c.lpfSteep, false, c.lpfPosition);
    updatePath (lpfSide, c.lpfSteep, false, c.lpfPosition);

    if (transformerKey.changed ({ sampleRate }))
        for (Biquad& s : transformerLow)
            designLowPass (s, kTransformerLowRadians / kTwoPi, sampleRate);

    drive.design (c.driveFocusPct, sampleRate);

    const double variation = std::clamp (c.variationAmountPct / 100.0, 0.0, 1.0);
    const std::int32_t leftChannel = std::clamp (c.variationChannel, 1, 20);
    const std::int32_t rightChannel = c.variationAnalog ? (c.variationChannel < 20 ? leftChannel + 1 : 1) : leftChannel;
    if (variationKey.changed ({ variation, leftChannel, rightChannel, sampleRate }))
    {
        designVoicing (variationLow[0], variationHigh[0], leftChannel, variation, sampleRate);
        designVoicing (variationLow[1], variationHigh[1], rightChannel, variation, sampleRate);
    }
}

void ParallelCore::recover (const Controls& target, Tick& tick) noexcept
{
    resetProcessing();
    meters = CoreMeters{};
    ++loudnessRestarts;
    tonalArmed = false;
    pendingSamples = 0;
    snap (target);
    controlTick (target, 64, tick);
}

} // namespace qlx
