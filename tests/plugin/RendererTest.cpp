/*
 * Plays known signals through the plug-in and checks its delay, quality settings, sound
 * hand-overs, aliasing, meters and gain matching. A processor is set to a neutral program and
 * prepared, the test writes its parameters on top, and run() feeds the signal through in
 * host-sized blocks. The processor keeps its state between run() calls, so successive calls on one
 * processor form a continuous stream. A hand-over needs audio played first, then the new
 * parameters, then fadeArmed; a request before the first block is dropped. Results are compared
 * with the input itself, with a second renderer that plays one sound throughout, or with sample
 * counts worked out from the rate.
 */
#include "QualityTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace qlx;

namespace
{
constexpr unsigned kNoiseSeed = 7;

using namespace qualitytest;
using testing_support::setPlain;

// A neutral sound at the given quality settings: what comes out is what the
// oversampler and the delay lines do.
void prepareNeutral (DovraneProcessor& processor, int factorChoice, int filterChoice, double rate = kRate)
{
    processor.setCurrentProgram (1); // "Clean Reference": every stage neutral
    setQuality (processor, factorChoice, filterChoice);
    // The preparation comes after setQuality because a changed factor or filter stays pending
    // until then. Blocks passed to the processor later must not exceed the kMaxBlock announced
    // here.
    processor.prepareToPlay (rate, kMaxBlock);
}

// run() takes processBlockBypassed for hostBypass and processBlock for any other value, so a
// powered-off run also needs the caller to set global.bypass beforehand.
enum class Path
{
    processed,
    hostBypass,
    powerOff
};

// Processes a copy of the input in place and returns it, so the input stays usable as the
// reference. The block size must be above zero, or the loop would not advance, and at most the
// size the processor was prepared for.
Stereo run (DovraneProcessor& processor, const Stereo& input, int blockSize, Path path = Path::processed)
{
    Stereo output = input;
    juce::MidiBuffer midi;
    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        // The last block is cut to what is left: 16384 samples in blocks of 300 give 54 full
        // blocks and one of 184.
        const int n = (int) std::min ((size_t) blockSize, input.size() - start);
        double* channels[] = { output.left.data() + start, output.right.data() + start };
        // The buffer only refers to these channel pointers and owns no samples, so the processor
        // writes straight into output.
        juce::AudioBuffer<double> buffer (channels, 2, n);
        if (path == Path::hostBypass)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
    }
    return output;
}

struct QualityCase
{
    int factorChoice;
    int filter;
};

// Lists 17 cases: factor choice 1 (1x) once, because no filter runs there, and choices 2 to 5 with
// four filters each.
std::vector<QualityCase> everyFactorAndFilter()
{
    std::vector<QualityCase> cases;
    for (int choice = 1; choice <= 5; ++choice)
        for (int filter = 0; filter < (choice == 1 ? 1 : 4); ++filter)
            cases.push_back ({ choice, filter });
    return cases;
}

TEST (Renderer, ReportedLatencyIsTheMeasuredDelayAndEveryPathStaysAligned)
{
    const auto input = lowNoise (16384, kNoiseSeed);
    for (const auto& c : everyFactorAndFilter())
    {
        SCOPED_TRACE (testing::Message() << "factor choice " << c.factorChoice << " filter " << c.filter);
        DovraneProcessor processor;
        prepareNeutral (processor, c.factorChoice, c.filter);
        const int latency = processor.getLatencySamples();
        // The latency told to the host and the one the renderer holds must agree, since the dry
        // paths below are checked against the same number.
        EXPECT_EQ (latency, processor.renderer().latency);
        if (c.factorChoice == 1)
            EXPECT_EQ (latency, 0);
        else
            EXPECT_GT (latency, 0);

        const auto processed = run (processor, input, 300);
        // The search skips the first 4096 samples, where filters are still settling, and tries
        // lags up to 2000, so a latency above 2000 samples could not be found and would fail here.
        EXPECT_EQ (measuredDelay (input.left, processed.left, 4096, 2000), latency);

        // Host bypass: exactly the input, delayed by the latency.
        const auto bypassed = run (processor, input, 300, Path::hostBypass);
        // Starts past the latency because earlier outputs belong to the previous run and i -
        // latency would wrap below zero. The stride of 97 shares no factor with the block size of
        // 300, so the checked samples fall at changing positions within the blocks.
        for (size_t i = (size_t) latency + 1; i < input.size(); i += 97)
            ASSERT_EQ (bypassed.left[i], input.left[i - (size_t) latency]) << i;

        // Power off: after the 20 ms crossfade, the same delayed dry signal.
        setPlain (processor, "global.bypass", 1.0f);
        const auto off = run (processor, input, 300);
        // 4096 samples are about 85 ms, which leaves room for the crossfade of 960 samples plus
        // the latency before exact equality is demanded.
        for (size_t i = 4096; i < input.size(); i += 97)
            ASSERT_EQ (off.left[i], input.left[i - (size_t) latency]) << i;
        setPlain (processor, "global.bypass", 0.0f);
    }
}

