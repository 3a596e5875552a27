#include "engine/ParallelCore.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr double kTrimUp = 1.0115794542598986;                // +0.1 dB
constexpr double kTransformerLowRadians = 1068.1415022205297; // 2 pi 170 Hz
constexpr double kDegreesPerRadian = 57.29577951308232;

constexpr std::int32_t kLow = 0, kContour = 1, kMid = 2, kHigh = 3;

// The band voicing's quality factors: each band's narrowest Q (at the
// smallest bandwidth) and the factor by which its whole bandwidth range
// widens it.
constexpr double kShelvingBandQ = 0.35; // low and high bands
constexpr double kShelvingBandWidening = 25.0 / 7.0;
constexpr double kMidBandQ = 0.3;
constexpr double kMidBandWidening = 25.0 / 3.0;
constexpr double kContourQ = 0.3;
constexpr double kContourWidening = 10.0 / 3.0;
static_assert (kShelvingBandWidening == 3.5714285714285716 && kMidBandWidening == 8.333333333333334 &&
               kContourWidening == 3.3333333333333335);
constexpr double kLowBandNarrowing = 0.85; // the low band's Q is this much of the shelving base
constexpr double kHighCutNarrowing = 0.5;  // and the high band's, when it cuts

// The contour band's loudness trim stays within +-1.5 dB.
constexpr double kContourTrimLimitDb = 1.5;
constexpr double kContourTrimFloor = 0.8413951416451951; // 10^(-1.5/20)

std::complex<double> sectionResponse (const Biquad& s, std::complex<double> z, std::complex<double> z2) noexcept
{
    return (s.b0 + s.b1 * z + s.b2 * z2) / (1.0 + s.a1 * z + s.a2 * z2);
}

// Corner of a shelving path: 20..250 Hz for the high-pass, 700..20000 Hz for the low-pass.
constexpr double kHighPassLowestHz = 20.0;
constexpr double kHighPassSpan = 250.0 / 20.0;
constexpr double kLowPassLowestHz = 700.0;
constexpr double kLowPassSpan = 20000.0 / 700.0;
static_assert (kHighPassSpan == 12.5 && kLowPassSpan == 28.571428571428573);

double shelfCorner (bool highPass, double position) noexcept
{
    return highPass ? kHighPassLowestHz * std::pow (kHighPassSpan, (position - 0.02) / 0.98)
                    : kLowPassLowestHz * std::pow (kLowPassSpan, position / 0.98);
}

bool shelfPathOn (bool highPass, double position) noexcept
{
    return highPass ? highPassEngaged (position) : lowPassEngaged (position);
}

// A pass filter built from -12 dB shelves: one at the corner, or two at 0.8
// and 1.25 times the corner for the steep slope.
void designShelfChain (SectionChain& chain, bool steep, bool highPass, double position, double rate) noexcept
{
    const double corner = shelfCorner (highPass, position);
    auto shelf = [&] (Biquad& s, double hz)
    {
        if (highPass)
            designLowShelf (s, hz, -12.0, rate);
        else
            designHighShelf (s, hz, -12.0, rate);
    };
    shelf (chain.sections[0], steep ? 0.8 * corner : corner);
    if (steep)
        shelf (chain.sections[1], 1.25 * corner);
    chain.count = steep ? 2 : 1;
}

// True when every setting already equals the target, so that a glide step
// would change nothing: the tonal ones and the four that sameTonal leaves out.
bool landedOn (const Controls& current, const Controls& target) noexcept
{
    for (std::size_t i = 0; i < current.bands.size(); ++i)
        if (current.bands[i].kind != target.bands[i].kind)
            return false;
    return current.bypass == target.bypass && current.monitorMode == target.monitorMode &&
           current.gainMatchDb == target.gainMatchDb && sameTonal (current, target);
}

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
        const double r = w + 1.0;
        side = r;
        mid = std::sqrt (std::max (2.0 - r * r, 0.0));
    }
}

double monoCorner (double position) noexcept
{
    return 20.0 * std::pow (12.5, (position - 0.02) / 0.98);
}

