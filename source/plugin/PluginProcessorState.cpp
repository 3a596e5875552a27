// Whole sets of parameter values: the stored plug-in state, the five snapshot
// slots with their undoable switching, the two host programs and preset texts.
// Everything here runs on the message thread.
#include "plugin/PluginProcessor.h"
#include "plugin/StateReader.h"
#include "presets/PresetFile.h"

#include <array>
#include <utility>

namespace
{
using qlx::kPresetNameAttribute;
using qlx::kSnapshotType;
using qlx::kStateTag;

// Every value twice, in identifier order: the value tree state's own copy and
// the parameter's value. JUCE 7 keeps the two equal; JUCE 8 can leave the copy
// behind (see passValuesLeftBehind).
struct ValuesBefore
{
    std::array<float, qlx::kParameterIds.size()> copy{};
    std::array<float, qlx::kParameterIds.size()> held{};
};

ValuesBefore valuesBefore (const juce::AudioProcessorValueTreeState& parameters)
{
    ValuesBefore values;
    for (std::size_t i = 0; i < qlx::kParameterIds.size(); ++i)
    {
        values.copy[i] = parameters.getRawParameterValue (qlx::kParameterIds[i])->load();
        values.held[i] = qlx::plainValue (*parameters.getParameter (qlx::kParameterIds[i]));
    }
    return values;
}

// After new values were written into the parameter tree: a value that the tree
// state did not pass on to its parameter is passed on here, as JUCE 7 passes
// every value that differs from its copy. JUCE 8's tree state passes a value
// only when it differs from the copy by more than about a float's relative
// epsilon (approximatelyEqual), and updates the copy only under the same rule,
// so a stored 0.02 would leave the high-pass parameter one float below its
// edge, off, while the state says on. A copy that did not move while the
// parameter holds another value than the tree is the mark of a value left
// behind. Only continuous parameters can lie that close; choices and integers
// are left to the framework.
void passValuesLeftBehind (juce::AudioProcessorValueTreeState& parameters, const ValuesBefore& before)
{
    for (std::size_t i = 0; i < qlx::kParameterIds.size(); ++i)
    {
        const auto* id = qlx::kParameterIds[i];
        const auto child = parameters.state.getChildWithProperty ("id", juce::var (id));
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (parameters.getParameter (id));
        if (! child.isValid() || parameter == nullptr || ! child.hasProperty ("value"))
            continue;
        const auto stored = (float) child.getProperty ("value");
        const bool copyStayed = parameters.getRawParameterValue (id)->load() == before.copy[i];
        if (copyStayed && stored != before.held[i])
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (stored));
    }
}

// A copy of the parameter tree with every value as the parameter holds it. The
// framework's own copy can lag a value by the last bits on JUCE 8 (see
// passValuesLeftBehind), and the stored state must be what is heard.
juce::ValueTree parameterTreeAsHeard (juce::AudioProcessorValueTreeState& parameters)
{
    auto tree = parameters.copyState();
    for (const auto* id : qlx::kParameterIds)
    {
        auto child = tree.getChildWithProperty ("id", juce::var (id));
        if (const auto* parameter = parameters.getParameter (id); parameter != nullptr && child.isValid())
            child.setProperty ("value", qlx::plainValue (*parameter), nullptr);
    }
    return tree;
}

// One "Compare" step: the sound that was live is stored into the slot being
// left, and a copy of the entered slot taken at the moment of the switch
// becomes live. Undo brings the left sound back without touching the slot
// that was entered.
class SnapshotSwitchAction final : public juce::UndoableAction
{
public:
    SnapshotSwitchAction (DovraneProcessor& owner, int fromSlot, int toSlot, juce::ValueTree leavingSound,
                          juce::ValueTree arrivingSound)
        : processor (owner), from (fromSlot), to (toSlot), leaving (std::move (leavingSound)),
          arriving (std::move (arrivingSound))
    {
    }

    bool perform() override
    {
        processor.storeSnapshot (from, leaving.createCopy());
        processor.activeSnapshot = to;
        processor.applyTonalTree (arriving);
        processor.renderer().fadeArmed.store (true);
        processor.refreshHostValues();
        return true;
    }

    bool undo() override
    {
        processor.activeSnapshot = from;
        processor.applyTonalTree (leaving);
        processor.renderer().fadeArmed.store (true);
        processor.refreshHostValues();
        return true;
    }

    int getSizeInUnits() override { return 1; }

private:
    DovraneProcessor& processor;
    const int from;
    const int to;
    const juce::ValueTree leaving;
    const juce::ValueTree arriving;
};

