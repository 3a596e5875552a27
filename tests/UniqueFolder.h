#pragma once

// ctest runs every test case as its own process, side by side, so a folder
// name chosen by "does not exist yet" can be chosen twice. mkdtemp creates
// the folder under a name no other process can take.
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace testing_support
{
inline juce::File createUniqueFolder (const juce::String& prefix)
{
    auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile (prefix + "-XXXXXX")
                    .getFullPathName()
                    .toStdString();
    if (::mkdtemp (path.data()) == nullptr)
        return {};
    return juce::File (path);
}
} // namespace testing_support
