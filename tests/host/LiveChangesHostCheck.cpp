// Changes that reach a running plug-in through its host, checked through the
// built bundles: a new oversampling choice takes effect while the host keeps
// processing, and an LV2 host shows the plug-in's values after every change
// that replaces them as a whole.
#include "../ScopedEnvironment.h"
#include "../UniqueFolder.h"
#include "HostSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace hostcheck;

int programIndex (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        if (plugin.getProgramName (i) == name)
            return i;
    return -1;
}

// A choice reaches the plug-in as a hosted parameter, found by its name; each
// format's host sets it its own way, by the choice's text or its index.
using SetChoice = std::function<void (juce::AudioPluginInstance&, const char* name, const char* text, int index)>;
using Loader = std::function<std::unique_ptr<juce::AudioPluginInstance>()>;

void waitForLatency (juce::AudioPluginInstance& plugin, int expected, const char* step)
{
    EXPECT_TRUE (processUntil (plugin, [&] { return plugin.getLatencySamples() == expected; }))
        << step << ": latency " << plugin.getLatencySamples() << ", expected " << expected;
    EXPECT_EQ (measuredDelay (plugin), expected) << step;
}

void runQualityCheck (const Loader& load, const SetChoice& setChoice)
{
    const int minimumPhase = oversamplerLatency (3, 0);
    const int linearStandard = oversamplerLatency (3, 2);
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (kRate, kBlock);
    keepProcessing (*plugin, 200);

    // "Clean Reference" is neutral and asks for 1x: the first switch.
    const int clean = programIndex (*plugin, "Clean Reference");
    ASSERT_GE (clean, 0);
    plugin->setCurrentProgram (clean);
    waitForLatency (*plugin, 0, "Clean Reference");

    setChoice (*plugin, "OVERSAMPLING", "8x", 4);
    waitForLatency (*plugin, minimumPhase, "8x");

    // The filter alone switches as well. 4x has another latency with this
    // filter, so the restored state below shows whether 8x runs.
    setChoice (*plugin, "OVERSAMPLING FILTER", "LinearStandard", 2);
    waitForLatency (*plugin, linearStandard, "8x LinearStandard");

    // A session saved at 8x and opened again: the host prepares the new
    // instance first and restores the state afterwards.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    auto reopened = load();
    ASSERT_NE (reopened, nullptr);
    reopened->prepareToPlay (kRate, kBlock);
    keepProcessing (*reopened, 300); // some time at the default choice, as a session does
    reopened->setStateInformation (state.getData(), (int) state.getSize());
    waitForLatency (*reopened, linearStandard, "restored");
}

TEST (Vst3LiveChanges, OversamplingChoiceTakesEffectWhileTheHostProcesses)
{
    runQualityCheck (loadVst3,
                     [] (juce::AudioPluginInstance& plugin, const char* name, const char* text, int)
                     {
                         auto* parameter = findParameter (plugin, name);
                         ASSERT_NE (parameter, nullptr) << name;
                         parameter->setValueNotifyingHost (parameter->getValueForText (text));
                     });
}

// An offline render through the hosted bundle: the host prepares with offline
// processing on, the offline choice runs with its latency, and a realtime
// choice made during the render (the plug-in's timer runs between the blocks)
// changes nothing until the next preparation; two renders agree to the byte.
std::vector<float> renderOffline (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter& realtimeChoice,
                                  int latency)
{
    plugin.releaseResources();
    plugin.prepareToPlay (kRate, kBlock);
    for (int wait = 0; wait < 100 && plugin.getLatencySamples() != latency; ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (plugin.getLatencySamples(), latency) << "after the preparation";

    std::mt19937 rng (9);
    std::normal_distribution<float> normal (0.0f, 0.2f);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    std::vector<float> rendered;
    for (int b = 0; b < 400; ++b)
    {
        if (b == 40)
            realtimeChoice.setValueNotifyingHost (realtimeChoice.getValueForText ("1x"));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (c, i, normal (rng));
        plugin.processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        for (int c = 0; c < 2; ++c)
            rendered.insert (rendered.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + kBlock);
        if (plugin.getLatencySamples() != latency)
        {
            ADD_FAILURE() << "latency " << plugin.getLatencySamples() << " at block " << b;
            break;
        }
    }
    realtimeChoice.setValueNotifyingHost (realtimeChoice.getValueForText ("Auto"));
    return rendered;
}

TEST (Vst3LiveChanges, OfflineRendersRunTheOfflineChoiceAndNeverSwitchMidway)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    auto* offlineChoice = findParameter (*plugin, "OFFLINE OVERSAMPLING");
    auto* realtimeChoice = findParameter (*plugin, "OVERSAMPLING");
    ASSERT_NE (offlineChoice, nullptr);
    ASSERT_NE (realtimeChoice, nullptr);
    offlineChoice->setValueNotifyingHost (offlineChoice->getValueForText ("8x"));

    plugin->setNonRealtime (true);
    const int latency = oversamplerLatency (3, 0);
    const auto first = renderOffline (*plugin, *realtimeChoice, latency);
    const auto second = renderOffline (*plugin, *realtimeChoice, latency);
    ASSERT_EQ (first.size(), second.size());
    EXPECT_TRUE (first == second);
}