TEST (Renderer, QualityChangesArePendingUntilThePreparation)
{
    DovraneProcessor processor;
    processor.prepareToPlay (kRate, kMaxBlock);
    EXPECT_EQ (processor.qualityStatus(), "4x Min");
    EXPECT_GT (processor.getLatencySamples(), 0);

    setPlain (processor, "quality.factor", 1.0f);
    // The status names the wanted factor first and what is still running second. Until the next
    // preparation the old quality goes on playing.
    EXPECT_EQ (processor.qualityStatus(), "1x pending, 4x Min");
    processor.prepareToPlay (kRate, kMaxBlock);
    EXPECT_EQ (processor.qualityStatus(), "1x active");
    EXPECT_EQ (processor.getLatencySamples(), 0);

    setPlain (processor, "quality.factor", 4.0f);
    setPlain (processor, "quality.filter", 3.0f);
    EXPECT_EQ (processor.qualityStatus(), "8x pending, 1x active");
    processor.prepareToPlay (kRate, kMaxBlock);
    EXPECT_EQ (processor.qualityStatus(), "8x Steep");
    setPlain (processor, "quality.filter", 1.0f);
    // A changed filter alone also counts as pending. The pending part names just the factor, so 8x
    // appears on both sides although only the filter differs.
    EXPECT_EQ (processor.qualityStatus(), "8x pending, 8x Steep");
}

// A sound change that arrives as a whole (a program, a preset, a snapshot)
// is crossfaded from the old core to the new one over 50 ms of core time.
TEST (Renderer, HandOverLastsFiftyMillisecondsAtEveryFactor)
{
    for (int choice = 1; choice <= 5; ++choice)
    {
        DovraneProcessor processor;
        prepareNeutral (processor, choice, 0);
        const int factor = processor.renderer().factor;
        // Some audio has to be played before the request, because one made before the first block
        // is dropped.
        run (processor, lowNoise (1024, kNoiseSeed), 256);

        setPlain (processor, "low.amount", 0.8f);
        processor.renderer().fadeArmed = true;
        // A block of one host sample starts the fade and uses up one sample's share of it. The
        // fade counts core samples, so at 4x it is 9600 long and 9596 remain after this block.
        run (processor, lowNoise (1, kNoiseSeed), 1);
        EXPECT_EQ (processor.renderer().fadeLength, 2400 * factor) << choice;
        EXPECT_EQ (processor.renderer().fadeRemaining, 2400 * factor - factor) << choice;

        // Spans host blocks of any size, and ends exactly after 50 ms.
        run (processor, lowNoise (2398, kNoiseSeed), 37);
        // 1 + 2398 of the 2400 host samples have passed, the last of them in a short block of 30,
        // so one host sample's worth is left: 4 core samples at 4x.
        EXPECT_EQ (processor.renderer().fadeRemaining, factor) << choice;
        run (processor, lowNoise (1, kNoiseSeed), 1);
        EXPECT_EQ (processor.renderer().fadeRemaining, 0) << choice;
    }
}

