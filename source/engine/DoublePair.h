#pragma once

#include "engine/Biquad.h"
#include "engine/FastTanh.h"
#include "engine/TanhSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Defining DOVRANE_PAIR_SSE2 as 0 builds the plain path on any processor.
#ifndef DOVRANE_PAIR_SSE2
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define DOVRANE_PAIR_SSE2 1
#else
#define DOVRANE_PAIR_SSE2 0
#endif
#endif

#if DOVRANE_PAIR_SSE2
#include <emmintrin.h>
#endif

namespace qlx
{

// Two doubles that go through the same steps side by side: mid and side, or
// left and right. With SSE2 (every x86-64) one instruction works on both;
// elsewhere the two run one after the other. Every operation is the plain
// IEEE operation of each value on its own, in the order written, so a pair
// gives bit for bit what the same code on two doubles gives.
struct DoublePair
{
#if DOVRANE_PAIR_SSE2
    __m128d v;
#else
    double a, b;
#endif
};

// Per-value comparison results of two pairs.
struct PairMask
{
#if DOVRANE_PAIR_SSE2
    __m128d bits;
#else
    bool a, b;
#endif
};

#if DOVRANE_PAIR_SSE2

inline DoublePair pairOf (double first, double second) noexcept
{
    return { _mm_set_pd (second, first) };
}
inline DoublePair splat (double x) noexcept
{
    return { _mm_set1_pd (x) };
}
inline DoublePair loadPair (const double* p) noexcept
{
    return { _mm_loadu_pd (p) };
}
inline void storePair (double* p, DoublePair x) noexcept
{
    _mm_storeu_pd (p, x.v);
}
inline double firstOf (DoublePair x) noexcept
{
    return _mm_cvtsd_f64 (x.v);
}
inline double secondOf (DoublePair x) noexcept
{
    return _mm_cvtsd_f64 (_mm_unpackhi_pd (x.v, x.v));
}
inline DoublePair operator+ (DoublePair x, DoublePair y) noexcept
{
    return { _mm_add_pd (x.v, y.v) };
}
inline DoublePair operator- (DoublePair x, DoublePair y) noexcept
{
    return { _mm_sub_pd (x.v, y.v) };
}
inline DoublePair operator* (DoublePair x, DoublePair y) noexcept
{
    return { _mm_mul_pd (x.v, y.v) };
}
inline DoublePair operator/ (DoublePair x, DoublePair y) noexcept
{
    return { _mm_div_pd (x.v, y.v) };
}
inline DoublePair sqrtOf (DoublePair x) noexcept
{
    return { _mm_sqrt_pd (x.v) };
}
inline DoublePair absOf (DoublePair x) noexcept
{
    return { _mm_andnot_pd (_mm_set1_pd (-0.0), x.v) };
}
// The magnitude of the first with the sign of the second, as std::copysign.
inline DoublePair copySign (DoublePair magnitude, DoublePair sign) noexcept
{
    const __m128d signBit = _mm_set1_pd (-0.0);
    return { _mm_or_pd (_mm_andnot_pd (signBit, magnitude.v), _mm_and_pd (signBit, sign.v)) };
}
// std::min (x, y) and std::max (x, y) for each value, NaNs and zeros included:
// (y < x) ? y : x and (x < y) ? y : x.
inline DoublePair minOf (DoublePair x, DoublePair y) noexcept
{
    return { _mm_min_pd (y.v, x.v) };
}
inline DoublePair maxOf (DoublePair x, DoublePair y) noexcept
{
    return { _mm_max_pd (y.v, x.v) };
}
// (first, second) of x -> (second, first).
inline DoublePair swapped (DoublePair x) noexcept
{
    return { _mm_shuffle_pd (x.v, x.v, 1) };
}
// (first of x, first of y).
inline DoublePair firsts (DoublePair x, DoublePair y) noexcept
{
    return { _mm_unpacklo_pd (x.v, y.v) };
}
// (first of x, second of y).
inline DoublePair firstThenSecond (DoublePair x, DoublePair y) noexcept
{
    return { _mm_move_sd (y.v, x.v) };
}
inline PairMask operator<(DoublePair x, DoublePair y) noexcept
{
    return { _mm_cmplt_pd (x.v, y.v) };
}
inline PairMask operator> (DoublePair x, DoublePair y) noexcept
{
    return { _mm_cmpgt_pd (x.v, y.v) };
}
inline PairMask operator!= (DoublePair x, DoublePair y) noexcept
{
    return { _mm_cmpneq_pd (x.v, y.v) };
}
inline PairMask operator&& (PairMask x, PairMask y) noexcept
{
    return { _mm_and_pd (x.bits, y.bits) };
}
// Bit 0 for the first value, bit 1 for the second.
inline int maskBits (PairMask m) noexcept
{
    return _mm_movemask_pd (m.bits);
}
inline DoublePair select (PairMask m, DoublePair ifTrue, DoublePair ifFalse) noexcept
{
    return { _mm_or_pd (_mm_and_pd (m.bits, ifTrue.v), _mm_andnot_pd (m.bits, ifFalse.v)) };
}
// True for each value that is neither infinite nor NaN: x - x is then 0.
inline PairMask finiteMask (DoublePair x) noexcept
{
    const __m128d d = _mm_sub_pd (x.v, x.v);
    return { _mm_cmpeq_pd (d, _mm_setzero_pd()) };
}

#else

inline DoublePair pairOf (double first, double second) noexcept
{
    return { first, second };
}
inline DoublePair splat (double x) noexcept
{
    return { x, x };
}
inline DoublePair loadPair (const double* p) noexcept
{
    return { p[0], p[1] };
}
inline void storePair (double* p, DoublePair x) noexcept
{
    p[0] = x.a;
    p[1] = x.b;
}
inline double firstOf (DoublePair x) noexcept
{
    return x.a;
}
inline double secondOf (DoublePair x) noexcept
{
    return x.b;
}
inline DoublePair operator+ (DoublePair x, DoublePair y) noexcept
{
    return { x.a + y.a, x.b + y.b };
}
inline DoublePair operator- (DoublePair x, DoublePair y) noexcept
{
    return { x.a - y.a, x.b - y.b };
}
inline DoublePair operator* (DoublePair x, DoublePair y) noexcept
{
    return { x.a * y.a, x.b * y.b };
}
inline DoublePair operator/ (DoublePair x, DoublePair y) noexcept
{
    return { x.a / y.a, x.b / y.b };
}
inline DoublePair sqrtOf (DoublePair x) noexcept
{
    return { std::sqrt (x.a), std::sqrt (x.b) };
}
inline DoublePair absOf (DoublePair x) noexcept
{
    return { std::abs (x.a), std::abs (x.b) };
}
inline DoublePair copySign (DoublePair magnitude, DoublePair sign) noexcept
{
    return { std::copysign (magnitude.a, sign.a), std::copysign (magnitude.b, sign.b) };
}
inline DoublePair minOf (DoublePair x, DoublePair y) noexcept
{
    return { std::min (x.a, y.a), std::min (x.b, y.b) };
}
inline DoublePair maxOf (DoublePair x, DoublePair y) noexcept
{
    return { std::max (x.a, y.a), std::max (x.b, y.b) };
}
inline DoublePair swapped (DoublePair x) noexcept
{
    return { x.b, x.a };
}
inline DoublePair firsts (DoublePair x, DoublePair y) noexcept
{
    return { x.a, y.a };
}
inline DoublePair firstThenSecond (DoublePair x, DoublePair y) noexcept
{
    return { x.a, y.b };
}
inline PairMask operator<(DoublePair x, DoublePair y) noexcept
{
    return { x.a < y.a, x.b < y.b };
}
inline PairMask operator> (DoublePair x, DoublePair y) noexcept
{
    return { x.a > y.a, x.b > y.b };
}
inline PairMask operator!= (DoublePair x, DoublePair y) noexcept
{
    return { x.a != y.a, x.b != y.b };
}
inline PairMask operator&& (PairMask x, PairMask y) noexcept
{
    return { x.a && y.a, x.b && y.b };
}
inline int maskBits (PairMask m) noexcept
{
    return (m.a ? 1 : 0) | (m.b ? 2 : 0);
}
inline DoublePair select (PairMask m, DoublePair ifTrue, DoublePair ifFalse) noexcept
{
    return { m.a ? ifTrue.a : ifFalse.a, m.b ? ifTrue.b : ifFalse.b };
}
inline PairMask finiteMask (DoublePair x) noexcept
{
    return { std::isfinite (x.a), std::isfinite (x.b) };
}

#endif

// std::clamp (x, low, high) for each value, with low below high.
inline DoublePair clampOf (DoublePair x, DoublePair low, DoublePair high) noexcept
{
    return select (x < low, low, minOf (x, high));
}

// The same in two steps, for values that are not NaN (a NaN gives low here).
inline DoublePair clampNumber (DoublePair x, DoublePair low, DoublePair high) noexcept
{
    return maxOf (low, minOf (x, high));
}

// Two running peaks of |value| in single precision, as
// peak = std::max (peak, std::abs (static_cast<float> (value))) on each.
struct PeakPair
{
#if DOVRANE_PAIR_SSE2
    __m128 v = _mm_setzero_ps();

