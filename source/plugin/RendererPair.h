#pragma once

#include "engine/Controls.h"
#include "engine/LoudnessMatch.h"
#include "render/QualityRender.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <vector>

// The quality renderer the host hears and a second one, which the message side
// prepares for a new oversampling choice while the first goes on playing. The
// audio thread takes the prepared renderer at the start of a block and runs
// both on the same input, so that a new choice takes effect without the host
// preparing the plug-in again. The two sides meet in one atomic stage: the
// audio thread neither allocates, frees nor waits for the message side.
//
// Two renderers of equal latency sound in time with each other and crossfade
// once the new one's filters have filled. Two of different latencies would
// cancel each other wherever their delays put a tone out of phase, and the
// output's delay cannot move from one latency to the other without dropping or
// repeating audio: the old renderer fades out and the new one fades in, so the
// change of delay falls into the silence between them. A renderer whose
// latency the host was told while no audio flowed has nothing to fade from:
// the next block takes it whole.
//
// The loudness comparison of gain match is measured here, once for both, at
// the host's rate: the dry input before it is up-sampled and the output the
// host hears after it is down-sampled, so that a switch or a same-rate
// preparation never interrupts the capture. The output is measured without
// the gain-match correction and the listening trim, which the cores apply:
// their known gain is taken back out, so that a new correction replaces the
// old one instead of adding to it.
//
// Message side means the caller that is not the audio thread; the owner makes
// sure that only one such call runs at a time.
class RendererPair
{
public:
    RendererPair();

    // Not while processing. Prepares the current renderer, abandons any switch
    // under way and frees the other renderer. The loudness capture goes on
    // unless the rate changes.
    void prepare (double newHostRate, int largestBlock, qlx::OversamplingFactor factorChoice,
                  qlx::OversamplingFilter filterChoice);

    // Not while processing. Clears the current renderer's state; switching
    // waits for the next prepare. The loudness capture goes on.
    void reset();

    // Message side: the loudness comparison of what the host heard since the
    // capture last restarted (a settled edit, a non-finite input, a new rate
    // or restartLoudness).
    qlx::LoudnessMatch::Reading readLoudness() const { return loudness.read(); }

    // Any thread: the capture starts again at the next block.
    void restartLoudness() noexcept { loudness.requestRestart(); }

    // Message side: the renderer that plays, or that the audio thread takes at
    // its next block.
    qlx::QualityRender& current() noexcept;
    const qlx::QualityRender& current() const noexcept;

    // Message side: prepares the idle renderer for a new choice and hands it to
    // the audio thread, which takes it while it renders in realtime and
    // crossfades to it. False, with nothing done, before the first prepare,
    // after a reset or while a switch is still under way.
    bool beginSwitch (qlx::OversamplingFactor factorChoice, qlx::OversamplingFilter filterChoice);

    // Message side, once the owner has reported the handed-over renderer's
    // latency: the audio thread takes it at its next block, offline too, and
    // without a fade, since nothing has been heard while it waited. False
    // when the audio thread took it first or a prepare abandoned it.
    bool markReported() noexcept;

    // A renderer has been handed to the audio thread and not yet taken over
    // completely.
    bool switching() const noexcept;

    // A renderer has been handed over and the audio thread has not taken it:
    // the other one is still the one heard. reported: its latency has been
    // reported, so it waits only for the next block.
    bool awaitingTake() const noexcept;
    bool awaitingReportedTake() const noexcept;

    // Message side: the renderer the host hears, or heard last.
    const qlx::QualityRender& heard() const noexcept;

    // Message side: prepared and not reset since.
    bool prepared() const noexcept { return ready; }

    // Any thread: blocks the audio thread has begun since construction.
    std::uint64_t blocksBegun() const noexcept { return blockCount.load (std::memory_order_relaxed); }

    // Any thread: asks the audio thread to clear the signal state at the start
    // of its next block: any switch ends, the renderer that plays forgets its
    // filter, oversampler, delay, fade and meter state. Settings, latency,
    // buffers, the readiness to switch and the loudness capture stay.
    void requestReset() noexcept { resetRequested.store (true, std::memory_order_release); }

