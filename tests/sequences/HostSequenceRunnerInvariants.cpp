/*
 * Holds a processor to the promises that one block alone cannot show: a reset against a fresh
 * twin, a saved state against its restored copy, a gain match message against the audio played,
 * and the reported latency against a measured one. The checks feed audio through play and playOn
 * and report a broken promise through fail; their loops stop as soon as failed() is true. Message
 * parsers and an XML comparison turn text into values the checks can weigh. State blocks and gain
 * match messages also enter the fingerprint, by which withRepeatCheck compares two runs of the
 * same steps.
 */
#include "HostSequenceRunner.h"

#include <algorithm>
#include <cmath>

namespace host_sequence
{
namespace
{
constexpr double kNoiseCutoff = 0.05; // one-pole coefficient of the probe's low-passed noise

// The latency probe: its noise, the lags it searches, and how quiet the
// output must have become before it (a louder ring would hide the peak).
constexpr int kProbeSamples = 2048;
// The probe's own noise has an RMS of about 0.037 (uniform up to 0.4, through a one-pole filter
// with coefficient 0.05), so a ring below 0.01 cannot outweigh it in the correlation.
constexpr double kProbeQuietRms = 0.01;
constexpr double kProbeSettleSeconds = 0.15;

// What a match needs to have seen, and the margin that covers a settled edit
// (20 ms of glide and 100 ms of hold), a hand-over and a bucket.
constexpr double kMatchMarginSeconds = 0.6;
// How long the most recent audio must have been loud without a break before a refusal to match
// counts as wrong.
constexpr double kLoudWindowSeconds = 0.5;

// The sound of "Clean Reference" without its quality choice, as plain values.
struct PlainSetting
{
    const char* id;
    float plain;
};
// The quality choice is left out on purpose: the probe then measures the delay of whatever
// oversampling the steps had chosen.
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

// The first column must be spelled exactly as in the calls to fail, because report finds the
// promise by that name and prints an empty one when no row matches.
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

// The seconds figures of a "needs" message, or false for any other text.
bool parseNeeds (const juce::String& message, juce::String& label, double& required, double& captured)
{
    // For example "Integrated matching needs 3.0 seconds since the last settled edit. This capture
    // has 1.2 seconds. No correction was changed." gives the label "Integrated", 3.0 required and
    // 1.2 captured. The outputs are written only when all three fixed parts are present.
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

// Reads the message of a match that went through: "Short-term correction replaced with -2.3 dB."
// gives "Short-term" and -2.3. For any other text it returns false and leaves the outputs alone.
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

// Any mode but 1 and 2 counts as Integrated, so the label and requiredSeconds agree on every
// value.
juce::String modeLabel (int mode)
{
    return mode == 1 ? "Short-term" : (mode == 2 ? "Momentary" : "Integrated");
}

// Momentary loudness is measured over 400 ms and short-term loudness over 3 s; Integrated is held
// to 3 s as well.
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
    // The tolerance is absolute up to a magnitude of 1 and relative above it: 1e-6 near 1, and
    // 0.001 near 1000, where a 32-bit float step is about 0.00006. Testing a == b first lets equal
    // infinities pass, since their difference is NaN.
    return a == b || std::abs (a - b) <= 1.0e-6 * std::max ({ 1.0, std::abs (a), std::abs (b) });
}

// Walks both XML trees in step and names the first difference it meets. Only parameter values and
// snapshot attributes get the float tolerance; everything else must match as text and in order.
std::string stateDifference (const juce::MemoryBlock& saved, const juce::MemoryBlock& restored)
{
    const auto a = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    const auto b = juce::AudioProcessor::getXmlFromBinary (restored.getData(), (int) restored.getSize());
    if (a == nullptr || b == nullptr)
        return "a state is not XML";
    // With equal counts settled here, the loops below can use an index from a on b; otherwise
    // getChildElement could return null for b and be dereferenced.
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
            // The number of parameters must agree before the inner loop, for the same reason as
            // the counts at the root.
            if (! y->hasTagName ("PARAMETERS") || x->getNumChildElements() != y->getNumChildElements())
                return "the parameter tree";
            for (int p = 0; p < x->getNumChildElements(); ++p)
            {
                const auto* u = x->getChildElement (p);
                const auto* v = y->getChildElement (p);
                // The ids are compared position by position, so parameters saved in another order
                // are a difference even when each value is the same.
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
            // Passing false keeps the order of attributes significant, so an element that is
            // neither parameters nor a snapshot must be the same throughout.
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
            // hasAttribute decides whether the attribute is there, because the fallback of -1.0
            // could equal a stored -1.
            if (! y->hasAttribute (name) || ! nearlyEqual (u, v))
                return "snapshot " + std::to_string (c) + ", " + name.toStdString() + ": " +
                       x->getAttributeValue (i).toStdString() + " against " +
                       y->getStringAttribute (name).toStdString();
        }
    }
    return {};
}
} // namespace

