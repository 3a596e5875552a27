/*
 * Checks that preset text and preset files become documents and go back to text without loss, and
 * that unusable input is refused with the expected status. Texts come from presetText, from
 * writePreset or from literals, go through readPreset, and are compared by status, name, group and
 * parameter slot. Numbers that must survive exactly are compared by bit pattern, so a changed last
 * bit or a lost sign of zero is a failure. The tests on disk go through readPresetFile, because
 * malformed bytes and byte-order marks have to be judged before the bytes become a String.
 */
#include "presets/PresetFile.h"
#include "presets/Utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
using qlx::PresetStatus;

// Gives the slot that an id has in both the present and the values array of a document. Pass only
// ids from the table: a miss is recorded as a failure, but the function still returns, and -1 cast
// to size_t is far outside both arrays. EXPECT is used because the fatal ASSERT macros cannot
// return from a function with a result.
std::size_t indexOf (const char* id)
{
    const int index = qlx::parameterIndex (id);
    EXPECT_GE (index, 0) << id;
    return (std::size_t) index;
}

// A complete, current header around the given parameters object text.
juce::String presetText (const juce::String& parameters, const juce::String& extraMembers = {})
{
    // Both arguments are pasted in as they are, which lets the cases pass broken JSON. Since
    // extraMembers lands directly before "parameters", it must bring its own trailing comma, as in
    // "\"note\": 1, ".
    return R"({"product": "com.quorlax.dovrane", "schema": "1", "routing": "v1", "voicing": "dovrane_rev4_v1", )"
           R"("variationBank": "v1", "name": "Warm", "group": "Mix", )" +
           extraMembers + R"("parameters": )" + parameters + "}";
}

// Replaces bytes and makes a String of the result the way fromUTF8 does: unchecked.
juce::String replacedRaw (const juce::String& text, const std::string& what, const std::string& bytes)
{
    // Only the first occurrence is replaced, and it has to exist: find would otherwise give npos
    // and replace would throw. For presetText ("{}") the first "}}" is the very end of the text,
    // so replacing it changes how the text ends.
    auto raw = text.toStdString();
    raw.replace (raw.find (what), what.size(), bytes);
    return juce::String::fromUTF8 (raw.data(), (int) raw.size());
}

// The state a refused read must leave: default name and group, no parameter marked present and
// every value zero. A reader that filled the document while parsing and then gave up halfway would
// fail here.
void expectDefaultDocument (const qlx::PresetDocument& document, const std::string& context)
{
    EXPECT_EQ (document.name, "Untitled") << context;
    EXPECT_EQ (document.group, "") << context;
    for (std::size_t i = 0; i < document.present.size(); ++i)
    {
        EXPECT_FALSE (document.present[i]) << context << " " << qlx::kParameterIds[i];
        EXPECT_EQ (document.values[i], 0.0) << context << " " << qlx::kParameterIds[i];
    }
}

// Pads a valid preset with white space inside the object to an exact UTF-8 size.
juce::String presetOfSize (std::size_t bytes)
{
    // The target must be at least as long as the core, because the subtraction is unsigned and
    // would wrap. The core is plain ASCII, so substring (1) drops exactly one byte, the opening
    // brace. With a core of 150 bytes and a target of 1000, the result is 1 + 850 + 149 = 1000
    // bytes.
    const auto core = presetText (R"({"input.gain_db": 1.5})");
    const auto padding = bytes - core.getNumBytesAsUTF8();
    return "{" + juce::String::repeatedString (" ", (int) padding) + core.substring (1);
}