TEST (Renderer, HandOverStartsFromTheOldSoundAndEndsOnTheNewWithoutAStep)
{
    // 4800 samples at 90 Hz are nine whole cycles, so the tail begins at a zero crossing and a
    // core started there gets no jump in its input.
    const size_t before = 4800, fade = 2400;
    Stereo input (before + fade + 2000);
    for (size_t i = 0; i < input.size(); ++i)
        input.left[i] = input.right[i] = 0.5 * std::sin (2.0 * M_PI * 90.0 * (double) i / kRate);

    auto makeOld = [] (DovraneProcessor& p)
    {
        prepareNeutral (p, 1, 0);
        setPlain (p, "mid.amount", 1.0f);
        setPlain (p, "output.gain_db", -6.0f);
    };
    // Undoes what makeOld set as well as adding the new sound, since both are applied in turn to
    // the switching processor.
    auto makeNew = [] (DovraneProcessor& p)
    {
        setPlain (p, "mid.amount", 0.0f);
        setPlain (p, "low.amount", 1.0f);
        setPlain (p, "low.freq_hz", 90.0f);
        setPlain (p, "output.gain_db", 0.0f);
    };

    DovraneProcessor switching, oldSound, newSound;
    makeOld (switching);
    makeOld (oldSound);
    prepareNeutral (newSound, 1, 0);
    makeNew (newSound);

    Stereo head (before), tail (input.size() - before);
    std::copy (input.left.begin(), input.left.begin() + (long) before, head.left.begin());
    std::copy (input.right.begin(), input.right.begin() + (long) before, head.right.begin());
    std::copy (input.left.begin() + (long) before, input.left.end(), tail.left.begin());
    std::copy (input.right.begin() + (long) before, input.right.end(), tail.right.begin());

    run (switching, head, 480);
    makeNew (switching);
    switching.renderer().fadeArmed = true;
    const auto mixed = run (switching, tail, 480);

    // The old sound plays the head first so that its filters enter the tail in the same state as
    // those of the switching processor. The output of the head itself is not needed.
    run (oldSound, head, 480);
    const auto oldTail = run (oldSound, tail, 480);
    const auto newTail = run (newSound, tail, 480); // a fresh core at the new sound

    // The first sample of the hand-over must still be the old sound alone.
    EXPECT_NEAR (mixed.left[0], oldTail.left[0], 1e-12);
    // Once the fade is over the result must match a core that first saw audio at the start of the
    // tail. This holds only if the hand-over starts the new sound from a fresh state rather than
    // from the old core's filters.
    for (size_t i = fade; i < tail.size(); ++i)
        ASSERT_NEAR (mixed.left[i], newTail.left[i], 1e-9) << i;

    double largestStep = 0.0, ownStep = 0.0;
    // Runs ten samples past the fade so that a jump at the moment the old core drops out is caught
    // too.
    for (size_t i = 1; i < fade + 10; ++i)
    {
        largestStep = std::max (largestStep, std::abs (mixed.left[i] - mixed.left[i - 1]));
        ownStep = std::max ({ ownStep, std::abs (oldTail.left[i] - oldTail.left[i - 1]),
                              std::abs (newTail.left[i] - newTail.left[i - 1]) });
    }
    EXPECT_LE (largestStep, ownStep * 1.05 + 1e-6);
}

