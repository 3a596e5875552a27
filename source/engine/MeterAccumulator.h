#pragma once

#include "engine/ParallelCore.h"

#include <algorithm>
#include <cmath>

namespace qlx
{

// Peaks and sums of a rendered block, finished into meter values by the
// core's own finishing step.
struct MeterAccumulator
{
    float inputLeft = 0.0f, inputRight = 0.0f;
    float left = 0.0f, right = 0.0f, mid = 0.0f, side = 0.0f;
    double sumLL = 0.0, sumLR = 0.0, sumRR = 0.0;

    void addOutput (double l, double r) noexcept
    {
        left = std::max (left, std::abs (static_cast<float> (l)));
        right = std::max (right, std::abs (static_cast<float> (r)));
        mid = std::max (mid, std::abs (static_cast<float> ((l + r) * 0.5)));
        side = std::max (side, std::abs (static_cast<float> ((l - r) * 0.5)));
        sumLL += l * l;
        sumLR += l * r;
        sumRR += r * r;
    }

    void addInput (double l, double r) noexcept
    {
        inputLeft = std::max (inputLeft, std::abs (static_cast<float> (l)));
        inputRight = std::max (inputRight, std::abs (static_cast<float> (r)));
    }

    // Output peaks, balance and correlation; the smoothed levels move from
    // `levelsFrom` towards the peaks with a 300 ms time constant.
    void finishOutput (CoreMeters& m, const CoreMeters& levelsFrom, int numSamples, double rate) const noexcept
    {
        m.outputPeakLeft = left;
        m.outputPeakRight = right;
        m.outputPeakMid = mid;
        m.outputPeakSide = side;
        m.outputLevelLeft = levelsFrom.outputLevelLeft;
        m.outputLevelRight = levelsFrom.outputLevelRight;
        const double followWeight = numSamples > 0 ? 1.0 - std::exp (-numSamples / std::max (0.3 * rate, 1.0)) : 0.0;
        finishMeters (m, sumLL, sumLR, sumRR, followWeight);
    }
};

} // namespace qlx
