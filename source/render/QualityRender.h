#pragma once

#include "engine/Choices.h"
#include "engine/Controls.h"
#include "engine/ParallelCore.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace qlx
{

// Turns an oversampling choice into a factor. "Auto" renders at no less than
// 176.4 kHz, and at the host rate above 96 kHz.
int resolveOversamplingFactor (OversamplingFactor choice, double sampleRate) noexcept;

// Runs the parallel core at the host rate or oversampled by 2 to 16, reports
// the latency that costs, keeps bypassed audio aligned with it, and hands
// whole new sounds over from one core to the other with a 50 ms crossfade.
// One algorithm for 32- and 64-bit buffers.
class QualityRender
{
public:
    QualityRender();
    ~QualityRender();

    // Not while processing. Builds the oversamplers and sizes every buffer, so
    // that processing never allocates.
    void prepare (double newHostRate, int largestBlock, OversamplingFactor factorChoice,
                  OversamplingFilter filterChoice);
    void reset();

    // Audio thread between blocks, or while not processing: forgets the audio
    // so far (filter, oversampler, delay, hand-over and meter state), as if
    // silence had gone on for ever. Settings, latency, buffers and the
    // loudness capture stay; no allocation.
    void clearSignal() noexcept;

    // Not while processing: frees the oversamplers and buffers of a renderer
    // that no longer plays. It must be prepared again before it processes.
    void release();

    void process (float* left, float* right, int numSamples, const Controls& target) noexcept;
    void process (double* left, double* right, int numSamples, const Controls& target) noexcept;

    // The host bypasses the plug-in: only the latency is applied.
    void processBypassed (float* left, float* right, int numSamples) noexcept;
    void processBypassed (double* left, double* right, int numSamples) noexcept;

    // Takes a pending hand-over request from the message thread. The thread
    // writes a sound's parameters before it requests the hand-over, so taking
    // the request before reading the parameters finds the whole new sound.
    void takeHandOverRequest() noexcept;

    // Renders one block with the controls readControls() returns, read after
    // the pending hand-over request has been taken.
    template <typename Sample, typename ReadControls>
    void processReading (Sample* left, Sample* right, int numSamples, ReadControls&& readControls) noexcept
    {
        takeHandOverRequest();
        const Controls target = readControls();
        render (left, right, numSamples, target);
    }

    // Takes a pending request and starts the hand-over to the target: a
    // request is dropped while the primary has not yet processed anything, and
    // held back while another hand-over is still running, so that no
    // crossfade is ever cut short.
    void beginFadeIfArmed (const Controls& target) noexcept;

    ParallelCore primary;
    ParallelCore secondary;
    CoreMeters meters;
    std::atomic<bool> fadeArmed{ false };
    std::int32_t latency = 0;
    std::int32_t factor = 1;
    OversamplingFilter filter = OversamplingFilter::minimumPhase;
    std::int32_t maxBlock = 1;
    std::int32_t fadeRemaining = 0;
    std::int32_t fadeLength = 0;
    double hostRate = 48000.0;
    bool fading = false; // the last block went through a hand-over crossfade
    // The last block's output was the processed sound alone (the cores'
    // outputProcessed, and no bypass mixed in here).
    bool outputProcessed = true;
    // The last block's output was its input bit for bit (the primary's
    // outputUnchanged, at the host rate, with no hand-over mixed in).
    bool outputUnchanged = false;
    // The primary may leave the meters of a block that passes through at the
    // host rate, with no hand-over mixed in, waiting for its owner
    // (ParallelCore::deferUnchangedMeters).
    bool deferUnchangedMeters = false;

private:
    template <typename Sample>
    struct Buffers
    {
        std::unique_ptr<juce::dsp::Oversampling<Sample>> oversampler;
        std::array<std::vector<Sample>, 2> dry;     // host-rate input of the current chunk
        std::array<std::vector<Sample>, 2> delay;   // rings delaying the dry signal by the latency
        std::array<std::vector<Sample>, 2> scratch; // input copy for the outgoing core of a hand-over
    };

    template <typename Sample>
    Buffers<Sample>& buffersFor() noexcept;

    template <typename Sample>
    void buildOversampler (Buffers<Sample>& buffers, int stages);

    template <typename Sample>
    void sizeBuffers (Buffers<Sample>& buffers);

    // Renders a block; a hand-over request must have been taken before.
    template <typename Sample>
    void render (Sample* left, Sample* right, int numSamples, const Controls& target) noexcept;

    void startTakenHandOver (const Controls& target) noexcept;

    template <typename Sample>
    void renderHostRate (Sample* left, Sample* right, int numSamples, const Controls& target) noexcept;

    template <typename Sample>
    void renderOversampled (Sample* left, Sample* right, int numSamples, const Controls& target) noexcept;

    // Runs the primary on a block and, while a hand-over lasts, the secondary on
    // a copy of the same input, mixing the two.
    template <typename Sample>
    void runCores (Sample* left, Sample* right, int numSamples, const Controls& target) noexcept;

    template <typename Sample>
    void delayBypassed (Sample* left, Sample* right, int numSamples) noexcept;

    // What the primary renders: the target, or while a further hand-over
    // waits for the running one, the sound it was handed (with the live bypass).
    Controls primaryTarget (const Controls& target) const noexcept;

    Buffers<float> buffers32;
    Buffers<double> buffers64;
    std::int32_t delayIndex = 0;
    double bypassMix = 0.0;
    bool started = false;
    bool handOverTaken = false; // a request has been taken and not yet started
    Controls handedOver;        // the settings the running hand-over goes to
};

} // namespace qlx