// Sounds chosen in quick succession (clicking A, B, C): whatever the spacing
// of the requests, the output never steps further than the sounds' own steady
// output does (plus the crossfade's own share per sample), at the host rate
// and oversampled.
TEST (Renderer, RapidHandOversNeverStepBeyondTheSignals)
{
    // Writes every parameter that differs between the three sounds on each call, so nothing of the
    // sound before is left over whatever the order.
    auto setSound = [] (DovraneProcessor& p, int sound)
    {
        setPlain (p, "output.gain_db", sound == 0 ? -6.0f : sound == 1 ? 4.0f : -1.0f);
        setPlain (p, "low.amount", sound == 1 ? 1.0f : 0.0f);
        setPlain (p, "low.freq_hz", 90.0f);
        setPlain (p, "mid.amount", sound == 2 ? 1.0f : 0.0f);
        setPlain (p, "mid.boost", 0.0f);
        setPlain (p, "mid.freq_hz", 120.0f);
        setPlain (p, "curve.tilt", sound == 2 ? 4.0f : 0.0f);
    };
    constexpr int kBlock = 48; // 1 ms
    constexpr size_t kLead = 4800, kLength = 4800 + 19200;
    Stereo input (kLength);
    for (size_t i = 0; i < kLength; ++i)
    {
        input.left[i] = 0.25 * std::sin (2.0 * M_PI * 90.0 * (double) i / kRate);
        input.right[i] = 0.8 * input.left[i];
    }
    auto slice = [&input] (size_t from, size_t to)
    {
        Stereo s (to - from);
        std::copy (input.left.begin() + (long) from, input.left.begin() + (long) to, s.left.begin());
        std::copy (input.right.begin() + (long) from, input.right.begin() + (long) to, s.right.begin());
        return s;
    };
    auto largestStep = [] (const std::vector<double>& y, size_t from, size_t to)
    {
        double step = 0.0;
        // Starts at 1 at the earliest, because each step looks back one sample.
        for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
            step = std::max (step, std::abs (y[i] - y[i - 1]));
        return step;
    };

    for (int factorChoice : { 1, 3 })
    {
        // Each sound's own steady step and peak.
        double ownStep = 0.0, peak = 0.0;
        // Measured over the last 100 ms, when the start of the sound has died away. The largest
        // step and peak of the three sounds together set the limit for the switching run.
        for (int sound = 0; sound < 3; ++sound)
        {
            DovraneProcessor steady;
            prepareNeutral (steady, factorChoice, 0);
            setSound (steady, sound);
            const auto out = run (steady, input, kBlock);
            ownStep = std::max (ownStep, largestStep (out.left, kLength - 4800, kLength));
            for (size_t i = kLength - 4800; i < kLength; ++i)
                peak = std::max (peak, std::abs (out.left[i]));
        }

        // All three spacings are shorter than the 50 ms fade, so the second and third requests
        // arrive while an earlier hand-over is still running: 45 ms are 2160 samples of 2400.
        for (int spacingMs : { 5, 20, 45 })
        {
            SCOPED_TRACE (testing::Message() << "factor choice " << factorChoice << ", " << spacingMs << " ms apart");
            DovraneProcessor switching;
            prepareNeutral (switching, factorChoice, 0);
            setSound (switching, 0);
            Stereo out (kLength);
            auto play = [&] (size_t from, size_t to)
            {
                const auto part = run (switching, slice (from, to), kBlock);
                std::copy (part.left.begin(), part.left.end(), out.left.begin() + (long) from);
            };
            play (0, kLead);
            size_t at = kLead;
            const size_t spacing = (size_t) spacingMs * 48;
            for (int sound : { 1, 2, 0 })
            {
                setSound (switching, sound);
                // Armed after the parameters are written, so that the block that takes the request
                // also reads the sound it was made for.
                switching.renderer().fadeArmed = true;
                play (at, at + spacing);
                at += spacing;
            }
            play (at, kLength);

            // Two sounds can differ by at most twice the peak, and a straight fade would spread
            // that over 2400 samples. The factor 1.5 allows a fade curve that is steeper in
            // places. With a peak of 0.4 the fade's share is 1.5 * 0.8 / 2400 = 0.0005 per sample.
            const double allowed = 1.05 * ownStep + 1.5 * 2.0 * peak / 2400.0;
            EXPECT_LE (largestStep (out.left, kLead - 1, kLength), allowed) << "own step " << ownStep;
        }
    }
}

