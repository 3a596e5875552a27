#pragma once

#include "presets/FileAccess.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace qlx::render
{
// True when both names lead to the same file: the same canonical path, or,
// when both exist, the same device and inode (hard links, symbolic links).
bool isSameFile (const juce::File& a, const juce::File& b);

// The formats this build reads and writes (WAV and AIFF; FLAC and Ogg Vorbis
// when the framework was built with them).
juce::AudioFormatManager& audioFormats();

// Opens an audio file for reading; the error names the file and the reason.
juce::Result openAudioFile (const juce::File& file, std::unique_ptr<juce::AudioFormatReader>& reader);

// The output format chosen by the file's extension and the sample size it will
// get: `bits` as asked, or with 0, 32-bit float where the format has it and
// 24-bit integer otherwise (AIFF).
juce::Result chooseOutputFormat (const juce::File& file, int requestedBits, juce::AudioFormat*& format, int& bits);

// A file the tool reads, with what it is to the user ("the input", "the
// preset file"), for messages.
struct NamedFile
{
    juce::File file;
    juce::String role;
};

// Checks that `target` may be written: it is none of `others`, it is not a
// folder, its folder exists, and it does not exist unless `force` is set.
// `what` names the target in messages ("the output", "the state").
juce::Result checkOutputTarget (const juce::File& target, const juce::String& what,
                                const std::vector<NamedFile>& others, bool force);

// An audio file written beside its target under a hidden temporary name and
// moved into place only by commit(), so that a reader never sees half a file
// and a failed render leaves nothing behind.
class AtomicAudioFile
{
public:
    explicit AtomicAudioFile (const juce::File& target);
    ~AtomicAudioFile();

    AtomicAudioFile (const AtomicAudioFile&) = delete;
    AtomicAudioFile& operator= (const AtomicAudioFile&) = delete;

    juce::Result open (juce::AudioFormat& format, double sampleRate, int channels, int bits);
    bool write (const juce::AudioBuffer<float>& buffer, int start, int count);

    // Completes the file (its header too) and checks that all of it reached
    // the disk; the target is not replaced yet.
    juce::Result finish();

    // finish(), then the target is replaced.
    juce::Result commit();

private:
    juce::File target;
    AtomicFileWriter file;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

// Writes a whole buffer to a file atomically.
juce::Result writeAudioFile (const juce::File& target, const juce::AudioBuffer<float>& buffer, double sampleRate,
                             int requestedBits);

} // namespace qlx::render