const std::vector<Invariant>& invariants()
{
    return kInvariants;
}

// Puts the findings first and the steps once at the end, so every "at step N of:" points into that
// single list.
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

// The twin is made from the state before the reset and prepared alike, so the only thing that can
// set the two apart is what the reset left behind in the live instance.
void Runner::resetAndCompare()
{
    if (! prepared)
    {
        // Without a preparation there is no block size or rate to play at, so the step comes down
        // to the bare call.
        processor->reset();
        return;
    }
    auto fresh = freshTwin();
    prepareLike (*fresh);
    processor->reset();

    const int n = std::min (hostBlock, 2048);
    std::array<std::vector<double>, 2> afterReset, freshOut;
    // Two blocks let a remnant show that leaves the processor late: with host blocks of 512 the
    // comparison covers samples 0 to 1023 after the reset.
    for (int b = 0; b < 2 && ! failed(); ++b)
    {
        play (n, Signal::silence, false, &afterReset);
        playOn (*fresh, n, Signal::silence, false, nullptr, &freshOut, false);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                const double difference = std::abs (afterReset[(std::size_t) c][(std::size_t) i] -
                                                    freshOut[(std::size_t) c][(std::size_t) i]);
                // 1e-6 is 120 dB below full scale, so rounding differences pass while an audible
                // tail does not.
                if (difference > 1.0e-6)
                {
                    fail ("reset", "silent block " + std::to_string (b) + " after reset, sample " + std::to_string (i) +
                                       " of channel " + std::to_string (c) + ": " +
                                       format ("%.9g", afterReset[(std::size_t) c][(std::size_t) i]) +
                                       ", a fresh instance gives " +
                                       format ("%.9g", freshOut[(std::size_t) c][(std::size_t) i]));
                    return;
                }
            }
    }
}

void Runner::restoreSaved()
{
    // No saveRestore step has run yet, so there is nothing to reload.
    if (lastSaved.getSize() == 0)
        return;
    processor->setStateInformation (lastSaved.getData(), (int) lastSaved.getSize());
    const auto now = stateOf (*processor);
    fingerprint.add (now.getData(), now.getSize());
    // Other bytes alone are no finding, since the trip through normalised values can move a float
    // by a step; only a difference that stateDifference names is reported.
    if (now != lastSaved)
        if (const auto difference = stateDifference (lastSaved, now); ! difference.empty())
            fail ("state round trip", "the live instance restored from a saved state saves another: " + difference);
}

