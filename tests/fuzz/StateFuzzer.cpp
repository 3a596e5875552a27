// libFuzzer target: state blocks handed to restoreState (which the host's
// setStateInformation calls) of one live processor, as a host hands them back
// from a project. Inputs that start like a framed block are passed as they
// are; anything else is framed as the XML text of a block, so that the fuzzer
// works on the text itself. After each
// call the instance must be whole: a refused state must leave it as it was,
// and an accepted one must save and restore to itself.
//
// One processor serves every input and goes back to a fixed base state after
// each accepted one. Saving a state costs far more than reading one (XML and
// number formatting under the sanitizers), so a refused input, by far the
// most common kind, is compared piece by piece with what the instance holds:
// every parameter, the parameter tree, the five slots, the shown settings,
// the preset name and the undo history. Every kBytesCheckInterval-th refused
// input is also saved and compared byte for byte with the base, which keeps
// the piecewise comparison honest about what a save is made of; an accepted
// input is saved, restored and saved again, byte for byte.
#include "plugin/PluginProcessor.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "state fuzzer: %s\n", what);
        std::abort();
    }
}

juce::MemoryBlock stateOf (DovraneProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The parameters in identifier order, looked up once: a lookup by name costs
// more than the comparison it serves.
const std::array<juce::RangedAudioParameter*, qlx::kParameterIds.size()>& parametersOf (DovraneProcessor& processor)
{
    static const auto list = [&processor]
    {
        std::array<juce::RangedAudioParameter*, qlx::kParameterIds.size()> found{};
        for (std::size_t i = 0; i < found.size(); ++i)
            found[i] = processor.parameters.getParameter (qlx::kParameterIds[i]);
        return found;
    }();
    return list;
}

std::array<std::uint32_t, qlx::kParameterIds.size()> parameterBitsOf (DovraneProcessor& processor)
{
    std::array<std::uint32_t, qlx::kParameterIds.size()> bits{};
    const auto& list = parametersOf (processor);
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        const float value = list[i]->getValue();
        std::memcpy (&bits[i], &value, sizeof value);
    }
    return bits;
}

// Everything a saved state is made of, and the undo history, held as the
// instance holds them.
struct Holdings
{
    std::array<std::uint32_t, qlx::kParameterIds.size()> parameterBits{};
    juce::ValueTree parameterTree;
    std::array<juce::ValueTree, DovraneProcessor::kSnapshotCount> slots;
    int activeSnapshot = 0;
    bool displayOpen = false, twinVuOpen = false, analysisSpectrum = false;
    float zoom = 0.0f, vuCalibration = 0.0f;
    juce::String presetName;
    juce::StringArray undoSteps, redoSteps;

    static Holdings of (DovraneProcessor& processor)
    {
        Holdings held;
        held.parameterBits = parameterBitsOf (processor);
        held.parameterTree = processor.parameters.state.createCopy();
        for (std::size_t i = 0; i < held.slots.size(); ++i)
            held.slots[i] = processor.snapshots[i].createCopy();
        held.activeSnapshot = processor.activeSnapshot;
        held.displayOpen = processor.displayOpen.load();
        held.twinVuOpen = processor.twinVuOpen.load();
        held.analysisSpectrum = processor.analysisSpectrum.load();
        held.zoom = processor.zoom.load();
        held.vuCalibration = processor.vuCalibration.load();
        held.presetName = processor.presetName;
        held.undoSteps = processor.undoManager.getUndoDescriptions();
        held.redoSteps = processor.undoManager.getRedoDescriptions();
        return held;
    }

    // The same comparison without copying the trees again.
    bool stillHeldBy (DovraneProcessor& processor) const
    {
        if (parameterBitsOf (processor) != parameterBits)
            return false;
        if (! processor.parameters.state.isEquivalentTo (parameterTree))
            return false;
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (! processor.snapshots[i].isEquivalentTo (slots[i]))
                return false;
        return processor.activeSnapshot == activeSnapshot && processor.displayOpen.load() == displayOpen &&
               processor.twinVuOpen.load() == twinVuOpen && processor.analysisSpectrum.load() == analysisSpectrum &&
               processor.zoom.load() == zoom && processor.vuCalibration.load() == vuCalibration &&
               processor.presetName == presetName && processor.undoManager.getUndoDescriptions() == undoSteps &&
               processor.undoManager.getRedoDescriptions() == redoSteps;
    }
};

