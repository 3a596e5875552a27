/*
 * Checks the plug-in's public parameter contract against literal tables: identifiers and their
 * order, names, defaults, automation flags, choice names, and conversion between plain values and
 * text. The fixture builds a new processor for each test, so the tests share no state and start
 * from the defaults. Its helpers cross between plain units and the normalised 0..1 values that
 * JUCE parameters store, which lets the tables stay in hertz, decibels and choice indices. No
 * audio is processed and the processor is never prepared.
 */
#include "plugin/ParameterLayout.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct ParameterFixture : ::testing::Test
{
    DovraneProcessor processor;

    // The id must exist in the layout, since the result is a reference; a missing one is reported
    // by name.
    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // JUCE formats from the normalised value, so the plain value is converted first; 64 is the
    // maximum text length.
    juce::String textOf (const char* id, float plainValue)
    {
        auto& p = parameter (id);
        return p.getText (p.convertTo0to1 (plainValue), 64);
    }

    // The reverse path: the parameter parses the text to a normalised value, which is then turned
    // back into plain units.
    float plainFromText (const char* id, const juce::String& text)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValueForText (text));
    }
};

TEST_F (ParameterFixture, LayoutFollowsTheIdentifierTables)
{
    const auto& all = processor.getParameters();
    // A fatal check, because the loop uses the same index for the parameter list and the
    // identifier table.
    ASSERT_EQ (all.size(), (int) qlx::kParameterIds.size());
    for (int i = 0; i < all.size(); ++i)
    {
        // JUCE's list holds base-class pointers, which carry no identifier, so the cast is needed
        // to reach it.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (all[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), juce::String (qlx::kParameterIds[(size_t) i])) << i;
        EXPECT_EQ (withId->getVersionHint(), 1);
    }

    // These eight identifiers are the ones kept out of the tonal table. A new parameter must be
    // added either here or to qlx::kTonalIds, or the size check below fails.
    const juce::StringArray nonTonal{ "global.bypass",          "monitor.mode",          "meter.vu_source",
                                      "gain_match.mode",        "quality.factor",        "quality.filter",
                                      "quality.offline_factor", "quality.offline_filter" };
    // Filtering the full table keeps its order, so the tonal table must list its identifiers in
    // the same relative order, not merely hold the same set.
    std::vector<std::string> expectedTonal;
    for (const auto* id : qlx::kParameterIds)
        if (! nonTonal.contains (id))
            expectedTonal.emplace_back (id);
    ASSERT_EQ (expectedTonal.size(), qlx::kTonalIds.size());
    for (size_t i = 0; i < expectedTonal.size(); ++i)
        EXPECT_EQ (expectedTonal[i], qlx::kTonalIds[i]);
    // Pins one absolute zero-based position: inserting or removing an identifier ahead of this one
    // fails here even if both tables are changed together.
    EXPECT_EQ (qlx::parameterIndex ("hpf.position"), 26);
}

TEST_F (ParameterFixture, DefaultsNamesAndAutomation)
{
    struct Case
    {
        const char* id;
        const char* name;
        float plainDefault;
        bool automatable;
    };
    const Case cases[] = {
        { "global.bypass", "POWER", 0.0f, true },
        { "low.boost", "LOW BOOST/CUT", 1.0f, true },
        { "low.freq_hz", "LOW FREQ", 58.0f, true },
        { "contour.amount", "CONTOUR GAIN", 0.0f, true },
        { "mid.bandwidth", "MID BANDWIDTH", 0.5f, true },
        { "high.freq_hz", "HIGH FREQ", 15000.0f, true },
        { "lpf.position", "LPF", 1.0f, true },
        { "drive.amount_pct", "DRIVE", 25.0f, true },
        { "drive.focus_pct", "FOCUS", 50.0f, true },
        { "variation.amount_pct", "VARIATION", 100.0f, true },
        { "variation.channel", "CHANNEL", 1.0f, true },
        { "meter.vu_source", "VU SOURCE", 1.0f, true },
        { "gain_match.mode", "GAIN MATCH MEASUREMENT", 0.0f, false },
        { "quality.factor", "OVERSAMPLING", 0.0f, false },
        { "quality.filter", "OVERSAMPLING FILTER", 0.0f, false },
        { "quality.offline_factor", "OFFLINE OVERSAMPLING", 0.0f, false },
        { "quality.offline_filter", "OFFLINE FILTER", 0.0f, false },
        { "curve.tilt", "TILT", 0.0f, true },
    };
    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        EXPECT_EQ (p.getName (64), juce::String (c.name)) << c.id;
        // The default is stored normalised, so it makes a round trip through the range. At 15000
        // neighbouring floats lie about 0.001 apart, so this tolerance accepts only the exact
        // value there.
        EXPECT_NEAR (p.convertFrom0to1 (p.getDefaultValue()), c.plainDefault, 1e-4f) << c.id;
        // Nothing has been changed in this processor, so its current plain value must still be the
        // default.
        EXPECT_NEAR (processor.value (c.id), c.plainDefault, 1e-4f) << c.id;
        EXPECT_EQ (p.isAutomatable(), c.automatable) << c.id;
    }
    // An unknown identifier reads as zero.
    EXPECT_EQ (processor.value ("no.such_id"), 0.0f);
}

