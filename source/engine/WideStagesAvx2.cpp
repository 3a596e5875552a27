// Built with -mavx2 (and without fused multiply-add): nothing here may be
// shared with the rest of the program, which runs on any x86-64, so every
// helper is file-local, only intrinsics, the compiler's vector arithmetic and
// the section, chain and tanh steps' templates (instantiated on this file's
// own types) are used, and nothing runs before
// a caller that found AVX2 calls in: no object here is built at start-up,
// and fastTanh's table comes from the caller.
#include "engine/WideStages.h"

#if DOVRANE_WIDE_AVX2

#include "engine/Biquad.h" // for BiquadOf and SectionChainOf only: none of its inline functions is used here
#include "engine/TanhSteps.h"

#include <immintrin.h>

#include <cstring>
#include <utility>

namespace qlx
{
namespace
{
// Doubles that go through the same steps side by side: four in an AVX
// register, or one lane's mid and side in the lower half of one. The
// arithmetic is the compiler's own on its vector types (each value the plain
// IEEE operation), written once for both widths.
template <int width>
struct Doubles;
template <>
struct Doubles<4>
{
    __m256d v;
};
template <>
struct Doubles<2>
{
    __m128d v;
};
using DoubleQuad = Doubles<4>;
using DoubleHalf = Doubles<2>;

template <int width>
Doubles<width> operator+ (Doubles<width> x, Doubles<width> y) noexcept
{
    return { x.v + y.v };
}
template <int width>
Doubles<width> operator- (Doubles<width> x, Doubles<width> y) noexcept
{
    return { x.v - y.v };
}
template <int width>
Doubles<width> operator* (Doubles<width> x, Doubles<width> y) noexcept
{
    return { x.v * y.v };
}
template <int width>
Doubles<width> operator/ (Doubles<width> x, Doubles<width> y) noexcept
{
    return { x.v / y.v };
}

DoubleQuad splat (double x) noexcept
{
    return { _mm256_set1_pd (x) };
}
DoubleQuad load (const double* p) noexcept
{
    return { _mm256_loadu_pd (p) };
}
void store (double* p, DoubleQuad x) noexcept
{
    _mm256_storeu_pd (p, x.v);
}
DoubleQuad absOf (DoubleQuad x) noexcept
{
    return { _mm256_andnot_pd (_mm256_set1_pd (-0.0), x.v) };
}
DoubleQuad copySign (DoubleQuad magnitude, DoubleQuad sign) noexcept
{
    const __m256d signBit = _mm256_set1_pd (-0.0);
    return { _mm256_or_pd (_mm256_andnot_pd (signBit, magnitude.v), _mm256_and_pd (signBit, sign.v)) };
}
// As the pair's minOf: std::min (x, y), NaNs and zeros included.
DoubleQuad minOf (DoubleQuad x, DoubleQuad y) noexcept
{
    return { _mm256_min_pd (y.v, x.v) };
}
__m256d lessThan (DoubleQuad x, DoubleQuad y) noexcept
{
    return _mm256_cmp_pd (x.v, y.v, _CMP_LT_OQ);
}
DoubleQuad select (__m256d mask, DoubleQuad ifTrue, DoubleQuad ifFalse) noexcept
{
    return { _mm256_blendv_pd (ifFalse.v, ifTrue.v, mask) };
}

// The bit work of fastTanh's exponential on four values (TanhSteps.h).
void powerOfTwoSteps (DoubleQuad t, const double* exp2Steps, DoubleQuad& scale, DoubleQuad& step) noexcept
{
    const __m256i bits = _mm256_castpd_si256 (t.v);
    const __m256i exponent = _mm256_add_epi64 (
        _mm256_and_si256 (_mm256_srli_epi64 (bits, 5), _mm256_set1_epi64x (0x7ff)), _mm256_set1_epi64x (1023));
    scale = DoubleQuad{ _mm256_castsi256_pd (_mm256_slli_epi64 (exponent, 52)) };
    const __m256i index = _mm256_and_si256 (bits, _mm256_set1_epi64x (31));
    step = DoubleQuad{ _mm256_i64gather_pd (exp2Steps, index, 8) };
}

// fastTanh of four values, bit for bit: both halves only where the values
// straddle the boundary.
struct QuadTanh
{
    const double* exp2Steps;
    TanhSteps<DoubleQuad> steps{ splat };

