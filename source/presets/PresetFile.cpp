#include "presets/PresetFile.h"

#include "presets/FileAccess.h"
#include "presets/PresetNumbers.h"
#include "presets/StatusWords.h"
#include "presets/Utf8.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace qlx
{
namespace
{
// JUCE's JSON reader recurses once per nesting level and gathers the digits of
// a number in fixed-width integers without overflow checks (the integer part in
// 64 bits, an exponent in 32). Texts beyond these limits are refused before
// they reach it: a hostile file must not overflow the stack or read as a
// wrapped-around value. Nothing a preset legitimately holds comes near them.
constexpr int kMaxNestingDepth = 32;
constexpr int kMaxIntegerDigits = 18;
constexpr int kMaxExponentDigits = 9;

// The reasons in words, in the order of the enumeration.
constexpr StatusWords<PresetStatus> kPresetStatusWords[] = {
    { PresetStatus::ok, "a preset this build reads" },
    { PresetStatus::empty, "missing or empty" },
    { PresetStatus::tooLarge, "larger than any preset" },
    { PresetStatus::malformed, "not well-formed, or not shaped like a preset" },
    { PresetStatus::otherProduct, "a preset of another product" },
    { PresetStatus::incompatible, "a preset of a version this build cannot read" },
    { PresetStatus::nonFinite, "holds a value that is not a finite number" },
    { PresetStatus::outOfRange, "holds a value outside its parameter's range or steps" },
};

bool isAsciiDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

// Skips a run of digits and returns how many of them count, leading zeros
// left out (they never grow the reader's accumulator).
int skipDigits (juce::String::CharPointerType& p) noexcept
{
    int significant = 0;
    for (; isAsciiDigit (*p); ++p)
        if (significant > 0 || *p != '0')
            ++significant;
    return significant;
}

// Scans a number the way the reader will, starting at its first digit.
bool numberWithinLimits (juce::String::CharPointerType& p) noexcept
{
    if (skipDigits (p) > kMaxIntegerDigits)
        return false;

    if (*p == '.')
    {
        ++p;
        skipDigits (p); // fraction digits are handed to the double parser, which caps them
    }

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (skipDigits (p) > kMaxExponentDigits)
            return false;
    }
    return true;
}

bool withinReaderLimits (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    int depth = 0;

    while (! p.isEmpty())
    {
        const auto c = *p;

        if (c == '"' || c == '\'')
        {
            ++p;
            while (! p.isEmpty() && *p != c)
            {
                if (*p == '\\')
                {
                    ++p;
                    if (p.isEmpty())
                        break;
                }
                ++p;
            }
            if (! p.isEmpty())
                ++p;
        }
        else if (c == '{' || c == '[')
        {
            if (++depth > kMaxNestingDepth)
                return false;
            ++p;
        }
        else if (c == '}' || c == ']')
        {
            --depth;
            ++p;
        }
        else if (c == '-')
        {
            // The reader allows white space between the sign and the digits,
            // and reads whatever follows the sign as the first digit.
            p = (p + 1).findEndOfWhitespace();
            if (! isAsciiDigit (*p) || ! numberWithinLimits (p))
                return false;
        }
        else if (isAsciiDigit (c))
        {
            if (! numberWithinLimits (p))
                return false;
        }
        else
        {
            ++p;
        }
    }
    return true;
}

// JUCE 7's reader turns each \uXXXX escape into one code point, so a
// character outside the basic plane, which the writer escapes as a UTF-16
// pair, would come back as two lone surrogates. Joining the pairs keeps such
// names intact through a write and a read.
juce::String joinSurrogatePairs (const juce::String& text)
{
    auto isHigh = [] (juce::juce_wchar c) { return c >= 0xd800 && c <= 0xdbff; };
    auto isLow = [] (juce::juce_wchar c) { return c >= 0xdc00 && c <= 0xdfff; };

    bool anySurrogate = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        anySurrogate = anySurrogate || isHigh (*p) || isLow (*p);
    if (! anySurrogate)
        return text;

    std::vector<juce::juce_wchar> joined;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (isHigh (c) && isLow (*p))
        {
            const auto low = p.getAndAdvance();
            joined.push_back (0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00));
        }
        else
        {
            joined.push_back (c);
        }
    }
    joined.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (joined.data()));
}

bool isUtf16Text (const juce::MemoryBlock& bytes)
{
    return bytes.getSize() >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes.getData()) ||
                                    juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes.getData()));
}

// Well-formed UTF-8 after an optional UTF-8 byte-order mark.
bool isWellFormedUtf8Text (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    std::size_t size = bytes.getSize();
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
    {
        data += 3;
        size -= 3;
    }
    return isWellFormedUtf8 (data, size);
}

PresetReadResult failed (PresetStatus status)
{
    PresetReadResult result;
    result.status = status;
    return result;
}
} // namespace

bool isAcceptedIdentity (const juce::String& schema, const juce::String& routing, const juce::String& voicing,
                         const juce::String& variationBank)
{
    return schema == kSchema && routing == kRouting && (voicing == kVoicing || voicing == kPrototypeVoicing) &&
           variationBank == kVariationBank;
}

juce::String describe (PresetStatus status)
{
    static_assert (coversInOrder (kPresetStatusWords, PresetStatus::outOfRange),
                   "every preset status has its words, in order");
    return wordsFor (status, kPresetStatusWords);
}