// An LV2 host knows a parameter by its property URI and its range from the
// bundle's Turtle data; it hands the plug-in plain values. The URI ends in the
// parameter's identifier with its dots written as underscores.
struct Lv2Range
{
    double minimum = 0.0, maximum = 1.0;
};

std::map<juce::String, Lv2Range> readLv2Ranges()
{
    std::map<juce::String, Lv2Range> ranges;
    const juce::File folder (environment ("DOVRANE_LV2_FOLDER"));
    for (const auto& bundle : folder.findChildFiles (juce::File::findDirectories, false, "*.lv2"))
    {
        juce::StringArray lines;
        bundle.getChildFile ("dsp.ttl").readLines (lines);
        // One subject per unindented line; a parameter's block says so in its
        // first statement.
        juce::String subject;
        bool isParameter = false;
        auto numberAfter = [] (const juce::String& line, const char* key)
        { return line.fromFirstOccurrenceOf (key, false, false).trim().getDoubleValue(); };
        for (const auto& line : lines)
        {
            if (line.isNotEmpty() && ! juce::CharacterFunctions::isWhitespace (line[0]))
            {
                subject = line.startsWith ("plug:") ? line.substring (5).trim() : juce::String();
                isParameter = false;
            }
            else if (line.contains ("a lv2:Parameter"))
                isParameter = subject.isNotEmpty();
            else if (isParameter && line.contains ("lv2:minimum"))
                ranges[subject].minimum = numberAfter (line, "lv2:minimum");
            else if (isParameter && line.contains ("lv2:maximum"))
                ranges[subject].maximum = numberAfter (line, "lv2:maximum");
        }
    }
    return ranges;
}

juce::String identifierOf (juce::AudioProcessorParameter& parameter)
{
    if (auto* hosted = dynamic_cast<juce::AudioPluginInstance::HostedParameter*> (&parameter))
        return hosted->getParameterID().fromLastOccurrenceOf (":", false, false);
    return {};
}

// The plain values as the host shows them.
std::map<juce::String, double> hostValues (juce::AudioPluginInstance& plugin,
                                           const std::map<juce::String, Lv2Range>& ranges)
{
    std::map<juce::String, double> values;
    for (auto* parameter : plugin.getParameters())
    {
        const auto found = ranges.find (identifierOf (*parameter));
        if (found != ranges.end())
            values[found->first] = found->second.minimum +
                                   (double) parameter->getValue() * (found->second.maximum - found->second.minimum);
    }
    return values;
}

// The plain values as the plug-in holds them: the parameter tree of the
// state block that the plug-in stores inside the host's LV2 state.
std::map<juce::String, double> pluginValues (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto text = hostState.toString();
    const auto encoded = text.fromFirstOccurrenceOf ("StateString>", false, false)
                             .fromFirstOccurrenceOf ("\"", false, false)
                             .upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock block;
    std::map<juce::String, double> values;
    if (! block.fromBase64Encoding (encoded) || block.getSize() < 8)
        return values;

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (block.getData(), 4));
    const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8,
                                                             juce::jmin (length, (int) block.getSize() - 8)));
    if (xml == nullptr)
        return values;
    if (const auto* tree = xml->getChildByName ("PARAMETERS"))
        for (const auto* child : tree->getChildIterator())
            values[child->getStringAttribute ("id").replaceCharacter ('.', '_')] = child->getDoubleAttribute ("value");
    return values;
}

// Plain values travel as 32-bit floats in both directions.
double tolerance (const Lv2Range& range)
{
    return 1e-5 * (range.maximum - range.minimum);
}

bool hostShowsPluginValues (juce::AudioPluginInstance& plugin, const std::map<juce::String, Lv2Range>& ranges)
{
    const auto host = hostValues (plugin, ranges);
    const auto own = pluginValues (plugin);
    if (own.size() != 47 || host.size() != 47)
        return false;
    for (const auto& [id, value] : own)
    {
        const auto shown = host.find (id);
        if (shown == host.end() || std::abs (shown->second - value) > tolerance (ranges.at (id)))
            return false;
    }
    return true;
}

void expectHostShowsPluginValues (juce::AudioPluginInstance& plugin, const std::map<juce::String, Lv2Range>& ranges,
                                  const char* event)
{
    const bool settled = processUntil (plugin, [&] { return hostShowsPluginValues (plugin, ranges); });
    EXPECT_TRUE (settled) << event;
    if (settled)
        return;
    const auto host = hostValues (plugin, ranges);
    const auto own = pluginValues (plugin);
    EXPECT_EQ (own.size(), 47u) << event;
    for (const auto& [id, value] : own)
    {
        const auto shown = host.find (id);
        ASSERT_NE (shown, host.end()) << event << ": " << id;
        EXPECT_NEAR (shown->second, value, tolerance (ranges.at (id))) << event << ": " << id;
    }
}

