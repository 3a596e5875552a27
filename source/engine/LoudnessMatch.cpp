#include "engine/LoudnessMatch.h"

#include "engine/LoudnessFeed.h"
#include "engine/Pi.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace qlx
{
namespace
{
constexpr double kSilentLufs = -120.0;

// The audio side must never take a lock, not even one hidden in an atomic.
static_assert (std::atomic<double>::is_always_lock_free && std::atomic<std::uint64_t>::is_always_lock_free &&
                   std::atomic<std::int32_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
               "loudness hand-over needs lock-free atomics");

// Slice boundaries spread evenly over a bucket, so slices differ by at most a
// sample when the bucket length is not a multiple of the slice count.
template <std::size_t N>
void placeSliceEnds (std::array<std::int32_t, N>& ends, std::int32_t bucketLength) noexcept
{
    for (std::size_t j = 0; j < N; ++j)
        ends[j] =
            static_cast<std::int32_t> ((static_cast<std::int64_t> (bucketLength) * static_cast<std::int64_t> (j + 1)) /
                                       static_cast<std::int64_t> (N));
}

void addInto (LoudnessMatch::Bucket& sum, const LoudnessMatch::Bucket& part) noexcept
{
    sum.input += part.input;
    sum.output += part.output;
    sum.samples += part.samples;
}

struct GateResult
{
    bool found = false;
    double input = kSilentLufs;
    double output = kSilentLufs;
};

// Mean squares of one bucket, as the gate reads them.
struct BucketMeans
{
    double input = 0.0;
    double output = 0.0;
};

// lufs (meanSquare) < level, decided on the mean square itself. The
// logarithm is taken only where rounding could tip the comparison, so each
// window is decided exactly as lufs () would decide it, without a logarithm
// per window (which was most of a read's cost after an hour).
class LevelFloor
{
public:
    explicit LevelFloor (double lufsLevel) noexcept : level (lufsLevel)
    {
        const double meanSquare = std::pow (10.0, (lufsLevel + 0.691) / 10.0);
        surelyBelow = meanSquare * (1.0 - 1e-9);
        surelyAbove = meanSquare * (1.0 + 1e-9);
    }

    bool below (double meanSquare) const noexcept
    {
        if (meanSquare < surelyBelow && meanSquare > 1e-20)
            return true;
        if (meanSquare > surelyAbove && std::isfinite (meanSquare))
            return false;
        return LoudnessMatch::lufs (meanSquare) < level;
    }

private:
    double level;
    double surelyBelow = 0.0;
    double surelyAbove = 0.0;
};

// One pass of the EBU R 128 gate over buckets in time order: 400 ms windows
// stepping by one bucket, each counted for both sides or for neither. The
// buckets are of equal length, so a window's mean square is the mean of its
// four buckets' and the gated mean the mean of the windows'.
template <typename BucketAt>
GateResult gate (std::uint64_t count, BucketAt bucketAt, bool relative, double inputThreshold,
                 double outputThreshold) noexcept
{
    GateResult result;
    if (count < 4)
        return result;

    const LevelFloor absoluteFloor (-70.0);
    const LevelFloor inputFloor (inputThreshold);
    const LevelFloor outputFloor (outputThreshold);
    double totalIn = 0.0;
    double totalOut = 0.0;
    double windows = 0.0;
    for (std::uint64_t start = 0; start + 4 <= count; ++start)
    {
        // Summed afresh for each window rather than slid: subtracting a loud
        // bucket from a running sum would leave rounding residue behind it.
        double in = 0.0;
        double out = 0.0;
        for (std::uint64_t i = start; i < start + 4; ++i)
        {
            const BucketMeans b = bucketAt (i);
            in += b.input;
            out += b.output;
        }
        in *= 0.25;
        out *= 0.25;

        if (! std::isfinite (out) || ! (out > 1e-20))
            continue;
        if (absoluteFloor.below (in) || absoluteFloor.below (out))
            continue;
        if (relative && (outputFloor.below (out) || inputFloor.below (in)))
            continue;

        totalIn += in;
        totalOut += out;
        windows += 1.0;
    }

    if (windows == 0.0)
        return result;
    result.found = true;
    result.input = LoudnessMatch::lufs (totalIn / windows);
    result.output = LoudnessMatch::lufs (totalOut / windows);
    return result;
}
} // namespace

LoudnessMatch::LoudnessMatch() : shared (std::make_unique<LoudnessShared>())
{
    placeSliceEnds (sliceEnds, bucketLength);
}

LoudnessMatch::~LoudnessMatch() = default;

void LoudnessMatch::prepare (double sampleRate)
{
    rate = std::isfinite (sampleRate) && sampleRate > 1000.0 ? sampleRate : 48000.0;
    const double length = std::round (0.1 * rate);
    bucketLength = static_cast<std::int32_t> (
        std::clamp (length, 1.0, static_cast<double> (std::numeric_limits<std::int32_t>::max()) / 2.0));
    placeSliceEnds (sliceEnds, bucketLength);
    design();
    {
        std::lock_guard<std::mutex> lock (shared->readerLock);
        if (shared->history == nullptr)
        {
            // Default-initialised, not value-initialised as make_unique would: an
            // untouched page of the hour's history costs no memory.
            // NOLINTNEXTLINE(modernize-make-unique)
            shared->history.reset (new LoudnessShared::HistorySlot[LoudnessShared::kHistorySlots]);
        }
    }
    reset();
}

void LoudnessMatch::design() noexcept
{
    const double fs = rate;

    // BS.1770 pre-filter: the head's high-frequency shelf.
    {
        const double f = std::min (0.45 * fs, 1681.974450955533);
        const double k = std::tan (kPi * f / fs);
        const double vh = 1.5848647011308556;
        const double vb = 1.2587209302325617;
        const double q = 0.7071752369554196;
        const double a0 = 1.0 + k / q + k * k;
        Biquad& proto = weighting[0];
        proto.b0 = (vh + vb * k / q + k * k) / a0;
        proto.b1 = 2.0 * (k * k - vh) / a0;
        proto.b2 = (vh - vb * k / q + k * k) / a0;
        proto.a1 = 2.0 * (k * k - 1.0) / a0;
        proto.a2 = (1.0 - k / q + k * k) / a0;
    }

    // RLB high-pass. Its numerator is normalised by a0 as well (about -0.04 dB
    // against the standard's (1, -2, 1)); input and output share it, so the
    // correction is unaffected.
    {
        const double f = std::min (0.45 * fs, 38.13547087602444);
        const double k = std::tan (kPi * f / fs);
        const double q = 0.5003270373238773;
        const double a0 = 1.0 + k / q + k * k;
        Biquad& proto = weighting[1];
        proto.b0 = 1.0 / a0;
        proto.b1 = -2.0 / a0;
        proto.b2 = 1.0 / a0;
        proto.a1 = 2.0 * (k * k - 1.0) / a0;
        proto.a2 = (1.0 - k / q + k * k) / a0;
    }

    for (std::size_t i = 2; i < weighting.size(); ++i)
    {
        const Biquad& proto = weighting[i % 2];
        weighting[i].b0 = proto.b0;
        weighting[i].b1 = proto.b1;
        weighting[i].b2 = proto.b2;
        weighting[i].a1 = proto.a1;
        weighting[i].a2 = proto.a2;
    }
}

void LoudnessMatch::reset() noexcept
{
    const std::uint64_t generation = requestedGeneration.fetch_add (1) + 1;
    resetAudioState (generation);
    publish();
}

void LoudnessMatch::requestRestart() noexcept
{
    requestedGeneration.fetch_add (1);
}

void LoudnessMatch::applyRestartIfNeeded() noexcept
{
    const std::uint64_t requested = requestedGeneration.load (std::memory_order_acquire);
    if (requested != appliedGeneration)
        resetAudioState (requested);
}

void LoudnessMatch::resetAudioState (std::uint64_t generation) noexcept
{
    capturedSamples = 0;
    capturedBuckets = 0;
    filling = {};
    fillingSlice = {};
    sliceIndex = 0;
    recent.fill (Bucket{});
    recentNext = 0;
    recentCount = 0;
    // The count goes first so that a reader who sees the new generation
    // cannot pair it with the old count.
    shared->historyCount.store (0, std::memory_order_relaxed);
    shared->historyStarted.store (0, std::memory_order_relaxed);
    shared->historyGeneration.store (generation, std::memory_order_release);
    for (auto& section : weighting)
        section.clearState();
    appliedGeneration = generation;
}

double LoudnessMatch::shape (Biquad& shelf, Biquad& highPass, double sample) noexcept
{
    const double x = std::isfinite (sample) ? std::clamp (sample, -1.0e6, 1.0e6) : 0.0;
    const double y = highPass.process (shelf.process (x));
    if (std::isfinite (y))
        return y;
    shelf.clearState();
    highPass.clearState();
    return 0.0;
}

void LoudnessMatch::push (double inputLeft, double inputRight, double outputLeft, double outputRight) noexcept
{
    applyRestartIfNeeded();

    const double kil = shape (weighting[0], weighting[1], inputLeft);
    const double kir = shape (weighting[2], weighting[3], inputRight);
    const double kol = shape (weighting[4], weighting[5], outputLeft);
    const double kor = shape (weighting[6], weighting[7], outputRight);

    const Bucket instant{ kil * kil + kir * kir, kol * kol + kor * kor, 1 };
    addInto (filling, instant);
    addInto (fillingSlice, instant);
    capturedSamples += 1;
    closeSliceIfFull();
}

void LoudnessMatch::closeSliceIfFull() noexcept
{
    if (filling.samples < sliceEnds[sliceIndex])
        return;

    recent[recentNext] = fillingSlice;
    recentNext = (recentNext + 1) % kRecentSlices;
    recentCount = std::min (recentCount + 1, kRecentSlices);
    fillingSlice = {};
    sliceIndex += 1;

    if (filling.samples >= bucketLength)
    {
        publishHistory (filling);
        filling = {};
        sliceIndex = 0;
    }
}

void LoudnessMatch::pushFrames (const double* input, const double* output, std::int32_t count) noexcept
{
    applyRestartIfNeeded();
    feeddetail::NoVisit none;
    feed<false, false> ([input] (std::int32_t i) { return loadPair (input + 2 * i); }, input, output, count, none);
}

void LoudnessMatch::pushUnprocessed (const double* input, std::int32_t count) noexcept
{
    feeddetail::NoVisit none;
    feedUnprocessed<false> ([input] (std::int32_t i) { return loadPair (input + 2 * i); }, count, none);
}

void LoudnessMatch::pushUnprocessed (const float* left, const float* right, std::int32_t count) noexcept
{
    pushChannels<false> (left, right, count, feeddetail::NoVisit{});
}

void LoudnessMatch::pushUnprocessed (const double* left, const double* right, std::int32_t count) noexcept
{
    pushChannels<false> (left, right, count, feeddetail::NoVisit{});
}

void LoudnessMatch::pushUnprocessedFinite (const float* left, const float* right, std::int32_t count) noexcept
{
    pushChannels<true> (left, right, count, feeddetail::NoVisit{});
}

void LoudnessMatch::pushUnprocessedFinite (const double* left, const double* right, std::int32_t count) noexcept
{
    pushChannels<true> (left, right, count, feeddetail::NoVisit{});
}

void LoudnessMatch::pushUnprocessedFinite (const float* left, const float* right, std::int32_t count,
                                           wide::UnchangedTally& tally) noexcept
{
    pushChannels<true> (left, right, count, feeddetail::TallyVisit{ &tally });
}

void LoudnessMatch::pushUnprocessedFinite (const double* left, const double* right, std::int32_t count,
                                           wide::UnchangedTally& tally) noexcept
{
    pushChannels<true> (left, right, count, feeddetail::TallyVisit{ &tally });
}

void LoudnessMatch::windowMeans (std::array<WindowMean, 2>& means) const noexcept
{
    static constexpr std::array<double, 2> kSeconds{ 0.4, 3.0 };

    // The sums run from the slice being filled back through the completed
    // slices, newest first; the longer window goes on where the shorter one
    // stopped, so both come from one walk.
    DoublePair sum = pairOf (fillingSlice.input, fillingSlice.output);
    std::int64_t count = fillingSlice.samples;
    std::size_t taken = 0;
    std::size_t index = recentNext == 0 ? kRecentSlices - 1 : recentNext - 1; // newest slice not yet taken
    for (std::size_t w = 0; w < means.size(); ++w)
    {
        const auto wanted = static_cast<std::int64_t> (std::max (1.0, std::round (kSeconds[w] * rate)));
        DoublePair windowSum = sum;
        std::int64_t windowCount = count;
        while (taken < recentCount && windowCount < wanted)
        {
            const Bucket& b = recent[index];
            const std::int64_t missing = wanted - windowCount;
            if (missing < b.samples)
            {
                // The window starts inside this slice: a share of it, and the
                // whole slice stays for the longer window.
                const double share = static_cast<double> (missing) / static_cast<double> (b.samples);
                windowSum = windowSum + pairOf (b.input, b.output) * splat (share);
                windowCount = wanted;
                break;
            }
            sum = sum + pairOf (b.input, b.output);
            count += b.samples;
            windowSum = sum;
            windowCount = count;
            ++taken;
            index = index == 0 ? kRecentSlices - 1 : index - 1;
        }

        means[w].valid = windowCount >= wanted;
        if (means[w].valid)
        {
            means[w].input = firstOf (windowSum) / static_cast<double> (windowCount);
            means[w].output = secondOf (windowSum) / static_cast<double> (windowCount);
        }
    }
}

void LoudnessMatch::publishHistory (const Bucket& bucket) noexcept
{
    const std::uint64_t number = capturedBuckets + 1;
    capturedBuckets = number;
    LoudnessShared& s = *shared;
    if (s.history == nullptr || bucket.samples <= 0)
        return;

    // The bucket's number goes out before its data and the count after it.
    // The data are stored with release and loaded with acquire, so a reader
    // that catches a value of a later bucket in a slot also sees that later
    // bucket's number when it looks at historyStarted afterwards, and knows
    // the slot was overwritten; this needs no fences, which the race checker
    // cannot follow.
    const double samples = static_cast<double> (bucket.samples);
    LoudnessShared::HistorySlot& slot = s.history[(number - 1) % LoudnessShared::kHistorySlots];
    s.historyStarted.store (number);
    slot.input.store (static_cast<float> (bucket.input / samples), std::memory_order_release);
    slot.output.store (static_cast<float> (bucket.output / samples), std::memory_order_release);
    s.historyCount.store (number, std::memory_order_release);
}

void LoudnessMatch::publish() noexcept
{
    applyRestartIfNeeded();

    Reading reading;
    reading.seconds = static_cast<double> (capturedSamples) / rate;

    std::array<WindowMean, 2> means{};
    windowMeans (means);
    if (means[0].valid)
    {
        reading.momentaryValid = true;
        reading.momentaryIn = lufs (means[0].input);
        reading.momentaryOut = lufs (means[0].output);
    }
    if (means[1].valid)
    {
        reading.shortTermValid = true;
        reading.shortTermIn = lufs (means[1].input);
        reading.shortTermOut = lufs (means[1].output);
    }
    publishReading (reading);
}

void LoudnessMatch::publishReading (const Reading& reading) noexcept
{
    LoudnessShared& s = *shared;
    // Only this thread writes the counter, so a plain increment suffices;
    // odd tells readers to wait. Release stores pair with the readers'
    // acquire loads as in publishHistory.
    const std::uint64_t sequence = s.readingSequence.load (std::memory_order_relaxed);
    s.readingSequence.store (sequence + 1);
    s.readingGeneration.store (appliedGeneration, std::memory_order_release);
    s.readingSeconds.store (reading.seconds, std::memory_order_release);
    s.momentaryValid.store (reading.momentaryValid, std::memory_order_release);
    s.shortTermValid.store (reading.shortTermValid, std::memory_order_release);
    s.momentaryIn.store (reading.momentaryIn, std::memory_order_release);
    s.momentaryOut.store (reading.momentaryOut, std::memory_order_release);
    s.shortTermIn.store (reading.shortTermIn, std::memory_order_release);
    s.shortTermOut.store (reading.shortTermOut, std::memory_order_release);
    s.readingSequence.store (sequence + 2, std::memory_order_release);
}

LoudnessMatch::Reading LoudnessMatch::read() const
{
    LoudnessShared& s = *shared;
    std::lock_guard<std::mutex> lock (s.readerLock);

    const std::uint64_t generation = requestedGeneration.load (std::memory_order_acquire);
    if (generation != s.readerGeneration)
    {
        s.lastComputed = 0;
        s.integratedValid = false;
        s.integratedIn = kSilentLufs;
        s.integratedOut = kSilentLufs;
        s.readerGeneration = generation;
    }

    if (s.historyGeneration.load (std::memory_order_acquire) == generation)
        recomputeIntegrated();

    Reading result = readPublished (generation);
    // A restart requested meanwhile may already have reached the audio side;
    // nothing read in this call can be trusted to belong to one generation.
    if (requestedGeneration.load (std::memory_order_acquire) != generation)
        return Reading{};

    result.integratedValid = s.integratedValid;
    result.integratedIn = s.integratedIn;
    result.integratedOut = s.integratedOut;
    return result;
}

LoudnessMatch::Reading LoudnessMatch::readPublished (std::uint64_t generation) const noexcept
{
    const LoudnessShared& s = *shared;
    Reading copy;
    std::uint64_t copiedGeneration = 0;
    for (;;)
    {
        const std::uint64_t before = s.readingSequence.load (std::memory_order_acquire);
        if ((before & 1u) != 0)
        {
            std::this_thread::yield();
            continue;
        }
        copiedGeneration = s.readingGeneration.load (std::memory_order_acquire);
        copy.seconds = s.readingSeconds.load (std::memory_order_acquire);
        copy.momentaryValid = s.momentaryValid.load (std::memory_order_acquire);
        copy.shortTermValid = s.shortTermValid.load (std::memory_order_acquire);
        copy.momentaryIn = s.momentaryIn.load (std::memory_order_acquire);
        copy.momentaryOut = s.momentaryOut.load (std::memory_order_acquire);
        copy.shortTermIn = s.shortTermIn.load (std::memory_order_acquire);
        copy.shortTermOut = s.shortTermOut.load (std::memory_order_acquire);
        if (s.readingSequence.load (std::memory_order_relaxed) == before)
            break;
    }
    return copiedGeneration == generation ? copy : Reading{};
}

std::uint64_t LoudnessMatch::integratedThrough() const
{
    std::lock_guard<std::mutex> lock (shared->readerLock);
    return shared->lastComputed;
}

void LoudnessMatch::recomputeIntegrated() const noexcept
{
    LoudnessShared& s = *shared;
    if (s.history == nullptr)
        return;
    constexpr std::uint64_t window = LoudnessShared::kHistoryBuckets;
    constexpr std::uint64_t slots = LoudnessShared::kHistorySlots;

    std::uint64_t last = s.historyCount.load (std::memory_order_acquire);
    if (last == s.lastComputed)
        return;

    // The newest hour, gated twice, where the audio side writes ahead into
    // the margin beyond it. Only a reader held up for the whole margin finds
    // its oldest slots overwritten; it then gates a newer hour. The attempts
    // are bounded so that a reader never spins on a stalled check, and each
    // one ends on a bucket completed after the call began.
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const std::uint64_t first = last > window ? last - window + 1 : 1;
        const std::uint64_t count = last + 1 - first;
        const auto bucketAt = [&s, first] (std::uint64_t i)
        {
            const auto& slot = s.history[(first + i - 1) % slots];
            return BucketMeans{ slot.input.load (std::memory_order_acquire),
                                slot.output.load (std::memory_order_acquire) };
        };

        GateResult absolute;
        GateResult relative;
        if (count >= 30)
        {
            absolute = gate (count, bucketAt, false, 0.0, 0.0);
            if (absolute.found)
                relative = gate (count, bucketAt, true, absolute.input - 10.0, absolute.output - 10.0);
        }

        if (s.historyStarted.load (std::memory_order_acquire) >= first + slots)
        {
            last = s.historyCount.load (std::memory_order_acquire);
            continue;
        }

        s.lastComputed = last;
        s.integratedValid = relative.found;
        s.integratedIn = relative.found ? relative.input : kSilentLufs;
        s.integratedOut = relative.found ? relative.output : kSilentLufs;
        return;
    }
}

double LoudnessMatch::lufs (double meanSquare) noexcept
{
    if (! std::isfinite (meanSquare) || ! (meanSquare > 1e-20))
        return kSilentLufs;
    return -0.691 + 10.0 * std::log10 (meanSquare);
}

LoudnessMatch::Measurement LoudnessMatch::measurementFor (const Reading& reading, GainMatchMode mode) noexcept
{
    switch (mode)
    {
        case GainMatchMode::momentary:
            return { reading.momentaryValid, reading.momentaryIn, reading.momentaryOut };
        case GainMatchMode::shortTerm:
            return { reading.shortTermValid, reading.shortTermIn, reading.shortTermOut };
        case GainMatchMode::integrated:
            break;
    }
    return { reading.integratedValid, reading.integratedIn, reading.integratedOut };
}

double LoudnessMatch::correctionFor (const Reading& reading, GainMatchMode mode) noexcept
{
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

    const auto [valid, in, out] = measurementFor (reading, mode);
    if (! valid || ! std::isfinite (in) || ! std::isfinite (out) || in < -70.0 || out < -70.0)
        return kNone;
    return std::clamp (in - out, -20.0, 20.0);
}

} // namespace qlx
