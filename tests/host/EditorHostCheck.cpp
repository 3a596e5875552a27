// Opens the plug-in's real editor from the built bundles through the host
// interface, as a host does when the user opens the window: create it, put it
// in a window, resize it twice, close it.
#include "../../tools/session/BareXServer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

juce::String fromEnvironment (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String (value) : juce::String();
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format, const juce::String& identifier)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, identifier);
    if (found.isEmpty())
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], kRate, kBlock, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

void runMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The host's window around the plug-in's editor: the editor JUCE's hosting
// code makes for the plug-in's view, on the desktop.
std::unique_ptr<juce::AudioProcessorEditor> openWindow (juce::AudioPluginInstance& plugin)
{
    qlx::snapshot::ignoreXErrors();
    std::unique_ptr<juce::AudioProcessorEditor> window (plugin.createEditorIfNeeded());
    if (window == nullptr)
        return nullptr;
    window->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window->setVisible (true);
    runMessages (200);
    return window;
}

// JUCE's X11 embedding (used for LV2 interfaces) answers the embedded
// window's configure events with a message that refers to the embedding
// component, so the window is taken off the screen and those messages run
// before it is deleted.
void closeWindow (juce::AudioPluginInstance& plugin, std::unique_ptr<juce::AudioProcessorEditor> window)
{
    window->setVisible (false);
    runMessages (100);
    window->removeFromDesktop();
    runMessages (100);
    window.reset();
    runMessages (100);
    EXPECT_EQ (plugin.getActiveEditor(), nullptr);
}

// VST3: the view reports the editor's size and the host's resizes go through
// the view's size constraint, so the editor's limits show on the host side.
TEST (Vst3HostEditor, OpensResizesAndClosesTheRealEditor)
{
    juce::VST3PluginFormat format;
    const auto bundle = fromEnvironment ("DOVRANE_VST3_BUNDLE");
    ASSERT_TRUE (juce::File (bundle).isDirectory()) << "no VST3 bundle at '" << bundle << "'";
    auto plugin = instantiate (format, bundle);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    for (int opening = 0; opening < 2; ++opening)
    {
        auto window = openWindow (*plugin);
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getWidth(), 1260) << "the editor opens at 75 %";
        EXPECT_EQ (window->getHeight(), 750);

        window->setSize (1000, 600);
        runMessages (100);
        EXPECT_EQ (window->getWidth(), 1000);
        EXPECT_EQ (window->getHeight(), 600);

        window->setSize (300, 100);
        runMessages (100);
        EXPECT_EQ (window->getWidth(), 400) << "the editor's smallest size";
        EXPECT_EQ (window->getHeight(), 160);

        closeWindow (*plugin, std::move (window));
    }
}

// LV2: the hosting code embeds the plug-in's user interface in its window.
TEST (Lv2Host, OpensResizesAndClosesTheRealEditor)
{
    const auto folder = fromEnvironment ("DOVRANE_LV2_FOLDER");
    const auto uri = fromEnvironment ("DOVRANE_LV2_URI");
    ASSERT_TRUE (juce::File (folder).isDirectory()) << folder;

    juce::LV2PluginFormat format;
    format.searchPathsForPlugins (juce::FileSearchPath (folder), true, false);
    auto plugin = instantiate (format, uri);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    auto window = openWindow (*plugin);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getWidth(), 1260) << "the editor opens at 75 %";
    EXPECT_EQ (window->getHeight(), 750);

    for (const auto& [w, h] : { std::pair (1000, 600), std::pair (1680, 1000) })
    {
        window->setSize (w, h);
        runMessages (100);
        EXPECT_EQ (window->getWidth(), w);
        EXPECT_EQ (window->getHeight(), h);
    }
    closeWindow (*plugin, std::move (window));
}
} // namespace
