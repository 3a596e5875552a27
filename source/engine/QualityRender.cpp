/*
 * Turns an oversampling choice into a factor and keeps the state of a renderer that leaves the
 * samples of each block untouched.
 */
#include "engine/QualityRender.h"

#include <algorithm>

int resolveOversamplingFactor (int choice, double sampleRate) noexcept
{
    // An explicit choice is a power of two: 1 gives 1, 3 gives 4, and 5 or more stops at 16.
    if (choice >= 1)
        return 1 << std::min (choice - 1, 4);

    if (sampleRate > 96000.0)
        return 1;

    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    // Takes the smallest factor that reaches 176.4 kHz: 44100 and 48000 both give 4, 96000 gives
    // 2.
    for (int factor = 1; factor < 16; factor *= 2)
        if (rate * factor >= 176400.0)
            return factor;
    return 16;
}

void QualityRender::prepare (double, int, int, int filterChoice)
{
    factor = 1;
    filter = std::clamp (filterChoice, 0, 3);
    latency = 0;
    fading = false;
    fadeArmed.store (false);
    meters = {};
}

void QualityRender::reset()
{
    fading = false;
    fadeArmed.store (false);
    meters = {};
}

template <typename Sample>
void QualityRender::process (Sample*, Sample*, int, const Controls&)
{
    fadeArmed.exchange (false);
}

template <typename Sample>
void QualityRender::processBypassed (Sample*, Sample*, int)
{
}

// The template bodies live in this source file, so the sample types callers may link against are
// instantiated here.
template void QualityRender::process (float*, float*, int, const Controls&);
template void QualityRender::process (double*, double*, int, const Controls&);
template void QualityRender::processBypassed (float*, float*, int);
template void QualityRender::processBypassed (double*, double*, int);
