#pragma once

#include "presets/PresetFile.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace qlx
{
// One compiled-in factory preset, with the text exactly as compiled in and
// the document read from it.
struct BuiltInPreset
{
    juce::String group;
    juce::String name;
    juce::String text;
    PresetDocument document;
};

// One row of the preset list.
struct PresetEntry
{
    juce::String name;
    juce::String group;
    juce::File file;
    bool factory = false;
};

// Place of a group in the preset list: the six factory groups, then "User",
// then every other group (the empty one included) as one run.
int groupRank (const juce::String& group) noexcept;

// Sort order of the preset list: by group rank, then by name in natural order
// ignoring case.
struct PresetOrder
{
    bool operator() (const PresetEntry& a, const PresetEntry& b) const;
};

// The preset files on disk below the per-user root folder: the factory presets
// written out from the compiled-in copies, the user's own presets, and the
// pointer to the default preset of new instances. No state of its own: every
// call goes to the disk again. Message thread.
class PresetLibrary
{
public:
    static constexpr const char* kExtension = ".qlxdovranepreset";
    static constexpr const char* kFactoryFolder = "Factory";
    static constexpr const char* kUserFolder = "User";
    static constexpr const char* kDefaultFile = "default.txt";

    // The user's application-data folder / "Quorlax" / "Dovrane". Not created here.
    static juce::File applicationRoot();

    // A name that can serve as a file name inside one folder: no separators,
    // no control characters, no leading dots, never empty, at most 80
    // characters, and short enough in UTF-8 bytes that the name with the
    // preset extension fits the 255 bytes a file name may have (cut between
    // characters, never inside one).
    static juce::String safeName (const juce::String& name);

    // Replaces the target through a hidden temporary sibling, so that a reader
    // sees either the old file or the whole new one. Line breaks are written
    // as CR LF. False, with the target as it was and no temporary left, when
    // any byte did not reach the disk.
    static bool writeAtomically (const juce::File& target, const juce::String& text);

    // The compiled-in factory presets that read as valid presets, in resource order.
    static std::vector<BuiltInPreset> builtIn();

    // Writes every factory preset that has no file yet; existing files, changed
    // or not, are left alone. Write failures are ignored.
    static void recoverFactory (const juce::File& root);

    // Every preset file of the factory group folders and of "User", sorted with
    // PresetOrder. A file that does not read as a preset is listed under its
    // file name; hidden files are left out.
    static std::vector<PresetEntry> list (const juce::File& root);

    // The index after (direction >= 0) or before (direction < 0) the current
    // one, wrapping at both ends; -1 when there is nothing to step through.
    static int step (int current, int count, int direction) noexcept;

    // Points "default.txt" at the preset file. A failure is not reported.
    static void setDefault (const juce::File& root, const juce::File& presetFile);

    // The file "default.txt" points at, or an empty juce::File. Below the root,
    // whether that file exists is the caller's affair; outside the root only
    // an existing regular file is returned.
    static juce::File storedDefaultIn (const juce::File& root);
    static juce::File storedDefault();

    // Test seam: while one of these lives, applicationRoot() answers the given
    // folder instead of the per-user one. Nothing in the product creates one.
    class ScopedRootOverride
    {
    public:
        explicit ScopedRootOverride (const juce::File& root);
        ~ScopedRootOverride();

        ScopedRootOverride (const ScopedRootOverride&) = delete;
        ScopedRootOverride& operator= (const ScopedRootOverride&) = delete;

    private:
        juce::File previous;
    };
};
} // namespace qlx
