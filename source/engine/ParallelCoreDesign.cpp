// The parallel core's filter design: the band cascades with the contour
// band's loudness trim, the shared design helpers, and the small-signal
// model that the response curves are drawn from.
#include "engine/ParallelCoreDesign.h"
#include "engine/ParallelCore.h"
#include "engine/PositionCurve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qlx::coredesign
{
// Lets designResponse handle both pass filters in one loop. Each path has its own engage test on
// the position.
bool shelfPathOn (bool highPass, double position) noexcept
{
    return highPass ? highPassEngaged (position) : lowPassEngaged (position);
}

// A pass filter built from -12 dB shelves: one at the corner, or two at 0.8
// and 1.25 times the corner for the steep slope.
void designShelfChain (SectionChain& chain, bool steep, bool highPass, double position, double rate) noexcept
{
    const double corner = highPass ? highPassPositionHz (position) : lowPassPositionHz (position);
    auto shelf = [&] (Biquad& s, double hz)
    {
        if (highPass)
            designLowShelf (s, hz, -12.0, rate);
        else
            designHighShelf (s, hz, -12.0, rate);
    };
    // The steep slope spreads its two corners evenly around the nominal one, since 0.8 * 1.25 = 1:
    // a 100 Hz corner gives shelves at 80 and 125 Hz, together -24 dB.
    shelf (chain.sections[0], steep ? 0.8 * corner : corner);
    if (steep)
        shelf (chain.sections[1], 1.25 * corner);
    // Without the steep slope the second section is left as it was, so readers must go by the
    // count.
    chain.count = steep ? 2 : 1;
}

// The two branches meet at width 0, where both factors are 1. Widening raises only the side, to +6
// dB at 100 %.
void widthFactors (double widthPct, double& mid, double& side) noexcept
{
    const double w = widthPct / 100.0;
    if (w >= 0.0)
    {
        mid = 1.0;
        side = std::pow (10.0, 6.0 * w / 20.0);
    }
    else
    {
        // Narrowing keeps mid^2 + side^2 = 2: at -50 % the side is 0.5 and the mid sqrt (1.75) =
        // 1.32; at -100 % the side is gone and the mid is sqrt (2). The max keeps the root real
        // for widths far below that.
        const double r = w + 1.0;
        side = r;
        mid = std::sqrt (std::max (2.0 - r * r, 0.0));
    }
}

// Shelf corner of a fixed-frequency stage, pulled below 0.45 fs at low rates.
double stageFrequency (double nominal, double rate) noexcept
{
    // At 44.1 kHz a 1000 Hz stage stays put, as the limit is 19845 Hz; at a rate of 2000 it moves
    // to 899.1 Hz.
    return 0.45 * rate > nominal ? nominal : 0.999 * 0.45 * rate;
}

// Each channel number's own fixed pair of tiny shelves, from an integer hash
// so that a channel sounds the same in every session.
void designVoicing (Biquad& low, Biquad& high, std::int32_t channel, double amount, double rate) noexcept
{
    // The cast comes before the multiplication so that it wraps modulo 2^32; the same product in
    // signed integers could overflow, which is undefined. These constants and shifts fix every
    // channel's sound.
    const std::uint32_t x = static_cast<std::uint32_t> (channel) * 374761393u;
    // Element 0 stays unused, so that r[k] goes with hash number k.
    std::array<double, 5> r{};
    for (std::uint32_t k = 1; k <= 4; ++k)
    {
        std::uint32_t h = x ^ (k * 668265263u);
        h ^= h >> 13;
        h *= 1274126177u;
        // The top 16 bits, 0 to 65535, map onto -1 to 1.
        r[k] = static_cast<double> (h >> 16) / 65535.0 * 2.0 - 1.0;
    }
    // At amount 1 the corner lies within 295.5 to 304.5 Hz and the gain within +-0.08 dB. Amount 0
    // gives the nominal corner and 0 dB.
    designLowShelf (low, 300.0 * (1.0 + r[3] * 0.015 * amount), r[1] * 0.08 * amount, rate);
    designHighShelf (high, 5000.0 * (1.0 + r[4] * 0.015 * amount), r[2] * 0.08 * amount, rate);
}
} // namespace qlx::coredesign