// Values are compared with == and no tolerance: the decimal text the writer chooses must read back
// as the identical double, including 1.0 / 3.0, which has no finite decimal form.
TEST (PresetFile, WriteThenReadGivesTheSameDocument)
{
    qlx::PresetDocument written;
    // Covers the characters JSON must escape (quote, backslash, tab) along with a four-byte and a
    // two-byte UTF-8 character. CharPointer_UTF8 tells String how to decode the literal; a plain
    // char pointer is meant for ASCII.
    written.name = juce::CharPointer_UTF8 ("Quote \" back\\slash \xf0\x9f\x8e\x9b tab\t caf\xc3\xa9");
    written.group = "";
    const std::pair<const char*, double> values[] = {
        { "global.bypass", 1.0 },       { "input.gain_db", -3.25 },    { "low.freq_hz", 36.0 },
        { "mid.freq_hz", 640.123456 },  { "high.freq_hz", 22000.0 },   { "curve.tilt", -0.000123456789 },
        { "hpf.position", 1.0 / 3.0 },  { "variation.channel", 20.0 }, { "quality.offline_filter", 4.0 },
        { "stereo.width_pct", -100.0 }, { "drive.focus_pct", 1e-7 },
    };
    for (const auto& [id, value] : values)
    {
        written.present[indexOf (id)] = true;
        written.values[indexOf (id)] = value;
    }

    const auto text = qlx::writePreset (written);
    const auto read = qlx::readPreset (text);
    ASSERT_EQ (read.status, PresetStatus::ok) << text;
    EXPECT_EQ (read.document.name, written.name);
    EXPECT_EQ (read.document.group, written.group);
    // Comparing the whole array also proves that the ids which were not set stay absent after
    // reading, instead of turning up with a value of zero.
    EXPECT_EQ (read.document.present, written.present);
    for (const auto& [id, value] : values)
        EXPECT_EQ (read.document.values[indexOf (id)], value) << id;
}

// Pins the exact text, so a change of member order, spacing or number format shows up here even if
// the reader would still accept it.
TEST (PresetFile, WrittenTextIsOneLineWithTheHeaderAndFloatingPointValues)
{
    // A document made from {} is already writable: it gets the full identity header, the default
    // name and an empty parameters object, since only parameters marked present are written.
    EXPECT_EQ (qlx::writePreset ({}),
               R"({"product": "com.quorlax.dovrane", "schema": "1", "routing": "v1", "voicing": "dovrane_rev4_v1", )"
               R"("variationBank": "v1", "name": "Untitled", "group": "", "parameters": {}})");

    qlx::PresetDocument document;
    document.name = "Lift";
    document.group = "Vocals";
    // Set out of table order: the text must still follow the table.
    for (const auto& [id, value] :
         { std::pair<const char*, double>{ "curve.tilt", 0.5 }, { "low.freq_hz", 36.0 }, { "global.bypass", 1.0 } })
    {
        document.present[indexOf (id)] = true;
        document.values[indexOf (id)] = value;
    }
    EXPECT_EQ (qlx::writePreset (document),
               R"({"product": "com.quorlax.dovrane", "schema": "1", "routing": "v1", "voicing": "dovrane_rev4_v1", )"
               R"("variationBank": "v1", "name": "Lift", "group": "Vocals", )"
               R"("parameters": {"global.bypass": 1.0, "low.freq_hz": 36.0, "curve.tilt": 0.5}})");
}

