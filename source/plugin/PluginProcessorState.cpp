// Whole sets of parameter values: the stored plug-in state, the five snapshot
// slots with their undoable switching, the two host programs and preset texts.
// Everything here runs on the message thread.
#include "plugin/PluginProcessor.h"
#include "presets/PresetFile.h"
#include "presets/Utf8.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace
{
constexpr const char* kStateTag = "QuorlaxDovrane";
// The name of the preset the sound came from; optional when reading.
constexpr const char* kPresetNameAttribute = "presetName";
constexpr const char* kSnapshotType = "Snapshot";
constexpr const char* kParametersTag = "PARAMETERS";

// A saved state is about 20 kB; nothing valid comes near this.
constexpr int kMaxStateBytes = 1 << 20;
// The deepest element of a saved state sits two levels below the root.
constexpr int kMaxStateDepth = 16;
// Longest attribute text taken as a number; the writer never needs 30.
constexpr int kMaxNumberLength = 64;
// Exponent digits (leading zeros aside) that the framework's number reader
// gathers without overflowing its 32-bit accumulator.
constexpr int kMaxExponentDigits = 9;

// The header and text encoding of copyXmlToBinary: a magic number, the text's
// byte count, then the UTF-8 text.
constexpr juce::uint32 kBinaryXmlMagic = 0x21324356;

bool isAsciiDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

// Optional sign, digits with at most one point, an optional exponent: the
// only shape we hand to the framework's number reader, which has no overflow
// checks of its own for long exponents or integer parts.
bool isPlainDecimal (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;

    int mantissaDigits = 0;
    for (; isAsciiDigit (*p); ++p)
        ++mantissaDigits;
    if (*p == '.')
        for (++p; isAsciiDigit (*p); ++p)
            ++mantissaDigits;
    if (mantissaDigits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        int digits = 0, significant = 0;
        for (; isAsciiDigit (*p); ++p, ++digits)
            if (significant > 0 || *p != '0')
                ++significant;
        if (digits == 0 || significant > kMaxExponentDigits)
            return false;
    }
    return p.isEmpty();
}

bool readFiniteNumber (const juce::var& value, double& result)
{
    if (value.isBool() || value.isInt() || value.isInt64() || value.isDouble())
    {
        const auto number = (double) value;
        if (! std::isfinite (number))
            return false;
        result = number;
        return true;
    }
    if (! value.isString())
        return false;

    const auto text = value.toString().trim();
    if (text.isEmpty() || text.length() > kMaxNumberLength || ! isPlainDecimal (text))
        return false;

    auto p = text.getCharPointer();
    const double number = juce::CharacterFunctions::readDoubleValue (p);
    if (! p.isEmpty() || ! std::isfinite (number))
        return false;
    result = number;
    return true;
}

bool readRequiredAttribute (const juce::XmlElement& element, const char* name, double& result)
{
    return element.hasAttribute (name) && readFiniteNumber (element.getStringAttribute (name), result);
}

// A stored plain value must lie in the parameter's range and, for choices and
// integers, sit on a step.
bool validStoredParameter (const juce::RangedAudioParameter& parameter, double value)
{
    if (! std::isfinite (value) || std::abs (value) > (double) std::numeric_limits<float>::max())
        return false;

    const auto& range = parameter.getNormalisableRange();
    if (value < 0.0 && range.start == 0.0f)
        return false;
    if (value > 0.0 && range.end == 0.0f)
        return false;

    const float snapped = range.snapToLegalValue ((float) value);
    return std::isfinite (snapped) && std::abs ((double) snapped - value) <= 1e-5;
}

// Checks a stored parameter tree against the live one and, on success, leaves
// every "value" of `tree` as the number that was validated, so that what the
// framework reads back on commit is exactly what passed here.
bool validParameterState (juce::ValueTree& tree, const juce::ValueTree& live,
                          const juce::AudioProcessorValueTreeState& parameters)
{
    if (! tree.isValid() || tree.getType() != live.getType() ||
        tree.getNumChildren() != (int) qlx::kParameterIds.size())
        return false;

    for (const auto* id : qlx::kParameterIds)
    {
        const juce::var idValue (id);
        auto child = tree.getChildWithProperty ("id", idValue);
        const auto liveChild = live.getChildWithProperty ("id", idValue);
        if (! child.isValid() || ! liveChild.isValid() || child.getType() != liveChild.getType())
            return false;

        double value = 0.0;
        if (! child.hasProperty ("value") || ! readFiniteNumber (child.getProperty ("value"), value))
            return false;

        const auto* parameter = parameters.getParameter (id);
        if (parameter == nullptr || ! validStoredParameter (*parameter, value))
            return false;

        child.setProperty ("value", value, nullptr);
    }
    return true;
}

// A snapshot holds exactly the 39 tonal values, each normalised. On success
// `normalised` is a fresh tree with the values as numbers in table order.
bool validSnapshot (const juce::ValueTree& tree, juce::ValueTree& normalised)
{
    if (! tree.isValid() || ! tree.hasType (kSnapshotType) || tree.getNumProperties() != (int) qlx::kTonalIds.size())
        return false;

    juce::ValueTree result (kSnapshotType);
    for (const auto* id : qlx::kTonalIds)
    {
        double value = 0.0;
        if (! tree.hasProperty (id) || ! readFiniteNumber (tree.getProperty (id), value) || value < 0.0 || value > 1.0)
            return false;
        result.setProperty (id, value, nullptr);
    }
    normalised = result;
    return true;
}

// Our states are elements with quoted attributes, white space between them
// and the XML declaration on top, nothing else. Refusing every other shape
// before the framework's XML reader sees the text keeps a hostile block from
// recursing that reader through deep nesting or through entities declared in
// a document type, which it expands recursively.
bool isPlainStateText (const juce::String& text)
{
    auto p = text.getCharPointer();
    auto skipSpace = [&p] { p = p.findEndOfWhitespace(); };
    auto skipName = [&p]
    {
        const auto start = p;
        for (;; ++p)
        {
            const auto c = *p;
            const bool nameChar = c < 128 ? (juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' ||
                                             c == ':' || c == '.')
                                          : juce::CharacterFunctions::isLetterOrDigit (c);
            if (c == 0 || ! nameChar)
                break;
        }
        return p != start;
    };
    auto skipEntity = [&p]
    {
        ++p; // the ampersand
        for (const char* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const int length = (int) std::strlen (named);
            if (p.compareUpTo (juce::CharPointer_ASCII (named), length) == 0)
            {
                p += length;
                return true;
            }
        }
        if (*p != '#')
            return false;
        ++p;
        const bool hex = *p == 'x' || *p == 'X';
        if (hex)
            ++p;
        int digits = 0;
        for (; hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0 : isAsciiDigit (*p); ++p)
            ++digits;
        if (digits == 0 || digits > (hex ? 8 : 10) || *p != ';')
            return false;
        ++p;
        return true;
    };

    skipSpace();
    if (p.compareUpTo (juce::CharPointer_ASCII ("<?xml"), 5) == 0)
    {
        const int end = p.indexOf (juce::CharPointer_ASCII ("?>"));
        if (end < 0)
            return false;
        p += end + 2;
    }

    int depth = 0;
    bool rootSeen = false;
    for (;;)
    {
        skipSpace();
        if (p.isEmpty())
            return rootSeen && depth == 0;
        if (*p != '<')
            return false;
        ++p;

        if (*p == '/')
        {
            ++p;
            if (! skipName())
                return false;
            skipSpace();
            if (*p != '>' || --depth < 0)
                return false;
            ++p;
            continue;
        }

        if (depth == 0 && rootSeen)
            return false;
        if (! skipName())
            return false;

        for (;;)
        {
            skipSpace();
            if (*p == '/' && p[1] == '>')
            {
                p += 2;
                rootSeen = true;
                break;
            }
            if (*p == '>')
            {
                ++p;
                if (++depth > kMaxStateDepth)
                    return false;
                rootSeen = true;
                break;
            }

            if (! skipName())
                return false;
            skipSpace();
            if (*p != '=')
                return false;
            ++p;
            skipSpace();
            if (*p != '"')
                return false;
            ++p;
            while (*p != '"')
            {
                if (p.isEmpty() || *p == '<')
                    return false;
                if (*p == '&')
                {
                    if (! skipEntity())
                        return false;
                }
                else
                {
                    ++p;
                }
            }
            ++p;
        }
    }
}

// Decodes the text of a state block as getXmlFromBinary will, and refuses
// blocks that are not ours or whose text has a shape the reader should not see.
bool stateTextIsSafe (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > kMaxStateBytes)
        return false;
    if (juce::ByteOrder::littleEndianInt (data) != kBinaryXmlMagic)
        return false;
    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return false;

    // fromUTF8 copies the bytes unchecked, and stepping through a malformed
    // sequence runs past the end of the copy: both our scan and the
    // framework's reader would read outside the buffer. Checked by our own
    // rule, the same on every JUCE version.
    const auto* bytes = static_cast<const char*> (data) + 8;
    const int byteCount = juce::jmin (sizeInBytes - 8, length);
    if (! qlx::isWellFormedUtf8 (bytes, (std::size_t) byteCount))
        return false;
    return isPlainStateText (juce::String::fromUTF8 (bytes, byteCount));
}