    DoubleQuad operator() (DoubleQuad x) const noexcept
    {
        const DoubleQuad ax = absOf (x);
        const __m256d near = lessThan (ax, steps.boundary);
        switch (_mm256_movemask_pd (near))
        {
            case 15:
                return steps.nearZero (x);
            case 0:
                return steps.away (x, ax, exp2Steps);
            default:
                return select (near, steps.nearZero (x), steps.away (x, ax, exp2Steps));
        }
    }
};

// The section of Biquad.h, on this file's own vector types.
using QuadSection = BiquadOf<DoubleQuad>;
using HalfSection = BiquadOf<DoubleHalf>;

// A band lane's three sections, as the chain of Biquad.h.
constexpr std::size_t kLaneSections = 3;
template <typename Section>
using LaneChain = SectionChainOf<Section, kLaneSections>;

// Lanes a and b side by side: (mid a, side a, mid b, side b).
QuadSection quadSection (const qlx::wide::BandLanePack& a, const qlx::wide::BandLanePack& b, std::size_t k) noexcept
{
    auto both = [&] (int value)
    { return DoubleQuad{ _mm256_loadu2_m128d (b.sections[k][value], a.sections[k][value]) }; };
    return { both (0), both (1), both (2), both (3), both (4), both (5), both (6) };
}

void storeState (const QuadSection& s, qlx::wide::BandLanePack& a, qlx::wide::BandLanePack& b, std::size_t k) noexcept
{
    _mm256_storeu2_m128d (b.sections[k][5], a.sections[k][5], s.s1.v);
    _mm256_storeu2_m128d (b.sections[k][6], a.sections[k][6], s.s2.v);
}

HalfSection halfSection (const qlx::wide::BandLanePack& a, std::size_t k) noexcept
{
    auto one = [&] (int value) { return DoubleHalf{ _mm_loadu_pd (a.sections[k][value]) }; };
    return { one (0), one (1), one (2), one (3), one (4), one (5), one (6) };
}

void storeState (const HalfSection& s, qlx::wide::BandLanePack& a, std::size_t k) noexcept
{
    _mm_storeu_pd (a.sections[k][5], s.s1.v);
    _mm_storeu_pd (a.sections[k][6], s.s2.v);
}

// The level keeper's steps on one frame of (left, right), as the pair path
// takes them.
struct HoldHalf
{
    __m128d coeff, one, four, inFloor, outFloor;

    __m128d power (__m128d power, __m128d value) const noexcept
    {
        return _mm_add_pd (power, _mm_mul_pd (coeff, _mm_sub_pd (_mm_mul_pd (value, value), power)));
    }
    // select (measurable, clamp (sqrt (in / out), 1, 4), 1) with the pair path's
    // clamp: r < 1 ? 1 : min (r, 4).
    __m128d ratio (__m128d in, __m128d out) const noexcept
    {
        const __m128d measurable = _mm_and_pd (_mm_cmpgt_pd (in, inFloor), _mm_cmpgt_pd (out, outFloor));
        const __m128d r = _mm_sqrt_pd (_mm_div_pd (in, out));
        const __m128d clamped = _mm_blendv_pd (_mm_min_pd (four, r), one, _mm_cmplt_pd (r, one));
        return _mm_blendv_pd (one, clamped, measurable);
    }
    __m128d gainStep (__m128d gain, __m128d ratio) const noexcept
    {
        return _mm_add_pd (gain, _mm_mul_pd (coeff, _mm_sub_pd (ratio, gain)));
    }
    // Starts a channel's keeper again where its gain is not finite; true
    // when one was.
    static bool restart (__m128d& in, __m128d& out, __m128d& gain, __m128d one) noexcept
    {
        const __m128d finite = _mm_cmpeq_pd (_mm_sub_pd (gain, gain), _mm_setzero_pd());
        if (_mm_movemask_pd (finite) == 3)
            return false;
        in = _mm_and_pd (finite, in);
        out = _mm_and_pd (finite, out);
        gain = _mm_blendv_pd (one, gain, finite);
        return true;
    }
};

// quads lane pairs in vectors of four and, with half, one lane more in a
// vector of two, all in one pass.
template <int quads, bool half>
void runLanes (qlx::wide::BandLanePack* lanes, const double* midSide, std::int32_t frames) noexcept
{
    LaneChain<QuadSection> quad[2];
    DoubleQuad quadTrim[2];
    LaneChain<HalfSection> single;
    DoubleHalf singleTrim{ _mm_setzero_pd() };
    for (int q = 0; q < quads; ++q)
    {
        for (std::size_t k = 0; k < kLaneSections; ++k)
            quad[q].sections[k] = quadSection (lanes[2 * q], lanes[2 * q + 1], k);
        quadTrim[q] = DoubleQuad{ _mm256_loadu2_m128d (lanes[2 * q + 1].trim, lanes[2 * q].trim) };
    }
    qlx::wide::BandLanePack* const last = half ? lanes + 2 * quads : nullptr;
    if (half)
    {
        for (std::size_t k = 0; k < kLaneSections; ++k)
            single.sections[k] = halfSection (*last, k);
        singleTrim = DoubleHalf{ _mm_loadu_pd (last->trim) };
    }

    for (std::int32_t i = 0; i < frames; ++i)
    {
        const DoubleQuad x{ _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (midSide + 2 * i)) };
        for (int q = 0; q < quads; ++q)
        {
            const DoubleQuad y = quad[q].processAll (x);
            _mm256_storeu2_m128d (lanes[2 * q + 1].out + 2 * i, lanes[2 * q].out + 2 * i, (y * quadTrim[q] - x).v);
        }
        if (half)
        {
            const DoubleHalf xs{ _mm256_castpd256_pd128 (x.v) };
            const DoubleHalf y = single.processAll (xs);
            _mm_storeu_pd (last->out + 2 * i, (y * singleTrim - xs).v);
        }
    }

