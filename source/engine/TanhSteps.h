#pragma once

namespace qlx
{

// The two halves of fastTanh (FastTanh.h), written once over a vector of
// doubles V (a pair, or four doubles): each lane goes through fastTanh's
// steps in fastTanh's order, so every lane gives fastTanh's bits. V brings
// + - * /, minOf, copySign and powerOfTwoSteps (the bit work of the
// exponential), found by argument-dependent lookup.
template <typename V>
struct TanhSteps
{
    template <typename Splat>
    explicit TanhSteps (Splat splat) noexcept
        : boundary (splat (0.625)), p0 (splat (1.61468768441708447952e3)), p1 (splat (9.92877231001918586564e1)),
          p2 (splat (-9.64399179425052238628e-1)), q0 (splat (4.84406305325125486048e3)),
          q1 (splat (2.23548839060100448583e3)), q2 (splat (1.12811678491632931402e2)), two (splat (2.0)),
          twenty (splat (20.0)), stepsPerLn2 (splat (32.0 / 0.6931471805599453)),
          shifter (splat (6755399441055744.0)), // 1.5 * 2^52
          lnHigh (splat (6.93147180369123816490e-01 / 32.0)), lnLow (splat (1.90821492927058770002e-10 / 32.0)),
          one (splat (1.0)), half (splat (0.5)), sixth (splat (1.0 / 6.0)), e24 (splat (1.0 / 24.0)),
          e120 (splat (1.0 / 120.0)), e720 (splat (1.0 / 720.0))
    {
    }

    // Below the boundary: the odd rational approximation.
    V nearZero (V x) const noexcept
    {
        const V z = x * x;
        const V p = (p2 * z - p1) * z - p0;
        const V q = ((z + q2) * z + q1) * z + q0;
        // q and q + z p are positive here, and a product or quotient of signed
        // values is exactly the negated one of their magnitudes, so x (...) / q
        // is copysign (|x| (...) / q, x) bit for bit, zeros included.
        return x * (q + z * p) / q;
    }

    // At and above the boundary: (e - 1)/(e + 1) with e = exp (2 |x|);
    // exp2Steps is fastTanh's table of 2^(j/32).
    V away (V x, V ax, const double* exp2Steps) const noexcept
    {
        const V y = two * minOf (ax, twenty);
        const V t = y * stepsPerLn2 + shifter;
        const V n = t - shifter;
        const V r = (y - n * lnHigh) - n * lnLow;
        const V r2 = r * r;
        const V poly = (one + r) + r2 * ((half + r * sixth) + r2 * ((e24 + r * e120) + r2 * e720));
        V scale, step;
        powerOfTwoSteps (t, exp2Steps, scale, step);
        const V e = poly * scale * step;
        return copySign ((e - one) / (e + one), x);
    }

    V boundary, p0, p1, p2, q0, q1, q2, two, twenty, stepsPerLn2, shifter, lnHigh, lnLow, one, half, sixth, e24, e120,
        e720;
};

} // namespace qlx
