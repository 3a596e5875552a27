// The preset library and the preferences on a real file system: writes that
// fail half-way (a full disk, a killed process), files that are not regular
// files, a default preset kept outside the preset folder, and a host that
// sets a comma locale.
#include "ForkedRun.h"
#include "plugin/GesturePrefs.h"
#include "presets/FileAccess.h"
#include "presets/PresetFile.h"
#include "presets/PresetLibrary.h"
#include "sandbox/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using qlx::GesturePrefs;
using qlx::PresetLibrary;

std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.isEmpty() ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

// Every file and folder below `folder`, hidden ones included.
std::vector<std::string> everythingIn (const juce::File& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        names.push_back (entry.getFile().getRelativePathFrom (folder).toStdString());
    std::sort (names.begin(), names.end());
    return names;
}

juce::String presetText (const juce::String& name)
{
    qlx::PresetDocument document;
    document.name = name;
    return qlx::writePreset (document);
}

// A new user folder with one preset in it, "Keep", that nothing may touch.
::testing::AssertionResult createKeepingOnePreset (const juce::File& user)
{
    if (! user.createDirectory())
        return ::testing::AssertionFailure() << "cannot create " << user.getFullPathName();
    if (! user.getChildFile ("Keep.qlxdovranepreset").replaceWithText (presetText ("Keep")))
        return ::testing::AssertionFailure() << "cannot write the preset to keep";
    return ::testing::AssertionSuccess();
}

// A write that crosses the file size limit stops short, as on a full disk.
// Each writer must say so (where it reports at all), leave the file it was
// replacing byte for byte as it was, and leave no temporary file behind.
TEST (FilesOnAFullDisk, WritesFailWholeAndKeepTheFileTheyReplace)
{
    GesturePrefs changed;
    changed.frameRate = 120;
    const auto longPreset = presetText (juce::String::repeatedString ("x", 7000)); // about 7 kB

    struct Case
    {
        const char* what;
        rlim_t limit;
        const char* relative;
        juce::String before;
        std::function<bool (const juce::File& root)> write; // false: reported a failure
        bool reports;
    };
    const std::vector<Case> cases{
        { "preset", 4096, "User/Song.qlxdovranepreset", presetText ("Song"),
          [&] (const juce::File& root)
          { return PresetLibrary::writeAtomically (root.getChildFile ("User/Song.qlxdovranepreset"), longPreset); },
          true },
        { "default pointer", 8, "default.txt", "User/A.qlxdovranepreset",
          [] (const juce::File& root)
          {
              PresetLibrary::setDefault (root, root.getChildFile ("User/A Longer Name.qlxdovranepreset"));
              return true;
          },
          false },
        { "preferences", 64, "gestures.txt", GesturePrefs::toText (GesturePrefs{}),
          [&] (const juce::File& root) { return GesturePrefs::save (changed, root.getChildFile ("gestures.txt")); },
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        sandbox::TemporaryRoot sandbox;
        const auto& root = sandbox.root();
        const auto target = root.getChildFile (c.relative);
        ASSERT_TRUE (target.getParentDirectory().createDirectory());
        ASSERT_TRUE (target.replaceWithText (c.before, false, false, nullptr));
        const auto contentBefore = bytesOf (target);
        const auto filesBefore = everythingIn (root);

        const auto outcome = forked::run ([&] { return c.write (root) ? 0 : 1; }, { c.limit });
        ASSERT_TRUE (outcome.exited) << "signal " << outcome.signal;
        if (c.reports)
        {
            EXPECT_EQ (outcome.exitCode, 1) << "the failed write was reported as a success";
        }
        const auto contentAfter = bytesOf (target);
        EXPECT_TRUE (contentAfter == contentBefore)
            << "the target changed from " << contentBefore.size() << " to " << contentAfter.size() << " bytes";
        EXPECT_EQ (everythingIn (root), filesBefore);

        // Without the limit the same write goes through.
        EXPECT_TRUE (c.write (root));
        EXPECT_FALSE (bytesOf (target) == contentBefore);
    }
}

// A process killed in the middle of a write leaves its temporary file behind.
// It must not turn up as a preset in the list.
TEST (FilesOnAFullDisk, AKilledWriteLeavesNothingThatListsAsAPreset)
{
    sandbox::TemporaryRoot sandbox;
    const auto& root = sandbox.root();
    const auto user = root.getChildFile ("User");
    ASSERT_TRUE (createKeepingOnePreset (user));

    const auto outcome = forked::run (
        [&] { return PresetLibrary::writeAtomically (user.getChildFile ("New.qlxdovranepreset"), presetText ("New")); },
        { 0, forked::SizeSignal::kills });
    ASSERT_FALSE (outcome.exited) << "the write was meant to be killed";
    EXPECT_EQ (outcome.signal, SIGXFSZ);

    const auto entries = PresetLibrary::list (root);
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries.front().name, "Keep");
    for (const auto& name : everythingIn (user))
        EXPECT_TRUE (name == "Keep.qlxdovranepreset" || name.front() == '.') << name << " is not hidden";
}

