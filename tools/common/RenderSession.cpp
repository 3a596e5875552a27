/*
 * Turns command-line sound settings into processor state, pushes an audio file through that
 * processor in host-sized blocks and prints what presets and parameters exist. Option callbacks
 * store text in a SoundOptions; applySound later replays it on a processor, where each step may
 * override what an earlier one set. renderFile prepares the processor, opens the output and drives
 * runHostBlocks with two callbacks that share its local state: one reads and meters the input, the
 * other drops the latency, writes and meters the output. Failures travel back as juce::Result
 * messages, and the first one ends the work.
 */
#include "RenderSession.h"

#include "AudioFiles.h"
#include "plugin/GesturePrefs.h"
#include "plugin/ParameterLayout.h"
#include "plugin/StateReader.h"
#include "presets/FileAccess.h"
#include "presets/PresetFile.h"
#include "presets/PresetLibrary.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>

namespace qlx::render
{
namespace
{
juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

// Accepts the text only when the whole of it is one finite number; on failure `value` keeps what
// it held.
bool parseNumber (const juce::String& text, double& value)
{
    const auto s = text.trim().toStdString();
    if (s.empty())
        return false;
    char* end = nullptr;
    const double parsed = std::strtod (s.c_str(), &end);
    // strtod stops at the first character it cannot use, so for "12 dB" `end` stands after the 2
    // and the text is refused. It also reads "inf" and "nan", which the finite check turns away.
    if (end != s.c_str() + s.size() || ! std::isfinite (parsed))
        return false;
    value = parsed;
    return true;
}

// Examples: 0.5 becomes "0.5000" and then "0.5"; 20 becomes "20.0000", "20." and then "20";
// -0.00001 rounds to "-0.0000", shrinks to "-0" and is returned as "0".
juce::String formatNumber (double value)
{
    // Up to four decimals, without trailing zeros.
    auto text = juce::String (value, 4);
    // Zeros may be trimmed only behind a decimal point; without this test a text such as "100"
    // would shrink to "1".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text == "-0" ? juce::String ("0") : text;
}

// A choice parameter is described by index and name, as in "0 Off, 1 On", because --set takes
// either; other parameters give the two ends of their plain range.
juce::String describeRange (const juce::RangedAudioParameter& parameter)
{
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        juce::StringArray entries;
        for (int i = 0; i < choice->choices.size(); ++i)
            entries.add (juce::String (i) + " " + choice->choices[i]);
        return entries.joinIntoString (", ");
    }
    const auto& range = parameter.getNormalisableRange();
    return formatNumber (range.start) + " to " + formatNumber (range.end);
}

// The plain value a --set text stands for: a number, or for a choice
// parameter also one of its names in any letter case.
juce::Result plainValueFor (const juce::RangedAudioParameter& parameter, const juce::String& id,
                            const juce::String& text, double& plain)
{
    const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter);
    // Names are tried before numbers. If a choice at index 2 is called "4", the text "4" selects
    // index 2, not index 4.
    if (choice != nullptr && choice->choices.contains (text, true))
    {
        plain = choice->choices.indexOf (text, true);
        return juce::Result::ok();
    }

    if (! parseNumber (text, plain))
        return juce::Result::fail (id + "=" + text + ": not a number" +
                                   (choice != nullptr ? juce::String (" or a choice name") : juce::String()) +
                                   " (values: " + describeRange (parameter) + ")");

    // The limits are plain values, both ends included. For a choice parameter given by number,
    // this is what keeps the index within the list.
    const auto& range = parameter.getNormalisableRange();
    if (plain < range.start || plain > range.end)
        return juce::Result::fail (id + "=" + text + ": out of range (values: " + describeRange (parameter) + ")");
    const bool discrete = choice != nullptr || dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr;
    // Choice and integer parameters have no values between the steps, so 2.5 is refused here
    // instead of being rounded silently later; "3.0" passes because it equals its rounded value.
    if (discrete && plain != std::round (plain))
        return juce::Result::fail (id + "=" + text + ": not a whole number (values: " + describeRange (parameter) +
                                   ")");
    return juce::Result::ok();
}

