#pragma once

#include "engine/Biquad.h"
#include "engine/DesignKey.h"

#include <array>
#include <cstdint>

namespace qlx
{
// The transformer, left and right side by side: a low-pass splits off the
// lows, which go through a tanh curve, and the rest passes by unchanged.
class TransformerStage
{
public:
    // Identity sections, the design to be made again.
    void reset() noexcept;

    // The 170 Hz low-pass; only when the rate changed.
    void design (double rate) noexcept;

    // Over `count` (left, right) pairs in place: tanh (drive low) inverse +
    // (x - low), with inverse = 1 / drive. A drive not above 0 leaves the
    // pairs (and the low-pass) as they are.
    void process (double* pairs, std::int32_t count, double drive, double inverse) noexcept;

private:
    std::array<Biquad, 2> low{}; // left, right
    DesignKey<RateInputs> key;
};
} // namespace qlx
