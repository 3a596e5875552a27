#include "engine/FastTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qlx;

namespace
{
// Relative error, so that tanh (k x) / k with a tiny k stays as exact as the
// library's; checked densely over the useful range, logarithmically down to
// the smallest doubles, and at the special values.
TEST (FastTanh, MatchesTheLibraryWithinOneInATrillionEverywhere)
{
    auto expectClose = [] (double x)
    {
        const double want = std::tanh (x);
        const double got = fastTanh (x);
        ASSERT_LE (std::abs (got - want), 1e-12 * std::abs (want)) << x;
    };
    for (double x = -25.0; x <= 25.0; x += 1.0 / 4096.0 + 1e-9)
        expectClose (x);
    for (double x = 0.6249; x < 0.6251; x += 1e-7)
        expectClose (x);
    for (double x = 1e-307; x < 1e3; x *= 1.01)
    {
        expectClose (x);
        expectClose (-x);
    }
    for (double x : { 0.0, -0.0, std::numeric_limits<double>::denorm_min(), 1e-310, 20.0, 21.0, 1e300, -1e300,
                      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
    {
        EXPECT_EQ (fastTanh (x), std::tanh (x)) << x;
        EXPECT_EQ (std::signbit (fastTanh (x)), std::signbit (x)) << x;
    }
    EXPECT_TRUE (std::isnan (fastTanh (std::numeric_limits<double>::quiet_NaN())));
}
} // namespace
