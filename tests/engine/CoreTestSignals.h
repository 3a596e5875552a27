#pragma once

#include "engine/ParallelCore.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Signals and measurements shared by the core's tests.
namespace coretest
{
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kRate = 48000.0;

// The core owns a 2 MB loudness block: keep it off the stack.
inline std::unique_ptr<qlx::ParallelCore> makeCore (double rate = kRate)
{
    auto core = std::make_unique<qlx::ParallelCore>();
    core->prepare (rate, 512);
    return core;
}

struct Stereo
{
    std::vector<double> left;
    std::vector<double> right;
};

// Processes the whole signal in place, in blocks of an awkward length so that
// block and control-tick boundaries do not line up.
inline void render (qlx::ParallelCore& core, Stereo& s, const qlx::Controls& target, std::size_t from = 0,
                    std::size_t to = SIZE_MAX, std::size_t block = 300)
{
    to = std::min (to, s.left.size());
    for (std::size_t i = from; i < to; i += block)
    {
        const auto n = static_cast<std::int32_t> (std::min (block, to - i));
        core.process (s.left.data() + i, s.right.data() + i, n, target);
    }
}

// mid = L = R; side = L = -R.
inline Stereo sine (double hz, double amplitude, std::size_t length, bool side = false)
{
    Stereo s{ std::vector<double> (length), std::vector<double> (length) };
    for (std::size_t i = 0; i < length; ++i)
    {
        const double v = amplitude * std::cos (2.0 * kPi * hz / kRate * static_cast<double> (i) + 0.3);
        s.left[i] = v;
        s.right[i] = side ? -v : v;
    }
    return s;
}

// Least-squares fit of a cos (w n) + b sin (w n) over [from, from + count):
// exact for a steady sinusoid whatever the number of periods.
inline std::complex<double> fitPhasor (const std::vector<double>& y, std::size_t from, std::size_t count, double hz)
{
    const double w = 2.0 * kPi * hz / kRate;
    double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;
    for (std::size_t i = from; i < from + count; ++i)
    {
        const double c = std::cos (w * static_cast<double> (i));
        const double s = std::sin (w * static_cast<double> (i));
        cc += c * c;
        ss += s * s;
        cs += c * s;
        yc += y[i] * c;
        ys += y[i] * s;
    }
    const double det = cc * ss - cs * cs;
    const double a = (yc * ss - ys * cs) / det;
    const double b = (ys * cc - yc * cs) / det;
    return { a, -b }; // y = Re (phasor e^{jwn})
}

inline double maxStep (const std::vector<double>& y, std::size_t from, std::size_t to)
{
    double worst = 0.0;
    for (std::size_t i = std::max<std::size_t> (from, 1); i < to; ++i)
        worst = std::max (worst, std::abs (y[i] - y[i - 1]));
    return worst;
}

inline double peak (const std::vector<double>& y, std::size_t from, std::size_t to)
{
    double worst = 0.0;
    for (std::size_t i = from; i < to; ++i)
        worst = std::max (worst, std::abs (y[i]));
    return worst;
}

inline qlx::Controls linearOnly()
{
    qlx::Controls c;
    c.bandSaturation = false;
    return c;
}

// The low band at full amount at 60 Hz: a sound for a switch to act on.
inline void lowBand (qlx::Controls& c)
{
    c.bands[0].amount = 1.0;
    c.bands[0].freqHz = 60.0;
}

// The low band with one more change on top.
inline std::function<void (qlx::Controls&)> lowBandAnd (std::function<void (qlx::Controls&)> change)
{
    return [change] (qlx::Controls& c)
    {
        lowBand (c);
        change (c);
    };
}

// The high-pass at the same position with its smooth and its steep slope: a
// change of slope alone.
inline void smoothHighPass (qlx::Controls& c)
{
    c.hpfPosition = 0.6;
}

inline void steepHighPass (qlx::Controls& c)
{
    smoothHighPass (c);
    c.hpfSteep = true;
}
} // namespace coretest
