// The core's stages over one stretch of pairs, in the order the sound flows:
// transformer, band lanes, shelving paths, drive, voicing. The output stage
// and the block around them are in ParallelCoreChain.cpp.
#include "engine/ParallelCoreDesign.h"
#include "engine/ParallelCoreStretch.h"
#include "engine/WideStages.h"

#include <algorithm>
#include <cmath>

namespace qlx
{

using namespace qlx::stretch;

//==============================================================================
// Stages

void ParallelCore::transformerStage (double* pairs, std::int32_t count, const Tick& tick) noexcept
{
    if (! (tick.transformerDrive > 0.0))
        return;

    // The low-pass in one pass, the curve (no state) in the next.
    alignas (16) double low[kPairs];
    SectionPair lowPass;
    lowPass.load (transformerLow[0], transformerLow[1]);
    for (std::int32_t i = 0; i < count; ++i)
        storePair (low + 2 * i, lowPass.process (loadPair (pairs + 2 * i)));
    lowPass.storeState (transformerLow[0], transformerLow[1]);

#if DOVRANE_WIDE_AVX2
    if (runFourWide())
    {
        qlx::wide::transformerCurve (kExp2Steps.data(), pairs, low, 2 * count, tick.transformerDrive,
                                     tick.transformerInverse);
        return;
    }
#endif
    const DoublePair transformerDrive = splat (tick.transformerDrive);
    const DoublePair inverse = splat (tick.transformerInverse);
    const PairTanh& fastTanhPair = kPairTanh;
    for (std::int32_t i = 0; i < count; ++i)
    {
        const DoublePair lowPart = loadPair (low + 2 * i);
        storePair (pairs + 2 * i,
                   fastTanhPair (transformerDrive * lowPart) * inverse + (loadPair (pairs + 2 * i) - lowPart));
    }
}

namespace
{
// The shape of every band design: three sections, on mid and side alike.
constexpr std::int32_t kBandSections = 3;

bool hasBandShape (const SectionChain& mid, const SectionChain& side) noexcept
{
    return mid.count == kBandSections && side.count == kBandSections;
}

// The fresh contributions, chain (x) trim - x, of `lanes` band lanes of
// three sections each, all in one pass over the stretch: the lanes'
// recurrences are independent, so the processor overlaps them instead of
// waiting for one lane's sections at a time. Each lane's values go through
// the same steps in the same order as on its own.
template <std::size_t lanes>
void bandContributions (std::array<std::array<SectionPair, kBandSections>, 4>& sections,
                        const std::array<DoublePair, 4>& trims, const double* midSide, std::array<double*, 4> out,
                        std::int32_t count) noexcept
{
    for (std::int32_t i = 0; i < count; ++i)
    {
        const DoublePair x = loadPair (midSide + 2 * i);
        for (std::size_t l = 0; l < lanes; ++l)
        {
            DoublePair y = sections[l][0].process (x);
            y = sections[l][1].process (y);
            y = sections[l][2].process (y);
            storePair (out[l] + 2 * i, y * trims[l] - x);
        }
    }
}
} // namespace

// The fresh contributions of the given lanes (each of the band shape), all in
// one pass, as pairs.
void ParallelCore::pairBandContributions (const std::array<std::size_t, 4>& which, std::size_t joined,
                                          const double* midSide, double (*fresh)[kPairs], std::int32_t count) noexcept
{
    std::array<std::array<SectionPair, kBandSections>, 4> sections;
    std::array<DoublePair, 4> trims;
    std::array<double*, 4> out{};
    for (std::size_t j = 0; j < joined; ++j)
    {
        const Lane& lane = lanes[which[j]];
        for (std::size_t k = 0; k < static_cast<std::size_t> (kBandSections); ++k)
            sections[j][k].load (lane.midChain.sections[k], lane.sideChain.sections[k]);
        trims[j] = pairOf (lane.midTrim, lane.sideTrim);
        out[j] = fresh[which[j]];
    }
    switch (joined)
    {
        case 1:
            bandContributions<1> (sections, trims, midSide, out, count);
            break;
        case 2:
            bandContributions<2> (sections, trims, midSide, out, count);
            break;
        case 3:
            bandContributions<3> (sections, trims, midSide, out, count);
            break;
        case 4:
            bandContributions<4> (sections, trims, midSide, out, count);
            break;
        default:
            break;
    }
    for (std::size_t j = 0; j < joined; ++j)
    {
        Lane& lane = lanes[which[j]];
        for (std::size_t k = 0; k < static_cast<std::size_t> (kBandSections); ++k)
            sections[j][k].storeState (lane.midChain.sections[k], lane.sideChain.sections[k]);
    }
}

// The same, two lanes to a vector of four doubles.
void ParallelCore::wideBandContributions (const std::array<std::size_t, 4>& which, std::size_t joined,
                                          const double* midSide, double (*fresh)[kPairs], std::int32_t count) noexcept
{
#if DOVRANE_WIDE_AVX2
    std::array<qlx::wide::BandLanePack, 4> packs;
    for (std::size_t j = 0; j < joined; ++j)
    {
        const Lane& lane = lanes[which[j]];
        auto& pack = packs[j];
        for (std::size_t k = 0; k < static_cast<std::size_t> (kBandSections); ++k)
        {
            const Biquad& m = lane.midChain.sections[k];
            const Biquad& sd = lane.sideChain.sections[k];
            const std::array<std::array<double, 2>, 7> values{ { { m.b0, sd.b0 },
                                                                 { m.b1, sd.b1 },
                                                                 { m.b2, sd.b2 },
                                                                 { m.a1, sd.a1 },
                                                                 { m.a2, sd.a2 },
                                                                 { m.s1, sd.s1 },
                                                                 { m.s2, sd.s2 } } };
            for (std::size_t v = 0; v < values.size(); ++v)
                for (std::size_t side = 0; side < 2; ++side)
                    pack.sections[k][v][side] = values[v][side];
        }
        pack.trim[0] = lane.midTrim;
        pack.trim[1] = lane.sideTrim;
        pack.out = fresh[which[j]];
    }
    qlx::wide::bandContributions (packs.data(), static_cast<std::int32_t> (joined), midSide, count);
    for (std::size_t j = 0; j < joined; ++j)
    {
        Lane& lane = lanes[which[j]];
        for (std::size_t k = 0; k < static_cast<std::size_t> (kBandSections); ++k)
        {
            lane.midChain.sections[k].s1 = packs[j].sections[k][5][0];
            lane.sideChain.sections[k].s1 = packs[j].sections[k][5][1];
            lane.midChain.sections[k].s2 = packs[j].sections[k][6][0];
            lane.sideChain.sections[k].s2 = packs[j].sections[k][6][1];
        }
    }
#else
    pairBandContributions (which, joined, midSide, fresh, count);
#endif
}

// Each engaged lane adds its weighted difference from the dry mid and side to
// the sums, lane after lane. The lanes run in passes: their sections (every
// lane of the band shape together), then each lane's saturation (no state, so
// successive samples overlap fully), then each lane's sum, in lane order.
void ParallelCore::laneStage (const double* midSide, double* sums, std::int32_t count, const Tick& tick) noexcept
{
    alignas (16) double fresh[4][kPairs];
    alignas (16) double old[kPairs];
    std::copy (midSide, midSide + 2 * count, sums);

    auto chainContribution =
        [&] (SectionChain& mid, SectionChain& side, DoublePair trim, double* out, std::int32_t length)
    {
        ChainPair chain;
        chain.load (mid, side);
        for (std::int32_t i = 0; i < length; ++i)
        {
            const DoublePair x = loadPair (midSide + 2 * i);
            storePair (out + 2 * i, chain.process (x) * trim - x);
        }
        chain.store (mid, side);
    };

    // The fresh contributions: lanes of the band shape together, any other alone.
    std::array<std::size_t, 4> togetherLanes{};
    std::size_t joined = 0;
    for (std::size_t index = 0; index < lanes.size(); ++index)
    {
        if (! tick.laneOn[index])
            continue;
        Lane& lane = lanes[index];
        if (hasBandShape (lane.midChain, lane.sideChain))
            togetherLanes[joined++] = index;
        else
            chainContribution (lane.midChain, lane.sideChain, pairOf (lane.midTrim, lane.sideTrim), fresh[index],
                               count);
    }
    if (runFourWide())
        wideBandContributions (togetherLanes, joined, midSide, fresh, count);
    else
        pairBandContributions (togetherLanes, joined, midSide, fresh, count);

    const PairSaturation saturate;
    const bool fourWide = runFourWide();
    auto saturateAll = [&saturate, fourWide] (double* out, std::int32_t length, double depth)
    {
        if (depth == 0.0)
            return;
#if DOVRANE_WIDE_AVX2
        if (fourWide)
        {
            qlx::wide::saturate (kExp2Steps.data(), out, 2 * length, depth);
            return;
        }
#endif
        const DoublePair depths = splat (depth);
        for (std::int32_t i = 0; i < length; ++i)
            storePair (out + 2 * i, saturate (loadPair (out + 2 * i), depths));
    };

    bool anyFading = false;
    for (std::size_t index = 0; index < lanes.size(); ++index)
        anyFading = anyFading || (tick.laneOn[index] && lanes[index].fade < 1.0);
    if (! anyFading)
    {
        // The usual case: every lane's sum in one pass, still added lane after lane.
        std::array<std::size_t, 4> on{};
        std::array<DoublePair, 4> weights;
        std::array<PairMask, 4> weighted;
        std::array<bool, 4> bothWeighted{};
        std::size_t engaged = 0;
        for (std::size_t index = 0; index < lanes.size(); ++index)
        {
            if (! tick.laneOn[index])
                continue;
            saturateAll (fresh[index], count, tick.saturation[index]);
            on[engaged] = index;
            weights[engaged] = pairOf (tick.midWeight[index], tick.sideWeight[index]);
            weighted[engaged] = weights[engaged] != splat (0.0);
            bothWeighted[engaged] = maskBits (weighted[engaged]) == 3;
            ++engaged;
        }
        for (std::int32_t i = 0; i < count; ++i)
        {
            DoublePair sum = loadPair (sums + 2 * i);
            for (std::size_t j = 0; j < engaged; ++j)
            {
                const DoublePair c = loadPair (fresh[on[j]] + 2 * i);
                sum = bothWeighted[j] ? sum + weights[j] * c : select (weighted[j], sum + weights[j] * c, sum);
            }
            storePair (sums + 2 * i, sum);
        }
        return;
    }

    for (std::size_t index = 0; index < lanes.size(); ++index)
    {
        if (! tick.laneOn[index])
            continue;

        Lane& lane = lanes[index];
        const DoublePair trim = pairOf (lane.midTrim, lane.sideTrim);
        const double depth = tick.saturation[index];
        saturateAll (fresh[index], count, depth);

        // The fading chains run only for the samples whose fade is still below 1.
        std::int32_t fadingLength = 0;
        for (double f = lane.fade; fadingLength < count && f < 1.0; ++fadingLength)
            f = std::min (f + rampStep, 1.0);
        if (fadingLength > 0)
        {
            chainContribution (lane.fadingMid, lane.fadingSide, trim, old, fadingLength);
            saturateAll (old, fadingLength, depth);
        }

        const DoublePair weight = pairOf (tick.midWeight[index], tick.sideWeight[index]);
        const PairMask weighted = weight != splat (0.0);
        const bool bothWeighted = maskBits (weighted) == 3;
        for (std::int32_t i = 0; i < count; ++i)
        {
            DoublePair c = loadPair (fresh[index] + 2 * i);
            if (i < fadingLength)
            {
                lane.fade = std::min (lane.fade + rampStep, 1.0);
                c = c * splat (lane.fade) + loadPair (old + 2 * i) * splat (1.0 - lane.fade);
            }
            const DoublePair sum = loadPair (sums + 2 * i);
            storePair (sums + 2 * i, bothWeighted ? sum + weight * c : select (weighted, sum + weight * c, sum));
        }
    }
}

// The high-pass, then the low-pass paths, mid and side side by side. A path
// whose crossfade has ended no longer reads its fading chain, so that chain
// may run on with its partner's without changing anything heard.
void ParallelCore::shelfStage (double* sums, std::int32_t count, const Tick& tick) noexcept
{
    auto runPaths = [this, sums, count] (ShelfPath& mid, ShelfPath& side)
    {
        ChainPair chain;
        ChainPair fading;
        chain.load (mid.chain, side.chain);
        const bool wasFading = mid.fade < 1.0 || side.fade < 1.0;
        if (wasFading)
            fading.load (mid.fading, side.fading);

        DoublePair fade = pairOf (mid.fade, side.fade);
        const DoublePair one = splat (1.0);
        const DoublePair step = splat (rampStep);
        for (std::int32_t i = 0; i < count; ++i)
        {
            const DoublePair x = loadPair (sums + 2 * i);
            DoublePair y = chain.process (x);
            const PairMask stillFading = fade < one;
            if (maskBits (stillFading) != 0)
            {
                const DoublePair old = fading.process (x);
                fade = select (stillFading, minOf (fade + step, one), fade);
                y = select (stillFading, y * fade + old * (one - fade), y);
            }
            storePair (sums + 2 * i, y);
        }

        chain.store (mid.chain, side.chain);
        if (wasFading)
            fading.store (mid.fading, side.fading);
        mid.fade = firstOf (fade);
        side.fade = secondOf (fade);
    };

    const bool highPass = tick.hpfActive || hpfMid.fade < 1.0 || hpfSide.fade < 1.0;
    const bool lowPass = tick.lpfActive || lpfMid.fade < 1.0 || lpfSide.fade < 1.0;
    auto settled = [] (const ShelfPath& mid, const ShelfPath& side) { return mid.fade >= 1.0 && side.fade >= 1.0; };
    if (highPass && lowPass && settled (hpfMid, hpfSide) && settled (lpfMid, lpfSide))
    {
        // Both paths at rest: one pass, so that their recurrences overlap.
        ChainPair high;
        ChainPair low;
        high.load (hpfMid.chain, hpfSide.chain);
        low.load (lpfMid.chain, lpfSide.chain);
        for (std::int32_t i = 0; i < count; ++i)
            storePair (sums + 2 * i, low.process (high.process (loadPair (sums + 2 * i))));
        high.store (hpfMid.chain, hpfSide.chain);
        low.store (lpfMid.chain, lpfSide.chain);
        return;
    }
    if (highPass)
        runPaths (hpfMid, hpfSide);
    if (lowPass)
        runPaths (lpfMid, lpfSide);
}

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
                                        double holdCoeff) noexcept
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
        wideHoldLevel (pairs, shaped, count, holdCoeff);
        return;
    }
    holdLevel (pairs, shaped, count, deemphasis, holdCoeff);
    deemphasis.storeState (driveDeemphasis[0], driveDeemphasis[1]);
}