int clampSlot (int slot) noexcept
{
    return juce::jlimit (0, DovraneProcessor::kSnapshotCount - 1, slot);
}
} // namespace

juce::ValueTree DovraneProcessor::tonalTree() const
{
    juce::ValueTree tree (kSnapshotType);
    for (const auto* id : qlx::kTonalIds)
        if (auto* parameter = parameters.getParameter (id))
            tree.setProperty (id, (double) parameter->getValue(), nullptr);
    return tree;
}

void DovraneProcessor::applyTonalTree (const juce::ValueTree& tree)
{
    // The parameter tree is brought to exactly the value the framework will
    // flush, without undo records, so that a later flush finds it up to date
    // and records no undo steps of its own. That value is the parameter's own
    // after the change: on a logarithmic range convertFrom0to1 of the stored
    // position can differ from it in the last bit.
    auto live = parameters.state;
    for (const auto* id : qlx::kTonalIds)
    {
        auto* parameter = parameters.getParameter (id);
        if (parameter == nullptr || ! tree.hasProperty (id))
            continue;

        parameter->setValueNotifyingHost ((float) tree.getProperty (id));
        live.getChildWithProperty ("id", juce::String (id))
            .setProperty ("value", qlx::plainValue (*parameter), nullptr);
    }
}

void DovraneProcessor::selectSnapshot (int slot)
{
    slot = clampSlot (slot);
    if (slot == activeSnapshot)
        return;

    auto leaving = tonalTree();
    auto arriving = storedSnapshot (slot).createCopy();
    undoManager.beginNewTransaction ("Compare");
    undoManager.perform (new SnapshotSwitchAction (*this, activeSnapshot, slot, leaving, arriving));
}

int DovraneProcessor::copyToNew()
{
    const int next = (activeSnapshot + 1) % kSnapshotCount;
    storeSnapshot (next, tonalTree());
    selectSnapshot (next);
    return next;
}

void DovraneProcessor::copySnapshotTo (int slot)
{
    const auto live = tonalTree();
    storeSnapshot (activeSnapshot, live);
    slot = clampSlot (slot);
    if (slot != activeSnapshot)
        storeSnapshot (slot, live.createCopy());
}

juce::ValueTree DovraneProcessor::storedSnapshot (int slot) const
{
    const std::lock_guard<std::mutex> lock (snapshotLock);
    return snapshots[(std::size_t) clampSlot (slot)];
}

void DovraneProcessor::storeSnapshot (int slot, const juce::ValueTree& tree)
{
    const std::lock_guard<std::mutex> lock (snapshotLock);
    snapshots[(std::size_t) clampSlot (slot)] = tree;
}