TEST (Lv2LiveChanges, OversamplingChoiceTakesEffectWhileTheHostProcesses)
{
    const auto ranges = readLv2Ranges();
    runQualityCheck (loadLv2,
                     [&] (juce::AudioPluginInstance& plugin, const char* name, const char*, int index)
                     {
                         auto* parameter = findParameter (plugin, name);
                         ASSERT_NE (parameter, nullptr) << name;
                         const auto range = ranges.find (identifierOf (*parameter));
                         ASSERT_NE (range, ranges.end()) << name;
                         parameter->setValueNotifyingHost ((float) ((index - range->second.minimum) /
                                                                    (range->second.maximum - range->second.minimum)));
                     });
}

// A fresh folder, removed with everything in it afterwards.
struct ScopedFolder
{
    const juce::File folder = testing_support::createUniqueFolder ("dovrane-host");
    ~ScopedFolder() { folder.deleteRecursively(); }
};

// A user's default preset, so that a new instance opens with values that are
// not the defaults the host reads from the bundle.
constexpr const char* kStoredDefault = R"({
  "product": "com.quorlax.dovrane",
  "schema": "1",
  "routing": "v1",
  "voicing": "dovrane_rev4_v1",
  "variationBank": "v1",
  "name": "Host Check",
  "group": "User",
  "parameters": {
    "drive.amount_pct": 60,
    "low.amount": 0.5,
    "low.freq_hz": 120,
    "mid.boost": 0,
    "output.gain_db": -3,
    "curve.tilt": 1.5
  }
})";

TEST (Lv2LiveChanges, HostShowsThePluginsValuesAfterEveryWholeChange)
{
    const auto ranges = readLv2Ranges();
    ASSERT_EQ (ranges.size(), 47u);

    const ScopedFolder home;
    const auto presetFolder = home.folder.getChildFile (".config").getChildFile ("Quorlax").getChildFile ("Dovrane");
    ASSERT_TRUE (presetFolder.createDirectory());
    ASSERT_TRUE (presetFolder.getChildFile ("User").getChildFile ("Host Check.qlxdovranepreset").create());
    ASSERT_TRUE (presetFolder.getChildFile ("User/Host Check.qlxdovranepreset").replaceWithText (kStoredDefault));
    ASSERT_TRUE (presetFolder.getChildFile ("default.txt").replaceWithText ("User/Host Check.qlxdovranepreset"));
    const testing_support::ScopedEnvironment homeVariable ("HOME", home.folder.getFullPathName().toStdString());
    const testing_support::ScopedEnvironment skipVariable ("QLX_SKIP_USER_DEFAULT", std::nullopt);

    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (kRate, kBlock);
    expectHostShowsPluginValues (*plugin, ranges, "instantiation");
    EXPECT_NEAR (hostValues (*plugin, ranges)["drive_amount_pct"], 60.0, 1e-4);

    const int clean = programIndex (*plugin, "Clean Reference");
    ASSERT_GE (clean, 0);
    plugin->setCurrentProgram (clean);
    expectHostShowsPluginValues (*plugin, ranges, "program change");
    EXPECT_NEAR (hostValues (*plugin, ranges)["drive_amount_pct"], 0.0, 1e-4);

    // A second instance opens at the stored default; its state brings those
    // values back into the first.
    auto other = loadLv2();
    ASSERT_NE (other, nullptr);
    other->prepareToPlay (kRate, kBlock);
    keepProcessing (*other, 300);
    juce::MemoryBlock state;
    other->getStateInformation (state);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    expectHostShowsPluginValues (*plugin, ranges, "state restore");
    EXPECT_NEAR (hostValues (*plugin, ranges)["low_freq_hz"], 120.0, 1e-3);
}
// An LV2 host says it renders offline through the free-wheeling port, with
// every block: a realtime choice made during such a render waits.
TEST (Lv2LiveChanges, OfflineRendersNeverSwitchMidway)
{
    const auto ranges = readLv2Ranges();
    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr);
    auto* realtimeChoice = findParameter (*plugin, "OVERSAMPLING");
    ASSERT_NE (realtimeChoice, nullptr);
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (kRate, kBlock);
    keepProcessing (*plugin, 200);
    const int latency = plugin->getLatencySamples();

    const auto range = ranges.find (identifierOf (*realtimeChoice));
    ASSERT_NE (range, ranges.end());
    realtimeChoice->setValueNotifyingHost (
        (float) ((1 - range->second.minimum) / (range->second.maximum - range->second.minimum)));
    keepProcessing (*plugin, 500);
    EXPECT_EQ (plugin->getLatencySamples(), latency);
    EXPECT_EQ (measuredDelay (*plugin), latency);
}

} // namespace