// Sets one parameter from text. The id must be known to parameterIndex as well as to the
// processor, and nothing changes in the processor unless the value passes plainValueFor.
juce::Result setParameter (DovraneProcessor& processor, const juce::String& id, const juce::String& text)
{
    auto* parameter = parameterIndex (id.toRawUTF8()) >= 0 ? processor.parameters.getParameter (id) : nullptr;
    if (parameter == nullptr)
        return juce::Result::fail ("unknown parameter id " + quoted (id) +
                                   " (dovrane-render --list-parameters shows them)");

    double plain = 0.0;
    if (auto checked = plainValueFor (*parameter, id, text, plain); checked.failed())
        return checked;
    // The host-facing setter takes a normalised value from 0 to 1, so the plain value goes through
    // the parameter's own range first. On a linear range of 0 to 10, a plain 5 is passed on as
    // 0.5.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) plain));
    return juce::Result::ok();
}

// Stricter than setParameter: the text must be a choice name, so an index is refused unless a
// choice happens to bear that number as its name. The error speaks of the command-line option, not
// of the parameter id.
juce::Result setChoiceByName (DovraneProcessor& processor, const char* id, const char* option, const juce::String& name)
{
    const auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (id));
    jassert (choice != nullptr);
    // The null test stands beside the assertion because jassert does nothing in a release build;
    // the message then has an empty list of choices.
    if (choice == nullptr || ! choice->choices.contains (name, true))
        return juce::Result::fail (juce::String (option) + " " + name + ": unknown (choices: " +
                                   (choice != nullptr ? choice->choices.joinIntoString (", ") : juce::String()) + ")");
    // The name is known to be in the list by now, so plainValueFor takes its name branch and
    // yields the index.
    return setParameter (processor, id, name);
}

juce::Result applyState (DovraneProcessor& processor, const juce::File& file)
{
    // A regular file no larger than the processor takes; a pipe or a device
    // would keep the tool waiting or reading for ever.
    const auto name = quoted (file.getFullPathName());
    const auto refusal = name + " is not a plug-in state this build accepts: ";
    juce::MemoryBlock bytes;
    const auto read = readRegularFile (file, (std::size_t) kMaxStateBytes, bytes);
    // An oversized file is reported as a state that is not accepted, in the same wording as a
    // refusal by restoreState; other read failures say that the file could not be read.
    if (read == FileReadStatus::tooLarge)
        return juce::Result::fail (refusal + describe (StateStatus::tooLarge));
    if (read != FileReadStatus::ok)
        return juce::Result::fail ("cannot read the state file " + name + ": " + describe (read));

    // The processor takes a state whole or not at all.
    const auto restored = processor.restoreState (bytes.getData(), (int) bytes.getSize());
    if (! restored.accepted())
        return juce::Result::fail (refusal + describe (restored));
    return juce::Result::ok();
}

// Matches the bare name or "Group/Name", in any letter case. The name is remembered only after the
// import succeeded, so a refused preset leaves no name behind from here.
juce::Result applyFactoryPreset (DovraneProcessor& processor, const juce::String& wanted, bool resetGainMatch)
{
    // All matches are gathered instead of stopping at the first, so that a name used twice is
    // reported. With "A/Warm" and "B/Warm", "warm" finds two and fails, while "a/warm" finds one.
    std::vector<BuiltInPreset> matches;
    for (auto& preset : PresetLibrary::builtIn())
        if (preset.name.equalsIgnoreCase (wanted) || (preset.group + "/" + preset.name).equalsIgnoreCase (wanted))
            matches.push_back (std::move (preset));

    if (matches.empty())
        return juce::Result::fail ("unknown factory preset " + quoted (wanted) +
                                   " (dovrane-render --list-presets shows them)");
    if (matches.size() > 1)
    {
        // Lists the full group and name of each match; these are the spellings that can be given
        // to tell them apart.
        juce::StringArray names;
        for (const auto& preset : matches)
            names.add (quoted (preset.group + "/" + preset.name));
        return juce::Result::fail ("more than one factory preset is called " + quoted (wanted) + "; name one of " +
                                   names.joinIntoString (", "));
    }
    if (const auto status = processor.importPreset (matches.front().document, resetGainMatch);
        status != PresetStatus::ok)
        return juce::Result::fail ("the factory preset " + quoted (wanted) + " was refused: " + describe (status));
    // As the preset menu does: the name goes into a state saved afterwards.
    processor.rememberPreset (matches.front().name);
    return juce::Result::ok();
}