void DovraneProcessor::applyInitial()
{
    for (auto* parameter : getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
}

void DovraneProcessor::applyCleanReference()
{
    applyInitial();
    const std::pair<const char*, float> cleanValues[] = {
        { "input.transformer_pct", 0.0f },
        { "drive.amount_pct", 0.0f },
        { "drive.focus_pct", 0.0f },
        { "curve.tilt", 0.0f },
        { "variation.amount_pct", 0.0f },
        { "quality.factor", 1.0f },
        { "low.amount", 0.0f },
        { "contour.amount", 0.0f },
        { "mid.amount", 0.0f },
        { "high.amount", 0.0f },
        { "hpf.position", 0.0f },
        { "lpf.position", 1.0f },
        { "stereo.mono_position", 0.0f },
        { "stereo.width_pct", 0.0f },
        { "input.gain_db", 0.0f },
        { "output.gain_db", 0.0f },
        { "gain_match.correction_db", 0.0f },
        { "monitor.mode", 0.0f },
    };
    for (const auto& [id, plainValue] : cleanValues)
        setPlainValue (id, plainValue);
}

void DovraneProcessor::rememberPreset (const juce::String& name)
{
    presetName = name.isEmpty() ? juce::String ("Untitled") : name;
}

bool DovraneProcessor::importPreset (const juce::String& text, bool resetGainMatch)
{
    const auto read = qlx::readPreset (text);
    return read.status == qlx::PresetStatus::ok &&
           importPreset (read.document, resetGainMatch) == qlx::PresetStatus::ok;
}

qlx::PresetStatus DovraneProcessor::importPreset (const qlx::PresetDocument& document, bool resetGainMatch)
{
    for (std::size_t i = 0; i < qlx::kParameterIds.size(); ++i)
    {
        if (! document.present[i])
            continue;
        const auto* parameter = parameters.getParameter (qlx::kParameterIds[i]);
        if (parameter == nullptr || qlx::checkStoredParameter (*parameter, document.values[i]) != qlx::StateStatus::ok)
            return qlx::PresetStatus::outOfRange;
    }

    // Brings the parameter tree up to the live values, so that the undo step
    // below starts from what is heard now.
    parameters.copyState();

    undoManager.beginNewTransaction ("Load Preset");
    const auto before = valuesBefore (parameters);
    auto live = parameters.state;
    for (std::size_t i = 0; i < qlx::kParameterIds.size(); ++i)
    {
        const juce::String id (qlx::kParameterIds[i]);
        auto child = live.getChildWithProperty ("id", id);
        if (document.present[i])
        {
            const bool resetThis = resetGainMatch && id == "gain_match.correction_db";
            child.setProperty ("value", resetThis ? 0.0f : (float) document.values[i], &undoManager);
        }
        else if (id == "curve.tilt")
        {
            // Presets from before the tilt existed were made without one.
            child.setProperty ("value", 0.0f, &undoManager);
        }
    }
    passValuesLeftBehind (parameters, before);

    renderer().fadeArmed.store (true);
    refreshHostValues();
    return qlx::PresetStatus::ok;
}

juce::String DovraneProcessor::exportPreset (const juce::String& name, const juce::String& group) const
{
    qlx::PresetDocument document;
    document.name = name;
    document.group = group;
    for (std::size_t i = 0; i < qlx::kParameterIds.size(); ++i)
    {
        if (const auto* parameter = parameters.getParameter (qlx::kParameterIds[i]))
        {
            document.present[i] = true;
            document.values[i] = (double) parameter->convertFrom0to1 (parameter->getValue());
        }
    }
    return qlx::writePreset (document);
}

void DovraneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The slot in use takes the sound live now; the copy of the handles is
    // written out after the lock is left (the trees themselves never change).
    const auto live = tonalTree();
    std::array<juce::ValueTree, kSnapshotCount> slots;
    int active = 0;
    {
        const std::lock_guard<std::mutex> lock (snapshotLock);
        active = activeSnapshot;
        snapshots[(std::size_t) active] = live;
        slots = snapshots;
    }

    juce::XmlElement root (kStateTag);
    root.setAttribute ("product", qlx::kProductIdentifier);
    root.setAttribute ("schema", qlx::kSchema);
    root.setAttribute ("routing", qlx::kRouting);
    root.setAttribute ("voicing", qlx::kVoicing);
    root.setAttribute ("variationBank", qlx::kVariationBank);
    root.setAttribute ("snapshot", active);
    root.setAttribute ("displayOpen", displayOpen.load() ? 1 : 0);
    root.setAttribute ("twinVuOpen", twinVuOpen.load() ? 1 : 0);
    root.setAttribute ("analysisSpectrum", analysisSpectrum.load() ? 1 : 0);
    root.setAttribute ("zoom", (double) zoom.load());
    root.setAttribute ("vuCalibration", (double) vuCalibration.load());
    root.setAttribute (kPresetNameAttribute, presetName);

    if (auto xml = parameterTreeAsHeard (parameters).createXml())
        root.addChildElement (xml.release());
    for (const auto& snapshot : slots)
        if (auto xml = snapshot.createXml())
            root.addChildElement (xml.release());

    copyXmlToBinary (root, destData);
}

void DovraneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A host has no way to be told why a state was refused.
    juce::ignoreUnused (restoreState (data, sizeInBytes));
}

qlx::StateReadResult DovraneProcessor::restoreState (const void* data, int sizeInBytes)
{
    // Taken whole or not at all: every check runs before anything changes.
    qlx::StoredState stored;
    const auto read = qlx::readState (data, sizeInBytes, parameters, stored);
    if (! read.accepted())
        return read;

    const auto before = valuesBefore (parameters);
    parameters.replaceState (stored.parameters);
    passValuesLeftBehind (parameters, before);
    {
        const std::lock_guard<std::mutex> lock (snapshotLock);
        snapshots = stored.snapshots;
        activeSnapshot = stored.activeSnapshot;
    }
    displayOpen.store (stored.displayOpen);
    twinVuOpen.store (stored.twinVuOpen);
    analysisSpectrum.store (stored.analysisSpectrum);
    zoom.store (stored.zoom);
    vuCalibration.store (stored.vuCalibration);
    // States saved before the name was stored keep the name already shown.
    if (stored.hasPresetName)
        rememberPreset (stored.presetName);
    refreshHostValues();
    return read;
}
