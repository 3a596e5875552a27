// The band lanes run in passes over a stretch: their sections (every lane of
// the usual three-section shape together), then each lane's saturation (no
// state, so successive samples overlap fully), then each lane's sum, in lane
// order.
#include "engine/BandLanes.h"
#include "engine/ChainPair.h"
#include "engine/ParallelCoreStretch.h"
#include "engine/WideStages.h"

#include <algorithm>
#include <utility>

using namespace qlx::stretch;

namespace qlx
{
namespace
{
// The shape of every band design: three sections, on mid and side alike.
constexpr std::size_t kBandSections = 3;

using LanePairs = std::array<BandLanes::Lane, 4>;

// Both chains must have exactly three sections, since the joined passes use a fixed three-section
// type. Any other count, such as the 0 left by reset, goes through the general chain in process().
bool hasBandShape (const SectionChain& mid, const SectionChain& side) noexcept
{
    constexpr auto sections = static_cast<std::int32_t> (kBandSections);
    return mid.count == sections && side.count == sections;
}

void clearChains (BandLanes::Lane& lane) noexcept
{
    // Setting the count to 0 leaves the chains without sections until the next design fills them.
    for (SectionChain* chain : { &lane.midChain, &lane.sideChain, &lane.fadingMid, &lane.fadingSide })
    {
        chain->clearState();
        chain->count = 0;
    }
}

void designLane (BandLanes::Lane& lane, const BandControl& band, double rate, const coredesign::TrimGrid& grid) noexcept
{
    const double a = band.amount;
    // A lane coming back from an amount of 0 starts from rest; otherwise its filters would ring on
    // with the state they held when it was last in use.
    if (a > 0.0 && ! lane.active)
    {
        lane.midChain.clearState();
        lane.sideChain.clearState();
    }
    // `active` and `lastBoost` still hold the values of the previous design here, so they must be
    // updated after this test. `designed` keeps the first design after a reset from counting as a
    // flip, and a lane that was inactive takes the new direction without a fade.
    if (lane.designed && a > 0.0 && lane.active && lane.lastBoost != band.boost)
    {
        // A flip cannot glide: fade from the old shape to the new one, started from rest.
        lane.fadingMid = lane.midChain;
        // The outgoing chains are copied together with their state, so the old shape carries on
        // without a break while it fades out.
        lane.fadingSide = lane.sideChain;
        lane.midChain.clearState();
        lane.sideChain.clearState();
        lane.midChain.count = 0;
        lane.sideChain.count = 0;
        lane.fade = 0.0;
        // The new chains were just emptied, so the key is dropped to make the design below run and
        // fill them again.
        lane.key.valid = false;
    }
    lane.active = a > 0.0;
    lane.designed = true;
    lane.lastBoost = band.boost;

    // The key gathers the band's settings and the sample rate, so a call with unchanged values
    // skips the filter design.
    if (lane.key.changed ({ a, band.boost, band.freqHz, band.bandwidth, band.offsetOct, band.kind, rate }))
    {
        // Mid and side are designed apart, told apart by the flag, and each gets its own trim.
        coredesign::designBand (band, lane.midChain.sections, lane.midChain.count, rate, false, lane.midTrim, grid);
        coredesign::designBand (band, lane.sideChain.sections, lane.sideChain.count, rate, true, lane.sideTrim, grid);
    }
}

// A lane's three sections on mid and side, as pairs.
using BandChainPair = SectionChainOf<SectionPair, kBandSections>;

// The fresh contributions, chain (x) trim - x, of `lanes` band lanes of
// three sections each, all in one pass over the stretch: the lanes'
// recurrences are independent, so the processor overlaps them instead of
// waiting for one lane's sections at a time. Each lane's values go through
// the same steps in the same order as on its own.
template <std::size_t lanes>
void bandContributions (std::array<BandChainPair, 4>& chains, const std::array<DoublePair, 4>& trims,
                        const double* midSide, std::array<double*, 4> out, std::int32_t count) noexcept
{
    for (std::int32_t i = 0; i < count; ++i)
    {
        // Mid and side are interleaved: sample i has mid at 2 * i and side at 2 * i + 1. Storing
        // the difference from the input lets a weight blend the band in later: for x = 1.0, a
        // chain output of 2.0 and a trim of 0.9 the contribution is 0.8, and at weight 0.5 the sum
        // becomes 1.4.
        const DoublePair x = loadPair (midSide + 2 * i);
        for (std::size_t l = 0; l < lanes; ++l)
            storePair (out[l] + 2 * i, chains[l].processAll (x) * trims[l] - x);
    }
}

// bandContributions of the `joined` lanes: one of its four forms.
template <std::size_t... fewer>
void runJoined (std::size_t joined, std::array<BandChainPair, 4>& chains, const std::array<DoublePair, 4>& trims,
                const double* midSide, std::array<double*, 4> out, std::int32_t count,
                std::index_sequence<fewer...>) noexcept
{
    ((joined == fewer + 1 ? bandContributions<fewer + 1> (chains, trims, midSide, out, count) : void()), ...);
}

// The fresh contributions of the given lanes (each of the band shape), all in
// one pass, as pairs.
void pairContributions (LanePairs& lanes, const std::array<std::size_t, 4>& which, std::size_t joined,
                        const double* midSide, double (*fresh)[kPairs], std::int32_t count) noexcept
{
    // The lanes are gathered into local pairs, run together and then have their filter state
    // written back. Slots from `joined` on stay unused, and with no lanes joined none of the four
    // forms runs.
    std::array<BandChainPair, 4> chains;
    std::array<DoublePair, 4> trims;
    std::array<double*, 4> out{};
    for (std::size_t j = 0; j < joined; ++j)
    {
        const BandLanes::Lane& lane = lanes[which[j]];
        for (std::size_t k = 0; k < kBandSections; ++k)
            chains[j].sections[k].load (lane.midChain.sections[k], lane.sideChain.sections[k]);
        trims[j] = pairOf (lane.midTrim, lane.sideTrim);
        // Output goes to the row of the lane's own index, not to its place in the joined group, so
        // the later passes find it by lane.
        out[j] = fresh[which[j]];
    }
    runJoined (joined, chains, trims, midSide, out, count, std::make_index_sequence<4>{});
    for (std::size_t j = 0; j < joined; ++j)
    {
        BandLanes::Lane& lane = lanes[which[j]];
        // Just the state goes back, as the pass does not change coefficients. Without this the
        // next stretch would start from old state and break the waveform at the border.
        for (std::size_t k = 0; k < kBandSections; ++k)
            chains[j].sections[k].storeState (lane.midChain.sections[k], lane.sideChain.sections[k]);
    }
}

// The same, two lanes to a vector of four doubles.
void wideContributions (LanePairs& lanes, const std::array<std::size_t, 4>& which, std::size_t joined,
                        const double* midSide, double (*fresh)[kPairs], std::int32_t count) noexcept
{
#if DOVRANE_WIDE_AVX2
    std::array<wide::BandLanePack, 4> packs;
    for (std::size_t j = 0; j < joined; ++j)
    {
        const BandLanes::Lane& lane = lanes[which[j]];
        auto& pack = packs[j];
        for (std::size_t k = 0; k < kBandSections; ++k)
        {
            const Biquad& m = lane.midChain.sections[k];
            const Biquad& sd = lane.sideChain.sections[k];
            // This order fixes the first index of the pack: 0 to 4 are the coefficients, 5 and 6
            // the state. The second index is 0 for mid and 1 for side. The write-back below relies
            // on the same positions.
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
    wide::bandContributions (packs.data(), static_cast<std::int32_t> (joined), midSide, count);
    for (std::size_t j = 0; j < joined; ++j)
    {
        BandLanes::Lane& lane = lanes[which[j]];
        for (std::size_t k = 0; k < kBandSections; ++k)
        {
            lane.midChain.sections[k].s1 = packs[j].sections[k][5][0];
            lane.sideChain.sections[k].s1 = packs[j].sections[k][5][1];
            lane.midChain.sections[k].s2 = packs[j].sections[k][6][0];
            lane.sideChain.sections[k].s2 = packs[j].sections[k][6][1];
        }
    }
#else
    // A build without AVX2 still needs this function, because process() refers to it in either
    // case, so it hands over to the pair version.
    pairContributions (lanes, which, joined, midSide, fresh, count);
#endif
}
} // namespace

void BandLanes::reset() noexcept
{
    for (Lane& lane : lanes)
    {
        clearChains (lane);
        // A fade of 1 means that no fade is running; the fading chains are used only below 1.
        lane.fade = 1.0;
        lane.active = false;
        lane.designed = false;
        lane.lastBoost = false;
        lane.midTrim = 1.0;
        lane.sideTrim = 1.0;
        // Makes the next design fill the emptied chains even if the settings are the same as
        // before the reset.
        lane.key.valid = false;
    }
}

void BandLanes::design (const std::array<BandControl, 4>& bands, double rate, const coredesign::TrimGrid& grid) noexcept
{
    // Bands and lanes pair by index, and each lane decides for itself whether it starts from rest,
    // fades or keeps its design.
    for (std::size_t i = 0; i < lanes.size(); ++i)
        designLane (lanes[i], bands[i], rate, grid);
}

void BandLanes::process (const double* midSide, double* sums, std::int32_t count, const Levels& levels,
                         double rampStep) noexcept
{
    // Each row holds interleaved pairs, so 2 * count must not exceed kPairs.
    alignas (16) double fresh[4][kPairs];
    alignas (16) double old[kPairs];
    // The sum starts as the unprocessed input and each lane adds its difference to it. `sums` must
    // be a separate buffer: while a lane fades, midSide is read again after earlier lanes have
    // already added to the sum.
    std::copy (midSide, midSide + 2 * count, sums);

    auto chainContribution =
        [&] (SectionChain& mid, SectionChain& side, DoublePair trim, double* out, std::int32_t length)
    {
        // Works for any number of sections and stores the state afterwards. It serves lanes of
        // another shape and the fading chains.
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
        // A lane that is off is skipped in every pass, so its filter state and its fade stand
        // still until it is on again.
        if (! levels.on[index])
            continue;
        Lane& lane = lanes[index];
        if (hasBandShape (lane.midChain, lane.sideChain))
            togetherLanes[joined++] = index;
        else
            chainContribution (lane.midChain, lane.sideChain, pairOf (lane.midTrim, lane.sideTrim), fresh[index],
                               count);
    }
    if (runFourWide())
        wideContributions (lanes, togetherLanes, joined, midSide, fresh, count);
    else
        pairContributions (lanes, togetherLanes, joined, midSide, fresh, count);

    const PairSaturation saturate;
    const bool fourWide = runFourWide();
    auto saturateAll = [&saturate, fourWide] (double* out, std::int32_t length, double depth)
    {
        // At depth 0 the contribution stays as the filters left it.
        if (depth == 0.0)
            return;
#if DOVRANE_WIDE_AVX2
        if (fourWide)
        {
            // The wide version counts single values rather than pairs, hence twice the length.
            wide::saturate (kExp2Steps.data(), out, 2 * length, depth);
            return;
        }
#endif
        const DoublePair depths = splat (depth);
        for (std::int32_t i = 0; i < length; ++i)
            storePair (out + 2 * i, saturate (loadPair (out + 2 * i), depths));
    };

    bool anyFading = false;
    // Only lanes that are on count, since a fade in a lane that is off does not advance in this
    // call.
    for (std::size_t index = 0; index < lanes.size(); ++index)
        anyFading = anyFading || (levels.on[index] && lanes[index].fade < 1.0);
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
            if (! levels.on[index])
                continue;
            saturateAll (fresh[index], count, levels.saturation[index]);
            // Packs the lanes that are on to the front: with lanes 0 and 2 on, `on` starts with 0,
            // 2 and `engaged` ends at 2, so the sample loop has no switches to test.
            on[engaged] = index;
            weights[engaged] = pairOf (levels.midWeight[index], levels.sideWeight[index]);
            // Marks which of mid and side have a nonzero weight. Both bits set gives 3 and allows
            // the plain addition.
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
                // Where a weight is 0 the old sum passes through unchanged. Adding 0 * c would not
                // always do that: an infinite c would give NaN, and a sum of -0.0 would become
                // +0.0.
                sum = bothWeighted[j] ? sum + weights[j] * c : select (weighted[j], sum + weights[j] * c, sum);
            }
            storePair (sums + 2 * i, sum);
        }
        return;
    }