juce::Result applyPresetFile (DovraneProcessor& processor, const juce::File& file, bool resetGainMatch)
{
    const auto name = quoted (file.getFullPathName());
    const auto read = readPresetFile (file);
    // A failed read carries its status past the import, so the two checks below cover both steps.
    const auto status =
        read.status == PresetStatus::ok ? processor.importPreset (read.document, resetGainMatch) : read.status;
    // This status gets the "cannot read" wording; the others say that the content was not
    // accepted.
    if (status == PresetStatus::empty)
        return juce::Result::fail ("cannot read the preset file " + name + ": " + describe (status));
    if (status != PresetStatus::ok)
        return juce::Result::fail (name + " is not a preset this build accepts: " + describe (status));
    processor.rememberPreset (read.document.name);
    return juce::Result::ok();
}

// Uses the steady clock, so that a change of the system time during a render cannot distort the
// duration or make it negative.
double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

// The static's initialiser runs on the first call only. The last argument of setenv replaces a
// value already present in the environment, so the caller's own setting does not matter.
std::unique_ptr<DovraneProcessor> makeProcessor()
{
    // setenv is not safe beside another thread's getenv: it is set once,
    // before the first processor, on the thread that makes them all.
    static const bool userDefaultSkipped = ::setenv ("QLX_SKIP_USER_DEFAULT", "1", 1) == 0;
    juce::ignoreUnused (userDefaultSkipped);
    return std::make_unique<DovraneProcessor>();
}

// The callbacks write into `sound` through a captured reference, so it must stay alive and in
// place until the table has finished parsing. They record text only; ids, names and values are
// checked when applySound runs.
void addSoundOptions (cli::OptionTable& table, SoundOptions& sound, bool everything)
{
    table.value ("--state", "FILE", "a plug-in state as a host stores it (as dovrane-render\n--save-state writes it)",
                 cli::storeFile ("--state", sound.stateFile));
    table.value ("--preset", "NAME", "a factory preset (\"Group/Name\" when names repeat)",
                 [&sound] (const juce::String& text)
                 {
                     // Blank text is refused because an empty `preset` means "not given" to
                     // applySound, which would otherwise ignore the option without a word.
                     if (text.trim().isEmpty())
                         return juce::Result::fail ("--preset needs a name (dovrane-render --list-presets shows them)");
                     sound.preset = text.trim();
                     return juce::Result::ok();
                 });
    if (! everything)
        return;

    table.value ("--preset-file", "FILE", "a preset file (.qlxdovranepreset)",
                 cli::storeFile ("--preset-file", sound.presetFile));
    table.repeatable ("--set", "ID=VALUE",
                      "one parameter by plain value (dB, Hz, %, amount, choice\n"
                      "index or choice name); repeatable, later ones win",
                      [&sound] (const juce::String& text)
                      {
                          if (! text.containsChar ('='))
                              return juce::Result::fail ("--set takes id=value, not \"" + text + "\"");
                          // The split is at the first equals sign, so "a=b=c" gives the id "a" and
                          // the value "b=c". Entries are appended in command-line order, which is
                          // what lets later ones win.
                          sound.settings.emplace_back (text.upToFirstOccurrenceOf ("=", false, false).trim(),
                                                       text.fromFirstOccurrenceOf ("=", false, false).trim());
                          return juce::Result::ok();
                      });
    table.value ("--factor", "CHOICE", "oversampling: " + choiceNames (kOversamplingFactorNames).joinIntoString (", "),
                 [&sound] (const juce::String& text)
                 {
                     // As with --preset, an empty text would read as "not given" in applySound.
                     if (text.isEmpty())
                         return juce::Result::fail ("--factor needs a value");
                     sound.factor = text;
                     return juce::Result::ok();
                 });
    table.value ("--filter", "CHOICE",
                 choiceNames (kOversamplingFilterTexts).joinIntoString (", ") +
                     "\n"
                     "(renders are offline: without these the offline\n"
                     "choices quality.offline_factor and quality.offline_filter\n"
                     "apply where they are not " +
                     kUseRealtimeText.choice +
                     "; with them the\n"
                     "offline choice follows the one given)",
                 [&sound] (const juce::String& text)
                 {
                     if (text.isEmpty())
                         return juce::Result::fail ("--filter needs a value");
                     sound.filter = text;
                     return juce::Result::ok();
                 });
    table.flag ("--keep-gain-match",
                "keep a preset's own gain-match correction (by default\n"
                "it is reset to 0 dB, as the plug-in does)",
                [&sound] { sound.keepGainMatch = true; });
}