    void add (DoublePair x) noexcept
    {
        const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), _mm_cvtpd_ps (x.v));
        v = _mm_max_ps (magnitude, v);
    }
    float first() const noexcept
    {
        return _mm_cvtss_f32 (v);
    }
    float second() const noexcept
    {
        return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, 1));
    }
#else
    float a = 0.0f, b = 0.0f;

    void add (DoublePair x) noexcept
    {
        a = std::max (a, std::abs (static_cast<float> (x.a)));
        b = std::max (b, std::abs (static_cast<float> (x.b)));
    }
    float first() const noexcept
    {
        return a;
    }
    float second() const noexcept
    {
        return b;
    }
#endif
};

// A pair constant built once, before a loop. The compiler may otherwise
// rebuild a constant pair from its scalar at every use inside the loop (two
// instructions each time); held like this it stays in a register or is read
// as one 16-byte value.
inline DoublePair heldConstant (double x) noexcept
{
    DoublePair p = splat (x);
#if DOVRANE_PAIR_SSE2 && defined(__GNUC__)
    __asm__("" : "+x"(p.v));
#endif
    return p;
}

#if DOVRANE_PAIR_SSE2
// The bit work of fastTanh's exponential on both values of t (TanhSteps.h):
// the power of two from the top part and the table step from the low five
// bits of each value.
inline void powerOfTwoSteps (DoublePair t, const double* exp2Steps, DoublePair& scale, DoublePair& step) noexcept
{
    const __m128i bits = _mm_castpd_si128 (t.v);
    const __m128i exponent =
        _mm_add_epi64 (_mm_and_si128 (_mm_srli_epi64 (bits, 5), _mm_set1_epi64x (0x7ff)), _mm_set1_epi64x (1023));
    scale = DoublePair{ _mm_castsi128_pd (_mm_slli_epi64 (exponent, 52)) };
    const auto low = static_cast<std::uint32_t> (_mm_cvtsi128_si32 (bits)) & 31u;
    const auto high = static_cast<std::uint32_t> (_mm_cvtsi128_si32 (_mm_unpackhi_epi64 (bits, bits))) & 31u;
    step = pairOf (exp2Steps[low], exp2Steps[high]);
}
#endif

