/*
 * Converts parameter values between doubles and their JSON spelling, keeping the digits exactly as
 * they stand in the text. For reading, parameterNumberTexts walks the whole root object and
 * collects the raw number text of each known parameter id, and readPresetNumber then judges one
 * such text and turns it into a double. For writing, presetNumberText spells a double and
 * unquoteParameterNumbers takes the quotes off number texts that a JSON text holds as strings. The
 * walking helpers share one cursor, passed by reference: each leaves it just behind what it
 * consumed, and a false from one ends the whole walk.
 */
#include "presets/PresetNumbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace qlx
{
namespace
{
using Cursor = juce::String::CharPointerType;

// Looks at single characters only, not at their order: "1-2" is collected as one text, and
// readPresetNumber turns it down because the conversion stops at the second sign.
bool isNumberCharacter (juce::juce_wchar c) noexcept
{
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

void skipSpace (Cursor& p) noexcept
{
    p = p.findEndOfWhitespace();
}

// A quoted string, its opening quote already passed, with the escapes the
// framework's reader knows. Only keys are needed as text.
bool readQuoted (Cursor& p, juce::juce_wchar quote, juce::String* text)
{
    for (;;)
    {
        auto c = p.getAndAdvance();
        // The end of the text inside a string. The cursor has now stepped over the terminator, so
        // it must not be read again; false makes every caller stop.
        if (c == 0)
            return false;
        if (c == quote)
            return true;
        if (c == '\\')
        {
            c = p.getAndAdvance();
            switch (c)
            {
                case 'a':
                    c = '\a';
                    break;
                case 'b':
                    c = '\b';
                    break;
                case 'f':
                    c = '\f';
                    break;
                case 'n':
                    c = '\n';
                    break;
                case 'r':
                    c = '\r';
                    break;
                case 't':
                    c = '\t';
                    break;
                case 'u':
                {
                    // Exactly four hex digits, high digit first: "0041" builds 0x41, the letter A.
                    // The end of the text is no hex digit, so a cut-off escape fails here too.
                    c = 0;
                    for (int i = 0; i < 4; ++i)
                    {
                        const int digit = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());
                        if (digit < 0)
                            return false;
                        c = (c << 4) + (juce::juce_wchar) digit;
                    }
                    break;
                }
                default:
                    break; // the character itself: quotes, slashes, anything else
            }
            // Catches both a backslash as the last character of the text and an escaped zero
            // character.
            if (c == 0)
                return false;
        }
        if (text != nullptr)
            *text += c;
    }
}

// A number at p: the framework's reader allows white space after a minus.
std::string readNumberText (Cursor& p)
{
    std::string text;
    if (*p == '-')
    {
        text += '-';
        ++p;
        // The space is dropped, not copied, so "- 5" becomes "-5", which the strict conversion
        // later accepts.
        skipSpace (p);
    }
    for (; isNumberCharacter (*p); ++p)
        text += (char) *p;
    return text;
}

// Declared ahead because values nest: skipArray calls skipValue, which itself calls skipArray and
// walkObject.
bool skipValue (Cursor& p, std::string* number);

// Walks an object, its opening brace already passed, handing each key to
// `member`, which must consume the member's value.
template <typename Member>
bool walkObject (Cursor& p, Member&& member)
{
    for (;;)
    {
        skipSpace (p);
        const auto c = p.getAndAdvance();
        // Reached for an empty object and also after a comma, so a trailing comma as in {"a":1,}
        // is accepted.
        if (c == '}')
            return true;
        if (c != '"')
            return false;
        juce::String key;
        if (! readQuoted (p, '"', &key))
            return false;
        skipSpace (p);
        if (p.getAndAdvance() != ':')
            return false;
        skipSpace (p);
        if (! member (key, p))
            return false;
        skipSpace (p);
        const auto next = p.getAndAdvance();
        if (next == '}')
            return true;
        if (next != ',')
            return false;
    }
}

bool skipArray (Cursor& p)
{
    for (;;)
    {
        skipSpace (p);
        if (*p == ']')
        {
            ++p;
            return true;
        }
        if (! skipValue (p, nullptr))
            return false;
        skipSpace (p);
        const auto next = p.getAndAdvance();
        if (next == ']')
            return true;
        if (next != ',')
            return false;
    }
}

// Matches the rest of a word whose first letter is already passed. What follows is not checked
// here: in "truex" the x is left for the caller, which expects a comma or a closing bracket.
bool skipWord (Cursor& p, const char* word)
{
    for (; *word != 0; ++word, ++p)
        if (*p != (juce::juce_wchar) *word)
            return false;
    return true;
}

// Skips any value at p; a number's text goes to `number` (left empty for
// any other value).
bool skipValue (Cursor& p, std::string* number)
{
    skipSpace (p);
    const auto c = *p;
    if (c == '-' || (c >= '0' && c <= '9'))
    {
        auto text = readNumberText (p);
        if (number != nullptr)
            *number = std::move (text);
        return true;
    }
    // From here the cursor is behind the opening character, as walkObject, skipArray, readQuoted
    // and skipWord expect. At the end of the text c is zero and the default case fails.
    ++p;
    switch (c)
    {
        case '{':
            return walkObject (p, [] (const juce::String&, Cursor& value) { return skipValue (value, nullptr); });
        case '[':
            return skipArray (p);
        case '"':
        case '\'':
            return readQuoted (p, c, nullptr);
        case 't':
            return skipWord (p, "rue");
        case 'f':
            return skipWord (p, "alse");
        case 'n':
            return skipWord (p, "ull");
        default:
            return false;
    }
}

bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

// The power of ten of a number text's first significant digit (0 for a zero):
// 2 for "123", -3 for "0.00123", 5 for "1.5e5".
long leadingExponent (std::string_view text)
{
    std::size_t i = ! text.empty() && text.front() == '-' ? 1 : 0;
    const auto integerStart = i;
    while (i < text.size() && isDigit (text[i]))
        ++i;
    const auto integerEnd = i;

    long exponent = 0;
    bool found = false;
    // Stops at the first non-zero digit, so leading zeros do not count: for "0012" it ends at
    // index 2 with 4 - 2 - 1 = 1.
    for (auto k = integerStart; k < integerEnd && ! found; ++k)
    {
        found = text[k] != '0';
        exponent = (long) (integerEnd - k) - 1;
    }

    if (i < text.size() && text[i] == '.')
    {
        const auto fractionStart = ++i;
        while (i < text.size() && isDigit (text[i]))
            ++i;
        // Runs on only if the integer part was all zeros. In "0.00123" the 1 is at fraction index
        // 2, giving -3.
        for (auto k = fractionStart; k < i && ! found; ++k)
        {
            found = text[k] != '0';
            exponent = -(long) (k - fractionStart + 1);
        }
    }

    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        // std::from_chars takes a minus but no plus, so the plus of "1e+400" has to be stepped
        // over first.
        if (i < text.size() && text[i] == '+')
            ++i;
        const bool negative = i < text.size() && text[i] == '-';
        long stated = 0;
        // An exponent too long for a long is beyond any double either way.
        if (std::from_chars (text.data() + i, text.data() + text.size(), stated).ec != std::errc())
            stated = negative ? -100000 : 100000;
        exponent += stated;
    }
    return found ? exponent : 0;
}
} // namespace

