// The core's drive stage over one stretch of pairs. The other stages have
// classes of their own (TransformerStage, BandLanes, ShelfPaths,
// VoicingStage); the output stage and the block around them are in
// ParallelCoreChain.cpp.
#include "engine/ParallelCoreDesign.h"
#include "engine/ParallelCoreStretch.h"
#include "engine/WideStages.h"

#include <algorithm>
#include <cmath>

namespace qlx
{

using namespace qlx::stretch;

// Drive with focus, left and right side by side, each with its level hold.
// The stage runs in three passes: the emphasis and split sections, the curve
// (no state, so successive samples overlap fully, and four doubles at a time
// where the processor can), then the de-emphasis with the level hold. One
// pass for all would hold too many steps per sample for the processor to
// overlap the sections' recurrences of successive samples.
void ParallelCore::DriveStage::reset() noexcept
{
    driveEmphasis = StereoSection{};
    driveDeemphasis = StereoSection{};
    driveSplit = StereoSection{};
    resetHolds();
    focusKey.valid = false;
    splitKey.valid = false;
}

void ParallelCore::DriveStage::resetHolds() noexcept
{
    driveHold = std::array<LevelHold, 2>{};
}

void ParallelCore::DriveStage::design (double focusPct, double rate) noexcept
{
    const double focus = -9.0 * std::clamp (focusPct / 100.0, -1.0, 1.0);
    if (focusKey.changed ({ focus, rate }))
    {
        if (std::abs (focus) < 1e-9)
        {
            driveEmphasis = StereoSection{};
            driveDeemphasis = StereoSection{};
        }
        else
        {
            const double hz = qlx::coredesign::stageFrequency (700.0, rate);
            for (std::size_t ch = 0; ch < 2; ++ch)
            {
                designLowShelf (driveEmphasis[ch], hz, focus, rate);
                designLowShelf (driveDeemphasis[ch], hz, -focus, rate);
            }
        }
    }

    if (splitKey.changed ({ rate }))
        for (Biquad& s : driveSplit)
            designLowPass (s, std::min (0.45 * rate, 3500.0), rate);
}

void ParallelCore::DriveStage::process (double* pairs, std::int32_t count, double amount, double inverse,
                                        double keeperCoeff) noexcept
{
    alignas (16) double emphasised[kPairs];
    alignas (16) double split[kPairs];
    alignas (16) double shaped[kPairs];
    SectionPair emphasis, splitLow, deemphasis;
    emphasis.load (driveEmphasis[0], driveEmphasis[1]);
    splitLow.load (driveSplit[0], driveSplit[1]);
    deemphasis.load (driveDeemphasis[0], driveDeemphasis[1]);
    for (std::int32_t i = 0; i < count; ++i)
    {
        const DoublePair y1 = emphasis.process (loadPair (pairs + 2 * i));
        storePair (emphasised + 2 * i, y1);
        storePair (split + 2 * i, splitLow.process (y1));
    }
    emphasis.storeState (driveEmphasis[0], driveEmphasis[1]);
    splitLow.storeState (driveSplit[0], driveSplit[1]);

    // tanh (A y2) / A + tanh (A/4 (y1 - y2)) / (A/4), one multiplication by
    // 1/A instead of two divisions.
#if DOVRANE_WIDE_AVX2
    const bool fourWide = runFourWide();
    if (fourWide)
        qlx::wide::driveCurve (kExp2Steps.data(), emphasised, split, shaped, 2 * count, amount, amount * 0.25, inverse);
#else
    const bool fourWide = false;
#endif
    if (! fourWide)
    {
        const DoublePair full = splat (amount);
        const DoublePair quarter = splat (amount * 0.25);
        const DoublePair inverses = splat (inverse);
        const DoublePair four = heldConstant (4.0);
        const PairTanh& fastTanhPair = kPairTanh;
        for (std::int32_t i = 0; i < count; ++i)
        {
            const DoublePair y1 = loadPair (emphasised + 2 * i);
            const DoublePair y2 = loadPair (split + 2 * i);
            storePair (shaped + 2 * i,
                       (fastTanhPair (full * y2) + four * fastTanhPair (quarter * (y1 - y2))) * inverses);
        }
    }
    if (runFourWide())
    {
        wideHoldLevel (pairs, shaped, count, keeperCoeff);
        return;
    }
    holdLevel (pairs, shaped, count, deemphasis, keeperCoeff);
    deemphasis.storeState (driveDeemphasis[0], driveDeemphasis[1]);
}

// The same, two frames at a time.
void ParallelCore::DriveStage::wideHoldLevel (double* pairs, const double* curved, std::int32_t count,
                                              double keeperCoeff) noexcept
{
#if DOVRANE_WIDE_AVX2
    qlx::wide::DriveHoldPack pack{};
    const std::array<const Biquad*, 2> sections{ &driveDeemphasis[0], &driveDeemphasis[1] };
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const Biquad& b = *sections[ch];
        const std::array<double, 7> values{ b.b0, b.b1, b.b2, b.a1, b.a2, b.s1, b.s2 };
        for (std::size_t v = 0; v < values.size(); ++v)
            pack.deemphasis[v][ch] = values[v];
        pack.powerIn[ch] = driveHold[ch].powerIn;
        pack.powerOut[ch] = driveHold[ch].powerOut;
        pack.gain[ch] = driveHold[ch].gain;
    }
    pack.coeff = keeperCoeff;
    qlx::wide::driveHold (pack, pairs, curved, count);
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        driveDeemphasis[ch].s1 = pack.deemphasis[5][ch];
        driveDeemphasis[ch].s2 = pack.deemphasis[6][ch];
        driveHold[ch].powerIn = pack.powerIn[ch];
        driveHold[ch].powerOut = pack.powerOut[ch];
        driveHold[ch].gain = pack.gain[ch];
    }