// The message thread writes a new sound's parameters and then requests the
// hand-over. When that happens while the audio thread is reading the block's
// controls, the request must come with the next block, together with the
// parameters it was made for: the new sound crossfades in whole instead of
// the hand-over going to the old sound and the new one gliding in after it.
TEST (Renderer, ARequestMadeWhileTheControlsAreReadArrivesWithItsSound)
{
    Controls oldSound;
    oldSound.bands[2].amount = 1.0;
    oldSound.outputGainDb = -6.0;
    Controls newSound;
    newSound.bands[0].amount = 1.0;
    newSound.bands[0].freqHz = 90.0;

    constexpr int kBlock = 480;
    // kHead has to be a multiple of kBlock, otherwise no block would start exactly there and the
    // switch would never be made.
    constexpr size_t kHead = 4800, kLength = kHead + kBlock + 4800;
    std::vector<double> left (kLength), right (kLength);
    for (size_t i = 0; i < kLength; ++i)
        left[i] = right[i] = 0.5 * std::sin (2.0 * M_PI * 90.0 * (double) i / kRate);
    // Copied before anything is rendered, because processing overwrites left and right in place.
    // It begins one block after kHead, where the new sound is expected to start.
    std::vector<double> freshLeft (left.begin() + (long) (kHead + kBlock), left.end());
    std::vector<double> freshRight = freshLeft;

    auto switching = std::make_unique<QualityRender>();
    auto fresh = std::make_unique<QualityRender>();
    switching->prepare (kRate, kBlock, qlx::OversamplingFactor::x1, qlx::OversamplingFilter::minimumPhase);
    fresh->prepare (kRate, kBlock, qlx::OversamplingFactor::x1, qlx::OversamplingFilter::minimumPhase);

    Controls live = oldSound;
    bool switchWhileReading = false;
    auto read = [&]
    {
        // The copy is taken before the switch, so this block still gets the old sound although the
        // request is already set when the read returns. That plays the message thread's part at
        // the worst moment without a second thread, and gives the same result on every run.
        const Controls c = live;
        if (switchWhileReading)
        {
            live = newSound;
            switching->fadeArmed = true;
            switchWhileReading = false;
        }
        return c;
    };
    for (size_t start = 0; start < kLength; start += kBlock)
    {
        // True for the block at 4800 alone. The request therefore has to take effect in the block
        // at 5280.
        switchWhileReading = start == kHead;
        switching->processReading (left.data() + start, right.data() + start, kBlock, read);
    }
    for (size_t start = 0; start < freshLeft.size(); start += kBlock)
        fresh->process (freshLeft.data() + start, freshRight.data() + start, kBlock, newSound);

    // 50 ms after the block that saw the request, only the new sound is heard.
    for (size_t i = 2400; i < freshLeft.size(); ++i)
        ASSERT_NEAR (left[kHead + kBlock + i], freshLeft[i], 1e-9) << i;
}

// The request must also be cleared, not just ignored, or it would start a fade at some later
// block.
TEST (Renderer, HandOverRequestedBeforeTheFirstBlockIsDropped)
{
    DovraneProcessor processor;
    prepareNeutral (processor, 3, 0);
    processor.renderer().fadeArmed = true;
    run (processor, lowNoise (64, kNoiseSeed), 64);
    EXPECT_EQ (processor.renderer().fadeRemaining, 0);
    EXPECT_FALSE (processor.renderer().fadeArmed.load());
}

TEST (Renderer, BlockSizeDoesNotChangeTheOutput)
{
    // Each call builds its own processor and the same seeded noise, so the block size is the only
    // difference between two renders. Drive, a band and the high-pass position are turned up so
    // that more than a neutral path is compared.
    auto render = [] (int blockSize)
    {
        DovraneProcessor processor;
        prepareNeutral (processor, 3, 0); // 4x
        setPlain (processor, "drive.amount_pct", 60.0f);
        setPlain (processor, "mid.amount", 0.6f);
        setPlain (processor, "hpf.position", 0.4f);
        return run (processor, lowNoise (6000, 3), blockSize);
    };
    const auto reference = render (kMaxBlock);
    // Covers single samples, sizes on both sides of 64, and odd sizes that do not divide the 6000
    // samples, so the last block is often a short one.
    for (int blockSize : { 1, 2, 3, 7, 63, 64, 65, 100, 333, 511 })
    {
        const auto other = render (blockSize);
        // The oversampler's IIR stages settle differently for one-sample blocks
        // during their first samples (below -140 dB of the signal); every other
        // size gives the same samples exactly.
        const double tolerance = blockSize == 1 ? 1e-8 : 0.0;
        for (size_t i = 0; i < reference.size(); ++i)
            ASSERT_NEAR (other.left[i], reference.left[i], tolerance) << "block " << blockSize << " sample " << i;
    }
}