namespace qlx
{
namespace
{
using namespace qlx::coredesign;

// The band voicing's quality factors: each band's narrowest Q (at the
// smallest bandwidth) and the factor by which its whole bandwidth range
// widens it.
constexpr double kShelvingBandQ = 0.35; // low and high bands
constexpr double kShelvingBandWidening = 25.0 / 7.0;
constexpr double kMidBandQ = 0.3;
constexpr double kMidBandWidening = 25.0 / 3.0;
constexpr double kContourQ = 0.3;
constexpr double kContourWidening = 10.0 / 3.0;
// Pins the quotients to exact doubles; whoever changes a fraction must change its literal here
// too, or the build stops.
static_assert (kShelvingBandWidening == 3.5714285714285716 && kMidBandWidening == 8.333333333333334 &&
               kContourWidening == 3.3333333333333335);
constexpr double kLowBandNarrowing = 0.85; // the low band's Q is this much of the shelving base
constexpr double kHighCutNarrowing = 0.5;  // and the high band's, when it cuts

// The contour band's loudness trim stays within +-1.5 dB.
constexpr double kContourTrimLimitDb = 1.5;
// Goes with kContourTrimLimitDb: designBand compares against the limit but returns this constant,
// so change both together.
constexpr double kContourTrimFloor = 0.8413951416451951; // 10^(-1.5/20)

// z stands for a delay of one sample, e^(-jw), and z2 for its square, which callers compute once
// for several sections. The leading denominator coefficient is taken as 1.
std::complex<double> sectionResponse (const Biquad& s, std::complex<double> z, std::complex<double> z2) noexcept
{
    return (s.b0 + s.b1 * z + s.b2 * z2) / (1.0 + s.a1 * z + s.a2 * z2);
}
} // namespace

//==============================================================================
// Band design

void coredesign::TrimGrid::build (double rate) noexcept
{
    // The 64 points sit at equal ratios up to 20 kHz, or up to 0.45 fs if that is lower: 19845 Hz
    // at 44.1 kHz.
    const double top = std::min (0.45 * rate, 20000.0);
    double previous = 20.0;
    weightSum = 0.0;
    for (std::size_t j = 1; j <= 64; ++j)
    {
        const double hz = 20.0 * std::pow (top / 20.0, static_cast<double> (j) / 64.0);
        const double w = kTwoPi * hz / rate;
        cosW[j - 1] = std::cos (w);
        sinW[j - 1] = std::sin (w);
        // The step divided by its frequency approximates a step in log frequency, so each octave
        // counts alike. With the top at 20 kHz each weight is about 0.102.
        weight[j - 1] = (hz - previous) / hz;
        weightSum += weight[j - 1];
        previous = hz;
    }
}

void ParallelCore::designBandStatic (const BandControl& band, SectionArray& sections, std::int32_t& count,
                                     double sampleRate, bool upper, double& trim) noexcept
{
    TrimGrid grid;
    // The grid is costly and only the contour trim reads it. This condition must cover every case
    // in which designBand reaches its trim loop.
    if (band.kind == BandKind::contour && band.amount > 0.0)
        grid.build (sampleRate);
    designBand (band, sections, count, sampleRate, upper, trim, grid);
}

void coredesign::designBand (const BandControl& band, SectionArray& sections, std::int32_t& count, double rate,
                             bool upper, double& trim, const TrimGrid& grid) noexcept
{
    // These defaults come before the early return, so a band that is off leaves an empty chain
    // with unity trim.
    count = 0;
    trim = 1.0;
    for (auto& s : sections)
        s.setIdentity();

    const double amount = band.amount;
    // Written as a negation so that a NaN amount also counts as off.
    if (! (amount > 0.0))
        return;

    const BandKind kind = std::clamp (band.kind, BandKind::low, BandKind::high);
    // The two versions end up offsetOct apart, centred on the set frequency: 1000 Hz with one
    // octave gives 707 and 1414 Hz.
    const double fc = band.freqHz * std::pow (2.0, (upper ? 0.5 : -0.5) * band.offsetOct);
    // Maps a bandwidth of 0.3 to 2.0 (mid band) or 0.3 to 1.0 (the others) onto 0 to 1, so 1.15 on
    // the mid band gives 0.5.
    const double p = std::clamp ((band.bandwidth - 0.3) / (kind == BandKind::mid ? 1.7 : 0.7), 0.0, 1.0);

    double base = 0.0;
    switch (kind)
    {
        case BandKind::low:
            base = kShelvingBandQ * std::pow (kShelvingBandWidening, p) * kLowBandNarrowing;
            break;
        case BandKind::high:
            base = kShelvingBandQ * std::pow (kShelvingBandWidening, p) * (band.boost ? 1.0 : kHighCutNarrowing);
            break;
        case BandKind::mid:
            base = kMidBandQ * std::pow (kMidBandWidening, p);
            break;
        default:
            base = kContourQ * std::pow (kContourWidening, p);
            break;
    }

    const double a = std::min (amount, 1.0);
    // The contour band ignores the boost switch: its level is always positive and gets its sign
    // where the main section is designed.
    const bool cut = kind != BandKind::contour && ! band.boost;
    const double level = cut ? -15.0 * a : 12.0 * a;
    // A full cut multiplies the Q by 1.6.
    const double q = std::max (cut ? base * (1.0 + 0.6 * a) : base, 0.05);

    // The main section runs first in the cascade but is designed last, because its gain depends on
    // the other two.
    Biquad& main = sections[0];
    Biquad& first = sections[1];
    Biquad& second = sections[2];
    switch (kind)
    {
        case BandKind::low:
            designLowShelf (first, fc / 2.0, 0.35 * level, rate);
            designFixedPeak (second, 2.0 * fc, -0.03 * level, rate);
            break;
        case BandKind::mid:
            designFixedPeak (first, fc / 2.0, -0.08 * level, rate);
            designFixedPeak (second, 2.0 * fc, -0.08 * level, rate);
            break;
        case BandKind::high:
            designHighShelf (first, 1.5 * fc, 0.25 * level, rate);
            designFixedPeak (second, fc / 2.0, -0.1 * level, rate);
            break;
        default:
            // At full amount these lift by 4.2 dB an octave below and above the 12 dB dip that the
            // main section makes.
            designPeak (first, fc / 2.0, 0.35 * level, std::max (0.75 * base, 0.05), rate);
            designPeak (second, 2.0 * fc, 0.35 * level, std::max (0.75 * base, 0.05), rate);
            break;
    }

    if (kind == BandKind::contour)
    {
        designPeak (main, fc, -level, q, rate);
    }
    else
    {
        // The auxiliary sections shift the level at fc; the main section takes
        // that shift back (up to 4 dB) so the band reaches its nominal gain.
        const double w = kTwoPi * guardFrequency (fc, rate) / rate;
        const std::complex<double> z (std::cos (w), -std::sin (w));
        const std::complex<double> z2 = z * z;
        const double shift = std::abs (sectionResponse (first, z, z2) * sectionResponse (second, z, z2));
        // The floor keeps the logarithm finite. If the auxiliary sections add 1.5 dB at fc, a 12
        // dB boost asks the main section for 10.5 dB.
        const double d = std::clamp (20.0 * std::log10 (std::max (1e-6, shift)), -4.0, 4.0);
        designPeak (main, fc, level - d, q, rate);
    }
    count = 3;

    if (kind != BandKind::contour)
        return;

    // Contour loudness trim: the inverse RMS magnitude over 20 Hz .. 20 kHz on a
    // log axis, so the dip-and-lifts shape does not read as a level change.
    double power = 0.0;
    for (std::size_t j = 0; j < 64; ++j)
    {
        const double c = grid.cosW[j];
        const double s = grid.sinW[j];
        // Double-angle formulas give the second-order terms without more trigonometric calls.
        const double c2 = c * c - s * s;
        const double s2 = 2.0 * c * s;
        double magnitude2 = 1.0;
        for (std::size_t i = 0; i < 3; ++i)
        {
            const Biquad& b = sections[i];
            const double nr = b.b0 + b.b1 * c + b.b2 * c2;
            // The imaginary parts have their sign flipped, which is harmless as only their squares
            // are used.
            const double ni = b.b1 * s + b.b2 * s2;
            const double dr = 1.0 + b.a1 * c + b.a2 * c2;
            const double di = b.a1 * s + b.a2 * s2;
            magnitude2 *= (nr * nr + ni * ni) / (dr * dr + di * di);
        }
        power += magnitude2 * grid.weight[j];
    }
    // Keeps the unity trim when the power is zero or NaN or the grid is empty, and so avoids a
    // division by zero.
    if (! (power > 0.0) || ! (grid.weightSum > 0.0))
        return;

    // A mean power of 1.2 gives -0.79 dB, a trim of 0.913.
    const double r = 20.0 * std::log10 (std::sqrt (grid.weightSum / power));
    trim = r < -kContourTrimLimitDb ? kContourTrimFloor : std::pow (10.0, std::min (r, kContourTrimLimitDb) / 20.0);
}

std::complex<double> ParallelCore::chainResponse (const SectionArray& sections, std::int32_t count,
                                                  double omega) noexcept
{
    std::complex<double> h (1.0, 0.0);
    if (count <= 0)
        return h;

    const std::complex<double> z (std::cos (omega), -std::sin (omega));
    const std::complex<double> z2 = z * z;
    for (std::size_t i = 0; i < static_cast<std::size_t> (std::min (count, 4)); ++i)
        h *= sectionResponse (sections[i], z, z2);
    return h;
}

//==============================================================================
// Small-signal model

ParallelCore::Transfer ParallelCore::linearTransfer (const Controls& settings, double frequencyHz,
                                                     double sampleRate) noexcept
{
    // To draw a whole curve, call designResponse once and evaluateResponse for each frequency, as
    // the design doesn't depend on the frequency.
    return evaluateResponse (designResponse (settings, sampleRate), frequencyHz);
}

ParallelCore::ResponseDesign ParallelCore::designResponse (const Controls& settings, double sampleRate) noexcept
{
    ResponseDesign d;
    d.sampleRate = sampleRate;
    for (std::size_t b = 0; b < settings.bands.size(); ++b)
    {
        const BandControl& band = settings.bands[b];
        auto& versions = d.bands[b];
        versions.on = band.amount > 0.0;
        if (! versions.on)
            continue;

        const double q = band.msPct / 100.0;
        designBandStatic (band, versions.mid, versions.midCount, sampleRate, false, versions.midTrim);
        designBandStatic (band, versions.side, versions.sideCount, sampleRate, true, versions.sideTrim);
        // Positive msPct fades the band out of the mid, negative out of the side: 50 gives weights
        // 0.5 and 1, -100 gives 1 and 0.
        versions.midWeight = 1.0 - std::max (q, 0.0);
        versions.sideWeight = 1.0 + std::min (q, 0.0);
    }

    const std::array<std::pair<bool, double>, 2> paths{ std::pair{ true, settings.hpfPosition },
                                                        std::pair{ false, settings.lpfPosition } };
    for (std::size_t i = 0; i < 2; ++i)
    {
        const bool highPass = paths[i].first;
        // An idle path's sections are not designed; evaluateResponse must test the flag before
        // reading them. The mono and tilt stages follow the same rule.
        d.shelfOn[i] = shelfPathOn (highPass, paths[i].second);
        if (d.shelfOn[i])
            designShelfChain (d.shelves[i], highPass ? settings.hpfSteep : settings.lpfSteep, highPass, paths[i].second,
                              sampleRate);
    }

    d.monoOn = monoBelowEngaged (settings.monoPosition);
    // Pole of a one-pole low-pass: 100 Hz at 48 kHz gives 0.987.
    if (d.monoOn)
        d.monoPole = std::exp (-kTwoPi * highPassPositionHz (settings.monoPosition) / sampleRate);

    widthFactors (settings.widthPct, d.widthMid, d.widthSide);

    const double tilt = std::clamp (settings.tiltDb, -6.0, 6.0);
    d.tiltOn = tiltEngaged (tilt);
    if (d.tiltOn)
    {
        const double hz = stageFrequency (1000.0, sampleRate);
        // Opposite gains at one corner pivot the spectrum: a tilt of 3 dB lowers the bass by 3 dB
        // and raises the treble by 3 dB.
        designLowShelf (d.tilt[0], hz, -tilt, sampleRate);
        designHighShelf (d.tilt[1], hz, tilt, sampleRate);
    }

    d.trimDb = listeningTrimDb (settings);
    return d;
}

ParallelCore::Transfer ParallelCore::evaluateResponse (const ResponseDesign& d, double frequencyHz) noexcept
{
    const double omega = kTwoPi * frequencyHz / d.sampleRate;
    const std::complex<double> z (std::cos (omega), -std::sin (omega));

    std::complex<double> mid (1.0, 0.0);
    std::complex<double> side (1.0, 0.0);
    for (const auto& band : d.bands)
    {
        if (! band.on)
            continue;
        // The bands work in parallel: each adds its weighted difference from the dry signal. Two
        // +6 dB bands at one frequency therefore give a factor of about 3, or 9.5 dB, not 12.
        mid += (chainResponse (band.mid, band.midCount, omega) * band.midTrim - 1.0) * band.midWeight;
        side += (chainResponse (band.side, band.sideCount, omega) * band.sideTrim - 1.0) * band.sideWeight;
    }

    std::complex<double> pass (1.0, 0.0);
    for (std::size_t i = 0; i < 2; ++i)
        if (d.shelfOn[i])
            pass *= chainResponse (d.shelves[i].sections, d.shelves[i].count, omega);
    mid *= pass;
    side *= pass;

    if (d.monoOn)
    {
        const double a = d.monoPole;
        // At 0 Hz this is 1, so the side cancels completely and the mid gains 5 %, about 0.4 dB;
        // higher up both return towards unity.
        const std::complex<double> low = (1.0 - a) / (1.0 - a * z);
        mid *= 1.0 + 0.05 * low;
        side *= 1.0 - low;
    }

    mid *= d.widthMid;
    side *= d.widthSide;

    if (d.tiltOn)
    {
        const std::complex<double> shape = chainResponse (d.tilt, 2, omega);
        mid *= shape;
        side *= shape;
    }

    // The floor of 1e-12 limits a silent side to -240 dB before the trim. The trim is a plain
    // gain, so it leaves the phases alone.
    return { 20.0 * std::log10 (std::max (std::abs (mid), 1e-12)) + d.trimDb,
             20.0 * std::log10 (std::max (std::abs (side), 1e-12)) + d.trimDb,
             std::atan2 (mid.imag(), mid.real()) * kDegreesPerRadian,
             std::atan2 (side.imag(), side.real()) * kDegreesPerRadian };
}

} // namespace qlx