    for (int q = 0; q < quads; ++q)
        for (std::size_t k = 0; k < kLaneSections; ++k)
            storeState (quad[q].sections[k], lanes[2 * q], lanes[2 * q + 1], k);
    if (half)
        for (std::size_t k = 0; k < kLaneSections; ++k)
            storeState (single.sections[k], *last, k);
}

// runLanes for `laneCount` lanes: pairs of them in vectors of four, an odd
// one in a vector of two.
template <int... fewer>
void runLaneCount (std::int32_t laneCount, qlx::wide::BandLanePack* lanes, const double* midSide, std::int32_t frames,
                   std::integer_sequence<int, fewer...>) noexcept
{
    ((laneCount == fewer + 1 ? runLanes<(fewer + 1) / 2, (fewer + 1) % 2 == 1> (lanes, midSide, frames) : void()), ...);
}
} // namespace

namespace wide
{
void bandContributions (BandLanePack* lanes, std::int32_t laneCount, const double* midSide,
                        std::int32_t frames) noexcept
{
    runLaneCount (laneCount, lanes, midSide, frames, std::make_integer_sequence<int, 4>{});
}

void saturate (const double* steps, double* values, std::int32_t count, double depth) noexcept
{
    const QuadTanh quadTanh{ steps };
    const DoubleQuad oneAndAHalf = splat (1.5);
    const DoubleQuad depths = splat (depth);
    std::int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const DoubleQuad c = load (values + i);
        store (values + i, c + (quadTanh (oneAndAHalf * c) / oneAndAHalf - c) * depths);
    }
    if (i < count)
    {
        // The last pair: the same steps on a quad whose upper half is unused.
        alignas (32) double tail[4] = { values[i], values[i + 1], 0.0, 0.0 };
        const DoubleQuad c = load (tail);
        store (tail, c + (quadTanh (oneAndAHalf * c) / oneAndAHalf - c) * depths);
        values[i] = tail[0];
        values[i + 1] = tail[1];
    }
}

void transformerCurve (const double* steps, double* values, const double* low, std::int32_t count, double drive,
                       double inverse) noexcept
{
    const QuadTanh quadTanh{ steps };
    const DoubleQuad drives = splat (drive);
    const DoubleQuad inverses = splat (inverse);
    std::int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const DoubleQuad lowPart = load (low + i);
        store (values + i, quadTanh (drives * lowPart) * inverses + (load (values + i) - lowPart));
    }
    if (i < count)
    {
        alignas (32) double tail[4] = { values[i], values[i + 1], 0.0, 0.0 };
        alignas (32) double tailLow[4] = { low[i], low[i + 1], 0.0, 0.0 };
        const DoubleQuad lowPart = load (tailLow);
        store (tail, quadTanh (drives * lowPart) * inverses + (load (tail) - lowPart));
        values[i] = tail[0];
        values[i + 1] = tail[1];
    }
}

