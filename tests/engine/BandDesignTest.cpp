/*
 * Checks the band designer and the section formulas beneath it against figures worked out
 * separately in the test. The parameterised tests design each listed case in its mid and side
 * version, then compare the response model with an impulse run through the real sections, and the
 * level at the band's own frequency with its nominal gain. The edge tests cover zero and excessive
 * amounts, the frequency limits and the contour trim. The last test checks single sections by
 * their defining levels. The contour and formula tests read levels from the response model, so
 * they lean on the model agreeing with the running sections.
 */
#include "engine/Biquad.h"
#include "engine/ParallelCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <ostream>
#include <string>
#include <vector>

using namespace qlx;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// A magnitude of 1 gives 0 dB and 0.5 gives about -6.02 dB; zero gives minus infinity, not an
// error.
double toDb (double magnitude)
{
    return 20.0 * std::log10 (magnitude);
}

// The response of the sections as they actually run: impulse response through
// Biquad::process, then a DFT at one frequency. Long enough for the slowest
// section used below (a few Hz at 48 kHz) to have died away.
std::complex<double> measuredResponse (SectionArray sections, std::int32_t count, double omega)
{
    // The sections arrive by value and their state is cleared, so the sum holds the answer to this
    // impulse alone and the caller's array stays untouched.
    SectionChain chain;
    chain.sections = sections;
    chain.count = count;
    chain.clearState();

    constexpr int kLength = 1 << 17;
    std::complex<double> sum (0.0, 0.0);
    std::complex<double> phasor (1.0, 0.0);
    const std::complex<double> step = std::polar (1.0, -omega);
    for (int n = 0; n < kLength; ++n)
    {
        // Repeated multiplication by the step lets rounding errors build up over 131072 samples,
        // so the phasor is computed afresh every 1024.
        if (n % 1024 == 0)
            phasor = std::polar (1.0, -omega * n);
        sum += chain.process (n == 0 ? 1.0 : 0.0) * phasor;
        phasor *= step;
    }
    return sum;
}

// Converts hz to radians per sample before measuring. A count of 1 measures the first section
// alone, which the contour check relies on.
double measuredLevelDb (const SectionArray& sections, std::int32_t count, double hz, double fs)
{
    return toDb (std::abs (measuredResponse (sections, count, 2.0 * kPi * hz / fs)));
}

// The kind is a plain index cast to the enum, so 1 gives the contour. The field before the offset
// is held at 0 in these tests.
BandControl band (std::int32_t kind, double amount, bool boost, double hz, double bandwidth, double offset = 0.0)
{
    return BandControl{ static_cast<qlx::BandKind> (kind), amount, boost, hz, bandwidth, 0.0, offset };
}

struct BandCase
{
    std::string name;
    BandControl band;
    double fs;
};