// Writers in several processes at once, as when instances in two hosts (or a
// host that runs plug-ins in processes of their own) save the same preset:
// every write succeeds whole, and a reader sees one writer's whole text at
// every moment. The processes are forked from one parent, so whatever state
// a name generator has, they all start from the same.
TEST (ConcurrentWrites, FromForkedProcessesNeverCollideOrTear)
{
    sandbox::TemporaryRoot sandbox;
    const auto target = sandbox.root().getChildFile ("Shared.qlxdovranepreset");
    constexpr int kWriters = 8;
    constexpr int kWritesEach = 150;
    constexpr int kReads = 3000;

    std::vector<juce::String> texts;
    for (int w = 0; w < kWriters; ++w)
        texts.push_back (presetText (juce::String::repeatedString (juce::String (w), 200 + 300 * w)));
    ASSERT_TRUE (PresetLibrary::writeAtomically (target, texts[0]));
    std::vector<std::string> whole;
    for (const auto& text : texts)
        whole.push_back (text.replace ("\n", "\r\n").toStdString());

    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w)
    {
        const pid_t child = ::fork();
        if (child == 0)
        {
            int failed = 0;
            for (int i = 0; i < kWritesEach; ++i)
                failed += PresetLibrary::writeAtomically (target, texts[(size_t) w]) ? 0 : 1;
            ::_exit (std::min (failed, 100));
        }
        children.push_back (child);
    }
    const pid_t reader = ::fork();
    if (reader == 0)
    {
        // Read as the library reads a preset: one descriptor, sized by fstat.
        int torn = 0;
        for (int i = 0; i < kReads; ++i)
        {
            juce::MemoryBlock bytes;
            const auto status = qlx::readRegularFile (target, 1 << 20, bytes);
            const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
            torn += status != qlx::FileReadStatus::ok || std::find (whole.begin(), whole.end(), text) == whole.end();
        }
        ::_exit (std::min (torn, 100));
    }

    for (const auto child : children)
    {
        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFEXITED (status));
        EXPECT_EQ (WEXITSTATUS (status), 0) << "writes that failed in one writer";
    }
    int status = 0;
    ASSERT_EQ (::waitpid (reader, &status, 0), reader);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0) << "reads that saw a text no writer wrote";
    EXPECT_EQ (everythingIn (sandbox.root()), std::vector<std::string>{ "Shared.qlxdovranepreset" });
}