// Compares what == cannot: -0.0 == 0.0 is true although their bits differ. Copying with memcpy is
// the well-defined way to look at a double's bytes.
std::uint64_t bitsOf (double value)
{
    std::uint64_t bits = 0;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

// Edge values, the fuzzer's findings and a log-uniform spread over the range
// where the framework's own reader and writer lose the last bit: every one
// must come back with the same bits, 47 to a document.
TEST (PresetFile, NumbersComeBackBitForBitThroughAWriteAndARead)
{
    using limits = std::numeric_limits<double>;
    std::vector<double> values{ 5.979977777777777777e-05,
                                limits::max(),
                                -limits::max(),
                                limits::denorm_min(),
                                limits::min(),
                                -0.0,
                                0.0,
                                0.1,
                                1.0 / 3.0,
                                36.0,
                                1e16,
                                123456789012345678.0,
                                1e300,
                                -2.5e-300,
                                22000.0,
                                -0.000123456789 };
    // The fixed seed repeats the engine's sequence on each run, so a failing value can be found
    // again. Exponents from -5 to 5 give magnitudes between 0.00001 and 100000, with either sign.
    std::mt19937_64 random (25);
    std::uniform_real_distribution<double> exponent (-5.0, 5.0);
    while (values.size() < 20000)
        values.push_back ((random() % 2 == 0 ? 1.0 : -1.0) * std::pow (10.0, exponent (random)));

    int changed = 0;
    // Each pass takes the next block of values. At 47 to a document, 20000 values need 426
    // documents, and the last holds 20000 - 425 * 47 = 25, which is why both inner loops also test
    // first + i against the size.
    for (std::size_t first = 0; first < values.size(); first += qlx::kParameterIds.size())
    {
        qlx::PresetDocument written;
        // Slots are filled by position, whatever parameter they belong to. The test therefore also
        // relies on neither writer nor reader clipping a value to its parameter's range: the
        // largest double must pass through any slot it lands in.
        for (std::size_t i = 0; i < qlx::kParameterIds.size() && first + i < values.size(); ++i)
        {
            written.present[i] = true;
            written.values[i] = values[first + i];
        }
        const auto text = qlx::writePreset (written);
        const auto read = qlx::readPreset (text);
        ASSERT_EQ (read.status, PresetStatus::ok) << text;
        ASSERT_EQ (read.document.present, written.present);
        // The && chain raises the counter only for a value whose bits differ, and only the first
        // five are printed in full. The total is checked after the loop, so a broad failure stays
        // readable while its extent is still reported.
        for (std::size_t i = 0; i < qlx::kParameterIds.size() && first + i < values.size(); ++i)
            if (bitsOf (read.document.values[i]) != bitsOf (written.values[i]) && ++changed <= 5)
                ADD_FAILURE() << std::hexfloat << written.values[i] << " came back as " << read.document.values[i];
    }
    EXPECT_EQ (changed, 0) << "of " << values.size() << " values";
}

// A number is read as the double nearest its decimal text, as the C library's
// strtod rounds it (correctly, in the "C" locale the tests run in), and is
// written back in a form that reads as the same double: the shortest, with
// ".0" after a whole number.
TEST (PresetFile, NumbersAreReadAsTheirDecimalTextSaysAndWrittenShortest)
{
    // Each text is read, compared with strtod and written again. The halfway case is exactly 1 +
    // 2^-53, midway between 1.0 and the next double, and goes to the even neighbour 1.0; raising
    // its last digit by one tips it to 1.0000000000000002. "1e-400" is too small for any double
    // and is accepted as zero.
    const struct
    {
        const char* text;
        const char* writtenAs;
    } cases[] = {
        { "5.979977777777777777e-05", "5.979977777777778e-05" },
        { "5e-324", "5e-324" },
        { "1.797693134862315708e308", "1.7976931348623157e+308" },
        { "0.1000000000000000055511151231257827", "0.1" },
        { "1.00000000000000011102230246251565404236316680908203125", "1.0" }, // halfway: ties to even
        { "1.00000000000000011102230246251565404236316680908203126", "1.0000000000000002" },
        { "36", "36.0" },
        { "36.0", "36.0" },
        { "-0", "-0.0" },
        { "1e-400", "0.0" },
        { "2.5E3", "2500.0" },
        { "1e21", "1e+21" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto read = qlx::readPreset (presetText (juce::String ("{\"low.freq_hz\": ") + c.text + "}"));
        ASSERT_EQ (read.status, PresetStatus::ok);
        const double value = read.document.values[indexOf ("low.freq_hz")];
        // Bits are compared so that "-0" must give negative zero; with == a plain zero would pass
        // as well.
        EXPECT_EQ (bitsOf (value), bitsOf (std::strtod (c.text, nullptr)))
            << std::hexfloat << value << " instead of " << std::strtod (c.text, nullptr);
        // The braces on both sides of the expected text matter: without the closing one, a longer
        // number such as 36.00 would still contain 36.0. They also show that low.freq_hz is the
        // only parameter written.
        EXPECT_TRUE (
            qlx::writePreset (read.document).contains (juce::String ("{\"low.freq_hz\": ") + c.writtenAs + "}"))
            << qlx::writePreset (read.document);
    }

    // Too large and too small are treated differently: a number that would overflow to infinity is
    // refused as nonFinite, while the underflow above is not an error. -1.8e308 lies just beyond
    // the largest finite magnitude, about 1.7977e308.
    for (const auto* tooLarge : { "1e400", "-1.8e308" })
        EXPECT_EQ (qlx::readPreset (presetText (juce::String ("{\"low.freq_hz\": ") + tooLarge + "}")).status,
                   PresetStatus::nonFinite)
            << tooLarge;

    // Each number is the one the framework's reader keeps for its key: an
    // escaped key, a repeated key, a repeated "parameters" member, a minus
    // apart from its digits, nested values around it.
    const struct
    {
        const char* what;
        juce::String text;
        // The value the last matching member leaves behind. For the repeated "parameters" member,
        // presetText places the extra object with 7 first and its own with 1e-300 second, so
        // 1e-300 is expected. A switch that replaces a number counts as 1.0, and a match inside a
        // nested object must not count at all.
        double expected;
    } members[] = {
        { "escaped key", presetText (R"({"low.freq\u005fhz": 5e-324})"), 5e-324 },
        { "repeated key", presetText (R"({"low.freq_hz": 1e-300, "mid.freq_hz": 3, "low.freq_hz": 2e-300})"), 2e-300 },
        { "number replaced by a switch", presetText (R"({"low.freq_hz": 1e-300, "low.freq_hz": true})"), 1.0 },
        { "repeated parameters", presetText (R"({"low.freq_hz": 1e-300})", R"("parameters": {"low.freq_hz": 7}, )"),
          1e-300 },
        { "minus apart from its digits", presetText (R"({"low.freq_hz": - 5.979977777777777777e-05})"),
          -5.979977777777777777e-05 },
        { "nested values before", presetText (R"({"unknown": [1e-300, {"low.freq_hz": 1}, "}"], "low.freq_hz": 4e-5})"),
          4e-5 },
    };
    for (const auto& m : members)
    {
        const auto read = qlx::readPreset (m.text);
        ASSERT_EQ (read.status, PresetStatus::ok) << m.what;
        EXPECT_EQ (bitsOf (read.document.values[indexOf ("low.freq_hz")]), bitsOf (m.expected)) << m.what;
    }
}

// One table for the status of each kind of input. Its order of decisions matters to callers: a
// missing or different product gives otherProduct, while a wrong schema, routing, voicing or
// variation bank under the right product gives incompatible.
TEST (PresetFile, ReadStatusOfEveryKindOfText)
{
    const auto header = juce::String (R"("product": "com.quorlax.dovrane", "routing": "v1", "variationBank": "v1", )");
    // Leaves schema and voicing to the caller, so that each can be changed or dropped alone. The
    // text has no name and no group, and the cases expecting ok show that both may be missing.
    auto withIdentity = [&header] (const char* schemaAndVoicing)
    { return "{" + header + schemaAndVoicing + R"(, "parameters": {"input.gain_db": 2.0}})"; };

    struct Case
    {
        const char* name;
        juce::String text;
        PresetStatus status;
    };
    // Neighbouring rows mark the borders. An empty text is empty, but a single space is malformed.
    // The integer 1 passes for schema "1", but 1.0 does not. 1e999 is a well-formed number that is
    // too large, hence nonFinite, while an eleven-digit exponent is malformed.
    // 92233720368547758070 is ten times the largest signed 64-bit integer and is refused, yet a
    // longer run of leading zeros before a 1 is accepted.
    const Case cases[] = {
        { "empty", "", PresetStatus::empty },
        { "one space", " ", PresetStatus::malformed },
        { "exactly the limit", presetOfSize (qlx::kMaxPresetBytes), PresetStatus::ok },
        { "one byte over the limit", presetOfSize (qlx::kMaxPresetBytes + 1), PresetStatus::tooLarge },
        // Counted in UTF-8 bytes, not in characters.
        { "multi-byte text over the limit",
          presetText ("{}", "\"note\": \"" +
                                juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"),
                                                              (int) qlx::kMaxPresetBytes / 2) +
                                "\", "),
          PresetStatus::tooLarge },
        { "top-level array", "[" + presetText ("{}") + "]", PresetStatus::malformed },
        { "top-level string", "\"preset\"", PresetStatus::malformed },
        { "not JSON", "name = Warm", PresetStatus::malformed },
        { "truncated", presetText (R"({"input.gain_db": 2.0})").dropLastCharacters (2), PresetStatus::malformed },
        { "missing product",
          R"({"schema": "1", "routing": "v1", "voicing": "dovrane_rev4_v1", "variationBank": "v1", )"
          R"("parameters": {}})",
          PresetStatus::otherProduct },
        { "other product", presetText ("{}").replace ("com.quorlax.dovrane", "com.quorlax.other"),
          PresetStatus::otherProduct },
        { "product in other case", presetText ("{}").replace ("com.quorlax.dovrane", "com.Quorlax.dovrane"),
          PresetStatus::otherProduct },
        { "schema 2", withIdentity (R"("schema": "2", "voicing": "dovrane_rev4_v1")"), PresetStatus::incompatible },
        { "schema as integer 1", withIdentity (R"("schema": 1, "voicing": "dovrane_rev4_v1")"), PresetStatus::ok },
        { "schema as 1.0", withIdentity (R"("schema": 1.0, "voicing": "dovrane_rev4_v1")"),
          PresetStatus::incompatible },
        { "prototype voicing", withIdentity (R"("schema": "1", "voicing": "prototype_v1")"), PresetStatus::ok },
        { "unknown voicing", withIdentity (R"("schema": "1", "voicing": "dovrane_rev5_v1")"),
          PresetStatus::incompatible },
        { "missing voicing", withIdentity (R"("schema": "1")"), PresetStatus::incompatible },
        { "other routing", presetText ("{}").replace (R"("routing": "v1")", R"("routing": "v2")"),
          PresetStatus::incompatible },
        { "routing in other case", presetText ("{}").replace (R"("routing": "v1")", R"("routing": "V1")"),
          PresetStatus::incompatible },
        { "other variation bank", presetText ("{}").replace (R"("variationBank": "v1")", R"("variationBank": "v0")"),
          PresetStatus::incompatible },
        { "parameters missing", presetText ("{}").replace (R"(, "parameters": {})", ""), PresetStatus::malformed },
        { "parameters as array", presetText ("[]"), PresetStatus::malformed },
        { "parameters as number", presetText ("3"), PresetStatus::malformed },
        { "empty parameters", presetText ("{}"), PresetStatus::ok },
        { "string value", presetText (R"({"input.gain_db": "3"})"), PresetStatus::malformed },
        { "null value", presetText (R"({"input.gain_db": null})"), PresetStatus::malformed },
        { "array value", presetText (R"({"input.gain_db": [3]})"), PresetStatus::malformed },
        { "object value", presetText (R"({"input.gain_db": {}})"), PresetStatus::malformed },
        { "infinite value", presetText (R"({"input.gain_db": 1e999})"), PresetStatus::nonFinite },
        { "negative infinite value", presetText (R"({"input.gain_db": -1.0e400})"), PresetStatus::nonFinite },
        // The first failing member decides, in the order of the text.
        { "string before infinity", presetText (R"({"low.amount": "x", "input.gain_db": 1e999})"),
          PresetStatus::malformed },
        { "infinity before string", presetText (R"({"input.gain_db": 1e999, "low.amount": "x"})"),
          PresetStatus::nonFinite },
        { "bad value under an unknown key", presetText (R"({"input.gain": "x", "Input.gain_db": null})"),
          PresetStatus::ok },
        // Shapes the framework's reader would mishandle: refused before it sees them.
        { "integer too long for the reader", presetText (R"({"input.gain_db": 92233720368547758070})"),
          PresetStatus::malformed },
        { "exponent too long for the reader", presetText (R"({"input.gain_db": 1e99999999999})"),
          PresetStatus::malformed },
        { "sign without a digit", presetText (R"({"input.gain_db": -})"), PresetStatus::malformed },
        { "nesting deeper than any preset",
          presetText ("{}", "\"x\": " + juce::String::repeatedString ("[", 100000) +
                                juce::String::repeatedString ("]", 100000) + ", "),
          PresetStatus::malformed },
        { "long fraction", presetText (R"({"input.gain_db": 0.12345678901234567890123456789})"), PresetStatus::ok },
        { "leading zeros", presetText (R"({"input.gain_db": 0000000000000000000000001})"), PresetStatus::ok },
    };

    for (const auto& c : cases)
    {
        const auto result = qlx::readPreset (c.text);
        EXPECT_EQ (result.status, c.status) << c.name;
        // A refusal must not hand over parts of the text. This matters most in the rows where the
        // header is valid and only a parameter fails, because name and group could already have
        // been read by then.
        if (c.status != PresetStatus::ok)
            expectDefaultDocument (result.document, c.name);
    }

    // JUCE 7 keeps the bytes of a String made with fromUTF8 as they are, so a
    // String can hold malformed UTF-8: it is refused, and reading must not
    // step past it. JUCE 8 decodes them on construction and may hold repaired
    // text instead, which is then read like any other (the bytes themselves
    // are refused where they arrive, see PresetFileOnDisk below).
    const struct
    {
        const char* name;
        const char* what;
        // Why each sequence is malformed: 0xc3 needs a continuation byte but 0x28 is "("; 0xc1
        // 0xa1 would decode to 0x61, a plain "a" in two bytes; 0xed 0xa0 0x80 would be the
        // surrogate U+D800; and a final 0xf0 announces three more bytes that do not exist.
        std::string bytes;
    } malformed[] = {
        { "malformed UTF-8 in the name", "Warm", "W\xc3\x28rm" },
        { "text ending inside a UTF-8 sequence", "}}", "}}\xf0" },
        { "overlong form in the name", "Warm", "W\xc1\xa1rm" },
        { "surrogate in the name", "Warm", "W\xed\xa0\x80rm" },
    };
    for (const auto& c : malformed)
    {
        const auto text = replacedRaw (presetText ("{}"), c.what, c.bytes);
        // Decides at run time which behaviour applies, by looking for the bytes in the String that
        // was built, so no version check is needed. If they were repaired, the text is still read
        // but its status is not judged.
        const bool keptAsTheyAre = std::string (text.toRawUTF8()).find (c.bytes) != std::string::npos;
        const auto result = qlx::readPreset (text);
        if (keptAsTheyAre)
        {
            EXPECT_EQ (result.status, PresetStatus::malformed) << c.name;
            expectDefaultDocument (result.document, c.name);
        }
    }
    // The counterpart to the refusals: 0xf0 0x9d 0x84 0x9e is the well-formed character U+1D11E,
    // outside the first 65536 code points, and must arrive in the name unchanged.
    const auto fourBytes = qlx::readPreset (replacedRaw (presetText ("{}"), "Warm", "W\xf0\x9d\x84\x9erm"));
    EXPECT_EQ (fourBytes.status, PresetStatus::ok);
    EXPECT_EQ (fourBytes.document.name, juce::String (juce::CharPointer_UTF8 ("W\xf0\x9d\x84\x9erm")));
}

