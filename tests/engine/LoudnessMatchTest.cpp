#include "engine/LoudnessMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <ebur128.h>

namespace
{
using qlx::LoudnessMatch;
using Reading = LoudnessMatch::Reading;

constexpr double kRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The weighting's high-pass has its numerator divided by a0 (0.99502993 at
// 48 kHz), a pure scale of the weighted signal; every level therefore reads
// this much below a meter with the standard's (1, -2, 1) numerator.
const double kHighPassOffsetDb = 20.0 * std::log10 (0.99502993);

double dbToGain (double db)
{
    return std::pow (10.0, db / 20.0);
}

void expectEmpty (const Reading& r)
{
    EXPECT_EQ (r.seconds, 0.0);
    EXPECT_FALSE (r.momentaryValid);
    EXPECT_FALSE (r.shortTermValid);
    EXPECT_FALSE (r.integratedValid);
    for (double v : { r.momentaryIn, r.momentaryOut, r.shortTermIn, r.shortTermOut, r.integratedIn, r.integratedOut })
        EXPECT_EQ (v, -120.0);
}

// Stereo test material, generated stretch by stretch with a continuous phase.
enum class Kind
{
    Sine,
    Pink,
    Silence
};

struct Segment
{
    Kind kind;
    double seconds;
    double peakDb; // per channel; for noise, the scale of the pink filter
};

std::vector<Segment> repeat (std::vector<Segment> period, int times)
{
    std::vector<Segment> all;
    for (int i = 0; i < times; ++i)
        all.insert (all.end(), period.begin(), period.end());
    return all;
}

class SignalSource
{
public:
    explicit SignalSource (std::vector<Segment> s) : segments (std::move (s)) {}

    std::int64_t totalSamples() const
    {
        std::int64_t n = 0;
        for (const auto& s : segments)
            n += std::llround (s.seconds * kRate);
        return n;
    }

    // The next stereo frame; the sine keeps its phase from one stretch to the next.
    void next (double& left, double& right)
    {
        while (segment < segments.size() && used >= std::llround (segments[segment].seconds * kRate))
        {
            ++segment;
            used = 0;
        }
        const Segment& s = segments[segment];
        ++used;
        const double gain = dbToGain (s.peakDb);
        switch (s.kind)
        {
            case Kind::Sine:
                left = right = gain * std::sin (phase);
                phase = std::fmod (phase + 2.0 * kPi * 1000.0 / kRate, 2.0 * kPi);
                break;
            case Kind::Pink:
                left = gain * pink (leftPink);
                right = gain * pink (rightPink);
                break;
            case Kind::Silence:
                left = right = 0.0;
                break;
        }
    }

private:
    struct PinkState
    {
        double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    };

    // Three-pole approximation of a -3 dB/octave slope over white noise.
    double pink (PinkState& p)
    {
        const double white = static_cast<double> (noise()) / static_cast<double> (std::minstd_rand::max()) * 2.0 - 1.0;
        p.b0 = 0.99765 * p.b0 + white * 0.0990460;
        p.b1 = 0.96300 * p.b1 + white * 0.2965164;
        p.b2 = 0.57000 * p.b2 + white * 1.0526913;
        return p.b0 + p.b1 + p.b2 + white * 0.1848;
    }

    std::vector<Segment> segments;
    std::size_t segment = 0;
    std::int64_t used = 0;
    double phase = 0.0;
    std::minstd_rand noise{ 12345 };
    PinkState leftPink, rightPink;
};

// libebur128, an independent implementation, fed the same frames. Values
// are -inf where it finds silence; the build requires the library, so the
// comparison always runs.
class ReferenceMeter
{
public:
    ReferenceMeter() : state (ebur128_init (2, static_cast<unsigned long> (kRate), EBUR128_MODE_S | EBUR128_MODE_I)) {}

    ~ReferenceMeter()
    {
        if (state != nullptr)
            ebur128_destroy (&state);
    }