// Needs the finished options, since the two may come in any order on the command line. applySound
// does not repeat this check: given both, it would apply the factory preset and then the file over
// it. A state together with either preset is allowed.
juce::Result checkSoundOptions (const SoundOptions& sound)
{
    if (sound.preset.isNotEmpty() && sound.presetFile != juce::File())
        return juce::Result::fail ("--preset and --preset-file exclude each other");
    return juce::Result::ok();
}

// The interval is a tenth of a second in samples, 4800 at 48 kHz. It is at least 1, so that the
// countdown in add can reach zero. `untilPublish` copies `publishInterval`, which works because
// the latter is declared first in the class.
LevelTrack::LevelTrack (double sampleRate)
    : publishInterval (std::max (1, (int) std::lround (sampleRate / 10.0))), untilPublish (publishInterval)
{
    meter.prepare (sampleRate);
}

// The countdown carries over from call to call, so the moments at which the meter is sampled
// depend on the stream alone and not on how it is cut into blocks.
void LevelTrack::add (const float* left, const float* right, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const double l = left[i];
        const double r = right[i];
        // Only the meter's input side is read; its output side is fed the same.
        meter.push (l, r, l, r);
        // One linear peak for both channels together; finish converts it to decibels.
        peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
        if (--untilPublish == 0)
        {
            publish();
            untilPublish = publishInterval;
        }
    }
}

void LevelTrack::publish()
{
    meter.publish();
    const auto reading = meter.read();
    // The first valid reading is taken whatever its level, since the -120 in a fresh summary is a
    // placeholder and not a measurement. After that only a louder one replaces it.
    if (reading.shortTermValid && (! summary.shortTermValid || reading.shortTermIn > summary.shortTermMaxLufs))
    {
        summary.shortTermValid = true;
        summary.shortTermMaxLufs = reading.shortTermIn;
    }
}

// Call it after the last add. The extra publish brings in the samples since the last full
// interval, which for a short stream may be all of them.
LevelTrack::Summary LevelTrack::finish()
{
    publish();
    const auto reading = meter.read();
    summary.integratedValid = reading.integratedValid;
    summary.integratedLufs = reading.integratedIn;
    // Full scale 1.0 gives 0 dB and 0.5 gives about -6.02 dB. Silence gets the floor of -120, as
    // the logarithm of zero is not finite.
    summary.peakDb = peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -120.0;
    return summary;
}

// The order decides which setting wins: a preset is laid over the state, --set over both, and
// --factor and --filter over --set. There is no rollback: what was applied before a failure stays
// in the processor.
juce::Result applySound (DovraneProcessor& processor, const SoundOptions& options)
{
    // A default-constructed juce::File stands for an option that was not given.
    if (options.stateFile != juce::File())
        if (auto applied = applyState (processor, options.stateFile); applied.failed())
            return applied;

    // Presets are imported as the plug-in imports them with its default
    // preferences: their gain-match correction is reset, unless asked to keep it.
    const GesturePrefs defaults;
    // Both must agree: --keep-gain-match can turn the reset off, but cannot turn it on against the
    // default preference.
    const bool resetGainMatch = ! options.keepGainMatch && defaults.resetGainMatch;

    if (options.preset.isNotEmpty())
        if (auto applied = applyFactoryPreset (processor, options.preset.trim(), resetGainMatch); applied.failed())
            return applied;

    if (options.presetFile != juce::File())
        if (auto applied = applyPresetFile (processor, options.presetFile, resetGainMatch); applied.failed())
            return applied;

    for (const auto& [id, value] : options.settings)
        if (auto applied = setParameter (processor, id, value); applied.failed())
            return applied;

    // The tool always renders offline: a choice given here is the realtime
    // choice, and the offline one is set to follow it.
    if (options.factor.isNotEmpty())
    {
        if (auto applied = setChoiceByName (processor, "quality.factor", "--factor", options.factor); applied.failed())
            return applied;
        // Without this step an offline factor from the state, a preset or --set could still decide
        // the render. It therefore comes after them and overrides even an explicit --set of
        // quality.offline_factor.
        if (auto applied = setParameter (processor, "quality.offline_factor", kUseRealtimeText.choice);
            applied.failed())
            return applied;
    }

    if (options.filter.isNotEmpty())
    {
        if (auto applied = setChoiceByName (processor, "quality.filter", "--filter", options.filter); applied.failed())
            return applied;
        // The same pairing for the filter, independent of the factor: giving only --filter leaves
        // both factor parameters as they were.
        if (auto applied = setParameter (processor, "quality.offline_filter", kUseRealtimeText.choice);
            applied.failed())
            return applied;
    }

    return juce::Result::ok();
}

