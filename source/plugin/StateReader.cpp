#include "plugin/StateReader.h"

#include "presets/PresetFile.h"
#include "presets/StatusWords.h"
#include "presets/Utf8.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace qlx
{
namespace
{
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

// The reasons in words, in the order of the enumeration.
constexpr StatusWords<StateStatus> kStateStatusWords[] = {
    { StateStatus::ok, "a state this build reads" },
    { StateStatus::noData, "no data, or too little for a state" },
    { StateStatus::tooLarge, "larger than any state" },
    { StateStatus::notFramed, "not framed as a state block" },
    { StateStatus::malformedUtf8, "text that is not well-formed UTF-8" },
    { StateStatus::unsafeShape, "text shaped unlike any state (a document type, deep nesting or stray text)" },
    { StateStatus::notXml, "not well-formed XML" },
    { StateStatus::wrongRoot, "the root element is not a state of this plug-in" },
    { StateStatus::otherProduct, "a state of another product" },
    { StateStatus::incompatible, "a state of a version this build cannot read" },
    { StateStatus::attributeMissing, "a required attribute is missing" },
    { StateStatus::attributeNotNumber, "an attribute is not a plain decimal number" },
    { StateStatus::attributeNotFinite, "an attribute is not a finite number" },
    { StateStatus::attributeOutOfRange, "an attribute is not one of the values it may take" },
    { StateStatus::parameterTreeMissing, "no parameter values" },
    { StateStatus::parameterCount, "not one value for each parameter" },
    { StateStatus::parameterMissing, "a parameter is missing" },
    { StateStatus::parameterWrongType, "a parameter is stored in an element of another kind" },
    { StateStatus::parameterWithoutValue, "a parameter has no value" },
    { StateStatus::parameterNotNumber, "a parameter value is not a plain decimal number" },
    { StateStatus::parameterNotFinite, "a parameter value is not a finite number" },
    { StateStatus::parameterOutOfRange, "a parameter value lies outside its range" },
    { StateStatus::parameterOffStep, "a parameter value lies between its steps" },
    { StateStatus::snapshotCount, "not one snapshot for each slot" },
    { StateStatus::snapshotMalformed, "a snapshot does not hold exactly the tonal values" },
    { StateStatus::snapshotValueNotNumber, "a snapshot value is not a plain decimal number" },
    { StateStatus::snapshotValueNotFinite, "a snapshot value is not a finite number" },
    { StateStatus::snapshotValueOutOfRange, "a snapshot value lies outside 0 to 1" },
};

StateReadResult refused (StateStatus status, const juce::String& detail = {}, int slot = -1)
{
    return { status, detail, slot };
}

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

enum class NumberRead
{
    number,
    notNumber, // not a plain decimal, or not a number at all
    notFinite, // a plain decimal beyond the largest double
};

NumberRead readNumber (const juce::var& value, double& result)
{
    if (value.isBool() || value.isInt() || value.isInt64() || value.isDouble())
    {
        const auto number = (double) value;
        if (! std::isfinite (number))
            return NumberRead::notFinite;
        result = number;
        return NumberRead::number;
    }
    if (! value.isString())
        return NumberRead::notNumber;

    const auto text = value.toString().trim();
    if (text.isEmpty() || text.length() > kMaxNumberLength || ! isPlainDecimal (text))
        return NumberRead::notNumber;

    auto p = text.getCharPointer();
    const double number = juce::CharacterFunctions::readDoubleValue (p);
    if (! p.isEmpty())
        return NumberRead::notNumber;
    if (! std::isfinite (number))
        return NumberRead::notFinite;
    result = number;
    return NumberRead::number;
}

// The status of a number read, in the words of the place it was read from.
StateStatus statusOf (NumberRead read, StateStatus notNumber, StateStatus notFinite) noexcept
{
    switch (read)
    {
        case NumberRead::number:
            break;
        case NumberRead::notNumber:
            return notNumber;
        case NumberRead::notFinite:
            return notFinite;
    }
    return StateStatus::ok;
}

bool isWhole (double value) noexcept
{
    return std::floor (value) == value;
}

// A required number attribute of the root, the values it may take and where
// the number read goes.
struct AttributeRule
{
    const char* name;
    double lowest;
    double highest;
    bool whole;
    double* value;
};

StateReadResult readAttribute (const juce::XmlElement& root, const AttributeRule& rule)
{
    auto& value = *rule.value;
    if (! root.hasAttribute (rule.name))
        return refused (StateStatus::attributeMissing, rule.name);
    const auto read = readNumber (root.getStringAttribute (rule.name), value);
    if (const auto status = statusOf (read, StateStatus::attributeNotNumber, StateStatus::attributeNotFinite);
        status != StateStatus::ok)
        return refused (status, rule.name);
    if (value < rule.lowest || value > rule.highest || (rule.whole && ! isWhole (value)))
        return refused (StateStatus::attributeOutOfRange, rule.name);
    return {};
}

// The stored parameter tree: the element of that tag among the root's
// children, compared exactly (XmlElement::getChildByName ignores case).
const juce::XmlElement* parameterTreeOf (const juce::XmlElement& root)
{
    for (const auto* child : root.getChildIterator())
        if (child->getTagName() == kParametersTag)
            return child;
    return nullptr;
}

// Checks a stored parameter tree against the live one and, on success, leaves
// every "value" of `tree` as the number that was validated, so that what the
// framework reads back on commit is exactly what passed here.
StateReadResult checkParameterTree (juce::ValueTree& tree, const juce::ValueTree& live,
                                    const juce::AudioProcessorValueTreeState& parameters)
{
    if (! tree.isValid() || tree.getType() != live.getType())
        return refused (StateStatus::parameterTreeMissing);
    if (tree.getNumChildren() != (int) kParameterIds.size())
        return refused (StateStatus::parameterCount, juce::String (tree.getNumChildren()));

    for (const auto* id : kParameterIds)
    {
        const juce::var idValue (id);
        auto child = tree.getChildWithProperty ("id", idValue);
        const auto liveChild = live.getChildWithProperty ("id", idValue);
        const auto* parameter = parameters.getParameter (id);
        if (! child.isValid() || ! liveChild.isValid() || parameter == nullptr)
            return refused (StateStatus::parameterMissing, id);
        if (child.getType() != liveChild.getType())
            return refused (StateStatus::parameterWrongType, id);
        if (! child.hasProperty ("value"))
            return refused (StateStatus::parameterWithoutValue, id);

        double value = 0.0;
        const auto read = readNumber (child.getProperty ("value"), value);
        auto status = statusOf (read, StateStatus::parameterNotNumber, StateStatus::parameterNotFinite);
        if (status == StateStatus::ok)
            status = checkStoredParameter (*parameter, value);
        if (status != StateStatus::ok)
            return refused (status, id);

        child.setProperty ("value", value, nullptr);
    }
    return {};
}

// A snapshot holds exactly the 39 tonal values, each normalised. On success
// `normalised` is a fresh tree with the values as numbers in table order.
StateReadResult checkSnapshot (const juce::ValueTree& tree, int slot, juce::ValueTree& normalised)
{
    if (! tree.isValid() || ! tree.hasType (kSnapshotType) || tree.getNumProperties() != (int) kTonalIds.size())
        return refused (StateStatus::snapshotMalformed, {}, slot);

    juce::ValueTree result (kSnapshotType);
    for (const auto* id : kTonalIds)
    {
        if (! tree.hasProperty (id))
            return refused (StateStatus::snapshotMalformed, id, slot);
        double value = 0.0;
        const auto read = readNumber (tree.getProperty (id), value);
        if (const auto status =
                statusOf (read, StateStatus::snapshotValueNotNumber, StateStatus::snapshotValueNotFinite);
            status != StateStatus::ok)
            return refused (status, id, slot);
        if (value < 0.0 || value > 1.0)
            return refused (StateStatus::snapshotValueOutOfRange, id, slot);
        result.setProperty (id, value, nullptr);
    }
    normalised = result;
    return {};
}

// Every snapshot element among the root's children, in order; elements of
// other tags are left alone.
StateReadResult checkSnapshots (const juce::XmlElement& root, std::array<juce::ValueTree, kSnapshotCount>& slots)
{
    std::size_t found = 0;
    for (const auto* child : root.getChildIterator())
    {
        if (child->getTagName() != kSnapshotType)
            continue;
        if (found == slots.size())
            return refused (StateStatus::snapshotCount, juce::String (found + 1));
        if (auto read = checkSnapshot (juce::ValueTree::fromXml (*child), (int) found, slots[found]); ! read.accepted())
            return read;
        ++found;
    }
    if (found != slots.size())
        return refused (StateStatus::snapshotCount, juce::String (found));
    return {};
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
StateStatus checkStateText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return StateStatus::noData;
    if (sizeInBytes > kMaxStateBytes)
        return StateStatus::tooLarge;
    if (juce::ByteOrder::littleEndianInt (data) != kBinaryXmlMagic)
        return StateStatus::notFramed;
    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return StateStatus::notFramed;

    // fromUTF8 copies the bytes unchecked, and stepping through a malformed
    // sequence runs past the end of the copy: both our scan and the
    // framework's reader would read outside the buffer. Checked by our own
    // rule, the same on every JUCE version.
    const auto* bytes = static_cast<const char*> (data) + 8;
    const int byteCount = juce::jmin (sizeInBytes - 8, length);
    if (! isWellFormedUtf8 (bytes, (std::size_t) byteCount))
        return StateStatus::malformedUtf8;
    if (! isPlainStateText (juce::String::fromUTF8 (bytes, byteCount)))
        return StateStatus::unsafeShape;
    return StateStatus::ok;
}

// The identity header: our product, in a version this build reads.
StateReadResult checkIdentity (const juce::XmlElement& root)
{
    const auto product = root.getStringAttribute ("product");
    if (product != kProductIdentifier)
        return refused (StateStatus::otherProduct, product);
    if (! isAcceptedIdentity (root.getStringAttribute ("schema"), root.getStringAttribute ("routing"),
                              root.getStringAttribute ("voicing"), root.getStringAttribute ("variationBank")))
        return refused (StateStatus::incompatible);
    return {};
}

// The shown settings that every state carries, in the order they are checked.
StateReadResult readSettings (const juce::XmlElement& root, StoredState& stored)
{
    double slot = 0.0, display = 0.0, twinVu = 0.0, spectrum = 0.0, zoom = 0.0, calibration = 0.0;
    const AttributeRule rules[] = {
        { "snapshot", 0.0, (double) (kSnapshotCount - 1), true, &slot },
        { "displayOpen", 0.0, 1.0, true, &display },
        { "twinVuOpen", 0.0, 1.0, true, &twinVu },
        { "analysisSpectrum", 0.0, 1.0, true, &spectrum },
        { "zoom", 25.0, 200.0, false, &zoom },
        { "vuCalibration", -24.0, -6.0, false, &calibration },
    };
    for (const auto& rule : rules)
        if (auto read = readAttribute (root, rule); ! read.accepted())
            return read;

    stored.activeSnapshot = (int) slot;
    stored.displayOpen = display != 0.0;
    stored.twinVuOpen = twinVu != 0.0;
    stored.analysisSpectrum = spectrum != 0.0;
    stored.zoom = (float) zoom;
    stored.vuCalibration = (float) calibration;
    stored.hasPresetName = root.hasAttribute (kPresetNameAttribute);
    stored.presetName = root.getStringAttribute (kPresetNameAttribute);
    return {};
}
} // namespace

StateStatus checkStoredParameter (const juce::RangedAudioParameter& parameter, double value)
{
    if (! std::isfinite (value))
        return StateStatus::parameterNotFinite;
    if (std::abs (value) > (double) std::numeric_limits<float>::max())
        return StateStatus::parameterOutOfRange;

    const auto& range = parameter.getNormalisableRange();
    if (value < 0.0 && range.start == 0.0f)
        return StateStatus::parameterOutOfRange;
    if (value > 0.0 && range.end == 0.0f)
        return StateStatus::parameterOutOfRange;

    const float snapped = range.snapToLegalValue ((float) value);
    if (std::isfinite (snapped) && std::abs ((double) snapped - value) <= 1e-5)
        return StateStatus::ok;
    return value < (double) range.start || value > (double) range.end ? StateStatus::parameterOutOfRange
                                                                      : StateStatus::parameterOffStep;
}

StateReadResult readState (const void* data, int sizeInBytes, const juce::AudioProcessorValueTreeState& parameters,
                           StoredState& stored)
{
    // Nothing of the block is used before every check has passed.
    if (const auto text = checkStateText (data, sizeInBytes); text != StateStatus::ok)
        return refused (text);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return refused (StateStatus::notXml);
    // Tag names are compared exactly: XmlElement::hasTagName ignores case.
    if (xml->getTagName() != kStateTag)
        return refused (StateStatus::wrongRoot, xml->getTagName());
    if (auto identity = checkIdentity (*xml); ! identity.accepted())
        return identity;

    StoredState read;
    if (auto settings = readSettings (*xml, read); ! settings.accepted())
        return settings;

    const auto* parametersXml = parameterTreeOf (*xml);
    if (parametersXml == nullptr)
        return refused (StateStatus::parameterTreeMissing);
    read.parameters = juce::ValueTree::fromXml (*parametersXml);
    if (auto tree = checkParameterTree (read.parameters, parameters.state, parameters); ! tree.accepted())
        return tree;
    if (auto slots = checkSnapshots (*xml, read.snapshots); ! slots.accepted())
        return slots;

    stored = std::move (read);
    return {};
}
juce::String describe (StateStatus status)
{
    static_assert (coversInOrder (kStateStatusWords, StateStatus::snapshotValueOutOfRange),
                   "every state status has its words, in order");
    return wordsFor (status, kStateStatusWords);
}

juce::String describe (const StateReadResult& result)
{
    auto text = describe (result.status);
    if (result.slot >= 0)
        text << " in slot " << juce::String::charToString ((juce::juce_wchar) ('A' + result.slot));
    if (result.detail.isNotEmpty())
        text << ": " << result.detail;
    return text;
}
} // namespace qlx
