#pragma once

#include "../ScopedEnvironment.h"
#include "../UniqueFolder.h"
#include "presets/PresetLibrary.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace sandbox
{
// A fresh, empty folder that the preset library takes as its root while the
// object lives. Removed with everything in it afterwards.
class TemporaryRoot
{
public:
    TemporaryRoot() : folder (testing_support::createUniqueFolder ("dovrane-root")), override (folder) {}

    ~TemporaryRoot() { folder.deleteRecursively(); }

    const juce::File& root() const { return folder; }

private:
    juce::File folder;
    qlx::PresetLibrary::ScopedRootOverride override;
};

using ScopedEnvironment = testing_support::ScopedEnvironment;

inline constexpr const char* kSkipVariable = "QLX_SKIP_USER_DEFAULT";
} // namespace sandbox
