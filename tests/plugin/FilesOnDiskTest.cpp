// The preset library and the preferences on a real file system: writes that
// fail half-way (a full disk, a killed process), files that are not regular
// files, a default preset kept outside the preset folder, and a host that
// sets a comma locale.
#include "ForkedRun.h"
#include "Sandbox.h"
#include "editor/GesturePrefs.h"
#include "presets/PresetFile.h"
#include "presets/PresetLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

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
    ASSERT_TRUE (user.createDirectory());
    ASSERT_TRUE (user.getChildFile ("Keep.qlxdovranepreset").replaceWithText (presetText ("Keep")));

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

// Pipes and devices named like our files: every reader returns at once
// (the child is ended after ten seconds) and takes nothing from them.
TEST (FilesThatAreNotRegular, ReadersRefuseThemWithoutBlocking)
{
    sandbox::TemporaryRoot sandbox;
    const auto& root = sandbox.root();
    const auto user = root.getChildFile ("User");
    ASSERT_TRUE (user.createDirectory());
    ASSERT_TRUE (user.getChildFile ("Keep.qlxdovranepreset").replaceWithText (presetText ("Keep")));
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
