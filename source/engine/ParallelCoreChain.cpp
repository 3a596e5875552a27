// The core's signal chain. Each control tick's stretch of up to 64 samples
// goes through the chain stage by stage: one stage runs over the whole
// stretch before the next begins, so that successive samples overlap in the
// processor instead of waiting for each other's long chain of stages. The two
// signals a stage treats alike (left and right, or mid and side) run side by
// side as one DoublePair. Every value is computed by the same operations in
// the same order as a sample-by-sample chain on plain doubles would.
#include "engine/ParallelCoreStretch.h"
#include "engine/UnchangedTally.h"
#include "engine/WideStages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <type_traits>

namespace qlx
{

using namespace qlx::stretch;

namespace
{
// Finite samples, as a double sees them.
template <typename Sample>
bool isFiniteSample (Sample x) noexcept
{
    return std::abs (x) <= std::numeric_limits<Sample>::max();
}

template <typename Sample>
std::int32_t firstNonFinite (const Sample* left, const Sample* right, std::int32_t from, std::int32_t to) noexcept
{
    for (std::int32_t i = from; i < to; ++i)
        if (! (isFiniteSample (left[i]) && isFiniteSample (right[i])))
            return i;
    return to;
}

// The same test on the bits: a sample is not finite when all its exponent
// bits are set, and adding one unit of the exponent's lowest bit then carries
// into the sign bit. Integer steps only, so the loop runs four floats or two
// doubles at a time.
template <typename Sample>
bool allFinite (const Sample* left, const Sample* right, std::int32_t count) noexcept
{
    using Bits = std::conditional_t<sizeof (Sample) == 4, std::uint32_t, std::uint64_t>;
    static_assert (sizeof (Bits) == sizeof (Sample) && std::numeric_limits<Sample>::is_iec559);
    constexpr Bits exponent =
        sizeof (Sample) == 4 ? static_cast<Bits> (0x7f800000u) : static_cast<Bits> (0x7ff0000000000000ull);
    constexpr Bits lowest = exponent & ~(exponent << 1);
    constexpr Bits sign = static_cast<Bits> (1) << (8 * sizeof (Bits) - 1);

    Bits carried = 0;
    for (const Sample* channel : { left, right })
        for (std::int32_t i = 0; i < count; ++i)
        {
            Bits bits = 0;
            std::memcpy (&bits, channel + i, sizeof bits);
            carried |= (bits & exponent) + lowest;
        }
    return (carried & sign) == 0;
}

// Peaks and sums of a stretch that passes unchanged. The sums are added
// frame after frame, in the order that fixes their bits; a peak is the same
// whichever order its finite values come in, so the peaks take two frames of
// one signal at a time, which halves their work.
struct UnchangedMeters
{
    PeakPair left, right, mid, side;  // each over (even frame, odd frame)
    DoublePair squares = splat (0.0); // sums of l^2 and r^2
    double lr = 0.0;

    template <typename Sample>
    void run (const Sample* l, const Sample* r, std::int32_t count) noexcept
    {
        const DoublePair half = heldConstant (0.5);
        auto addSums = [&] (DoublePair x)
        {
            squares = squares + x * x;
            lr += firstOf (x) * secondOf (x);
        };
        auto addPeaks = [&] (DoublePair ls, DoublePair rs)
        {
            left.add (ls);
            right.add (rs);
            mid.add ((ls + rs) * half);
            side.add ((ls - rs) * half);
        };
        // One loop for both: the sums wait on their own additions, and the
        // peaks' work fills that wait.
        std::int32_t i = 0;
        for (; i + 1 < count; i += 2)
        {
            const DoublePair x0 = pairOf (static_cast<double> (l[i]), static_cast<double> (r[i]));
            const DoublePair x1 = pairOf (static_cast<double> (l[i + 1]), static_cast<double> (r[i + 1]));
            addSums (x0);
            addSums (x1);
            addPeaks (firsts (x0, x1), firstThenSecond (swapped (x0), x1));
        }
        if (i < count) // a last odd frame in both places: no peak changes for the copy
        {
            const DoublePair x = pairOf (static_cast<double> (l[i]), static_cast<double> (r[i]));
            addSums (x);
            addPeaks (splat (firstOf (x)), splat (secondOf (x)));
        }
    }

