#include "plugin/RendererPair.h"

#include "engine/MeterAccumulator.h"

#include <algorithm>
#include <cmath>

namespace
{
// The crossfade from the old renderer to the new one, as long as a hand-over
// between two cores; a fade-out and fade-in take the same time together.
constexpr double kSwitchFadeSeconds = 0.05;

std::int32_t samplesFor (double seconds, double rate) noexcept
{
    return std::max ((std::int32_t) std::lround (seconds * rate), (std::int32_t) 1);
}

// The meters a renderer publishes by itself: its own while it oversamples or
// hands over between its cores, else its primary core's.
const qlx::CoreMeters& ownMeters (const qlx::QualityRender& renderer) noexcept
{
    return renderer.fading || renderer.factor != 1 ? renderer.meters : renderer.primary.meters;
}
} // namespace

// The meter measures from the start, as the renderers do before a host
// prepares them, at their rate until then.
RendererPair::RendererPair()
{
    loudness.prepare (hostRate);
    loudnessRate = hostRate;
}

void RendererPair::prepare (double newHostRate, int largestBlock, qlx::OversamplingFactor factorChoice,
                            qlx::OversamplingFilter filterChoice)
{
    hostRate = newHostRate > 0.0 ? newHostRate : 48000.0;
    maxBlock = std::max (largestBlock, 1);

    playing = currentIndex.load();
    crossfading = false;
    holdRemaining = 0;
    fadePosition = 0;
    crossfadeLength = samplesFor (kSwitchFadeSeconds, hostRate);
    halfFadeLength = samplesFor (kSwitchFadeSeconds / 2.0, hostRate);
    mixedBlock = false;
    mixedMeters = {};
    lastHeard = {};
    stage.store (idle);
    resetRequested.store (false); // preparing clears more than a reset would

    renderers[(size_t) playing].prepare (hostRate, maxBlock, factorChoice, filterChoice);
    renderers[(size_t) (1 - playing)].release();
    retiredHeld = false;

    for (auto& channel : scratch32)
        channel.assign ((size_t) maxBlock, 0.0f);
    for (auto& channel : scratch64)
        channel.assign ((size_t) maxBlock, 0.0);
    for (auto& channel : dry32)
        channel.assign ((size_t) maxBlock, 0.0f);
    for (auto& channel : dry64)
        channel.assign ((size_t) maxBlock, 0.0);

    // The capture belongs to the audio the host hears, not to a renderer: it
    // goes on across a preparation at the same rate.
    if (hostRate != loudnessRate)
    {
        loudness.prepare (hostRate);
        loudnessRate = hostRate;
    }
    restartsSeen[(size_t) playing] = renderers[(size_t) playing].primary.loudnessRestarts;
    ready = true;
}

void RendererPair::reset()
{
    playing = currentIndex.load();
    crossfading = false;
    holdRemaining = 0;
    fadePosition = 0;
    mixedBlock = false;
    mixedMeters = {};
    lastHeard = {};
    stage.store (idle);

    renderers[(size_t) playing].reset();
    renderers[(size_t) (1 - playing)].release();
    restartsSeen[(size_t) playing] = renderers[(size_t) playing].primary.loudnessRestarts;
    retiredHeld = false;
    ready = false;
}

qlx::QualityRender& RendererPair::current() noexcept
{
    return renderers[(size_t) currentIndex.load()];
}

const qlx::QualityRender& RendererPair::current() const noexcept
{
    return renderers[(size_t) currentIndex.load()];
}

bool RendererPair::beginSwitch (qlx::OversamplingFactor factorChoice, qlx::OversamplingFilter filterChoice)
{
    if (! ready || switching())
        return false;

    // The idle renderer belongs to this side until the stage says otherwise:
    // everything it needs is allocated here, none of it on the audio thread.
    const int next = 1 - currentIndex.load();
    renderers[(size_t) next].prepare (hostRate, maxBlock, factorChoice, filterChoice);
    sinceSwitch.store (0, std::memory_order_release);
    currentIndex.store (next);
    retiredHeld = true;
    stage.store (handedOver, std::memory_order_release);
    return true;
}