// File systems allow 255 bytes in a name. Names from the preset dialog are cut
// so that the name and its extension fit, between characters, and the file
// can then be written and read back under that name.
TEST (LongNames, AreCutToWholeCharactersThatFitTheFileSystem)
{
    const auto utf8 = [] (const char* bytes) { return juce::String (juce::CharPointer_UTF8 (bytes)); };
    const auto kanji = utf8 ("\xe6\xbc\xa2");     // 3 bytes
    const auto emoji = utf8 ("\xf0\x9f\x8e\xb8"); // 4 bytes
    const auto accented = utf8 ("\xc3\xa9");      // 2 bytes
    const struct
    {
        const char* what;
        juce::String name;
        int expectedCharacters;
    } cases[] = {
        { "80 three-byte characters", juce::String::repeatedString (kanji, 80), 79 },
        { "80 four-byte characters", juce::String::repeatedString (emoji, 80), 59 },
        { "an ASCII letter then four-byte characters", "a" + juce::String::repeatedString (emoji, 70), 60 },
        { "80 two-byte characters", juce::String::repeatedString (accented, 80), 80 },
        { "100 ASCII letters", juce::String::repeatedString ("x", 100), 80 },
    };

    sandbox::TemporaryRoot sandbox;
    const auto user = sandbox.root().getChildFile ("User");
    ASSERT_TRUE (user.createDirectory());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto safe = PresetLibrary::safeName (c.name);
        EXPECT_EQ (safe.length(), c.expectedCharacters);
        EXPECT_TRUE (c.name.startsWith (safe));
        const auto fileName = safe + PresetLibrary::kExtension;
        EXPECT_LE (fileName.getNumBytesAsUTF8(), 255u);

        const auto file = user.getChildFile (fileName);
        ASSERT_TRUE (PresetLibrary::writeAtomically (file, presetText (c.name)));
        const auto read = qlx::readPresetFile (file);
        ASSERT_EQ (read.status, qlx::PresetStatus::ok);
        EXPECT_EQ (read.document.name, c.name);
    }
}

// Targets that are not plain files: a link is written through (the file it
// points to gets the new text and the link stays a link), and a target that
// cannot be replaced in one step is reported and left exactly as it was.
TEST (UnusualTargets, LinksAreWrittenThroughAndRefusedRenamesKeepTheTarget)
{
    sandbox::TemporaryRoot sandbox;
    const auto& root = sandbox.root();
    const auto user = root.getChildFile ("User");
    const auto elsewhere = root.getChildFile ("Elsewhere");
    ASSERT_TRUE (user.createDirectory() && elsewhere.createDirectory());

    const struct
    {
        const char* what;
        std::string pointsTo; // as stored in the link
        juce::File real;
    } links[] = {
        { "relative link", "../Elsewhere/Real.qlxdovranepreset", elsewhere.getChildFile ("Real.qlxdovranepreset") },
        { "absolute link", elsewhere.getChildFile ("Abs.qlxdovranepreset").getFullPathName().toStdString(),
          elsewhere.getChildFile ("Abs.qlxdovranepreset") },
        { "link to a file not there yet", "../Elsewhere/New.qlxdovranepreset",
          elsewhere.getChildFile ("New.qlxdovranepreset") },
    };
    for (const auto& l : links)
    {
        SCOPED_TRACE (l.what);
        if (! l.real.getFileName().startsWith ("New"))
        {
            ASSERT_TRUE (l.real.replaceWithText (presetText ("Old")));
        }
        const auto link = user.getChildFile (juce::String (l.what) + ".qlxdovranepreset");
        ASSERT_EQ (::symlink (l.pointsTo.c_str(), link.getFullPathName().toRawUTF8()), 0);

        ASSERT_TRUE (PresetLibrary::writeAtomically (link, presetText ("Through")));
        struct stat status
        {
        };
        ASSERT_EQ (::lstat (link.getFullPathName().toRawUTF8(), &status), 0);
        EXPECT_TRUE (S_ISLNK (status.st_mode)) << "the link was replaced by a file";
        const auto read = qlx::readPresetFile (l.real);
        ASSERT_EQ (read.status, qlx::PresetStatus::ok);
        EXPECT_EQ (read.document.name, "Through");
    }

    // An empty folder where the file should go: the rename is refused, and
    // the write must neither fall back to something else nor remove it.
    const auto folderTarget = user.getChildFile ("Folder.qlxdovranepreset");
    ASSERT_TRUE (folderTarget.createDirectory());
    const auto before = everythingIn (root);
    EXPECT_FALSE (PresetLibrary::writeAtomically (folderTarget, presetText ("Folder")));
    EXPECT_TRUE (folderTarget.isDirectory());
    EXPECT_EQ (everythingIn (root), before);
}