struct Instance
{
    juce::ScopedJuceInitialiser_GUI juce;
    DovraneProcessor processor;
    juce::MemoryBlock baseline;
    Holdings baseHoldings;
    std::uint64_t refusedCount = 0;

    Instance()
    {
        processor.selectSnapshot (2);
        processor.zoom = 75.0f;
        processor.getStateInformation (baseline);
        // What a restore of the base leaves, which every later restore must
        // leave again: read back from text, a slot's values can differ from
        // the live ones in bits that the text does not keep.
        restoreBaseline();
        baseHoldings = Holdings::of (processor);
    }

    void restoreBaseline()
    {
        require (processor.restoreState (baseline.getData(), (int) baseline.getSize()).accepted(),
                 "the baseline state is refused");
    }
};

Instance* instance = nullptr;

constexpr std::uint64_t kBytesCheckInterval = 64;

void requireWholeInstance (DovraneProcessor& processor)
{
    require (processor.activeSnapshot >= 0 && processor.activeSnapshot < DovraneProcessor::kSnapshotCount,
             "active slot out of range");
    const auto zoom = processor.zoom.load();
    const auto calibration = processor.vuCalibration.load();
    require (zoom >= 25.0f && zoom <= 200.0f, "zoom out of range");
    require (calibration >= -24.0f && calibration <= -6.0f, "VU calibration out of range");
    for (const auto& slot : processor.snapshots)
    {
        require (slot.hasType ("Snapshot") && slot.getNumProperties() == (int) qlx::kTonalIds.size(),
                 "a slot is not a snapshot of the 39 tonal values");
        for (const auto* id : qlx::kTonalIds)
        {
            const auto* value = slot.getPropertyPointer (id);
            require (value != nullptr && value->isDouble(), "a slot value is missing or not a number");
            const auto number = static_cast<double> (*value);
            require (number >= 0.0 && number <= 1.0, "a slot value is outside 0..1");
        }
    }
    for (const auto* id : qlx::kParameterIds)
    {
        const auto* parameter = processor.parameters.getParameter (id);
        const auto plain = processor.value (id);
        const auto& range = parameter->getNormalisableRange();
        require (std::isfinite (plain) && plain >= range.start && plain <= range.end, "a parameter left its range");
    }
}

juce::MemoryBlock framed (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryBlock block;
    if (size >= 4 && data[0] == 'V' && data[1] == 'C' && data[2] == '2' && data[3] == '!')
    {
        block.append (data, size);
        return block;
    }
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) size + 1);
    out.write (data, size);
    out.writeByte (0);
    return block;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // A new instance must not pick up whatever default preset this machine has.
    setenv ("QLX_SKIP_USER_DEFAULT", "1", 1);
    instance = new Instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = instance->processor;
    const auto block = framed (data, size);

    // The undo history may differ from the base after accepted inputs (a
    // restore can record steps); a refused input must leave it as it finds it.
    const auto undoBefore = processor.undoManager.getUndoDescriptions();
    const auto redoBefore = processor.undoManager.getRedoDescriptions();

    const auto read = processor.restoreState (block.getData(), (int) block.getSize());
    if (! read.accepted())
    {
        auto expected = instance->baseHoldings;
        expected.undoSteps = undoBefore;
        expected.redoSteps = redoBefore;
        require (expected.stillHeldBy (processor), "a refused state changed the instance");
        if (++instance->refusedCount % kBytesCheckInterval == 0)
        {
            require (stateOf (processor) == instance->baseline, "a refused state changed what the instance saves");
            // Saving writes the live sound into the active slot.
            instance->restoreBaseline();
        }
        return 0;
    }

    requireWholeInstance (processor);
    const auto after = stateOf (processor);
    require (processor.restoreState (after.getData(), (int) after.getSize()).accepted(), "a saved state is refused");
    require (stateOf (processor) == after, "an accepted state does not save and restore to itself");
    instance->restoreBaseline();
    auto expected = instance->baseHoldings;
    expected.undoSteps = processor.undoManager.getUndoDescriptions();
    expected.redoSteps = processor.undoManager.getRedoDescriptions();
    require (expected.stillHeldBy (processor), "the baseline state does not restore");
    return 0;
}
