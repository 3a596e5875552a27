/*
 * Turns file names into audio readers and writes finished audio through a hidden temporary file
 * beside the target. A write picks a format with chooseOutputFormat, then passes through
 * AtomicAudioFile's open(), write() and commit() in that order; writeAudioFile runs that chain for
 * a buffer already in memory. The target keeps its old content until the last step moves the
 * temporary file over it. The writing functions do not call checkOutputTarget, so protecting
 * inputs and existing files is a separate step for the caller.
 */
#include "AudioFiles.h"

#include "AudioWriter.h"

#include <cstdlib>

#include <sys/stat.h>

namespace qlx::render
{
namespace
{
// The canonical path of a file that may not exist yet: its folder resolved
// through every link, then its own name (resolved too when it exists).
juce::String canonicalPath (const juce::File& file)
{
    // realpath needs an existing path. If it fails even so, the code falls through to resolving
    // the folder instead.
    if (file.exists())
        if (char* resolved = ::realpath (file.getFullPathName().toRawUTF8(), nullptr))
        {
            // With a null buffer realpath allocates its answer, so the text is copied before the
            // memory is freed.
            juce::String path{ juce::CharPointer_UTF8 (resolved) };
            ::free (resolved);
            return path;
        }

    // Climbs until an existing folder resolves, then adds the names back: with /tmp/link pointing
    // to /data, a missing /tmp/link/out.wav becomes /data/out.wav. The root is its own parent,
    // which ends the recursion.
    const auto parent = file.getParentDirectory();
    if (parent != file)
        return canonicalPath (parent) + juce::File::getSeparatorString() + file.getFileName();
    return file.getFullPathName();
}

juce::String quoted (const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}
} // namespace

bool isSameFile (const juce::File& a, const juce::File& b)
{
    struct stat sa
    {
    };
    struct stat sb
    {
    };
    // stat follows symbolic links, and hard links share an inode, so device and inode together
    // identify the file whatever name led to it.
    if (::stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // Reached when at least one name cannot be examined, as for an output that does not exist yet;
    // the resolved paths decide then.
    return canonicalPath (a) == canonicalPath (b);
}

juce::AudioFormatManager& audioFormats()
{
    static juce::AudioFormatManager manager;
    // The count is the guard that keeps later calls from registering the same formats again.
    if (manager.getNumKnownFormats() == 0)
        manager.registerBasicFormats();
    return manager;
}

juce::Result openAudioFile (const juce::File& file, std::unique_ptr<juce::AudioFormatReader>& reader)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("cannot read " + quoted (file) + ": no such file");
    // The caller owns the new reader; one it already held is deleted here.
    reader.reset (audioFormats().createReaderFor (file));
    if (reader == nullptr)
        return juce::Result::fail ("cannot read " + quoted (file) +
                                   " as audio (readable formats: " + audioFormats().getWildcardForAllFormats() + ")");
    // The reader stays set on this failure, so callers must go by the result and not by the
    // pointer.
    if (reader->sampleRate <= 0.0 || reader->numChannels < 1)
        return juce::Result::fail ("cannot read " + quoted (file) + ": no sample rate or no channels");
    return juce::Result::ok();
}

juce::Result chooseOutputFormat (const juce::File& file, int requestedBits, juce::AudioFormat*& format, int& bits)
{
    // The format belongs to the shared manager: callers must not delete it. It is null after an
    // unknown extension.
    format = audioFormats().findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
        return juce::Result::fail ("cannot write " + quoted (file) + ": unknown extension (writable formats: " +
                                   audioFormats().getWildcardForAllFormats() + ")");

    const auto depths = format->getPossibleBitDepths();
    if (requestedBits == 0)
    {
        // With depths 8, 16 and 24 a request of 0 gives 24; where 32 is listed too, it gives 32.
        bits = depths.contains (32) ? 32 : 24;
        return juce::Result::ok();
    }
    if (! depths.contains (requestedBits))
        return juce::Result::fail (format->getFormatName() + " files cannot hold " + juce::String (requestedBits) +
                                   "-bit samples here; use --bits 24");
    bits = requestedBits;
    return juce::Result::ok();
}

juce::Result checkOutputTarget (const juce::File& target, const juce::Array<juce::File>& inputs, bool force)
{
    // Runs before `force` is looked at, so --force cannot replace an input. Empty entries stand
    // for inputs that were not given and are skipped.
    for (const auto& input : inputs)
        if (input != juce::File() && isSameFile (target, input))
            return juce::Result::fail ("refusing to write over the input " + quoted (input));
    if (target.isDirectory())
        return juce::Result::fail (quoted (target) + " is a folder");
    if (target.exists() && ! force)
        return juce::Result::fail (quoted (target) + " already exists (--force replaces it)");
    if (! target.getParentDirectory().isDirectory())
        return juce::Result::fail ("cannot write " + quoted (target) + ": its folder does not exist");
    return juce::Result::ok();
}

// This settles the temporary file's name; the file itself is created by open().
AtomicAudioFile::AtomicAudioFile (const juce::File& targetFile)
    : target (targetFile), temporary (targetFile, juce::TemporaryFile::useHiddenFile)
{
}

AtomicAudioFile::~AtomicAudioFile()
{
    // The writer holds the temporary file open: close it before the temporary
    // object deletes the file.
    writer.reset();
}

juce::Result AtomicAudioFile::open (juce::AudioFormat& format, double sampleRate, int channels, int bits)
{
    std::unique_ptr<juce::OutputStream> stream = temporary.getFile().createOutputStream();
    if (stream == nullptr)
        return juce::Result::fail ("cannot create a file in " + quoted (target.getParentDirectory()));

    // If no writer can be made, `stream` still owns the open file and closes it on return.
    writer = createAudioWriter (format, stream, sampleRate, channels, bits);
    if (writer == nullptr)
        return juce::Result::fail ("cannot write " + juce::String (channels) + " channels of " + juce::String (bits) +
                                   "-bit " + format.getFormatName() + " at " + juce::String (sampleRate) + " Hz");
    return juce::Result::ok();
}

bool AtomicAudioFile::write (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    // An empty block counts as written, but only while a writer is open.
    return writer != nullptr && (count == 0 || writer->writeFromAudioSampleBuffer (buffer, start, count));
}

juce::Result AtomicAudioFile::commit()
{
    // Also refuses a second commit(), because the first one released the writer.
    if (writer == nullptr)
        return juce::Result::fail ("nothing to write");
    // Closing the writer completes the file's header (not every format can
    // flush an open file).
    writer.reset();
    if (! temporary.getFile().existsAsFile() || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write " + quoted (target));
    return juce::Result::ok();
}

juce::Result writeAudioFile (const juce::File& target, const juce::AudioBuffer<float>& buffer, double sampleRate,
                             int requestedBits)
{
    juce::AudioFormat* format = nullptr;
    int bits = 0;
    // Success guarantees a format that is not null, which open() below dereferences.
    if (auto chosen = chooseOutputFormat (target, requestedBits, format, bits); chosen.failed())
        return chosen;

    // Each early return below destroys this object, which closes the writer and removes the
    // temporary file.
    AtomicAudioFile file (target);
    if (auto opened = file.open (*format, sampleRate, buffer.getNumChannels(), bits); opened.failed())
        return opened;
    if (! file.write (buffer, 0, buffer.getNumSamples()))
        return juce::Result::fail ("cannot write " + quoted (target));
    return file.commit();
}

juce::Result writeFileAtomically (const juce::File& target, const juce::MemoryBlock& bytes)
{
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    // The order of the two calls matters: the target is replaced only after the bytes were written
    // in full.
    if (! temporary.getFile().replaceWithData (bytes.getData(), bytes.getSize()) ||
        ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write " + quoted (target));
    return juce::Result::ok();
}
} // namespace qlx::render
