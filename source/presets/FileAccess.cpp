#include "presets/FileAccess.h"

#include <algorithm>

#if ! JUCE_WINDOWS
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qlx
{
#if JUCE_WINDOWS
bool isRegularFile (const juce::File& file)
{
    return file.existsAsFile();
}

FileReadStatus readRegularFile (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();
    if (! file.exists())
        return FileReadStatus::missing;
    if (! file.existsAsFile())
        return FileReadStatus::notRegular;
    if (file.getSize() > (juce::int64) maxBytes)
        return FileReadStatus::tooLarge;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return FileReadStatus::unreadable;
    juce::MemoryBlock read;
    in.readIntoMemoryBlock (read, (juce::ssize_t) maxBytes + 1);
    if (read.getSize() > maxBytes)
        return FileReadStatus::tooLarge;
    bytes = std::move (read);
    return FileReadStatus::ok;
}
#else
namespace
{
// Closes a descriptor when it goes out of scope.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
};
} // namespace

bool isRegularFile (const juce::File& file)
{
    struct stat status
    {
    };
    return ::stat (file.getFullPathName().toRawUTF8(), &status) == 0 && S_ISREG (status.st_mode);
}

FileReadStatus readRegularFile (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();

    // Not blocking: a pipe opens at once instead of waiting for a writer, and
    // is then refused by its type.
    Descriptor in{ ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY) };
    if (in.fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileReadStatus::missing : FileReadStatus::unreadable;

    struct stat status
    {
    };
    if (::fstat (in.fd, &status) != 0)
        return FileReadStatus::unreadable;
    if (! S_ISREG (status.st_mode))
        return FileReadStatus::notRegular;
    if (status.st_size < 0 || (unsigned long long) status.st_size > (unsigned long long) maxBytes)
        return FileReadStatus::tooLarge;

    // One byte more than allowed is asked for, so that a file that grew after
    // the size check is still caught.
    juce::MemoryBlock read (maxBytes + 1);
    std::size_t filled = 0;
    while (filled < read.getSize())
    {
        const auto got = ::read (in.fd, static_cast<char*> (read.getData()) + filled, read.getSize() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return FileReadStatus::unreadable;
        if (got == 0)
            break;
        filled += (std::size_t) got;
    }
    if (filled > maxBytes)
        return FileReadStatus::tooLarge;

    read.setSize (filled);
    bytes = std::move (read);
    return FileReadStatus::ok;
}
#endif

// The temporary file's stream, with the furthest position ever written and
// whether any write was refused, so that commit() can tell a file that holds
// everything from one that was cut short.
class AtomicFileWriter::CheckedStream final : public juce::OutputStream
{
public:
    explicit CheckedStream (const juce::File& file) : out (file) {}

    bool openedOk() const noexcept { return out.openedOk(); }

    void flush() override { out.flush(); }
    bool setPosition (juce::int64 position) override { return note (out.setPosition (position)); }
    juce::int64 getPosition() override { return out.getPosition(); }
    bool write (const void* data, size_t count) override { return note (out.write (data, count)); }

    // Flushes and syncs, then says whether the file on disk holds every byte.
    bool complete (const juce::File& file)
    {
        out.flush(); // also syncs the file to the disk
        return ! refused && out.getStatus().wasOk() && file.getSize() == furthest;
    }

private:
    bool note (bool succeeded)
    {
        refused = refused || ! succeeded;
        furthest = std::max (furthest, out.getPosition());
        return succeeded;
    }

    juce::FileOutputStream out;
    juce::int64 furthest = 0;
    bool refused = false;
};

namespace
{
// Forwards to a stream it does not own.
class BorrowedStream final : public juce::OutputStream
{
public:
    explicit BorrowedStream (juce::OutputStream& owner) : target (owner) {}

    void flush() override { target.flush(); }
    bool setPosition (juce::int64 position) override { return target.setPosition (position); }
    juce::int64 getPosition() override { return target.getPosition(); }
    bool write (const void* data, size_t count) override { return target.write (data, count); }

private:
    juce::OutputStream& target;
};
} // namespace

AtomicFileWriter::AtomicFileWriter (const juce::File& targetFile)
    : target (targetFile), temporary (targetFile, juce::TemporaryFile::useHiddenFile),
      checked (std::make_unique<CheckedStream> (temporary.getFile()))
{
    if (! checked->openedOk())
        checked.reset();
}

AtomicFileWriter::~AtomicFileWriter()
{
    // The stream holds the temporary open: close it before the temporary
    // object removes the file.
    checked.reset();
}

bool AtomicFileWriter::opened() const noexcept
{
    return checked != nullptr && ! finished;
}

juce::OutputStream& AtomicFileWriter::stream() noexcept
{
    jassert (opened());
    return *checked;
}

std::unique_ptr<juce::OutputStream> AtomicFileWriter::borrowStream()
{
    return std::make_unique<BorrowedStream> (stream());
}

bool AtomicFileWriter::finish()
{
    if (! finished)
    {
        finished = true;
        complete = checked != nullptr && checked->complete (temporary.getFile());
        checked.reset();
    }
    return complete;
}

bool AtomicFileWriter::commit()
{
    return finish() && temporary.overwriteTargetFileWithTemporary();
}

bool writeFileAtomically (const juce::File& target, const void* data, std::size_t size)
{
    AtomicFileWriter writer (target);
    return writer.opened() && (size == 0 || writer.stream().write (data, size)) && writer.commit();
}
} // namespace qlx
