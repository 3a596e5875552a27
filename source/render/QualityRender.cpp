/*
 * Renders stereo blocks in place through a primary core, at the host rate or between up- and
 * down-sampling, and mixes in a secondary core while one sound is handed over to the next. prepare
 * has to come before the first block: it fixes the factor and builds the oversamplers, whose
 * latency then sizes the delay rings. A block first takes a pending hand-over request and then
 * follows one of two render paths; both start the taken request before any core runs. The 32- and
 * 64-bit paths own separate buffers but share the cores, the ring position, the bypass mix and the
 * fade counters.
 */
#include "render/QualityRender.h"

#include "engine/MeterAccumulator.h"

#include <algorithm>
#include <cmath>

namespace qlx
{

namespace
{
using FilterType = juce::dsp::Oversampling<float>::FilterType;

// Transition widths and stop-band levels (dB) of the up- and down-sampling
// filters of the three linear-phase choices.
struct LinearStageDesign
{
    float widthUp, stopUp, widthDown, stopDown;
};
// Indexed by the filter's index minus kFirstLinearFilter, so the rows have to stay in the order of
// the enumeration.
constexpr LinearStageDesign kLinearDesigns[] = {
    { 0.14f, -60.0f, 0.18f, -50.0f },   // linearSmooth
    { 0.08f, -90.0f, 0.10f, -75.0f },   // linearStandard
    { 0.03f, -120.0f, 0.04f, -100.0f }, // linearSteep
};
constexpr int kFirstLinearFilter = indexOf (OversamplingFilter::linearSmooth);

// Each stage doubles the rate, so 3 stages give 8x. Both kinds of filter are asked for a
// whole-sample latency, because the dry signal is delayed by a ring that can only hold whole
// samples.
template <typename Sample>
std::unique_ptr<juce::dsp::Oversampling<Sample>> makeOversampler (OversamplingFilter filter, int stages)
{
    using Oversampling = juce::dsp::Oversampling<Sample>;
    if (filter == OversamplingFilter::minimumPhase)
        return std::make_unique<Oversampling> (2, static_cast<size_t> (stages),
                                               Oversampling::filterHalfBandPolyphaseIIR, true, true);

    auto oversampler = std::make_unique<Oversampling> (2);
    // JUCE's channels-only constructor puts in a dummy stage, which has to go before real stages
    // are added.
    oversampler->clearOversamplingStages();
    oversampler->setUsingIntegerLatency (true);
    const auto& design = kLinearDesigns[indexOf (filter) - kFirstLinearFilter];
    for (int i = 0; i < stages; ++i)
        oversampler->addOversamplingStage (Oversampling::filterHalfBandFIREquiripple, design.widthUp, design.stopUp,
                                           design.widthDown, design.stopDown);
    return oversampler;
}

template <typename Sample>
void zeroFill (std::array<std::vector<Sample>, 2>& channels) noexcept
{
    for (auto& channel : channels)
        std::fill (channel.begin(), channel.end(), static_cast<Sample> (0));
}
} // namespace

// Auto takes the first doubling that reaches 176.4 kHz: 44.1 kHz gives 4 (exactly 176.4), 48 kHz
// gives 4 (192) and 96 kHz gives 2 (192).
int resolveOversamplingFactor (OversamplingFactor choice, double sampleRate) noexcept
{
    // The fixed choices follow Auto in doubling steps from 1x; an index past
    // the table counts as the last.
    constexpr int first = indexOf (OversamplingFactor::x1);
    constexpr int last = indexOf (OversamplingFactor::x16);
    if (const int index = indexOf (choice); index >= first)
        return 1 << (std::min (index, last) - first);

    if (sampleRate > 96000.0)
        return 1;

    // A zero, negative or NaN rate fails the comparison and counts as 48 kHz, which gives 4.
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    for (int candidate = 1; candidate < 16; candidate *= 2)
        if (rate * candidate >= 176400.0)
            return candidate;
    // Reached by rates below 22.05 kHz, where even 8x falls short. 16 is the ceiling, so 8 kHz
    // renders at 128 kHz.
    return 16;
}

QualityRender::QualityRender() = default;
QualityRender::~QualityRender() = default;

// These specialisations have to stand before the first code that would instantiate buffersFor
// implicitly.
template <>
QualityRender::Buffers<float>& QualityRender::buffersFor<float>() noexcept
{
    return buffers32;
}

template <>
QualityRender::Buffers<double>& QualityRender::buffersFor<double>() noexcept
{
    return buffers64;
}

// Needs filter and maxBlock already set. Zero stages leave the pointer null, which sends render
// down the host-rate path. The oversampler is sized in host-rate samples, as it is fed chunks of
// at most maxBlock.
template <typename Sample>
void QualityRender::buildOversampler (Buffers<Sample>& buffers, int stages)
{
    buffers.oversampler.reset();
    if (stages > 0)
    {
        buffers.oversampler = makeOversampler<Sample> (filter, stages);
        buffers.oversampler->initProcessing (static_cast<size_t> (maxBlock));
    }
}

// Needs latency, factor and maxBlock already set. The scratch channels hold a chunk at the cores'
// rate: 512 host samples at 4x take 2048.
template <typename Sample>
void QualityRender::sizeBuffers (Buffers<Sample>& buffers)
{
    for (auto& channel : buffers.dry)
        channel.assign (static_cast<size_t> (maxBlock), static_cast<Sample> (0));
    for (auto& channel : buffers.delay)
        channel.assign (static_cast<size_t> (std::max (latency, 1)), static_cast<Sample> (0));
    for (auto& channel : buffers.scratch)
        channel.assign (static_cast<size_t> (std::max (factor * maxBlock, 1)), static_cast<Sample> (0));
}

void QualityRender::prepare (double newHostRate, int largestBlock, OversamplingFactor factorChoice,
                             OversamplingFilter filterChoice)
{
    hostRate = newHostRate > 0.0 ? newHostRate : 48000.0;
    maxBlock = std::max (largestBlock, 1);
    factor = resolveOversamplingFactor (factorChoice, hostRate);
    filter = oversamplingFilterAt (indexOf (filterChoice));

    delayIndex = 0;
    latency = 0;
    bypassMix = 0.0;
    started = false;
    fading = false;
    fadeRemaining = 0;
    fadeArmed.store (false);
    handOverTaken = false;

    // Counts the halvings down to 1: a factor of 8 goes 8, 4, 2, 1 and gives 3 stages.
    int stages = 0;
    for (int f = factor; f > 1; f /= 2)
        ++stages;

    // Both sample types share one design, so the 32-bit oversampler's latency
    // is the latency; it must be known before the delay rings are sized.
    buildOversampler (buffers32, stages);
    buildOversampler (buffers64, stages);
    if (buffers32.oversampler != nullptr)
        latency = static_cast<std::int32_t> (std::lround (buffers32.oversampler->getLatencyInSamples()));
    sizeBuffers (buffers32);
    sizeBuffers (buffers64);

    // The cores run between up- and down-sampling, so they are prepared for the raised rate and
    // the longer block: 48 kHz and 512 samples at 4x become 192 kHz and 2048.
    primary.prepare (factor * hostRate, factor * maxBlock);
    secondary.prepare (factor * hostRate, factor * maxBlock);
    meters = {};
}

void QualityRender::reset()
{
    primary.reset();
    secondary.reset();
    clearSignal();
}

void QualityRender::clearSignal() noexcept
{
    for (auto* core : { &primary, &secondary })
    {
        core->resetProcessing();
        core->meters = {};
    }
    if (buffers32.oversampler != nullptr)
        buffers32.oversampler->reset();
    if (buffers64.oversampler != nullptr)
        buffers64.oversampler->reset();
    zeroFill (buffers32.delay);
    zeroFill (buffers64.delay);

    delayIndex = 0;
    bypassMix = 0.0;
    // Lets the next oversampled block take its bypass state at once instead of fading from the 0
    // set above. A hand-over request still pending is dropped below as well.
    started = false;
    fading = false;
    fadeRemaining = 0;
    fadeArmed.store (false);
    handOverTaken = false;
    meters = {};
}

// The buffers go first, so that the reset finds null oversamplers and empty rings. A latency of 0
// then makes delayBypassed return before it would index an empty ring.
void QualityRender::release()
{
    buffers32 = {};
    buffers64 = {};
    reset();
    latency = 0;
    factor = 1;
}

// The exchange reads and clears the flag in one step, so a request made just afterwards stays
// armed for the next block. Several requests made before one block count as one.
void QualityRender::takeHandOverRequest() noexcept
{
    if (fadeArmed.exchange (false))
        handOverTaken = true;
}

void QualityRender::beginFadeIfArmed (const Controls& target) noexcept
{
    takeHandOverRequest();
    startTakenHandOver (target);
}

void QualityRender::startTakenHandOver (const Controls& target) noexcept
{
    if (! handOverTaken)
        return;
    if (! primary.initialised)
    {
        handOverTaken = false; // nothing sounds yet: the primary snaps to its first target
        return;
    }
    // Cutting a running crossfade short would drop the outgoing sound's share
    // at once; the request starts with the first block after it has ended.
    if (fadeRemaining > 0)
        return;

    handOverTaken = false;
    // Kept for primaryTarget, which goes on playing these settings if another request arrives
    // during the crossfade.
    handedOver = target;
    // The sounding state moves to the secondary, which fades out, and the primary starts afresh on
    // the new target. The exchange has to come before the reset, or the old sound would be lost.
    primary.exchangeProcessing (secondary);
    primary.resetProcessing();
    primary.snap (target);
    // Counted at the cores' rate, because runCores counts down once per sample it is given, and
    // when oversampling those are raised-rate samples.
    fadeLength = ParallelCore::handOverSamples (primary.sampleRate);
    fadeRemaining = fadeLength;
    fading = true;
}

// While a second request waits, the live target already describes the sound after next, and the
// primary must not move to it in the middle of its own fade-in. With no request waiting, live
// changes pass straight through.
Controls QualityRender::primaryTarget (const Controls& target) const noexcept
{
    if (! (handOverTaken && fadeRemaining > 0))
        return target;
    Controls held = handedOver;
    held.bypass = target.bypass;
    return held;
}

void QualityRender::process (float* left, float* right, int numSamples, const Controls& target) noexcept
{
    takeHandOverRequest();
    render (left, right, numSamples, target);
}

void QualityRender::process (double* left, double* right, int numSamples, const Controls& target) noexcept
{
    takeHandOverRequest();
    render (left, right, numSamples, target);
}

template <typename Sample>
void QualityRender::render (Sample* left, Sample* right, int numSamples, const Controls& target) noexcept
{
    // Only the host-rate path without a crossfade can set this to true again.
    outputUnchanged = false;
    if (factor > 1 && buffersFor<Sample>().oversampler != nullptr)
        renderOversampled (left, right, numSamples, target);
    else
        renderHostRate (left, right, numSamples, target);
}

// processReading is a template in the header and calls render from other translation units, so
// both versions have to be instantiated here.
template void QualityRender::render (float*, float*, int, const Controls&) noexcept;
template void QualityRender::render (double*, double*, int, const Controls&) noexcept;

template <typename Sample>
void QualityRender::runCores (Sample* left, Sample* right, int numSamples, const Controls& target) noexcept
{
    auto& scratch = buffersFor<Sample>().scratch;
    // Without room for the input copy the primary runs alone and the fade does not advance.
    // Callers therefore pass chunks of at most maxBlock host samples.
    const bool handingOver = fadeRemaining > 0 && static_cast<std::size_t> (numSamples) <= scratch[0].size();
    if (handingOver)
    {
        // Copied before the primary runs, since it overwrites its input in place.
        std::copy (left, left + numSamples, scratch[0].begin());
        std::copy (right, right + numSamples, scratch[1].begin());
    }

    primary.process (left, right, numSamples, target);
    outputProcessed = outputProcessed && primary.outputProcessed;
    if (! handingOver)
        return;

    secondary.processHeld (scratch[0].data(), scratch[1].data(), numSamples);
    outputProcessed = outputProcessed && secondary.outputProcessed;
    // A linear fade whose weights add up to 1. With a fadeLength of 2400 the first sample is all
    // outgoing (0), the one at 1200 remaining is half and half, and the last has 2399/2400 of the
    // incoming sound. If the fade ends inside the block, the remaining samples are the primary's
    // alone.
    for (int i = 0; i < numSamples && fadeRemaining > 0; ++i, --fadeRemaining)
    {
        const double incoming = 1.0 - static_cast<double> (fadeRemaining) / static_cast<double> (fadeLength);
        left[i] = static_cast<Sample> (static_cast<double> (scratch[0][static_cast<size_t> (i)]) * (1.0 - incoming) +
                                       static_cast<double> (left[i]) * incoming);
        right[i] = static_cast<Sample> (static_cast<double> (scratch[1][static_cast<size_t> (i)]) * (1.0 - incoming) +
                                        static_cast<double> (right[i]) * incoming);
    }
}

template <typename Sample>
void QualityRender::renderHostRate (Sample* left, Sample* right, int numSamples, const Controls& target) noexcept
{
    startTakenHandOver (target);
    if (fadeRemaining < 1)
    {
        // The core does its own bypass crossfade and the processor reads the
        // core's meters: nothing to add here.
        fading = false;
        // Switched on for this call only, so that the calls made during a crossfade never defer
        // their meters.
        primary.deferUnchangedMeters (deferUnchangedMeters);
        primary.process (left, right, numSamples, target);
        primary.deferUnchangedMeters (false);
        outputProcessed = primary.outputProcessed;
        outputUnchanged = primary.outputUnchanged;
        return;
    }

    outputProcessed = true;

    const Controls coreTarget = primaryTarget (target);
    for (int start = 0; start < numSamples; start += maxBlock)
        runCores (left + start, right + start, std::min (maxBlock, numSamples - start), coreTarget);

    // Measured after mixing, over the whole block. The input peaks can come from the primary, as
    // both cores were given the same input.
    MeterAccumulator accumulator;
    for (int i = 0; i < numSamples; ++i)
        accumulator.addOutput (static_cast<double> (left[i]), static_cast<double> (right[i]));

    const CoreMeters& core = primary.meters;
    meters.inputPeakLeft = core.inputPeakLeft;
    meters.inputPeakRight = core.inputPeakRight;
    accumulator.finishOutput (meters, core, numSamples, hostRate);
    // The block was mixed, the one that ends the crossfade too: only these
    // meters saw it as the host hears it.
    fading = true;
}

template <typename Sample>
void QualityRender::renderOversampled (Sample* left, Sample* right, int numSamples, const Controls& target) noexcept
{
    if (! started)
    {
        bypassMix = target.bypass ? 1.0 : 0.0;
        started = true;
    }
    startTakenHandOver (target);

    // The renderer bypasses at the host rate, so that the dry signal can be
    // delayed to match the oversampler's latency.
    Controls coreTarget = primaryTarget (target);
    coreTarget.bypass = false;

    outputProcessed = true;
    auto& buffers = buffersFor<Sample>();
    // A full bypass fade takes 20 ms: 960 samples at 48 kHz. The lower bound of one sample keeps
    // the step from exceeding 1.
    const double bypassStep = 1.0 / std::max (0.02 * hostRate, 1.0);
    const double bypassGoal = target.bypass ? 1.0 : 0.0;
    const double inputGain = std::pow (10.0, target.inputGainDb / 20.0);
    MeterAccumulator accumulator;

    for (int start = 0; start < numSamples; start += maxBlock)
    {
        const int count = std::min (maxBlock, numSamples - start);
        Sample* chunk[] = { left + start, right + start };
        // processSamplesDown writes its result over the host block, so the dry input has to be
        // saved first.
        for (std::size_t c = 0; c < 2; ++c)
            std::copy (chunk[c], chunk[c] + count, buffers.dry[c].begin());

        juce::dsp::AudioBlock<Sample> hostBlock (chunk, 2, static_cast<size_t> (count));
        auto upBlock = buffers.oversampler->processSamplesUp (hostBlock);
        runCores (upBlock.getChannelPointer (0), upBlock.getChannelPointer (1),
                  static_cast<int> (upBlock.getNumSamples()), coreTarget);
        buffers.oversampler->processSamplesDown (hostBlock);

        for (int k = 0; k < count; ++k)
        {
            double delayed[2];
            for (std::size_t c = 0; c < 2; ++c)
            {
                const Sample dry = buffers.dry[c][static_cast<size_t> (k)];
                // Reading a slot before overwriting it delays by exactly the ring's length: with a
                // latency of 3, a sample stored in slot 0 comes out three samples later. The ring
                // is fed whether or not bypass is on, so a bypass fade starts with the right past
                // audio.
                if (latency > 0)
                {
                    delayed[c] = static_cast<double> (buffers.delay[c][static_cast<size_t> (delayIndex)]);
                    buffers.delay[c][static_cast<size_t> (delayIndex)] = dry;
                }
                else
                {
                    delayed[c] = static_cast<double> (dry);
                }
            }
            if (latency > 0)
                delayIndex = (delayIndex + 1) % latency;

            // The clamps make the mix land exactly on 0 or 1, which the tests below rely on. At 1
            // the output is the delayed input bit for bit, and at 0 the processed sample is left
            // untouched.
            if (bypassMix < bypassGoal)
                bypassMix = std::min (bypassMix + bypassStep, 1.0);
            else if (bypassMix > bypassGoal)
                bypassMix = std::max (bypassMix - bypassStep, 0.0);
            outputProcessed = outputProcessed && bypassMix == 0.0;
            for (std::size_t c = 0; c < 2; ++c)
            {
                Sample& out = chunk[c][k];
                if (bypassMix >= 1.0)
                    out = static_cast<Sample> (delayed[c]);
                else if (bypassMix > 0.0)
                    out = static_cast<Sample> (delayed[c] * bypassMix + static_cast<double> (out) * (1.0 - bypassMix));
            }

            accumulator.addInput (static_cast<double> (buffers.dry[0][static_cast<size_t> (k)]) * inputGain,
                                  static_cast<double> (buffers.dry[1][static_cast<size_t> (k)]) * inputGain);
            accumulator.addOutput (static_cast<double> (chunk[0][k]), static_cast<double> (chunk[1][k]));
        }
    }

    meters.inputPeakLeft = accumulator.inputLeft;
    meters.inputPeakRight = accumulator.inputRight;
    // finishOutput reads the previous meters while it fills the new ones, so it gets a copy.
    const CoreMeters previous = meters;
    accumulator.finishOutput (meters, previous, numSamples, hostRate);
    fading = false;
}

// The swap hands out the oldest sample and stores the new one in its slot. The ring and position
// are those of renderOversampled, so audio already in the ring carries on when the host switches
// its bypass. With no latency the block stays as it is.
template <typename Sample>
void QualityRender::delayBypassed (Sample* left, Sample* right, int numSamples) noexcept
{
    if (latency < 1)
        return;

    auto& delay = buffersFor<Sample>().delay;
    Sample* channels[] = { left, right };
    for (int i = 0; i < numSamples; ++i)
    {
        for (std::size_t c = 0; c < 2; ++c)
            std::swap (channels[c][i], delay[c][static_cast<size_t> (delayIndex)]);
        delayIndex = (delayIndex + 1) % latency;
    }
}

void QualityRender::processBypassed (float* left, float* right, int numSamples) noexcept
{
    delayBypassed (left, right, numSamples);
}

void QualityRender::processBypassed (double* left, double* right, int numSamples) noexcept
{
    delayBypassed (left, right, numSamples);
}

} // namespace qlx