void driveCurve (const double* steps, const double* y1, const double* y2, double* shaped, std::int32_t count,
                 double amount, double quarter, double inverse) noexcept
{
    const QuadTanh quadTanh{ steps };
    const DoubleQuad full = splat (amount);
    const DoubleQuad quarters = splat (quarter);
    const DoubleQuad inverses = splat (inverse);
    const DoubleQuad four = splat (4.0);
    auto curve = [&] (DoubleQuad a, DoubleQuad b)
    { return (quadTanh (full * b) + four * quadTanh (quarters * (a - b))) * inverses; };
    std::int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        store (shaped + i, curve (load (y1 + i), load (y2 + i)));
    if (i < count)
    {
        alignas (32) double a[4] = { y1[i], y1[i + 1], 0.0, 0.0 };
        alignas (32) double b[4] = { y2[i], y2[i + 1], 0.0, 0.0 };
        store (a, curve (load (a), load (b)));
        shaped[i] = a[0];
        shaped[i + 1] = a[1];
    }
}

void driveHold (DriveHoldPack& pack, double* pairs, const double* curved, std::int32_t frames) noexcept
{
    auto value = [&] (int v) { return DoubleHalf{ _mm_loadu_pd (pack.deemphasis[v]) }; };
    HalfSection deemphasis{ value (0), value (1), value (2), value (3), value (4), value (5), value (6) };
    const HoldHalf hold{ _mm_set1_pd (pack.coeff), _mm_set1_pd (1.0), _mm_set1_pd (4.0), _mm_set1_pd (1e-10),
                         _mm_set1_pd (1e-12) };
    const DoubleQuad one = splat (1.0);
    const DoubleQuad four = splat (4.0);
    const DoubleQuad inFloor = splat (1e-10);
    const DoubleQuad outFloor = splat (1e-12);
    __m128d powerIn = _mm_loadu_pd (pack.powerIn);
    __m128d powerOut = _mm_loadu_pd (pack.powerOut);
    __m128d gain = _mm_loadu_pd (pack.gain);

    // One frame on its own, every step on the pair.
    auto single = [&] (std::int32_t i, __m128d y3)
    {
        const __m128d x = _mm_loadu_pd (pairs + 2 * i);
        powerIn = hold.power (powerIn, x);
        powerOut = hold.power (powerOut, y3);
        gain = hold.gainStep (gain, hold.ratio (powerIn, powerOut));
        HoldHalf::restart (powerIn, powerOut, gain, hold.one);
        _mm_storeu_pd (pairs + 2 * i, _mm_mul_pd (y3, gain));
    };

    std::int32_t i = 0;
    for (; i + 2 <= frames; i += 2)
    {
        const __m128d y30 = deemphasis.process (DoubleHalf{ _mm_loadu_pd (curved + 2 * i) }).v;
        const __m128d y31 = deemphasis.process (DoubleHalf{ _mm_loadu_pd (curved + 2 * i + 2) }).v;
        const __m128d x0 = _mm_loadu_pd (pairs + 2 * i);
        const __m128d x1 = _mm_loadu_pd (pairs + 2 * i + 2);
        __m128d in0 = hold.power (powerIn, x0);
        __m128d out0 = hold.power (powerOut, y30);
        const __m128d in1 = hold.power (in0, x1);
        const __m128d out1 = hold.power (out0, y31);

        // Both frames' ratios in one vector: the same steps as the pair's.
        const DoubleQuad in{ _mm256_set_m128d (in1, in0) };
        const DoubleQuad out{ _mm256_set_m128d (out1, out0) };
        const __m256d measurable =
            _mm256_and_pd (_mm256_cmp_pd (in.v, inFloor.v, _CMP_GT_OQ), _mm256_cmp_pd (out.v, outFloor.v, _CMP_GT_OQ));
        const DoubleQuad r = DoubleQuad{ _mm256_sqrt_pd ((in / out).v) };
        const DoubleQuad ratios = select (measurable, select (lessThan (r, one), one, minOf (r, four)), one);

        __m128d gain0 = hold.gainStep (gain, _mm256_castpd256_pd128 (ratios.v));
        if (HoldHalf::restart (in0, out0, gain0, hold.one))
        {
            // A restart changes the powers the second frame starts from.
            powerIn = in0;
            powerOut = out0;
            gain = gain0;
            _mm_storeu_pd (pairs + 2 * i, _mm_mul_pd (y30, gain0));
            single (i + 1, y31);
            continue;
        }
        _mm_storeu_pd (pairs + 2 * i, _mm_mul_pd (y30, gain0));
        powerIn = in1;
        powerOut = out1;
        gain = hold.gainStep (gain0, _mm256_extractf128_pd (ratios.v, 1));
        HoldHalf::restart (powerIn, powerOut, gain, hold.one);
        _mm_storeu_pd (pairs + 2 * i + 2, _mm_mul_pd (y31, gain));
    }
    if (i < frames)
        single (i, deemphasis.process (DoubleHalf{ _mm_loadu_pd (curved + 2 * i) }).v);

    _mm_storeu_pd (pack.deemphasis[5], deemphasis.s1.v);
    _mm_storeu_pd (pack.deemphasis[6], deemphasis.s2.v);
    _mm_storeu_pd (pack.powerIn, powerIn);
    _mm_storeu_pd (pack.powerOut, powerOut);
    _mm_storeu_pd (pack.gain, gain);
}

