#include "HostSequence.h"

#include "plugin/PluginProcessor.h"
#include "presets/PresetLibrary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>

namespace host_sequence
{
std::uint32_t ByteChoices::below (std::uint32_t n)
{
    std::uint32_t word = 0;
    // Only as many bytes as the range needs, so that small decisions stay
    // one byte each and the fuzzer's mutations stay local.
    const int bytes = n <= 0x100u ? 1 : (n <= 0x10000u ? 2 : 4);
    for (int i = 0; i < bytes; ++i)
        word = (word << 8) | (position < size ? data[position++] : 0u);
    return n <= 1 ? 0 : word % n;
}

namespace
{
constexpr double kNoiseCutoff = 0.05; // one-pole coefficient of the probe's low-passed noise

// The largest output magnitude, relative to the largest input magnitude fed
// so far (at least 1): every gain of the sound at its highest (input +12 dB,
// four bands, tilt, drive, width, output +12 dB, correction +20 dB) stays
// well inside it.
constexpr double kOutputBound = 1.0e4;

// The latency probe: its noise, the lags it searches, and how quiet the
// output must have become before it (a louder ring would hide the peak).
constexpr int kProbeSamples = 2048;
constexpr int kProbeMaxLag = 256; // the longest latency, 16x with the steep filter, is 200
constexpr double kProbeQuietRms = 0.01;
constexpr double kProbeSettleSeconds = 0.15;

// A host block of the host's largest size must stay within this.
constexpr int kLongestBlock = 16384;

// What a match needs to have seen, and the margin that covers a settled edit
// (20 ms of glide and 100 ms of hold), a hand-over and a bucket.
constexpr double kMatchMarginSeconds = 0.6;
constexpr double kLoudMeanSquare = 1.0e-2; // -20 dBFS: far above the meter's -70 LUFS gate at any gain
constexpr double kLoudWindowSeconds = 0.5;

// The sound of "Clean Reference" without its quality choice, as plain values.
struct PlainSetting
{
    const char* id;
    float plain;
};
constexpr PlainSetting kNeutralSound[] = {
    { "input.transformer_pct", 0.0f }, { "drive.amount_pct", 0.0f },
    { "drive.focus_pct", 0.0f },       { "curve.tilt", 0.0f },
    { "variation.amount_pct", 0.0f },  { "low.amount", 0.0f },
    { "contour.amount", 0.0f },        { "mid.amount", 0.0f },
    { "high.amount", 0.0f },           { "hpf.position", 0.0f },
    { "lpf.position", 1.0f },          { "stereo.mono_position", 0.0f },
    { "stereo.width_pct", 0.0f },      { "input.gain_db", 0.0f },
    { "output.gain_db", 0.0f },        { "gain_match.correction_db", 0.0f },
    { "monitor.mode", 0.0f },
};

const std::vector<Invariant> kInvariants = {
    { "latency", "the latency reported equals the delay of the output, measured by cross-correlation of "
                 "low-passed noise through a neutral sound, outside a realtime switch" },
    { "bounded", "every output sample is finite (unless a host bypass or POWER off hands on input that was not) and at "
                 "most 1e4 times "
                 "the largest input magnitude so far (at least 1)" },
    { "repeatable", "the same sequence twice gives the same output samples, state blocks and messages" },
    { "state round trip", "a state saved at any step and restored into a fresh instance, or later into the live one, "
                          "saves the same values; both instances prepared alike then give the same output" },
    { "reset", "reset followed by silence gives what a freshly prepared instance with the same state gives" },
    { "gain match", "MATCH INPUT GAIN changes the correction whenever the capture holds the seconds its mode needs "
                    "of loud audio, and its message names the seconds captured" },
    { "realtime", "the audio side allocates nothing, takes no lock and does not wait" },
};

const std::vector<qlx::BuiltInPreset>& factoryPresets()
{
    static const auto presets = qlx::PresetLibrary::builtIn();
    return presets;
}

int parameterIndexOf (const char* id)
{
    return qlx::parameterIndex (id);
}

std::string format (const char* pattern, double value)
{
    char text[64];
    std::snprintf (text, sizeof text, pattern, value);
    return text;
}

std::string signalName (Signal signal)
{
    switch (signal)
    {
        case Signal::silence:
            return "Signal::silence";
        case Signal::noise:
            return "Signal::noise";
        case Signal::tone:
            return "Signal::tone";
        case Signal::broken:
            return "Signal::broken";
        case Signal::huge:
            return "Signal::huge";
    }
    return "Signal::silence";
}

// A float as a C++ literal that gives the same float.
std::string floatLiteral (float value)
{
    auto text = format ("%.9g", (double) value);
    if (text.find_first_of (".e") == std::string::npos)
        text += ".0";
    return text + "f";
}

std::string flagText (bool flag)
{
    return flag ? "true" : "false";
}

// FNV-1a over bytes.
struct Fingerprint
{
    std::uint64_t value = 1469598103934665603ull;
    void add (const void* bytes, std::size_t count)
    {
        const auto* p = static_cast<const std::uint8_t*> (bytes);
        for (std::size_t i = 0; i < count; ++i)
            value = (value ^ p[i]) * 1099511628211ull;
    }
    void add (double x) { add (&x, sizeof x); }
    void add (const juce::String& text) { add (text.toRawUTF8(), text.getNumBytesAsUTF8()); }
};

juce::MemoryBlock stateOf (DovraneProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The seconds figures of a "needs" message, or false for any other text.
bool parseNeeds (const juce::String& message, juce::String& label, double& required, double& captured)
{
    const juce::String needs (" matching needs ");
    const juce::String has (" seconds since the last settled edit. This capture has ");
    const juce::String tail (" seconds. No correction was changed.");
    if (! message.contains (needs) || ! message.contains (has) || ! message.endsWith (tail))
        return false;
    label = message.upToFirstOccurrenceOf (needs, false, false);
    required =
        message.fromFirstOccurrenceOf (needs, false, false).upToFirstOccurrenceOf (has, false, false).getDoubleValue();
    captured =
        message.fromFirstOccurrenceOf (has, false, false).upToFirstOccurrenceOf (tail, false, false).getDoubleValue();
    return true;
}

bool parseReplaced (const juce::String& message, juce::String& label, double& correction)
{
    const juce::String replaced (" correction replaced with ");
    if (! message.contains (replaced) || ! message.endsWith (" dB."))
        return false;
    label = message.upToFirstOccurrenceOf (replaced, false, false);
    correction = message.fromFirstOccurrenceOf (replaced, false, false)
                     .upToLastOccurrenceOf (" dB.", false, false)
                     .getDoubleValue();
    return true;
}

juce::String modeLabel (int mode)
{
    return mode == 1 ? "Short-term" : (mode == 2 ? "Momentary" : "Integrated");
}

double requiredSeconds (int mode)
{
    return mode == 2 ? 0.4 : 3.0;
}

// Where two saved states differ, or empty when they hold the same values.
// The host sets normalised 32-bit values, the state stores plain ones, and a
// restore turns them back into normalised ones: on a curved range the trip
// there and back can move a value by a step of a 32-bit float, in the
// parameter tree and in the active slot alike, so values are compared within
// a few such steps.
bool nearlyEqual (double a, double b)
{
    return a == b || std::abs (a - b) <= 1.0e-6 * std::max ({ 1.0, std::abs (a), std::abs (b) });
}

std::string stateDifference (const juce::MemoryBlock& saved, const juce::MemoryBlock& restored)
{
    const auto a = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    const auto b = juce::AudioProcessor::getXmlFromBinary (restored.getData(), (int) restored.getSize());
    if (a == nullptr || b == nullptr)
        return "a state is not XML";
    if (a->getNumAttributes() != b->getNumAttributes() || a->getNumChildElements() != b->getNumChildElements())
        return "other attributes or elements";
    for (int i = 0; i < a->getNumAttributes(); ++i)
        if (a->getAttributeName (i) != b->getAttributeName (i) || a->getAttributeValue (i) != b->getAttributeValue (i))
            return "attribute " + a->getAttributeName (i).toStdString();
    for (int c = 0; c < a->getNumChildElements(); ++c)
    {
        const auto* x = a->getChildElement (c);
        const auto* y = b->getChildElement (c);
        if (x->hasTagName ("PARAMETERS"))
        {
            if (! y->hasTagName ("PARAMETERS") || x->getNumChildElements() != y->getNumChildElements())
                return "the parameter tree";
            for (int p = 0; p < x->getNumChildElements(); ++p)
            {
                const auto* u = x->getChildElement (p);
                const auto* v = y->getChildElement (p);
                if (u->getStringAttribute ("id") != v->getStringAttribute ("id") ||
                    ! nearlyEqual (u->getDoubleAttribute ("value"), v->getDoubleAttribute ("value")))
                    return "parameter " + u->getStringAttribute ("id").toStdString() + ": " +
                           u->getStringAttribute ("value").toStdString() + " against " +
                           v->getStringAttribute ("value").toStdString();
            }
            continue;
        }
        if (! x->hasTagName ("Snapshot"))
        {
            if (! x->isEquivalentTo (y, false))
                return "element " + std::to_string (c) + " (" + x->getTagName().toStdString() + ")";
            continue;
        }
        if (! y->hasTagName ("Snapshot") || x->getNumAttributes() != y->getNumAttributes())
            return "snapshot " + std::to_string (c);
        for (int i = 0; i < x->getNumAttributes(); ++i)
        {
            const auto name = x->getAttributeName (i);
            const double u = x->getAttributeValue (i).getDoubleValue();
            const double v = y->getDoubleAttribute (name, -1.0);
            if (! y->hasAttribute (name) || ! nearlyEqual (u, v))
                return "snapshot " + std::to_string (c) + ", " + name.toStdString() + ": " +
                       x->getAttributeValue (i).toStdString() + " against " +
                       y->getStringAttribute (name).toStdString();
        }
    }
    return {};
}

// One host block as the runner heard it: enough to tell whether the meter's
// capture must have found loud audio in its last stretch.
struct HeardBlock
{
    int samples = 0;
    bool loud = false;
};

// Drives one processor through steps, as a host does, and checks each step.
class Runner
{
public:
    Runner (AudioWatch& audioWatch, const Limits& runLimits)
        : watch (audioWatch), limits (runLimits), processor (std::make_unique<DovraneProcessor>())
    {
        buffer32.setSize (2, kLongestBlock);
        buffer64.setSize (2, kLongestBlock);
    }

    bool failed() const { return ! outcome.findings.empty(); }

    // The oversampled frames a stretch of host samples costs now.
    double costOf (double hostSamples) const
    {
        const int factor = std::max (1, (int) processor->renderer().factor);
        return hostSamples * (double) factor * 1.25; // and now and then a second renderer during a switch
    }
    double budgetLeft() const { return limits.frameBudget - spent; }

    void execute (const Step& step)
    {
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
        fingerprint.add ((double) processor->getLatencySamples());
    }

    Outcome finish()
    {
        outcome.fingerprint = fingerprint.value;
        outcome.hostSeconds = hostSeconds;
        return outcome;
    }

    // What the generator may look at.
    bool isPrepared() const { return prepared; }
    int largestBlock() const { return hostBlock; }
    double hostRate() const { return rate; }
    double lastRate() const { return rate; }

private:
    void fail (const char* invariant, const std::string& detail)
    {
        if (failed())
            return;
        outcome.findings.push_back ({ invariant, detail, outcome.steps.empty() ? 0 : outcome.steps.size() - 1 });
    }

    void prepareHost (double newRate, int newBlock, bool doublePrecision)
    {
        // A preparation at the same rate goes on with the loudness capture.
        if (! everPrepared || newRate != rate)
            heardAtThisRate = 0.0;
        everPrepared = true;
        rate = newRate;
        hostBlock = std::clamp (newBlock, 1, kLongestBlock);
        precision = doublePrecision ? juce::AudioProcessor::doublePrecision : juce::AudioProcessor::singlePrecision;
        prepareLike (*processor);
        prepared = true;
        switchMayRun = false;
        heard.clear();
    }

    void prepareLike (DovraneProcessor& target) const
    {
        target.setRateAndBufferSizeDetails (rate, hostBlock);
        target.setProcessingPrecision (precision);
        target.prepareToPlay (rate, hostBlock);
    }

    void tickMessage()
    {
        processor->messageTick();
        switchMayRun = true;
    }

    void setNormalised (int index, float normalised)
    {
        if (index < 0 || index >= (int) qlx::kParameterIds.size())
            return;
        if (auto* p = processor->parameters.getParameter (qlx::kParameterIds[(std::size_t) index]))
            p->setValueNotifyingHost (normalised);
    }

    void setPlain (const char* id, float plain)
    {
        if (auto* p = processor->parameters.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    void importPresetAt (int index, bool resetGainMatch)
    {
        const auto& presets = factoryPresets();
        const juce::String refused = "{\"product\": \"nothing of ours\", \"low.freq_hz\": 10}";
        const bool accepted = processor->importPreset (
            index >= 0 && index < (int) presets.size() ? presets[(std::size_t) index].text : refused, resetGainMatch);
        fingerprint.add (accepted ? 1.0 : 0.0);
    }

    void snapshotOperation (int slot, int operation)
    {
        if (operation == 1)
            processor->copyToNew();
        else if (operation == 2)
            processor->copySnapshotTo (slot);
        else
            processor->selectSnapshot (slot);
    }

    // The next input sample of a signal; the runner's own generator keeps
    // every run of the same steps on the same samples.
    double nextUniform() { return (double) (signalEngine() >> 11) * 0x1.0p-53 * 2.0 - 1.0; }

    template <typename Sample>
    void fillInput (juce::AudioBuffer<Sample>& buffer, int n, Signal signal)
    {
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
                    tonePhase += 2.0 * M_PI * hz / rate;
                    l = r = amplitude * std::sin (tonePhase);
                    break;
                case Signal::broken:
                {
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

    // Plays one host block through the processor and checks its output. The
    // input may come from `given` (two channels of n samples); the output is
    // copied to `out` when it is given.
    template <typename Sample>
    void playIn (juce::AudioBuffer<Sample>& buffer, int n, Signal signal, bool hostBypass,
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
        const std::uint64_t firstSample = samplesFed;
        for (int i = 0; i < n; ++i)
        {
            std::uint8_t brokenChannels = 0;
            for (int c = 0; c < 2; ++c)
            {
                const double x = (double) buffer.getSample (c, i);
                if (! std::isfinite (x))
                    brokenChannels |= (std::uint8_t) (1 << c);
                else
                {
                    peakInput = std::max (peakInput, std::abs (x));
                    inputSquares += x * x;
                }
            }
            if (record) // the history of the instance the sequence drives
                nonFiniteInput[(std::size_t) (samplesFed++ % nonFiniteInput.size())] = brokenChannels;
        }
        // A host bypass, and POWER off with its 20 ms crossfade, hand the input
        // on as it is, delayed by the latency (during a quality switch the one
        // before it or the one after): an output sample may be as broken as an
        // input sample up to that far back.
        const bool bypassedNow = hostBypass || target.value ("global.bypass") >= 0.5f;
        const bool passesInput = bypassedNow || samplesSinceBypass <= (std::uint64_t) (0.02 * rate) + 1;
        samplesSinceBypass = bypassedNow ? 0 : samplesSinceBypass + (std::uint64_t) n;
        auto inputWasBroken = [&] (int c, int i)
        {
            if (! record || ! passesInput)
                return false;
            const auto at = firstSample + (std::uint64_t) i;
            for (std::uint64_t back = 0; back <= (std::uint64_t) kProbeMaxLag && back <= at; ++back)
                if ((nonFiniteInput[(std::size_t) ((at - back) % nonFiniteInput.size())] & (1 << c)) != 0)
                    return true;
            return false;
        };

        juce::MidiBuffer midi;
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
                if (! std::isfinite (y) && inputWasBroken (c, i))
                    continue;
                if (! std::isfinite (y) || std::abs (y) > kOutputBound * peakInput)
                {
                    fail ("bounded", "output sample " + std::to_string (i) + " of channel " + std::to_string (c) +
                                         " is " + format ("%.17g", y) + " (largest input so far " +
                                         format ("%.3g", peakInput) + ")");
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
        const double count = std::max (1.0, 2.0 * (double) n);
        const bool normalListening =
            ! hostBypass && processor->value ("monitor.mode") < 0.5f && processor->value ("global.bypass") < 0.5f;
        heard.push_back ({ n, normalListening && inputSquares / count >= kLoudMeanSquare &&
                                  outputSquares / count >= kLoudMeanSquare });
        while (heard.size() > 4096)
            heard.pop_front();
    }

    void play (int n, Signal signal, bool hostBypass, std::array<std::vector<double>, 2>* out,
               const std::array<std::vector<double>, 2>* given = nullptr)
    {
        spent += costOf (n);
        playOn (*processor, n, signal, hostBypass, given, out, true);
    }

    void playOn (DovraneProcessor& target, int n, Signal signal, bool hostBypass,
                 const std::array<std::vector<double>, 2>* given, std::array<std::vector<double>, 2>* out, bool record)
    {
        n = std::clamp (n, 0, kLongestBlock);
        if (out != nullptr)
            for (auto& channel : *out)
                channel.assign ((std::size_t) n, 0.0);
        if (precision == juce::AudioProcessor::doublePrecision)
            playIn (buffer64, n, signal, hostBypass, given, out, target, record);
        else
            playIn (buffer32, n, signal, hostBypass, given, out, target, record);
    }

    // Plays `seconds` of one signal in host blocks of the largest size.
    void playFor (double seconds, Signal signal)
    {
        for (int left = (int) std::ceil (seconds * rate); left > 0 && ! failed(); left -= hostBlock)
            play (std::min (left, hostBlock), signal, false, nullptr);
    }

    // A fresh instance holding this one's state, prepared as this one is.
    std::unique_ptr<DovraneProcessor> freshTwin()
    {
        const auto state = stateOf (*processor);
        auto twin = std::make_unique<DovraneProcessor>();
        twin->setStateInformation (state.getData(), (int) state.getSize());
        twin->setNonRealtime (processor->isNonRealtime());
        return twin;
    }

    void resetAndCompare()
    {
        if (! prepared)
        {
            processor->reset();
            return;
        }
        auto fresh = freshTwin();
        prepareLike (*fresh);
        processor->reset();

        const int n = std::min (hostBlock, 2048);
        std::array<std::vector<double>, 2> afterReset, freshOut;
        for (int b = 0; b < 2 && ! failed(); ++b)
        {
            play (n, Signal::silence, false, &afterReset);
            playOn (*fresh, n, Signal::silence, false, nullptr, &freshOut, false);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const double difference = std::abs (afterReset[(std::size_t) c][(std::size_t) i] -
                                                        freshOut[(std::size_t) c][(std::size_t) i]);
                    if (difference > 1.0e-6)
                    {
                        fail ("reset", "silent block " + std::to_string (b) + " after reset, sample " +
                                           std::to_string (i) + " of channel " + std::to_string (c) + ": " +
                                           format ("%.9g", afterReset[(std::size_t) c][(std::size_t) i]) +
                                           ", a fresh instance gives " +
                                           format ("%.9g", freshOut[(std::size_t) c][(std::size_t) i]));
                        return;
                    }
                }
        }
    }

    // As a host reloads a project: the state saved last goes back into the
    // live instance, which then holds it.
    void restoreSaved()
    {
        if (lastSaved.getSize() == 0)
            return;
        processor->setStateInformation (lastSaved.getData(), (int) lastSaved.getSize());
        const auto now = stateOf (*processor);
        fingerprint.add (now.getData(), now.getSize());
        if (now != lastSaved)
            if (const auto difference = stateDifference (lastSaved, now); ! difference.empty())
                fail ("state round trip", "the live instance restored from a saved state saves another: " + difference);
    }

    void saveAndRestore()
    {
        const auto saved = stateOf (*processor);
        lastSaved = saved;
        fingerprint.add (saved.getData(), saved.getSize());
        auto restored = std::make_unique<DovraneProcessor>();
        restored->setStateInformation (saved.getData(), (int) saved.getSize());
        const auto again = stateOf (*restored);
        const bool sameBytes = again == saved;
        if (! sameBytes)
        {
            const auto difference = stateDifference (saved, again);
            if (! difference.empty())
            {
                fail ("state round trip", "the restored instance saves another state: " + difference);
                return;
            }
        }
        if (! prepared)
            return;

        restored->setNonRealtime (processor->isNonRealtime());
        prepareHost (rate, hostBlock, precision == juce::AudioProcessor::doublePrecision);
        prepareLike (*restored);
        const int n = std::min (hostBlock, 2048);
        std::array<std::vector<double>, 2> input, original, copy;
        for (int b = 0; b < 3 && ! failed(); ++b)
        {
            for (auto& channel : input)
            {
                channel.resize ((std::size_t) n);
                for (auto& x : channel)
                    x = 0.5 * nextUniform();
            }
            play (n, Signal::noise, false, &original, &input);
            playOn (*restored, n, Signal::noise, false, &input, &copy, false);
            if (! sameOutput (original, copy, sameBytes))
            {
                fail ("state round trip", "after preparing both alike, block " + std::to_string (b) +
                                              " of the restored instance differs from the original's");
                return;
            }
        }
    }

    // Bit for bit when the two instances hold the same bytes; else as close
    // as values a float step apart allow.
    static bool sameOutput (const std::array<std::vector<double>, 2>& a, const std::array<std::vector<double>, 2>& b,
                            bool exactly)
    {
        if (exactly)
            return a == b;
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < a[c].size(); ++i)
                if (std::abs (a[c][i] - b[c][i]) > 1.0e-4 * std::max (1.0, std::abs (a[c][i])))
                    return false;
        return true;
    }

    void matchGain (double loudSeconds, int switches)
    {
        if (loudSeconds > 0.0 && prepared)
        {
            // Through the sound, heard as it is.
            setPlain ("monitor.mode", 0.0f);
            setPlain ("global.bypass", 0.0f);
            const int pieces = switches + 1;
            for (int piece = 0; piece < pieces && ! failed(); ++piece)
            {
                if (piece > 0)
                {
                    // Another oversampling choice, taken by the next tick.
                    const int choice = 1 + (int) (signalEngine() % 5);
                    setPlain ("quality.factor", (float) choice);
                    tickMessage();
                }
                playFor (loudSeconds / pieces, Signal::noise);
            }
        }
        if (failed())
            return;

        const int mode = (int) std::nearbyint (processor->value ("gain_match.mode"));
        const float before = processor->value ("gain_match.correction_db");
        const auto message = processor->applyGainMatch();
        const float after = processor->value ("gain_match.correction_db");
        fingerprint.add (message);

        juce::String label;
        double required = 0.0, captured = 0.0, correction = 0.0;
        const std::string quoted = "\"" + message.toStdString() + "\"";
        if (parseReplaced (message, label, correction))
        {
            if (label != modeLabel (mode))
                fail ("gain match", "the message names another mode: " + quoted);
            else if (! (std::abs ((double) after - correction) <= 0.051))
                fail ("gain match", quoted + " but the correction is " + format ("%.3f dB", after));
            return;
        }
        if (! parseNeeds (message, label, required, captured))
        {
            fail ("gain match", "an unknown message: " + quoted);
            return;
        }
        if (label != modeLabel (mode) || std::abs (required - requiredSeconds (mode)) > 1e-9)
            fail ("gain match", "the message names another mode or requirement: " + quoted);
        else if (after != before)
            fail ("gain match", quoted + " but the correction moved");
        else if (captured > heardAtThisRate + 0.15)
            fail ("gain match", quoted + " but only " + format ("%.2f", heardAtThisRate) +
                                    " s were played since the host prepared at this rate");
        else if (prepared && loudSeconds >= required + kMatchMarginSeconds)
            fail ("gain match", quoted + " after " + format ("%.2f", loudSeconds) + " s of loud noise with " +
                                    std::to_string (switches) + " oversampling switches");
        else if (captured >= required + 0.15 && lastHeardLoud (kLoudWindowSeconds))
            fail ("gain match", quoted + " while the last " + format ("%.1f", kLoudWindowSeconds) +
                                    " s were loud at input and output");
    }

    bool lastHeardLoud (double seconds) const
    {
        double samples = 0.0;
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
        {
            if (! it->loud)
                return false;
            samples += it->samples;
            if (samples >= seconds * rate)
                return true;
        }
        return false;
    }

    void probeLatency()
    {
        const double settleSeconds = kProbeSettleSeconds + (switchMayRun ? 0.2 : 0.0);
        if (! prepared || costOf (settleSeconds * rate + 1024 + kProbeSamples) > budgetLeft())
            return;
        for (const auto& setting : kNeutralSound)
            setPlain (setting.id, setting.plain);

        // The neutral settings glide in (20 ms steps: a pass filter's corner
        // takes about 80 ms to leave the audible range, and 20 ms to fade out), and a switch the ticks may
        // have begun is taken and faded within 0.1 s and reported by the tick
        // after that.
        playFor (kProbeSettleSeconds, Signal::silence);
        for (int round = 0; switchMayRun && round < 2 && ! failed(); ++round)
        {
            tickMessage();
            playFor (0.1, Signal::silence);
        }
        if (switchMayRun)
            tickMessage();
        switchMayRun = false;
        if (failed())
            return;

        // The ring of the sound before.
        std::array<std::vector<double>, 2> last;
        const int quietCheck = std::min (hostBlock, 1024);
        play (quietCheck, Signal::silence, false, &last);
        double squares = 0.0;
        for (double y : last[0])
            squares += y * y;
        if (failed() || std::sqrt (squares / std::max (1, quietCheck)) > kProbeQuietRms)
            return;

        const int reported = processor->getLatencySamples();
        std::array<std::vector<double>, 2> input, output, piece, blockIn;
        for (auto& channel : input)
            channel.resize (kProbeSamples);
        double state = 0.0;
        for (int i = 0; i < kProbeSamples; ++i)
        {
            state += kNoiseCutoff * (0.4 * nextUniform() - state);
            input[0][(std::size_t) i] = state;
            input[1][(std::size_t) i] = -0.5 * state;
        }
        for (auto& channel : output)
            channel.reserve (kProbeSamples);
        for (int start = 0; start < kProbeSamples && ! failed(); start += hostBlock)
        {
            const int n = std::min (hostBlock, kProbeSamples - start);
            for (int c = 0; c < 2; ++c)
                blockIn[(std::size_t) c].assign (input[(std::size_t) c].begin() + start,
                                                 input[(std::size_t) c].begin() + start + n);
            play (n, Signal::noise, false, &piece, &blockIn);
            for (int c = 0; c < 2; ++c)
                output[(std::size_t) c].insert (output[(std::size_t) c].end(), piece[(std::size_t) c].begin(),
                                                piece[(std::size_t) c].end());
        }
        if (failed())
            return;

        const int measured = strongestLag (input[0], output[0]);
        if (measured != reported)
            fail ("latency", "reported " + std::to_string (reported) + " samples, the output is " +
                                 std::to_string (measured) + " samples late (rate " + format ("%.0f", rate) + ", " +
                                 (processor->isNonRealtime() ? "offline" : "realtime") + ", " +
                                 processor->qualityStatus().toStdString() + ")");
    }

    static int strongestLag (const std::vector<double>& input, const std::vector<double>& output)
    {
        int best = 0;
        double bestScore = -1.0;
        for (int lag = 0; lag <= kProbeMaxLag; ++lag)
        {
            double score = 0.0;
            for (std::size_t i = 0; i + (std::size_t) lag < output.size(); ++i)
                score += input[i] * output[i + (std::size_t) lag];
            if (score > bestScore)
            {
                bestScore = score;
                best = lag;
            }
        }
        return best;
    }

    AudioWatch& watch;
    Limits limits;
    std::unique_ptr<DovraneProcessor> processor;
    juce::AudioBuffer<float> buffer32;
    juce::AudioBuffer<double> buffer64;
    juce::AudioProcessor::ProcessingPrecision precision = juce::AudioProcessor::singlePrecision;
    bool prepared = false;
    double rate = 48000.0;
    int hostBlock = 512;
    bool switchMayRun = false; // a tick may have begun a switch that is still under way
    double peakInput = 1.0;
    std::uint64_t samplesFed = 0;
    std::array<std::uint8_t, 32768> nonFiniteInput{}; // per sample fed: bit c set when channel c was not finite
    std::uint64_t samplesSinceBypass = std::numeric_limits<std::uint32_t>::max(); // since the last bypassed block ended
    bool everPrepared = false;
    double heardAtThisRate = 0.0; // host audio played since the host first prepared at this rate
    double hostSeconds = 0.0;
    double spent = 0.0;
    double tonePhase = 0.0;
    std::deque<HeardBlock> heard;
    juce::MemoryBlock lastSaved; // by the last saveRestore step
    std::mt19937_64 signalEngine{ 20270104 };
    Fingerprint fingerprint;
    Outcome outcome;
};

// ---------------------------------------------------------------------------
// The generator.

constexpr double kRates[] = { 8000,  11025, 16000,  22050,  32000,  44100, 48000,
                              88200, 96000, 176400, 192000, 352800, 384000 };
constexpr int kBlocks[] = { 1, 2, 16, 32, 64, 100, 128, 256, 441, 480, 512, 1024, 2048, 4096, 8192 };

template <typename T, std::size_t N>
T pick (Choices& choices, const T (&table)[N])
{
    return table[choices.below ((std::uint32_t) N)];
}

float normalisedValue (Choices& choices)
{
    switch (choices.below (6))
    {
        case 0:
            return 0.0f;
        case 1:
            return 1.0f;
        case 2:
            return 0.5f;
        case 3:
            return (float) choices.below (7) / 6.0f; // the steps of most choices
        default:
            return (float) choices.below (1000001) / 1.0e6f;
    }
}

class Generator
{
public:
    Generator (Choices& source, const Runner& runner, const Limits& runLimits)
        : choices (source), live (runner), limits (runLimits)
    {
    }

    Step next()
    {
        if (! live.isPrepared() && choices.below (4) != 0)
            return nextPrepare();

        // Weights per kind: audio and ticks most often, the rest now and then.
        struct Weighted
        {
            StepKind kind;
            std::uint32_t weight;
        };
        static constexpr Weighted kinds[] = {
            { StepKind::prepare, 4 },      { StepKind::release, 1 },      { StepKind::reset, 3 },
            { StepKind::nonRealtime, 4 },  { StepKind::block, 30 },       { StepKind::parameter, 16 },
            { StepKind::program, 2 },      { StepKind::importPreset, 3 }, { StepKind::saveRestore, 2 },
            { StepKind::restoreState, 1 }, { StepKind::snapshot, 3 },     { StepKind::undo, 2 },
            { StepKind::redo, 1 },         { StepKind::matchGain, 3 },    { StepKind::tick, 18 },
            { StepKind::probeLatency, 4 },
        };
        std::uint32_t total = 0;
        for (const auto& k : kinds)
            total += k.weight;
        std::uint32_t roll = choices.below (total);
        StepKind kind = StepKind::tick;
        for (const auto& k : kinds)
        {
            if (roll < k.weight)
            {
                kind = k.kind;
                break;
            }
            roll -= k.weight;
        }

        switch (kind)
        {
            case StepKind::prepare:
                return nextPrepare();
            case StepKind::release:
                return release();
            case StepKind::reset:
                return reset();
            case StepKind::nonRealtime:
                return nonRealtime (choices.below (2) == 1);
            case StepKind::block:
                return nextBlock();
            case StepKind::parameter:
                return nextParameter();
            case StepKind::program:
                return program ((int) choices.below (3));
            case StepKind::importPreset:
                return importPreset ((int) choices.below ((std::uint32_t) factoryPresets().size() + 1),
                                     choices.below (2) == 1);
            case StepKind::saveRestore:
                return saveRestore();
            case StepKind::restoreState:
                return restoreState();
            case StepKind::snapshot:
                return snapshot ((int) choices.below (5), (int) choices.below (3));
            case StepKind::undo:
                return undo();
            case StepKind::redo:
                return redo();
            case StepKind::matchGain:
                return nextMatch();
            case StepKind::tick:
                return tick();
            case StepKind::probeLatency:
                return probeLatency();
        }
        return tick();
    }

private:
    Step nextPrepare()
    {
        // Often the same rate and size again, as hosts prepare repeatedly.
        double rate = live.lastRate();
        int size = live.largestBlock();
        if (! everPrepared || choices.below (3) != 0)
        {
            rate = choices.below (4) == 0 ? 8000.0 + (double) choices.below (376001) : pick (choices, kRates);
            size = choices.below (4) == 0 ? 1 + (int) choices.below (8192) : pick (choices, kBlocks);
        }
        everPrepared = true;
        return prepare (rate, size, choices.below (4) == 0);
    }

    Step nextBlock()
    {
        int size = 1 + (int) choices.below ((std::uint32_t) std::max (1, live.largestBlock()));
        const auto beyond = choices.below (20);
        if (beyond == 0)
            size = live.largestBlock() + 1 + (int) choices.below ((std::uint32_t) live.largestBlock());
        else if (beyond == 1)
            size = 0;
        else if (beyond < 6)
            size = live.largestBlock();
        // Rationed: a block that would overrun the budget is cut short.
        const double affordable = live.budgetLeft() / std::max (1.0, live.costOf (1.0));
        size = std::clamp (size, 0, std::max (0, (int) std::min (affordable, (double) kLongestBlock)));

        static constexpr Signal signals[] = { Signal::silence, Signal::noise,  Signal::noise, Signal::tone,
                                              Signal::tone,    Signal::broken, Signal::huge };
        return block (size, pick (choices, signals), choices.below (8) == 0);
    }

    Step nextParameter()
    {
        // The quality parameters more often than their share, since switches
        // are where the processor changes most.
        int index = (int) choices.below ((std::uint32_t) qlx::kParameterIds.size());
        if (choices.below (3) == 0)
            index = parameterIndexOf ("quality.factor") + (int) choices.below (4);
        Step step;
        step.kind = StepKind::parameter;
        step.index = index;
        step.value = normalisedValue (choices);
        return step;
    }

    Step nextMatch()
    {
        if (choices.below (3) != 0)
            return matchGain();
        const double seconds = choices.below (2) == 0 ? 1.0 : 3.6 + 0.1 * (double) choices.below (10);
        if (live.costOf (seconds * live.hostRate()) > live.budgetLeft())
            return matchGain();
        return matchGain (seconds, (int) choices.below (5));
    }

    Choices& choices;
    const Runner& live;
    Limits limits;
    bool everPrepared = false;
};

Outcome withRepeatCheck (Outcome first, AudioWatch& watch, const Limits& limits)
{
    if (! limits.checkRepeatable || ! first.findings.empty())
        return first;
    Runner again (watch, limits);
    for (const auto& step : first.steps)
    {
        again.execute (step);
        if (again.failed())
            break;
    }
    auto second = again.finish();
    if (! second.findings.empty())
        first.findings.push_back (
            { "repeatable",
              "the second run found: " + second.findings.front().invariant + ": " + second.findings.front().detail,
              second.findings.front().step });
    else if (second.fingerprint != first.fingerprint)
        first.findings.push_back ({ "repeatable",
                                    "the second run of the same steps gave other output, states or "
                                    "messages",
                                    first.steps.size() - 1 });
    return first;
}
} // namespace

Step prepare (double rate, int largestBlock, bool doublePrecision)
{
    Step s;
    s.kind = StepKind::prepare;
    s.rate = rate;
    s.size = largestBlock;
    s.flag = doublePrecision;
    return s;
}

Step release()
{
    Step s;
    s.kind = StepKind::release;
    return s;
}

Step reset()
{
    Step s;
    s.kind = StepKind::reset;
    return s;
}

Step nonRealtime (bool on)
{
    Step s;
    s.kind = StepKind::nonRealtime;
    s.flag = on;
    return s;
}

Step block (int samples, Signal signal, bool hostBypass)
{
    Step s;
    s.kind = StepKind::block;
    s.size = samples;
    s.signal = signal;
    s.flag = hostBypass;
    return s;
}

Step parameter (const char* id, float normalised)
{
    Step s;
    s.kind = StepKind::parameter;
    s.index = parameterIndexOf (id);
    s.value = normalised;
    return s;
}

Step program (int index)
{
    Step s;
    s.kind = StepKind::program;
    s.index = index;
    return s;
}

Step importPreset (int index, bool resetGainMatch)
{
    Step s;
    s.kind = StepKind::importPreset;
    s.index = index;
    s.flag = resetGainMatch;
    return s;
}

Step saveRestore()
{
    Step s;
    s.kind = StepKind::saveRestore;
    return s;
}

Step snapshot (int slot, int operation)
{
    Step s;
    s.kind = StepKind::snapshot;
    s.index = slot;
    s.size = operation;
    return s;
}

Step restoreState()
{
    Step s;
    s.kind = StepKind::restoreState;
    return s;
}

Step undo()
{
    Step s;
    s.kind = StepKind::undo;
    return s;
}

Step redo()
{
    Step s;
    s.kind = StepKind::redo;
    return s;
}

Step matchGain (double loudSeconds, int switches)
{
    Step s;
    s.kind = StepKind::matchGain;
    s.rate = loudSeconds;
    s.size = switches;
    return s;
}

Step tick()
{
    Step s;
    s.kind = StepKind::tick;
    return s;
}

Step probeLatency()
{
    Step s;
    s.kind = StepKind::probeLatency;
    return s;
}

std::string describe (const Step& s)
{
    switch (s.kind)
    {
        case StepKind::prepare:
            return "prepare (" + format ("%.0f", s.rate) + ", " + std::to_string (s.size) + ", " + flagText (s.flag) +
                   ")";
        case StepKind::release:
            return "release()";
        case StepKind::reset:
            return "reset()";
        case StepKind::nonRealtime:
            return "nonRealtime (" + flagText (s.flag) + ")";
        case StepKind::block:
            return "block (" + std::to_string (s.size) + ", " + signalName (s.signal) + ", " + flagText (s.flag) + ")";
        case StepKind::parameter:
            return std::string ("parameter (\"") +
                   (s.index >= 0 && s.index < (int) qlx::kParameterIds.size()
                        ? qlx::kParameterIds[(std::size_t) s.index]
                        : "?") +
                   "\", " + floatLiteral (s.value) + ")";
        case StepKind::program:
            return "program (" + std::to_string (s.index) + ")";
        case StepKind::importPreset:
            return "importPreset (" + std::to_string (s.index) + ", " + flagText (s.flag) + ")";
        case StepKind::saveRestore:
            return "saveRestore()";
        case StepKind::restoreState:
            return "restoreState()";
        case StepKind::snapshot:
            return "snapshot (" + std::to_string (s.index) + ", " + std::to_string (s.size) + ")";
        case StepKind::undo:
            return "undo()";
        case StepKind::redo:
            return "redo()";
        case StepKind::matchGain:
            return "matchGain (" + format ("%.1f", s.rate) + ", " + std::to_string (s.size) + ")";
        case StepKind::tick:
            return "tick()";
        case StepKind::probeLatency:
            return "probeLatency()";
    }
    return "?";
}

std::string describe (const Sequence& sequence)
{
    std::string text;
    for (const auto& step : sequence)
        text += "    " + describe (step) + ",\n";
    return text;
}

const std::vector<Invariant>& invariants()
{
    return kInvariants;
}

Outcome runGenerated (Choices& choices, AudioWatch& watch, const Limits& limits)
{
    Runner runner (watch, limits);
    Generator generator (choices, runner, limits);
    for (int i = 0; i < limits.maxSteps && ! runner.failed() && ! choices.exhausted(); ++i)
        runner.execute (generator.next());
    return withRepeatCheck (runner.finish(), watch, limits);
}

Outcome runFixed (const Sequence& sequence, AudioWatch& watch, const Limits& limits)
{
    // The budget shapes what the generator draws; a given sequence runs whole.
    Limits unrationed = limits;
    unrationed.frameBudget = std::numeric_limits<double>::infinity();
    Runner runner (watch, unrationed);
    for (const auto& step : sequence)
    {
        runner.execute (step);
        if (runner.failed())
            break;
    }
    return withRepeatCheck (runner.finish(), watch, unrationed);
}

Sequence shrink (const Sequence& failing, AudioWatch& watch, const Limits& limits)
{
    auto brokenBy = [&] (const Sequence& steps) -> std::string
    {
        const auto outcome = runFixed (steps, watch, limits);
        return outcome.findings.empty() ? std::string() : outcome.findings.front().invariant;
    };
    const auto invariant = brokenBy (failing);
    if (invariant.empty())
        return failing;

    // Drops one step at a time, from the end, wherever the same promise
    // still breaks without it; then once more, since a later removal can
    // make an earlier step unnecessary.
    Sequence steps = failing;
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = steps.size(); i-- > 0;)
        {
            auto without = steps;
            without.erase (without.begin() + (std::ptrdiff_t) i);
            if (brokenBy (without) == invariant)
                steps = std::move (without);
        }
    return steps;
}

std::string report (const Outcome& outcome)
{
    std::string text;
    for (const auto& finding : outcome.findings)
    {
        std::string promise;
        for (const auto& row : kInvariants)
            if (finding.invariant == row.name)
                promise = row.promise;
        text += finding.invariant + " (" + promise + "): " + finding.detail + "\n  at step " +
                std::to_string (finding.step) + " of:\n";
    }
    text += describe (outcome.steps);
    return text;
}
} // namespace host_sequence