// Saves, restores into a new instance and saves again, then plays the same noise through both.
// Whether the two state blocks agree byte for byte decides how strictly the audio is compared
// later.
void Runner::saveAndRestore()
{
    const auto saved = stateOf (*processor);
    // Kept for restoreSaved, which may put this state back into the live instance many steps
    // later.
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

    // The host sets the offline flag on each instance, so the copy needs it set by hand, and
    // before it is prepared.
    restored->setNonRealtime (processor->isNonRealtime());
    // The live instance is prepared again too. Otherwise it would still carry filter memory and
    // tails of earlier audio, which the copy has never heard.
    prepareHost (rate, hostBlock, precision == juce::AudioProcessor::doublePrecision);
    prepareLike (*restored);
    const int n = std::min (hostBlock, 2048);
    std::array<std::vector<double>, 2> input, original, copy;
    for (int b = 0; b < 3 && ! failed(); ++b)
    {
        // The noise is drawn once and handed to both instances. Drawing it separately for each
        // would advance signalEngine in between and give them different samples.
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

bool Runner::sameOutput (const std::array<std::vector<double>, 2>& a, const std::array<std::vector<double>, 2>& b,
                         bool exactly)
{
    // Values are compared with ==, so a NaN at the same place in both still counts as a
    // difference.
    if (exactly)
        return a == b;
    // Expects b to hold at least as many samples as a. The tolerance is 1e-4 up to a magnitude of
    // 1 and grows beyond it: a sample of 3.0 may be off by 0.0003.
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < a[c].size(); ++i)
            if (std::abs (a[c][i] - b[c][i]) > 1.0e-4 * std::max (1.0, std::abs (a[c][i])))
                return false;
    return true;
}

// Plays the loud noise, asks for a match and judges the message against the correction and the
// audio heard. With loudSeconds at 0 nothing is played, and the match works with what earlier
// steps left in the capture.
void Runner::matchGain (double loudSeconds, int switches)
{
    if (loudSeconds > 0.0 && prepared)
    {
        // Through the sound, heard as it is.
        setPlain ("monitor.mode", 0.0f);
        setPlain ("global.bypass", 0.0f);
        // The noise is shared out evenly: 6 s with 2 switches makes three pieces of 2 s, with a
        // switch before the second and the third.
        const int pieces = switches + 1;
        for (int piece = 0; piece < pieces && ! failed(); ++piece)
        {
            if (piece > 0)
            {
                // Another oversampling choice, taken by the next tick.
                const int choice = 1 + (int) (signalEngine() % 5);
                // The choice, from 1 to 5, comes from signalEngine, so a repeated run makes the
                // same switches. It may pick the factor already set.
                setPlain ("quality.factor", (float) choice);
                tickMessage();
            }
            playFor (loudSeconds / pieces, Signal::noise);
        }
    }
    if (failed())
        return;

    const int mode = (int) std::nearbyint (processor->value ("gain_match.mode"));
    // Must be read before applyGainMatch, since a refusal is checked by comparing the correction
    // on either side of the call.
    const float before = processor->value ("gain_match.correction_db");
    const auto message = processor->applyGainMatch();
    const float after = processor->value ("gain_match.correction_db");
    fingerprint.add (message);

    juce::String label;
    double required = 0.0, captured = 0.0, correction = 0.0;
    const std::string quoted = "\"" + message.toStdString() + "\"";
    if (parseReplaced (message, label, correction))
    {
        // The margin of 0.051 dB fits a figure rounded to one decimal: 2.34 told as 2.3 is 0.04
        // off. The negated comparison makes a NaN correction fail as well.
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
    // The tests run in order and report one finding at most. A refusal must leave the correction
    // untouched, and its capture may exceed the audio heard at this rate by 0.15 s at most. It is
    // wrong after enough loud noise in this step (3.6 s for Integrated, 1.0 s for Momentary), or
    // when the capture has 0.15 s more than it needs and the latest audio was loud.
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
        fail ("gain match",
              quoted + " while the last " + format ("%.1f", kLoudWindowSeconds) + " s were loud at input and output");
}

// Walks back from the newest block. One quiet block, or a history shorter than the stretch, gives
// false. At 48000 Hz, 0.5 s takes 24000 samples, which is 47 blocks of 512.
bool Runner::lastHeardLoud (double seconds) const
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

void Runner::probeLatency()
{
    // The extra 0.2 s pays for the two rounds of 0.1 s below. At 48000 Hz the probe needs 10272
    // host samples, or 19872 with a switch under way; when the budget cannot cover that, the probe
    // is skipped without a finding.
    const double settleSeconds = kProbeSettleSeconds + (switchMayRun ? 0.2 : 0.0);
    if (! prepared || costOf (settleSeconds * rate + 1024 + kProbeSamples) > budgetLeft())
        return;
    // These settings are not put back afterwards, so the steps that follow continue from the
    // neutral sound.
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
    // One more tick after the last audio lets a finished switch be reported before
    // getLatencySamples is read.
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
    // Judged on the first channel only, the one that is correlated below. A sound still ringing
    // ends the probe without a finding, as a measurement through it would prove nothing.
    if (failed() || std::sqrt (squares / std::max (1, quietCheck)) > kProbeQuietRms)
        return;

    const int reported = processor->getLatencySamples();
    std::array<std::vector<double>, 2> input, output, piece, blockIn;
    for (auto& channel : input)
        channel.resize (kProbeSamples);
    double state = 0.0;
    for (int i = 0; i < kProbeSamples; ++i)
    {
        // Moves a twentieth of the way towards each new draw, so the state never leaves the range
        // of the draws, 0.4 either way.
        state += kNoiseCutoff * (0.4 * nextUniform() - state);
        input[0][(std::size_t) i] = state;
        input[1][(std::size_t) i] = -0.5 * state;
    }
    for (auto& channel : output)
        channel.reserve (kProbeSamples);
    // Cuts the probe into host blocks and joins the outputs again, so a delay that crosses a block
    // border is still measured whole: blocks of 1500 give 1500 and 548 samples. The loop relies on
    // hostBlock being at least 1.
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
    // No tolerance: being a single sample out is a finding.
    if (measured != reported)
        fail ("latency", "reported " + std::to_string (reported) + " samples, the output is " +
                             std::to_string (measured) + " samples late (rate " + format ("%.0f", rate) + ", " +
                             (processor->isNonRealtime() ? "offline" : "realtime") + ", " +
                             processor->qualityStatus().toStdString() + ")");
}

// Returns the lag with the largest sum of products. A tie keeps the smaller lag, so a silent
// output gives 0, and a delay beyond kProbeMaxLag cannot be found. The input must be at least as
// long as the output; with 2048 samples even the longest lag still sums 1792 products.
int Runner::strongestLag (const std::vector<double>& input, const std::vector<double>& output)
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
// Runs only when the first run had no findings. The new Runner starts its signal generator from
// the same seed, so the recorded steps meet the same input samples.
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
    // A finding in the second run says more than a differing fingerprint, so it is reported
    // instead, with the step at which it occurred.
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
} // namespace host_sequence