// Every entry below `folder` as lstat sees it: its type and mode, and the
// bytes of a file or the text of a link.
std::map<std::string, std::string> entriesIn (const juce::File& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& name : everythingIn (folder))
    {
        const auto path = folder.getChildFile (name).getFullPathName().toStdString();
        struct stat status
        {
        };
        if (::lstat (path.c_str(), &status) != 0)
            continue;
        auto& entry = entries[name];
        entry = std::to_string (status.st_mode) + ":";
        if (S_ISLNK (status.st_mode))
        {
            std::string pointed (4096, '\0');
            const auto length = ::readlink (path.c_str(), pointed.data(), pointed.size());
            entry += pointed.substr (0, length > 0 ? (std::size_t) length : 0);
        }
        else if (S_ISREG (status.st_mode))
        {
            entry += bytesOf (juce::File (path));
        }
    }
    return entries;
}

// A chain of links that ends nowhere (a loop, or longer than the system
// follows) and a file whose mode says it is read-only: the write is refused
// with the error the system gives such a path (ELOOP, whose text is "Too many
// levels of symbolic links", and EACCES), nothing on disk changes and no
// temporary is left. The superuser, as the tests run, may write anything; the
// mode bits still decide. The system's own open() is the reference for how
// many links it follows.
TEST (UnusualTargets, LinksThatEndNowhereAndReadOnlyFilesAreRefusedUntouched)
{
    sandbox::TemporaryRoot sandbox;
    const auto user = sandbox.root().getChildFile ("User");
    ASSERT_TRUE (user.createDirectory());
    auto at = [&user] (const std::string& name) { return user.getChildFile (name).getFullPathName().toStdString(); };
    auto makeChain = [&] (const std::string& prefix, int links)
    {
        for (int i = 0; i < links; ++i)
            EXPECT_EQ (::symlink ((prefix + std::to_string (i + 1)).c_str(), at (prefix + std::to_string (i)).c_str()),
                       0);
        EXPECT_TRUE (juce::File (at (prefix + std::to_string (links))).replaceWithText (presetText ("Old")));
    };
    auto systemOpens = [&] (const std::string& name)
    {
        const int fd = ::open (at (name).c_str(), O_RDONLY);
        const int error = fd < 0 ? errno : 0;
        if (fd >= 0)
            ::close (fd);
        return error;
    };

    ASSERT_EQ (::symlink ("b", at ("a").c_str()), 0);
    ASSERT_EQ (::symlink ("a", at ("b").c_str()), 0);
    ASSERT_EQ (::symlink ("self", at ("self").c_str()), 0);
    makeChain ("long", 46);
    makeChain ("edge", 41);
    ASSERT_TRUE (juce::File (at ("locked")).replaceWithText (presetText ("Locked")));
    ASSERT_EQ (::chmod (at ("locked").c_str(), 0444), 0);
    ASSERT_EQ (::symlink ("locked", at ("to-locked").c_str()), 0);

    const struct
    {
        const char* what;
        const char* target;
        int error;
    } cases[] = {
        { "two links pointing at each other", "a", ELOOP },
        { "a link to itself", "self", ELOOP },
        { "a chain of 46 links", "long0", ELOOP },
        { "a chain of 41 links, one more than the system follows", "edge0", ELOOP },
        { "a read-only file", "locked", EACCES },
        { "a link to a read-only file", "to-locked", EACCES },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.error == ELOOP)
        {
            EXPECT_EQ (systemOpens (c.target), ELOOP) << "the system follows this chain";
        }
        const auto before = entriesIn (sandbox.root());
        {
            qlx::AtomicFileWriter writer (juce::File (at (c.target)));
            EXPECT_FALSE (writer.opened());
            EXPECT_FALSE (writer.commit()) << "reported as a success";
            EXPECT_EQ (writer.failure(), c.error) << std::strerror (writer.failure());
        }
        EXPECT_FALSE (PresetLibrary::writeAtomically (juce::File (at (c.target)), presetText ("New")));
        EXPECT_TRUE (entriesIn (sandbox.root()) == before) << "something on disk changed";
    }

    // As many links as the system follows are written through.
    EXPECT_EQ (systemOpens ("edge1"), 0);
    EXPECT_TRUE (PresetLibrary::writeAtomically (juce::File (at ("edge1")), presetText ("New")));
    EXPECT_EQ (qlx::readPresetFile (juce::File (at ("edge41"))).document.name, "New");
}

