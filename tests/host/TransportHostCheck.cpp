// The host's transport through the built bundles: what a stopped transport,
// an offline render the host does or does not prepare, and the host stopping
// processing do to the latency heard and to the sound that rings on.
#include "HostSupport.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
using namespace hostcheck;

void runMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// A choice by its index among `count`: both formats' hosts map the choices
// evenly onto the normalised range (an LV2 host from the bundle's integer
// range, which its texts do not reach).
void setChoice (juce::AudioPluginInstance& plugin, const char* name, int index, int count)
{
    auto* parameter = findParameter (plugin, name);
    ASSERT_NE (parameter, nullptr) << name;
    parameter->setValueNotifyingHost ((float) index / (float) (count - 1));
}

// The choices' indices as the parameters list them.
constexpr int kFactors = 6, kFilters = 4, kOfflineFactors = 7, kOfflineFilters = 5;
constexpr int kFourTimes = 3, kEightTimes = 4, kSixteenTimes = 5;
constexpr int kLinearSmooth = 1, kLinearSteep = 3;

// The latency the host shows once the plug-in's report has reached it.
bool latencyBecomes (juce::AudioPluginInstance& plugin, int expected)
{
    const auto end = juce::Time::getMillisecondCounter() + kPatienceMs;
    while (plugin.getLatencySamples() != expected && juce::Time::getMillisecondCounter() < end)
        runMessages (10);
    return plugin.getLatencySamples() == expected;
}

// How the host goes on after a choice made while its transport stood.
struct ResumeCase
{
    const char* name;
    bool offline;
    bool samePreparation; // a preparation at the same rate and block size, which JUCE's VST3 hosting skips
};

const ResumeCase kResumes[] = {
    { "an offline render without a preparation", true, false },
    { "an offline render after a same-size preparation", true, true },
    { "realtime playback", false, false },
};

// The transport stands at 4x Minimum Phase; the user picks 8x Linear Steep;
// the host then renders or plays. What it hears is what it compensates. A
// VST3 host hands the choice over at once and is told the latency while the
// transport stands. An LV2 host hands control values over with a block and
// reads the latency from the plug-in's latency port, which a block writes:
// the choice reaches the plug-in with the first block of the render, and
// waits while that render is offline.
enum class LatencyReach
{
    whileStopped,
    withTheNextBlock
};

void expectStoppedChoiceHeardAsReported (const std::function<std::unique_ptr<juce::AudioPluginInstance>()>& load,
                                         LatencyReach reach)
{
    const int fourMin = oversamplerLatency (2, 0);
    const int eightSteep = oversamplerLatency (3, 3);
    for (const auto& c : kResumes)
    {
        SCOPED_TRACE (c.name);
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        setChoice (*plugin, "OVERSAMPLING", kFourTimes, kFactors);
        plugin->prepareToPlay (kRate, kBlock);
        keepProcessing (*plugin, 200);
        ASSERT_TRUE (latencyBecomes (*plugin, fourMin));

        setChoice (*plugin, "OVERSAMPLING", kEightTimes, kFactors);
        setChoice (*plugin, "OVERSAMPLING FILTER", kLinearSteep, kFilters);
        if (reach == LatencyReach::whileStopped)
        {
            EXPECT_TRUE (latencyBecomes (*plugin, eightSteep)) << "reported while stopped";
        }
        else
        {
            runMessages (400);
        }

        plugin->setNonRealtime (c.offline);
        if (c.samePreparation)
            plugin->prepareToPlay (kRate, kBlock);
        const bool switches = reach == LatencyReach::whileStopped || ! c.offline;
        const int expected = switches ? eightSteep : fourMin;
        if (reach == LatencyReach::withTheNextBlock && switches)
        {
            EXPECT_TRUE (processUntil (*plugin, [&] { return plugin->getLatencySamples() == expected; }));
        }
        EXPECT_EQ (measuredDelay (*plugin), plugin->getLatencySamples());
        EXPECT_EQ (plugin->getLatencySamples(), expected);
    }
}

TEST (Vst3Transport, AChoiceMadeWhileStoppedIsHeardWithTheLatencyReported)
{
    expectStoppedChoiceHeardAsReported (loadVst3, LatencyReach::whileStopped);
}

TEST (Lv2Transport, AChoiceMadeWhileStoppedIsHeardWithTheLatencyReported)
{
    expectStoppedChoiceHeardAsReported (loadLv2, LatencyReach::withTheNextBlock);
}

// The offline choice applies to renders the host prepares offline, and only
// to those; whichever choice plays, the host is told its latency.
struct OfflineCase
{
    const char* name;
    bool releaseFirst; // the host releases the plug-in, so that its next preparation is not skipped
    bool offlineChoiceRuns;
};

