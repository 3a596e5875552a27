#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace qlx::render
{
// Everything the command line asks for.
struct RenderOptions
{
    enum class Mode
    {
        render,
        listPresets,
        listParameters,
        generateDemo,
        help,
    };

    Mode mode = Mode::render;
    juce::File input;  // render: the file to process
    juce::File output; // render: the file to write; generateDemo: the demo file
    juce::String preset;
    juce::File presetFile;
    juce::File stateFile;
    juce::File saveState;                                        // the state after the options are applied
    std::vector<std::pair<juce::String, juce::String>> settings; // --set id=value, in order
    juce::String factor;
    juce::String filter;
    int block = 512;
    int bits = 0; // 0: 32-bit float where the format has it, else 24-bit
    double demoSeconds = 10.0;
    double demoRate = 48000.0;
    bool keepGainMatch = false; // presets keep their own gain-match correction
    bool report = false;
    bool force = false;
    bool quiet = false;
};

// Reads the arguments (without the program name). Relative paths are taken
// from the current folder.
juce::Result parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options);

juce::String renderUsage();
} // namespace qlx::render
