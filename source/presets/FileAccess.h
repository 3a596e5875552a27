#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace qlx
{
enum class FileReadStatus
{
    ok,
    missing,    // nothing at that path
    notRegular, // a folder, a pipe, a device or a socket
    tooLarge,   // more bytes than the caller takes
    unreadable, // exists but cannot be opened or read
};

// The reason in words, for messages: lower case, no full stop. A new status
// goes last, with its words added to describe's table.
juce::String describe (FileReadStatus status);

// True when the path names a regular file (through links): not a folder, a
// pipe, a device or a socket. Nothing is opened.
bool isRegularFile (const juce::File& file);

// Reads a regular file of at most `maxBytes` bytes into `bytes`. Anything
// else is refused without reading from it: opening a pipe for reading would
// wait for a writer, and a device may never end. `bytes` is left empty unless
// the result is ok.
FileReadStatus readRegularFile (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& bytes);

// Replaces a file in one step. Everything goes into a hidden temporary
// sibling, created exclusively (no other writer, thread or process, can be
// handed the same file); commit() checks that every byte reached the disk,
// syncs it and only then renames it over the target. A write that fails
// anywhere (a full disk, a file size limit, a rename that is refused) leaves
// the target as it was, and the temporary is removed whenever the writer ends
// without a commit. A target that is a symbolic link is written through: the
// file it points to is replaced and the link stays. A chain of links that
// ends nowhere (a loop, or more links than the system follows) and a file
// whose mode makes it read-only are refused before anything is created.
//
// A file size limit fails a write only where SIGXFSZ is ignored; by default
// the signal ends the process at the first write past the limit, leaving the
// temporary behind (hidden, never listed as a preset). The render tool ignores
// the signal; the plug-in leaves the host's signal handling as it is.
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter (const juce::File& target);
    ~AtomicFileWriter();

    AtomicFileWriter (const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator= (const AtomicFileWriter&) = delete;

    // False when the temporary file could not be created, or the target was
    // refused.
    bool opened() const noexcept;

    // The system's error number (errno) of what made the write fail: ELOOP
    // for a link chain that ends nowhere, EACCES for a read-only target,
    // EFBIG past a file size limit, ENOSPC on a full disk; 0 while nothing
    // failed.
    int failure() const noexcept { return error; }

    // Where the content goes. Only valid while opened().
    juce::OutputStream& stream() noexcept;

    // A stream that forwards to stream() without owning it, for writers that
    // insist on owning (and deleting) the stream they write to.
    std::unique_ptr<juce::OutputStream> borrowStream();

    // Ends the writing: flushes, syncs and closes the temporary, and says
    // whether every byte written reached the disk. The target is not touched
    // yet, so that several files can be finished before any is replaced.
    bool finish();

    // finish(), then the rename: true when the target now holds everything
    // written. Nothing can be written afterwards.
    bool commit();

    // The file that commit() replaces: the target, or the file a link at
    // the target's path points to.
    const juce::File& destination() const noexcept { return resolved; }

private:
    class CheckedStream;

    bool replaceTarget();
    void removeTemporary();

    juce::File resolved;
    juce::File temporary;
    std::unique_ptr<CheckedStream> checked;
    bool finished = false;
    bool complete = false;
    bool committed = false;
    int error = 0;
};

// Replaces a file with the given bytes through an AtomicFileWriter.
bool writeFileAtomically (const juce::File& target, const void* data, std::size_t size);
} // namespace qlx
