#pragma once

#include "CommandLine.h"
#include "RenderSession.h"

#include <juce_core/juce_core.h>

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
    juce::Array<juce::File> inputs; // render: the files to process
    juce::File output;              // render of one file: the file to write; generateDemo: the demo file
    juce::File outDir;              // a batch: the folder the outputs go to, each under its input's name
    SoundOptions sound;
    juce::File saveState; // the state after the options are applied
    int block = 512;
    int bits = 0; // 0: 32-bit float where the format has it, else 24-bit
    int jobs = 0; // files rendered at once; 0: one per core, at most one per file
    double demoSeconds = 10.0;
    double demoRate = 48000.0;
    bool report = false;
    bool force = false;
    bool quiet = false;

    // Several inputs into a folder, instead of one input and its output.
    bool batch() const { return outDir != juce::File(); }
};

// The option table of dovrane-render, writing into `options`.
cli::OptionTable renderOptionTable (RenderOptions& options);

// Reads the arguments (without the program name). Relative paths are taken
// from the current folder.
juce::Result parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options);

juce::String renderUsage();
} // namespace qlx::render