    for (std::size_t index = 0; index < lanes.size(); ++index)
    {
        if (! levels.on[index])
            continue;

        Lane& lane = lanes[index];
        const DoublePair trim = pairOf (lane.midTrim, lane.sideTrim);
        const double depth = levels.saturation[index];
        saturateAll (fresh[index], count, depth);

        // The fading chains run only for the samples whose fade is still below 1.
        std::int32_t fadingLength = 0;
        // Rehearses the ramp on a copy with the same additions as the mixing loop, so both agree
        // on its length. From a fade of 0 with a step of 0.25 the values are 0.25, 0.5, 0.75 and
        // 1.0, which makes four samples, or fewer if the stretch ends first.
        for (double f = lane.fade; fadingLength < count && f < 1.0; ++fadingLength)
            f = std::min (f + rampStep, 1.0);
        if (fadingLength > 0)
        {
            // `old` is scratch space shared by all lanes and is used up before the next lane
            // overwrites it. The fading state is stored back, so a fade can run on over several
            // calls.
            chainContribution (lane.fadingMid, lane.fadingSide, trim, old, fadingLength);
            // The old shape gets the same saturation as the new one before the two are mixed.
            saturateAll (old, fadingLength, depth);
        }

        const DoublePair weight = pairOf (levels.midWeight[index], levels.sideWeight[index]);
        const PairMask weighted = weight != splat (0.0);
        const bool bothWeighted = maskBits (weighted) == 3;
        for (std::int32_t i = 0; i < count; ++i)
        {
            DoublePair c = loadPair (fresh[index] + 2 * i);
            if (i < fadingLength)
            {
                // The fade moves before it is used, so the first sample already contains one step
                // of the new shape and the last one is entirely new. The two weights add up to 1,
                // and the value stays in the lane for the next call.
                lane.fade = std::min (lane.fade + rampStep, 1.0);
                c = c * splat (lane.fade) + loadPair (old + 2 * i) * splat (1.0 - lane.fade);
            }
            const DoublePair sum = loadPair (sums + 2 * i);
            storePair (sums + 2 * i, bothWeighted ? sum + weight * c : select (weighted, sum + weight * c, sum));
        }
    }
}
} // namespace qlx