bool RendererPair::markReported() noexcept
{
    int expected = handedOver;
    return stage.compare_exchange_strong (expected, reported, std::memory_order_acq_rel);
}

bool RendererPair::switching() const noexcept
{
    return stage.load (std::memory_order_acquire) != idle;
}

bool RendererPair::awaitingTake() const noexcept
{
    const int now = stage.load (std::memory_order_acquire);
    return now == handedOver || now == reported;
}

bool RendererPair::awaitingReportedTake() const noexcept
{
    return stage.load (std::memory_order_acquire) == reported;
}

const qlx::QualityRender& RendererPair::heard() const noexcept
{
    const int index = currentIndex.load();
    return renderers[(size_t) (awaitingTake() ? 1 - index : index)];
}

void RendererPair::releaseRetired()
{
    if (! retiredHeld || switching())
        return;
    renderers[(size_t) (1 - currentIndex.load())].release();
    retiredHeld = false;
}

const qlx::CoreMeters& RendererPair::heardMeters() const noexcept
{
    return mixedBlock ? mixedMeters : ownMeters (renderers[(size_t) playing]);
}

void RendererPair::countHeard (int numSamples) noexcept
{
    // Before the audio thread takes a handed-over renderer it still plays the
    // other one.
    if (playing == currentIndex.load (std::memory_order_relaxed))
        sinceSwitch.fetch_add ((std::uint64_t) numSamples, std::memory_order_acq_rel);
}

void RendererPair::beginBlock() noexcept
{
    blockCount.fetch_add (1, std::memory_order_relaxed);
    takeHandedOver();
    if (resetRequested.exchange (false, std::memory_order_acq_rel))
        clearSignalState();
}

void RendererPair::takeHandedOver() noexcept
{
    if (crossfading)
        return;

    // Reported while no audio flowed: the host already compensates the new
    // latency, and there is nothing to fade from.
    int expected = reported;
    if (stage.compare_exchange_strong (expected, taken, std::memory_order_acq_rel))
    {
        playing = 1 - playing;
        restartsSeen[(size_t) playing] = renderers[(size_t) playing].primary.loudnessRestarts;
        stage.store (idle, std::memory_order_release);
        return;
    }

    expected = handedOver;
    if (switchesHeld || ! stage.compare_exchange_strong (expected, taken, std::memory_order_acq_rel))
        return;

    playing = 1 - playing;
    crossfading = true;
    restartsSeen[(size_t) playing] = renderers[(size_t) playing].primary.loudnessRestarts;
    const std::int32_t incomingLatency = renderers[(size_t) playing].latency;
    sequential = incomingLatency != renderers[(size_t) (1 - playing)].latency;
    // The new renderer's first output is its filters filling up: it is heard
    // only once its latency has passed. Fading out the old one meanwhile
    // keeps the silence between them short.
    holdRemaining = sequential ? std::max (incomingLatency - halfFadeLength, (std::int32_t) 0) : incomingLatency;
    fadeEnd = sequential ? 2 * halfFadeLength : crossfadeLength;
    fadePosition = 0;
}

RendererPair::SwitchWeights RendererPair::weightsAt (std::int32_t position) const noexcept
{
    if (! sequential)
    {
        const double incoming = (double) position / (double) crossfadeLength;
        return { 1.0 - incoming, incoming };
    }
    if (position < halfFadeLength)
        return { 1.0 - (double) position / (double) halfFadeLength, 0.0 };
    return { 0.0, (double) (position - halfFadeLength) / (double) halfFadeLength };
}

void RendererPair::processBypassed (float* left, float* right, int numSamples) noexcept
{
    renderBypassed (left, right, numSamples);
}

void RendererPair::processBypassed (double* left, double* right, int numSamples) noexcept
{
    renderBypassed (left, right, numSamples);
}