// Byte sequences at the borders of well-formed UTF-8, written out by hand
// from the encoding's table, not from any decoder.
TEST (PresetFile, WellFormedUtf8IsTheOneRuleForTexts)
{
    // Rows come in pairs around each border. 0xe0 0x9f 0xbf would decode to U+07FF, which two
    // bytes can hold, so three bytes only begin at 0xe0 0xa0 0x80. Likewise 0xf0 0x8f 0xbf 0xbf
    // would be U+FFFF, and 0xf4 0x90 0x80 0x80 would be U+110000, one past the last code point.
    const struct
    {
        const char* name;
        // A std::string, because two rows contain a zero byte and need their length given. A zero
        // byte between characters ends the check, so the 0xff after "ok" is not looked at; inside
        // a sequence it counts as a wrong continuation byte.
        std::string bytes;
        bool wellFormed;
    } cases[] = {
        { "ASCII", "Warm", true },
        { "empty", "", true },
        { "two bytes, lowest", "\xc2\x80", true },
        { "two bytes, highest", "\xdf\xbf", true },
        { "three bytes, lowest", "\xe0\xa0\x80", true },
        { "three bytes, last before the surrogates", "\xed\x9f\xbf", true },
        { "three bytes, first after the surrogates", "\xee\x80\x80", true },
        { "three bytes, highest", "\xef\xbf\xbf", true },
        { "four bytes, lowest", "\xf0\x90\x80\x80", true },
        { "four bytes, U+10FFFF", "\xf4\x8f\xbf\xbf", true },
        { "stops at a zero byte", std::string ("ok\0\xff", 4), true },
        { "lead byte before a byte that continues nothing", "W\xc3\x28rm", false },
        { "continuation byte alone", "\x80", false },
        { "overlong two bytes (0xc0)", "\xc0\xaf", false },
        { "overlong two bytes (0xc1)", "\xc1\xbf", false },
        { "overlong three bytes", "\xe0\x9f\xbf", false },
        { "overlong four bytes", "\xf0\x8f\xbf\xbf", false },
        { "first surrogate", "\xed\xa0\x80", false },
        { "last surrogate", "\xed\xbf\xbf", false },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false },
        { "lead byte 0xf5", "\xf5\x80\x80\x80", false },
        { "byte 0xff", "\xff", false },
        { "cut off after the lead", "ab\xe2", false },
        { "cut off inside", "ab\xe2\x82", false },
        { "zero byte inside a sequence", std::string ("\xe2\x00\xac", 3), false },
        { "second continuation byte out of range", "\xe2\x82\x2c", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (qlx::isWellFormedUtf8 (c.bytes.data(), c.bytes.size()), c.wellFormed) << c.name;

    const std::string euro = "\xe2\x82\xac";
    // Only two of the three bytes are offered although the third does follow in memory. The check
    // has to stop at the count and call the sequence cut off. With a count of zero even a null
    // pointer is accepted.
    EXPECT_FALSE (qlx::isWellFormedUtf8 (euro.data(), 2)) << "the byte count ends the text";
    EXPECT_TRUE (qlx::isWellFormedUtf8 (nullptr, 0));
}

TEST (PresetFile, MembersAreReadAsTheTextGivesThem)
{
    // Laid out like the factory presets: several lines, whole numbers without a point.
    const auto factoryStyle = juce::String (R"({
  "product": "com.quorlax.dovrane",
  "schema": "1",
  "routing": "v1",
  "voicing": "dovrane_rev4_v1",
  "variationBank": "v1",
  "parameters": {
    "low.freq_hz": 36,
    "global.bypass": true,
    "hpf.steep": false,
    "Input.gain_db": 5,
    "input.gain_db ": 5,
    "unknown.id": "anything",
    "output.gain_db": -2,
    "output.gain_db": -4.5
  }
})");
    // Neither name nor group appears in this text, so the defaults must stand in for them.
    const auto read = qlx::readPreset (factoryStyle);
    ASSERT_EQ (read.status, PresetStatus::ok);
    EXPECT_EQ (read.document.name, "Untitled");
    EXPECT_EQ (read.document.group, "");

    std::array<bool, qlx::kParameterIds.size()> expectedPresent{};
    for (const auto* id : { "low.freq_hz", "global.bypass", "hpf.steep", "output.gain_db" })
        expectedPresent[indexOf (id)] = true;
    // Equality over the whole array shows that keys are matched exactly: "Input.gain_db" with a
    // capital and "input.gain_db " with a trailing space must not mark input.gain_db as present,
    // and the unknown id is passed over despite its string value.
    EXPECT_EQ (read.document.present, expectedPresent);
    EXPECT_EQ (read.document.values[indexOf ("low.freq_hz")], 36.0);
    EXPECT_EQ (read.document.values[indexOf ("global.bypass")], 1.0);
    EXPECT_EQ (read.document.values[indexOf ("hpf.steep")], 0.0);
    EXPECT_EQ (read.document.values[indexOf ("output.gain_db")], -4.5) << "the last of a repeated key counts";

    // A name that is present but empty stays empty; "Untitled" is only for a missing one. A group
    // given as the number 7 is taken as the text "7" and is not refused.
    const auto emptyName = qlx::readPreset (R"({"product": "com.quorlax.dovrane", "schema": "1", "routing": "v1", )"
                                            R"("voicing": "prototype_v1", "variationBank": "v1", "name": "", )"
                                            R"("group": 7, "parameters": {}})");
    ASSERT_EQ (emptyName.status, PresetStatus::ok);
    EXPECT_EQ (emptyName.document.name, "");
    EXPECT_EQ (emptyName.document.group, "7");
}

