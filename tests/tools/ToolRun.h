#pragma once

// Runs a built command-line tool as a user does and collects what it says.
#include "UniqueFolder.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace tool_run
{
struct ToolRun
{
    int exitCode = -1;
    juce::String output; // standard output and standard error together
};

// `program` with `arguments`; waits up to `timeoutMs` for it to end.
inline ToolRun runTool (const char* program, const juce::StringArray& arguments, int timeoutMs = 60000)
{
    juce::StringArray command{ program };
    command.addArray (arguments);
    juce::ChildProcess process;
    ToolRun result;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (timeoutMs);
    result.exitCode = (int) process.getExitCode();
    return result;
}

// A test of a tool that works in a folder of its own, made before each test
// and removed after it.
class ToolFolderTest : public ::testing::Test
{
protected:
    explicit ToolFolderTest (const char* folderPrefix) : namePrefix (folderPrefix) {}

    void SetUp() override
    {
        folder = testing_support::createUniqueFolder (namePrefix);
        ASSERT_TRUE (folder.isDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;

private:
    const char* namePrefix;
};
} // namespace tool_run
