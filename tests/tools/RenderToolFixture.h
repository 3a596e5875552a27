#pragma once

// What the tests of dovrane-render share: small generated files, the built
// tool run as a user runs it, and the test folder's contents.
#include "AudioWriter.h"
#include "ForkedRun.h"
#include "ToolRun.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace render_tool
{
constexpr double kRate = 48000.0;

using tool_run::ToolRun;

struct AudioFile
{
    juce::AudioBuffer<float> samples;
    double rate = 0.0;
    unsigned int bits = 0;
    bool floatingPoint = false;
};

inline juce::AudioBuffer<float> noise (int channels, int length, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

inline double rmsDb (const juce::AudioBuffer<float>& buffer)
{
    double sum = 0.0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            sum += static_cast<double> (buffer.getSample (c, i)) * buffer.getSample (c, i);
    return 10.0 * std::log10 (sum / (buffer.getNumChannels() * buffer.getNumSamples()));
}

inline float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return largest;
}

// A run of the tool that must be refused: what it tries, its arguments, and
// words the refusal must contain.
struct Refusal
{
    const char* what;
    juce::StringArray arguments;
    const char* message;
};

class RenderToolTest : public tool_run::ToolFolderTest
{
protected:
    RenderToolTest() : ToolFolderTest ("dovrane-render-test") {}

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File writeWav (const juce::String& name, const juce::AudioBuffer<float>& buffer) const
    {
        const auto target = file (name);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream = target.createOutputStream();
        const auto writer = qlx::render::createAudioWriter (wav, stream, kRate, buffer.getNumChannels(), 32);
        EXPECT_NE (writer, nullptr);
        if (writer != nullptr)
        {
            EXPECT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
        }
        return target;
    }

    static AudioFile readAudio (const juce::File& source)
    {
        AudioFile result;
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));
        EXPECT_NE (reader, nullptr) << source.getFullPathName();
        if (reader == nullptr)
            return result;
        result.rate = reader->sampleRate;
        result.bits = reader->bitsPerSample;
        result.floatingPoint = reader->usesFloatingPointData;
        result.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&result.samples, 0, (int) reader->lengthInSamples, 0, true, true);
        return result;
    }

    ToolRun run (const juce::StringArray& arguments) const
    {
        return tool_run::runTool (DOVRANE_RENDER_PATH, arguments);
    }

    // Runs the tool in a forked child under `limits` (a file size limit, a
    // time limit), its output collected in a log outside the test folder.
    ToolRun runLimited (const juce::StringArray& arguments, const forked::Limits& limits) const
    {
        // mkstemp creates the log under a name no other test process can
        // pick: ctest runs these tests side by side.
        auto logPath = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("dovrane-render-log-XXXXXX")
                           .getFullPathName()
                           .toStdString();
        const int created = ::mkstemp (logPath.data());
        if (created < 0)
            return {};
        ::close (created);
        const juce::File log (logPath);
        std::vector<std::string> words{ DOVRANE_RENDER_PATH };
        for (const auto& argument : arguments)
            words.push_back (argument.toStdString());

        const auto outcome = forked::run (
            [&]
            {
                const int fd = ::open (logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                ::dup2 (fd, 1);
                ::dup2 (fd, 2);
                std::vector<char*> argv;
                for (auto& word : words)
                    argv.push_back (word.data());
                argv.push_back (nullptr);
                ::execv (argv[0], argv.data());
                return 127;
            },
            limits);

        ToolRun result;
        result.exitCode = outcome.exited ? outcome.exitCode : -outcome.signal;
        result.output = log.loadFileAsString();
        log.deleteFile();
        return result;
    }

    // Renders `input` with the extra arguments and reads the result back.
    AudioFile render (const juce::File& input, const juce::String& outputName, juce::StringArray arguments) const
    {
        arguments.add (input.getFullPathName());
        arguments.add (file (outputName).getFullPathName());
        const auto result = run (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return readAudio (file (outputName));
    }

    // Every file of the folder with its content.
    std::map<juce::String, std::string> folderContents() const
    {
        std::map<juce::String, std::string> contents;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        {
            // Held as bytes in a string: this JUCE copies and compares an empty
            // MemoryBlock through a null pointer.
            juce::MemoryBlock bytes;
            entry.getFile().loadFileAsData (bytes);
            contents[entry.getFile().getRelativePathFrom (folder)] =
                bytes.isEmpty() ? std::string()
                                : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
        }
        return contents;
    }
};
} // namespace render_tool
