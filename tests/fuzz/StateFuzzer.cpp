// libFuzzer target: state blocks handed to setStateInformation of one live
// processor, as a host hands them back from a project. Inputs that start like
// a framed block are passed as they are; anything else is framed as the XML
// text of a block, so that the fuzzer works on the text itself. After each
// call the instance must be whole: a refused state must leave it saving byte
// for byte what it saved before, and an accepted one must save and restore to
// itself.
#include "plugin/PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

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

struct Instance
{
    juce::ScopedJuceInitialiser_GUI juce;
    DovraneProcessor processor;
    juce::MemoryBlock baseline;

    Instance()
    {
        processor.selectSnapshot (2);
        processor.zoom = 75.0f;
        processor.getStateInformation (baseline);
    }
};

Instance* instance = nullptr;

constexpr float kRefusedMark = 1.0f;

juce::MemoryBlock stateOf (DovraneProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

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

    juce::MemoryBlock block;
    if (size >= 4 && data[0] == 'V' && data[1] == 'C' && data[2] == '2' && data[3] == '!')
    {
        block.append (data, size);
    }
    else
    {
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) size + 1);
        out.write (data, size);
        out.writeByte (0);
    }

    // The processor says nothing about a refusal. An accepted state always
    // sets the VU calibration within -24 to -6, so a mark outside that range
    // that survives the call tells a refused state from an accepted one.
    const auto calibration = processor.vuCalibration.load();
    processor.vuCalibration = kRefusedMark;
    processor.setStateInformation (block.getData(), (int) block.getSize());

    if (processor.vuCalibration.load() == kRefusedMark)
    {
        processor.vuCalibration = calibration;
        require (stateOf (processor) == instance->baseline, "a refused state changed what the instance saves");
        return 0;
    }

    requireWholeInstance (processor);
    const auto after = stateOf (processor);
    processor.setStateInformation (after.getData(), (int) after.getSize());
    require (stateOf (processor) == after, "an accepted state does not save and restore to itself");
    processor.setStateInformation (instance->baseline.getData(), (int) instance->baseline.getSize());
    require (stateOf (processor) == instance->baseline, "the baseline state does not restore");
    return 0;
}