template <typename Sample>
void RendererPair::renderBypassed (Sample* left, Sample* right, int numSamples) noexcept
{
    beginBlock();
    auto& incoming = renderers[(size_t) playing];
    if (! crossfading)
    {
        incoming.processBypassed (left, right, numSamples);
        return;
    }

    auto& outgoing = renderers[(size_t) (1 - playing)];
    auto& kept = scratchFor<Sample>();
    const int limit = (int) kept[0].size();
    for (int start = 0; start < numSamples; start += limit)
    {
        const int count = std::min (limit, numSamples - start);
        keepInput (left + start, right + start, count);
        incoming.processBypassed (left + start, right + start, count);
        outgoing.processBypassed (kept[0].data(), kept[1].data(), count);
        mixChunk (left + start, right + start, count);
    }
    finishCrossfadeIfDone();
}

void RendererPair::clearSignalState() noexcept
{
    if (crossfading)
    {
        crossfading = false;
        holdRemaining = 0;
        fadePosition = 0;
        stage.store (idle, std::memory_order_release);
    }
    renderers[(size_t) playing].clearSignal();
    mixedBlock = false;
    mixedMeters = {};
    lastHeard = {};
}

void RendererPair::finishCrossfadeIfDone() noexcept
{
    if (holdRemaining > 0 || fadePosition < fadeEnd)
        return;
    crossfading = false;
    stage.store (idle, std::memory_order_release);
}

RendererPair::MeasureGains RendererPair::gainsOf (const qlx::QualityRender& renderer) noexcept
{
    const qlx::ParallelCore& core = renderer.primary;
    if (! core.initialised)
        return {};
    return { core.heardInputGain(), core.unmeasuredGain(), true };
}

template <typename Sample>
void RendererPair::keepDry (const Sample* left, const Sample* right, int count) noexcept
{
    auto& dry = dryFor<Sample>();
    std::copy (left, left + count, dry[0].begin());
    std::copy (right, right + count, dry[1].begin());
}

template void RendererPair::keepDry (const float*, const float*, int) noexcept;
template void RendererPair::keepDry (const double*, const double*, int) noexcept;

// A core restarts the capture where a tonal change has settled (at the start
// of a block) or after a non-finite input; the outgoing renderer of a switch
// still hears edits made just before it.
void RendererPair::followLoudnessRestarts() noexcept
{
    bool restart = false;
    for (int index : { playing, 1 - playing })
    {
        if (index != playing && ! crossfading)
            continue;
        const std::uint64_t restarts = renderers[(size_t) index].primary.loudnessRestarts;
        restart = restart || restarts != restartsSeen[(size_t) index];
        restartsSeen[(size_t) index] = restarts;
    }
    if (restart)
        loudness.reset();
}

namespace
{
// std::equal's answer (==, so NaN never matches) with its early exit taken
// only between stretches of 64: without a branch per sample the comparison
// inside a stretch runs on vectors.
template <typename Sample>
bool equalSamples (const Sample* a, const Sample* b, int count) noexcept
{
    constexpr int kStretch = 64;
    for (int done = 0; done < count; done += kStretch)
    {
        const int end = std::min (count, done + kStretch);
        unsigned differing = 0;
        for (int i = done; i < end; ++i)
            differing |= a[i] == b[i] ? 0u : 1u;
        if (differing != 0)
            return false;
    }
    return true;
}
} // namespace

