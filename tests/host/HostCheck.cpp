// Loads the built plug-in bundles through JUCE's plug-in hosting, as a host
// does, and checks what the host sees.
#include "../../tools/session/BareXServer.h"
#include "../BusesLayouts.h"
#include "HostSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace hostcheck;

struct Vst3Host : ::testing::Test
{
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;

    void SetUp() override
    {
        const auto bundle = environment ("DOVRANE_VST3_BUNDLE");
        ASSERT_TRUE (juce::File (bundle).isDirectory()) << "no VST3 bundle at '" << bundle << "'";
        plugin = loadFirst (format, bundle, description);
        ASSERT_NE (plugin, nullptr);
    }

    // Eight blocks of a sine at one precision, between a preparation and a
    // release; whether every sample that came back is finite.
    template <typename Sample>
    bool playsFinite (juce::AudioProcessor::ProcessingPrecision precision)
    {
        juce::MidiBuffer midi;
        plugin->setProcessingPrecision (precision);
        plugin->prepareToPlay (kRate, kBlock);
        auto block = sineBlock<Sample> (2);
        for (int i = 0; i < 8; ++i)
            plugin->processBlock (block, midi);
        plugin->releaseResources();
        return allFinite (block);
    }
};

TEST_F (Vst3Host, IdentityAndCategory)
{
    EXPECT_EQ (description.name, "Quorlax Dovrane");
    EXPECT_EQ (description.manufacturerName, "Quorlax");
    EXPECT_EQ (description.version, "0.1.1");
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_TRUE (description.category.contains ("EQ")) << description.category;
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (plugin->getName(), "Quorlax Dovrane");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 1.0); // the ring after the input stops
    EXPECT_TRUE (plugin->supportsDoublePrecisionProcessing());
}

TEST_F (Vst3Host, ParametersAsTheHostSeesThem)
{
    const auto& parameters = plugin->getParameters();
    // The VST3 wrapper adds its own "Bypass" and "Program" parameters after ours.
    ASSERT_EQ (parameters.size(), 49);
    EXPECT_EQ (parameters[47]->getName (128), "Bypass");
    EXPECT_EQ (parameters[48]->getName (128), "Program");

    EXPECT_EQ (parameters[0]->getName (128), "POWER");
    EXPECT_EQ (parameters[46]->getName (128), "TILT");

    struct Case
    {
        const char* name;
        const char* defaultText;
        bool automatable;
    };
    const Case cases[] = {
        { "POWER", "On", true },
        { "LOW FREQ", "58.0 Hz", true },
        { "MID FREQ", "640 Hz", true },
        { "HIGH FREQ", "15.00 kHz", true },
        { "DRIVE", "25.0 %", true },
        { "LPF", "OFF", true },
        { "VU SOURCE", "Output", true },
        { "GAIN MATCH MEASUREMENT", "Integrated", false },
        { "OVERSAMPLING", "Auto", false },
        { "OVERSAMPLING FILTER", "MinimumPhase", false },
        { "OFFLINE OVERSAMPLING", "UseRealtime", false },
        { "OFFLINE FILTER", "UseRealtime", false },
    };
    for (const auto& c : cases)
    {
        auto* p = findParameter (*plugin, c.name);
        ASSERT_NE (p, nullptr) << c.name;
        EXPECT_EQ (p->getText (p->getDefaultValue(), 64), juce::String (c.defaultText)) << c.name;
        EXPECT_EQ (p->getText (p->getValue(), 64), juce::String (c.defaultText)) << c.name;
        EXPECT_EQ (p->isAutomatable(), c.automatable) << c.name;
    }
}

TEST_F (Vst3Host, OnlyStereoInAndOutIsAccepted)
{
    using Set = juce::AudioChannelSet;
    using testing_support::layoutOf;
    EXPECT_EQ (plugin->getBusCount (true), 1);
    EXPECT_EQ (plugin->getBusCount (false), 1);
    EXPECT_TRUE (plugin->setBusesLayout (layoutOf (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (plugin->setBusesLayout (layoutOf (Set::mono(), Set::mono())));
    EXPECT_FALSE (plugin->setBusesLayout (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_FALSE (plugin->setBusesLayout (layoutOf (Set::create5point1(), Set::create5point1())));
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
}

TEST_F (Vst3Host, ProgramsAndLatency)
{
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    ASSERT_EQ (plugin->getNumPrograms(), 2);
    EXPECT_EQ (plugin->getProgramName (0), "Initial");
    EXPECT_EQ (plugin->getProgramName (1), "Clean Reference");
}

TEST_F (Vst3Host, ProcessesSingleAndDoublePrecisionBlocks)
{
    EXPECT_TRUE (playsFinite<float> (juce::AudioProcessor::singlePrecision));
    EXPECT_TRUE (playsFinite<double> (juce::AudioProcessor::doublePrecision));
}

TEST_F (Vst3Host, StateRoundTripThroughTheHostInterface)
{
    // Our 47 parameters come first; each goes somewhere of its own, off its default.
    const auto& parameters = plugin->getParameters();
    ASSERT_GE (parameters.size(), 47);
    for (int i = 0; i < 47; ++i)
        parameters[i]->setValueNotifyingHost (std::fmod (0.29f + 0.137f * (float) i, 1.0f));

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    // Restored into itself, the host's view of stepped parameters settles on
    // the steps the plug-in keeps.
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    std::vector<float> saved;
    for (int i = 0; i < 47; ++i)
        saved.push_back (parameters[i]->getValue());

    juce::PluginDescription secondDescription;
    auto second = loadFirst (format, environment ("DOVRANE_VST3_BUNDLE"), secondDescription);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());

    for (int i = 0; i < 47; ++i)
        EXPECT_NEAR (second->getParameters()[i]->getValue(), saved[(std::size_t) i], 1e-6f)
            << second->getParameters()[i]->getName (128);

    // Slots, active slot and presentation values are only visible in the
    // block itself: saved again, the restored instance gives the same block.
    juce::MemoryBlock again;
    second->getStateInformation (again);
    EXPECT_EQ (again, state);
}

TEST (Lv2Host, LoadsFromTheBuildOutputAndProcesses)
{
    const auto folder = environment ("DOVRANE_LV2_FOLDER");
    const auto uri = environment ("DOVRANE_LV2_URI");
    ASSERT_TRUE (juce::File (folder).isDirectory()) << folder;

    juce::LV2PluginFormat format;
    const auto uris = format.searchPathsForPlugins (juce::FileSearchPath (folder), true, false);
    ASSERT_TRUE (uris.contains (uri)) << uris.joinIntoString (", ");

    juce::PluginDescription description;
    auto plugin = loadFirst (format, uri, description);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (description.name, "Quorlax Dovrane");

    juce::MidiBuffer midi;
    plugin->prepareToPlay (kRate, kBlock);
    auto buffer = sineBlock<float> (2);
    plugin->processBlock (buffer, midi);
    EXPECT_TRUE (allFinite (buffer));
    plugin->releaseResources();
}
} // namespace

// The bare X server is prepared as for the editor tests. That also keeps
// libX11 loaded for the life of the process, as in a host program that links
// it: JUCE's windowing (the host's and the plug-in's own copy) opens and
// closes the library, and Xlib's process-wide locale and atom tables would
// otherwise go unreachable with it, which a sanitizer build reports as leaks.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    qlx::snapshot::prepareBareXServer();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
