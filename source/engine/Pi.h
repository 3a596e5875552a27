#pragma once

// The circle constants of the engine's filter and loudness maths.

namespace qlx
{
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 2.0 * kPi;
inline constexpr double kDegreesPerRadian = 180.0 / kPi;
static_assert (kTwoPi == 6.283185307179586 && kDegreesPerRadian == 57.29577951308232);
} // namespace qlx