void weighDryAndProcessed (WeightingPack& pack, const double* dry, const double* processed, std::int32_t frames,
                           bool dryFinite) noexcept
{
    auto section = [] (const double (&values)[7][4])
    {
        auto value = [&] (int v) { return DoubleQuad{ _mm256_loadu_pd (values[v]) }; };
        return QuadSection{ value (0), value (1), value (2), value (3), value (4), value (5), value (6) };
    };
    QuadSection shelf = section (pack.shelf);
    QuadSection highPass = section (pack.highPass);
    const __m256d low = _mm256_set1_pd (-1.0e6);
    const __m256d high = _mm256_set1_pd (1.0e6);
    // The dry lanes' finiteness test is left out where the caller vouches.
    const __m256d vouched = dryFinite ? _mm256_castsi256_pd (_mm256_set_epi64x (0, 0, -1, -1)) : _mm256_setzero_pd();
    __m128d bucketSums = _mm_loadu_pd (pack.bucketSums);
    __m128d sliceSums = _mm_loadu_pd (pack.sliceSums);
    for (std::int32_t i = 0; i < frames; ++i)
    {
        const __m256d sample = _mm256_loadu2_m128d (processed + 2 * i, dry + 2 * i);
        // As the pair path: maxOf (low, minOf (x, high)), 0 where x is not finite.
        const __m256d limited = _mm256_max_pd (_mm256_min_pd (high, sample), low);
        const __m256d finite =
            _mm256_or_pd (vouched, _mm256_cmp_pd (_mm256_sub_pd (sample, sample), _mm256_setzero_pd(), _CMP_EQ_OQ));
        const DoubleQuad x{ _mm256_and_pd (finite, limited) };
        const __m256d k = highPass.process (shelf.process (x)).v;
        // kL^2 + kR^2 of each side, then (dry, processed) of them.
        const __m256d squares = _mm256_mul_pd (k, k);
        const __m256d powers = _mm256_add_pd (squares, _mm256_permute_pd (squares, 5));
        const __m128d sides = _mm256_castpd256_pd128 (_mm256_permute4x64_pd (powers, 0x08));
        bucketSums = _mm_add_pd (bucketSums, sides);
        sliceSums = _mm_add_pd (sliceSums, sides);
    }
    for (int v : { 5, 6 })
    {
        _mm256_storeu_pd (pack.shelf[v], v == 5 ? shelf.s1.v : shelf.s2.v);
        _mm256_storeu_pd (pack.highPass[v], v == 5 ? highPass.s1.v : highPass.s2.v);
    }
    _mm_storeu_pd (pack.bucketSums, bucketSums);
    _mm_storeu_pd (pack.sliceSums, sliceSums);
}
} // namespace wide

namespace
{
__m128d pairAt (const float* left, const float* right, std::int32_t i) noexcept
{
    return _mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i)));
}

__m128d pairAt (const double* left, const double* right, std::int32_t i) noexcept
{
    return _mm_unpacklo_pd (_mm_load_sd (left + i), _mm_load_sd (right + i));
}

__m256d fourAt (const float* p) noexcept
{
    return _mm256_cvtps_pd (_mm_loadu_ps (p));
}

__m256d fourAt (const double* p) noexcept
{
    return _mm256_loadu_pd (p);
}

// Four frames' sums go in frame after frame: the products of four frames at
// once, then their additions in order.
struct UnchangedSums
{
    __m128d squares = _mm_setzero_pd(); // (l^2, r^2)
    __m128d lr = _mm_setzero_pd();      // l r in the lower half