// Shelf corner of a fixed-frequency stage, pulled below 0.45 fs at low rates.
double stageFrequency (double nominal, double rate) noexcept
{
    return 0.45 * rate > nominal ? nominal : 0.999 * 0.45 * rate;
}

// Each channel number's own fixed pair of tiny shelves, from an integer hash
// so that a channel sounds the same in every session.
void designVoicing (Biquad& low, Biquad& high, std::int32_t channel, double amount, double rate) noexcept
{
    const std::uint32_t x = static_cast<std::uint32_t> (channel) * 374761393u;
    std::array<double, 5> r{};
    for (std::uint32_t k = 1; k <= 4; ++k)
    {
        std::uint32_t h = x ^ (k * 668265263u);
        h ^= h >> 13;
        h *= 1274126177u;
        r[k] = static_cast<double> (h >> 16) / 65535.0 * 2.0 - 1.0;
    }
    designLowShelf (low, 300.0 * (1.0 + r[3] * 0.015 * amount), r[1] * 0.08 * amount, rate);
    designHighShelf (high, 5000.0 * (1.0 + r[4] * 0.015 * amount), r[2] * 0.08 * amount, rate);
}

void resetHold (ParallelCore::LevelHold& hold) noexcept
{
    hold = ParallelCore::LevelHold{};
}

void clearChains (ParallelCore::Lane& lane) noexcept
{
    for (SectionChain* chain : { &lane.midChain, &lane.sideChain, &lane.fadingMid, &lane.fadingSide })
    {
        chain->clearState();
        chain->count = 0;
    }
}

void clearPath (ParallelCore::ShelfPath& path) noexcept
{
    path.chain.clearState();
    path.fading.clearState();
    path.chain.count = 0;
    path.fading.count = 0;
    path.fade = 1.0;
    path.designed = false;
    path.lastSteep = false;
    path.active = false;
    path.key.valid = false;
}

void setIdentity (std::array<Biquad, 2>& stereo) noexcept
{
    stereo = std::array<Biquad, 2>{};
}

} // namespace

//==============================================================================
// Band design

void ParallelCore::TrimGrid::build (double rate) noexcept
{
    const double top = std::min (0.45 * rate, 20000.0);
    double previous = 20.0;
    weightSum = 0.0;
    for (std::size_t j = 1; j <= 64; ++j)
    {
        const double hz = 20.0 * std::pow (top / 20.0, static_cast<double> (j) / 64.0);
        const double w = kTwoPi * hz / rate;
        cosW[j - 1] = std::cos (w);
        sinW[j - 1] = std::sin (w);
        weight[j - 1] = (hz - previous) / hz;
        weightSum += weight[j - 1];
        previous = hz;
    }
}

void ParallelCore::designBandStatic (const BandControl& band, SectionArray& sections, std::int32_t& count,
                                     double sampleRate, bool upper, double& trim) noexcept
{
    TrimGrid grid;
    if (band.kind == kContour && band.amount > 0.0)
        grid.build (sampleRate);
    designBand (band, sections, count, sampleRate, upper, trim, grid);
}