// Energy of the drive's harmonics that fold back below the host's Nyquist
// frequency, relative to the fundamental. A 1 kHz-ish tone whose every
// harmonic and alias falls on an exact FFT bin needs no window.
double aliasingDb (int factorChoice, int filter)
{
    constexpr double rate = 44100.0;
    // The tone makes exactly 743 cycles in 32768 samples. As 743 is odd and the size a power of
    // two, folded harmonics miss the bins of the true ones: harmonic 23 would lie at bin 17089,
    // folds to 32768 - 17089 = 15679, and that is 76 bins above harmonic 21.
    constexpr int fftOrder = 15, size = 1 << fftOrder, toneBin = 743; // 999.95 Hz
    DovraneProcessor processor;
    prepareNeutral (processor, factorChoice, filter, rate);
    setPlain (processor, "drive.amount_pct", 100.0f);
    setPlain (processor, "input.gain_db", 12.0f); // hard saturation: slowly decaying harmonics

    // One second of lead-in lets the sound settle; the last 32768 samples are analysed. Any
    // stretch of that length holds whole cycles, so its starting point does not matter.
    Stereo input (size_t (rate) + size);
    for (size_t i = 0; i < input.size(); ++i)
        input.left[i] = input.right[i] = 0.5 * std::sin (2.0 * M_PI * toneBin * (double) i / size);
    const auto output = run (processor, input, kMaxBlock);

    juce::dsp::FFT fft (fftOrder);
    // The transform works in place and needs twice its size as room, though only the first half is
    // filled with samples.
    std::vector<float> data (2 * size, 0.0f);
    for (int i = 0; i < size; ++i)
        data[(size_t) i] = (float) output.left[output.size() - size + (size_t) i];
    fft.performFrequencyOnlyForwardTransform (data.data());

    double fundamental = 0.0, aliases = 0.0;
    // Bin 0 is left out so that a constant offset does not count as aliasing.
    for (int bin = 1; bin < size / 2; ++bin)
    {
        const double power = (double) data[(size_t) bin] * data[(size_t) bin];
        // Multiples of the tone's bin are the drive's wanted harmonics and are skipped. Whatever
        // lies in the other bins is counted as alias, rounding noise included.
        if (bin == toneBin)
            fundamental = power;
        else if (bin % toneBin != 0)
            aliases += power;
    }
    return 10.0 * std::log10 (aliases / fundamental);
}

TEST (Renderer, OversamplingKeepsTheDrivesAliasingFarBelowTheHostRate)
{
    const double hostRate = aliasingDb (1, 0);
    std::cout << "aliasing at 1x: " << hostRate << " dB\n";
    for (int filter = 0; filter < 4; ++filter)
    {
        const double oversampled = aliasingDb (3, filter);
        std::cout << "aliasing at 4x, filter " << filter << ": " << oversampled << " dB\n";
        // More negative means less aliasing. If 1x measured -30 dB, each filter at 4x would have
        // to stay below -39 dB.
        EXPECT_LT (oversampled, hostRate - 9.0) << filter;
    }
}

