/*
 * Moves a working set of settings step by step towards a requested set, and answers questions
 * about such sets. Numeric fields glide by a fraction of the remaining distance and switches are
 * copied, so repeated calls with a fixed target and an alpha between 0 and 1 settle on it. The
 * exact comparisons and on/off rules below keep no state and depend only on their arguments.
 */
#include "engine/Controls.h"

#include <cmath>

namespace qlx
{

double glideLinear (double value, double target, double alpha) noexcept
{
    if (! std::isfinite (target) || value == target)
        return value;

    // From 0 towards 10 with alpha 0.25, successive steps give 2.5 and then 4.375.
    const double next = value + (target - value) * alpha;
    // The remaining distance only shrinks by a fraction, so without this snap sameTonal could go
    // on reporting a difference.
    return std::abs (next - target) <= 1e-8 ? target : next;
}

double glideGeometric (double value, double target, double alpha) noexcept
{
    // A target of 1 or less is ignored, which keeps the logarithms below positive.
    if (value == target || ! std::isfinite (target) || target <= 1.0)
        return value;

    if (! (value > 1.0)) // also catches a NaN value
        return target;

    // Interpolating logarithms multiplies by equal ratios: from 100 to 10000 with alpha 0.5 gives
    // 1000, not 5050.
    const double next = std::exp (std::log (value) + (std::log (target) - std::log (value)) * alpha);
    return std::abs (next - target) <= 1e-4 ? target : next;
}

void approachBand (BandControl& current, const BandControl& target, double alpha) noexcept
{
    current.kind = target.kind;
    current.boost = target.boost;
    current.amount = glideLinear (current.amount, target.amount, alpha);
    current.bandwidth = glideLinear (current.bandwidth, target.bandwidth, alpha);
    current.msPct = glideLinear (current.msPct, target.msPct, alpha);
    current.offsetOct = glideLinear (current.offsetOct, target.offsetOct, alpha);
    current.freqHz = glideGeometric (current.freqHz, target.freqHz, alpha);
}

void approachControls (Controls& current, const Controls& target, double alpha) noexcept
{
    // Copied rather than glided, because a channel number passing from 1 to 5 must not visit 3.
    current.bypass = target.bypass;
    current.hpfSteep = target.hpfSteep;
    current.lpfSteep = target.lpfSteep;
    current.variationChannel = target.variationChannel;
    current.variationAnalog = target.variationAnalog;
    current.monitorMode = target.monitorMode;
    current.bandSaturation = target.bandSaturation;

    auto glide = [alpha] (double& value, double goal) { value = glideLinear (value, goal, alpha); };
    glide (current.inputGainDb, target.inputGainDb);
    glide (current.transformerPct, target.transformerPct);
    glide (current.hpfPosition, target.hpfPosition);
    glide (current.lpfPosition, target.lpfPosition);
    glide (current.driveAmountPct, target.driveAmountPct);
    glide (current.driveFocusPct, target.driveFocusPct);
    glide (current.tiltDb, target.tiltDb);
    glide (current.outputGainDb, target.outputGainDb);
    glide (current.variationAmountPct, target.variationAmountPct);
    glide (current.monoPosition, target.monoPosition);
    glide (current.widthPct, target.widthPct);
    glide (current.gainMatchDb, target.gainMatchDb);

    // Bands are paired by index, so both records must hold them in the same order.
    for (std::size_t i = 0; i < current.bands.size(); ++i)
        approachBand (current.bands[i], target.bands[i], alpha);
}

namespace
{
bool sameBandTone (const BandControl& a, const BandControl& b) noexcept
{
    // A band with amount 0 still counts as different when, say, its frequency differs.
    return a.amount == b.amount && a.boost == b.boost && a.freqHz == b.freqHz && a.bandwidth == b.bandwidth &&
           a.msPct == b.msPct && a.offsetOct == b.offsetOct;
}
} // namespace

bool sameTonal (const Controls& a, const Controls& b) noexcept
{
    for (std::size_t i = 0; i < a.bands.size(); ++i)
        if (! sameBandTone (a.bands[i], b.bands[i]))
            return false;

    return a.inputGainDb == b.inputGainDb && a.transformerPct == b.transformerPct && a.hpfPosition == b.hpfPosition &&
           a.hpfSteep == b.hpfSteep && a.lpfPosition == b.lpfPosition && a.lpfSteep == b.lpfSteep &&
           a.driveAmountPct == b.driveAmountPct && a.driveFocusPct == b.driveFocusPct && a.tiltDb == b.tiltDb &&
           a.outputGainDb == b.outputGainDb && a.variationChannel == b.variationChannel &&
           a.variationAmountPct == b.variationAmountPct && a.variationAnalog == b.variationAnalog &&
           a.monoPosition == b.monoPosition && a.widthPct == b.widthPct && a.bandSaturation == b.bandSaturation;
}

bool highPassEngaged (double position) noexcept
{
    // The cast matters at the edge: 0.02f is slightly below 0.02, so a widened parameter would
    // fail against the double.
    return static_cast<float> (position) >= 0.02f;
}

bool lowPassEngaged (double position) noexcept
{
    // Likewise 0.98f lies slightly above 0.98.
    return static_cast<float> (position) <= 0.98f;
}

bool monoBelowEngaged (double position) noexcept
{
    return static_cast<float> (position) >= 0.02f;
}

bool tiltEngaged (double tiltDb) noexcept
{
    return std::abs (tiltDb) > 1e-4;
}

bool colouringEngaged (const Controls& c) noexcept
{
    for (const auto& band : c.bands)
        if (band.amount > 0.0)
            return true;

    // Gains, width and the mono position don't count; the default low-pass position 1.0 is above
    // 0.98, so neutral settings give false.
    return c.transformerPct > 0.0 || c.driveAmountPct > 0.0 || c.variationAmountPct > 0.0 ||
           highPassEngaged (c.hpfPosition) || lowPassEngaged (c.lpfPosition) || tiltEngaged (c.tiltDb);
}

} // namespace qlx