    // Message side: frees the renderer that the last finished switch retired.
    void releaseRetired();

    // Audio thread: while the host renders offline a handed-over renderer
    // whose latency has not been reported waits, so that the delay heard is
    // the one the host compensates.
    void holdSwitches (bool hold) noexcept { switchesHeld = hold; }

    // Any thread: host samples the current renderer has processed since the
    // last switch handed it over (0 until the audio thread takes it).
    std::uint64_t heardSinceSwitch() const noexcept { return sinceSwitch.load (std::memory_order_acquire); }

    // Audio thread: renders one block with the controls readControls()
    // returns, read after the renderer that plays has taken its pending
    // hand-over request, as QualityRender::processReading does. Host bypass
    // goes through processBypassed, so that the dry signal crosses a switch
    // with the same crossfade.
    template <typename Sample, typename ReadControls>
    void processReading (Sample* left, Sample* right, int numSamples, ReadControls&& readControls) noexcept
    {
        beginBlock();
        auto& incoming = renderers[(size_t) playing];
        const int limit = (int) dryFor<Sample>()[0].size();
        if (limit < 1)
        {
            // Never prepared: no room for the input, so nothing is measured.
            incoming.processReading (left, right, numSamples, readControls);
            lastHeard = heardMeters();
            return;
        }
        if (! crossfading && numSamples <= limit)
        {
            const MeasureGains before = gainsOf (incoming);
            keepDry (left, right, numSamples);
            // The loudness feed tallies the meters of a block that passes through.
            incoming.deferUnchangedMeters = true;
            incoming.processReading (left, right, numSamples, readControls);
            incoming.deferUnchangedMeters = false;
            measureChunk (left, right, numSamples, before);
            loudness.publish();
            mixedBlock = false;
            lastHeard = heardMeters();
            countHeard (numSamples);
            return;
        }

        // A block longer than the host announced goes in chunks the dry copy holds.
        auto& outgoing = renderers[(size_t) (1 - playing)];
        qlx::Controls target;
        for (int start = 0; start < numSamples; start += limit)
        {
            const int count = std::min (limit, numSamples - start);
            const MeasureGains before = gainsOf (incoming);
            keepDry (left + start, right + start, count);
            if (crossfading)
                keepInput (left + start, right + start, count);
            if (start == 0)
                incoming.processReading (left, right, count,
                                         [&]
                                         {
                                             target = readControls();
                                             return target;
                                         });
            else
                incoming.process (left + start, right + start, count, target);
            if (crossfading)
            {
                auto& kept = scratchFor<Sample>();
                outgoing.process (kept[0].data(), kept[1].data(), count, target);
                mixChunk (left + start, right + start, count);
            }
            measureChunk (left + start, right + start, count, before);
        }
        loudness.publish();
        if (crossfading)
            meterMixedBlock (left, right, numSamples);
        else
        {
            mixedBlock = false;
            lastHeard = heardMeters();
        }
        countHeard (numSamples);
        if (crossfading)
            finishCrossfadeIfDone();
    }

    void processBypassed (float* left, float* right, int numSamples) noexcept;
    void processBypassed (double* left, double* right, int numSamples) noexcept;

    // Audio thread: the meters of the last processed block as the host heard
    // it: while two renderers are mixed, measured on the mix.
    const qlx::CoreMeters& heardMeters() const noexcept;

private:
    enum Stage : int
    {
        idle,       // the audio thread plays the current renderer; the other belongs to the message side
        handedOver, // the current renderer is new and not reported: taken in realtime only, with a fade
        reported,   // the current renderer is new and reported: taken at the next block, without a fade
        taken       // the audio thread fades to the current renderer and owns both until it sets idle
    };

    template <typename Sample>
    std::array<std::vector<Sample>, 2>& scratchFor() noexcept
    {
        if constexpr (std::is_same_v<Sample, float>)
            return scratch32;
        else
            return scratch64;
    }

    template <typename Sample>
    std::array<std::vector<Sample>, 2>& dryFor() noexcept
    {
        if constexpr (std::is_same_v<Sample, float>)
            return dry32;
        else
            return dry64;
    }