// The same, two frames at a time.
void ParallelCore::DriveStage::wideHoldLevel (double* pairs, const double* curved, std::int32_t count,
                                              double holdCoeff) noexcept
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
    pack.coeff = holdCoeff;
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
    holdLevel (pairs, curved, count, deemphasis, holdCoeff);
    deemphasis.storeState (driveDeemphasis[0], driveDeemphasis[1]);
#endif
}

// The de-emphasis and the level keepers in one pass: pairs holds the drive's
// input and receives its output, curved holds the curve's output. The
// de-emphasis and the powers are short recurrences that overlap here; the
// ratio's root and quotient lie off them.
void ParallelCore::DriveStage::holdLevel (double* pairs, const double* curved, std::int32_t count,
                                          SectionPair& deemphasis, double holdCoeff) noexcept
{
    DoublePair powerIn = pairOf (driveHold[0].powerIn, driveHold[1].powerIn);
    DoublePair powerOut = pairOf (driveHold[0].powerOut, driveHold[1].powerOut);
    DoublePair gain = pairOf (driveHold[0].gain, driveHold[1].gain);
    const DoublePair coeff = splat (holdCoeff);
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

// Variation voicing, mono below, width and tilt.
void ParallelCore::voicingStage (double* pairs, std::int32_t count, const Tick& tick) noexcept
{
    const bool voiced = current.variationAmountPct != 0.0;
    const bool tilted = smoothedTilt != 0.0;
    if (! voiced && ! tick.stereoActive && ! tilted)
        return;

    SectionPair variationA, variationB, tiltA, tiltB;
    variationA.load (variationLow[0], variationLow[1]);
    variationB.load (variationHigh[0], variationHigh[1]);
    tiltA.load (tiltLow[0], tiltLow[1]);
    tiltB.load (tiltHigh[0], tiltHigh[1]);
    DoublePair monoLow = pairOf (monoLowMid, monoLowSide);
    const DoublePair monoCoeff = splat (tick.monoCoeff);
    const DoublePair width = pairOf (tick.widthMid, tick.widthSide);

    for (std::int32_t i = 0; i < count; ++i)
    {
        DoublePair e = loadPair (pairs + 2 * i);
        if (voiced)
            e = variationB.process (variationA.process (e));
        if (tick.stereoActive)
        {
            DoublePair ms = sumAndDifference (e) * splat (0.5);
            if (tick.monoActive)
            {
                monoLow = monoLow + monoCoeff * (ms - monoLow);
                ms = firstThenSecond (ms + splat (0.05) * monoLow, ms - monoLow);
            }
            e = sumAndDifference (ms * width);
        }
        if (tilted)
            e = tiltB.process (tiltA.process (e));
        storePair (pairs + 2 * i, e);
    }

    if (voiced)
    {
        variationA.storeState (variationLow[0], variationLow[1]);
        variationB.storeState (variationHigh[0], variationHigh[1]);
    }
    if (tick.monoActive)
    {
        monoLowMid = firstOf (monoLow);
        monoLowSide = secondOf (monoLow);
    }
    if (tilted)
    {
        tiltA.storeState (tiltLow[0], tiltLow[1]);
        tiltB.storeState (tiltHigh[0], tiltHigh[1]);
    }
}

} // namespace qlx
