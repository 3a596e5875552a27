/*
 * Draws random host sequences, prints them as C++ steps, replays them and cuts failing ones down.
 * For a generated run, Generator picks one step from Choices, a Runner executes it, and the next
 * draw looks at what that left behind: whether the processor is prepared, its last rate and block
 * size, and the budget left. A fixed run hands its steps to a Runner without a generator. Both end
 * in withRepeatCheck, and shrink judges its candidates through runFixed. The step constructors and
 * describe mirror each other, so a printed sequence can be pasted back as code.
 */
#include "HostSequenceRunner.h"

#include <algorithm>
#include <limits>

namespace host_sequence
{
// Joins bytes most significant first and takes the remainder by n. For n = 97 the byte 200 gives
// 200 % 97 = 6; n = 1024 takes two bytes, and 1000001 takes four.
std::uint32_t ByteChoices::below (std::uint32_t n)
{
    std::uint32_t word = 0;
    // Only as many bytes as the range needs, so that small decisions stay
    // one byte each and the fuzzer's mutations stay local.
    const int bytes = n <= 0x100u ? 1 : (n <= 0x10000u ? 2 : 4);
    // Bytes past the end read as 0, so a step that starts on the last byte is still completed,
    // with its remaining choices at 0.
    for (int i = 0; i < bytes; ++i)
        word = (word << 8) | (position < size ? data[position++] : 0u);
    // The guard keeps n = 0 from dividing by zero. A byte has been used up even when n is 0 or 1.
    return n <= 1 ? 0 : word % n;
}

namespace
{
int parameterIndexOf (const char* id)
{
    return qlx::parameterIndex (id);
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
    // Nine significant digits are enough to bring any finite float back exactly. 1 prints as "1"
    // and needs ".0" before the suffix, since 1f is not valid C++, while 1e-06 already reads as
    // floating point.
    auto text = format ("%.9g", (double) value);
    if (text.find_first_of (".e") == std::string::npos)
        text += ".0";
    return text + "f";
}

std::string flagText (bool flag)
{
    return flag ? "true" : "false";
}

// A step of a kind, with every other field at its default.
Step stepOf (StepKind kind)
{
    Step s;
    s.kind = kind;
    return s;
}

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

// Favours the ends and the middle of the range: 0, 1 and 0.5 take one case in six each, sixths
// take another, and the last two cases spread over millionths with both 0 and 1 within reach.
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

// Keeps references to the choices and the runner, so both must outlive it. Each step it returns
// has to be executed before next() is called again, or the state it reads is out of date.
class Generator
{
public:
    Generator (Choices& source, const Runner& runner, const Limits& runLimits)
        : choices (source), live (runner), limits (runLimits)
    {
    }

    Step next()
    {
        // Three times in four an unprepared processor is prepared next. Otherwise the whole table
        // stays open, so that ticks, parameters and state calls also reach a processor that is not
        // prepared.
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
        // Summed from the table, so a weight can be changed without touching the draw. The weights
        // add up to 97 now, of which blocks have 30.
        std::uint32_t total = 0;
        for (const auto& k : kinds)
            total += k.weight;
        std::uint32_t roll = choices.below (total);
        StepKind kind = StepKind::tick;
        for (const auto& k : kinds)
        {
            // Walks the table, taking off each weight passed. A roll of 12 loses 4, 1, 3 and 4,
            // reaches 0 and lands on block, as do the rolls up to 41.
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
                // The range is one larger than the number of presets: the index past the end makes
                // the runner import its refused text instead.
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
        // The first preparation has to draw its own values; later ones keep the last rate and size
        // one time in three.
        if (! everPrepared || choices.below (3) != 0)
        {
            // One time in four an arbitrary whole rate from 8000 to 384000, both included,
            // otherwise one from the table. The size is drawn the same way, from 1 to 8192.
            rate = choices.below (4) == 0 ? 8000.0 + (double) choices.below (376001) : pick (choices, kRates);
            size = choices.below (4) == 0 ? 1 + (int) choices.below (8192) : pick (choices, kBlocks);
        }
        everPrepared = true;
        return prepare (rate, size, choices.below (4) == 0);
    }

    // Sizes run from 1 to the prepared largest block. Of twenty draws, one goes beyond that size
    // by up to as much again, one is empty and four are exactly the largest block.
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
        // With 3000 frames left at factor 4, a sample costs 5, so at most 600 samples fit. A spent
        // budget gives an empty block, not a negative size.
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
        // Relies on quality.factor being followed by the other three quality parameters in
        // kParameterIds; moving them apart would turn this extra share towards other parameters.
        if (choices.below (3) == 0)
            index = parameterIndexOf ("quality.factor") + (int) choices.below (4);
        auto step = stepOf (StepKind::parameter);
        step.index = index;
        step.value = normalisedValue (choices);
        return step;
    }