// `blockSize` must be positive, or the position would never advance. A length of 1000 with blocks
// of 512 makes two calls, of 512 and 488 samples; a length of zero makes none and returns true.
bool runHostBlocks (DovraneProcessor& processor, int blockSize, juce::int64 length, const BlockFill& fill,
                    const BlockTake& take)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (juce::int64 position = 0; position < length; position += blockSize)
    {
        const int count = (int) std::min<juce::int64> (blockSize, length - position);
        // The buffer is reused, so it still holds the previous block's output. Clearing it lets
        // `fill` write fewer samples than `count`, or none, and leave silence in the rest.
        block.clear();
        if (! fill (block, position, count))
            return false;
        // The host's block is exactly as long as the samples it holds.
        juce::AudioBuffer<float> hostBlock (block.getArrayOfWritePointers(), 2, count);
        // `hostBlock` refers to the memory of `block` instead of copying it. The processor
        // overwrites the input in place, and `take` reads the result from there.
        processor.processBlock (hostBlock, midi);
        if (take && ! take (hostBlock, position, count))
            return false;
    }
    return true;
}

// Checks the channel count and chooses the format before touching the processor, and opens the
// output only after preparing it. The report is complete only on success: levels and time are
// filled in at the very end.
juce::Result renderFile (DovraneProcessor& processor, const RenderTarget& target, AtomicAudioFile& output,
                         RenderReport& report, const std::function<void (double)>& progress)
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (auto opened = openAudioFile (target.input, reader); opened.failed())
        return opened;
    if (reader->numChannels > 2)
        return juce::Result::fail (quoted (target.input.getFullPathName()) + " has " +
                                   juce::String (reader->numChannels) +
                                   " channels; the plug-in takes mono or stereo files only");

    juce::AudioFormat* format = nullptr;
    int bits = 0;
    if (auto chosen = chooseOutputFormat (target.output, target.bits, format, bits); chosen.failed())
        return chosen;

    const double rate = reader->sampleRate;
    const juce::int64 length = reader->lengthInSamples;
    const int blockSize = target.block;

    // What a host does before an offline render.
    processor.setNonRealtime (true);
    // Rate and block size are announced before prepareToPlay, and the offline flag before both.
    // The latency is read after preparing, so that it belongs to this rate, block size and mode.
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    const int latency = processor.getLatencySamples();

    // The output has two channels even for a mono input, because the processor is run in stereo.
    if (auto opened = output.open (*format, rate, 2, bits); opened.failed())
        return opened;

    report.sampleRate = rate;
    report.samples = length;
    report.latency = latency;
    report.monoInput = reader->numChannels == 1;
    report.quality = processor.qualityStatus();

    // The two tracks cover equally many samples: the input one sees just what came from the file,
    // the output one just what is written. Neither the silence added at the end nor the dropped
    // start affects the figures.
    LevelTrack inputLevels (rate);
    LevelTrack outputLevels (rate);
    const auto started = std::chrono::steady_clock::now();

    // The input followed by `latency` samples of silence goes through; the
    // first `latency` samples that come out are dropped, so the output lines
    // up with the input sample for sample.
    const juce::int64 total = length + latency;
    // The callbacks can only return false to stop the run, so each leaves its message here before
    // doing so.
    juce::String failure;
    int sinceProgress = 0;
    auto fill = [&] (juce::AudioBuffer<float>& block, juce::int64 position, int count)
    {
        // With 1000 samples, a latency of 100 and blocks of 512, the calls at 0, 512 and 1024 read
        // 512, 488 and 0 samples. The limit at zero matters for the last, where `length -
        // position` is -24.
        const int fromFile = (int) juce::jlimit<juce::int64> (0, count, length - position);
        if (fromFile == 0)
            return true;
        if (! reader->read (&block, 0, fromFile, position, true, true))
        {
            failure =
                "cannot read " + quoted (target.input.getFullPathName()) + " at sample " + juce::String (position);
            return false;
        }
        // Doubles a mono file onto the right channel before metering, so its input level is
        // measured as the stereo signal the processor receives.
        if (reader->numChannels == 1)
            block.copyFrom (1, 0, block, 0, 0, fromFile);
        inputLevels.add (block.getReadPointer (0), block.getReadPointer (1), fromFile);
        return true;
    };
    auto take = [&] (const juce::AudioBuffer<float>& block, juce::int64 position, int count)
    {
        // In the same example the first block skips 100 and writes 412, the next writes 512 and
        // the last 76, together the 1000 samples of the input. A latency longer than a block makes
        // whole blocks drop out.
        const int skip = (int) juce::jlimit<juce::int64> (0, count, latency - position);
        if (count > skip)
        {
            if (! output.write (block, skip, count - skip))
            {
                failure = "cannot write " + quoted (target.output.getFullPathName());
                return false;
            }
            outputLevels.add (block.getReadPointer (0, skip), block.getReadPointer (1, skip), count - skip);
        }
        sinceProgress += count;
        // Reports about once per quarter second of audio, and on the last block, so that the
        // fraction ends at 1. With a total of zero no block runs, hence no division by zero.
        if (progress && (sinceProgress >= rate / 4 || position + count >= total))
        {
            progress ((double) (position + count) / (double) total);
            sinceProgress = 0;
        }
        return true;
    };
    // Both callbacks set `failure` on each path that returns false, so the message is not empty
    // here.
    if (! runHostBlocks (processor, blockSize, total, fill, take))
        return juce::Result::fail (failure);
    processor.releaseResources();

    if (auto finished = output.finish(); finished.failed())
        return finished;

    // The clock started after preparation, so the time covers the block loop, releasing the
    // processor and finishing the output file, but neither opening nor preparing.
    report.wallSeconds = secondsSince (started);
    report.input = inputLevels.finish();
    report.output = outputLevels.finish();
    return juce::Result::ok();
}

