#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// Hyperbolic tangent without a library call and without a branch, within a few
// units in the last place of std::tanh over the whole axis (relative error,
// so tanh (k x) / k stays exact for tiny drive amounts too).
//
// Below |x| = 0.625 it is the odd rational approximation x + x^3 P(x^2)/Q(x^2)
// (Cephes); above, (e - 1)/(e + 1) with e = exp (2|x|) from a 2^n scaling and
// a degree-12 polynomial on |r| <= ln2/2. Both halves are evaluated and one is
// picked, which costs less than a mispredicted branch on audio that crosses
// the boundary every few samples.
inline double fastTanh (double x) noexcept
{
    const double ax = std::abs (x);
    const double z = x * x;
    const double p = (-9.64399179425052238628e-1 * z - 9.92877231001918586564e1) * z - 1.61468768441708447952e3;
    const double q = ((z + 1.12811678491632931402e2) * z + 2.23548839060100448583e3) * z + 4.84406305325125486048e3;

    // tanh is 1 to double precision well before 20.
    const double y = 2.0 * std::min (ax, 20.0);
    constexpr double kShifter = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer
    const double t = y * 1.4426950408889634 + kShifter;
    const double n = t - kShifter;
    const double r = (y - n * 6.93147180369123816490e-01) - n * 1.90821492927058770002e-10;
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double r8 = r4 * r4;
    const double c0 = 1.0 + r;
    const double c1 = 0.5 + r * (1.0 / 6.0);
    const double c2 = 1.0 / 24.0 + r * (1.0 / 120.0);
    const double c3 = 1.0 / 720.0 + r * (1.0 / 5040.0);
    const double c4 = 1.0 / 40320.0 + r * (1.0 / 362880.0);
    const double c5 = 1.0 / 3628800.0 + r * (1.0 / 39916800.0);
    const double c6 = 1.0 / 479001600.0;
    const double poly = (c0 + r2 * c1 + r4 * (c2 + r2 * c3)) + r8 * (c4 + r2 * c5 + r4 * c6);

    // n is between 0 and 58 here, so its low bits in t are n itself.
    std::uint64_t bits = 0;
    std::memcpy (&bits, &t, sizeof bits);
    const std::uint64_t scaleBits = ((bits & 0xfffu) + 1023u) << 52;
    double scale = 0.0;
    std::memcpy (&scale, &scaleBits, sizeof scale);
    const double e = poly * scale;

    const bool small = ax < 0.625;
    const double num = small ? ax * (q + z * p) : e - 1.0;
    const double den = small ? q : e + 1.0;
    return std::copysign (num / den, x);
}