void ParallelCore::designBand (const BandControl& band, SectionArray& sections, std::int32_t& count, double rate,
                               bool upper, double& trim, const TrimGrid& grid) noexcept
{
    count = 0;
    trim = 1.0;
    for (auto& s : sections)
        s.setIdentity();

    const double amount = band.amount;
    if (! (amount > 0.0))
        return;

    const std::int32_t kind = std::clamp (band.kind, kLow, kHigh);
    const double fc = band.freqHz * std::pow (2.0, (upper ? 0.5 : -0.5) * band.offsetOct);
    const double p = std::clamp ((band.bandwidth - 0.3) / (kind == kMid ? 1.7 : 0.7), 0.0, 1.0);

    double base = 0.0;
    switch (kind)
    {
        case kLow:
            base = kShelvingBandQ * std::pow (kShelvingBandWidening, p) * kLowBandNarrowing;
            break;
        case kHigh:
            base = kShelvingBandQ * std::pow (kShelvingBandWidening, p) * (band.boost ? 1.0 : kHighCutNarrowing);
            break;
        case kMid:
            base = kMidBandQ * std::pow (kMidBandWidening, p);
            break;
        default:
            base = kContourQ * std::pow (kContourWidening, p);
            break;
    }

    const double a = std::min (amount, 1.0);
    const bool cut = kind != kContour && ! band.boost;
    const double level = cut ? -15.0 * a : 12.0 * a;
    const double q = std::max (cut ? base * (1.0 + 0.6 * a) : base, 0.05);

    Biquad& main = sections[0];
    Biquad& first = sections[1];
    Biquad& second = sections[2];
    switch (kind)
    {
        case kLow:
            designLowShelf (first, fc / 2.0, 0.35 * level, rate);
            designFixedPeak (second, 2.0 * fc, -0.03 * level, rate);
            break;
        case kMid:
            designFixedPeak (first, fc / 2.0, -0.08 * level, rate);
            designFixedPeak (second, 2.0 * fc, -0.08 * level, rate);
            break;
        case kHigh:
            designHighShelf (first, 1.5 * fc, 0.25 * level, rate);
            designFixedPeak (second, fc / 2.0, -0.1 * level, rate);
            break;
        default:
            designPeak (first, fc / 2.0, 0.35 * level, std::max (0.75 * base, 0.05), rate);
            designPeak (second, 2.0 * fc, 0.35 * level, std::max (0.75 * base, 0.05), rate);
            break;
    }

    if (kind == kContour)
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
        const double d = std::clamp (20.0 * std::log10 (std::max (1e-6, shift)), -4.0, 4.0);
        designPeak (main, fc, level - d, q, rate);
    }
    count = 3;

    if (kind != kContour)
        return;

    // Contour loudness trim: the inverse RMS magnitude over 20 Hz .. 20 kHz on a
    // log axis, so the dip-and-lifts shape does not read as a level change.
    double power = 0.0;
    for (std::size_t j = 0; j < 64; ++j)
    {
        const double c = grid.cosW[j];
        const double s = grid.sinW[j];
        const double c2 = c * c - s * s;
        const double s2 = 2.0 * c * s;
        double magnitude2 = 1.0;
        for (std::size_t i = 0; i < 3; ++i)
        {
            const Biquad& b = sections[i];
            const double nr = b.b0 + b.b1 * c + b.b2 * c2;
            const double ni = b.b1 * s + b.b2 * s2;
            const double dr = 1.0 + b.a1 * c + b.a2 * c2;
            const double di = b.a1 * s + b.a2 * s2;
            magnitude2 *= (nr * nr + ni * ni) / (dr * dr + di * di);
        }
        power += magnitude2 * grid.weight[j];
    }
    if (! (power > 0.0) || ! (grid.weightSum > 0.0))
        return;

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
        versions.midWeight = 1.0 - std::max (q, 0.0);
        versions.sideWeight = 1.0 + std::min (q, 0.0);
    }

    const std::array<std::pair<bool, double>, 2> paths{ std::pair{ true, settings.hpfPosition },
                                                        std::pair{ false, settings.lpfPosition } };
    for (std::size_t i = 0; i < 2; ++i)
    {
        const bool highPass = paths[i].first;
        d.shelfOn[i] = shelfPathOn (highPass, paths[i].second);
        if (d.shelfOn[i])
            designShelfChain (d.shelves[i], highPass ? settings.hpfSteep : settings.lpfSteep, highPass, paths[i].second,
                              sampleRate);
    }

    d.monoOn = monoBelowEngaged (settings.monoPosition);
    if (d.monoOn)
        d.monoPole = std::exp (-kTwoPi * monoCorner (settings.monoPosition) / sampleRate);

    widthFactors (settings.widthPct, d.widthMid, d.widthSide);

    const double tilt = std::clamp (settings.tiltDb, -6.0, 6.0);
    d.tiltOn = tiltEngaged (tilt);
    if (d.tiltOn)
    {
        const double hz = stageFrequency (1000.0, sampleRate);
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

    return { 20.0 * std::log10 (std::max (std::abs (mid), 1e-12)) + d.trimDb,
             20.0 * std::log10 (std::max (std::abs (side), 1e-12)) + d.trimDb,
             std::atan2 (mid.imag(), mid.real()) * kDegreesPerRadian,
             std::atan2 (side.imag(), side.real()) * kDegreesPerRadian };
}

