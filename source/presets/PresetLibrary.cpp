#include "presets/PresetLibrary.h"

#include "presets/FileAccess.h"
#include "presets/PresetFile.h"

#include <OriginalPresetData.h>

#include <algorithm>
#include <string>

namespace qlx
{
namespace
{
constexpr int kMaxSafeNameLength = 80;
// File systems count a name's bytes, not its characters: 255 on ext4, APFS
// and HFS+ alike (HFS+ counts UTF-16 units, which never outnumber the bytes).
constexpr std::size_t kMaxFileNameBytes = 255;
// "default.txt" holds one path; anything longer than a path can be is not ours.
constexpr std::size_t kMaxPointerBytes = 4096;

juce::File& rootOverride()
{
    static juce::File folder;
    return folder;
}

// Gathers one folder's preset files; a file that does not read as a preset is
// still listed, under its file name, and fails only when it is chosen.
void gather (const juce::File& folder, const juce::String& fallbackGroup, bool factory,
             std::vector<PresetEntry>& entries)
{
    if (! folder.isDirectory())
        return;

    // Hidden files are skipped: a write that was killed half-way leaves its
    // hidden temporary behind, and it is not a preset.
    const auto files = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false,
                                              juce::String ("*") + PresetLibrary::kExtension);
    for (const auto& file : files)
    {
        PresetEntry entry;
        entry.file = file;
        entry.factory = factory;

        const auto result = readPresetFile (file);
        if (result.status == PresetStatus::ok)
        {
            entry.name = result.document.name;
            entry.group = result.document.group.isEmpty() ? fallbackGroup : result.document.group;
        }
        else
        {
            entry.name = file.getFileNameWithoutExtension();
            entry.group = fallbackGroup;
        }
        entries.push_back (std::move (entry));
    }
}
// The longest run of whole characters from the start whose UTF-8 form takes
// at most maxBytes bytes.
juce::String cutToBytes (const juce::String& text, std::size_t maxBytes)
{
    std::size_t bytes = 0;
    int characters = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++characters)
    {
        bytes += juce::CharPointer_UTF8::getBytesRequiredFor (p.getAndAdvance());
        if (bytes > maxBytes)
            return text.substring (0, characters);
    }
    return text;
}
} // namespace

int groupRank (const juce::String& group) noexcept
{
    static const char* const ranked[] = { "Bass", "Drums", "Guitars", "Keys", "Mix", "Vocals", "User" };
    for (int i = 0; i < (int) std::size (ranked); ++i)
        if (group == ranked[i])
            return i;
    return (int) std::size (ranked);
}

bool PresetOrder::operator() (const PresetEntry& a, const PresetEntry& b) const
{
    const int rankA = groupRank (a.group);
    const int rankB = groupRank (b.group);
    if (rankA != rankB)
        return rankA < rankB;
    return a.name.compareNatural (b.name, false) < 0;
}

juce::File PresetLibrary::applicationRoot()
{
    if (rootOverride() != juce::File())
        return rootOverride();

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Quorlax")
        .getChildFile ("Dovrane");
}

PresetLibrary::ScopedRootOverride::ScopedRootOverride (const juce::File& root) : previous (rootOverride())
{
    rootOverride() = root;
}

PresetLibrary::ScopedRootOverride::~ScopedRootOverride()
{
    rootOverride() = previous;
}

juce::String PresetLibrary::safeName (const juce::String& name)
{
    juce::String cleaned;
    const auto trimmed = name.trim();
    for (auto p = trimmed.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        cleaned += (c == '/' || c == ':' || c == '\\' || c < 0x20) ? juce::juce_wchar ('-') : c;
    }

    // A leading dot would hide the file. Trimming can bare another dot (". .x"),
    // so both steps repeat until the name starts with neither.
    do
    {
        while (cleaned.startsWithChar ('.'))
            cleaned = cleaned.substring (1);
        cleaned = cleaned.trim();
    } while (cleaned.startsWithChar ('.'));

    if (cleaned.isEmpty())
        return "Untitled";

    return cutToBytes (cleaned.substring (0, kMaxSafeNameLength),
                       kMaxFileNameBytes - std::char_traits<char>::length (kExtension));
}

bool PresetLibrary::writeAtomically (const juce::File& target, const juce::String& text)
{
    if (target.getParentDirectory().createDirectory().failed())
        return false;

    AtomicFileWriter writer (target);
    return writer.opened() && writer.stream().writeText (text, false, false, "\r\n") && writer.commit();
}

std::vector<BuiltInPreset> PresetLibrary::builtIn()
{
    std::vector<BuiltInPreset> presets;
    for (int i = 0; i < OriginalPresetData::namedResourceListSize; ++i)
    {
        int size = 0;
        const char* data = OriginalPresetData::getNamedResource (OriginalPresetData::namedResourceList[i], size);
        if (data == nullptr || size <= 0)
            continue;

        const auto text = juce::String::fromUTF8 (data, size);
        const auto result = readPreset (text);
        if (result.status != PresetStatus::ok)
            continue;

        presets.push_back ({ result.document.group, result.document.name, text, result.document });
    }
    return presets;
}

void PresetLibrary::recoverFactory (const juce::File& root)
{
    const auto factory = root.getChildFile (kFactoryFolder);
    for (const auto& preset : builtIn())
    {
        const auto target = factory.getChildFile (preset.group).getChildFile (safeName (preset.name) + kExtension);
        // A factory file the user changed is theirs: never overwritten.
        if (target.existsAsFile())
            continue;
        writeAtomically (target, preset.text);
    }
}

std::vector<PresetEntry> PresetLibrary::list (const juce::File& root)
{
    std::vector<PresetEntry> entries;

    const auto factory = root.getChildFile (kFactoryFolder);
    if (factory.isDirectory())
        for (const auto& folder : factory.findChildFiles (juce::File::findDirectories, false))
            gather (folder, folder.getFileName(), true, entries);

    gather (root.getChildFile (kUserFolder), kUserFolder, false, entries);

    std::sort (entries.begin(), entries.end(), PresetOrder());
    return entries;
}

int PresetLibrary::step (int current, int count, int direction) noexcept
{
    if (count <= 0)
        return -1;
    if (current < 0)
        return direction < 0 ? count - 1 : 0;
    if (direction >= 0)
        return (current + count + 1) % count;
    return (current + count - 1) % count;
}

void PresetLibrary::setDefault (const juce::File& root, const juce::File& presetFile)
{
    writeAtomically (root.getChildFile (kDefaultFile), presetFile.getRelativePathFrom (root));
}

juce::File PresetLibrary::storedDefaultIn (const juce::File& root)
{
    juce::MemoryBlock bytes;
    if (readRegularFile (root.getChildFile (kDefaultFile), kMaxPointerBytes, bytes) != FileReadStatus::ok)
        return {};

    const auto relativePath = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()).trim();
    if (relativePath.isEmpty())
        return {};

    // A pointer below the root is followed as it is. One that leads out of it
    // (a preset opened from another folder and made the default) is followed
    // only to an existing regular file.
    auto file = root.getChildFile (relativePath);
    if (! file.isAChildOf (root) && ! isRegularFile (file))
        return {};
    return file;
}

juce::File PresetLibrary::storedDefault()
{
    return storedDefaultIn (applicationRoot());
}
} // namespace qlx
