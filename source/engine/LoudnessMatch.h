#pragma once

#include "engine/Biquad.h"
#include "engine/Choices.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace qlx
{

struct LoudnessShared;
namespace wide
{
struct UnchangedTally;
}

// Loudness of a dry input and of its processed output, side by side (ITU-R
// BS.1770 K-weighting, EBU R 128 gating), so that gain match can make the
// output as loud as the input. The processor measures once, at the host's
// rate, at the edge of its renderers.
//
// The audio thread feeds it with push() and publish() and never waits: it
// writes a history of 100 ms buckets and a sequence-locked reading. Readers
// (message thread) call read(), which gates the history for the integrated
// values under a mutex that only readers take.
class LoudnessMatch
{
public:
    // Sums of one 100 ms stretch (or of the stretch being filled).
    struct Bucket
    {
        double input = 0.0;  // sum of kL^2 + kR^2 of the K-weighted dry input
        double output = 0.0; // the same for the K-weighted processed output
        std::int32_t samples = 0;
    };

    // One complete reading for the message thread. A value whose flag is
    // false is -120.
    struct Reading
    {
        double seconds = 0.0; // audio captured since the last restart
        bool momentaryValid = false;
        bool shortTermValid = false;
        bool integratedValid = false;
        double momentaryIn = -120.0;
        double momentaryOut = -120.0;
        double shortTermIn = -120.0;
        double shortTermOut = -120.0;
        double integratedIn = -120.0;
        double integratedOut = -120.0;
    };

    // One measurement of a reading: whether it has enough audio, and the
    // input and output loudness in LUFS.
    struct Measurement
    {
        bool valid = false;
        double in = -120.0;
        double out = -120.0;
    };

    // The measurement a gain-match mode compares.
    static Measurement measurementFor (const Reading& reading, GainMatchMode mode) noexcept;

    LoudnessMatch();
    ~LoudnessMatch();
    LoudnessMatch (const LoudnessMatch&) = delete;
    LoudnessMatch& operator= (const LoudnessMatch&) = delete;

    // Not while processing: sets the rate (48 kHz for anything not above
    // 1 kHz), designs the weighting, restarts and publishes. Makes room for
    // an hour of history.
    void prepare (double sampleRate);

    // Audio thread, or while the host is not processing: restarts at once.
    void reset() noexcept;

    // Any thread: asks the audio side to restart at its next push or publish.
    void requestRestart() noexcept;

    // Audio thread: one sample instant of dry input and processed output.
    void push (double inputLeft, double inputRight, double outputLeft, double outputRight) noexcept;

    // Audio thread: count sample instants at once, each array holding pairs
    // (left, right, left, right, ...). The same sums as count calls of push.
    void pushFrames (const double* input, const double* output, std::int32_t count) noexcept;

    // The same when the output equals the input bit for bit, from pairs or
    // from the two channels. While the output's weighting is in the same
    // state as the input's, the input's weighting serves both.
    void pushUnprocessed (const double* input, std::int32_t count) noexcept;
    void pushUnprocessed (const float* left, const float* right, std::int32_t count) noexcept;
    void pushUnprocessed (const double* left, const double* right, std::int32_t count) noexcept;

    // The same for channels whose samples the caller knows to be finite,
    // without the clean-up of each sample.
    void pushUnprocessedFinite (const float* left, const float* right, std::int32_t count) noexcept;
    void pushUnprocessedFinite (const double* left, const double* right, std::int32_t count) noexcept;

    // pushUnprocessedFinite that also tallies the frames' meters, for a
    // caller whose frames pass unchanged (ParallelCore::finishDeferredMeters).
    void pushUnprocessedFinite (const float* left, const float* right, std::int32_t count,
                                wide::UnchangedTally& tally) noexcept;
    void pushUnprocessedFinite (const double* left, const double* right, std::int32_t count,
                                wide::UnchangedTally& tally) noexcept;

    // Audio thread, once per block: publishes momentary and short-term values.
    void publish() noexcept;

    // Message thread: the current reading including the integrated values.
    // Those include every bucket completed before the call began.
    Reading read() const;

    // Message thread: the number of the newest 100 ms bucket that the last
    // read's integrated values include, counted from 1 since the restart
    // (0 when none did).
    std::uint64_t integratedThrough() const;

    // The rate the meter measures at, as prepare settled it.
    double sampleRate() const noexcept { return rate; }

    // -0.691 + 10 log10 (meanSquare), or -120 for anything not above 1e-20.
    static double lufs (double meanSquare) noexcept;

    // One sample through a K-weighting pair (shelf, then high-pass), with the
    // input cleaned up and a filter that went non-finite cleared.
    static double shape (Biquad& shelf, Biquad& highPass, double sample) noexcept;

    // Gain-match correction in dB for a reading, from the mode's values. NaN
    // when the reading cannot give one.
    static double correctionFor (const Reading& reading, GainMatchMode mode) noexcept;

private:
    // The momentary and short-term windows end at the last sample of a block,
    // which rarely falls on a bucket boundary. Their oldest stretch is taken
    // pro rata from a recent sum; keeping those sums at a tenth of a bucket
    // bounds that estimate's error to 10 ms of audio, where whole buckets
    // would misjudge a level change inside them by up to 100 ms (several
    // tenths of a dB on a 400 ms window).
    static constexpr std::size_t kSlicesPerBucket = 10;
    static constexpr std::size_t kRecentSlices = 310; // 3 s and one spare bucket

    void design() noexcept;
    // The stretch feeds, in LoudnessFeed.h.
    template <bool outputIsInput, bool finiteInput, typename InputAt, typename Visit>
    void feed (InputAt inputAt, const double* inputPairs, const double* output, std::int32_t count,
               Visit& visit) noexcept;
    template <bool finiteInput, typename InputAt, typename Visit>
    void feedUnprocessed (InputAt inputAt, std::int32_t count, Visit& visit) noexcept;
    template <bool finiteInput, typename Sample, typename Visit>
    void pushChannels (const Sample* left, const Sample* right, std::int32_t count, Visit&& visit) noexcept;
    void closeSliceIfFull() noexcept;
    void applyRestartIfNeeded() noexcept;
    void resetAudioState (std::uint64_t generation) noexcept;
    // Mean squares of input and output over the momentary (0.4 s) and the
    // short-term (3 s) window; not valid until that much audio is captured.
    struct WindowMean
    {
        bool valid = false;
        double input = 0.0;
        double output = 0.0;
    };
    void windowMeans (std::array<WindowMean, 2>& means) const noexcept;
    void publishHistory (const Bucket& bucket) noexcept;
    void publishReading (const Reading& reading) noexcept;

    // Reader side; each runs with the reader lock held.
    Reading readPublished (std::uint64_t generation) const noexcept;
    void recomputeIntegrated() const noexcept;

    std::unique_ptr<LoudnessShared> shared;
    double rate = 48000.0;
    std::int32_t bucketLength = 4800;
    std::array<std::int32_t, kSlicesPerBucket> sliceEnds{}; // sample counts within a bucket
    std::uint64_t capturedSamples = 0;
    std::uint64_t capturedBuckets = 0;
    std::uint64_t appliedGeneration = 0;
    Bucket filling;
    Bucket fillingSlice;
    std::size_t sliceIndex = 0; // slice of `filling` being filled
    std::array<Bucket, kRecentSlices> recent{};
    std::size_t recentNext = 0;
    std::size_t recentCount = 0;
    // Input left, input right, output left, output right; shelf then high-pass each.
    std::array<Biquad, 8> weighting{};
    std::atomic<std::uint64_t> requestedGeneration{ 1 };
};

// The block shared between the audio side and the readers, allocated once.
// Everything the two sides both touch is atomic; the history and reading data
// are guarded by sequence counters rather than locks.
struct LoudnessShared
{
    static constexpr std::size_t kHistoryBuckets = 36000; // one hour of 100 ms buckets: the integrated window
    // Slots beyond the hour, so that a reader gating the newest hour is not
    // overtaken while it works: the audio side may complete this many more
    // buckets first (6 minutes of audio, about 0.4 s of a reader's time at
    // 1000 times real time, against the ~1 ms a gate takes).
    static constexpr std::size_t kReadMargin = 3600;
    static constexpr std::size_t kHistorySlots = kHistoryBuckets + kReadMargin;

    // One completed bucket: the mean squares of its K-weighted input and
    // output. Every bucket of a capture has the same length, so the gate can
    // weigh them equally. Single precision keeps an hour in 288 kB (317 kB with the margin); its
    // rounding (a few parts in 10^8) moves a reading by well under 10^-5 LU.
    struct HistorySlot
    {
        std::atomic<float> input;
        std::atomic<float> output;
    };

    // Writer side: written by the audio thread only. Buckets are numbered
    // from 1; bucket b lives in slot (b - 1) % kHistorySlots. Slots are
    // written before they are read, so the array is left uninitialised and
    // its pages become resident only as the capture grows.
    std::unique_ptr<HistorySlot[]> history;
    std::atomic<std::uint64_t> historyStarted{ 0 }; // the bucket being or last written
    std::atomic<std::uint64_t> historyCount{ 0 };   // the last bucket completely written
    std::atomic<std::uint64_t> historyGeneration{ 0 };

    alignas (64) std::atomic<std::uint64_t> readingSequence{ 0 }; // odd while written
    std::atomic<std::uint64_t> readingGeneration{ 0 };
    std::atomic<double> readingSeconds{ 0.0 };
    std::atomic<bool> momentaryValid{ false };
    std::atomic<bool> shortTermValid{ false };
    std::atomic<double> momentaryIn{ -120.0 };
    std::atomic<double> momentaryOut{ -120.0 };
    std::atomic<double> shortTermIn{ -120.0 };
    std::atomic<double> shortTermOut{ -120.0 };

    // Reader side: used only under readerLock.
    alignas (64) std::mutex readerLock;
    std::uint64_t readerGeneration = 0;
    std::uint64_t lastComputed = 0;
    bool integratedValid = false;
    double integratedIn = -120.0;
    double integratedOut = -120.0;
};

} // namespace qlx