std::int32_t ParallelCore::handOverSamples (double rate) noexcept
{
    return std::max (static_cast<std::int32_t> (std::lround (0.05 * rate)), 1);
}

double ParallelCore::listeningTrimDb (const Controls& c) noexcept
{
    return colouringEngaged (c) ? 0.1 : 0.0;
}

double ParallelCore::heardInputGain() const noexcept
{
    return current.inputGainDb == 0.0 ? 1.0 : std::pow (10.0, current.inputGainDb / 20.0);
}

double ParallelCore::unmeasuredGain() const noexcept
{
    const double match = current.gainMatchDb == 0.0 ? 1.0 : std::pow (10.0, current.gainMatchDb / 20.0);
    return match * trimGain;
}

//==============================================================================
// Life cycle

double ParallelCore::GainMemo::operator() (double newDb) noexcept
{
    if (newDb != db)
    {
        db = newDb;
        gain = newDb == 0.0 ? 1.0 : std::pow (10.0, newDb / 20.0);
    }
    return gain;
}

ParallelCore::ParallelCore()
{
    updateRateConstants();
}

void ParallelCore::updateRateConstants() noexcept
{
    rampStep = 1.0 / std::max (0.02 * sampleRate, 1.0);
    holdCoeff = 1.0 - std::exp (-1.0 / std::max (0.03 * sampleRate, 1.0));
    alphaFullTick = 1.0 - std::exp (-64.0 / std::max (0.02 * sampleRate, 1.0));
    tonalHoldSamples = static_cast<std::int32_t> (0.1 * sampleRate);
    trimGrid.build (sampleRate);

    monoMemoPosition = -1.0;
    alphaMemoSamples = -1;
    levelMemoSamples = -1;
}

void ParallelCore::prepare (double newSampleRate, std::int32_t newMaxBlock)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    maxBlock = newMaxBlock;
    updateRateConstants();
    reset();
}

void ParallelCore::reset() noexcept
{
    resetProcessing();
    meters = CoreMeters{};
    tonalArmed = false;
    pendingSamples = 0;
}

void ParallelCore::resetProcessing() noexcept
{
    idleTickValid = false;
    initialised = false;
    bypassMix = 0.0;
    monitorFrom = 0;
    monitorTo = 0;
    monitorMix = 1.0;

    smoothedTilt = 0.0;
    monoLowMid = 0.0;
    monoLowSide = 0.0;
    trimGain = 1.0;

    for (Lane& lane : lanes)
    {
        clearChains (lane);
        lane.fade = 1.0;
        lane.active = false;
        lane.designed = false;
        lane.lastBoost = false;
        lane.midTrim = 1.0;
        lane.sideTrim = 1.0;
        lane.key.valid = false;
    }
    for (ShelfPath* path : { &hpfMid, &hpfSide, &lpfMid, &lpfSide })
        clearPath (*path);

    for (LevelHold& hold : driveHold)
        resetHold (hold);

    for (StereoSection* stereo : { &transformerLow, &driveEmphasis, &driveDeemphasis, &driveSplit, &variationLow,
                                   &variationHigh, &tiltLow, &tiltHigh })
        setIdentity (*stereo);
    transformerKey.valid = false;
    splitKey.valid = false;
    focusKey.valid = false;
    tiltKey.valid = false;
    variationKey.valid = false;
}

void ParallelCore::snap (const Controls& target) noexcept
{
    idleTickValid = false;
    current = target;
    initialised = true;
    bypassMix = target.bypass ? 1.0 : 0.0;
    monitorFrom = target.monitorMode;
    monitorTo = target.monitorMode;
    monitorMix = 1.0;
}