// The meters show the block as the host hears it, whether it went through
// the oversampler, a hand-over, both or neither: peaks of the block that
// leaves the plug-in, input peaks of the host-rate input times the input gain,
// and levels that follow the peaks with 300 ms at the host rate (moving on
// from the published levels, or during a host-rate hand-over from the primary
// core's own).
TEST (RendererMeters, ShowTheBlockAsTheHostHearsIt)
{
    constexpr double kPlusSixDb = 1.9952623149688795;
    constexpr int kBlock = 480;
    // The share of the distance to the peak that a level covers in one block: 1 - exp(-480 /
    // 14400), about 0.033.
    const double follow = 1.0 - std::exp (-kBlock / (0.3 * kRate));
    auto largest = [] (const Stereo& s, auto&& value)
    {
        double peak = 0.0;
        for (size_t i = 0; i < s.size(); ++i)
            peak = std::max (peak, std::abs (value (s.left[i], s.right[i])));
        return (float) peak;
    };

    for (int factorChoice : { 1, 3 })
        for (bool handOver : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "factor choice " << factorChoice << (handOver ? ", handing over" : ""));
            DovraneProcessor processor;
            prepareNeutral (processor, factorChoice, 0);
            setPlain (processor, "input.gain_db", 6.0f);
            setPlain (processor, "low.amount", 0.6f);
            // The right channel is -0.5 times the left, so for a left sample of 1 the right is
            // -0.5, the mid 0.25 and the side 0.75. Four different sizes make mixed-up channels
            // show.
            const auto input = lowNoise (4800 + 5 * kBlock, 5);
            Stereo warmUp (4800);
            std::copy (input.left.begin(), input.left.begin() + 4800, warmUp.left.begin());
            std::copy (input.right.begin(), input.right.begin() + 4800, warmUp.right.begin());
            run (processor, warmUp, kBlock);
            if (handOver)
            {
                setPlain (processor, "low.amount", 0.0f);
                setPlain (processor, "mid.amount", 0.8f);
                setPlain (processor, "output.gain_db", -8.0f);
                processor.renderer().fadeArmed = true;
            }

            // Read after the warm-up, so the first measured block has a real published level to
            // move on from.
            auto previous = processor.meters();
            for (size_t start = 4800; start < input.size(); start += kBlock) // the 50 ms of a hand-over
            {
                Stereo in (kBlock);
                std::copy (input.left.begin() + (long) start, input.left.begin() + (long) start + kBlock,
                           in.left.begin());
                std::copy (input.right.begin() + (long) start, input.right.begin() + (long) start + kBlock,
                           in.right.begin());
                // Exactly one block per call, because the meters are compared with the peaks of
                // this block alone.
                const auto out = run (processor, in, kBlock);
                const auto m = processor.meters();

                EXPECT_FLOAT_EQ (m.inputPeakLeft,
                                 (float) (largest (in, [] (double l, double) { return l; }) * kPlusSixDb));
                EXPECT_FLOAT_EQ (m.inputPeakRight,
                                 (float) (largest (in, [] (double, double r) { return r; }) * kPlusSixDb));
                EXPECT_FLOAT_EQ (m.outputPeakLeft, largest (out, [] (double l, double) { return l; }));
                EXPECT_FLOAT_EQ (m.outputPeakRight, largest (out, [] (double, double r) { return r; }));
                EXPECT_FLOAT_EQ (m.outputPeakMid, largest (out, [] (double l, double r) { return (l + r) * 0.5; }));
                EXPECT_FLOAT_EQ (m.outputPeakSide, largest (out, [] (double l, double r) { return (l - r) * 0.5; }));

                const bool fromPrimary = handOver && factorChoice == 1;
                // The primary core's level is read after the block has run, while previous holds
                // what was published after the block before.
                const double fromLeft =
                    fromPrimary ? processor.renderer().primary.meters.outputLevelLeft : previous.outputLevelLeft;
                EXPECT_NEAR (m.outputLevelLeft, fromLeft + follow * (m.outputPeakLeft - fromLeft), 1e-6);
                previous = m;
            }
        }
}

// Gain match, measured on the primary core: the output is 4 dB quieter than
// the input, nothing else colours the sound.
struct GainMatchFixture : ::testing::Test
{
    DovraneProcessor processor;

    // Runs at 1x, so neither latency nor an oversampling filter comes into the measurement.
    void SetUp() override { prepareNeutral (processor, 1, 0); }

    // The sine restarts at phase zero on each call. At 1 kHz a cycle is 48 samples, so calls
    // lasting whole milliseconds join up without a jump.
    void play (double seconds, double amplitude = 0.25)
    {
        Stereo s ((size_t) (seconds * kRate));
        for (size_t i = 0; i < s.size(); ++i)
            s.left[i] = s.right[i] = amplitude * std::sin (2.0 * M_PI * 1000.0 * (double) i / kRate);
        run (processor, s, kMaxBlock);
    }
};

