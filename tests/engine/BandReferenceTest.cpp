#include "engine/ParallelCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

using namespace qlx;

// The band voicings against levels computed outside the code: the table is
// written by reference/band_levels.py from the band formulas alone (section
// equations, widths, gains, auxiliary sections, the 4 dB correction and the
// contour trim), so a wrong quality factor, width constant or auxiliary
// section shows here even where the design and the model would agree.

namespace
{
constexpr double kPi = 3.14159265358979323846;

struct ReferenceLevel
{
    int kind;
    double amount;
    bool boost;
    double freqHz;
    double bandwidth;
    double offsetOct;
    double rate;
    bool side; // the side version (frequency moved up by half the offset)
    double probeHz;
    double levelDb; // of the cascade times its trim
};

const ReferenceLevel kReference[] = {
#include "engine/reference/band_levels.inc"
};

BandControl bandOf (const ReferenceLevel& r)
{
    return BandControl{
        static_cast<qlx::BandKind> (r.kind), r.amount, r.boost, r.freqHz, r.bandwidth, 0.0, r.offsetOct
    };
}

TEST (BandReference, TableCoversEveryBandBothVersionsAndBothDirections)
{
    bool seen[4][2][2] = {};
    for (const ReferenceLevel& r : kReference)
        seen[r.kind][r.side ? 1 : 0][r.boost ? 1 : 0] = true;
    for (int kind = 0; kind < 4; ++kind)
        for (int side = 0; side < 2; ++side)
            for (int boost = 0; boost < 2; ++boost)
                EXPECT_TRUE (seen[kind][side][boost]) << kind << " " << side << " " << boost;
}

TEST (BandReference, DesignedCascadesHaveTheReferenceLevels)
{
    for (const ReferenceLevel& r : kReference)
    {
        SectionArray sections;
        std::int32_t count = 0;
        double trim = 0.0;
        ParallelCore::designBandStatic (bandOf (r), sections, count, r.rate, r.side, trim);
        const double omega = 2.0 * kPi * r.probeHz / r.rate;
        const double level = 20.0 * std::log10 (std::abs (ParallelCore::chainResponse (sections, count, omega) * trim));
        EXPECT_NEAR (level, r.levelDb, 1e-6) << "band " << r.kind << " at " << r.freqHz << " Hz, amount " << r.amount
                                             << (r.side ? ", side" : ", mid") << ", probe " << r.probeHz << " Hz";
    }
}

// The response model of a single band at 0 % mid/side: its mid level is the
// mid version, its side level the side version, each with the 0.1 dB trim.
TEST (BandReference, ResponseModelOfOneBandHasTheReferenceLevels)
{
    for (const ReferenceLevel& r : kReference)
    {
        Controls c;
        c.bands[static_cast<std::size_t> (r.kind)] = bandOf (r);
        const auto t = ParallelCore::linearTransfer (c, r.probeHz, r.rate);
        EXPECT_NEAR ((r.side ? t[1] : t[0]) - 0.1, r.levelDb, 1e-6)
            << "band " << r.kind << " at " << r.freqHz << " Hz, amount " << r.amount << (r.side ? ", side" : ", mid")
            << ", probe " << r.probeHz << " Hz";
    }
}
} // namespace