    ReferenceMeter (const ReferenceMeter&) = delete;
    ReferenceMeter& operator= (const ReferenceMeter&) = delete;

    bool ready() const noexcept { return state != nullptr; }

    void add (const std::vector<double>& interleaved)
    {
        ebur128_add_frames_double (state, interleaved.data(), interleaved.size() / 2);
    }

    double momentary() { return query (ebur128_loudness_momentary); }
    double shortTerm() { return query (ebur128_loudness_shortterm); }
    double integrated() { return query (ebur128_loudness_global); }

private:
    // A reading the library could not give is NaN, which fails the comparison.
    double query (int (*reading) (ebur128_state*, double*))
    {
        double value = kNaN;
        if (reading (state, &value) != EBUR128_SUCCESS)
            return kNaN;
        return value;
    }

    ebur128_state* state = nullptr;
};

// Our value against the reference's: equal but for the high-pass scale, and
// silence (-inf there) is -120 here.
void expectMatchesReference (double ours, double reference, double tolerance, const std::string& what, double& worst)
{
    if (std::isnan (reference))
    {
        ADD_FAILURE() << what << ": the reference meter gave no value";
        return;
    }
    if (std::isinf (reference))
    {
        EXPECT_EQ (ours, -120.0) << what;
        return;
    }
    const double difference = ours - reference;
    worst = std::max (worst, std::abs (difference - kHighPassOffsetDb));
    EXPECT_NEAR (difference, kHighPassOffsetDb, tolerance) << what;
}

struct SignalCase
{
    const char* name;
    std::vector<Segment> segments;
    std::int64_t blockSize;
    double momentaryFrom; // seconds; the expectation holds at every block after
    double momentary;     // expected LUFS, NaN for none
    double shortTermFrom;
    double shortTerm;
    double integrated;     // NaN: only compared with the reference
    double referenceSlack; // tolerance against the reference, dB
};

// Signals whose gates leave -23 LUFS integrated, in blocks of 480, with no
// momentary or short-term expectation.
SignalCase integratedOnly (const char* name, std::vector<Segment> segments)
{
    return { name, std::move (segments), 480, 0.0, kNaN, 0.0, kNaN, -23.0, 1e-4 };
}

TEST (LoudnessMatchSignals, MatchesTheBroadcastExpectationsAndAnIndependentMeter)
{
    const Segment s23{ Kind::Sine, 20.0, -23.0 };
    const std::vector<SignalCase> cases{
        { "steady -23", { s23 }, 480, 1.0, -23.0, 3.0, -23.0, -23.0, 1e-4 },
        { "steady -33", { { Kind::Sine, 20.0, -33.0 } }, 480, 1.0, -33.0, 3.0, -33.0, -33.0, 1e-4 },
        integratedOnly ("relative gate",
                        { { Kind::Sine, 10.0, -36.0 }, { Kind::Sine, 60.0, -23.0 }, { Kind::Sine, 10.0, -36.0 } }),
        integratedOnly ("absolute and relative gates", { { Kind::Sine, 10.0, -72.0 },
                                                         { Kind::Sine, 10.0, -36.0 },
                                                         { Kind::Sine, 60.0, -23.0 },
                                                         { Kind::Sine, 10.0, -36.0 },
                                                         { Kind::Sine, 10.0, -72.0 } }),
        integratedOnly ("loud middle",
                        { { Kind::Sine, 20.0, -26.0 }, { Kind::Sine, 20.1, -20.0 }, { Kind::Sine, 20.0, -26.0 } }),
        { "short-term over 1.34 s / 1.66 s", repeat ({ { Kind::Sine, 1.34, -20.0 }, { Kind::Sine, 1.66, -30.0 } }, 5),
          480, 0.0, kNaN, 3.0, -23.0, kNaN, 0.002 },
        { "momentary over 0.18 s / 0.22 s", repeat ({ { Kind::Sine, 0.18, -20.0 }, { Kind::Sine, 0.22, -30.0 } }, 25),
          480, 1.0, -23.0, 0.0, kNaN, kNaN, 1e-4 },
        // Blocks that end inside the 10 ms sums: the window's oldest stretch is
        // estimated pro rata, close enough on noise.
        { "pink noise, odd blocks", { { Kind::Pink, 20.0, -20.0 } }, 441, 0.0, kNaN, 0.0, kNaN, kNaN, 0.03 },
        { "pink noise", { { Kind::Pink, 20.0, -20.0 } }, 480, 0.0, kNaN, 0.0, kNaN, kNaN, 1e-4 },
        { "silence", { { Kind::Silence, 5.0, 0.0 } }, 480, 0.4, -120.0, 3.0, -120.0, kNaN, 0.002 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        double worstMomentary = 0.0;
        double worstShortTerm = 0.0;
        double worstIntegrated = 0.0;
        LoudnessMatch meter;
        meter.prepare (kRate);
        ReferenceMeter reference;
        ASSERT_TRUE (reference.ready()) << c.name;
        SignalSource source (c.segments);

        const std::int64_t total = source.totalSamples();
        std::vector<double> block;
        std::int64_t done = 0;
        int blocks = 0;
        const bool failedBefore = ::testing::Test::HasFailure();
        while (done < total && (failedBefore || ! ::testing::Test::HasFailure()))
        {
            const std::int64_t n = std::min (c.blockSize, total - done);
            block.resize (static_cast<std::size_t> (2 * n));
            for (std::int64_t i = 0; i < n; ++i)
            {
                double l = 0.0;
                double r = 0.0;
                source.next (l, r);
                block[static_cast<std::size_t> (2 * i)] = l;
                block[static_cast<std::size_t> (2 * i + 1)] = r;
                meter.push (l, r, l, r);
            }
            meter.publish();
            reference.add (block);
            done += n;
            blocks += 1;

            const double t = static_cast<double> (done) / kRate;
            const Reading reading = meter.read();
            const std::string when = "at " + std::to_string (t) + " s";

            EXPECT_EQ (reading.momentaryValid, t >= 0.4 - 1e-9) << when;
            EXPECT_EQ (reading.shortTermValid, t >= 3.0 - 1e-9) << when;
            EXPECT_EQ (reading.momentaryIn, reading.momentaryOut) << when;
            // The reference recomputes its windows from samples, so it is
            // asked less often; every seventh block still lands on varied phases.
            if (reading.momentaryValid && blocks % 7 == 0)
            {
                expectMatchesReference (reading.momentaryIn, reference.momentary(), c.referenceSlack,
                                        "momentary " + when, worstMomentary);
            }
            if (reading.shortTermValid && blocks % 7 == 0)
            {
                expectMatchesReference (reading.shortTermIn, reference.shortTerm(), c.referenceSlack,
                                        "short-term " + when, worstShortTerm);
            }
            if (! std::isnan (c.momentary) && t >= c.momentaryFrom)
            {
                EXPECT_NEAR (reading.momentaryIn, c.momentary, 0.1) << when;
            }
            if (! std::isnan (c.shortTerm) && t >= c.shortTermFrom)
            {
                EXPECT_NEAR (reading.shortTermIn, c.shortTerm, 0.1) << when;
            }
        }

        const Reading last = meter.read();
        EXPECT_NEAR (last.seconds, static_cast<double> (total) / kRate, 1e-9);
        EXPECT_EQ (last.integratedIn, last.integratedOut);
        const double referenceIntegrated = reference.integrated();
        if (std::isinf (referenceIntegrated))
            EXPECT_FALSE (last.integratedValid);
        else
        {
            EXPECT_TRUE (last.integratedValid);
            expectMatchesReference (last.integratedIn, referenceIntegrated, c.referenceSlack, "integrated",
                                    worstIntegrated);
        }
        if (! std::isnan (c.integrated))
        {
            EXPECT_NEAR (last.integratedIn, c.integrated, 0.1);
        }

        // Largest departure from the reference beyond the high-pass scale.
        char departure[96];
        std::snprintf (departure, sizeof (departure), "M %.2e S %.2e I %.2e dB", worstMomentary, worstShortTerm,
                       worstIntegrated);
        RecordProperty (c.name, departure);
    }
}

// Feeds `seconds` of a 1 kHz sine, the output `outputDb` away from the input,
// in blocks of 480 samples with a publish after each.
void feed (LoudnessMatch& meter, double seconds, double inputPeakDb, double outputDb = 0.0, double rate = kRate)
{
    const double inGain = dbToGain (inputPeakDb);
    const double outGain = inGain * dbToGain (outputDb);
    const auto total = static_cast<std::int64_t> (std::llround (seconds * rate));
    for (std::int64_t i = 0; i < total; ++i)
    {
        const double x = std::sin (2.0 * kPi * 1000.0 * static_cast<double> (i) / rate);
        meter.push (inGain * x, inGain * x, outGain * x, outGain * x);
        if ((i + 1) % 480 == 0 || i + 1 == total)
            meter.publish();
    }
}

// A gating window counts for both integrated values or for neither. For 5 s
// both sides carry the same 1 kHz sine; then one side falls 10 dB and the
// other goes silent. Windows on the silent side fail the absolute gate, so
// they leave the other side too: 47 windows of four loud buckets count, and
// the three that straddle the change hold 3, 2 and 1 loud buckets, plus on
// the falling side 1, 2 and 3 buckets at a tenth of the power. In units of one
// loud bucket's energy: the silent side sums 47 x 4 + 3 + 2 + 1 = 194 over
// 200 buckets' worth of samples, the falling side 194 + 0.1 + 0.2 + 0.3 = 194.6.
// Gated on its own, the falling side would keep all 97 windows, about 2.6 dB
// lower.
TEST (LoudnessMatchGating, AWindowGatedOnEitherSideLeavesBoth)
{
    for (bool quietOutput : { true, false })
    {
        SCOPED_TRACE (quietOutput ? "output silent" : "input silent");
        LoudnessMatch meter;
        meter.prepare (kRate);
        feed (meter, 5.0, -20.0);
        const double loud = meter.read().momentaryIn;

        const double falling = dbToGain (-30.0);
        for (std::int64_t i = 240000; i < 480000; ++i)
        {
            const double x = falling * std::sin (2.0 * kPi * 1000.0 * static_cast<double> (i) / kRate);
            meter.push (quietOutput ? x : 0.0, quietOutput ? x : 0.0, quietOutput ? 0.0 : x, quietOutput ? 0.0 : x);
            if ((i + 1) % 480 == 0)
                meter.publish();
        }

        const Reading r = meter.read();
        ASSERT_TRUE (r.integratedValid);
        const double fallingSide = quietOutput ? r.integratedIn : r.integratedOut;
        const double silentSide = quietOutput ? r.integratedOut : r.integratedIn;
        EXPECT_NEAR (silentSide, loud + 10.0 * std::log10 (194.0 / 200.0), 1e-4);
        EXPECT_NEAR (fallingSide, loud + 10.0 * std::log10 (194.6 / 200.0), 1e-4);
        EXPECT_NEAR (fallingSide - silentSide, 10.0 * std::log10 (194.6 / 194.0), 1e-5);
    }
}

TEST (LoudnessMatchLifecycle, ReadingsAppearAsAudioAccumulatesAndVanishOnRestart)
{
    LoudnessMatch meter;
    expectEmpty (meter.read()); // nothing has run on the audio side yet

    meter.prepare (kRate);
    feed (meter, 0.39, -23.0);
    Reading r = meter.read();
    EXPECT_NEAR (r.seconds, 0.39, 1e-12);
    EXPECT_FALSE (r.momentaryValid);
    EXPECT_EQ (r.momentaryIn, -120.0);

    feed (meter, 0.01, -23.0);
    r = meter.read();
    EXPECT_NEAR (r.seconds, 0.4, 1e-12);
    EXPECT_TRUE (r.momentaryValid);
    EXPECT_FALSE (r.shortTermValid);
    EXPECT_FALSE (r.integratedValid);

    feed (meter, 3.0, -23.0);
    r = meter.read();
    EXPECT_TRUE (r.shortTermValid);
    EXPECT_TRUE (r.integratedValid);
    EXPECT_NEAR (r.integratedIn, -23.0, 0.1);

    // A requested restart hides everything at once, before the audio side
    // has even seen it, and the next audio starts a fresh capture.
    meter.requestRestart();
    expectEmpty (meter.read());
    expectEmpty (meter.read());
    feed (meter, 0.01, -23.0);
    r = meter.read();
    EXPECT_NEAR (r.seconds, 0.01, 1e-12);
    EXPECT_FALSE (r.momentaryValid);
    EXPECT_FALSE (r.integratedValid);

    // A restart on the audio side takes effect at once, with a reading of
    // zero seconds published.
    feed (meter, 3.5, -23.0);
    meter.reset();
    r = meter.read();
    EXPECT_EQ (r.seconds, 0.0);
    EXPECT_FALSE (r.momentaryValid);
    EXPECT_FALSE (r.integratedValid);

    // The filters restart too: a fresh capture of a different level shows no
    // trace of the one before.
    feed (meter, 4.0, -33.0);
    r = meter.read();
    EXPECT_NEAR (r.integratedIn, -33.0, 0.1);
    EXPECT_NEAR (r.momentaryIn, -33.0, 0.1);
}

TEST (LoudnessMatchLifecycle, RestartRequestedFromAnotherThreadIsAppliedByTheNextBlock)
{
    LoudnessMatch meter;
    meter.prepare (kRate);
    feed (meter, 4.0, -23.0);
    ASSERT_TRUE (meter.read().integratedValid);

    std::thread other ([&meter] { meter.requestRestart(); });
    other.join();
    expectEmpty (meter.read());

    meter.push (0.1, 0.1, 0.1, 0.1);
    meter.publish();
    const Reading r = meter.read();
    EXPECT_NEAR (r.seconds, 1.0 / kRate, 1e-15);
    EXPECT_FALSE (r.momentaryValid);
}

TEST (LoudnessMatchLifecycle, IntegratedValuesMoveOnlyWithCompletedBuckets)
{
    LoudnessMatch meter;
    meter.prepare (kRate);
    feed (meter, 4.0, -23.0);
    const Reading first = meter.read();

    // Less than a bucket of much louder audio: momentary moves, integrated
    // does not, however often it is read.
    feed (meter, 0.05, -3.0);
    const Reading second = meter.read();
    const Reading third = meter.read();
    EXPECT_GT (second.momentaryIn, first.momentaryIn + 3.0);
    EXPECT_EQ (second.integratedIn, first.integratedIn);
    EXPECT_EQ (third.integratedIn, first.integratedIn);

    feed (meter, 0.05, -3.0);
    EXPECT_GT (meter.read().integratedIn, first.integratedIn + 1.0);
}

TEST (LoudnessMatchLifecycle, ImplausibleRatesFallBackTo48kHz)
{
    for (double rate : { 500.0, 0.0, -44100.0, kNaN, kInf })
    {
        SCOPED_TRACE (rate);
        LoudnessMatch meter;
        meter.prepare (rate);
        feed (meter, 0.4, -23.0);
        const Reading r = meter.read();
        EXPECT_NEAR (r.seconds, 0.4, 1e-12);
        EXPECT_TRUE (r.momentaryValid);
        EXPECT_NEAR (r.momentaryIn, -23.0, 0.1); // the weighting is designed for 48 kHz
    }
}

TEST (LoudnessMatchLifecycle, OtherRatesMeasureTheSameLoudness)
{
    for (double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        LoudnessMatch meter;
        meter.prepare (rate);
        feed (meter, 4.0, -23.0, 0.0, rate);
        const Reading r = meter.read();
        EXPECT_NEAR (r.seconds, 4.0, 1e-9);
        EXPECT_NEAR (r.momentaryIn, -23.0, 0.1);
        EXPECT_NEAR (r.shortTermIn, -23.0, 0.1);
        EXPECT_NEAR (r.integratedIn, -23.0, 0.1);
    }
}

TEST (LoudnessMatchLifecycle, BadSamplesNeitherPoisonNorStopTheMeter)
{
    for (double bad : { kNaN, kInf, -kInf, 1e300 })
    {
        SCOPED_TRACE (bad);
        LoudnessMatch meter;
        meter.prepare (kRate);
        feed (meter, 1.0, -23.0);
        meter.push (bad, 0.0, 0.0, bad);
        meter.publish();
        Reading r = meter.read();
        for (double v : { r.momentaryIn, r.momentaryOut, r.shortTermIn, r.shortTermOut })
            EXPECT_TRUE (std::isfinite (v));

        // Once the bad instant has left the windows the sine reads as before.
        feed (meter, 4.0, -23.0);
        r = meter.read();
        EXPECT_NEAR (r.momentaryIn, -23.0, 0.1);
        EXPECT_NEAR (r.momentaryOut, -23.0, 0.1);
        EXPECT_NEAR (r.shortTermOut, -23.0, 0.1);
    }
}

TEST (LoudnessMatchHistory, KeepsTheLatestHourWhetherReadOftenOrRarely)
{
    // At 2 kHz a bucket is 200 samples, so more than an hour stays cheap.
    // Ten loud minutes, then an hour 20 dB quieter: once the loud part has
    // dropped out of the history, integrated is the quiet level.
    constexpr double rate = 2000.0;
    for (const double readEvery : { 0.0, 60.0 })
    {
        SCOPED_TRACE (readEvery);
        LoudnessMatch meter;
        meter.prepare (rate);
        auto play = [&] (double seconds, double peakDb)
        {
            const double gain = dbToGain (peakDb);
            const auto total = std::llround (seconds * rate);
            for (long long i = 0; i < total; ++i)
            {
                const double x = gain * std::sin (2.0 * kPi * 100.0 * static_cast<double> (i) / rate);
                meter.push (x, x, x, x);
                if ((i + 1) % 2000 == 0)
                {
                    meter.publish();
                    if (readEvery > 0.0 && (i + 1) % std::llround (readEvery * rate) == 0)
                        (void) meter.read();
                }
            }
            meter.publish();
        };
        play (600.0, -10.0);
        play (3600.0, -30.0);
        const Reading r = meter.read();
        ASSERT_TRUE (r.integratedValid);
        EXPECT_NEAR (r.integratedIn, r.shortTermIn, 0.01);

        // Ten seconds more and the loud stretch is still out of reach.
        play (10.0, -30.0);
        EXPECT_NEAR (meter.read().integratedIn, r.integratedIn, 0.01);
    }
}

TEST (LoudnessMatchCorrection, FollowsTheChosenMeasurementWithinItsLimits)
{
    Reading r;
    r.momentaryValid = r.shortTermValid = r.integratedValid = true;
    r.momentaryIn = -20.0;
    r.momentaryOut = -22.5;
    r.shortTermIn = -18.0;
    r.shortTermOut = -14.0;
    r.integratedIn = -23.0;
    r.integratedOut = -23.0;

    struct Case
    {
        const char* name;
        std::int32_t mode;
        void (*change) (Reading&);
        double expected; // NaN: no correction
    };
    const Case cases[]{
        { "momentary", 2, [] (Reading&) {}, 2.5 },
        { "short-term", 1, [] (Reading&) {}, -4.0 },
        { "integrated", 0, [] (Reading&) {}, 0.0 },
        { "unknown modes are integrated", 7, [] (Reading&) {}, 0.0 },
        { "negative modes are integrated", -1, [] (Reading&) {}, 0.0 },
        { "momentary not captured yet", 2, [] (Reading& x) { x.momentaryValid = false; }, kNaN },
        { "short-term not captured yet", 1, [] (Reading& x) { x.shortTermValid = false; }, kNaN },
        { "no integrated value", 0, [] (Reading& x) { x.integratedValid = false; }, kNaN },
        { "other flags do not matter", 1, [] (Reading& x) { x.integratedValid = x.momentaryValid = false; }, -4.0 },
        { "output below -70", 0, [] (Reading& x) { x.integratedOut = -70.5; }, kNaN },
        { "input below -70", 0, [] (Reading& x) { x.integratedIn = -71.0; }, kNaN },
        { "exactly -70 counts", 0, [] (Reading& x) { x.integratedOut = -70.0; }, 20.0 },
        { "non-finite", 2, [] (Reading& x) { x.momentaryOut = kNaN; }, kNaN },
        { "infinite", 2, [] (Reading& x) { x.momentaryIn = kInf; }, kNaN },
        { "boost clamps at 20", 1, [] (Reading& x) { x.shortTermOut = -48.0; }, 20.0 },
        { "cut clamps at -20", 1, [] (Reading& x) { x.shortTermOut = 7.0; }, -20.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Reading changed = r;
        c.change (changed);
        const double got = LoudnessMatch::correctionFor (changed, static_cast<qlx::GainMatchMode> (c.mode));
        if (std::isnan (c.expected))
            EXPECT_TRUE (std::isnan (got)) << got;
        else
            EXPECT_DOUBLE_EQ (got, c.expected);
    }
}

TEST (LoudnessMatchCorrection, MeasuredCorrectionBringsTheOutputBackToTheInput)
{
    struct Case
    {
        double outputDb;
        double expected;
    };
    for (const Case c : { Case{ -4.0, 4.0 }, Case{ 3.0, -3.0 }, Case{ 0.0, 0.0 }, Case{ -30.0, 20.0 } })
    {
        SCOPED_TRACE (c.outputDb);
        LoudnessMatch meter;
        meter.prepare (kRate);

        // Too short a capture for every mode, then just long enough for momentary.
        feed (meter, 0.2, -18.0, c.outputDb);
        for (std::int32_t mode : { 0, 1, 2 })
            EXPECT_TRUE (
                std::isnan (LoudnessMatch::correctionFor (meter.read(), static_cast<qlx::GainMatchMode> (mode))));
        feed (meter, 0.2, -18.0, c.outputDb);
        EXPECT_NEAR (LoudnessMatch::correctionFor (meter.read(), qlx::GainMatchMode::momentary), c.expected, 1e-6);
        EXPECT_TRUE (std::isnan (LoudnessMatch::correctionFor (meter.read(), qlx::GainMatchMode::shortTerm)));

        feed (meter, 3.0, -18.0, c.outputDb);
        for (std::int32_t mode : { 0, 1, 2 })
            EXPECT_NEAR (LoudnessMatch::correctionFor (meter.read(), static_cast<qlx::GainMatchMode> (mode)),
                         c.expected, 1e-6)
                << mode;
    }
}

// Readers keep up with a writer running at 1000 times real time: every read's
// integrated values include every bucket completed before the read began,
// also once the hour is full and the writer overwrites the oldest buckets
// while the reader gates.
TEST (LoudnessMatchConcurrency, EveryReadIncludesTheBucketsCompletedBeforeIt)
{
    constexpr double rate = 2000.0; // 200-sample buckets keep an hour cheap to fill
    constexpr int kBucket = 200;
    constexpr std::uint64_t kHour = 36000;
    LoudnessMatch meter;
    meter.prepare (rate);

    std::vector<double> frames (2 * kBucket);
    for (int i = 0; i < kBucket; ++i)
        frames[2 * static_cast<std::size_t> (i)] = frames[2 * static_cast<std::size_t> (i) + 1] =
            0.3 * std::sin (2.0 * kPi * 100.0 * i / rate);
    auto pushBucket = [&]
    {
        meter.pushFrames (frames.data(), frames.data(), kBucket);
        meter.publish();
    };
    for (std::uint64_t b = 0; b < kHour + 100; ++b)
        pushBucket();

    std::atomic<std::uint64_t> completed{ kHour + 100 };
    std::atomic<bool> stop{ false };
    std::thread audio (
        [&]
        {
            // 100 ms of audio every 100 microseconds, never in a burst.
            const auto period = std::chrono::microseconds (100);
            auto next = std::chrono::steady_clock::now();
            while (! stop)
            {
                pushBucket();
                completed.fetch_add (1);
                next = std::max (next + period, std::chrono::steady_clock::now());
                while (std::chrono::steady_clock::now() < next && ! stop)
                    std::this_thread::yield();
            }
        });

    std::uint64_t stale = 0;
    for (int i = 0; i < 300; ++i)
    {
        const std::uint64_t before = completed.load();
        const Reading r = meter.read();
        if (! r.integratedValid || meter.integratedThrough() < before)
            ++stale;
    }
    stop = true;
    audio.join();
    EXPECT_EQ (stale, 0u) << "reads that missed buckets completed before they began";
}

TEST (LoudnessMatchConcurrency, ReadersSeeWholeReadingsWhileAudioRunsAndRestarts)
{
    // The output is the input at half amplitude, so every whole reading has
    // out = in - 6.02 dB in each pair; the level changes every block, so a
    // reading torn between two publishes breaks that.
    const double halfDb = 20.0 * std::log10 (0.5);
    constexpr int kBlocks = 4000;
    constexpr int kResetBlock = 3000;
    LoudnessMatch meter;
    meter.prepare (kRate);
    std::atomic<int> blocksDone{ 0 };
    std::atomic<bool> restartsDone{ false };
    std::atomic<bool> stop{ false };

    std::thread audio (
        [&]
        {
            std::uint64_t n = 0;
            for (int block = 0; block < kBlocks; ++block)
            {
                const double gain = 0.05 + 0.9 * std::abs (std::sin (0.37 * block));
                for (int i = 0; i < 480; ++i, ++n)
                {
                    const double x = gain * std::sin (2.0 * kPi * 997.0 * static_cast<double> (n) / kRate);
                    meter.push (x, -x, 0.5 * x, -0.5 * x);
                }
                meter.publish();
                blocksDone = block + 1;
                if (block + 1 == kResetBlock)
                {
                    while (! restartsDone) // only so that the last capture has a known length
                        std::this_thread::yield();
                    meter.reset();
                }
            }
            stop = true;
        });
    std::thread restarter (
        [&]
        {
            for (int at : { 500, 1000, 2000 })
            {
                while (blocksDone < at)
                    std::this_thread::yield();
                meter.requestRestart();
            }
            restartsDone = true;
        });

    std::atomic<int> validSeen{ 0 };
    auto check = [&]
    {
        while (! stop)
        {
            const Reading r = meter.read();
            if (r.momentaryValid)
            {
                ++validSeen;
                ASSERT_NEAR (r.momentaryOut - r.momentaryIn, halfDb, 1e-9);
                ASSERT_GE (r.seconds, 0.4);
            }
            else
                ASSERT_EQ (r.momentaryIn, -120.0);
            if (r.shortTermValid)
            {
                ASSERT_NEAR (r.shortTermOut - r.shortTermIn, halfDb, 1e-9);
            }
            if (r.integratedValid)
                ASSERT_NEAR (r.integratedOut - r.integratedIn, halfDb, 1e-9);
            else
                ASSERT_EQ (r.integratedIn, -120.0);
        }
    };
    std::thread secondReader (check);
    check();
    secondReader.join();
    restarter.join();
    audio.join();

    EXPECT_GT (validSeen.load(), 0);
    const Reading last = meter.read();
    EXPECT_NEAR (last.seconds, (kBlocks - kResetBlock) * 480.0 / kRate, 1e-9);
    EXPECT_TRUE (last.integratedValid);
    EXPECT_NEAR (last.integratedOut - last.integratedIn, halfDb, 1e-9);
}

} // namespace