    void addFour (__m256d l, __m256d r) noexcept
    {
        const __m256d ll = _mm256_mul_pd (l, l);
        const __m256d rr = _mm256_mul_pd (r, r);
        const __m256d lrs = _mm256_mul_pd (l, r);
        const __m128d llLow = _mm256_castpd256_pd128 (ll), llHigh = _mm256_extractf128_pd (ll, 1);
        const __m128d rrLow = _mm256_castpd256_pd128 (rr), rrHigh = _mm256_extractf128_pd (rr, 1);
        const __m128d lrLow = _mm256_castpd256_pd128 (lrs), lrHigh = _mm256_extractf128_pd (lrs, 1);
        squares = _mm_add_pd (squares, _mm_unpacklo_pd (llLow, rrLow));
        lr = _mm_add_sd (lr, lrLow);
        squares = _mm_add_pd (squares, _mm_unpackhi_pd (llLow, rrLow));
        lr = _mm_add_sd (lr, _mm_unpackhi_pd (lrLow, lrLow));
        squares = _mm_add_pd (squares, _mm_unpacklo_pd (llHigh, rrHigh));
        lr = _mm_add_sd (lr, lrHigh);
        squares = _mm_add_pd (squares, _mm_unpackhi_pd (llHigh, rrHigh));
        lr = _mm_add_sd (lr, _mm_unpackhi_pd (lrHigh, lrHigh));
    }

    void addOne (__m128d x) noexcept // (l, r)
    {
        squares = _mm_add_pd (squares, _mm_mul_pd (x, x));
        lr = _mm_add_sd (lr, _mm_mul_sd (x, _mm_unpackhi_pd (x, x)));
    }
};

// Running peaks of |value| in single precision, four at a time.
struct UnchangedPeaks
{
    __m128 left = _mm_setzero_ps(), right = _mm_setzero_ps(), mid = _mm_setzero_ps(), side = _mm_setzero_ps();

    static __m128 magnitude (__m256d x) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), _mm256_cvtpd_ps (x)); }

    void addFour (__m256d l, __m256d r) noexcept
    {
        const __m256d half = _mm256_set1_pd (0.5);
        left = _mm_max_ps (magnitude (l), left);
        right = _mm_max_ps (magnitude (r), right);
        mid = _mm_max_ps (magnitude (_mm256_mul_pd (_mm256_add_pd (l, r), half)), mid);
        side = _mm_max_ps (magnitude (_mm256_mul_pd (_mm256_sub_pd (l, r), half)), side);
    }

    static float largest (__m128 v) noexcept
    {
        const __m128 pairs = _mm_max_ps (v, _mm_movehl_ps (v, v));
        return _mm_cvtss_f32 (_mm_max_ss (pairs, _mm_shuffle_ps (pairs, pairs, 1)));
    }
};

template <typename Sample>
void meterUnchanged (wide::UnchangedMetersPack& pack, const Sample* left, const Sample* right,
                     std::int32_t frames) noexcept
{
    UnchangedSums sums;
    UnchangedPeaks peaks;
    std::int32_t i = 0;
    for (; i + 4 <= frames; i += 4)
    {
        const __m256d l = fourAt (left + i);
        const __m256d r = fourAt (right + i);
        sums.addFour (l, r);
        peaks.addFour (l, r);
    }
    for (; i < frames; ++i)
    {
        // A last frame in every lane: no peak changes for the copies.
        const __m128d x = pairAt (left, right, i);
        sums.addOne (x);
        peaks.addFour (_mm256_broadcastsd_pd (x), _mm256_broadcastsd_pd (_mm_unpackhi_pd (x, x)));
    }
    pack.peaks[0] = UnchangedPeaks::largest (peaks.left);
    pack.peaks[1] = UnchangedPeaks::largest (peaks.right);
    pack.peaks[2] = UnchangedPeaks::largest (peaks.mid);
    pack.peaks[3] = UnchangedPeaks::largest (peaks.side);
    pack.sumLL = _mm_cvtsd_f64 (sums.squares);
    pack.sumRR = _mm_cvtsd_f64 (_mm_unpackhi_pd (sums.squares, sums.squares));
    pack.sumLR = _mm_cvtsd_f64 (sums.lr);
}

// No meters beside the weighting.
struct NoTally
{
    void frame (__m128d) noexcept {}
};