std::string presetNumberText (double value)
{
    // JSON has no spelling for infinity or NaN; the empty text also means "no number" to
    // unquoteParameterNumbers.
    if (! std::isfinite (value))
        return {};
    char buffer[64];
    const auto [end, error] = std::to_chars (buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return {};
    std::string text (buffer, end);
    // The shortest form of 20.0 is "20", which would read back as an integer, so it becomes
    // "20.0". Texts with a point or an exponent, such as "0.5" or "1e+30", stay as they are.
    if (text.find_first_not_of ("-0123456789") == std::string::npos)
        text += ".0";
    return text;
}

// Writes to value only when the result is ok. The whole text must be one number: "1.5x", "1e" and
// "+5" are malformed.
PresetNumberStatus readPresetNumber (std::string_view text, double& value)
{
    const auto* first = text.data();
    const auto* last = first + text.size();
    double read = 0.0;
    const auto [end, error] = std::from_chars (first, last, read);
    if (end != last || text.empty())
        return PresetNumberStatus::malformed;
    if (error == std::errc::result_out_of_range)
    {
        // Beyond the largest double, or closer to zero than the smallest.
        if (leadingExponent (text) > 0)
            return PresetNumberStatus::nonFinite;
        // Too small for a double counts as zero with its sign kept: "-1e-400" has leading exponent
        // -400 and gives -0.0.
        value = *first == '-' ? -0.0 : 0.0;
        return PresetNumberStatus::ok;
    }
    if (error != std::errc())
        return PresetNumberStatus::malformed;
    // std::from_chars also accepts words such as "inf" and "nan" without an error.
    if (! std::isfinite (read))
        return PresetNumberStatus::nonFinite;
    value = read;
    return PresetNumberStatus::ok;
}

std::optional<ParameterNumberTexts> parameterNumberTexts (const juce::String& text)
{
    ParameterNumberTexts texts;
    auto p = text.getCharPointer();
    skipSpace (p);
    if (p.getAndAdvance() != '{')
        return std::nullopt;

    auto rootMember = [&texts] (const juce::String& key, Cursor& value)
    {
        if (key != "parameters")
            return skipValue (value, nullptr);
        // A repeated "parameters" member replaces the earlier one completely, even when the later
        // one is not an object. Members of that name deeper in the text never get here, since
        // nested values are merely skipped.
        texts = {};
        if (*value != '{')
            return skipValue (value, nullptr);
        ++value;
        return walkObject (value,
                           [&texts] (const juce::String& id, Cursor& member)
                           {
                               std::string number;
                               if (! skipValue (member, &number))
                                   return false;
                               const int index = parameterIndex (id.toRawUTF8());
                               // Unknown ids are passed over. For a repeated id the last value
                               // counts, and a value that is not a number leaves an empty text.
                               if (index >= 0)
                                   texts[(std::size_t) index] = std::move (number);
                               return true;
                           });
    };
    if (! walkObject (p, rootMember))
        return std::nullopt;
    return texts;
}

juce::String unquoteParameterNumbers (const juce::String& written, const ParameterNumberTexts& texts)
{
    auto result = written;
    // The last match is used, so an earlier member with this name is not touched. Without a match
    // the text goes back unchanged.
    int from = result.lastIndexOf ("\"parameters\":");
    if (from < 0)
        return result;
    // The search only moves forward, so the members must stand in kParameterIds order; an id that
    // lies before the previous value is not found and keeps its quotes.
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        if (texts[i].empty())
            continue;
        const auto key = juce::String ("\"") + kParameterIds[i] + "\"";
        const int keyAt = result.indexOf (from, key);
        if (keyAt < 0)
            continue;
        const auto number = juce::String (texts[i]);
        const auto quoted = "\"" + number + "\"";
        const int valueAt = result.indexOf (keyAt + key.length(), quoted);
        if (valueAt < 0)
            continue;
        // Turns "1.5" in quotes into bare 1.5. Only text behind valueAt shifts, by two characters,
        // so valueAt remains a valid start for the next search.
        result = result.substring (0, valueAt) + number + result.substring (valueAt + quoted.length());
        from = valueAt;
    }
    return result;
}
} // namespace qlx