// The map sorts by rank first and by group name second, so groups of equal rank stay separate and
// come out in a fixed order.
juce::String presetListing()
{
    std::map<std::pair<int, juce::String>, juce::StringArray> groups;
    for (const auto& preset : PresetLibrary::builtIn())
        groups[{ groupRank (preset.group), preset.group }].add (preset.name);

    juce::String text;
    for (auto& [key, names] : groups)
    {
        // Natural order puts "Take 2" before "Take 10". It sorts the list inside the map, which is
        // why the loop takes a non-const reference.
        names.sortNatural();
        text << key.second << "\n";
        for (const auto& name : names)
            text << "  " << name << "\n";
    }
    return text;
}

// Follows the order of kParameterIds. The ranges come from describeRange, as in the --set error
// messages, so the listed numbers and choice names can be typed as they stand.
juce::String parameterListing (DovraneProcessor& processor)
{
    juce::String text;
    for (const auto* id : kParameterIds)
    {
        const auto* parameter = processor.parameters.getParameter (id);
        if (parameter == nullptr)
            continue;
        text << juce::String (id).paddedRight (' ', 26) << describeRange (*parameter);
        if (parameter->getLabel().isNotEmpty())
            text << " " << parameter->getLabel();
        // As the host and the editor show it: the stored float of a
        // logarithmic range is not what anyone typed.
        text << "; default " << parameter->getText (parameter->getDefaultValue(), 0) << "\n";
    }
    return text;
}
} // namespace qlx::render
