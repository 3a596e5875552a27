#include "engine/Biquad.h"
#include "engine/DoublePair.h"
#include "engine/LoudnessMatch.h"
#include "engine/VectorPath.h"
#include "engine/WideStages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace
{
using qlx::LoudnessMatch;
using Reading = LoudnessMatch::Reading;

constexpr double kInf = std::numeric_limits<double>::infinity();

// The six levels of two readings, each equal as ASSERT_EQ compares doubles.
::testing::AssertionResult sameLevels (const Reading& a, const Reading& b)
{
    const double levels[][2] = { { a.momentaryIn, b.momentaryIn },   { a.momentaryOut, b.momentaryOut },
                                 { a.shortTermIn, b.shortTermIn },   { a.shortTermOut, b.shortTermOut },
                                 { a.integratedIn, b.integratedIn }, { a.integratedOut, b.integratedOut } };
    const char* const names[] = { "momentaryIn",  "momentaryOut", "shortTermIn",
                                  "shortTermOut", "integratedIn", "integratedOut" };
    for (std::size_t i = 0; i < std::size (levels); ++i)
        if (! (levels[i][0] == levels[i][1]))
            return ::testing::AssertionFailure() << names[i] << ": " << levels[i][0] << " vs " << levels[i][1];
    return ::testing::AssertionSuccess();
}

// Two meters fed the same instants: `single` one instant at a time, `stretched`
// the stretches under test, read from the buffers a stretch is written into.
struct TwinMeters
{
    LoudnessMatch single, stretched;
    std::vector<double> input = std::vector<double> (128), output = std::vector<double> (128);
    std::vector<float> leftF = std::vector<float> (64), rightF = std::vector<float> (64);
    std::vector<double> leftD = std::vector<double> (64), rightD = std::vector<double> (64);

    explicit TwinMeters (double rate)
    {
        single.prepare (rate);
        stretched.prepare (rate);
    }

    // Instant i of the next stretch in every form the feeds take, pushed into
    // the single meter at once.
    void set (int i, float l, float r, double outL, double outR)
    {
        const auto at = (size_t) i;
        leftF[at] = l;
        rightF[at] = r;
        leftD[at] = input[2 * at] = l;
        rightD[at] = input[2 * at + 1] = r;
        output[2 * at] = outL;
        output[2 * at + 1] = outR;
        single.push (input[2 * at], input[2 * at + 1], output[2 * at], output[2 * at + 1]);
    }

    void requestRestart()
    {
        single.requestRestart();
        stretched.requestRestart();
    }

    // Both readings once published: the single meter's first.
    std::pair<Reading, Reading> publish()
    {
        single.publish();
        stretched.publish();
        return { single.read(), stretched.read() };
    }
};

// Publishes both meters and compares what they then read: the time, which
// windows are valid, the six levels.
::testing::AssertionResult samePublished (TwinMeters& m)
{
    const auto [a, b] = m.publish();
    if (! (a.seconds == b.seconds))
        return ::testing::AssertionFailure() << "seconds: " << a.seconds << " vs " << b.seconds;
    const bool valid[][2] = { { a.momentaryValid, b.momentaryValid },
                              { a.shortTermValid, b.shortTermValid },
                              { a.integratedValid, b.integratedValid } };
    const char* const names[] = { "momentaryValid", "shortTermValid", "integratedValid" };
    for (std::size_t v = 0; v < std::size (valid); ++v)
        if (valid[v][0] != valid[v][1])
            return ::testing::AssertionFailure() << names[v] << ": " << valid[v][0] << " vs " << valid[v][1];
    return sameLevels (a, b);
}

// The core feeds whole stretches at once; they must add up exactly as the
// same instants pushed one by one: processed output; output equal to the
// input, both right after processed stretches (the two sides' filters then
// hold different states) and after a restart has cleared them; silence;
// samples that are not finite or out of range; stretches across slice and
// bucket ends.
TEST (LoudnessMatchFeed, StretchesAddUpExactlyAsSingleInstants)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        TwinMeters m (rate);
        std::mt19937 random (9);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        const int lengths[] = { 1, 37, 64, 64, 13, 64, 2, 64 };
        int stretch = 0;
        bool restarted = false;
        for (double t = 0.0; t < 8.0; ++stretch)
        {
            const int n = lengths[stretch % 8];
            // Processed 0..2 s and 6..7 s, a restart at 4 s, silence 5..5.5 s.
            const bool processed = t < 2.0 || (t >= 6.0 && t < 7.0);
            const bool silent = t >= 5.0 && t < 5.5;
            const int form = stretch % 3; // pairs, float channels, double channels
            for (int i = 0; i < n; ++i)
            {
                float l = silent ? 0.0f : noise (random);
                float r = silent ? 0.0f : noise (random) * 0.3f;
                if (stretch % 400 == 50 && i == 0)
                    l = std::numeric_limits<float>::quiet_NaN();
                if (stretch % 500 == 100 && i == n - 1)
                    r = 3e7f;
                const bool infinite = processed && stretch % 300 == 70 && i == 5;
                m.set (i, l, r, infinite ? kInf : (processed ? std::tanh (3.0 * l) : l), processed ? -0.5 * r : r);
            }
            if (processed)
                m.stretched.pushFrames (m.input.data(), m.output.data(), n);
            else if (form == 0)
                m.stretched.pushUnprocessed (m.input.data(), n);
            else if (form == 1)
                m.stretched.pushUnprocessed (m.leftF.data(), m.rightF.data(), n);
            else
                m.stretched.pushUnprocessed (m.leftD.data(), m.rightD.data(), n);
            t += n / rate;

            if (t >= 4.0 && ! restarted)
            {
                m.requestRestart();
                restarted = true;
            }
            if (stretch % 16 != 0)
                continue;
            ASSERT_TRUE (samePublished (m)) << stretch;
        }
    }
}

