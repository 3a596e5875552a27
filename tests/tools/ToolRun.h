#pragma once

// Runs a built command-line tool as a user does and collects what it says.
#include <juce_core/juce_core.h>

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
} // namespace tool_run
