// An LV2 host learns a parameter's value only when the parameter notifies the
// processor's listeners, which is all JUCE's LV2 wrapper listens to. These
// tests stand in for that host: a listener that keeps the last value it was
// told, starting from values no parameter has, as a host does that shows
// nothing but what the plug-in sends.
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>

namespace
{
constexpr std::size_t kCount = qlx::kParameterIds.size();
constexpr float kUnknown = -1.0f;

std::unique_ptr<DovraneProcessor> makeProcessor (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<DovraneProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// What the host sees: the values the listeners were told, and every gesture,
// which a host would take for a user's edit.
struct HostView : juce::AudioProcessorListener
{
    std::array<float, kCount> seen{};
    int notifications = 0;
    int gestures = 0;

    HostView() { forget(); }

    void forget() { seen.fill (kUnknown); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (juce::isPositiveAndBelow (index, (int) kCount))
            seen[(std::size_t) index] = value;
        ++notifications;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }
};

void moveEverything (DovraneProcessor& processor, float seed)
{
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost (std::fmod (seed + 0.137f * (float) i, 1.0f));
}

void expectHostSeesPlugin (DovraneProcessor& processor, const HostView& host, const char* event)
{
    const auto& parameters = processor.getParameters();
    ASSERT_EQ ((std::size_t) parameters.size(), kCount);
    for (std::size_t i = 0; i < kCount; ++i)
        EXPECT_EQ (host.seen[i], parameters[(int) i]->getValue()) << event << ": " << qlx::kParameterIds[i];
}

// JUCE's LV2 wrapper attaches its listeners and then prepares the processor,
// all in the call that creates it.
struct LiveSound : ::testing::Test
{
    std::unique_ptr<DovraneProcessor> processor = makeProcessor (juce::AudioProcessor::wrapperType_LV2);
    HostView host;

    void SetUp() override
    {
        processor->addListener (&host);
        processor->prepareToPlay (48000.0, 256);
    }
    void TearDown() override { processor->removeListener (&host); }
};

TEST_F (LiveSound, LV2HostLearnsEveryValueAfterEveryWholeChange)
{
    // Nothing told yet: the host knows only what the first tick sends.
    processor->messageTick();
    expectHostSeesPlugin (*processor, host, "instantiation");

    // A second instance provides a state and a preset that differ from the
    // live sound in every parameter.
    auto other = makeProcessor (juce::AudioProcessor::wrapperType_LV2);
    moveEverything (*other, 0.41f);
    juce::MemoryBlock otherState;
    other->getStateInformation (otherState);
    const auto otherPreset = other->exportPreset ("Other", "User");

    struct Event
    {
        const char* name;
        std::function<void()> apply;
    };
    const Event events[] = {
        { "state restore", [&] { processor->setStateInformation (otherState.getData(), (int) otherState.getSize()); } },
        { "same state again",
          [&] { processor->setStateInformation (otherState.getData(), (int) otherState.getSize()); } },
        { "program change", [&] { processor->setCurrentProgram (1); } },
        { "snapshot switch", [&] { processor->selectSnapshot (3); } },
        { "snapshot switch undone", [&] { processor->undoManager.undo(); } },
        { "preset import", [&] { EXPECT_TRUE (processor->importPreset (otherPreset, false)); } },
        { "same preset again", [&] { EXPECT_TRUE (processor->importPreset (otherPreset, false)); } },
    };

    for (const auto& event : events)
    {
        // The host has lost track of every value, as one does that restores
        // its own session around the plug-in's state.
        host.forget();
        event.apply();
        processor->messageTick();
        expectHostSeesPlugin (*processor, host, event.name);
    }
    EXPECT_EQ (host.gestures, 0);
}

// JUCE's LV2 wrapper creates the processor on the host's thread and then
// attaches its listeners there, while the processor's timer already ticks on
// the wrapper's message thread; JUCE reads the listener list without the lock
// that guards its changes. The host prepares the processor last, so nothing
// is told before that, not even after a whole change made in the meantime.
TEST (HostValues, NothingIsToldBeforeTheHostPrepares)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_LV2);
    HostView host;
    processor->addListener (&host);

    processor->messageTick();
    EXPECT_EQ (host.notifications, 0) << "a new instance";

    // The program's own edits reach the host as they happen; the tick adds
    // nothing.
    processor->setCurrentProgram (1);
    host.notifications = 0;
    host.forget();
    processor->messageTick();
    EXPECT_EQ (host.notifications, 0) << "a program change";

    processor->prepareToPlay (48000.0, 256);
    processor->messageTick();
    expectHostSeesPlugin (*processor, host, "first tick after preparing");
    processor->removeListener (&host);
}

// The VST3 wrapper turns a notification on the message thread into an edit
// that hosts record as automation and count as a change to the project; its
// hosts read every value after a state or program change themselves.
TEST (HostValues, OtherFormatsAreNotToldValuesThatDidNotChange)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Undefined })
    {
        auto processor = makeProcessor (type);
        juce::MemoryBlock state;
        processor->getStateInformation (state);

        HostView host;
        processor->addListener (&host);
        processor->messageTick();
        processor->setStateInformation (state.getData(), (int) state.getSize());
        processor->messageTick();
        EXPECT_EQ (host.notifications, 0) << juce::AudioProcessor::getWrapperTypeDescription (type);
        processor->removeListener (&host);
    }
}
} // namespace
