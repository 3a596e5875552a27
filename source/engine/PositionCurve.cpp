#include "engine/PositionCurve.h"

#include <cmath>

namespace qlx
{
namespace
{
// The engaged part of each travel: the high-pass runs from 0.02 to 1, the
// low-pass from 0 to 0.98.
constexpr double kHighPassStart = 0.02;
constexpr double kEngagedTravel = 0.98;

constexpr double kHighPassLowestHz = 20.0;
constexpr double kHighPassSpan = 250.0 / 20.0;
constexpr double kLowPassLowestHz = 700.0;
constexpr double kLowPassSpan = 20000.0 / 700.0;
static_assert (kHighPassSpan == 12.5 && kLowPassSpan == 28.571428571428573);

// The spans' natural logarithms, written out: std::log is not constexpr.
constexpr double kLnHighPassSpan = 2.5257286443082556; // ln 12.5
constexpr double kLnLowPassSpan = 3.3524072174927233;  // ln (20000 / 700)
} // namespace

double highPassPositionHz (double position) noexcept
{
    return kHighPassLowestHz * std::pow (kHighPassSpan, (position - kHighPassStart) / kEngagedTravel);
}

double lowPassPositionHz (double position) noexcept
{
    return kLowPassLowestHz * std::pow (kLowPassSpan, position / kEngagedTravel);
}

double highPassPositionOf (double hz) noexcept
{
    return std::log (hz / kHighPassLowestHz) / kLnHighPassSpan * kEngagedTravel + kHighPassStart;
}

double lowPassPositionOf (double hz) noexcept
{
    return std::log (hz / kLowPassLowestHz) / kLnLowPassSpan * kEngagedTravel;
}
} // namespace qlx
