/*
 * Splits each channel at 170 Hz, bends only the lows through tanh and adds the untouched rest
 * back. After reset, design has to run before process: until then the sections are identity and
 * the whole signal would count as lows.
 */
#include "engine/TransformerStage.h"
#include "engine/ParallelCoreStretch.h"
#include "engine/WideStages.h"

using namespace qlx::stretch;

namespace qlx
{
namespace
{
constexpr double kLowPassHz = 170.0;
} // namespace

void TransformerStage::reset() noexcept
{
    low = std::array<Biquad, 2>{};
    key.valid = false;
}

void TransformerStage::design (double rate) noexcept
{
    if (key.changed ({ rate }))
        for (Biquad& s : low)
            designLowPass (s, kLowPassHz, rate);
}

// 2 * count must fit in kPairs, since lows takes two doubles per frame.
void TransformerStage::process (double* pairs, std::int32_t count, double drive, double inverse) noexcept
{
    // Negated so that a NaN drive returns here too.
    if (! (drive > 0.0))
        return;

    // The low-pass in one pass, the curve (no state) in the next.
    alignas (16) double lows[kPairs];
    SectionPair lowPass;
    lowPass.load (low[0], low[1]);
    for (std::int32_t i = 0; i < count; ++i)
        storePair (lows + 2 * i, lowPass.process (loadPair (pairs + 2 * i)));
    lowPass.storeState (low[0], low[1]);

#if DOVRANE_WIDE_AVX2
    if (runFourWide())
    {
        wide::transformerCurve (kExp2Steps.data(), pairs, lows, 2 * count, drive, inverse);
        return;
    }
#endif
    const DoublePair drives = splat (drive);
    const DoublePair inverses = splat (inverse);
    const PairTanh& fastTanhPair = kPairTanh;
    for (std::int32_t i = 0; i < count; ++i)
    {
        const DoublePair lowPart = loadPair (lows + 2 * i);
        // With drive 2, low 0.5 and x 0.8 this gives 0.762 * 0.5 + 0.3 = 0.681.
        storePair (pairs + 2 * i, fastTanhPair (drives * lowPart) * inverses + (loadPair (pairs + 2 * i) - lowPart));
    }
}
} // namespace qlx