    static float peakOf (const PeakPair& p) noexcept { return std::max (p.first(), p.second()); }
};

void addPeak (float& peak, double value) noexcept
{
    peak = std::max (peak, std::abs (static_cast<float> (value)));
}
} // namespace

//==============================================================================
// Entry points

void ParallelCore::process (float* left, float* right, std::int32_t numSamples, const Controls& target) noexcept
{
    processBlock (left, right, numSamples, target);
}

void ParallelCore::process (double* left, double* right, std::int32_t numSamples, const Controls& target) noexcept
{
    processBlock (left, right, numSamples, target);
}

void ParallelCore::processHeld (float* left, float* right, std::int32_t numSamples) noexcept
{
    const Controls own = current;
    held = true;
    processBlock (left, right, numSamples, own);
    held = false;
}

void ParallelCore::processHeld (double* left, double* right, std::int32_t numSamples) noexcept
{
    const Controls own = current;
    held = true;
    processBlock (left, right, numSamples, own);
    held = false;
}

//==============================================================================
// Meters

void ParallelCore::refreshMeters (std::int32_t numSamples, const BlockMeters& block) noexcept
{
    meters.inputPeakLeft = block.peaks[0];
    meters.inputPeakRight = block.peaks[1];
    meters.outputPeakLeft = block.peaks[2];
    meters.outputPeakRight = block.peaks[3];
    meters.outputPeakMid = block.peaks[4];
    meters.outputPeakSide = block.peaks[5];

    if (numSamples > 0 && numSamples != levelMemoSamples)
    {
        levelMemoSamples = numSamples;
        levelMemoDecay = std::exp (-static_cast<double> (numSamples) / std::max (0.3 * sampleRate, 1.0));
    }
    finishMeters (meters, block.sumLL, block.sumLR, block.sumRR, numSamples > 0 ? 1.0 - levelMemoDecay : 0.0);
}

void finishMeters (CoreMeters& meters, double sumLL, double sumLR, double sumRR, double followWeight) noexcept
{
    const double energy = sumLL + sumRR;
    meters.balance = energy < 1e-18 ? 0.0f : static_cast<float> ((sumLL - sumRR) / energy);
    const double root = std::sqrt (sumLL * sumRR);
    meters.correlation = root < 1e-12 ? 0.0f : static_cast<float> (sumLR / root);

    meters.outputLevelLeft = static_cast<float> (
        meters.outputLevelLeft + followWeight * (static_cast<double> (meters.outputPeakLeft) - meters.outputLevelLeft));
    meters.outputLevelRight =
        static_cast<float> (meters.outputLevelRight +
                            followWeight * (static_cast<double> (meters.outputPeakRight) - meters.outputLevelRight));
}

//==============================================================================
// Block and sub-blocks

template <typename Sample>
void ParallelCore::processBlock (Sample* left, Sample* right, std::int32_t numSamples, const Controls& target) noexcept
{
    BlockMeters block;
    outputUnchanged = false;
    deferredFrames = 0;
    if (numSamples < 1)
    {
        refreshMeters (0, block);
        return;
    }

    if (! initialised)
        snap (target);
    if (! held)
        noteTonal (target, numSamples);
    outputProcessed = true;
    outputUnchanged = true;

    // A sub-block at neutral settings with every ramp at rest passes through
    // unchanged, so only the meters have work to do; one with a sample that
    // is not finite goes the full path. While deferring, the meters of the
    // unchanged stretches at the block's start wait: until the whole block
    // has passed through, or until a stretch that does not, which takes them
    // first so that the sums keep their order.
    Tick tick;
    bool deferring = deferMeters;
    for (std::int32_t k = 0; k < numSamples; k += kStretch)
    {
        const std::int32_t count = std::min (kStretch, numSamples - k);
        controlTick (target, count, tick);
        if (tick.identity && allFinite (left + k, right + k, count))
        {
            if (! deferring)
                meterUnchanged (left + k, right + k, count, block);
            continue;
        }
        if (deferring)
            meterUnchangedStretches (left, right, k, block);
        deferring = false;
        outputUnchanged = false;
        processSubBlock (left + k, right + k, count, target, tick, block);
    }

    if (deferring)
        deferredFrames = numSamples;
    else
        refreshMeters (numSamples, block);
}

template <typename Sample>
void ParallelCore::meterUnchangedStretches (const Sample* left, const Sample* right, std::int32_t frames,
                                            BlockMeters& block) noexcept
{
    for (std::int32_t k = 0; k < frames; k += kStretch)
        meterUnchanged (left + k, right + k, std::min (kStretch, frames - k), block);
}

template <typename Sample>
void ParallelCore::meterDeferredFrames (const Sample* left, const Sample* right) noexcept
{
    if (deferredFrames < 1)
        return;
    BlockMeters block;
    meterUnchangedStretches (left, right, deferredFrames, block);
    refreshMeters (deferredFrames, block);
    deferredFrames = 0;
}

void ParallelCore::meterDeferred (const float* left, const float* right) noexcept
{
    meterDeferredFrames (left, right);
}

void ParallelCore::meterDeferred (const double* left, const double* right) noexcept
{
    meterDeferredFrames (left, right);
}

void ParallelCore::finishDeferredMeters (wide::UnchangedTally tally) noexcept
{
    if (deferredFrames < 1)
        return;
    if (tally.filled > 0)
        closeTallyStretch (tally);
    BlockMeters block;
    block.peaks = { tally.peaks[0], tally.peaks[1], tally.peaks[0], tally.peaks[1], tally.peaks[2], tally.peaks[3] };
    block.sumLL = tally.block[0];
    block.sumRR = tally.block[1];
    block.sumLR = tally.block[2];
    refreshMeters (deferredFrames, block);
    deferredFrames = 0;
}

// The meters of frames that pass unchanged.
template <typename Sample>
void ParallelCore::meterUnchanged (const Sample* left, const Sample* right, std::int32_t count,
                                   BlockMeters& block) noexcept
{
    wide::UnchangedMetersPack m{};
#if DOVRANE_WIDE_AVX2
    const bool fourWide = runFourWide();
    if (fourWide)
        wide::unchangedMeters (m, left, right, count);
#else
    const bool fourWide = false;
#endif
    if (! fourWide)
    {
        UnchangedMeters meter;
        meter.run (left, right, count);
        m.peaks[0] = UnchangedMeters::peakOf (meter.left);
        m.peaks[1] = UnchangedMeters::peakOf (meter.right);
        m.peaks[2] = UnchangedMeters::peakOf (meter.mid);
        m.peaks[3] = UnchangedMeters::peakOf (meter.side);
        m.sumLL = firstOf (meter.squares);
        m.sumRR = secondOf (meter.squares);
        m.sumLR = meter.lr;
    }
    const std::array<float, 6> p{ m.peaks[0], m.peaks[1], m.peaks[0], m.peaks[1], m.peaks[2], m.peaks[3] };
    for (std::size_t i = 0; i < p.size(); ++i)
        block.peaks[i] = std::max (block.peaks[i], p[i]);
    block.sumLL += m.sumLL;
    block.sumLR += m.sumLR;
    block.sumRR += m.sumRR;
}

// Runs the chain over the sub-block. A sample that is not finite resets the
// core to the target and is processed as silence; the chain then goes on from
// the next sample with the tick the reset computed.
template <typename Sample>
void ParallelCore::processSubBlock (Sample* left, Sample* right, std::int32_t count, const Controls& target, Tick& tick,
                                    BlockMeters& block) noexcept
{
    bool glideTrimFirst = true;
    for (std::int32_t done = 0; done < count;)
    {
        const std::int32_t bad = firstNonFinite (left, right, done, count);
        if (bad > done)
            runChain (left + done, right + done, bad - done, tick, glideTrimFirst, block);
        if (bad == count)
            return;

        // The reset sets the trim to 1, so this sample's trim step is moot.
        recover (target, tick);
        left[bad] = static_cast<Sample> (0);
        right[bad] = static_cast<Sample> (0);
        runChain (left + bad, right + bad, 1, tick, false, block);
        done = bad + 1;
    }
}

template <typename Sample>
void ParallelCore::runChain (Sample* left, Sample* right, std::int32_t count, const Tick& tick, bool glideTrimFirst,
                             BlockMeters& block) noexcept
{
    alignas (16) double dry[kPairs];
    alignas (16) double wet[kPairs];

    const DoublePair inputGain = splat (tick.inputGain);
    for (std::int32_t i = 0; i < count; ++i)
        storePair (dry + 2 * i, pairOf (static_cast<double> (left[i]), static_cast<double> (right[i])) * inputGain);

    if (tick.transparent)
    {
        outputStage (left, right, dry, dry, count, tick, glideTrimFirst, block);
        return;
    }

    alignas (16) double midSide[kPairs];
    std::copy (dry, dry + 2 * count, wet);
    transformer.process (wet, count, tick.transformerDrive, tick.transformerInverse);
    for (std::int32_t i = 0; i < count; ++i)
        storePair (midSide + 2 * i, sumAndDifference (loadPair (wet + 2 * i)) * splat (0.5));

    bands.process (midSide, wet, count, tick.bands, rampStep);
    shelves.process (wet, count, tick.hpfActive, tick.lpfActive, rampStep);
    for (std::int32_t i = 0; i < count; ++i)
        storePair (wet + 2 * i, sumAndDifference (loadPair (wet + 2 * i)));

    if (tick.driveAmount > 0.0)
        drive.process (wet, count, tick.driveAmount, tick.driveInverse, holdCoeff);
    voicing.process (wet, count, tick.voicing);
    outputStage (left, right, dry, wet, count, tick, glideTrimFirst, block);
}

// Trim, monitor selection, bypass crossfade, the output samples and the meters.
template <typename Sample>
void ParallelCore::outputStage (Sample* left, Sample* right, const double* dry, const double* wet, std::int32_t count,
                                const Tick& tick, bool glideTrimFirst, BlockMeters& block) noexcept
{
    // The usual case: normal monitoring, no crossfade, no bypass.
    if (current.monitorMode == MonitorMode::normal && monitorTo == MonitorMode::normal && monitorMix >= 1.0 &&
        ! current.bypass && bypassMix == 0.0)
    {
        PeakPair input, output, midSide;
        DoublePair squares = pairOf (block.sumLL, block.sumRR);
        double lr = block.sumLR;
        for (std::int32_t k = 0; k < count; ++k)
        {
            if ((k > 0 || glideTrimFirst) && trimGain != tick.trimTarget)
                trimGain = glideLinear (trimGain, tick.trimTarget, rampStep);
            const DoublePair out = loadPair (wet + 2 * k) * splat (tick.outputScale * trimGain);
            const double outL = firstOf (out);
            const double outR = secondOf (out);
            left[k] = static_cast<Sample> (outL);
            right[k] = static_cast<Sample> (outR);
            input.add (loadPair (dry + 2 * k));
            output.add (out);
            midSide.add (sumAndDifference (out) * splat (0.5));
            squares = squares + out * out;
            lr += outL * outR;
        }
        const std::array<float, 6> p{ input.first(),   input.second(),  output.first(),
                                      output.second(), midSide.first(), midSide.second() };
        for (std::size_t i = 0; i < p.size(); ++i)
            block.peaks[i] = std::max (block.peaks[i], p[i]);
        block.sumLL = firstOf (squares);
        block.sumLR = lr;
        block.sumRR = secondOf (squares);
        return;
    }

    outputProcessed = false;
    for (std::int32_t k = 0; k < count; ++k)
    {
        // Lands exactly, so that a released stage gives back the neutral fast path.
        if ((k > 0 || glideTrimFirst) && trimGain != tick.trimTarget)
            trimGain = glideLinear (trimGain, tick.trimTarget, rampStep);

        const double xl = static_cast<double> (left[k]);
        const double xr = static_cast<double> (right[k]);
        const double dl = dry[2 * k];
        const double dr = dry[2 * k + 1];
        const double el = wet[2 * k];
        const double er = wet[2 * k + 1];

        // Monitor selection, crossfaded when the mode changes.
        if (current.monitorMode != monitorTo)
        {
            monitorFrom = monitorTo;
            monitorTo = current.monitorMode;
            monitorMix = 0.0;
        }
        const double gain = tick.outputScale * trimGain;
        auto monitored = [&] (MonitorMode mode, double& ol, double& orr)
        {
            switch (mode)
            {
                case MonitorMode::mid:
                    ol = orr = (el + er) * 0.5 * gain;
                    break;
                case MonitorMode::side:
                    ol = orr = (el - er) * 0.5 * gain;
                    break;
                case MonitorMode::delta:
                    ol = (el - dl) * gain;
                    orr = (er - dr) * gain;
                    break;
                default:
                    ol = el * gain;
                    orr = er * gain;
                    break;
            }
        };
        double outL = 0.0;
        double outR = 0.0;
        monitored (monitorTo, outL, outR);
        if (monitorMix < 1.0)
        {
            monitorMix = std::min (monitorMix + rampStep, 1.0);
            double fromL = 0.0;
            double fromR = 0.0;
            monitored (monitorFrom, fromL, fromR);
            outL = outL * monitorMix + fromL * (1.0 - monitorMix);
            outR = outR * monitorMix + fromR * (1.0 - monitorMix);
        }

        // Bypass crossfade to the raw input.
        const double bypassGoal = current.bypass ? 1.0 : 0.0;
        if (bypassMix != bypassGoal)
            bypassMix = std::clamp (bypassMix + (current.bypass ? rampStep : -rampStep), 0.0, 1.0);
        if (bypassMix >= 1.0)
        {
            outL = xl;
            outR = xr;
        }
        else if (bypassMix > 0.0)
        {
            outL = xl * bypassMix + outL * (1.0 - bypassMix);
            outR = xr * bypassMix + outR * (1.0 - bypassMix);
        }

        left[k] = static_cast<Sample> (outL);
        right[k] = static_cast<Sample> (outR);

        addPeak (block.peaks[0], dl);
        addPeak (block.peaks[1], dr);
        addPeak (block.peaks[2], outL);
        addPeak (block.peaks[3], outR);
        addPeak (block.peaks[4], (outL + outR) * 0.5);
        addPeak (block.peaks[5], (outL - outR) * 0.5);
        block.sumLL += outL * outL;
        block.sumLR += outL * outR;
        block.sumRR += outR * outR;
    }
}

} // namespace qlx