void ParallelCore::exchangeProcessing (ParallelCore& other) noexcept
{
    idleTickValid = false;
    other.idleTickValid = false;
    using std::swap;
    swap (initialised, other.initialised);
    swap (current, other.current);
    swap (bypassMix, other.bypassMix);
    swap (monitorFrom, other.monitorFrom);
    swap (monitorTo, other.monitorTo);
    swap (monitorMix, other.monitorMix);
    swap (lanes, other.lanes);
    swap (hpfMid, other.hpfMid);
    swap (hpfSide, other.hpfSide);
    swap (lpfMid, other.lpfMid);
    swap (lpfSide, other.lpfSide);
    swap (transformerLow, other.transformerLow);
    swap (driveEmphasis, other.driveEmphasis);
    swap (driveDeemphasis, other.driveDeemphasis);
    swap (driveSplit, other.driveSplit);
    swap (driveHold, other.driveHold);
    swap (variationLow, other.variationLow);
    swap (variationHigh, other.variationHigh);
    swap (tiltLow, other.tiltLow);
    swap (tiltHigh, other.tiltHigh);
    swap (transformerKey, other.transformerKey);
    swap (focusKey, other.focusKey);
    swap (splitKey, other.splitKey);
    swap (variationKey, other.variationKey);
    swap (tiltKey, other.tiltKey);
    swap (smoothedTilt, other.smoothedTilt);
    swap (monoLowMid, other.monoLowMid);
    swap (monoLowSide, other.monoLowSide);
    swap (trimGain, other.trimGain);
}

void ParallelCore::noteTonal (const Controls& target, std::int32_t numSamples) noexcept
{
    if (! tonalArmed)
    {
        pendingTonal = target;
        committedTonal = target;
        tonalArmed = true;
        pendingSamples = 0;
        return;
    }
    if (sameTonal (target, committedTonal))
    {
        pendingTonal = committedTonal;
        pendingSamples = 0;
        return;
    }

    std::int32_t heldSoFar = pendingSamples;
    if (! sameTonal (target, pendingTonal))
    {
        pendingTonal = target;
        heldSoFar = 0;
    }
    pendingSamples = numSamples + heldSoFar;
    if (pendingSamples >= tonalHoldSamples)
    {
        committedTonal = pendingTonal;
        pendingSamples = 0;
        ++loudnessRestarts;
    }
}

//==============================================================================
// Control tick

