#include "engine/PositionCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The ends of each travel and its middle, where the corner is the geometric
// mean of the ends: sqrt (20 * 250) and sqrt (700 * 20000).
struct PositionCase
{
    bool highPass;
    double position;
    double hz;
};

constexpr PositionCase kPositionCases[] = {
    { true, 0.02, 20.0 },  { true, 0.51, 70.71067811865476 },  { true, 1.0, 250.0 },
    { false, 0.0, 700.0 }, { false, 0.49, 3741.657386773941 }, { false, 0.98, 20000.0 },
};

TEST (PositionCurve, CornersAndTheirPositionsMatchTheTable)
{
    for (const auto& c : kPositionCases)
    {
        const double hz = c.highPass ? qlx::highPassPositionHz (c.position) : qlx::lowPassPositionHz (c.position);
        const double position = c.highPass ? qlx::highPassPositionOf (c.hz) : qlx::lowPassPositionOf (c.hz);
        const char* path = c.highPass ? "high-pass " : "low-pass ";
        EXPECT_NEAR (hz, c.hz, c.hz * 1e-12) << path << c.position;
        EXPECT_NEAR (position, c.position, 1e-12) << path << c.hz << " Hz";
    }
}

// Below and above the travel the inverse goes on along the same curve: one
// octave below 20 Hz lies ln 2 / ln 12.5 of the travel before 0.02.
TEST (PositionCurve, InverseIsNotClampedToTheTravel)
{
    EXPECT_NEAR (qlx::highPassPositionOf (10.0), 0.02 - 0.98 * std::log (2.0) / std::log (12.5), 1e-12);
    EXPECT_NEAR (qlx::lowPassPositionOf (40000.0), 0.98 + 0.98 * std::log (2.0) / std::log (20000.0 / 700.0), 1e-12);
}
} // namespace
