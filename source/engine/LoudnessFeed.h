#pragma once

// The loudness meter's stretch feeds: template members of LoudnessMatch that
// run whole stretches of sample instants through the K-weighting.

#include "engine/DoublePair.h"
#include "engine/LoudnessMatch.h"
#include "engine/UnchangedTally.h"
#include "engine/VectorPath.h"
#include "engine/WideStages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <type_traits>

namespace qlx
{
namespace feeddetail
{
// A K-weighting pair (shelf, then high-pass) for left and right side by side,
// with the clean-up of LoudnessMatch::shape on each. With finiteInput the
// caller vouches that no sample is infinite or NaN.
struct WeightingPair
{
    SectionPair shelf;
    SectionPair highPass;

    // The sample cleaned up (0 if not finite, limited to 1e6) and weighted,
    // without the check on the result.
    template <bool finiteInput>
    DoublePair weigh (DoublePair sample) noexcept
    {
        const DoublePair limited = clampNumber (sample, splat (-1.0e6), splat (1.0e6));
        const DoublePair x = finiteInput ? limited : select (finiteMask (sample), limited, splat (0.0));
        return highPass.process (shelf.process (x));
    }

    template <bool finiteInput>
    DoublePair shape (DoublePair sample) noexcept
    {
        const DoublePair y = weigh<finiteInput> (sample);
        const PairMask finite = finiteMask (y);
        if (maskBits (finite) == 3)
            return y;
        for (SectionPair* section : { &shelf, &highPass })
        {
            section->s1 = select (finite, section->s1, splat (0.0));
            section->s2 = select (finite, section->s2, splat (0.0));
        }
        return select (finite, y, splat (0.0));
    }
};

// kL^2 + kR^2 of one weighted pair, in both places of the result (the sum
// of the two squares either way round is the same double).
inline DoublePair pairPower (DoublePair k) noexcept
{
    const DoublePair squares = k * k;
    return squares + swapped (squares);
}

// Bit for bit on purpose: -0 and +0 or two NaNs hold different futures for a
// recurrence that is to be skipped as a copy of another.
inline bool sameState (const Biquad& a, const Biquad& b) noexcept
{
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    return std::memcmp (&a.s1, &b.s1, sizeof a.s1) == 0 && std::memcmp (&a.s2, &b.s2, sizeof a.s2) == 0;
}

struct NoVisit
{
    void operator() (DoublePair) const noexcept {}
};

// Tallies the meters of the frames weighed, which pass unchanged.
struct TallyVisit
{
    wide::UnchangedTally* tally;

    void operator() (DoublePair x) const noexcept { tallyFrame (*tally, x); }
};

// True where the dry and the processed side are weighed as the four lanes
// of one vector.
inline bool runsFourWide() noexcept
{
#if DOVRANE_WIDE_AVX2 && DOVRANE_PAIR_SSE2
    return fourWide();
#else
    return false;
#endif
}

// WeightingPair::weigh<finiteInput> on the dry and weigh<false> on the
// processed pairs of a run, with the sums of pairPower added frame after
// frame, as the four lanes of one vector: the same operations on each value
// in the same order, so the same bits. The states go back into the pairs.
inline std::array<DoublePair, 2> weighFourWide ([[maybe_unused]] WeightingPair& dry,
                                                [[maybe_unused]] WeightingPair& processed,
                                                [[maybe_unused]] const double* dryPairs,
                                                [[maybe_unused]] const double* processedPairs,
                                                [[maybe_unused]] std::int32_t frames, [[maybe_unused]] bool dryFinite,
                                                DoublePair bucketSums, DoublePair sliceSums) noexcept
{
#if DOVRANE_WIDE_AVX2 && DOVRANE_PAIR_SSE2
    wide::WeightingPack pack;
    packLanes (pack.shelf, dry.shelf, processed.shelf);
    packLanes (pack.highPass, dry.highPass, processed.highPass);
    storePair (pack.bucketSums, bucketSums);
    storePair (pack.sliceSums, sliceSums);
    wide::weighDryAndProcessed (pack, dryPairs, processedPairs, frames, dryFinite);
    unpackLaneStates (pack.shelf, dry.shelf, processed.shelf);
    unpackLaneStates (pack.highPass, dry.highPass, processed.highPass);
    return { loadPair (pack.bucketSums), loadPair (pack.sliceSums) };
#else
    return { bucketSums, sliceSums };
#endif
}
// The samples of two channels as pairs, by index.
template <typename Sample>
struct ChannelsAt
{
    const Sample* left;
    const Sample* right;