// The meters of unchanged frames, one (l, r) frame at a time, in registers
// while a run lasts: the sums as UnchangedSums::addOne, each stretch's added
// to the block's as it closes, the peaks as (left, right, side, mid).
struct RunningTally
{
    wide::UnchangedTally& tally;
    __m128d squares = _mm_set_pd (tally.stretch[1], tally.stretch[0]);
    __m128d lr = _mm_set_sd (tally.stretch[2]);
    __m128d blockSquares = _mm_set_pd (tally.block[1], tally.block[0]);
    __m128d blockLr = _mm_set_sd (tally.block[2]);
    __m128 peaks = _mm_set_ps (tally.peaks[2], tally.peaks[3], tally.peaks[1], tally.peaks[0]);
    std::int32_t filled = tally.filled;

    explicit RunningTally (wide::UnchangedTally& t) noexcept : tally (t) {}
    RunningTally (const RunningTally&) = delete;
    RunningTally& operator= (const RunningTally&) = delete;

    ~RunningTally()
    {
        _mm_storel_pd (&tally.stretch[0], squares);
        _mm_storeh_pd (&tally.stretch[1], squares);
        _mm_storel_pd (&tally.stretch[2], lr);
        _mm_storel_pd (&tally.block[0], blockSquares);
        _mm_storeh_pd (&tally.block[1], blockSquares);
        _mm_storel_pd (&tally.block[2], blockLr);
        alignas (16) float p[4];
        _mm_store_ps (p, peaks);
        tally.peaks[0] = p[0];
        tally.peaks[1] = p[1];
        tally.peaks[2] = p[3];
        tally.peaks[3] = p[2];
        tally.filled = filled;
    }

    void frame (__m128d x) noexcept
    {
        if (filled == wide::kTallyStretch)
        {
            blockSquares = _mm_add_pd (blockSquares, squares);
            blockLr = _mm_add_sd (blockLr, lr);
            squares = _mm_setzero_pd();
            lr = _mm_setzero_pd();
            filled = 0;
        }
        const __m128d rr = _mm_unpackhi_pd (x, x);
        squares = _mm_add_pd (squares, _mm_mul_pd (x, x));
        lr = _mm_add_sd (lr, _mm_mul_sd (x, rr));
        // (l - r, l + r) 0.5: side and mid as the pair path forms them.
        const __m128d sideMid = _mm_mul_pd (_mm_addsub_pd (_mm_unpacklo_pd (x, x), rr), _mm_set1_pd (0.5));
        const __m128 magnitudes = _mm_andnot_ps (_mm_set1_ps (-0.0f), _mm256_cvtpd_ps (_mm256_set_m128d (sideMid, x)));
        peaks = _mm_max_ps (magnitudes, peaks);
        ++filled;
    }
};

// The (input, output) sums of the bucket and of the slice, each power added
// to both places. Where both places of each sum hold the same bits (as they
// do while the two sides weigh the same frames), one lane per sum carries
// them: (bucket, slice) take the power, which is the same in both places, in
// one add, and each result is the bits both places would have got.
template <bool alike>
struct PowerSums
{
    __m128d bucket;
    __m128d slice;

    explicit PowerSums (const wide::OnePairWeightingPack& pack) noexcept
        : bucket (_mm_loadu_pd (pack.bucketSums)), slice (_mm_loadu_pd (pack.sliceSums))
    {
        if constexpr (alike)
            bucket = _mm_unpacklo_pd (bucket, slice);
    }

    void add (__m128d power) noexcept
    {
        bucket = _mm_add_pd (bucket, power);
        if constexpr (! alike)
            slice = _mm_add_pd (slice, power);
    }

    void store (wide::OnePairWeightingPack& pack) const noexcept
    {
        if constexpr (alike)
        {
            _mm_storeu_pd (pack.bucketSums, _mm_unpacklo_pd (bucket, bucket));
            _mm_storeu_pd (pack.sliceSums, _mm_unpackhi_pd (bucket, bucket));
        }
        else
        {
            _mm_storeu_pd (pack.bucketSums, bucket);
            _mm_storeu_pd (pack.sliceSums, slice);
        }
    }
};

// Bit for bit: two NaNs or -0 and +0 are not the same sum.
inline bool placesAlike (const double (&sums)[2]) noexcept
{
    return std::memcmp (&sums[0], &sums[1], sizeof sums[0]) == 0;
}

