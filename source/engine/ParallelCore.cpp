/*
 * Turns the caller's target settings into the per-tick values and filter designs that the sample
 * loop runs on, and manages the signal state behind them. Control data flows from the target
 * through the gliding record current into a Tick, with design work and conversions skipped while
 * their inputs rest. A new rate refreshes the derived constants before the state is cleared, and a
 * snap must follow a clear, since clearing drops the initialised flag. Tonal tracking runs beside
 * this on its own records and only raises the restart count.
 */
#include "engine/ParallelCore.h"
#include "engine/ParallelCoreDesign.h"
#include "engine/PositionCurve.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace qlx
{

namespace
{
using namespace qlx::coredesign;

constexpr double kTrimUp = 1.0115794542598986; // +0.1 dB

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
} // namespace

std::int32_t ParallelCore::handOverSamples (double rate) noexcept
{
    return std::max (static_cast<std::int32_t> (std::lround (0.05 * rate)), 1);
}

double ParallelCore::listeningTrimDb (const Controls& c) noexcept
{
    return colouringEngaged (c) ? 0.1 : 0.0;
}

// Reads current, the gliding record, so during a glide this is the gain reached so far and not the
// target's.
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
    // The memo starts at 0 dB with gain 1, a matching pair, so a setting that never leaves 0 dB
    // never reaches pow.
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
    // Share of the remaining distance covered by one 64-sample tick with a 20 ms time constant: at
    // 48 kHz 1 - e^(-64/960), about 0.065.
    alphaFullTick = 1.0 - std::exp (-64.0 / std::max (0.02 * sampleRate, 1.0));
    tonalHoldSamples = static_cast<std::int32_t> (0.1 * sampleRate);
    trimGrid.build (sampleRate);

    // These memos hold results that depend on the rate as well as on their key, so impossible keys
    // force a fresh computation. The gain, width and transformer memos depend on settings alone
    // and stay valid.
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
    // Disarmed, so the next noteTonal takes its record as the baseline without counting a restart.
    tonalArmed = false;
    pendingSamples = 0;
}

void ParallelCore::resetProcessing() noexcept
{
    idleTickValid = false;
    initialised = false;
    bypassMix = 0.0;
    monitorFrom = MonitorMode::normal;
    monitorTo = MonitorMode::normal;
    monitorMix = 1.0;

    trimGain = 1.0;

    transformer.reset();
    bands.reset();
    shelves.reset();
    drive.reset();
    voicing.reset();
}

// Both crossfades are put at their end points, so neither has anything left to run. Stage memories
// and trimGain are not touched, which is why recover clears them first.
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
    // Each idle tick describes the state that is now leaving its core. Kept, it could make
    // controlTick return early although the state received still has a ramp running.
    idleTickValid = false;
    other.idleTickValid = false;
    using std::swap;
    swap (initialised, other.initialised);
    swap (current, other.current);
    swap (bypassMix, other.bypassMix);
    swap (monitorFrom, other.monitorFrom);
    swap (monitorTo, other.monitorTo);
    swap (monitorMix, other.monitorMix);
    swap (transformer, other.transformer);
    swap (bands, other.bands);
    swap (shelves, other.shelves);
    swap (drive, other.drive);
    swap (voicing, other.voicing);
    swap (trimGain, other.trimGain);
}