TEST_F (GainMatchFixture, CorrectionReplacesInsteadOfAdding)
{
    setPlain (processor, "output.gain_db", -4.0f);
    play (4.0);
    EXPECT_EQ (processor.applyGainMatch(), "Integrated correction replaced with 4.0 dB.");
    EXPECT_NEAR (processor.value ("gain_match.correction_db"), 4.0f, 0.01f);

    play (1.0); // the correction is not a tonal change: the capture goes on
    // Still 4.0 dB and not 8.0: the correction already in place is not added to the new result.
    EXPECT_EQ (processor.applyGainMatch(), "Integrated correction replaced with 4.0 dB.");
    EXPECT_NEAR (processor.value ("gain_match.correction_db"), 4.0f, 0.01f);

    processor.clearGainMatch();
    EXPECT_EQ (processor.value ("gain_match.correction_db"), 0.0f);
}

TEST_F (GainMatchFixture, TooShortOrSilentCapturesChangeNothing)
{
    // A correction other than zero is put in first, so that a refused match that reset or
    // overwrote it would be noticed.
    setPlain (processor, "gain_match.correction_db", 2.0f);
    setPlain (processor, "output.gain_db", -4.0f);
    setPlain (processor, "gain_match.mode", 1.0f);
    play (2.5);
    EXPECT_EQ (processor.applyGainMatch(), "Short-term matching needs 3.0 seconds since the last settled edit. "
                                           "This capture has 2.5 seconds. No correction was changed.");
    EXPECT_NEAR (processor.value ("gain_match.correction_db"), 2.0f, 1e-6f);

    setPlain (processor, "gain_match.mode", 2.0f);
    play (3.0, 0.0);
    // 2.5 + 3.0 seconds have been captured, since changing the mode does not start a new capture.
    // The length is ample for 0.4 seconds, but the latest stretch is silent, so the match is
    // refused all the same.
    EXPECT_EQ (processor.applyGainMatch(), "Momentary matching needs 0.4 seconds since the last settled edit. "
                                           "This capture has 5.5 seconds. No correction was changed.");
    EXPECT_NEAR (processor.value ("gain_match.correction_db"), 2.0f, 1e-6f);
}

// An oversampling switch plays the same audio on, so the capture goes on
// across it; a settled edit afterwards still starts a new one.
TEST_F (GainMatchFixture, CaptureGoesOnAcrossAnOversamplingSwitch)
{
    setPlain (processor, "output.gain_db", -4.0f);
    play (10.0);
    setPlain (processor, "quality.factor", 3.0f); // 4x
    // The test does not prepare the processor again itself. After this tick and half a second of
    // audio, 4x has to be active.
    processor.messageTick();
    play (0.5);
    EXPECT_EQ (processor.qualityStatus(), "4x Min");
    EXPECT_NEAR (processor.loudnessReading().seconds, 10.5, 0.02);
    EXPECT_EQ (processor.applyGainMatch(), "Integrated correction replaced with 4.0 dB.");
    // The last 3 seconds reach 2.5 seconds back before the switch, so this match works only if the
    // earlier loudness was kept.
    setPlain (processor, "gain_match.mode", 1.0f);
    EXPECT_EQ (processor.applyGainMatch(), "Short-term correction replaced with 4.0 dB.");

    setPlain (processor, "output.gain_db", -6.0f);
    play (0.5);
    // Half a second was played, but the capture restarts only once the edit has settled, so it
    // must hold less than that.
    EXPECT_LT (processor.loudnessReading().seconds, 0.45);
    EXPECT_TRUE (processor.applyGainMatch().startsWith ("Short-term matching needs 3.0 seconds"));
}

TEST_F (GainMatchFixture, CorrectionIsClampedToTwentyDecibels)
{
    setPlain (processor, "output.gain_db", -24.0f);
    setPlain (processor, "gain_match.mode", 2.0f);
    play (1.0);
    // An output 24 dB down would call for 24 dB. Both the message and the stored value must show
    // the limit of 20.
    EXPECT_EQ (processor.applyGainMatch(), "Momentary correction replaced with 20.0 dB.");
    EXPECT_NEAR (processor.value ("gain_match.correction_db"), 20.0f, 1e-4f);
}
} // namespace