juce::String writePreset (const PresetDocument& document)
{
    // The numbers go in as their own texts, quoted, and lose the quotes
    // afterwards: the framework's writer would round some of them.
    ParameterNumberTexts numbers;
    auto* parameters = new juce::DynamicObject();
    const juce::var parametersVar (parameters);
    for (std::size_t i = 0; i < kParameterIds.size(); ++i)
    {
        if (! document.present[i])
            continue;
        numbers[i] = presetNumberText (document.values[i]);
        if (numbers[i].empty())
            parameters->setProperty (kParameterIds[i],
                                     document.values[i]); // no number form: as the framework writes it
        else
            parameters->setProperty (kParameterIds[i], juce::String (numbers[i]));
    }

    auto* root = new juce::DynamicObject();
    const juce::var rootVar (root);
    root->setProperty ("product", kProductIdentifier);
    root->setProperty ("schema", kSchema);
    root->setProperty ("routing", kRouting);
    root->setProperty ("voicing", kVoicing);
    root->setProperty ("variationBank", kVariationBank);
    root->setProperty ("name", document.name);
    root->setProperty ("group", document.group);
    root->setProperty ("parameters", parametersVar);

    return unquoteParameterNumbers (juce::JSON::toString (rootVar, true, 15), numbers);
}

PresetReadResult readPreset (const juce::String& text)
{
    if (text.isEmpty())
        return failed (PresetStatus::empty);
    // Counted on the stored bytes: a String made with fromUTF8 keeps malformed
    // bytes as they are, which decoding would skip or misread, and stepping
    // through them can run past the end of the text. Checked by our own rule,
    // the same on every JUCE version.
    const auto* bytes = text.toRawUTF8();
    const auto byteCount = std::strlen (bytes);
    if (byteCount > kMaxPresetBytes)
        return failed (PresetStatus::tooLarge);
    if (! isWellFormedUtf8 (bytes, byteCount))
        return failed (PresetStatus::malformed);
    if (! withinReaderLimits (text))
        return failed (PresetStatus::malformed);

    const auto parsed = juce::JSON::parse (text);
    const auto* root = parsed.getDynamicObject();
    if (root == nullptr)
        return failed (PresetStatus::malformed);

    auto memberText = [root] (const char* key) { return root->getProperty (key).toString(); };
    if (memberText ("product") != kProductIdentifier)
        return failed (PresetStatus::otherProduct);
    if (! isAcceptedIdentity (memberText ("schema"), memberText ("routing"), memberText ("voicing"),
                              memberText ("variationBank")))
        return failed (PresetStatus::incompatible);

    auto* parameters = root->getProperty ("parameters").getDynamicObject();
    if (parameters == nullptr)
        return failed (PresetStatus::malformed);
    // The numbers are read from their texts: the framework's reader misses
    // some doubles by a unit in the last place and reads the smallest as 0.
    const auto numbers = parameterNumberTexts (text);
    if (! numbers.has_value())
        return failed (PresetStatus::malformed);

    PresetReadResult result;
    auto& document = result.document;
    if (root->hasProperty ("name"))
        document.name = joinSurrogatePairs (memberText ("name"));
    if (root->hasProperty ("group"))
        document.group = joinSurrogatePairs (memberText ("group"));

    for (const auto& member : parameters->getProperties())
    {
        const int index = parameterIndex (member.name.toString().toRawUTF8());
        if (index < 0)
            continue;

        const auto& value = member.value;
        double number = 0.0;
        if (value.isBool())
        {
            number = (bool) value ? 1.0 : 0.0;
        }
        else if (value.isInt() || value.isInt64() || value.isDouble())
        {
            switch (readPresetNumber ((*numbers)[(std::size_t) index], number))
            {
                case PresetNumberStatus::ok:
                    break;
                case PresetNumberStatus::nonFinite:
                    return failed (PresetStatus::nonFinite);
                case PresetNumberStatus::malformed:
                    return failed (PresetStatus::malformed);
            }
        }
        else
        {
            return failed (PresetStatus::malformed);
        }

        document.present[(std::size_t) index] = true;
        document.values[(std::size_t) index] = number;
    }

    result.status = PresetStatus::ok;
    return result;
}

PresetReadResult readPresetFile (const juce::File& file)
{
    // Only a regular file is read, and no more of it than a preset may hold;
    // a folder, pipe or device under a preset's name reads as no file.
    juce::MemoryBlock bytes;
    switch (readRegularFile (file, kMaxPresetBytes, bytes))
    {
        case FileReadStatus::ok:
            break;
        case FileReadStatus::tooLarge:
            return failed (PresetStatus::tooLarge);
        case FileReadStatus::missing:
        case FileReadStatus::notRegular:
        case FileReadStatus::unreadable:
            return failed (PresetStatus::empty);
    }

    // Text without a UTF-16 byte-order mark must be well-formed UTF-8, checked
    // on the bytes: decoding them into a String already repairs or reinterprets
    // malformed ones, differently with each JUCE version (JUCE 8 drops bytes
    // of a broken sequence, or reads the whole text as Windows-1252).
    if (! isUtf16Text (bytes) && ! isWellFormedUtf8Text (bytes))
        return failed (PresetStatus::malformed);

    // Decoded as loadFileAsString does: a UTF-16 or UTF-8 byte-order mark is honoured.
    return readPreset (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()));
}
} // namespace qlx