// A fresh fixture is built for each test, and TemporaryFile deletes its file when it goes. It only
// picks a path and creates nothing, which the missing-file check relies on. The reference must
// stay declared after temporary, since members are initialised in order of declaration.
struct PresetFileOnDisk : ::testing::Test
{
    juce::TemporaryFile temporary{ ".qlxdovranepreset" };
    const juce::File& file = temporary.getFile();
};

// Bytes that are not well-formed UTF-8 are refused as they come off the disk,
// before any JUCE decodes them (JUCE 8 drops a broken sequence's bytes or
// reads the whole file as Windows-1252, JUCE 7 keeps them).
TEST_F (PresetFileOnDisk, BytesThatAreNotWellFormedUtf8AreRefused)
{
    const struct
    {
        const char* name;
        std::string prefix;
        std::string nameBytes;
        PresetStatus status;
    } cases[] = {
        { "lead byte before a byte that continues nothing", "", "W\xc3\x28rm", PresetStatus::malformed },
        { "overlong form", "", "W\xc1\xa1rm", PresetStatus::malformed },
        { "surrogate", "", "W\xed\xa0\x80rm", PresetStatus::malformed },
        { "Latin-1 byte", "", "W\xe4rm", PresetStatus::malformed },
        { "malformed after a UTF-8 byte-order mark", "\xef\xbb\xbf", "W\xc3\x28rm", PresetStatus::malformed },
        { "four-byte character", "", "W\xf0\x9d\x84\x9erm", PresetStatus::ok },
        { "two-byte character after a UTF-8 byte-order mark", "\xef\xbb\xbf", "W\xc3\xa4rm", PresetStatus::ok },
    };
    for (const auto& c : cases)
    {
        auto bytes = presetText ("{}").toStdString();
        bytes.replace (bytes.find ("Warm"), 4, c.nameBytes);
        bytes = c.prefix + bytes;
        // Raw bytes are written directly; going through a String could repair or re-encode the
        // sequence under test before it reached the disk.
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << c.name;
        const auto result = qlx::readPresetFile (file);
        EXPECT_EQ (result.status, c.status) << c.name;
        // The name is compared as UTF-8 bytes, which shows both that the character survived and
        // that a byte-order mark did not end up in the text.
        if (c.status == PresetStatus::ok)
            EXPECT_EQ (result.document.name.toStdString(), c.nameBytes) << c.name;
        else
            expectDefaultDocument (result.document, c.name);
    }
}

