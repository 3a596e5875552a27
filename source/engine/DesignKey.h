#pragma once

#include <cstdint>

namespace qlx
{
// The inputs a filter design was made from; a redesign is skipped while
// they stay equal. Exact comparison, so a NaN input always redesigns.
template <typename Inputs>
struct DesignKey
{
    Inputs inputs{};
    bool valid = false;

    // True (and remembers the inputs) when a redesign is needed.
    bool changed (const Inputs& now) noexcept
    {
        if (valid && now == inputs)
            return false;
        inputs = now;
        valid = true;
        return true;
    }
};

// A pair of shelves of opposite gains at a fixed frequency (focus, tilt).
struct ShelfGainInputs
{
    double gainDb = 0.0;
    double rate = 0.0;
    bool operator== (const ShelfGainInputs& o) const noexcept { return gainDb == o.gainDb && rate == o.rate; }
};

// A fixed filter at the rate (the transformer's and the split's low-pass).
struct RateInputs
{
    double rate = 0.0;
    bool operator== (const RateInputs& o) const noexcept { return rate == o.rate; }
};
} // namespace qlx