// The cases include both ends of the offset, several sample rates, an amount above 1 and a
// frequency beyond the guard: 22000 Hz at 44.1 kHz must be pulled down to about 19825 Hz.
std::vector<BandCase> bandCases()
{
    return {
        { "LowBoostDefault", band (0, 0.6, true, 58.0, 0.71), 48000.0 },
        { "LowCutWidest", band (0, 1.0, false, 200.0, 1.0, 2.0), 48000.0 },
        { "LowBoostLowestSpread", band (0, 1.0, true, 20.0, 0.3, -2.0), 48000.0 },
        { "ContourNarrow", band (1, 1.0, true, 300.0, 0.3), 48000.0 },
        { "ContourWideSpread", band (1, 0.5, true, 2000.0, 1.0, 2.0), 44100.0 },
        { "MidCutWidest", band (2, 1.0, false, 200.0, 2.0), 48000.0 },
        { "MidBoostNarrowSpread", band (2, 0.8, true, 5000.0, 0.3, 2.0), 96000.0 },
        { "MidHalf", band (2, 0.5, false, 640.0, 0.5, -1.0), 48000.0 },
        { "HighCutNarrow", band (3, 1.0, false, 800.0, 0.3), 48000.0 },
        { "HighBoostAtNyquistGuard", band (3, 1.0, true, 22000.0, 0.71), 44100.0 },
        { "HighCutSpreadDown", band (3, 0.7, false, 15000.0, 1.0, -2.0), 48000.0 },
        { "HighBoostOverfull", band (3, 1.7, true, 9000.0, 0.5, 1.0), 192000.0 },
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BandCase; without it a failure would print the parameter as raw bytes.
void PrintTo (const BandCase& c, std::ostream* os)
{
    *os << c.name;
}

// Empty on purpose: it only carries the BandCase parameter to the tests below.
class BandDesign : public ::testing::TestWithParam<BandCase>
{
};

TEST_P (BandDesign, ChainResponseMatchesTheSectionsAsTheyRun)
{
    const BandCase& c = GetParam();
    for (bool upper : { false, true })
    {
        SectionArray sections;
        // Starts at a value no design can yield, so that the check for three sections proves the
        // designer wrote the count.
        std::int32_t count = -1;
        double trim = 0.0;
        ParallelCore::designBandStatic (c.band, sections, count, c.fs, upper, trim);
        ASSERT_EQ (count, 3);

        for (double hz : { 5.0, 20.0, 63.0, 200.0, 640.0, 2000.0, 6300.0, 15000.0, 0.49 * c.fs })
        {
            const double omega = 2.0 * kPi * hz / c.fs;
            const std::complex<double> model = ParallelCore::chainResponse (sections, count, omega);
            const std::complex<double> measured = measuredResponse (sections, count, omega);
            // The tolerance grows with the response when that exceeds 1, and stays absolute below
            // it, so deep cuts don't demand more precision than the summed impulse response can
            // give.
            EXPECT_LT (std::abs (model - measured), 1e-7 * std::max (1.0, std::abs (model)))
                << c.name << (upper ? " side " : " mid ") << hz << " Hz";
        }
    }
}

// The band reaches its nominal gain (12 dB or -15 dB times the amount) at its
// own frequency, as long as the two auxiliary sections move the level there
// by no more than 4 dB; beyond that only the excess remains.
TEST_P (BandDesign, ReachesItsNominalLevelAtItsFrequency)
{
    const BandCase& c = GetParam();
    const BandControl& b = c.band;
    const double a = std::min (b.amount, 1.0);
    for (bool upper : { false, true })
    {
        SectionArray sections;
        std::int32_t count = 0;
        double trim = 0.0;
        ParallelCore::designBandStatic (b, sections, count, c.fs, upper, trim);

        // The offset is split evenly in octaves between the versions: 5000 Hz with an offset of 2
        // becomes 10000 Hz for the side and 2500 Hz for the mid. The guard is applied after the
        // shift, since the shift itself can leave the valid range.
        const double fc = guardFrequency (b.freqHz * std::pow (2.0, (upper ? 0.5 : -0.5) * b.offsetOct), c.fs);
        if (b.kind == qlx::BandKind::contour)
        {
            // The contour dips by 12 dB times the amount in its main section.
            EXPECT_NEAR (measuredLevelDb (sections, 1, fc, c.fs), -12.0 * a, 1e-6) << c.name;
            continue;
        }

        const double nominal = b.boost ? 12.0 * a : -15.0 * a;
        // With the main section replaced by a default one that passes the signal unchanged, the
        // cascade shows what the other two sections add at this frequency.
        SectionArray aux = sections;
        aux[0] = Biquad{};
        const double shift = measuredLevelDb (aux, 3, fc, c.fs);
        // Takes off the part of the shift that the design compensates. A shift of 3 dB leaves the
        // nominal level; a shift of 5 dB leaves it 1 dB too high, because only 4 dB are corrected.
        const double expected = nominal + shift - std::clamp (shift, -4.0, 4.0);
        EXPECT_NEAR (measuredLevelDb (sections, 3, fc, c.fs), expected, 1e-6)
            << c.name << (upper ? " side" : " mid") << ", auxiliary shift " << shift << " dB";
    }
}

INSTANTIATE_TEST_SUITE_P (Bands, BandDesign, ::testing::ValuesIn (bandCases()),
                          [] (const ::testing::TestParamInfo<BandCase>& p) { return p.param.name; });

TEST (BandDesignEdges, NoAmountMeansNoSectionsAndOverfullMeansFull)
{
    SectionArray sections;
    std::int32_t count = 7;
    double trim = 0.0;
    for (double amount : { 0.0, -0.5 })
    {
        // Marks a coefficient and a state value: the design must reset the first to pass-through
        // and keep the second, even though it returns no sections.
        sections[1].b0 = 3.0;
        sections[1].s1 = 0.25;
        ParallelCore::designBandStatic (band (2, amount, true, 640.0, 0.5), sections, count, 48000.0, false, trim);
        EXPECT_EQ (count, 0);
        EXPECT_EQ (trim, 1.0);
        EXPECT_EQ (sections[1].b0, 1.0);
        EXPECT_EQ (sections[1].s1, 0.25) << "designing must leave running state alone";
        EXPECT_EQ (ParallelCore::chainResponse (sections, count, 0.3), std::complex<double> (1.0, 0.0));
    }

    // Compared for exact equality, since an amount of 3 must be limited to 1 before any arithmetic
    // rather than merely land close to it.
    SectionArray full;
    SectionArray over;
    std::int32_t fullCount = 0;
    std::int32_t overCount = 0;
    double fullTrim = 0.0;
    double overTrim = 0.0;
    ParallelCore::designBandStatic (band (1, 1.0, true, 900.0, 0.8), full, fullCount, 48000.0, true, fullTrim);
    ParallelCore::designBandStatic (band (1, 3.0, true, 900.0, 0.8), over, overCount, 48000.0, true, overTrim);
    EXPECT_EQ (overCount, fullCount);
    EXPECT_EQ (overTrim, fullTrim);
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (over[i].b0, full[i].b0);
        EXPECT_EQ (over[i].a2, full[i].a2);
    }
}

// The upper limit begins at 0.45 times the rate but lands slightly lower. At 48 kHz, 21599 Hz
// passes unchanged, whereas 21600 Hz becomes 21578.4 Hz.
TEST (BandDesignEdges, FrequencyGuard)
{
    struct Case
    {
        double hz, fs, expected;
    };
    for (const Case& c : { Case{ 0.2, 48000.0, 1.0 }, Case{ 1.0, 48000.0, 1.0 }, Case{ 5.0, 48000.0, 5.0 },
                           Case{ 21599.0, 48000.0, 21599.0 }, Case{ 21600.0, 48000.0, 0.45 * 0.999 * 48000.0 },
                           Case{ 22000.0, 44100.0, 0.45 * 0.999 * 44100.0 } })
        EXPECT_NEAR (guardFrequency (c.hz, c.fs), c.expected, 1e-9) << c.hz << " Hz at " << c.fs;
}

// The contour trim is the inverse RMS magnitude over 20 Hz .. 20 kHz on a log
// axis, limited to +-1.5 dB. Checked against a dense numerical integral.
TEST (BandDesignEdges, ContourTrimFollowsTheLogAverageLevelWithinItsLimits)
{
    // This is -1.5 dB as a factor, and the highest value is its reciprocal, about 1.1885.
    const double lowest = 0.8413951416451951;
    const double highest = std::pow (10.0, 1.5 / 20.0);
    bool sawInside = false;
    for (double fs : { 44100.0, 48000.0, 192000.0 })
        for (double amount : { 0.05, 0.2, 0.5, 1.0 })
            for (double hz : { 300.0, 1200.0, 2000.0 })
                for (double bw : { 0.3, 0.61, 1.0 })
                    for (double offset : { -2.0, 0.0, 2.0 })
                    {
                        SectionArray sections;
                        std::int32_t count = 0;
                        double trim = 0.0;
                        ParallelCore::designBandStatic (band (1, amount, true, hz, bw, offset), sections, count, fs,
                                                        true, trim);
                        ASSERT_GE (trim, lowest);
                        ASSERT_LE (trim, highest);

                        // The average stops at 0.45 times the rate when that is below 20 kHz:
                        // 19845 Hz at 44.1 kHz, but 20000 Hz at 48 kHz.
                        const double top = std::min (0.45 * fs, 20000.0);
                        double power = 0.0;
                        constexpr int kSteps = 4000;
                        for (int i = 0; i < kSteps; ++i)
                        {
                            // Midpoints of equal steps on the log axis, so a plain mean of the
                            // powers is already the log-weighted average.
                            const double f = 20.0 * std::pow (top / 20.0, (i + 0.5) / kSteps);
                            power += std::norm (ParallelCore::chainResponse (sections, count, 2.0 * kPi * f / fs));
                        }
                        // The minus sign turns the mean power into the inverse gain. A mean of 0.8
                        // asks for about +0.97 dB, while a mean of 0.5 would ask for 3.01 dB and
                        // is held at 1.5.
                        const double wantDb = std::clamp (-10.0 * std::log10 (power / kSteps), -1.5, 1.5);
                        EXPECT_NEAR (toDb (trim), wantDb, 0.05) << amount << " " << hz << " " << bw << " " << offset;
                        sawInside = sawInside || std::abs (wantDb) < 1.4;
                    }
    // Without one case clearly inside the limits, a trim that only ever returned a limit could
    // pass.
    EXPECT_TRUE (sawInside);
}

// Textbook properties of the section families, independent of how they are computed.
TEST (SectionFormulas, PeaksShelvesAndLowPassHaveTheirDefiningLevels)
{
    const double fs = 48000.0;
    // Uses the response model on a single section. Probing at 1e-6 Hz stands in for zero
    // frequency, and fs / 2 is the Nyquist frequency.
    auto levelAt = [fs] (const Biquad& s, double hz)
    {
        SectionArray one;
        one[0] = s;
        return toDb (std::abs (ParallelCore::chainResponse (one, 1, 2.0 * kPi * hz / fs)));
    };
    for (double gain : { -15.0, -4.2, 6.0, 12.0 })
    {
        Biquad peak;
        designPeak (peak, 1000.0, gain, 0.7, fs);
        EXPECT_NEAR (levelAt (peak, 1000.0), gain, 1e-9);
        EXPECT_NEAR (levelAt (peak, 1e-6), 0.0, 1e-6);
        EXPECT_NEAR (levelAt (peak, fs / 2), 0.0, 1e-6);

        Biquad low;
        designLowShelf (low, 300.0, gain, fs);
        EXPECT_NEAR (levelAt (low, 1e-6), gain, 1e-6);
        // A shelf's corner is where half its gain in dB is reached: a 12 dB shelf reads 6 dB here.
        EXPECT_NEAR (levelAt (low, 300.0), gain / 2, 1e-9);
        EXPECT_NEAR (levelAt (low, fs / 2), 0.0, 1e-6);

        Biquad high;
        designHighShelf (high, 5000.0, gain, fs);
        EXPECT_NEAR (levelAt (high, 1e-6), 0.0, 1e-6);
        EXPECT_NEAR (levelAt (high, 5000.0), gain / 2, 1e-9);
        EXPECT_NEAR (levelAt (high, fs / 2), gain, 1e-6);
    }

    // Gains this close to zero must leave exact pass-through coefficients, hence the comparison
    // without tolerance.
    Biquad flat;
    designPeak (flat, 1000.0, 5e-10, 0.7, fs);
    designLowShelf (flat, 1000.0, -5e-10, fs);
    EXPECT_EQ (flat.b0, 1.0);
    EXPECT_EQ (flat.a1, 0.0);

    Biquad lowPass;
    designLowPass (lowPass, 170.0, fs);
    EXPECT_NEAR (levelAt (lowPass, 1e-6), 0.0, 1e-6);
    // Half the power, 10 log10 (0.5), is the level of a Butterworth low-pass at its corner.
    EXPECT_NEAR (levelAt (lowPass, 170.0), -3.0103, 1e-3);
    EXPECT_LT (levelAt (lowPass, 0.499 * fs), -100.0);
}
} // namespace