    template <typename Sample>
    void renderBypassed (Sample* left, Sample* right, int numSamples) noexcept;

    // The input gain the dry signal is measured with and the gain the output
    // is measured without (part of the cores' output scaling), as the
    // renderer that plays applies them; not known before its first block.
    struct MeasureGains
    {
        double input = 1.0;
        double unmeasured = 1.0;
        bool known = false;
    };
    static MeasureGains gainsOf (const qlx::QualityRender& renderer) noexcept;

    // The host-rate input of a chunk, kept for the loudness comparison.
    template <typename Sample>
    void keepDry (const Sample* left, const Sample* right, int count) noexcept;

    // Feeds the comparison with the kept input and the chunk as the host
    // hears it, after a restart the cores asked for. The gains move linearly
    // from those before the chunk to those after it. A chunk whose output was
    // not the processed sound (bypass, or monitoring other than normal) is
    // left out, input and output alike.
    template <typename Sample>
    void measureChunk (const Sample* left, const Sample* right, int count, const MeasureGains& before) noexcept;
    void followLoudnessRestarts() noexcept;

    // The input of a chunk, kept for the outgoing renderer.
    template <typename Sample>
    void keepInput (const Sample* left, const Sample* right, int count) noexcept;

    // Mixes the outgoing renderer's chunk, in the scratch buffers, into the
    // incoming one's.
    template <typename Sample>
    void mixChunk (Sample* left, Sample* right, int count) noexcept;

    // The weights of the outgoing and the incoming renderer at a position of
    // the switch after the hold.
    struct SwitchWeights
    {
        double outgoing, incoming;
    };
    SwitchWeights weightsAt (std::int32_t position) const noexcept;

    // The meters of a mixed block, from the audio it returns.
    template <typename Sample>
    void meterMixedBlock (const Sample* left, const Sample* right, int numSamples) noexcept;

    // The start of every block: takes a handed-over renderer and applies a
    // requested reset.
    void beginBlock() noexcept;
    void takeHandedOver() noexcept;
    void clearSignalState() noexcept;
    void countHeard (int numSamples) noexcept;
    void finishCrossfadeIfDone() noexcept;

    std::array<qlx::QualityRender, 2> renderers;
    std::atomic<int> stage{ idle };
    std::atomic<int> currentIndex{ 0 }; // written by the message side
    // Cleared by the message side when it hands a renderer over; counted up
    // by the audio thread once it plays that renderer.
    std::atomic<std::uint64_t> sinceSwitch{ 0 };
    std::atomic<std::uint64_t> blockCount{ 0 }; // counted by the audio thread
    std::atomic<bool> resetRequested{ false };

    // Message side.
    double hostRate = 48000.0;
    std::int32_t maxBlock = 1;
    bool ready = false;       // prepared and not reset since
    bool retiredHeld = false; // the idle renderer still holds its buffers

    // Audio thread (and prepare/reset, which never run concurrently with it).
    int playing = 0;
    bool crossfading = false;
    bool switchesHeld = false;
    bool sequential = false;        // the switch fades out, then in, instead of crossfading
    std::int32_t holdRemaining = 0; // samples of the old renderer alone before the weights move
    std::int32_t fadePosition = 0;
    std::int32_t fadeEnd = 1;
    std::int32_t crossfadeLength = 1;
    std::int32_t halfFadeLength = 1; // each of the fade-out and the fade-in
    bool mixedBlock = false;         // the last block mixed two renderers
    qlx::CoreMeters mixedMeters;
    qlx::CoreMeters lastHeard;                   // what heardMeters() gave for the block before
    std::array<std::vector<float>, 2> scratch32; // the outgoing renderer's copy of the input
    std::array<std::vector<double>, 2> scratch64;

    // The loudness comparison. The audio thread feeds it; it is prepared by
    // the message side only when the rate changes.
    qlx::LoudnessMatch loudness;
    double loudnessRate = 0.0;
    std::array<std::uint64_t, 2> restartsSeen{}; // each renderer's primary's loudnessRestarts, as followed
    std::array<std::vector<float>, 2> dry32;     // the host-rate input of the chunk being rendered
    std::array<std::vector<double>, 2> dry64;
};