template <typename Sample>
void RendererPair::measureChunk (const Sample* left, const Sample* right, int count,
                                 const MeasureGains& before) noexcept
{
    followLoudnessRestarts();
    qlx::QualityRender& heard = renderers[(size_t) playing];
    qlx::ParallelCore& core = heard.primary;
    if (! heard.outputProcessed)
    {
        core.meterDeferred (left, right);
        return;
    }

    const MeasureGains after = gainsOf (heard);
    const MeasureGains start = before.known ? before : after;
    const auto& dry = dryFor<Sample>();

    // Nothing to scale and nothing changed: one weighting serves both sides.
    // Such output is finite, since the cores answer a sample that is not
    // with silence, and NaN never equals itself. A renderer that passed its
    // input through untouched, with no crossfade mixed in here, needs no
    // comparison.
    const bool unscaled =
        start.input == 1.0 && after.input == 1.0 && start.unmeasured == 1.0 && after.unmeasured == 1.0;
    const bool passedThrough = ! crossfading && heard.outputUnchanged;
    if (unscaled && passedThrough && core.metersDeferred())
    {
        // The core's meters of the same frames, tallied in the weighting's pass.
        qlx::wide::UnchangedTally tally{};
        loudness.pushUnprocessedFinite (left, right, count, tally);
        core.finishDeferredMeters (tally);
        return;
    }
    core.meterDeferred (left, right);
    if (unscaled &&
        (passedThrough || (equalSamples (left, dry[0].data(), count) && equalSamples (right, dry[1].data(), count))))
    {
        loudness.pushUnprocessedFinite (left, right, count);
        return;
    }

    constexpr int kStretch = 64;
    double input[2 * kStretch];
    double output[2 * kStretch];
    const double inputStep = (after.input - start.input) / (double) count;
    const double unmeasuredStep = (after.unmeasured - start.unmeasured) / (double) count;
    for (int done = 0; done < count; done += kStretch)
    {
        const int stretch = std::min (kStretch, count - done);
        for (int i = 0; i < stretch; ++i)
        {
            const int k = done + i;
            const double position = (double) (k + 1);
            const double inputGain = start.input + inputStep * position;
            const double outputGain = 1.0 / (start.unmeasured + unmeasuredStep * position);
            input[2 * i] = (double) dry[0][(size_t) k] * inputGain;
            input[2 * i + 1] = (double) dry[1][(size_t) k] * inputGain;
            output[2 * i] = (double) left[k] * outputGain;
            output[2 * i + 1] = (double) right[k] * outputGain;
        }
        loudness.pushFrames (input, output, stretch);
    }
}

template void RendererPair::measureChunk (const float*, const float*, int, const MeasureGains&) noexcept;
template void RendererPair::measureChunk (const double*, const double*, int, const MeasureGains&) noexcept;

template <typename Sample>
void RendererPair::keepInput (const Sample* left, const Sample* right, int count) noexcept
{
    auto& kept = scratchFor<Sample>();
    std::copy (left, left + count, kept[0].begin());
    std::copy (right, right + count, kept[1].begin());
}

template void RendererPair::keepInput (const float*, const float*, int) noexcept;
template void RendererPair::keepInput (const double*, const double*, int) noexcept;

template <typename Sample>
void RendererPair::mixChunk (Sample* left, Sample* right, int count) noexcept
{
    const auto& scratch = scratchFor<Sample>();
    for (int i = 0; i < count; ++i)
    {
        const auto k = (size_t) i;
        if (holdRemaining > 0)
        {
            left[i] = scratch[0][k];
            right[i] = scratch[1][k];
            --holdRemaining;
        }
        else if (fadePosition < fadeEnd)
        {
            const auto weights = weightsAt (fadePosition);
            left[i] = (Sample) ((double) scratch[0][k] * weights.outgoing + (double) left[i] * weights.incoming);
            right[i] = (Sample) ((double) scratch[1][k] * weights.outgoing + (double) right[i] * weights.incoming);
            ++fadePosition;
        }
    }
}

template void RendererPair::mixChunk (float*, float*, int) noexcept;
template void RendererPair::mixChunk (double*, double*, int) noexcept;

// The input peaks are the incoming renderer's, which saw the whole block; the
// output peaks, balance and correlation are the mix's, and the smoothed
// levels go on from what the block before showed.
template <typename Sample>
void RendererPair::meterMixedBlock (const Sample* left, const Sample* right, int numSamples) noexcept
{
    qlx::MeterAccumulator accumulator;
    for (int i = 0; i < numSamples; ++i)
        accumulator.addOutput ((double) left[i], (double) right[i]);

    const qlx::CoreMeters& incoming = ownMeters (renderers[(size_t) playing]);
    mixedMeters.inputPeakLeft = incoming.inputPeakLeft;
    mixedMeters.inputPeakRight = incoming.inputPeakRight;
    accumulator.finishOutput (mixedMeters, lastHeard, numSamples, hostRate);
    mixedBlock = true;
    lastHeard = mixedMeters;
}

template void RendererPair::meterMixedBlock (const float*, const float*, int) noexcept;
template void RendererPair::meterMixedBlock (const double*, const double*, int) noexcept;