// The finite feeds weigh one pair for both sides while the two sides'
// states are the same (from the start, and again after a restart), and the
// output side on its own copy of the input while they differ (right after
// processed stretches), with the input's finiteness test left out: the same
// sums as single instants on every vector path this processor can run.
TEST (LoudnessMatchFeed, FiniteStretchesAddUpExactlyOnEveryPath)
{
    struct Case
    {
        const char* what;
        int processedUntil; // 3 of 10 stretches before it are processed
        int restartAt;      // -1: none
    };
    const Case cases[] = {
        { "after processed stretches", 3000, -1 },
        { "one pair from the start", 0, -1 },
        { "one pair again after a restart", 300, 300 },
    };
    const qlx::VectorPath widest = qlx::widestVectorPath();
    for (const Case& c : cases)
        for (const qlx::VectorPath path : { qlx::VectorPath::plain, qlx::VectorPath::sse2, qlx::VectorPath::avx2 })
        {
            if (! qlx::useVectorPath (path))
                continue;
            SCOPED_TRACE (c.what);
            SCOPED_TRACE ((int) path);
            TwinMeters m (48000.0);
            std::mt19937 random (5);
            std::uniform_real_distribution<float> noise (-0.9f, 0.9f);
            for (int stretch = 0; stretch < 3000; ++stretch)
            {
                if (stretch == c.restartAt)
                    m.requestRestart();
                const int n = 1 + stretch % 64;
                const bool processed = stretch < c.processedUntil && stretch % 10 < 3;
                for (int i = 0; i < n; ++i)
                {
                    const float l = noise (random);
                    const float r = stretch % 7 == 0 ? 2e6f : noise (random); // beyond the clean-up's limit
                    m.set (i, l, r, processed ? std::tanh (2.0 * l) : l, processed ? 0.7 * r : r);
                }
                if (processed)
                    m.stretched.pushFrames (m.input.data(), m.output.data(), n);
                else if (stretch % 2 == 0)
                    m.stretched.pushUnprocessedFinite (m.leftF.data(), m.rightF.data(), n);
                else
                    m.stretched.pushUnprocessedFinite (m.leftD.data(), m.rightD.data(), n);
                if (stretch % 50 != 0)
                    continue;
                ASSERT_TRUE (samePublished (m)) << stretch;
            }
        }
    qlx::useVectorPath (widest);
}
#if DOVRANE_WIDE_AVX2 && DOVRANE_PAIR_SSE2
// The one-pair pass adds each frame's kL^2 + kR^2 to both places of the
// bucket's and the slice's sums, whether the two places start with the same
// bits (as they do while both sides weigh the same frames) or apart (after
// the two sides' states have met again): each place exactly as sections run
// one sample at a time here would leave it.
TEST (LoudnessMatchFeed, OnePairPassAddsToBothPlacesOfEachSum)
{
    if (! qlx::fourWide())
        GTEST_SKIP() << "no four-wide path on this processor";
    struct Case
    {
        const char* what;
        double bucket[2];
        double slice[2];
    };
    const Case cases[] = {
        { "from zero", { 0.0, 0.0 }, { 0.0, 0.0 } },         { "places alike", { 0.25, 0.25 }, { 0.125, 0.125 } },
        { "bucket apart", { 0.25, 3.5 }, { 0.125, 0.125 } }, { "slice apart", { 0.25, 0.25 }, { 0.125, 1e-3 } },
        { "both apart", { 7.0, 0.5 }, { 2.0, 0.0 } },        { "-0 and +0", { -0.0, 0.0 }, { 0.0, -0.0 } },
    };
    qlx::Biquad shelf, highPass; // stable sections with states already moving
    shelf.b0 = 1.53;
    shelf.b1 = -2.69;
    shelf.b2 = 1.19;
    shelf.a1 = -1.69;
    shelf.a2 = 0.73;
    shelf.s1 = 0.01;
    shelf.s2 = -0.02;
    highPass.b0 = 1.0;
    highPass.b1 = -2.0;
    highPass.b2 = 1.0;
    highPass.a1 = -1.99;
    highPass.a2 = 0.99;
    highPass.s1 = -0.03;
    highPass.s2 = 0.005;
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-0.9f, 0.9f);
    std::vector<float> left (100), right (100);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        left[i] = noise (random);
        right[i] = i % 9 == 0 ? 3e6f : noise (random); // beyond the clean-up's limit
    }

    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        qlx::Biquad shelves[2] = { shelf, shelf }, highPasses[2] = { highPass, highPass };
        double bucket[2] = { c.bucket[0], c.bucket[1] }, slice[2] = { c.slice[0], c.slice[1] };
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            const double x[2] = { left[i], right[i] };
            double k[2];
            for (std::size_t side = 0; side < 2; ++side)
                k[side] = highPasses[side].process (shelves[side].process (std::clamp (x[side], -1.0e6, 1.0e6)));
            const double power = k[0] * k[0] + k[1] * k[1];
            for (std::size_t place = 0; place < 2; ++place)
            {
                bucket[place] += power;
                slice[place] += power;
            }
        }

        qlx::SectionPair shelfPair, highPassPair;
        shelfPair.loadOne (shelf);
        highPassPair.loadOne (highPass);
        qlx::wide::OnePairWeightingPack pack{};
        qlx::packLanes (pack.stages, shelfPair, highPassPair);
        std::copy (c.bucket, c.bucket + 2, pack.bucketSums);
        std::copy (c.slice, c.slice + 2, pack.sliceSums);
        qlx::wide::weighOnePair (pack, left.data(), right.data(), (std::int32_t) left.size());
        for (std::size_t place = 0; place < 2; ++place)
        {
            EXPECT_EQ (0, std::memcmp (&pack.bucketSums[place], &bucket[place], sizeof (double))) << place;
            EXPECT_EQ (0, std::memcmp (&pack.sliceSums[place], &slice[place], sizeof (double))) << place;
        }
    }
}
#endif
} // namespace
