/*
 * Checks which preset a newly built processor holds when a default preset is stored on disk. Each
 * test fills a temporary root, sets or clears the skip variable and only then constructs a
 * processor, since the default is loaded during construction. Expected values are either the
 * numbers written into the preset or those of a reference instance built with the default skipped.
 * The installed gesture preferences are shared by the whole process, so the tests that change them
 * put them back.
 */
#include "sandbox/Sandbox.h"

#include "plugin/GesturePrefs.h"
#include "plugin/PluginProcessor.h"
#include "presets/PresetFile.h"
#include "presets/PresetLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace
{
enum class Pointer
{
    none,        // no default.txt
    valid,       // points at a preset the processor accepts
    missingFile, // points at a file that is not there
    brokenFile,  // points at a file that is not JSON
    rejected,    // points at a preset with a value out of its range
};

// Marks just four parameters as present, so a test can see that the others keep their defaults.
// The caller picks the input gain: -2.0 gives a preset that loads, 99.0 one that is rejected for
// that single value.
juce::String defaultPresetText (double inputGainDb)
{
    qlx::PresetDocument document;
    document.name = "My Default";
    document.group = "User";
    auto set = [&document] (const char* id, double value)
    {
        const auto index = (std::size_t) qlx::parameterIndex (id);
        document.present[index] = true;
        document.values[index] = value;
    };
    set ("input.gain_db", inputGainDb);
    set ("low.amount", 0.5);
    set ("drive.amount_pct", 10.0);
    // Not zero, so that a reset on load (0.0) can be told from the stored value.
    set ("gain_match.correction_db", 3.0);
    return qlx::writePreset (document);
}

// A failed ASSERT_TRUE in here returns from this helper alone; the calling test carries on,
// without a pointer having been set.
void writeDefault (const juce::File& root, Pointer pointer)
{
    if (pointer == Pointer::none)
        return;

    const auto file = root.getChildFile ("User/My Default.qlxdovranepreset");
    juce::String text;
    switch (pointer)
    {
        case Pointer::valid:
            text = defaultPresetText (-2.0);
            break;
        case Pointer::brokenFile:
            text = "{ \"product\": ";
            break;
        case Pointer::rejected:
            text = defaultPresetText (99.0);
            break;
        case Pointer::none:
        // The text stays empty, so no preset is written, yet the pointer is still set below and
        // names a file that does not exist.
        case Pointer::missingFile:
            break;
    }
    if (text.isNotEmpty())
    {
        ASSERT_TRUE (qlx::PresetLibrary::writeAtomically (file, text));
    }
    qlx::PresetLibrary::setDefault (root, file);
}

// The variable stays set until the processor is fully built, because `skip` is destroyed after the
// return value has been made.
std::unique_ptr<DovraneProcessor> defaultInstance()
{
    sandbox::ScopedEnvironment skip (sandbox::kSkipVariable, "1");
    return std::make_unique<DovraneProcessor>();
}

void expectSameParameters (DovraneProcessor& a, DovraneProcessor& b)
{
    for (const auto* id : qlx::kParameterIds)
        EXPECT_EQ (a.value (id), b.value (id)) << id;
}

// Copies the preferences when constructed, so it has to be declared before a test changes them.
struct InstalledCopyGuard
{
    qlx::GesturePrefs saved = qlx::GesturePrefs::current();
    ~InstalledCopyGuard() { qlx::GesturePrefs::current() = saved; }
};
} // namespace

TEST (StoredDefault, NewInstanceOpensTheStoredDefaultUnlessSkippedOrUnusable)
{
    const struct
    {
        const char* title;
        // nullopt leaves the variable unset. Just the exact text "1" skips the default: "1 " and
        // "true" still load it.
        std::optional<std::string> skip;
        Pointer pointer;
        bool loaded;
    } cases[] = {
        { "variable unset", std::nullopt, Pointer::valid, true },
        { "variable 1", "1", Pointer::valid, false },
        { "variable true", "true", Pointer::valid, true },
        { "variable 0", "0", Pointer::valid, true },
        { "variable with a space", "1 ", Pointer::valid, true },
        { "no pointer", std::nullopt, Pointer::none, false },
        { "missing file", std::nullopt, Pointer::missingFile, false },
        { "broken file", std::nullopt, Pointer::brokenFile, false },
        { "rejected preset", std::nullopt, Pointer::rejected, false },
    };

    InstalledCopyGuard guard;
    // The preset stores a correction of 3.0, and the loaded cases expect 0.0, which holds only
    // with this preference on.
    qlx::GesturePrefs::current().resetGainMatch = true;
    const auto reference = defaultInstance();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        sandbox::TemporaryRoot sandbox;
        writeDefault (sandbox.root(), c.pointer);

        sandbox::ScopedEnvironment skip (sandbox::kSkipVariable, c.skip);
        DovraneProcessor processor;

        if (c.loaded)
        {
            EXPECT_EQ (processor.presetName, "My Default");
            EXPECT_EQ (processor.value ("input.gain_db"), -2.0f);
            EXPECT_EQ (processor.value ("low.amount"), 0.5f);
            EXPECT_EQ (processor.value ("drive.amount_pct"), 10.0f);
            EXPECT_EQ (processor.value ("gain_match.correction_db"), 0.0f) << "reset on load";
            EXPECT_EQ (processor.value ("drive.focus_pct"), reference->value ("drive.focus_pct"))
                << "a value the preset leaves out keeps its default";
        }
        else
        {
            // A rejected preset must not load in part: its three acceptable values may not show up
            // either.
            EXPECT_EQ (processor.presetName, reference->presetName);
            expectSameParameters (processor, *reference);
        }

        // The snapshots were taken before the default was loaded.
        for (int slot = 0; slot < DovraneProcessor::kSnapshotCount; ++slot)
            EXPECT_TRUE (
                processor.snapshots[(std::size_t) slot].isEquivalentTo (reference->snapshots[(std::size_t) slot]))
                << "slot " << slot;
    }
}

TEST (StoredDefault, InstalledPreferenceDecidesWhetherTheGainMatchIsReset)
{
    InstalledCopyGuard guard;
    sandbox::TemporaryRoot sandbox;
    writeDefault (sandbox.root(), Pointer::valid);
    sandbox::ScopedEnvironment skip (sandbox::kSkipVariable, std::nullopt);

    for (const bool reset : { true, false })
    {
        // Set before the processor is built, as loading consults it. The file is the same in both
        // passes, so 0.0 or 3.0 depends on this preference alone.
        qlx::GesturePrefs::current().resetGainMatch = reset;
        DovraneProcessor processor;
        EXPECT_EQ (processor.presetName, "My Default");
        EXPECT_EQ (processor.value ("gain_match.correction_db"), reset ? 0.0f : 3.0f) << "reset " << reset;
    }
}

TEST (StoredDefault, AFactoryPresetAsDefaultLoadsLikeAnyOther)
{
    sandbox::TemporaryRoot sandbox;
    // Puts the factory presets on disk first, since a pointer to a missing file would load
    // nothing.
    qlx::PresetLibrary::recoverFactory (sandbox.root());
    qlx::PresetLibrary::setDefault (sandbox.root(),
                                    sandbox.root().getChildFile ("Factory/Guitars/Amp Bark.qlxdovranepreset"));
    sandbox::ScopedEnvironment skip (sandbox::kSkipVariable, std::nullopt);

    DovraneProcessor processor;
    EXPECT_EQ (processor.presetName, "Amp Bark");
    EXPECT_EQ (processor.value ("mid.freq_hz"), 1750.0f);
    EXPECT_EQ (processor.value ("input.transformer_pct"), 36.0f);
}