TEST (Vst3Transport, TheOfflineChoiceAppliesToRendersTheHostPreparesOffline)
{
    const int fourMin = oversamplerLatency (2, 0);
    const int sixteenSmooth = oversamplerLatency (4, 1);
    for (const auto& c : { OfflineCase{ "a same-size preparation, skipped", false, false },
                           OfflineCase{ "released and prepared again", true, true } })
    {
        SCOPED_TRACE (c.name);
        auto plugin = loadVst3();
        ASSERT_NE (plugin, nullptr);
        setChoice (*plugin, "OVERSAMPLING", kFourTimes, kFactors);
        setChoice (*plugin, "OFFLINE OVERSAMPLING", kSixteenTimes + 1, kOfflineFactors);
        setChoice (*plugin, "OFFLINE FILTER", kLinearSmooth + 1, kOfflineFilters);
        plugin->prepareToPlay (kRate, kBlock);
        keepProcessing (*plugin, 200);
        ASSERT_TRUE (latencyBecomes (*plugin, fourMin));

        plugin->setNonRealtime (true);
        if (c.releaseFirst)
            plugin->releaseResources();
        plugin->prepareToPlay (kRate, kBlock);
        const int expected = c.offlineChoiceRuns ? sixteenSmooth : fourMin;
        EXPECT_TRUE (latencyBecomes (*plugin, expected));
        EXPECT_EQ (measuredDelay (*plugin), expected);
        runMessages (300); // the plug-in's timer comes between the render's blocks
        EXPECT_EQ (measuredDelay (*plugin), expected);
        EXPECT_EQ (plugin->getLatencySamples(), expected);
    }
}

// JUCE's LV2 wrapper prepares once, at instantiation: the offline choice
// never applies, and free-wheeling keeps the realtime choice with its latency.
TEST (Lv2Transport, TheOfflineChoiceNeverAppliesThroughJuceSevensWrapper)
{
    const int fourMin = oversamplerLatency (2, 0);
    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr);
    setChoice (*plugin, "OVERSAMPLING", kFourTimes, kFactors);
    setChoice (*plugin, "OFFLINE OVERSAMPLING", kSixteenTimes + 1, kOfflineFactors);
    plugin->prepareToPlay (kRate, kBlock);
    keepProcessing (*plugin, 200);
    ASSERT_TRUE (latencyBecomes (*plugin, fourMin));
    plugin->setNonRealtime (true);
    plugin->releaseResources();
    plugin->prepareToPlay (kRate, kBlock);
    EXPECT_EQ (measuredDelay (*plugin), fourMin);
    EXPECT_EQ (plugin->getLatencySamples(), fourMin);
}

// A VST3 host that stops processing calls setProcessing (false) and later
// setProcessing (true), and the plug-in stays active: the first block after
// it starts from silence instead of ringing on.
void setProcessing (juce::AudioPluginInstance& plugin, bool processing)
{
    struct ComponentOf : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin.getExtensions (visitor);
    auto* component = visitor.component;
    ASSERT_NE (component, nullptr);
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor)),
               Steinberg::kResultOk);
    ASSERT_NE (processor, nullptr);
    processor->setProcessing (processing ? 1 : 0);
    processor->release();
}

float peakOfBlock (juce::AudioPluginInstance& plugin, bool noise, juce::Random& random)
{
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i)
            buffer.setSample (c, i, noise ? 0.5f * (random.nextFloat() * 2.0f - 1.0f) : 0.0f);
    plugin.processBlock (buffer, midi);
    return std::max (buffer.getMagnitude (0, 0, kBlock), buffer.getMagnitude (1, 0, kBlock));
}

TEST (Vst3Transport, StoppingProcessingResetsWhatRingsAndKeepsTheRest)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    // The narrowest low band at its lowest frequency, boosted fully: it rings longest.
    for (const auto& [name, value] :
         { std::pair ("LOW GAIN", 1.0f), std::pair ("LOW FREQ", 0.0f), std::pair ("LOW BANDWIDTH", 0.0f),
           std::pair ("LOW OFFSET", 0.0f), std::pair ("OVERSAMPLING", (float) kFourTimes / (kFactors - 1)) })
    {
        auto* parameter = findParameter (*plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (value);
    }
    plugin->prepareToPlay (kRate, kBlock);
    runMessages (200);
    const int latency = plugin->getLatencySamples();
    ASSERT_GT (latency, 0);

    juce::Random random (7);
    for (int b = 0; b < 200; ++b)
        peakOfBlock (*plugin, true, random);
    setProcessing (*plugin, false);
    setProcessing (*plugin, true);
    EXPECT_EQ (peakOfBlock (*plugin, false, random), 0.0f) << "the first silent block rings on";

    runMessages (200);
    EXPECT_EQ (plugin->getLatencySamples(), latency);
    EXPECT_FLOAT_EQ (findParameter (*plugin, "LOW GAIN")->getValue(), 1.0f);
    EXPECT_EQ (measuredDelay (*plugin), latency);
}
} // namespace
