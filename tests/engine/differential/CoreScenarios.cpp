// Prints one digest per generated scenario of everything a ParallelCore gives
// back: the processed samples, the meters and the loudness readings, for
// 32-bit and 64-bit buffers. The program is built twice, once on the paired
// SSE2 path and once on the plain path (DOVRANE_PAIR_SSE2=0), and the test
// engine.simd_matches_plain requires the two to print the same digests: the
// paired path promises the plain IEEE result of each value, bit for bit.
//
// On the paired build, a path name (sse2 or avx2) forces that vector path;
// the program exits with 2 when this processor cannot run it.
//
// Usage: dovrane_core_scenarios [COUNT] [PATH] (default 120, the widest path)
#include "engine/LoudnessMatch.h"
#include "engine/ParallelCore.h"
#include "engine/VectorPath.h"

#include <cfloat>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace qlx;

namespace
{
// FNV-1a over raw bytes: any bit that differs changes the digest.
struct Digest
{
    std::uint64_t value = 1469598103934665603ull;

    // The result depends on byte order as well as content, and the product wraps modulo 2^64. A
    // size of zero leaves the digest as it was.
    void addBytes (const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*> (data);
        for (std::size_t i = 0; i < size; ++i)
            value = (value ^ bytes[i]) * 1099511628211ull;
    }

