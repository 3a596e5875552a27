#pragma once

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

// Sets (or, with no value, removes) an environment variable for the life of
// the object and puts the previous state back afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* variableName, std::optional<std::string> value) : name (variableName)
    {
        if (const char* old = std::getenv (name))
            previous = old;
        apply (value);
    }

    ~ScopedEnvironment() { apply (previous); }

    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    void apply (const std::optional<std::string>& value)
    {
        if (value.has_value())
            ::setenv (name, value->c_str(), 1);
        else
            ::unsetenv (name);
    }

    const char* name;
    std::optional<std::string> previous;
};

inline constexpr const char* kSkipVariable = "QLX_SKIP_USER_DEFAULT";
} // namespace sandbox
