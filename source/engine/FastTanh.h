#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qlx
{

inline std::array<double, 32> makeExp2Steps() noexcept
{
    std::array<double, 32> table{};
    for (std::size_t j = 0; j < table.size(); ++j)
        table[j] = std::exp2 (static_cast<double> (j) / 32.0);
    return table;
}

// 2^(j/32) for the exponential inside fastTanh; filled once at start-up.
inline const std::array<double, 32> kExp2Steps = makeExp2Steps();

// Hyperbolic tangent without a library call, within a few units in the last
// place of std::tanh over the whole axis (relative error, so tanh (k x) / k
// stays exact for tiny drive amounts too).
//
// Below |x| = 0.625 it is the odd rational approximation x + x^3 P(x^2)/Q(x^2)
// (Cephes); above, (e - 1)/(e + 1) with e = exp (2|x|) = 2^(n/32) e^r, from a
// table of 32 steps and a degree-6 polynomial on |r| <= ln2/64. Audio stays on
// one side of the boundary for many samples at a time, so the branch predicts
// well: rendering with drive and transformer engaged costs about 10 % less
// than evaluating both halves and picking one.
inline double fastTanh (double x) noexcept
{
    const double ax = std::abs (x);
    if (ax < 0.625)
    {
        const double z = x * x;
        const double p = (-9.64399179425052238628e-1 * z - 9.92877231001918586564e1) * z - 1.61468768441708447952e3;
        const double q = ((z + 1.12811678491632931402e2) * z + 2.23548839060100448583e3) * z + 4.84406305325125486048e3;
        return std::copysign (ax * (q + z * p) / q, x);
    }

    // tanh is 1 to double precision well before 20.
    const double y = 2.0 * std::min (ax, 20.0);
    constexpr double kShifter = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer
    const double t = y * (32.0 / 0.6931471805599453) + kShifter;
    const double n = t - kShifter;
    const double r = (y - n * (6.93147180369123816490e-01 / 32.0)) - n * (1.90821492927058770002e-10 / 32.0);
    const double r2 = r * r;
    const double poly =
        (1.0 + r) + r2 * ((0.5 + r * (1.0 / 6.0)) + r2 * ((1.0 / 24.0 + r * (1.0 / 120.0)) + r2 * (1.0 / 720.0)));

    // n is between 0 and 1847 here, so its low bits in t are n itself:
    // the top part is the power of two, the low five bits the table step.
    std::uint64_t bits = 0;
    std::memcpy (&bits, &t, sizeof bits);
    const std::uint64_t scaleBits = (((bits >> 5) & 0x7ffu) + 1023u) << 52;
    double scale = 0.0;
    std::memcpy (&scale, &scaleBits, sizeof scale);
    const double e = poly * scale * kExp2Steps[bits & 31u];

    return std::copysign ((e - 1.0) / (e + 1.0), x);
}

} // namespace qlx
