#pragma once

#include "engine/Controls.h"

#include <atomic>
#include <cstdint>

// Turns an oversampling choice (0 "Auto", 1 "1x" ... 5 "16x") into a factor.
// "Auto" renders at no less than 176.4 kHz, and at the host rate above 96 kHz.
int resolveOversamplingFactor (int choice, double sampleRate) noexcept;

// Meter values of one processed block, in publishing order.
struct RenderMeters
{
    float inputPeakLeft = 0.0f;
    float inputPeakRight = 0.0f;
    float outputPeakLeft = 0.0f;
    float outputPeakRight = 0.0f;
    float outputPeakMid = 0.0f;
    float outputPeakSide = 0.0f;
    float balance = 0.0f;
    float correlation = 0.0f;
    float outputLevelLeft = 0.0f;
    float outputLevelRight = 0.0f;
};

// Renders host blocks. For now a pass-through at the host rate: no
// oversampling, no latency, and the block is left as it is.
class QualityRender
{
public:
    void prepare (double hostRate, int largestBlock, int factorChoice, int filterChoice);
    void reset();

    template <typename Sample>
    void process (Sample* left, Sample* right, int numSamples, const Controls& target);

    template <typename Sample>
    void processBypassed (Sample* left, Sample* right, int numSamples);

    RenderMeters meters;
    std::atomic<bool> fadeArmed{ false };
    std::int32_t latency = 0;
    std::int32_t factor = 1;
    std::int32_t filter = 0;
    bool fading = false;
};
