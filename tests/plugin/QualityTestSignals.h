#pragma once

// The stereo signals, the delay measurement and the quality setting that the
// tests of the renderers and their oversampling choices share.
#include "../PlainValues.h"
#include "plugin/PluginProcessor.h"

#include <random>
#include <vector>

namespace qualitytest
{
inline constexpr double kRate = 48000.0;
inline constexpr int kMaxBlock = 512; // the largest block the host prepares for

struct Stereo
{
    std::vector<double> left, right;
    explicit Stereo (size_t n = 0) : left (n), right (n) {}
    size_t size() const { return left.size(); }
};

// The realtime oversampling factor and filter, as choice indices.
inline void setQuality (DovraneProcessor& processor, int factorChoice, int filterChoice)
{
    testing_support::setPlain (processor, "quality.factor", (float) factorChoice);
    testing_support::setPlain (processor, "quality.filter", (float) filterChoice);
}

// Low-passed noise: most of its energy sits where every oversampling filter
// is flat, so the lag of the strongest correlation is the delay.
inline Stereo lowNoise (size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::normal_distribution<double> normal (0.0, 0.1);
    Stereo s (n);
    double state = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        state += 0.05 * (normal (rng) - state);
        s.left[i] = state;
        s.right[i] = -0.5 * state;
    }
    return s;
}

// The lag, up to maxLag, at which the output correlates best with the input
// from sample `from` on.
inline int measuredDelay (const std::vector<double>& input, const std::vector<double>& output, size_t from, int maxLag)
{
    int best = 0;
    double bestScore = -1.0;
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double score = 0.0;
        for (size_t i = from; i + (size_t) lag < output.size(); ++i)
            score += input[i] * output[i + (size_t) lag];
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}
} // namespace qualitytest
