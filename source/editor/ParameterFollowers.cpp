#include "editor/ParameterFollowers.h"

namespace qlx
{
void ParameterFollowers::follow (juce::RangedAudioParameter* parameter, Show show)
{
    jassert (parameter != nullptr);
    if (parameter == nullptr)
        return;

    // No undo manager: a follower only shows values, it never writes one.
    links.push_back (std::make_unique<juce::ParameterAttachment> (*parameter, std::move (show), nullptr));
    links.back()->sendInitialUpdate();
}
} // namespace qlx