// A change must stay the same for tonalHoldSamples before it is committed, and the block that
// brings it counts too. At 48 kHz the limit is 4800, so with 512-sample blocks the tenth block
// commits it (5120).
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
    // Going back to the committed sound cancels the wait, so a brief excursion causes no restart.
    if (sameTonal (target, committedTonal))
    {
        pendingTonal = committedTonal;
        pendingSamples = 0;
        return;
    }

    std::int32_t heldSoFar = pendingSamples;
    // A different candidate starts the count again, so a control still on the move does not commit
    // halfway.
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
        // Shorter ticks get their own share, so the glide's speed does not depend on how blocks
        // are cut: at 48 kHz two 32-sample ticks (0.033 each) move as far as one of 64.
        if (numSamples != alphaMemoSamples)
        {
            alphaMemoSamples = numSamples;
            alphaMemo =
                1.0 - std::exp (-static_cast<double> (std::max (numSamples, 1)) / std::max (0.02 * sampleRate, 1.0));
        }
        alpha = alphaMemo;
    }
    const bool landed = landedOn (current, target);
    // Landing alone is not enough: tilt, trim or a crossfade may still be moving after the
    // settings have arrived, and only an identity tick sets idleTickValid.
    if (landed && idleTickValid)
    {
        tick = idleTick;
        return;
    }
    if (! landed)
        approachControls (current, target, alpha);
    const Controls& c = current;

    // The tilt must glide before the tests below, because transparent and trimTarget both read
    // voicing.tilt().
    voicing.glideTilt (c.tiltDb, alpha);
    voicing.design (c.variationAmountPct, c.variationChannel, c.variationAnalog, sampleRate);

    tick.hpfActive = highPassEngaged (c.hpfPosition);
    tick.lpfActive = lowPassEngaged (c.lpfPosition);
    tick.voicing.mono = monoBelowEngaged (c.monoPosition);
    // Exact comparisons with zero: a stage that is nearly neutral still counts as working. The
    // glided tilt and the shelves' settling are tested besides the settings, so a tail is not cut
    // off.
    bool transparent = ! c.bypass && bypassMix == 0.0 && c.inputGainDb == 0.0 && c.outputGainDb == 0.0 &&
                       c.gainMatchDb == 0.0 && c.transformerPct == 0.0 && c.driveAmountPct == 0.0 &&
                       c.variationAmountPct == 0.0 && c.widthPct == 0.0 && ! tiltEngaged (c.tiltDb) &&
                       voicing.tilt() == 0.0 && ! tick.hpfActive && ! tick.lpfActive && ! tick.voicing.mono &&
                       c.monitorMode == MonitorMode::normal && shelves.settled (c.hpfSteep, c.lpfSteep);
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
        // Positive q takes the band away from mid, negative q from side: 0.5 gives weights 0.5 and
        // 1, -1 gives 1 and 0.
        const double q = band.msPct / 100.0;
        tick.bands.midWeight[i] = 1.0 - std::max (q, 0.0);
        tick.bands.sideWeight[i] = 1.0 + std::min (q, 0.0);
        tick.bands.on[i] = band.amount > 0.0;
        tick.bands.saturation[i] = c.bandSaturation ? 0.1 * band.amount * band.amount : 0.0;
    }

    if (c.widthPct != widthMemoPct)
    {
        widthMemoPct = c.widthPct;
        widthFactors (c.widthPct, widthMemoMid, widthMemoSide);
    }
    tick.voicing.widthMid = widthMemoMid;
    tick.voicing.widthSide = widthMemoSide;

    if (tick.voicing.mono && c.monoPosition != monoMemoPosition)
    {
        monoMemoPosition = c.monoPosition;
        monoMemoCoeff = 1.0 - std::exp (-kTwoPi * highPassPositionHz (c.monoPosition) / sampleRate);
    }
    tick.voicing.monoCoeff = tick.voicing.mono ? monoMemoCoeff : 0.0;
    tick.voicing.stereo = tick.voicing.mono || c.widthPct != 0.0;
    tick.voicing.voiced = c.variationAmountPct != 0.0;

    if (c.transformerPct != transformerMemoPct)
    {
        transformerMemoPct = c.transformerPct;
        const double t = std::clamp (c.transformerPct / 100.0, 0.0, 1.0);
        // At 50 % this is 4 x 0.25 x 10^(4.5/20), about 1.68. At 0 the drive is 0, and the inverse
        // below is set to 0 to avoid a division by zero.
        transformerMemoDrive = 4.0 * t * t * std::pow (10.0, 9.0 * t / 20.0);
    }
    tick.transformerDrive = transformerMemoDrive;
    tick.transformerInverse = transformerMemoDrive > 0.0 ? 1.0 / transformerMemoDrive : 0.0;

    const double u = std::clamp (c.driveAmountPct / 100.0, 0.0, 1.0);
    tick.driveAmount = 3.0 * u * u;
    tick.driveInverse = tick.driveAmount > 0.0 ? 1.0 / tick.driveAmount : 0.0;
    // Levels gathered from earlier sound must not set the gain when the drive is next turned up.
    if (! transparent && ! (tick.driveAmount > 0.0))
        drive.resetHolds();

    tick.trimTarget = colouringEngaged (c) || tiltEngaged (voicing.tilt()) ? kTrimUp : 1.0;
    // Transparent covers the stages; identity also needs the trim back at exactly 1 and the
    // monitor crossfade finished. Only then may the tick be reused, since a cached tick would no
    // longer follow a moving ramp.
    tick.identity = transparent && tick.trimTarget == 1.0 && trimGain == 1.0 && c.monitorMode == MonitorMode::normal &&
                    monitorTo == MonitorMode::normal && monitorMix >= 1.0 && bypassMix == 0.0;
    idleTickValid = tick.identity;
    if (tick.identity)
        idleTick = tick;
}

// Designs follow current, so the filters move with the glide. Voicing is absent because
// controlTick designs it itself, on transparent ticks too.
void ParallelCore::redesign() noexcept
{
    const Controls& c = current;
    bands.design (c.bands, sampleRate, trimGrid);
    shelves.design (c.hpfSteep, c.hpfPosition, c.lpfSteep, c.lpfPosition, sampleRate);
    transformer.design (sampleRate);
    drive.design (c.driveFocusPct, sampleRate);
}

// The order matters: resetProcessing clears initialised and snap sets it again. The controlTick
// call then finds the settings landed but no valid idle tick, so it refills the whole tick without
// gliding.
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