bool isWhole (double value) noexcept
{
    return std::floor (value) == value;
}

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
    if (read.status != qlx::PresetStatus::ok)
        return false;

    const auto& document = read.document;
    for (std::size_t i = 0; i < qlx::kParameterIds.size(); ++i)
    {
        if (! document.present[i])
            continue;
        const auto* parameter = parameters.getParameter (qlx::kParameterIds[i]);
        if (parameter == nullptr || ! validStoredParameter (*parameter, document.values[i]))
            return false;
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
    return true;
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
    // Taken whole or not at all: every check runs before anything changes.
    if (! stateTextIsSafe (data, sizeInBytes))
        return;
    // Tag names are compared exactly: XmlElement::hasTagName ignores case.
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || xml->getTagName() != kStateTag)
        return;

    if (xml->getStringAttribute ("product") != qlx::kProductIdentifier ||
        ! qlx::isAcceptedIdentity (xml->getStringAttribute ("schema"), xml->getStringAttribute ("routing"),
                                   xml->getStringAttribute ("voicing"), xml->getStringAttribute ("variationBank")))
        return;

    double slot = 0.0, display = 0.0, twinVu = 0.0, spectrum = 0.0, zoomValue = 0.0, calibration = 0.0;
    auto isFlag = [] (double value) { return value == 0.0 || value == 1.0; };
    if (! readRequiredAttribute (*xml, "snapshot", slot) || slot < 0.0 || slot > 4.0 || ! isWhole (slot))
        return;
    if (! readRequiredAttribute (*xml, "displayOpen", display) || ! isFlag (display))
        return;
    if (! readRequiredAttribute (*xml, "twinVuOpen", twinVu) || ! isFlag (twinVu))
        return;
    if (! readRequiredAttribute (*xml, "analysisSpectrum", spectrum) || ! isFlag (spectrum))
        return;
    if (! readRequiredAttribute (*xml, "zoom", zoomValue) || zoomValue < 25.0 || zoomValue > 200.0)
        return;
    if (! readRequiredAttribute (*xml, "vuCalibration", calibration) || calibration < -24.0 || calibration > -6.0)
        return;

    const juce::XmlElement* parametersXml = nullptr;
    for (const auto* child : xml->getChildIterator())
    {
        if (child->getTagName() == kParametersTag)
        {
            parametersXml = child;
            break;
        }
    }
    if (parametersXml == nullptr)
        return;
    auto storedParameters = juce::ValueTree::fromXml (*parametersXml);
    if (! validParameterState (storedParameters, parameters.state, parameters))
        return;

    std::array<juce::ValueTree, kSnapshotCount> restored;
    std::size_t found = 0;
    for (const auto* child : xml->getChildIterator())
    {
        if (child->getTagName() != kSnapshotType)
            continue;
        if (found == restored.size() || ! validSnapshot (juce::ValueTree::fromXml (*child), restored[found]))
            return;
        ++found;
    }
    if (found != restored.size())
        return;

    const auto before = valuesBefore (parameters);
    parameters.replaceState (storedParameters);
    passValuesLeftBehind (parameters, before);
    {
        const std::lock_guard<std::mutex> lock (snapshotLock);
        snapshots = restored;
        activeSnapshot = (int) slot;
    }
    displayOpen.store (display != 0.0);
    twinVuOpen.store (twinVu != 0.0);
    analysisSpectrum.store (spectrum != 0.0);
    zoom.store ((float) zoomValue);
    vuCalibration.store ((float) calibration);
    // States saved before the name was stored keep the name already shown.
    if (xml->hasAttribute (kPresetNameAttribute))
        rememberPreset (xml->getStringAttribute (kPresetNameAttribute));
    refreshHostValues();
}