void ParallelCore::controlTick (const Controls& target, std::int32_t numSamples, Tick& tick) noexcept
{
    double alpha = alphaFullTick;
    if (numSamples != 64)
    {
        if (numSamples != alphaMemoSamples)
        {
            alphaMemoSamples = numSamples;
            alphaMemo =
                1.0 - std::exp (-static_cast<double> (std::max (numSamples, 1)) / std::max (0.02 * sampleRate, 1.0));
        }
        alpha = alphaMemo;
    }
    const bool landed = landedOn (current, target);
    if (landed && idleTickValid)
    {
        tick = idleTick;
        return;
    }
    if (! landed)
        approachControls (current, target, alpha);
    const Controls& c = current;

    const double tiltGoal = std::clamp (c.tiltDb, -6.0, 6.0);
    double tilt = smoothedTilt + alpha * (tiltGoal - smoothedTilt);
    // A tilt too small to count comes to rest at exactly 0, where the stage stops.
    if (! tiltEngaged (tiltGoal) && ! tiltEngaged (tilt))
        tilt = 0.0;
    if (smoothedTilt == 0.0 && tilt != 0.0)
        for (StereoSection* stereo : { &tiltLow, &tiltHigh })
            for (Biquad& s : *stereo)
                s.clearState();
    smoothedTilt = tilt;

    if (tiltKey.changed ({ tilt, sampleRate }))
    {
        if (std::abs (tilt) < 1e-9)
        {
            setIdentity (tiltLow);
            setIdentity (tiltHigh);
        }
        else
        {
            const double hz = stageFrequency (1000.0, sampleRate);
            for (std::size_t ch = 0; ch < 2; ++ch)
            {
                designLowShelf (tiltLow[ch], hz, -tilt, sampleRate);
                designHighShelf (tiltHigh[ch], hz, tilt, sampleRate);
            }
        }
    }

    tick.hpfActive = highPassEngaged (c.hpfPosition);
    tick.lpfActive = lowPassEngaged (c.lpfPosition);
    tick.monoActive = monoBelowEngaged (c.monoPosition);

    auto pathSettled = [] (const ShelfPath& path, bool steep)
    { return path.fade >= 1.0 && (! path.designed || (path.lastSteep == steep && ! path.active)); };
    bool transparent = ! c.bypass && bypassMix == 0.0 && c.inputGainDb == 0.0 && c.outputGainDb == 0.0 &&
                       c.gainMatchDb == 0.0 && c.transformerPct == 0.0 && c.driveAmountPct == 0.0 &&
                       c.variationAmountPct == 0.0 && c.widthPct == 0.0 && ! tiltEngaged (c.tiltDb) &&
                       smoothedTilt == 0.0 && ! tick.hpfActive && ! tick.lpfActive && ! tick.monoActive &&
                       c.monitorMode == 0 && pathSettled (hpfMid, c.hpfSteep) && pathSettled (hpfSide, c.hpfSteep) &&
                       pathSettled (lpfMid, c.lpfSteep) && pathSettled (lpfSide, c.lpfSteep);
    for (const BandControl& band : c.bands)
        transparent = transparent && band.amount == 0.0;
    tick.transparent = transparent;

    if (! transparent)
        redesign();

    const double outputGain = outputGainMemo (c.outputGainDb);
    tick.inputGain = inputGainMemo (c.inputGainDb);
    tick.outputGain = outputGain;
    tick.outputScale = outputGain * matchGainMemo (c.gainMatchDb);

    for (std::size_t i = 0; i < 4; ++i)
    {
        const BandControl& band = c.bands[i];
        const double q = band.msPct / 100.0;
        tick.midWeight[i] = 1.0 - std::max (q, 0.0);
        tick.sideWeight[i] = 1.0 + std::min (q, 0.0);
        tick.laneOn[i] = band.amount > 0.0;
        tick.saturation[i] = c.bandSaturation ? 0.1 * band.amount * band.amount : 0.0;
    }

    if (c.widthPct != widthMemoPct)
    {
        widthMemoPct = c.widthPct;
        widthFactors (c.widthPct, widthMemoMid, widthMemoSide);
    }
    tick.widthMid = widthMemoMid;
    tick.widthSide = widthMemoSide;

    if (tick.monoActive && c.monoPosition != monoMemoPosition)
    {
        monoMemoPosition = c.monoPosition;
        monoMemoCoeff = 1.0 - std::exp (-kTwoPi * monoCorner (c.monoPosition) / sampleRate);
    }
    tick.monoCoeff = tick.monoActive ? monoMemoCoeff : 0.0;
    tick.stereoActive = tick.monoActive || c.widthPct != 0.0;

    if (c.transformerPct != transformerMemoPct)
    {
        transformerMemoPct = c.transformerPct;
        const double t = std::clamp (c.transformerPct / 100.0, 0.0, 1.0);
        transformerMemoDrive = 4.0 * t * t * std::pow (10.0, 9.0 * t / 20.0);
    }
    tick.transformerDrive = transformerMemoDrive;
    tick.transformerInverse = transformerMemoDrive > 0.0 ? 1.0 / transformerMemoDrive : 0.0;

    const double u = std::clamp (c.driveAmountPct / 100.0, 0.0, 1.0);
    tick.driveAmount = 3.0 * u * u;
    tick.driveInverse = tick.driveAmount > 0.0 ? 1.0 / tick.driveAmount : 0.0;
    if (! transparent && ! (tick.driveAmount > 0.0))
        for (LevelHold& hold : driveHold)
            resetHold (hold);

    tick.trimTarget = colouringEngaged (c) || tiltEngaged (smoothedTilt) ? kTrimUp : 1.0;
    tick.identity = transparent && tick.trimTarget == 1.0 && trimGain == 1.0 && c.monitorMode == 0 && monitorTo == 0 &&
                    monitorMix >= 1.0 && bypassMix == 0.0;
    idleTickValid = tick.identity;
    if (tick.identity)
        idleTick = tick;
}