// fastTanh of both values of a pair, bit for bit. Audio keeps both values on
// one side of the boundary most of the time, so only then are both halves
// computed.
class PairTanh
{
public:
    DoublePair operator() (DoublePair x) const noexcept
    {
#if DOVRANE_PAIR_SSE2
        const DoublePair ax = absOf (x);
        const PairMask near = ax < steps.boundary;
        switch (maskBits (near))
        {
            case 3:
                return steps.nearZero (x);
            case 0:
                return steps.away (x, ax, kExp2Steps.data());
            default:
                return select (near, steps.nearZero (x), steps.away (x, ax, kExp2Steps.data()));
        }
#else
        return { fastTanh (x.a), fastTanh (x.b) };
#endif
    }

private:
#if DOVRANE_PAIR_SSE2
    TanhSteps<DoublePair> steps{ heldConstant };
#endif
};

// The one set of constants, built at start-up; loops read them from memory.
inline const PairTanh kPairTanh{};

inline DoublePair fastTanhPair (DoublePair x) noexcept
{
    return kPairTanh (x);
}

// Two Biquads run side by side: the section of Biquad.h on a pair.
struct SectionPair : BiquadOf<DoublePair>
{
    void load (const Biquad& first, const Biquad& second) noexcept
    {
        b0 = pairOf (first.b0, second.b0);
        b1 = pairOf (first.b1, second.b1);
        b2 = pairOf (first.b2, second.b2);
        a1 = pairOf (first.a1, second.a1);
        a2 = pairOf (first.a2, second.a2);
        s1 = pairOf (first.s1, second.s1);
        s2 = pairOf (first.s2, second.s2);
    }

    void loadOne (const Biquad& both) noexcept { load (both, both); }

    void storeState (Biquad& first, Biquad& second) const noexcept
    {
        first.s1 = firstOf (s1);
        first.s2 = firstOf (s2);
        second.s1 = secondOf (s1);
        second.s2 = secondOf (s2);
    }
};

// Two pair sections as the four lanes of the four-wide passes: b0, b1, b2,
// a1, a2, s1 and s2, each as (low's pair, high's pair).
inline void packLanes (double (&lanes)[7][4], const SectionPair& low, const SectionPair& high) noexcept
{
    const DoublePair SectionPair::*values[] = { &SectionPair::b0, &SectionPair::b1, &SectionPair::b2, &SectionPair::a1,
                                                &SectionPair::a2, &SectionPair::s1, &SectionPair::s2 };
    for (std::size_t v = 0; v < 7; ++v)
    {
        storePair (lanes[v], low.*values[v]);
        storePair (lanes[v] + 2, high.*values[v]);
    }
}

// The states back from such lanes.
inline void unpackLaneStates (const double (&lanes)[7][4], SectionPair& low, SectionPair& high) noexcept
{
    low.s1 = loadPair (lanes[5]);
    high.s1 = loadPair (lanes[5] + 2);
    low.s2 = loadPair (lanes[6]);
    high.s2 = loadPair (lanes[6] + 2);
}

} // namespace qlx
