#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace qlx
{
// Shows parameters' values in controls that are not sliders: a key lit by a
// choice, a text made from a value. Each link is a juce::ParameterAttachment,
// so a control follows every change of its parameter (host automation, undo,
// snapshot switches, preset and state loads) without a timer polling it. The
// show functions run on the message thread only: a change made there calls
// them at once, a change made on another thread (a host's audio or worker
// thread) reaches them through an asynchronous message. Made, used and
// destroyed on the message thread; destroying it cancels a message still on
// its way, so it must go before the controls its functions touch.
class ParameterFollowers
{
public:
    using Show = std::function<void (float plainValue)>;

    ParameterFollowers() = default;

    // Calls show with the parameter's plain value now and after each change.
    // A missing parameter is skipped.
    void follow (juce::RangedAudioParameter* parameter, Show show);

private:
    std::vector<std::unique_ptr<juce::ParameterAttachment>> links;

    JUCE_DECLARE_NON_COPYABLE (ParameterFollowers)
};
} // namespace qlx
