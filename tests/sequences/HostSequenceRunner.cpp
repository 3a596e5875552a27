/*
 * Carries out host steps on a live processor and checks what comes out. execute() records a step
 * and sends it to its handler; whatever plays audio through play() or playOn() ends in playIn(),
 * which makes or copies the input, calls the processor under the watch and tests each output
 * sample. Samples, latencies and import results flow into one fingerprint, which finish() hands
 * over with the findings. The rate, block size and precision of the last preparation are shared by
 * playback and by twins, so a prepare step has to come before audio.
 */
#include "HostSequenceRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host_sequence
{
namespace
{
// The largest output magnitude, relative to the largest input magnitude fed
// so far (at least 1): every gain of the sound at its highest (input +12 dB,
// four bands, tilt, drive, width, output +12 dB, correction +20 dB) stays
// well inside it.
constexpr double kOutputBound = 1.0e4;

// A block counts as loud for gain match when its input and output are.
constexpr double kLoudMeanSquare = 1.0e-2; // -20 dBFS: far above the meter's -70 LUFS gate at any gain
} // namespace

// Loaded on the first call and kept until the program ends, so the reference stays valid.
const std::vector<qlx::BuiltInPreset>& factoryPresets()
{
    static const auto presets = qlx::PresetLibrary::builtIn();
    return presets;
}

// The pattern must take exactly one double. Text beyond 63 characters is cut off.
std::string format (const char* pattern, double value)
{
    char text[64];
    std::snprintf (text, sizeof text, pattern, value);
    return text;
}

juce::MemoryBlock stateOf (DovraneProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Both buffers get their full length here, so that playIn can resize them without allocating
// again.
Runner::Runner (AudioWatch& audioWatch, const Limits& runLimits)
    : watch (audioWatch), limits (runLimits), processor (std::make_unique<DovraneProcessor>())
{
    buffer32.setSize (2, kLongestBlock);
    buffer64.setSize (2, kLongestBlock);
}

// Host samples times the oversampling factor, with a quarter on top: 1000 samples at factor 16
// cost 20000. A factor below 1 counts as 1.
double Runner::costOf (double hostSamples) const
{
    const int factor = std::max (1, (int) processor->renderer().factor);
    return hostSamples * (double) factor * 1.25; // and now and then a second renderer during a switch
}

void Runner::execute (const Step& step)
{
    // Recorded before it runs, so that fail() can name it as the last step.
    outcome.steps.push_back (step);
    switch (step.kind)
    {
        case StepKind::prepare:
            prepareHost (step.rate, step.size, step.flag);
            break;
        case StepKind::release:
            processor->releaseResources();
            prepared = false;
            break;
        case StepKind::reset:
            resetAndCompare();
            break;
        case StepKind::nonRealtime:
            processor->setNonRealtime (step.flag);
            break;
        case StepKind::block:
            // Audio needs a prepared processor, so a block drawn before a preparation or after a
            // release does nothing, though it stays in the recorded steps.
            if (prepared)
                play (step.size, step.signal, step.flag, nullptr);
            break;
        case StepKind::parameter:
            setNormalised (step.index, step.value);
            break;
        case StepKind::program:
            processor->setCurrentProgram (step.index);
            break;
        case StepKind::importPreset:
            importPresetAt (step.index, step.flag);
            break;
        case StepKind::saveRestore:
            saveAndRestore();
            break;
        case StepKind::restoreState:
            restoreSaved();
            break;
        case StepKind::snapshot:
            snapshotOperation (step.index, step.size);
            break;
        case StepKind::undo:
            processor->undoManager.undo();
            break;
        case StepKind::redo:
            processor->undoManager.redo();
            break;
        case StepKind::matchGain:
            matchGain (step.rate, step.size);
            break;
        case StepKind::tick:
            tickMessage();
            break;
        case StepKind::probeLatency:
            probeLatency();
            break;
    }
    // Taken after each step, so two runs that differ only in when the latency changes get
    // different fingerprints.
    fingerprint.add ((double) processor->getLatencySamples());
}

Outcome Runner::finish()
{
    outcome.fingerprint = fingerprint.value;
    outcome.hostSeconds = hostSeconds;
    return outcome;
}

// Keeps the first finding only; what breaks afterwards may be a mere consequence of it.
void Runner::fail (const char* invariant, const std::string& detail)
{
    if (failed())
        return;
    outcome.findings.push_back ({ invariant, detail, outcome.steps.empty() ? 0 : outcome.steps.size() - 1 });
}

// The new rate is compared before it is stored: 48000 after 48000 keeps the seconds heard, 44100
// after 48000 starts them again at 0.
void Runner::prepareHost (double newRate, int newBlock, bool doublePrecision)
{
    // A preparation at the same rate goes on with the loudness capture.
    if (! everPrepared || newRate != rate)
        heardAtThisRate = 0.0;
    everPrepared = true;
    rate = newRate;
    // At least 1, or the loop in playFor would never count down.
    hostBlock = std::clamp (newBlock, 1, kLongestBlock);
    precision = doublePrecision ? juce::AudioProcessor::doublePrecision : juce::AudioProcessor::singlePrecision;
    prepareLike (*processor);
    prepared = true;
    switchMayRun = false;
    heard.clear();
}

// Uses the stored rate, size and precision, so a twin is prepared exactly like the live instance.
// Rate, size and precision are set first, because prepareToPlay may read them from the processor.
void Runner::prepareLike (DovraneProcessor& target) const
{
    target.setRateAndBufferSizeDetails (rate, hostBlock);
    target.setProcessingPrecision (precision);
    target.prepareToPlay (rate, hostBlock);
}

void Runner::tickMessage()
{
    processor->messageTick();
    switchMayRun = true;
}

// An index outside the table, or an id without a parameter, is passed over without a finding.
void Runner::setNormalised (int index, float normalised)
{
    if (index < 0 || index >= (int) qlx::kParameterIds.size())
        return;
    if (auto* p = processor->parameters.getParameter (qlx::kParameterIds[(std::size_t) index]))
        p->setValueNotifyingHost (normalised);
}

// Takes a value in the parameter's own units and converts it, since setValueNotifyingHost expects
// 0 to 1.
void Runner::setPlain (const char* id, float plain)
{
    if (auto* p = processor->parameters.getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
}

// An index outside the factory list, negative ones included, sends a text that names another
// product.
void Runner::importPresetAt (int index, bool resetGainMatch)
{
    const auto& presets = factoryPresets();
    const juce::String refused = "{\"product\": \"nothing of ours\", \"low.freq_hz\": 10}";
    const bool accepted = processor->importPreset (
        index >= 0 && index < (int) presets.size() ? presets[(std::size_t) index].text : refused, resetGainMatch);
    fingerprint.add (accepted ? 1.0 : 0.0);
}

// The slot has no meaning for operation 1, and any operation other than 1 or 2 selects. The slot
// is passed on without a range check.
void Runner::snapshotOperation (int slot, int operation)
{
    if (operation == 1)
        processor->copyToNew();
    else if (operation == 2)
        processor->copySnapshotTo (slot);
    else
        processor->selectSnapshot (slot);
}

template <typename Sample>
void Runner::fillInput (juce::AudioBuffer<Sample>& buffer, int n, Signal signal)
{
    // Amplitude and frequency are drawn for every signal, even silence, so each call takes these
    // two numbers from the random stream.
    const double amplitude = 0.05 + 0.95 * std::abs (nextUniform());
    const double hz = 50.0 + std::abs (nextUniform()) * (0.49 * rate - 50.0);
    for (int i = 0; i < n; ++i)
    {
        double l = 0.0, r = 0.0;
        switch (signal)
        {
            case Signal::silence:
                break;
            case Signal::noise:
                l = amplitude * nextUniform();
                r = amplitude * nextUniform();
                break;
            case Signal::tone:
                // The phase carries on from block to block, so a tone has no jump at a block's
                // edge even though its frequency is drawn anew.
                tonePhase += 2.0 * M_PI * hz / rate;
                l = r = amplitude * std::sin (tonePhase);
                break;
            case Signal::broken:
            {
                // One draw decides for both channels, with ranges that do not overlap, so a single
                // sample pair never has both channels broken.
                const double pick = nextUniform();
                l = pick > 0.9 ? std::numeric_limits<double>::quiet_NaN()
                               : (pick < -0.95 ? -std::numeric_limits<double>::infinity() : nextUniform());
                r = pick > 0.8 && pick < 0.85 ? std::numeric_limits<double>::infinity() : nextUniform();
                break;
            }
            case Signal::huge:
                l = nextUniform() > 0.5 ? 1.0e6 : -1.0e6 * nextUniform();
                r = 1.0e6 * nextUniform();
                break;
        }
        buffer.setSample (0, i, (Sample) l);
        buffer.setSample (1, i, (Sample) r);
    }
}

// A given input must hold two channels of at least n samples. Only the live instance is played
// with record set; a twin's audio stays out of the input history and the listening time.
template <typename Sample>
void Runner::playIn (juce::AudioBuffer<Sample>& buffer, int n, Signal signal, bool hostBypass,
                     const std::array<std::vector<double>, 2>* given, std::array<std::vector<double>, 2>* out,
                     DovraneProcessor& target, bool record)
{
    buffer.setSize (2, n, false, false, true);
    if (given != nullptr)
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, (Sample) (*given)[(std::size_t) c][(std::size_t) i]);
    else
        fillInput (buffer, n, signal);

    double inputSquares = 0.0;
    // Kept before samplesFed moves on, so that output sample i can be matched with its place in
    // the input history.
    const std::uint64_t firstSample = samplesFed;
    for (int i = 0; i < n; ++i)
    {
        // One bit per channel: 1 for left, 2 for right, 3 for both.
        std::uint8_t brokenChannels = 0;
        for (int c = 0; c < 2; ++c)
        {
            const double x = (double) buffer.getSample (c, i);
            if (! std::isfinite (x))
                brokenChannels |= (std::uint8_t) (1 << c);
            else
            {
                // Raised before the output is checked, so the bound already covers this block. A
                // sample of 1e6 allows outputs up to 1e10.
                peakInput = std::max (peakInput, std::abs (x));
                inputSquares += x * x;
            }
        }
        // A ring: it must hold at least kProbeMaxLag plus the block's length, or the look back
        // would read entries this block has overwritten.
        if (record) // the history of the instance the sequence drives
            nonFiniteInput[(std::size_t) (samplesFed++ % nonFiniteInput.size())] = brokenChannels;
    }
    // A host bypass, and POWER off with its 20 ms crossfade, hand the input
    // on as it is, delayed by the latency (during a quality switch the one
    // before it or the one after): an output sample may be as broken as an
    // input sample up to that far back.
    const bool bypassedNow = hostBypass || target.value ("global.bypass") >= 0.5f;
    // At 48000 Hz the input may pass for 961 samples after the last bypassed block. The count is
    // tested before this block is added to it.
    const bool passesInput = bypassedNow || samplesSinceBypass <= (std::uint64_t) (0.02 * rate) + 1;
    samplesSinceBypass = bypassedNow ? 0 : samplesSinceBypass + (std::uint64_t) n;
    auto inputWasBroken = [&] (int c, int i)
    {
        if (! record || ! passesInput)
            return false;
        const auto at = firstSample + (std::uint64_t) i;
        // Stopping at the first sample ever fed keeps the unsigned subtraction from wrapping.
        for (std::uint64_t back = 0; back <= (std::uint64_t) kProbeMaxLag && back <= at; ++back)
            if ((nonFiniteInput[(std::size_t) ((at - back) % nonFiniteInput.size())] & (1 << c)) != 0)
                return true;
        return false;
    };

    juce::MidiBuffer midi;
    // Encloses the processor's call alone, so that allocations of the test itself, such as its
    // messages, are not counted.
    watch.enter();
    if (hostBypass)
        target.processBlockBypassed (buffer, midi);
    else
        target.processBlock (buffer, midi);
    watch.leave();
    if (const auto seen = watch.violation(); ! seen.empty())
        fail ("realtime", seen + " inside processBlock");

    double outputSquares = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
        {
            const double y = (double) buffer.getSample (c, i);
            // A broken sample handed on from the input stays out of the fingerprint and the sums,
            // and its place in out keeps the 0 that playOn put there.
            if (! std::isfinite (y) && inputWasBroken (c, i))
                continue;
            if (! std::isfinite (y) || std::abs (y) > kOutputBound * peakInput)
            {
                fail ("bounded", "output sample " + std::to_string (i) + " of channel " + std::to_string (c) + " is " +
                                     format ("%.17g", y) + " (largest input so far " + format ("%.3g", peakInput) +
                                     ")");
                return;
            }
            outputSquares += y * y;
            fingerprint.add (y);
            if (out != nullptr)
                (*out)[(std::size_t) c][(std::size_t) i] = y;
        }

    if (! record)
        return;
    hostSeconds += (double) n / rate;
    heardAtThisRate += (double) n / rate;
    // An empty block divides by 1 instead of 0 and so counts as not loud.
    const double count = std::max (1.0, 2.0 * (double) n);
    const bool normalListening =
        ! hostBypass && processor->value ("monitor.mode") < 0.5f && processor->value ("global.bypass") < 0.5f;
    // Input and output must both reach a mean square of 0.01. A sine of amplitude 0.2 has 0.02 and
    // counts as loud; at 0.1 it has 0.005 and does not.
    heard.push_back (
        { n, normalListening && inputSquares / count >= kLoudMeanSquare && outputSquares / count >= kLoudMeanSquare });
    while (heard.size() > 4096)
        heard.pop_front();
}

// Plays on the live instance and charges the budget, which playOn alone does not. The pointers to
// out and given come in the opposite order in playOn.
void Runner::play (int n, Signal signal, bool hostBypass, std::array<std::vector<double>, 2>* out,
                   const std::array<std::vector<double>, 2>* given)
{
    spent += costOf (n);
    playOn (*processor, n, signal, hostBypass, given, out, true);
}

// Picks the buffer that fits the prepared precision, so live instance and twin take the same path
// through playIn.
void Runner::playOn (DovraneProcessor& target, int n, Signal signal, bool hostBypass,
                     const std::array<std::vector<double>, 2>* given, std::array<std::vector<double>, 2>* out,
                     bool record)
{
    n = std::clamp (n, 0, kLongestBlock);
    // Sized after the clamp, so out has exactly as many samples as are played.
    if (out != nullptr)
        for (auto& channel : *out)
            channel.assign ((std::size_t) n, 0.0);
    if (precision == juce::AudioProcessor::doublePrecision)
        playIn (buffer64, n, signal, hostBypass, given, out, target, record);
    else
        playIn (buffer32, n, signal, hostBypass, given, out, target, record);
}

// One second at 44100 Hz in blocks of 512 gives 86 full blocks and a last one of 68. Stops at the
// first failure.
void Runner::playFor (double seconds, Signal signal)
{
    for (int left = (int) std::ceil (seconds * rate); left > 0 && ! failed(); left -= hostBlock)
        play (std::min (left, hostBlock), signal, false, nullptr);
}

// Carries over the saved state and the non-realtime flag, but does not prepare the twin: the
// caller must do so, with prepareLike, before playing it.
std::unique_ptr<DovraneProcessor> Runner::freshTwin()
{
    const auto state = stateOf (*processor);
    auto twin = std::make_unique<DovraneProcessor>();
    twin->setStateInformation (state.getData(), (int) state.getSize());
    twin->setNonRealtime (processor->isNonRealtime());
    return twin;
}
} // namespace host_sequence