template <bool alike, typename Sample, typename Tally>
void weighSkewedRun (wide::OnePairWeightingPack& pack, const Sample* left, const Sample* right, std::int32_t frames,
                     Tally& tally) noexcept
{
    auto value = [&] (int v) { return DoubleQuad{ _mm256_loadu_pd (pack.stages[v]) }; };
    QuadSection stages{ value (0), value (1), value (2), value (3), value (4), value (5), value (6) };
    const __m128d low = _mm_set1_pd (-1.0e6);
    const __m128d high = _mm_set1_pd (1.0e6);
    PowerSums<alike> sums (pack);
    // As the pair path: maxOf (low, minOf (x, high)); the frame goes to the
    // tally as it comes.
    auto limited = [&] (std::int32_t i)
    {
        const __m128d x = pairAt (left, right, i);
        tally.frame (x);
        return _mm_max_pd (_mm_min_pd (high, x), low);
    };
    // kL^2 + kR^2 in both places, as the pair path's pairPower.
    auto addPower = [&] (__m128d k)
    {
        const __m128d squares = _mm_mul_pd (k, k);
        sums.add (_mm_add_pd (squares, _mm_shuffle_pd (squares, squares, 1)));
    };
    // One step in which only the lanes of `kept`'s complement move on: the
    // others' states are put back.
    auto partialStep = [&] (__m256d x, __m256d kept)
    {
        const DoubleQuad s1 = stages.s1, s2 = stages.s2;
        const __m256d y = stages.process (DoubleQuad{ x }).v;
        stages.s1 = select (kept, s1, stages.s1);
        stages.s2 = select (kept, s2, stages.s2);
        return y;
    };
    const __m256d highPassLanes = _mm256_castsi256_pd (_mm256_set_epi64x (-1, -1, 0, 0));
    const __m256d shelfLanes = _mm256_castsi256_pd (_mm256_set_epi64x (0, 0, -1, -1));

    // The first frame's shelf alone, then shelf and high-pass a frame apart,
    // then the last frame's high-pass alone.
    __m128d shelved =
        _mm256_castpd256_pd128 (partialStep (_mm256_set_m128d (_mm_setzero_pd(), limited (0)), highPassLanes));
    for (std::int32_t i = 1; i < frames; ++i)
    {
        const __m256d y = stages.process (DoubleQuad{ _mm256_set_m128d (shelved, limited (i)) }).v;
        shelved = _mm256_castpd256_pd128 (y);
        addPower (_mm256_extractf128_pd (y, 1));
    }
    addPower (_mm256_extractf128_pd (partialStep (_mm256_set_m128d (shelved, _mm_setzero_pd()), shelfLanes), 1));

    _mm256_storeu_pd (pack.stages[5], stages.s1.v);
    _mm256_storeu_pd (pack.stages[6], stages.s2.v);
    sums.store (pack);
}

template <typename Sample, typename Tally>
void weighSkewed (wide::OnePairWeightingPack& pack, const Sample* left, const Sample* right, std::int32_t frames,
                  Tally& tally) noexcept
{
    if (frames < 1)
        return;
    if (placesAlike (pack.bucketSums) && placesAlike (pack.sliceSums))
        weighSkewedRun<true> (pack, left, right, frames, tally);
    else
        weighSkewedRun<false> (pack, left, right, frames, tally);
}
} // namespace

namespace wide
{
void weighOnePair (OnePairWeightingPack& pack, const float* left, const float* right, std::int32_t frames) noexcept
{
    NoTally none;
    weighSkewed (pack, left, right, frames, none);
}

void weighOnePair (OnePairWeightingPack& pack, const double* left, const double* right, std::int32_t frames) noexcept
{
    NoTally none;
    weighSkewed (pack, left, right, frames, none);
}

void weighOnePairTallied (OnePairWeightingPack& pack, UnchangedTally& tally, const float* left, const float* right,
                          std::int32_t frames) noexcept
{
    RunningTally running (tally);
    weighSkewed (pack, left, right, frames, running);
}

void weighOnePairTallied (OnePairWeightingPack& pack, UnchangedTally& tally, const double* left, const double* right,
                          std::int32_t frames) noexcept
{
    RunningTally running (tally);
    weighSkewed (pack, left, right, frames, running);
}

void unchangedMeters (UnchangedMetersPack& pack, const float* left, const float* right, std::int32_t frames) noexcept
{
    meterUnchanged (pack, left, right, frames);
}

void unchangedMeters (UnchangedMetersPack& pack, const double* left, const double* right, std::int32_t frames) noexcept
{
    meterUnchanged (pack, left, right, frames);
}
} // namespace wide
} // namespace qlx

#endif