#else
    SectionPair deemphasis;
    deemphasis.load (driveDeemphasis[0], driveDeemphasis[1]);
    holdLevel (pairs, curved, count, deemphasis, keeperCoeff);
    deemphasis.storeState (driveDeemphasis[0], driveDeemphasis[1]);
#endif
}

// The de-emphasis and the level keepers in one pass: pairs holds the drive's
// input and receives its output, curved holds the curve's output. The
// de-emphasis and the powers are short recurrences that overlap here; the
// ratio's root and quotient lie off them.
void ParallelCore::DriveStage::holdLevel (double* pairs, const double* curved, std::int32_t count,
                                          SectionPair& deemphasis, double keeperCoeff) noexcept
{
    DoublePair powerIn = pairOf (driveHold[0].powerIn, driveHold[1].powerIn);
    DoublePair powerOut = pairOf (driveHold[0].powerOut, driveHold[1].powerOut);
    DoublePair gain = pairOf (driveHold[0].gain, driveHold[1].gain);
    const DoublePair coeff = splat (keeperCoeff);
    const DoublePair one = splat (1.0);
    const DoublePair four = heldConstant (4.0);
    const DoublePair inFloor = heldConstant (1e-10);
    const DoublePair outFloor = heldConstant (1e-12);
    for (std::int32_t i = 0; i < count; ++i)
    {
        const DoublePair x = loadPair (pairs + 2 * i);
        const DoublePair y3 = deemphasis.process (loadPair (curved + 2 * i));
        powerIn = powerIn + coeff * (x * x - powerIn);
        powerOut = powerOut + coeff * (y3 * y3 - powerOut);
        const PairMask measurable = powerIn > inFloor && powerOut > outFloor;
        const DoublePair ratio = select (measurable, clampOf (sqrtOf (powerIn / powerOut), one, four), one);
        gain = gain + coeff * (ratio - gain);
        const PairMask finite = finiteMask (gain);
        if (maskBits (finite) != 3)
        {
            powerIn = select (finite, powerIn, splat (0.0));
            powerOut = select (finite, powerOut, splat (0.0));
            gain = select (finite, gain, one);
        }
        storePair (pairs + 2 * i, y3 * gain);
    }
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        driveHold[ch].powerIn = ch == 0 ? firstOf (powerIn) : secondOf (powerIn);
        driveHold[ch].powerOut = ch == 0 ? firstOf (powerOut) : secondOf (powerOut);
        driveHold[ch].gain = ch == 0 ? firstOf (gain) : secondOf (gain);
    }
}
} // namespace qlx