    // Two times in three the match is asked for without loud noise first, so it meets whatever the
    // earlier blocks left.
    Step nextMatch()
    {
        if (choices.below (3) != 0)
            return matchGain();
        // Either 1 second or 3.6 to 4.5 seconds in steps of a tenth.
        const double seconds = choices.below (2) == 0 ? 1.0 : 3.6 + 0.1 * (double) choices.below (10);
        // The whole stretch is priced beforehand, since it cannot be cut short like a block. Where
        // it does not fit, the match still happens, without the noise.
        if (live.costOf (seconds * live.hostRate()) > live.budgetLeft())
            return matchGain();
        return matchGain (seconds, (int) choices.below (5));
    }

    Choices& choices;
    const Runner& live;
    Limits limits;
    bool everPrepared = false;
};
} // namespace

Step prepare (double rate, int largestBlock, bool doublePrecision)
{
    auto s = stepOf (StepKind::prepare);
    s.rate = rate;
    s.size = largestBlock;
    s.flag = doublePrecision;
    return s;
}

Step nonRealtime (bool on)
{
    auto s = stepOf (StepKind::nonRealtime);
    s.flag = on;
    return s;
}

Step block (int samples, Signal signal, bool hostBypass)
{
    auto s = stepOf (StepKind::block);
    s.size = samples;
    s.signal = signal;
    s.flag = hostBypass;
    return s;
}

Step parameter (const char* id, float normalised)
{
    auto s = stepOf (StepKind::parameter);
    s.index = parameterIndexOf (id);
    s.value = normalised;
    return s;
}

Step program (int index)
{
    auto s = stepOf (StepKind::program);
    s.index = index;
    return s;
}

Step importPreset (int index, bool resetGainMatch)
{
    auto s = stepOf (StepKind::importPreset);
    s.index = index;
    s.flag = resetGainMatch;
    return s;
}

Step snapshot (int slot, int operation)
{
    auto s = stepOf (StepKind::snapshot);
    s.index = slot;
    s.size = operation;
    return s;
}

Step matchGain (double loudSeconds, int switches)
{
    auto s = stepOf (StepKind::matchGain);
    s.rate = loudSeconds;
    s.size = switches;
    return s;
}

// Has to follow the constructors: a new field or kind needs its argument here in the same order,
// or the printed line makes a different step.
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
            // Prints the id, as parameter() takes an id and looks up the index itself. An index
            // outside the table prints as "?" instead of reading past its end.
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

// Steps are drawn one at a time and executed at once, because the generator reads the live
// processor. Drawing the whole list first would leave it with the state from before the first
// step.
Outcome runGenerated (Choices& choices, AudioWatch& watch, const Limits& limits)
{
    Runner runner (watch, limits);
    Generator generator (choices, runner, limits);
    // A failure ends the run, so the broken step is the last one in the outcome. A byte source
    // that is empty from the start gives no steps at all.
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

// Each candidate is run from the start in a new Runner, so n steps can cost up to 2n + 1 calls of
// runFixed: 121 for 60 steps.
Sequence shrink (const Sequence& failing, AudioWatch& watch, const Limits& limits)
{
    auto brokenBy = [&] (const Sequence& steps) -> std::string
    {
        const auto outcome = runFixed (steps, watch, limits);
        return outcome.findings.empty() ? std::string() : outcome.findings.front().invariant;
    };
    // A sequence that does not fail when replayed gives nothing to compare with and comes back
    // unchanged.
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
            // Works on a copy, so that a step that turns out to be needed stays in place. Going
            // down from the end keeps i valid after a removal, since only steps behind it move.
            auto without = steps;
            without.erase (without.begin() + (std::ptrdiff_t) i);
            // Compares the name of the promise, not the detail, which may name another sample or
            // value once steps are gone. A candidate that breaks a different promise is turned
            // down.
            if (brokenBy (without) == invariant)
                steps = std::move (without);
        }
    return steps;
}
} // namespace host_sequence