TEST_F (ParameterFixture, ValueToText)
{
    struct Case
    {
        const char* id;
        float plainValue;
        const char* text;
    };
    // The two filter positions have an off zone at opposite ends: the high-pass is off at 0.01 and
    // starts at 20 Hz at 0.02, while the low-pass reaches 20 kHz at 0.98 and is off at 0.99.
    // Decimals depend on the parameter as well as the size: 640 Hz has none for the mid band, yet
    // 700.0 Hz has one for the low-pass.
    const Case cases[] = {
        { "input.gain_db", -3.5f, "-3.50 dB" },
        { "drive.amount_pct", 25.0f, "25.0 %" },
        { "low.freq_hz", 58.0f, "58.0 Hz" },
        { "mid.freq_hz", 640.0f, "640 Hz" },
        { "high.freq_hz", 15000.0f, "15.00 kHz" },
        { "low.amount", 0.5f, "6.00 dB" },
        { "low.amount", 1.0f, "12.00 dB" },
        { "contour.amount", 0.5f, "6.00 dB ripple" },
        { "low.offset_oct", -1.5f, "-1.50 oct" },
        { "low.bandwidth", 0.71f, "0.71" },
        { "hpf.position", 0.01f, "OFF" },
        { "hpf.position", 0.02f, "20.0 Hz" },
        { "hpf.position", 1.0f, "250.0 Hz" },
        { "stereo.mono_position", 0.02f, "20.0 Hz" },
        { "lpf.position", 0.99f, "OFF" },
        { "lpf.position", 0.98f, "20.00 kHz" },
        { "lpf.position", 0.0f, "700.0 Hz" },
        { "global.bypass", 1.0f, "Off" },
        { "low.boost", 0.0f, "Cut" },
        { "hpf.steep", 1.0f, "Steep" },
        { "monitor.mode", 3.0f, "Delta" },
        { "variation.channel", 7.0f, "7" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textOf (c.id, c.plainValue), juce::String (c.text)) << c.id << " " << c.plainValue;
}

// Hosts show these names and tools set choices by them; each index is the one
// stored in states and presets.
TEST_F (ParameterFixture, ChoiceNamesInStoredOrder)
{
    struct Case
    {
        const char* id;
        std::vector<const char*> names;
    };
    // The offline lists put "UseRealtime" first, so their indices are one higher than in the
    // realtime lists: "4x" is 3 in quality.factor but 4 in quality.offline_factor.
    const Case cases[] = {
        { "monitor.mode", { "Normal", "Mid", "Side", "Delta" } },
        { "gain_match.mode", { "Integrated", "ShortTerm", "Momentary" } },
        { "quality.factor", { "Auto", "1x", "2x", "4x", "8x", "16x" } },
        { "quality.filter", { "MinimumPhase", "LinearSmooth", "LinearStandard", "LinearSteep" } },
        { "quality.offline_factor", { "UseRealtime", "Auto", "1x", "2x", "4x", "8x", "16x" } },
        { "quality.offline_filter",
          { "UseRealtime", "MinimumPhase", "LinearSmooth", "LinearStandard", "LinearSteep" } },
    };
    for (const auto& c : cases)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter (c.id));
        ASSERT_NE (choice, nullptr) << c.id;
        juce::StringArray expected;
        for (const char* name : c.names)
            expected.add (name);
        // The comparison covers order, count and letter case, so appending a choice fails it too.
        EXPECT_EQ (choice->choices, expected) << c.id << ": " << choice->choices.joinIntoString (", ");
    }
}