// Pipes and devices named like our files: every reader returns at once
// (the child is ended after ten seconds) and takes nothing from them.
TEST (FilesThatAreNotRegular, ReadersRefuseThemWithoutBlocking)
{
    sandbox::TemporaryRoot sandbox;
    const auto& root = sandbox.root();
    const auto user = root.getChildFile ("User");
    ASSERT_TRUE (createKeepingOnePreset (user));
    const auto pipe = user.getChildFile ("Pipe.qlxdovranepreset");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zeros = root.getChildFile ("zeros.qlxdovranepreset");
    ASSERT_EQ (::symlink ("/dev/zero", zeros.getFullPathName().toRawUTF8()), 0);
    const auto pointer = root.getChildFile ("default.txt");
    const auto preferences = root.getChildFile ("gestures.txt");

    auto link = [] (const juce::File& from, const juce::File& to)
    {
        from.deleteFile();
        return ::symlink (to.getFullPathName().toRawUTF8(), from.getFullPathName().toRawUTF8()) == 0;
    };
    auto defaultPreferences = [] (const GesturePrefs& p)
    { return GesturePrefs::toText (p) == GesturePrefs::toText (GesturePrefs{}); };

    struct Case
    {
        const char* what;
        std::function<bool()> prepare;
        std::function<bool()> readAsExpected;
    };
    const std::vector<Case> cases{
        { "preset file that is a pipe", [] { return true; },
          [&] { return qlx::readPresetFile (pipe).status != qlx::PresetStatus::ok; } },
        { "preset file that is a device", [] { return true; },
          [&] { return qlx::readPresetFile (zeros).status != qlx::PresetStatus::ok; } },
        { "listing a folder that holds a pipe", [] { return true; },
          [&]
          {
              const auto entries = PresetLibrary::list (root);
              return entries.size() == 2 && entries[0].name == "Keep" && entries[1].name == "Pipe";
          } },
        { "default pointer that is a pipe", [&] { return ::mkfifo (pointer.getFullPathName().toRawUTF8(), 0600) == 0; },
          [&] { return PresetLibrary::storedDefaultIn (root) == juce::File(); } },
        { "default pointer that is a device", [&] { return link (pointer, juce::File ("/dev/zero")); },
          [&] { return PresetLibrary::storedDefaultIn (root) == juce::File(); } },
        { "preferences that are a pipe",
          [&] { return ::mkfifo (preferences.getFullPathName().toRawUTF8(), 0600) == 0; },
          [&] { return defaultPreferences (GesturePrefs::load (preferences)); } },
        { "preferences that are a device", [&] { return link (preferences, juce::File ("/dev/zero")); },
          [&] { return defaultPreferences (GesturePrefs::load (preferences)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (c.prepare());
        forked::Limits limits;
        limits.timeoutSeconds = 10;
        const auto outcome = forked::run ([&] { return c.readAsExpected() ? 0 : 1; }, limits);
        EXPECT_TRUE (outcome.exited) << "the reader blocked (signal " << outcome.signal << ")";
        EXPECT_EQ (outcome.exitCode, 0) << "the reader took something from it";
    }
}

// "Save Current As Default" on a preset opened from another folder writes a
// pointer that climbs out of the root; start-up follows it as long as it names
// an existing regular file there, and a new instance opens that preset.
TEST (DefaultOutsideTheRoot, IsFollowedWhileItIsARegularFile)
{
    sandbox::TemporaryRoot elsewhereFolder; // made first, so that the library's root is the next one
    sandbox::TemporaryRoot sandbox;
    const auto& root = sandbox.root();
    const auto elsewhere = elsewhereFolder.root().getChildFile ("Downloaded.qlxdovranepreset");
    ASSERT_TRUE (elsewhere.replaceWithText (presetText ("Downloaded")));

    PresetLibrary::setDefault (root, elsewhere);
    EXPECT_EQ (PresetLibrary::storedDefaultIn (root), elsewhere);

    // What start-up loads through the same pointer.
    const auto read = qlx::readPresetFile (PresetLibrary::storedDefaultIn (root));
    ASSERT_EQ (read.status, qlx::PresetStatus::ok);
    EXPECT_EQ (read.document.name, "Downloaded");

    const struct
    {
        const char* what;
        juce::File file;
    } refused[] = {
        { "a missing file", elsewhereFolder.root().getChildFile ("Gone.qlxdovranepreset") },
        { "a folder", elsewhereFolder.root() },
    };
    for (const auto& r : refused)
    {
        PresetLibrary::setDefault (root, r.file);
        EXPECT_EQ (PresetLibrary::storedDefaultIn (root), juce::File()) << r.what;
    }
}

// A locale with a decimal comma, from the system or built for this test; an
// empty name when neither is possible.
std::string commaLocale()
{
    for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE" })
        if (forked::run ([name] { return std::setlocale (LC_NUMERIC, name) != nullptr ? 0 : 1; }).exitCode == 0)
            return name;

    static const auto built =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dovrane-locale");
    if (! built.getChildFile ("de_DE.UTF-8").isDirectory())
    {
        built.createDirectory();
        const auto command = "localedef -i de_DE -f UTF-8 '" + built.getChildFile ("de_DE.UTF-8").getFullPathName() +
                             "' > /dev/null 2>&1";
        if (std::system (command.toRawUTF8()) != 0)
            return {};
    }
    ::setenv ("LOCPATH", built.getFullPathName().toRawUTF8(), 1);
    return "de_DE.UTF-8";
}

// Hosts may set a locale whose decimal separator is a comma; the file is
// written with a point and must read back the same.
TEST (PreferencesFile, ReadsTheSameInACommaLocale)
{
    const auto locale = commaLocale();
    if (locale.empty())
        GTEST_SKIP() << "no locale with a decimal comma on this system";

    sandbox::TemporaryRoot sandbox;
    const auto file = sandbox.root().getChildFile ("gestures.txt");
    GesturePrefs prefs;
    prefs.dragSensitivity = 2.5f;
    ASSERT_TRUE (GesturePrefs::save (prefs, file));

    const auto outcome = forked::run (
        [&]
        {
            if (std::setlocale (LC_NUMERIC, locale.c_str()) == nullptr)
                return 2;
            if (std::localeconv()->decimal_point[0] != ',')
                return 3;
            return GesturePrefs::load (file).dragSensitivity == 2.5f ? 0 : 1;
        });
    ASSERT_TRUE (outcome.exited);
    EXPECT_EQ (outcome.exitCode, 0) << "1: read wrongly, 2: locale not set, 3: no decimal comma";
}
} // namespace
