// Reading and replacing the plug-in's own files with the POSIX calls of the
// systems it runs on (macOS and Linux).
#include "presets/FileAccess.h"
#include "presets/StatusWords.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qlx
{
namespace
{
// As many links as Linux follows in one path (MAXSYMLINKS); macOS follows 32.
constexpr int kMaxLinkHops = 40;

// The reasons in words, in the order of the enumeration.
constexpr StatusWords<FileReadStatus> kFileReadWords[] = {
    { FileReadStatus::ok, "read" },
    { FileReadStatus::missing, "no such file" },
    { FileReadStatus::notRegular, "not a regular file (a folder, a pipe, a device or a socket)" },
    { FileReadStatus::tooLarge, "larger than the reader takes" },
    { FileReadStatus::unreadable, "cannot be opened or read" },
};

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

juce::String describe (FileReadStatus status)
{
    static_assert (coversInOrder (kFileReadWords, FileReadStatus::unreadable),
                   "every file read status has its words, in order");
    return wordsFor (status, kFileReadWords);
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

namespace
{
// Follows a chain of symbolic links at `path` to the file the chain ends at,
// which may not exist yet. A chain longer than the system would follow, or
// one that comes back on itself, ends nowhere: nothing, with errno ELOOP, as
// the system answers such a path.
std::optional<std::string> followLinks (std::string path)
{
    for (int hop = 0;; ++hop)
    {
        struct stat status
        {
        };
        if (::lstat (path.c_str(), &status) != 0 || ! S_ISLNK (status.st_mode))
            return path;
        if (hop == kMaxLinkHops)
        {
            errno = ELOOP;
            return std::nullopt;
        }

        std::string pointed (4096, '\0');
        const auto length = ::readlink (path.c_str(), pointed.data(), pointed.size());
        if (length <= 0 || (std::size_t) length >= pointed.size())
            return path;
        pointed.resize ((std::size_t) length);
        if (pointed.front() != '/')
        {
            // A relative link is read from the folder the link itself is in.
            if (const auto slash = path.rfind ('/'); slash != std::string::npos)
                pointed.insert (0, path, 0, slash + 1);
        }
        path = pointed;
    }
}

// A file that exists and says by its mode that it is not to be written: no
// write bit at all (which the superuser's access() would overlook), or none
// for this user.
bool isReadOnly (const std::string& path)
{
    struct stat status
    {
    };
    if (::stat (path.c_str(), &status) != 0 || ! S_ISREG (status.st_mode))
        return false;
    return (status.st_mode & 0222) == 0 || ::access (path.c_str(), W_OK) != 0;
}

// A name that no other writer in this process (the counter) or in another
// process (the process id) uses at the same time. The random part only keeps
// a file left behind by a killed process from being met again and again; the
// exclusive creation is what guarantees that nobody else holds the file.
std::string temporaryNameFor (const juce::File& folder)
{
    static std::atomic<std::uint32_t> counter{ 0 };
    // One generator per thread: juce::Random is not safe to share, and
    // writers run on several threads at once (a batch render).
    thread_local juce::Random random;
    const auto name = juce::String::formatted (".dovrane-%d-%u-%08x.tmp", (int) ::getpid(), (unsigned) counter++,
                                               (unsigned) random.nextInt());
    return folder.getChildFile (name).getFullPathName().toStdString();
}

// Creates a new hidden file in `folder` that did not exist before, with the
// permissions a new file gets (or those of `like`, when that file exists).
int createExclusively (const juce::File& folder, const juce::File& like, juce::File& created)
{
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        const auto path = temporaryNameFor (folder);
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;

        struct stat status
        {
        };
        if (::stat (like.getFullPathName().toRawUTF8(), &status) == 0 && S_ISREG (status.st_mode))
            ::fchmod (fd, status.st_mode & 07777);
        created = juce::File (path);
        return fd;
    }
    return -1;
}

// Makes a finished rename survive a crash of the system, as far as the
// folder allows; a folder that cannot be synced changes nothing.
void syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}
} // namespace

// The temporary file's stream, written with positioned writes through a
// buffer, with the furthest position ever written and whether any write was
// refused, so that finish() can tell a file that holds everything from one
// that was cut short.
class AtomicFileWriter::CheckedStream final : public juce::OutputStream
{
public:
    explicit CheckedStream (int descriptor) : fd (descriptor) { pending.reserve (kBufferBytes); }

    ~CheckedStream() override
    {
        if (fd >= 0)
            ::close (fd);
    }

    void flush() override { writePending(); }

    bool setPosition (juce::int64 newPosition) override
    {
        if (! writePending() || newPosition < 0)
            return note (false);
        position = newPosition;
        return true;
    }

    juce::int64 getPosition() override { return position; }

    bool write (const void* data, size_t count) override
    {
        if (refused)
            return false;
        if (pending.size() + count > kBufferBytes && ! writePending())
            return false;
        if (count >= kBufferBytes)
            return writeAt (position, static_cast<const char*> (data), count);
        pendingStart = pending.empty() ? position : pendingStart;
        pending.insert (pending.end(), static_cast<const char*> (data), static_cast<const char*> (data) + count);
        position += (juce::int64) count;
        return true;
    }

    // Writes what is buffered, syncs and closes; then says whether the file
    // on disk holds every byte written.
    bool complete()
    {
        bool ok = writePending() && ! refused;
        struct stat status
        {
        };
        ok = ok && (::fsync (fd) == 0 || noteError (errno)) && (::fstat (fd, &status) == 0 || noteError (errno)) &&
             (status.st_size == furthest || noteError (EIO));
        ok = (::close (fd) == 0 || noteError (errno)) && ok;
        fd = -1;
        return ok;
    }

    // The system's error number of the first write that failed, 0 if none did.
    int failure() const noexcept { return firstError; }

private:
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    bool writePending()
    {
        if (pending.empty())
            return ! refused;
        const bool ok = writeAt (pendingStart, pending.data(), pending.size());
        pending.clear();
        return ok;
    }

    // Writes everything at `offset` and moves the position past it.
    bool writeAt (juce::int64 offset, const char* data, std::size_t count)
    {
        const auto end = offset + (juce::int64) count;
        while (count > 0)
        {
            const auto done = ::pwrite (fd, data, count, (off_t) offset);
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0)
                return noteError (done < 0 ? errno : EIO);
            data += done;
            count -= (std::size_t) done;
            offset += done;
        }
        furthest = std::max (furthest, end);
        position = std::max (position, end);
        return true;
    }

    bool note (bool succeeded)
    {
        refused = refused || ! succeeded;
        return succeeded;
    }

    // Always false, so that it can end a chain of checks.
    bool noteError (int code)
    {
        if (firstError == 0)
            firstError = code;
        return note (false);
    }

    int fd = -1;
    std::vector<char> pending;
    juce::int64 pendingStart = 0;
    juce::int64 position = 0;
    juce::int64 furthest = 0;
    bool refused = false;
    int firstError = 0;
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

AtomicFileWriter::AtomicFileWriter (const juce::File& target)
{
    const auto path = followLinks (target.getFullPathName().toStdString());
    if (! path.has_value())
    {
        error = errno;
        resolved = target;
        return;
    }
    resolved = juce::File (*path);
    // The rename would replace a read-only file as readily as any other.
    if (isReadOnly (*path))
    {
        error = EACCES;
        return;
    }
    const int fd = createExclusively (resolved.getParentDirectory(), resolved, temporary);
    if (fd >= 0)
        checked = std::make_unique<CheckedStream> (fd);
    else
        error = errno;
}

AtomicFileWriter::~AtomicFileWriter()
{
    checked.reset();
    if (! committed)
        removeTemporary();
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
        complete = checked != nullptr && checked->complete();
        if (! complete && error == 0)
            error = checked != nullptr && checked->failure() != 0 ? checked->failure() : EIO;
        checked.reset();
    }
    return complete;
}

bool AtomicFileWriter::commit()
{
    if (committed)
        return true;
    if (! finish())
        return false;
    committed = replaceTarget();
    if (! committed)
        removeTemporary();
    return committed;
}

// One rename, never a copy: a target that cannot be replaced in one step
// (a folder at its path, a read-only folder) is reported and left alone.
bool AtomicFileWriter::replaceTarget()
{
    if (::rename (temporary.getFullPathName().toRawUTF8(), resolved.getFullPathName().toRawUTF8()) != 0)
    {
        error = errno;
        return false;
    }
    syncFolder (resolved.getParentDirectory());
    return true;
}

void AtomicFileWriter::removeTemporary()
{
    if (temporary != juce::File())
        ::unlink (temporary.getFullPathName().toRawUTF8());
    temporary = juce::File();
}

bool writeFileAtomically (const juce::File& target, const void* data, std::size_t size)
{
    AtomicFileWriter writer (target);
    return writer.opened() && (size == 0 || writer.stream().write (data, size)) && writer.commit();
}
} // namespace qlx