TEST_F (ParameterFixture, TextToValue)
{
    struct Case
    {
        const char* id;
        const char* text;
        float plainValue;
        float tolerance;
    };
    // Positions are logarithmic outside the off zone: 100 Hz on the high-pass gives 0.02 + 0.98 *
    // ln(100/20) / ln(250/20) = 0.6445, and 1 kHz on the low-pass gives 0.98 * ln(1000/700) /
    // ln(20000/700) = 0.1043. Frequencies beyond the range clamp to an end. For global.bypass
    // words name the power state and digits the raw value, so both "off" and "1" give 1.
    const Case cases[] = {
        { "mid.freq_hz", "2.5 khz", 2500.0f, 0.5f },
        { "mid.freq_hz", "  2.5kHz ", 2500.0f, 0.5f },
        { "mid.freq_hz", "900 Hz", 900.0f, 0.1f },
        { "low.amount", "6", 1.0f, 0.0f }, // plain 0..1 value, clamped, not divided by 12
        { "low.amount", "0.25 dB", 0.25f, 1e-6f },
        { "input.gain_db", "-6.5 dB", -6.5f, 1e-5f },
        { "input.gain_db", "loud", 0.0f, 0.0f },
        { "hpf.position", "100 Hz", 0.6445f, 1e-4f },
        { "hpf.position", "1 kHz", 1.0f, 0.0f },
        { "hpf.position", "0", 0.0f, 0.0f },
        { "hpf.position", "-3 Hz", 0.0f, 0.0f },
        { "hpf.position", "off", 0.0f, 0.0f },
        { "lpf.position", "off", 1.0f, 0.0f },
        { "lpf.position", "1 kHz", 0.1043f, 1e-4f },
        { "lpf.position", "30 kHz", 1.0f, 0.0f },
        { "global.bypass", "off", 1.0f, 0.0f },
        { "global.bypass", "OFF", 1.0f, 0.0f },
        { "global.bypass", "1", 1.0f, 0.0f },
        { "global.bypass", "on", 0.0f, 0.0f },
        { "global.bypass", "0", 0.0f, 0.0f },
        { "global.bypass", "abc", 0.0f, 0.0f },
        { "low.boost", "boost", 1.0f, 0.0f },
        { "low.boost", "cut", 0.0f, 0.0f },
        { "low.boost", "7", 1.0f, 0.0f },
        { "hpf.steep", "steep", 1.0f, 0.0f },
        { "hpf.steep", "1", 0.0f, 0.0f },
        { "monitor.mode", "Side", 2.0f, 0.0f },
    };
    // A tolerance of zero demands the exact value, used where the result is a clamp, a switch
    // state, a choice or a fallback.
    for (const auto& c : cases)
        EXPECT_NEAR (plainFromText (c.id, c.text), c.plainValue, c.tolerance) << c.id << " '" << c.text << "'";
}

TEST_F (ParameterFixture, LogarithmicFrequencyPositions)
{
    auto& low = parameter ("low.freq_hz");
    // The range runs from 20 to 200 Hz, so the default of 58 Hz sits at log(58/20) / log(200/20),
    // about 0.462.
    EXPECT_NEAR (low.getDefaultValue(), std::log (2.9) / std::log (10.0), 1e-5);
    // Halfway along a logarithmic range is the geometric mean of its ends, about 63.2 Hz here, not
    // the arithmetic 110 Hz.
    EXPECT_NEAR (low.convertFrom0to1 (0.5f), 20.0f * std::sqrt (10.0f), 1e-3f);
    EXPECT_EQ (low.convertTo0to1 (5.0f), 0.0f); // clamped into the range
    EXPECT_EQ (low.convertTo0to1 (500.0f), 1.0f);
}
} // namespace