    DoublePair operator() (std::int32_t i) const noexcept
    {
        return pairOf (static_cast<double> (left[i]), static_cast<double> (right[i]));
    }
};

template <typename InputAt>
constexpr bool isChannels = false;
template <typename Sample>
constexpr bool isChannels<ChannelsAt<Sample>> = true;

// WeightingPair::weigh<true> on a run of one pair's frames, with the sums of
// pairPower added frame after frame, the shelf and the high-pass as the four
// lanes of one vector (the high-pass a frame behind): the same operations on
// each value in the same order, so the same bits. The states go back into
// the pair. A tally, if given, takes the same frames' meters on the way.
template <typename Sample>
std::array<DoublePair, 2>
weighOnePairFourWide ([[maybe_unused]] WeightingPair& pair, [[maybe_unused]] const ChannelsAt<Sample>& channels,
                      [[maybe_unused]] std::int32_t from, [[maybe_unused]] std::int32_t frames, DoublePair bucketSums,
                      DoublePair sliceSums, [[maybe_unused]] wide::UnchangedTally* tally) noexcept
{
#if DOVRANE_WIDE_AVX2 && DOVRANE_PAIR_SSE2
    wide::OnePairWeightingPack pack;
    packLanes (pack.stages, pair.shelf, pair.highPass);
    storePair (pack.bucketSums, bucketSums);
    storePair (pack.sliceSums, sliceSums);
    if (tally != nullptr)
        wide::weighOnePairTallied (pack, *tally, channels.left + from, channels.right + from, frames);
    else
        wide::weighOnePair (pack, channels.left + from, channels.right + from, frames);
    unpackLaneStates (pack.stages, pair.shelf, pair.highPass);
    return { loadPair (pack.bucketSums), loadPair (pack.sliceSums) };
#else
    return { bucketSums, sliceSums };
#endif
}
} // namespace feeddetail

template <bool outputIsInput, bool finiteInput, typename InputAt, typename Visit>
void LoudnessMatch::feed (InputAt inputAt, const double* inputPairs, const double* output, std::int32_t count,
                          Visit& visit) noexcept
{
    feeddetail::WeightingPair in{};
    feeddetail::WeightingPair out{};
    in.shelf.load (weighting[0], weighting[2]);
    in.highPass.load (weighting[1], weighting[3]);
    if (! outputIsInput)
    {
        out.shelf.load (weighting[4], weighting[6]);
        out.highPass.load (weighting[5], weighting[7]);
    }

    // Runs up to the end of the slice being filled, summing sample by sample
    // in the same order as push. A weighted value that is not finite makes
    // its square and every later sum not finite, so the run first goes
    // without the per-sample check on the result; only a run that ends with
    // a sum that is not finite is taken back and run again with the check.
    for (std::int32_t done = 0; done < count;)
    {
        const std::int32_t run = std::min (count - done, std::max (sliceEnds[sliceIndex] - filling.samples, 1));
        const feeddetail::WeightingPair inBefore = in;
        const feeddetail::WeightingPair outBefore = out;
        auto sumRun = [&] (auto checked, auto& runVisit)
        {
            constexpr bool check = decltype (checked)::value;
            // (input, output) sums of the bucket and of the slice being filled.
            DoublePair bucketSums = pairOf (filling.input, filling.output);
            DoublePair sliceSums = pairOf (fillingSlice.input, fillingSlice.output);
            if constexpr (! outputIsInput && ! check && std::is_same_v<Visit, feeddetail::NoVisit>)
                if (inputPairs != nullptr && feeddetail::runsFourWide())
                    return feeddetail::weighFourWide (in, out, inputPairs + 2 * done, output + 2 * done, run,
                                                      finiteInput, bucketSums, sliceSums);
            // The outer condition names only this function's own parameters,
            // so that a compiler that resolves calls while substituting them
            // (clang) drops the branch for inputs that are not channels.
            if constexpr (outputIsInput && finiteInput && feeddetail::isChannels<InputAt> &&
                          (std::is_same_v<Visit, feeddetail::NoVisit> ||
                           std::is_same_v<Visit, feeddetail::TallyVisit>) )
                if constexpr (! check)
                    if (feeddetail::runsFourWide())
                    {
                        wide::UnchangedTally* tally = nullptr;
                        if constexpr (std::is_same_v<Visit, feeddetail::TallyVisit>)
                            tally = runVisit.tally;
                        return feeddetail::weighOnePairFourWide (in, inputAt, done, run, bucketSums, sliceSums, tally);
                    }
            for (std::int32_t i = done; i < done + run; ++i)
            {
                const DoublePair sample = inputAt (i);
                runVisit (sample);
                const DoublePair kIn = check ? in.shape<finiteInput> (sample) : in.weigh<finiteInput> (sample);
                DoublePair powers = feeddetail::pairPower (kIn);
                if (! outputIsInput)
                {
                    const DoublePair processed = loadPair (output + 2 * i);
                    const DoublePair kOut = check ? out.shape<false> (processed) : out.weigh<false> (processed);
                    powers = firsts (powers, feeddetail::pairPower (kOut));
                }
                bucketSums = bucketSums + powers;
                sliceSums = sliceSums + powers;
            }
            return std::array<DoublePair, 2>{ bucketSums, sliceSums };
        };

        Visit running = visit;
        std::array<DoublePair, 2> sums = sumRun (std::false_type{}, running);
        visit = running;
        if (maskBits (finiteMask (sums[0])) != 3)
        {
            in = inBefore;
            out = outBefore;
            feeddetail::NoVisit none;
            sums = sumRun (std::true_type{}, none);
        }
        filling.input = firstOf (sums[0]);
        filling.output = secondOf (sums[0]);
        fillingSlice.input = firstOf (sums[1]);
        fillingSlice.output = secondOf (sums[1]);
        filling.samples += run;
        fillingSlice.samples += run;
        capturedSamples += static_cast<std::uint64_t> (run);
        done += run;
        closeSliceIfFull();
    }

    in.shelf.storeState (weighting[0], weighting[2]);
    in.highPass.storeState (weighting[1], weighting[3]);
    if (outputIsInput)
        for (std::size_t i = 0; i < 4; ++i)
        {
            weighting[i + 4].s1 = weighting[i].s1;
            weighting[i + 4].s2 = weighting[i].s2;
        }
    else
    {
        out.shelf.storeState (weighting[4], weighting[6]);
        out.highPass.storeState (weighting[5], weighting[7]);
    }
}

template <bool finiteInput, typename InputAt, typename Visit>
void LoudnessMatch::feedUnprocessed (InputAt inputAt, std::int32_t count, Visit& visit) noexcept
{
    // A restart clears every state, so it is applied before the states are compared.
    applyRestartIfNeeded();
    bool same = true;
    for (std::size_t i = 0; i < 4; ++i)
        same = same && feeddetail::sameState (weighting[i], weighting[i + 4]);
    if (same)
    {
        feed<true, finiteInput> (inputAt, nullptr, nullptr, count, visit);
        return;
    }

    // Until the two sides' states meet again (a restart clears both), the
    // output side runs on its own copy of the input.
    alignas (16) double copy[2 * 64];
    feeddetail::NoVisit none;
    for (std::int32_t done = 0; done < count; done += 64)
    {
        const std::int32_t run = std::min (count - done, 64);
        for (std::int32_t i = 0; i < run; ++i)
        {
            const DoublePair sample = inputAt (done + i);
            visit (sample);
            storePair (copy + 2 * i, sample);
        }
        feed<false, finiteInput> ([&copy] (std::int32_t i) { return loadPair (copy + 2 * i); }, copy, copy, run, none);
    }
}

template <bool finiteInput, typename Sample, typename Visit>
void LoudnessMatch::pushChannels (const Sample* left, const Sample* right, std::int32_t count, Visit&& visit) noexcept
{
    feedUnprocessed<finiteInput> (feeddetail::ChannelsAt<Sample>{ left, right }, count, visit);
}

} // namespace qlx
