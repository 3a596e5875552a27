/*
 * Opens audio files for reading, checks output targets and writes audio so that a target is
 * replaced in one step at the end. AtomicAudioFile joins two parts: an audio writer that encodes
 * samples, and an AtomicFileWriter that holds the temporary file and replaces the target. The
 * order is open(), any number of write() calls, then commit(); finish() can be called earlier to
 * learn whether the data reached the disk while the old target is still in place. Errors travel as
 * juce::Result messages that can carry the system's own reason.
 */
#include "AudioFiles.h"

#include "AudioWriter.h"
#include "presets/FileAccess.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace qlx::render
{
namespace
{
// The canonical path of a file that may not exist yet: its folder resolved
// through every link, then its own name (resolved too when it exists).
juce::String canonicalPath (const juce::File& file)
{
    // An existing file is resolved whole, its last name included, so a link and the file it points
    // to give the same text.
    if (file.exists())
        if (char* resolved = ::realpath (file.getFullPathName().toRawUTF8(), nullptr))
        {
            // The string takes a copy because realpath's buffer, allocated for the null argument,
            // is freed next.
            juce::String path{ juce::CharPointer_UTF8 (resolved) };
            ::free (resolved);
            return path;
        }

    const auto parent = file.getParentDirectory();
    // For a missing /a/b/c.wav with /a/b missing too, the calls climb to /a, resolve it and append
    // b and c.wav on the way back. At the root the parent equals the file, and the recursion
    // stops.
    if (parent != file)
        return canonicalPath (parent) + juce::File::getSeparatorString() + file.getFileName();
    return file.getFullPathName();
}

juce::String quoted (const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}

// The system's words for why a write failed, or `otherwise` when it gave none.
juce::String reasonOf (const AtomicFileWriter& file, const char* otherwise)
{
    // A failure code of 0 means there is no system error to quote, so the caller's own words are
    // used.
    return file.failure() != 0 ? juce::String (std::strerror (file.failure())) : juce::String (otherwise);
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
    // Both calls must succeed before the numbers mean anything. An inode is unique only within its
    // device, hence the two comparisons.
    if (::stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // If either file is missing, two spellings of one future path can still match here, for
    // example through a linked folder.
    return canonicalPath (a) == canonicalPath (b);
}

juce::AudioFormatManager& audioFormats()
{
    // Filled once, before any caller sees it: a batch render opens files on
    // several threads, which then only read the list.
    static const auto manager = []
    {
        // Held by pointer so that the lambda can hand the manager over without copying it, and so
        // that callers get a manager they can modify although the static itself is const.
        auto formats = std::make_unique<juce::AudioFormatManager>();
        formats->registerBasicFormats();
        return formats;
    }();
    return *manager;
}

juce::Result openAudioFile (const juce::File& file, std::unique_ptr<juce::AudioFormatReader>& reader)
{
    // The checks run from folder to missing to special file, so that each case gets its own
    // message, and all of them come before anything is opened.
    if (file.isDirectory())
        return juce::Result::fail ("cannot read " + quoted (file) + ": it is a folder, not an audio file");
    if (! file.exists())
        return juce::Result::fail ("cannot read " + quoted (file) + ": no such file");
    // A pipe or a device would keep the reader waiting or reading for ever.
    if (! isRegularFile (file))
        return juce::Result::fail ("cannot read " + quoted (file) + ": not a regular file");
    reader.reset (audioFormats().createReaderFor (file));
    if (reader == nullptr)
        return juce::Result::fail ("cannot read " + quoted (file) +
                                   " as audio (readable formats: " + audioFormats().getWildcardForAllFormats() + ")");
    // A reader that fails here is left in `reader`; the result, not the pointer, tells whether it
    // may be used.
    if (reader->sampleRate <= 0.0 || reader->numChannels < 1)
        return juce::Result::fail ("cannot read " + quoted (file) + ": no sample rate or no channels");
    return juce::Result::ok();
}

juce::Result chooseOutputFormat (const juce::File& file, int requestedBits, juce::AudioFormat*& format, int& bits)
{
    // The manager keeps ownership of the format, so the pointer needs no cleanup by the caller.
    format = audioFormats().findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
        return juce::Result::fail ("cannot write " + quoted (file) + ": unknown extension (writable formats: " +
                                   audioFormats().getWildcardForAllFormats() + ")");

    const auto depths = format->getPossibleBitDepths();
    if (requestedBits == 0)
    {
        bits = depths.contains (32) ? 32 : 24;
        return juce::Result::ok();
    }
    // Only an explicit request can be refused for its depth: 32 bits for a format that lists 8, 16
    // and 24 ends here, and `bits` is left as it was.
    if (! depths.contains (requestedBits))
    {
        // The framework names its formats "WAV file", "AIFF file".
        auto kind = format->getFormatName();
        // Five characters are the length of " file": "WAV file" becomes "WAV", and the message
        // then reads "WAV files cannot hold".
        if (kind.endsWithIgnoreCase (" file"))
            kind = kind.dropLastCharacters (5);
        return juce::Result::fail (kind + " files cannot hold " + juce::String (requestedBits) +
                                   "-bit samples; use --bits 24 for " + quoted (file));
    }
    bits = requestedBits;
    return juce::Result::ok();
}

juce::Result checkOutputTarget (const juce::File& target, const juce::String& what,
                                const std::vector<NamedFile>& others, bool force)
{
    // Comes before the `force` test, so --force never allows writing over a file the tool reads.
    // Entries without a path are options that were not used.
    for (const auto& other : others)
        if (other.file != juce::File() && isSameFile (target, other.file))
            return juce::Result::fail ("refusing to write " + what + " over " + other.role + " " + quoted (other.file));
    if (target.isDirectory())
        return juce::Result::fail ("cannot write " + what + " to " + quoted (target) + ": it is a folder");
    if (target.exists() && ! force)
        return juce::Result::fail (quoted (target) + " already exists (--force replaces it)");
    // The folder is not created on the user's behalf, so a mistyped path is reported.
    if (! target.getParentDirectory().isDirectory())
        return juce::Result::fail ("cannot write " + quoted (target) + ": its folder does not exist");
    return juce::Result::ok();
}

AtomicAudioFile::AtomicAudioFile (const juce::File& targetFile) : target (targetFile), file (targetFile) {}

AtomicAudioFile::~AtomicAudioFile()
{
    // The writer writes into the temporary file: it goes first.
    writer.reset();
}

juce::Result AtomicAudioFile::open (juce::AudioFormat& format, double sampleRate, int channels, int bits)
{
    // The constructor has no way to return an error, so a temporary file that could not be opened
    // is reported here.
    if (! file.opened())
        return juce::Result::fail ("cannot write " + quoted (target) + ": " +
                                   reasonOf (file, "cannot create a file in its folder"));

    // The writer owns (and deletes) its stream; the file stays ours, so that
    // finish() can check what reached the disk.
    auto stream = file.borrowStream();
    // On failure the borrowed stream stays in `stream` and is deleted on return, while `file`
    // remains a member.
    writer = createAudioWriter (format, stream, sampleRate, channels, bits);
    if (writer == nullptr)
        return juce::Result::fail ("cannot write " + juce::String (channels) + " channels of " + juce::String (bits) +
                                   "-bit " + format.getFormatName() + " at " + juce::String (sampleRate) + " Hz");
    return juce::Result::ok();
}

bool AtomicAudioFile::write (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    // False before open() and after finish(), since there is no writer then. A count of 0 succeeds
    // without reaching the writer.
    return writer != nullptr && (count == 0 || writer->writeFromAudioSampleBuffer (buffer, start, count));
}

juce::Result AtomicAudioFile::finish()
{
    // Closing the writer completes the file's header (not every format can
    // flush an open file).
    writer.reset();
    // Must follow the writer's release, or the check would miss the header and whatever the writer
    // had not yet written.
    if (! file.finish())
        return juce::Result::fail ("cannot write " + quoted (target) + ": not all of it reached the disk (" +
                                   reasonOf (file, "cut short") + ")");
    return juce::Result::ok();
}

juce::Result AtomicAudioFile::commit()
{
    // A caller may already have called finish(). It then runs a second time: the writer is gone,
    // so resetting it does nothing, and `file` is asked again.
    if (auto finished = finish(); finished.failed())
        return finished;
    if (! file.commit())
        return juce::Result::fail ("cannot write " + quoted (target) + ": " + reasonOf (file, "cannot replace it"));
    return juce::Result::ok();
}

juce::Result writeAudioFile (const juce::File& target, const juce::AudioBuffer<float>& buffer, double sampleRate,
                             int requestedBits)
{
    juce::AudioFormat* format = nullptr;
    int bits = 0;
    // `format` may be dereferenced below because a success here means that it was found.
    if (auto chosen = chooseOutputFormat (target, requestedBits, format, bits); chosen.failed())
        return chosen;

    AtomicAudioFile file (target);
    if (auto opened = file.open (*format, sampleRate, buffer.getNumChannels(), bits); opened.failed())
        return opened;
    if (! file.write (buffer, 0, buffer.getNumSamples()))
        return juce::Result::fail ("cannot write " + quoted (target));
    // Returns before this point leave the target as it was; the samples become visible under its
    // name here.
    return file.commit();
}
} // namespace qlx::render