    // Takes the object's memory as it lies, so +0 and -0 count as different, as do NaNs with
    // different bits.
    template <typename T>
    void add (const T& item)
    {
        addBytes (&item, sizeof (item));
    }
};

using Random = std::mt19937_64;

// Draws from low up to but not including high. The standard leaves the distribution's algorithm to
// the library, so digests compare only between builds that use the same one.
double uniform (Random& random, double low, double high)
{
    return std::uniform_real_distribution<double> (low, high) (random);
}

// The draw stays below 1, so a probability of 1 always holds and 0 never does.
bool chance (Random& random, double probability)
{
    return uniform (random, 0.0, 1.0) < probability;
}

// Gives 0 to count - 1; count must be at least 1.
int pick (Random& random, int count)
{
    return (int) std::uniform_int_distribution<int> (0, count - 1) (random);
}

// A setting anywhere in the parameters' ranges, with stages left off now and
// then so that the engage/release paths run too. Each stage is off on its own
// often enough, but all of them at once seldom, so a fifth of the draws is the
// neutral setting itself (optionally with monitoring or a correction): the
// pass-through paths and their meters need whole stretches of it.
Controls randomControls (Random& random)
{
    Controls c;
    if (chance (random, 0.2))
    {
        c.bypass = chance (random, 0.1);
        c.monitorMode = static_cast<qlx::MonitorMode> (chance (random, 0.7) ? 0 : pick (random, 4));
        c.gainMatchDb = chance (random, 0.7) ? 0.0 : uniform (random, -20.0, 20.0);
        return c;
    }
    const double lowest[] = { 20.0, 300.0, 200.0, 800.0 };
    const double highest[] = { 200.0, 2000.0, 5000.0, 22000.0 };
    for (int b = 0; b < 4; ++b)
    {
        auto& band = c.bands[(std::size_t) b];
        band.amount = chance (random, 0.3) ? 0.0 : uniform (random, 0.0, 1.0);
        band.boost = b == 1 || chance (random, 0.5);
        band.freqHz = lowest[b] * std::pow (highest[b] / lowest[b], uniform (random, 0.0, 1.0));
        band.bandwidth = uniform (random, 0.3, b == 2 ? 2.0 : 1.0);
        band.msPct = chance (random, 0.3) ? 0.0 : uniform (random, -100.0, 100.0);
        band.offsetOct = chance (random, 0.5) ? 0.0 : uniform (random, -2.0, 2.0);
    }
    c.bypass = chance (random, 0.05);
    c.inputGainDb = chance (random, 0.5) ? 0.0 : uniform (random, -24.0, 12.0);
    c.transformerPct = chance (random, 0.5) ? 0.0 : uniform (random, 0.0, 100.0);
    c.hpfPosition = chance (random, 0.5) ? 0.0 : uniform (random, 0.0, 1.0);
    c.hpfSteep = chance (random, 0.5);
    c.lpfPosition = chance (random, 0.5) ? 1.0 : uniform (random, 0.0, 1.0);
    c.lpfSteep = chance (random, 0.5);
    c.driveAmountPct = chance (random, 0.4) ? 0.0 : uniform (random, 0.0, 100.0);
    c.driveFocusPct = uniform (random, -100.0, 100.0);
    c.tiltDb = chance (random, 0.5) ? 0.0 : uniform (random, -6.0, 6.0);
    c.outputGainDb = chance (random, 0.5) ? 0.0 : uniform (random, -24.0, 12.0);
    c.variationChannel = 1 + pick (random, 20);
    c.variationAmountPct = chance (random, 0.4) ? 0.0 : uniform (random, 0.0, 100.0);
    c.variationAnalog = chance (random, 0.5);
    c.monoPosition = chance (random, 0.5) ? 0.0 : uniform (random, 0.0, 1.0);
    c.widthPct = chance (random, 0.5) ? 0.0 : uniform (random, -100.0, 100.0);
    c.monitorMode = static_cast<qlx::MonitorMode> (chance (random, 0.7) ? 0 : pick (random, 4));
    c.gainMatchDb = chance (random, 0.7) ? 0.0 : uniform (random, -20.0, 20.0);
    return c;
}

// The next block's setting: mostly small moves of a few values (glides),
// sometimes a flip of a switch, sometimes a whole new setting.
Controls nextControls (const Controls& c, Random& random)
{
    if (chance (random, 0.1))
        return randomControls (random);
    Controls next = c;
    const Controls other = randomControls (random);
    switch (pick (random, 8))
    {
        case 0:
            next.bypass = ! next.bypass;
            break;
        case 1:
            next.monitorMode = static_cast<qlx::MonitorMode> (pick (random, 4));
            break;
        case 2:
            next.bands[(std::size_t) pick (random, 4)] = other.bands[(std::size_t) pick (random, 4)];
            break;
        case 3:
            next.hpfSteep = ! next.hpfSteep;
            next.lpfSteep = other.lpfSteep;
            break;
        case 4:
            next.bands[2].boost = ! next.bands[2].boost;
            break;
        case 5:
            next.driveAmountPct = other.driveAmountPct;
            next.tiltDb = other.tiltDb;
            break;
        case 6:
            next.hpfPosition = other.hpfPosition;
            next.monoPosition = other.monoPosition;
            break;
        default:
            break; // unchanged: the glides run on
    }
    for (auto& band : next.bands)
        band.freqHz *= std::pow (2.0, uniform (random, -0.05, 0.05));
    return next;
}

template <typename Sample>
Sample specialValue (Random& random)
{
    // The limits follow the sample type, while 1e30 and FLT_MAX are finite in both; the square of
    // 1e30 overflows a float but not a double.
    const Sample values[] = { std::numeric_limits<Sample>::quiet_NaN(),
                              std::numeric_limits<Sample>::infinity(),
                              -std::numeric_limits<Sample>::infinity(),
                              std::numeric_limits<Sample>::denorm_min(),
                              (Sample) 1.0e30,
                              (Sample) -1.0e30,
                              (Sample) FLT_MAX,
                              (Sample) 0 };
    return values[pick (random, (int) std::size (values))];
}

// Writes only the first count entries, so both vectors must be at least that long.
template <typename Sample>
void fillInput (std::vector<Sample>& left, std::vector<Sample>& right, int count, Random& random)
{
    // One block in ten is silent; the others peak between 0.0001 and about 3.16, so some go well
    // above full scale.
    const double level = chance (random, 0.1) ? 0.0 : std::pow (10.0, uniform (random, -4.0, 0.5));
    for (int i = 0; i < count; ++i)
    {
        left[(std::size_t) i] = (Sample) (level * uniform (random, -1.0, 1.0));
        right[(std::size_t) i] = (Sample) (level * uniform (random, -1.0, 1.0));
        // About one sample in 500 per channel, or some four in a block of 2048, and silent blocks
        // get them too.
        if (chance (random, 0.002))
            left[(std::size_t) i] = specialValue<Sample> (random);
        if (chance (random, 0.002))
            right[(std::size_t) i] = specialValue<Sample> (random);
    }
}

int blockSize (Random& random)
{
    // Empty and very short blocks, odd counts that leave a sample without a partner, and the sizes
    // on either side of 64.
    const int sizes[] = { 0, 1, 2, 3, 63, 64, 65, 441 };
    return chance (random, 0.6) ? sizes[pick (random, (int) std::size (sizes))] : 1 + pick (random, 2048);
}

// Added field by field, so padding between the fields, whose bytes are unspecified, stays out of
// the digest.
void addReading (Digest& digest, const qlx::LoudnessMatch::Reading& r)
{
    digest.add (r.seconds);
    digest.add (r.momentaryValid);
    digest.add (r.shortTermValid);
    digest.add (r.integratedValid);
    for (double v : { r.momentaryIn, r.momentaryOut, r.shortTermIn, r.shortTermOut, r.integratedIn, r.integratedOut })
        digest.add (v);
}

template <typename Sample>
void feedMeter (qlx::LoudnessMatch& meter, const std::vector<Sample>& inLeft, const std::vector<Sample>& inRight,
                const std::vector<Sample>& outLeft, const std::vector<Sample>& outRight, int count)
{
    std::vector<double> input, output;
    for (int i = 0; i < count; ++i)
    {
        const auto k = (std::size_t) i;
        input.insert (input.end(), { (double) inLeft[k], (double) inRight[k] });
        output.insert (output.end(), { (double) outLeft[k], (double) outRight[k] });
    }
    meter.pushFrames (input.data(), output.data(), count);
    meter.publish();
}

template <typename Sample>
std::uint64_t runScenario (std::uint64_t seed)
{
    Random random (seed);
    const double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    const double rate = rates[pick (random, (int) std::size (rates))];
    constexpr int kMaxBlock = 2048;

    ParallelCore core;
    ParallelCore other; // the outgoing side of hand-overs
    core.prepare (rate, kMaxBlock);
    other.prepare (rate, kMaxBlock);
    Controls controls = randomControls (random);
    if (chance (random, 0.5))
        core.snap (controls);

    std::vector<Sample> left (kMaxBlock), right (kMaxBlock), heldLeft (kMaxBlock), heldRight (kMaxBlock);
    // The loudness comparison runs beside the core at its rate, on each
    // block's input and output, so that its paired path is compared too.
    qlx::LoudnessMatch meter;
    meter.prepare (rate);
    Digest digest;
    bool handingOver = false;
    for (int block = 0; block < 80; ++block)
    {
        switch (pick (random, 40))
        {
            case 0:
                core.reset();
                break;
            case 1:
                core.resetProcessing();
                break;
            case 2:
                core.snap (controls);
                break;
            case 3: // a hand-over: the old sound goes on in the other core
                other.snap (controls);
                core.exchangeProcessing (other);
                core.resetProcessing();
                handingOver = true;
                break;
            default:
                break;
        }
        controls = nextControls (controls, random);

        const int count = blockSize (random);
        fillInput (left, right, count, random);
        std::copy (left.begin(), left.begin() + count, heldLeft.begin());
        std::copy (right.begin(), right.begin() + count, heldRight.begin());
        core.process (left.data(), right.data(), count, controls);
        feedMeter (meter, heldLeft, heldRight, left, right, count);
        digest.addBytes (left.data(), sizeof (Sample) * (std::size_t) count);
        digest.addBytes (right.data(), sizeof (Sample) * (std::size_t) count);
        digest.add (core.meters);
        if (handingOver)
        {
            other.processHeld (heldLeft.data(), heldRight.data(), count);
            digest.addBytes (heldLeft.data(), sizeof (Sample) * (std::size_t) count);
            digest.addBytes (heldRight.data(), sizeof (Sample) * (std::size_t) count);
            handingOver = chance (random, 0.8);
        }
        if (block % 10 == 9)
            addReading (digest, meter.read());
    }
    addReading (digest, meter.read());
    return digest.value;
}
} // namespace

int main (int argc, char** argv)
{
    const long count = argc > 1 ? std::strtol (argv[1], nullptr, 10) : 120;
    if (argc > 2)
    {
        const std::string name = argv[2];
        const qlx::VectorPath path = name == "avx2" ? qlx::VectorPath::avx2 : qlx::VectorPath::sse2;
        if ((name != "avx2" && name != "sse2") || ! qlx::useVectorPath (path))
            return 2;
    }
    for (long i = 0; i < count; ++i)
        std::printf ("scenario %ld float %016" PRIx64 " double %016" PRIx64 "\n", i,
                     runScenario<float> ((std::uint64_t) i), runScenario<double> ((std::uint64_t) i));
    return 0;
}
