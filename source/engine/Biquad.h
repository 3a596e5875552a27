#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qlx
{

// One normalised second-order section (a0 = 1) with its own state, run in
// transposed direct form II, written once for any sample type: a double, or
// a vector of doubles that run the same recurrence side by side (a pair in
// DoublePair.h), each value through the same operations in the same order.
template <typename Value>
struct BiquadOf
{
    Value b0, b1, b2, a1, a2, s1, s2;

    Value process (Value x) noexcept
    {
        const Value y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};

// The plain section. Designing it replaces the five coefficients only, so a
// running section can be redesigned without a click.
struct Biquad : BiquadOf<double>
{
    Biquad() noexcept : BiquadOf<double>{ 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 } {}

    void setIdentity() noexcept
    {
        b0 = 1.0;
        b1 = b2 = a1 = a2 = 0.0;
    }

    void clearState() noexcept { s1 = s2 = 0.0; }
};

// A cascade of up to `capacity` sections of any sample type; the first
// `count` run in order. Written once for the plain chain, the pair of chains
// (ChainPair.h) and the wider vectors, so every type runs the same recurrence.
template <typename Section, std::size_t capacity = 4>
struct SectionChainOf
{
    using Value = decltype (Section::b0);

    std::array<Section, capacity> sections;
    std::int32_t count = 0;

    Value process (Value x) noexcept { return processFirst (static_cast<std::size_t> (count), x, KeepOutput{}); }

    // The same, where pass (i, output, input) is what section i hands on: a
    // vector whose values belong to chains of different lengths keeps the
    // input of each value past its own chain's end.
    template <typename Pass>
    Value process (Value x, Pass pass) noexcept
    {
        return processFirst (static_cast<std::size_t> (count), x, pass);
    }

    // Every section, whatever the count: for a chain of fixed length, whose
    // sections the compiler then lays out one after the other.
    Value processAll (Value x) noexcept { return processFirst (capacity, x, KeepOutput{}); }

    void clearState() noexcept
    {
        for (auto& s : sections)
            s.clearState();
    }

private:
    struct KeepOutput
    {
        Value operator() (std::size_t, Value output, Value) const noexcept { return output; }
    };

    template <typename Pass>
    Value processFirst (std::size_t length, Value x, Pass pass) noexcept
    {
        for (std::size_t i = 0; i < length; ++i)
            x = pass (i, sections[i].process (x), x);
        return x;
    }
};

using SectionArray = std::array<Biquad, 4>;
using SectionChain = SectionChainOf<Biquad>;

// Keeps a section frequency inside 1 Hz .. 0.4495 fs, where the bilinear
// designs below stay well-behaved.
double guardFrequency (double hz, double sampleRate) noexcept;

// Cookbook peaking equaliser (bilinear transform of the analogue
// s^2 + s (A/Q) + 1 over s^2 + s / (A Q) + 1). Identity below 1e-9 dB.
void designPeak (Biquad& section, double hz, double gainDb, double q, double sampleRate) noexcept;

// The peaking equaliser with its width fixed at Q = 0.65.
void designFixedPeak (Biquad& section, double hz, double gainDb, double sampleRate) noexcept;

// Cookbook shelves with slope 1 (shelf midpoint at hz). Identity below 1e-9 dB.
void designLowShelf (Biquad& section, double hz, double gainDb, double sampleRate) noexcept;
void designHighShelf (Biquad& section, double hz, double gainDb, double sampleRate) noexcept;

// Second-order Butterworth-like low-pass (Q = 1/1.41421356), unguarded: the
// callers keep hz below Nyquist themselves.
void designLowPass (Biquad& section, double hz, double sampleRate) noexcept;

} // namespace qlx
