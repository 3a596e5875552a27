#pragma once

// The curve from a 0..1 position control to the corner it sets, for the
// shelving high-pass (and mono-below, which follows the same curve) and the
// shelving low-pass, with its inverse. The engine, its response model and the
// parameter texts all read the corner here.

namespace qlx
{
// 20 Hz at 0.02 up to 250 Hz at 1, even steps in octaves. Below 0.02 the
// stage is off (highPassEngaged, monoBelowEngaged).
double highPassPositionHz (double position) noexcept;

// 700 Hz at 0 up to 20 kHz at 0.98. Above 0.98 the stage is off
// (lowPassEngaged).
double lowPassPositionHz (double position) noexcept;

// The position whose corner is hz (above 0), not clamped to 0..1.
double highPassPositionOf (double hz) noexcept;
double lowPassPositionOf (double hz) noexcept;
} // namespace qlx