TEST_F (PresetFileOnDisk, SizeLimitMissingFilesAndByteOrderMarks)
{
    // Runs before anything is written, while the path does not exist yet. Missing file, folder and
    // empty file share one status, so a caller cannot tell them apart by it.
    EXPECT_EQ (qlx::readPresetFile (file).status, PresetStatus::empty) << "missing file";
    EXPECT_EQ (qlx::readPresetFile (file.getParentDirectory()).status, PresetStatus::empty) << "a folder";

    // The two false flags ask for UTF-8 without a byte-order mark, and the null line ending leaves
    // the text as it is, so the file is as long as the text. The size check that follows confirms
    // this before the limit is tested.
    ASSERT_TRUE (file.replaceWithText (presetOfSize (qlx::kMaxPresetBytes), false, false, nullptr));
    ASSERT_EQ (file.getSize(), (juce::int64) qlx::kMaxPresetBytes);
    const auto atLimit = qlx::readPresetFile (file);
    EXPECT_EQ (atLimit.status, PresetStatus::ok);
    // The padding sits right after the opening brace and the parameters stand at the end, so this
    // value is only found if the file was read to its last bytes.
    EXPECT_EQ (atLimit.document.values[indexOf ("input.gain_db")], 1.5);

    ASSERT_TRUE (file.replaceWithText (presetOfSize (qlx::kMaxPresetBytes + 1), false, false, nullptr));
    EXPECT_EQ (qlx::readPresetFile (file).status, PresetStatus::tooLarge);

    // Written as UTF-16 with a byte-order mark, as some editors save.
    ASSERT_TRUE (file.replaceWithText (presetText (R"({"low.amount": 0.25})"), true, true, nullptr));
    // A UTF-16 byte-order mark contains 0xff, which cannot occur in UTF-8. The check for
    // well-formed bytes therefore must not be applied to such a file; it has to be recognised by
    // its mark and decoded first.
    const auto wide = qlx::readPresetFile (file);
    EXPECT_EQ (wide.status, PresetStatus::ok);
    EXPECT_EQ (wide.document.name, "Warm");
    EXPECT_EQ (wide.document.values[indexOf ("low.amount")], 0.25);

    ASSERT_TRUE (file.replaceWithText ("", false, false, nullptr));
    EXPECT_EQ (qlx::readPresetFile (file).status, PresetStatus::empty) << "empty file";
}
} // namespace