void ParallelCore::updateLane (std::size_t index) noexcept
{
    Lane& lane = lanes[index];
    const BandControl& band = current.bands[index];
    const double a = band.amount;

    if (a > 0.0 && ! lane.active)
    {
        lane.midChain.clearState();
        lane.sideChain.clearState();
    }
    if (lane.designed && a > 0.0 && lane.active && lane.lastBoost != band.boost)
    {
        // A flip cannot glide: fade from the old shape to the new one, started from rest.
        lane.fadingMid = lane.midChain;
        lane.fadingSide = lane.sideChain;
        lane.midChain.clearState();
        lane.sideChain.clearState();
        lane.midChain.count = 0;
        lane.sideChain.count = 0;
        lane.fade = 0.0;
        lane.key.valid = false;
    }
    lane.active = a > 0.0;
    lane.designed = true;
    lane.lastBoost = band.boost;

    if (lane.key.changed ({ a, band.boost, band.freqHz, band.bandwidth, band.offsetOct, band.kind, sampleRate }))
    {
        designBand (band, lane.midChain.sections, lane.midChain.count, sampleRate, false, lane.midTrim, trimGrid);
        designBand (band, lane.sideChain.sections, lane.sideChain.count, sampleRate, true, lane.sideTrim, trimGrid);
    }
}

void ParallelCore::redesign() noexcept
{
    const Controls& c = current;

    for (std::size_t i = 0; i < lanes.size(); ++i)
        updateLane (i);

    auto updatePath = [this] (ShelfPath& path, bool steep, bool highPass, double position)
    {
        const bool on = shelfPathOn (highPass, position);
        if (path.designed && (steep != path.lastSteep || on != path.active))
        {
            path.fading = path.chain;
            path.chain.clearState();
            path.fade = 0.0;
            path.key.valid = false;
        }
        path.designed = true;
        path.lastSteep = steep;
        path.active = on;
        if (! path.key.changed ({ on, steep, on ? position : 0.0, sampleRate }))
            return;
        path.chain.count = 0;
        if (on)
            designShelfChain (path.chain, steep, highPass, position, sampleRate);
    };
    updatePath (hpfMid, c.hpfSteep, true, c.hpfPosition);
    updatePath (hpfSide, c.hpfSteep, true, c.hpfPosition);
    updatePath (lpfMid, c.lpfSteep, false, c.lpfPosition);
    updatePath (lpfSide, c.lpfSteep, false, c.lpfPosition);

    if (transformerKey.changed ({ sampleRate }))
        for (Biquad& s : transformerLow)
            designLowPass (s, kTransformerLowRadians / kTwoPi, sampleRate);

    const double focus = -9.0 * std::clamp (c.driveFocusPct / 100.0, -1.0, 1.0);
    if (focusKey.changed ({ focus, sampleRate }))
    {
        if (std::abs (focus) < 1e-9)
        {
            setIdentity (driveEmphasis);
            setIdentity (driveDeemphasis);
        }
        else
        {
            const double hz = stageFrequency (700.0, sampleRate);
            for (std::size_t ch = 0; ch < 2; ++ch)
            {
                designLowShelf (driveEmphasis[ch], hz, focus, sampleRate);
                designLowShelf (driveDeemphasis[ch], hz, -focus, sampleRate);
            }
        }
    }

    if (splitKey.changed ({ sampleRate }))
        for (Biquad& s : driveSplit)
            designLowPass (s, std::min (0.45 * sampleRate, 3500.0), sampleRate);

    const double variation = std::clamp (c.variationAmountPct / 100.0, 0.0, 1.0);
    const std::int32_t leftChannel = std::clamp (c.variationChannel, 1, 20);
    const std::int32_t rightChannel = c.variationAnalog ? (c.variationChannel < 20 ? leftChannel + 1 : 1) : leftChannel;
    if (variationKey.changed ({ variation, leftChannel, rightChannel, sampleRate }))
    {
        designVoicing (variationLow[0], variationHigh[0], leftChannel, variation, sampleRate);
        designVoicing (variationLow[1], variationHigh[1], rightChannel, variation, sampleRate);
    }
}

void ParallelCore::recover (const Controls& target, Tick& tick) noexcept
{
    resetProcessing();
    meters = CoreMeters{};
    ++loudnessRestarts;
    tonalArmed = false;
    pendingSamples = 0;
    snap (target);
    controlTick (target, 64, tick);
}
