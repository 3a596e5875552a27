/*
 * Checks the order in which parameters are presented to hosts, and the resting state of the
 * engine's bands. The first test runs the ordering function on a small made-up table, so its
 * expected result doesn't depend on the real parameters. The second pins the real identifier list
 * as a fixed prefix, and the third compares a default-constructed control set with literal values.
 * The tests share no mutable state and can run in any order.
 */
#include "engine/Controls.h"
#include "engine/ParameterIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Two groups whose first release had three parameters between them; a later
// release added one to the first group and a tonal-free one to the second.
constexpr qlx::ParameterSpec released (const char* id, int since, bool tonal)
{
    // Only since and tonal differ from a plain percent spec; these are the two properties the
    // expected orders below turn on.
    auto s = qlx::declared::percent (id, id, 0.0, 100.0, 0.0);
    s.since = since;
    s.tonal = tonal;
    return s;
}

constexpr qlx::ParameterSpec kFirstA = released ("a.first", 1, true);
constexpr qlx::ParameterSpec kLaterA = released ("a.later", 2, true);
constexpr qlx::ParameterSpec kSecondA = released ("a.second", 1, false);
constexpr qlx::ParameterSpec kFirstB = released ("b.first", 1, true);
constexpr qlx::ParameterSpec kLaterB = released ("b.later", 3, false);

// The arrays hold addresses, which are constant expressions only because the specs have static
// storage duration.
constexpr std::array<const qlx::ParameterSpec*, 3> kGroupA{ &kFirstA, &kLaterA, &kSecondA };
// The later parameter is deliberately listed first, so keeping plain declaration order would put
// b.later ahead of b.first and fail the test.
constexpr std::array<const qlx::ParameterSpec*, 2> kGroupB{ &kLaterB, &kFirstB };
constexpr std::array<qlx::SpecList, 2> kSections{ qlx::specList (kGroupA), qlx::specList (kGroupB) };

// The count is deduced from the argument, so one helper serves both the five-entry and the
// three-entry result.
template <std::size_t count>
std::vector<std::string> idsOf (const std::array<const qlx::ParameterSpec*, count>& specs)
{
    std::vector<std::string> ids;
    for (const auto* declared : specs)
        ids.emplace_back (declared->id);
    return ids;
}

TEST (ParameterOrder, LaterReleasesFollowEveryOlderParameterInSectionOrder)
{
    // Sorted by release, then by section and position: release 1 gives a.first, a.second, b.first,
    // then release 2 gives a.later and release 3 gives b.later.
    EXPECT_EQ (idsOf (qlx::hostOrder<5> (kSections, false)),
               (std::vector<std::string>{ "a.first", "a.second", "b.first", "a.later", "b.later" }));
    // With true, the non-tonal a.second and b.later drop out, leaving three entries in the same
    // relative order.
    EXPECT_EQ (idsOf (qlx::hostOrder<3> (kSections, true)),
               (std::vector<std::string>{ "a.first", "b.first", "a.later" }));
}

// The identifiers hosts, stored states and presets have known since the first
// release, in their order. Parameters added later come after them.
TEST (ParameterOrder, TheFirstReleaseKeepsItsIdentifiersAndOrder)
{
    const std::vector<std::string> firstRelease{
        "global.bypass",
        "input.gain_db",
        "input.transformer_pct",
        "low.amount",
        "low.boost",
        "low.freq_hz",
        "low.bandwidth",
        "low.ms_pct",
        "low.offset_oct",
        "contour.amount",
        "contour.freq_hz",
        "contour.bandwidth",
        "contour.ms_pct",
        "contour.offset_oct",
        "mid.amount",
        "mid.boost",
        "mid.freq_hz",
        "mid.bandwidth",
        "mid.ms_pct",
        "mid.offset_oct",
        "high.amount",
        "high.boost",
        "high.freq_hz",
        "high.bandwidth",
        "high.ms_pct",
        "high.offset_oct",
        "hpf.position",
        "hpf.steep",
        "lpf.position",
        "lpf.steep",
        "drive.amount_pct",
        "drive.focus_pct",
        "output.gain_db",
        "variation.channel",
        "variation.amount_pct",
        "variation.mode",
        "stereo.mono_position",
        "stereo.width_pct",
        "monitor.mode",
        "meter.vu_source",
        "gain_match.correction_db",
        "gain_match.mode",
        "quality.factor",
        "quality.filter",
        "quality.offline_factor",
        "quality.offline_filter",
        "curve.tilt",
    };
    // Greater-or-equal lets later releases append entries. The assertion must be fatal, since the
    // loop would otherwise index past the end of a shorter table.
    ASSERT_GE (qlx::kParameterIds.size(), firstRelease.size());
    for (std::size_t i = 0; i < firstRelease.size(); ++i)
    {
        EXPECT_EQ (qlx::kParameterIds[i], firstRelease[i]) << i;
        // Ids and specs are read with the same index, so the two tables must stay parallel.
        EXPECT_EQ (qlx::kParameterSpecs[i]->since, 1) << firstRelease[i];
    }
}

// The engine's resting bands sit where the band parameters start.
TEST (ParameterOrder, RestingBandsStartAtTheParameterDefaults)
{
    struct Case
    {
        double freqHz;
        double bandwidth;
    };
    // Rows follow band index, 0 to 3.
    const Case cases[] = { { 58.0, 0.71 }, { 1200.0, 0.61 }, { 640.0, 0.5 }, { 15000.0, 0.71 } };
    const qlx::Controls resting;
    for (std::size_t band = 0; band < 4; ++band)
    {
        EXPECT_EQ (qlx::indexOf (resting.bands[band].kind), static_cast<int> (band));
        EXPECT_EQ (resting.bands[band].amount, 0.0) << band;
        // Exact comparison of doubles: a default that differs even by rounding fails.
        EXPECT_EQ (resting.bands[band].freqHz, cases[band].freqHz) << band;
        EXPECT_EQ (resting.bands[band].bandwidth, cases[band].bandwidth) << band;
    }
}
} // namespace
