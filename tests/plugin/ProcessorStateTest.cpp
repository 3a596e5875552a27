/*
 * Tests how the processor saves, restores and refuses its stored state, how its five sound slots
 * switch, copy and undo, and how presets are exported and imported. Helpers move parameters to
 * seeded positions, read them back as normalised values or tonal trees, and build state blocks
 * from XML, text or raw bytes. Most state tests fill a donor processor with one seed and the
 * receiver with another, pass the donor's block across and compare, so a part that was not carried
 * over shows. The refusal tests compare the saved state before and after an attempt. The slot and
 * preset tests clear the undo history and the fade flag after their set-up, so what they see later
 * comes from the step under test.
 */
#include "plugin/PluginProcessor.h"
#include "presets/PresetFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Values = std::array<float, qlx::kParameterIds.size()>;

// An unknown id throws, so a misspelt name ends the test with the name in the message instead of a
// null dereference in some helper.
juce::RangedAudioParameter& parameter (DovraneProcessor& processor, const char* id)
{
    auto* p = processor.parameters.getParameter (id);
    if (p == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);
    return *p;
}

// Compares the characters, not the pointers, since the same id may be a separate literal in each
// table. The search is linear, which is fine for lists this short.
bool isTonal (const char* id)
{
    for (const auto* tonal : qlx::kTonalIds)
        if (std::strcmp (tonal, id) == 0)
            return true;
    return false;
}

// Moves every tonal (or every other) parameter to a position that depends on
// the seed, so that two seeds give two different sounds in every parameter
// that has room for it.
void setSound (DovraneProcessor& processor, float seed, bool tonal = true)
{
    // The result stays in the normalised range from 0 up to but not including 1. With seed 0.11,
    // index 2 gives 0.384 and index 7 gives 0.11 + 0.959 = 1.069, which wraps to 0.069.
    // Neighbouring parameters therefore land on different positions, and parameters of the other
    // kind are not touched.
    for (std::size_t i = 0; i < qlx::kParameterIds.size(); ++i)
        if (isTonal (qlx::kParameterIds[i]) == tonal)
            parameter (processor, qlx::kParameterIds[i])
                .setValueNotifyingHost (std::fmod (seed + 0.137f * (float) i, 1.0f));
}

// The array follows the order of kParameterIds, so an index into it is also an index into the id
// table. The values are the normalised ones, not the plain ones.
Values values (DovraneProcessor& processor)
{
    Values result{};
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = parameter (processor, qlx::kParameterIds[i]).getValue();
    return result;
}

// The tolerance applies to normalised values, so it means one millionth of a parameter's whole
// range, whatever its unit. EXPECT rather than ASSERT lets one run list each parameter that
// differs.
void expectValues (DovraneProcessor& processor, const Values& expected, const std::string& context)
{
    const auto actual = values (processor);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-6f) << context << ": " << qlx::kParameterIds[i];
}

// Borrows the processor to make a sound: it saves the live values, moves the tonal parameters,
// reads the tree and puts the values back. The tree has to be read before the restore, and callers
// rely on it not following the parameters afterwards.
juce::ValueTree soundOf (DovraneProcessor& processor, float seed)
{
    const auto saved = values (processor);
    setSound (processor, seed);
    auto tree = processor.tonalTree();
    for (std::size_t i = 0; i < saved.size(); ++i)
        parameter (processor, qlx::kParameterIds[i]).setValueNotifyingHost (saved[i]);
    return tree;
}

// Takes the value in the parameter's own unit, such as Hz or dB, and sets it the way a host would,
// through the normalised range.
void setPlain (DovraneProcessor& processor, const char* id, float plainValue)
{
    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
}

// Slots hold 32-bit normalised values widened to double, so stored trees must
// come back exactly at that precision; a sound read off the live parameters
// may differ in the last bit from the tree it was set from.
void expectSameTree (const juce::ValueTree& actual, const juce::ValueTree& expected, const std::string& context,
                     float tolerance = 0.0f)
{
    // A failed ASSERT leaves only this helper, so the calling test goes on with its other checks.
    // The number of properties is checked too, because the loop below would not notice an extra
    // one.
    ASSERT_TRUE (actual.hasType ("Snapshot")) << context;
    ASSERT_EQ (actual.getNumProperties(), 39) << context;
    for (const auto* id : qlx::kTonalIds)
    {
        // Both sides are narrowed to float before the comparison, so the default tolerance of 0
        // asks for the same 32-bit value. Callers that compare with a tree read off live
        // parameters pass 1e-6.
        const auto a = (float) (double) actual.getProperty (id);
        const auto e = (float) (double) expected.getProperty (id);
        if (tolerance == 0.0f)
            EXPECT_EQ (a, e) << context << ": " << id;
        else
            EXPECT_NEAR (a, e, tolerance) << context << ": " << id;
    }
}

// Several tests use the block as a fingerprint of the instance: equal blocks mean that parameters,
// slots and presentation values are equal. It can't show what the state does not hold, such as the
// undo history or the current program.
juce::MemoryBlock stateOf (DovraneProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

juce::MemoryBlock blockOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

// The framing of copyXmlToBinary around any bytes, for texts no XmlElement can produce.
juce::MemoryBlock blockOfBytes (const std::string& bytes)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    // The stored length counts the zero byte written last, hence the + 1: the 11 bytes of "not a
    // state" store 12.
    out.writeInt ((int) bytes.size() + 1);
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    return block;
}

// Suits text that is valid Unicode. Deliberately broken UTF-8 goes straight to blockOfBytes, so
// that no juce::String handles it on the way.
juce::MemoryBlock blockOfText (const juce::String& text)
{
    return blockOfBytes (text.toStdString());
}

// Every parameter away from its default, distinct sounds in the five slots,
// a live sound that is not stored yet, and the given presentation values.
void makeDistinct (DovraneProcessor& processor, float seed, int activeSlot, bool flags, float zoom, float calibration)
{
    // Setting the sound changes only the live parameters; a slot receives it when another slot is
    // selected. So each pass stores the sound of the pass before. With seed 0.11 the slots get the
    // seeds 0.11, 0.16, 0.21, 0.26 and 0.31.
    for (int slot = 0; slot < DovraneProcessor::kSnapshotCount; ++slot)
    {
        processor.selectSnapshot (slot);
        setSound (processor, seed + 0.05f * (float) slot);
    }
    // This switch stores the last slot's sound, so it must come before the next setSound. The live
    // sound then moves half a range away from slot 0's seed and differs from what the active slot
    // holds.
    processor.selectSnapshot (activeSlot);
    setSound (processor, seed + 0.5f);
    setSound (processor, seed, false);
    // The first flag is the inverse of the other two, so a restore that mixes it up with one of
    // them is caught.
    processor.displayOpen = ! flags;
    processor.twinVuOpen = flags;
    processor.analysisSpectrum = flags;
    processor.zoom = zoom;
    processor.vuCalibration = calibration;
}

struct StateFixture : ::testing::Test
{
    DovraneProcessor processor;

    // Seed, active slot, flags, zoom and calibration all differ from those the donors in the state
    // tests use (0.53, 3, true, 150, -12.5), so a value that was not restored can't pass by
    // chance.
    void SetUp() override { makeDistinct (processor, 0.11f, 1, false, 100.0f, -18.0f); }
};

TEST_F (StateFixture, SaveAndRestoreReproducesParametersSlotsAndPresentation)
{
    DovraneProcessor source;
    makeDistinct (source, 0.53f, 3, true, 150.0f, -12.5f);
    // The values are read before saving, so the comparison below is with the sound that was live
    // at that moment.
    const auto live = values (source);
    const auto saved = stateOf (source);

    processor.setStateInformation (saved.getData(), (int) saved.getSize());

    expectValues (processor, live, "parameters");
    EXPECT_EQ (processor.activeSnapshot, 3);
    // Slots are compared exactly: going through the stored text must not cost a single bit of the
    // 32-bit values.
    for (std::size_t slot = 0; slot < 5; ++slot)
        expectSameTree (processor.snapshots[slot], source.snapshots[slot], "slot " + std::to_string (slot));
    // Before the save, slot 3 held the sound of seed 0.53 + 0.15 = 0.68, while the live sound had
    // seed 1.03. Saving must therefore put the live sound into the active slot, or the last edits
    // would be missing from it after a reload.
    expectSameTree (processor.snapshots[3], source.tonalTree(), "the active slot holds the sound live when saved",
                    1e-6f);
    EXPECT_FALSE (processor.displayOpen.load());
    EXPECT_TRUE (processor.twinVuOpen.load());
    EXPECT_TRUE (processor.analysisSpectrum.load());
    EXPECT_EQ (processor.zoom.load(), 150.0f);
    EXPECT_EQ (processor.vuCalibration.load(), -12.5f);
    // Equality of the whole blocks also covers the order and the number formatting, which the
    // checks above do not look at.
    EXPECT_EQ (stateOf (processor), saved) << "saving the restored instance gives the same block";
}

TEST_F (StateFixture, WrittenStateCarriesTheHeaderThenParametersThenFiveSlots)
{
    // 62.5 needs a decimal in the written text, so rounding to whole percents would show in the
    // attribute list below.
    processor.zoom = 62.5f;
    processor.rememberPreset ("Mud Cut");
    const auto block = stateOf (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "QuorlaxDovrane");

    // Names, texts and order are all part of the check. The values come from the fixture: slot 1
    // is active, and flags = false gives displayOpen 1 and the other two 0.
    const std::pair<const char*, const char*> attributes[] = {
        { "product", "com.quorlax.dovrane" },
        { "schema", "1" },
        { "routing", "v1" },
        { "voicing", "dovrane_rev4_v1" },
        { "variationBank", "v1" },
        { "snapshot", "1" },
        { "displayOpen", "1" },
        { "twinVuOpen", "0" },
        { "analysisSpectrum", "0" },
        { "zoom", "62.5" },
        { "vuCalibration", "-18.0" },
        { "presetName", "Mud Cut" },
    };
    // An ASSERT, because the loop below indexes the expected list by the XML's own attribute count
    // and would run past its end if there were more.
    ASSERT_EQ (xml->getNumAttributes(), (int) std::size (attributes));
    for (int i = 0; i < xml->getNumAttributes(); ++i)
    {
        EXPECT_EQ (xml->getAttributeName (i), attributes[i].first);
        EXPECT_EQ (xml->getAttributeValue (i), attributes[i].second) << attributes[i].first;
    }

    // One parameter tree and five slots make six children. Their order matters here: child 0 is
    // the tree, and slot n is child n + 1.
    ASSERT_EQ (xml->getNumChildElements(), 6);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "PARAMETERS");
    // In the tree each of the 47 parameters is a child element with an id and a value, whereas a
    // slot stores its 39 tonal values as attributes named after the ids.
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), 47);
    for (int i = 1; i < 6; ++i)
    {
        EXPECT_EQ (xml->getChildElement (i)->getTagName(), "Snapshot");
        EXPECT_EQ (xml->getChildElement (i)->getNumAttributes(), 39);
    }
}

// The name of the preset a sound came from travels with the state; a state
// written before the name was stored still loads, and keeps the name shown.
TEST_F (StateFixture, ThePresetNameTravelsWithTheState)
{
    DovraneProcessor source;
    makeDistinct (source, 0.53f, 3, true, 150.0f, -12.5f);
    // The name holds characters that XML must escape (&, quotes, < and >) and a two-byte UTF-8
    // letter. CharPointer_UTF8 is needed because juce::String takes a plain char literal as ASCII.
    const juce::String name = juce::CharPointer_UTF8 ("Mud Cut & \"Air\" <\xc3\x96> 2");
    source.rememberPreset (name);
    const auto saved = stateOf (source);

    processor.rememberPreset ("Bass Lift");
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (processor.presetName, name);

    auto older = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (older, nullptr);
    older->removeAttribute ("presetName");
    const auto olderBlock = blockOf (*older);
    // A fresh instance has neither the zoom nor the name of the source, so zoom 150 proves that
    // the state was taken, and "Bass Lift" that a missing attribute is no error and does not clear
    // the name.
    DovraneProcessor reopened;
    reopened.rememberPreset ("Bass Lift");
    reopened.setStateInformation (olderBlock.getData(), (int) olderBlock.getSize());
    EXPECT_EQ (reopened.zoom.load(), 150.0f) << "the older state is taken";
    EXPECT_EQ (reopened.presetName, "Bass Lift");

    // A refused state changes no name either.
    older->setAttribute ("presetName", "Refused");
    // The zoom lies just below its lowest accepted value of 25 and is the reason for the refusal.
    // The name in the same block is well formed, so it must not be applied before the whole state
    // has been checked.
    older->setAttribute ("zoom", "24.9");
    const auto refused = blockOf (*older);
    reopened.setStateInformation (refused.getData(), (int) refused.getSize());
    EXPECT_EQ (reopened.presetName, "Bass Lift");
}

// Expects the parameter tree to be there. The result is null for an id it does not hold, so an
// edit has to look the element up before it renames or removes it.
juce::XmlElement* parameterElement (juce::XmlElement& xml, const char* id)
{
    return xml.getChildByName ("PARAMETERS")->getChildByAttribute ("id", id);
}

// Counts only the Snapshot children, so the index is the slot number whatever else the root holds:
// index 2 is the fourth child of a written state, after the tree and two slots. The counter moves
// only when the tag matches, and too high an index gives null.
juce::XmlElement* snapshotElement (juce::XmlElement& xml, int index)
{
    int seen = 0;
    for (auto* child : xml.getChildIterator())
        if (child->hasTagName ("Snapshot") && seen++ == index)
            return child;
    return nullptr;
}

// Each block is a valid donor state with one thing spoilt, or bytes that are no state at all. The
// donor differs from the fixture's processor throughout, so even a partly applied block would
// change the saved state that is compared.
TEST_F (StateFixture, RefusedStatesLeaveTheInstanceExactlyAsItWas)
{
    DovraneProcessor donor;
    makeDistinct (donor, 0.53f, 3, true, 150.0f, -12.5f);
    const auto donorBlock = stateOf (donor);
    const auto donorXml = juce::AudioProcessor::getXmlFromBinary (donorBlock.getData(), (int) donorBlock.getSize());
    ASSERT_NE (donorXml, nullptr);

    using Edit = std::function<void (juce::XmlElement&)>;
    // Every edit works on its own copy, so cases can't affect each other or the donor's XML.
    auto edited = [&donorXml] (Edit edit)
    {
        juce::XmlElement copy (*donorXml);
        edit (copy);
        return blockOf (copy);
    };
    auto attribute = [&edited] (const char* name, const char* value)
    { return edited ([=] (juce::XmlElement& x) { x.setAttribute (name, value); }); };
    auto without = [&edited] (const char* name)
    { return edited ([=] (juce::XmlElement& x) { x.removeAttribute (name); }); };
    auto parameterValue = [&edited] (const char* id, const char* value)
    { return edited ([=] (juce::XmlElement& x) { parameterElement (x, id)->setAttribute ("value", value); }); };
    // Edits slot 2, which is why the cases about a snapshot's contents expect 2 as the reported
    // slot.
    auto snapshotValue = [&edited] (const char* id, const char* value)
    { return edited ([=] (juce::XmlElement& x) { snapshotElement (x, 2)->setAttribute (id, value); }); };
    // Works on the text because a document type or thousands of nested tags are easier to write
    // there than to build as elements. The first part goes right before the root's opening tag,
    // the second right before its closing tag, inside the root.
    auto textWith = [&donorXml] (const juce::String& before, const juce::String& insideRoot)
    {
        auto text = donorXml->toString();
        text = text.replace ("<QuorlaxDovrane", before + "<QuorlaxDovrane")
                   .replace ("</QuorlaxDovrane>", insideRoot + "</QuorlaxDovrane>");
        return blockOfText (text);
    };

    // Stays with std::string from the insertion on, so the malformed bytes reach the block
    // unchanged. rfind takes the last closing tag, which is the root's.
    auto bytesWith = [&donorXml] (const std::string& insideRoot)
    {
        auto text = donorXml->toString().toStdString();
        text.insert (text.rfind ("</QuorlaxDovrane>"), insideRoot);
        return blockOfBytes (text);
    };

    // The check that refuses each block, what it looked at and the slot.
    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
        qlx::StateStatus status;
        // The defaults are expectations too: a case that names no detail or slot requires an empty
        // detail and slot -1.
        const char* detail = "";
        int slot = -1;
    };
    // The expected status also fixes which check speaks first. A renamed parameter still leaves 47
    // children, so it passes the count and is reported as missing, while a snapshot with a changed
    // tag is no longer counted and gives "4". Values at the edge show the tolerances: -0.000001 is
    // refused for a range starting at 0, although a choice may be 0.000001 off its step. And 1e39
    // fits a double but no float, so it must be reported as out of range and not as an infinity.
    const Case cases[] = {
        { "empty block", {}, qlx::StateStatus::noData },
        { "not XML", blockOfText ("not a state"), qlx::StateStatus::unsafeShape },
        { "XML without the binary framing", juce::MemoryBlock (donorXml->toString().toRawUTF8(), 200),
          qlx::StateStatus::notFramed },
        { "truncated", juce::MemoryBlock (donorBlock.getData(), donorBlock.getSize() / 2),
          qlx::StateStatus::unsafeShape },
        { "root tag", edited ([] (juce::XmlElement& x) { x.setTagName ("PARAMETERS"); }), qlx::StateStatus::wrongRoot,
          "PARAMETERS" },
        { "root tag in other case", edited ([] (juce::XmlElement& x) { x.setTagName ("quorlaxdovrane"); }),
          qlx::StateStatus::wrongRoot, "quorlaxdovrane" },
        { "product", attribute ("product", "com.quorlax.other"), qlx::StateStatus::otherProduct, "com.quorlax.other" },
        { "product missing", without ("product"), qlx::StateStatus::otherProduct },
        { "schema", attribute ("schema", "2"), qlx::StateStatus::incompatible },
        { "schema as 1.0", attribute ("schema", "1.0"), qlx::StateStatus::incompatible },
        { "schema missing", without ("schema"), qlx::StateStatus::incompatible },
        { "routing", attribute ("routing", "V1"), qlx::StateStatus::incompatible },
        { "voicing", attribute ("voicing", "dovrane_rev5_v1"), qlx::StateStatus::incompatible },
        { "voicing in other case", attribute ("voicing", "Prototype_v1"), qlx::StateStatus::incompatible },
        { "variation bank", attribute ("variationBank", "v2"), qlx::StateStatus::incompatible },
        { "snapshot 2.5", attribute ("snapshot", "2.5"), qlx::StateStatus::attributeOutOfRange, "snapshot" },
        { "snapshot 5", attribute ("snapshot", "5"), qlx::StateStatus::attributeOutOfRange, "snapshot" },
        { "snapshot -1", attribute ("snapshot", "-1"), qlx::StateStatus::attributeOutOfRange, "snapshot" },
        { "snapshot empty", attribute ("snapshot", " "), qlx::StateStatus::attributeNotNumber, "snapshot" },
        { "snapshot text", attribute ("snapshot", "two"), qlx::StateStatus::attributeNotNumber, "snapshot" },
        { "snapshot with trailing text", attribute ("snapshot", "2x"), qlx::StateStatus::attributeNotNumber,
          "snapshot" },
        { "snapshot hex", attribute ("snapshot", "0x2"), qlx::StateStatus::attributeNotNumber, "snapshot" },
        { "snapshot missing", without ("snapshot"), qlx::StateStatus::attributeMissing, "snapshot" },
        { "displayOpen 2", attribute ("displayOpen", "2"), qlx::StateStatus::attributeOutOfRange, "displayOpen" },
        { "displayOpen missing", without ("displayOpen"), qlx::StateStatus::attributeMissing, "displayOpen" },
        { "displayOpen as a word", attribute ("displayOpen", "yes"), qlx::StateStatus::attributeNotNumber,
          "displayOpen" },
        { "twinVuOpen -1", attribute ("twinVuOpen", "-1"), qlx::StateStatus::attributeOutOfRange, "twinVuOpen" },
        { "twinVuOpen empty", attribute ("twinVuOpen", ""), qlx::StateStatus::attributeNotNumber, "twinVuOpen" },
        { "analysisSpectrum 0.5", attribute ("analysisSpectrum", "0.5"), qlx::StateStatus::attributeOutOfRange,
          "analysisSpectrum" },
        { "analysisSpectrum with trailing text", attribute ("analysisSpectrum", "1x"),
          qlx::StateStatus::attributeNotNumber, "analysisSpectrum" },
        { "zoom 24.9", attribute ("zoom", "24.9"), qlx::StateStatus::attributeOutOfRange, "zoom" },
        { "zoom 200.1", attribute ("zoom", "200.1"), qlx::StateStatus::attributeOutOfRange, "zoom" },
        { "zoom not a number", attribute ("zoom", "nan"), qlx::StateStatus::attributeNotNumber, "zoom" },
        { "zoom infinite", attribute ("zoom", "inf"), qlx::StateStatus::attributeNotNumber, "zoom" },
        { "zoom with a huge exponent", attribute ("zoom", "1e9999999999"), qlx::StateStatus::attributeNotNumber,
          "zoom" },
        { "zoom overflowing to infinity", attribute ("zoom", "1e999"), qlx::StateStatus::attributeNotFinite, "zoom" },
        { "zoom missing", without ("zoom"), qlx::StateStatus::attributeMissing, "zoom" },
        { "vuCalibration -5", attribute ("vuCalibration", "-5"), qlx::StateStatus::attributeOutOfRange,
          "vuCalibration" },
        { "vuCalibration -24.1", attribute ("vuCalibration", "-24.1"), qlx::StateStatus::attributeOutOfRange,
          "vuCalibration" },
        { "vuCalibration with a unit", attribute ("vuCalibration", "-18 dB"), qlx::StateStatus::attributeNotNumber,
          "vuCalibration" },
        { "no parameter tree",
          edited ([] (juce::XmlElement& x) { x.removeChildElement (x.getChildByName ("PARAMETERS"), true); }),
          qlx::StateStatus::parameterTreeMissing },
        { "46 parameters",
          edited ([] (juce::XmlElement& x)
                  { x.getChildByName ("PARAMETERS")->removeChildElement (parameterElement (x, "curve.tilt"), true); }),
          qlx::StateStatus::parameterCount, "46" },
        { "48 parameters",
          edited (
              [] (juce::XmlElement& x) {
                  // The parent takes ownership of the new element. The duplicate brings the tree
                  // to 48 children, and the count is reported rather than the repeated id.
                  x.getChildByName ("PARAMETERS")
                      ->addChildElement (new juce::XmlElement (*parameterElement (x, "low.amount")));
              }),
          qlx::StateStatus::parameterCount, "48" },
        { "parameter renamed",
          edited ([] (juce::XmlElement& x) { parameterElement (x, "low.amount")->setAttribute ("id", "low.amount2"); }),
          qlx::StateStatus::parameterMissing, "low.amount" },
        { "parameter element of another type",
          edited ([] (juce::XmlElement& x) { parameterElement (x, "low.amount")->setTagName ("PARAMETER"); }),
          qlx::StateStatus::parameterWrongType, "low.amount" },
        { "parameter without a value",
          edited ([] (juce::XmlElement& x) { parameterElement (x, "low.amount")->removeAttribute ("value"); }),
          qlx::StateStatus::parameterWithoutValue, "low.amount" },
        { "parameter value text", parameterValue ("low.amount", "half"), qlx::StateStatus::parameterNotNumber,
          "low.amount" },
        { "parameter value not a number", parameterValue ("low.amount", "nan"), qlx::StateStatus::parameterNotNumber,
          "low.amount" },
        { "choice value 1.1", parameterValue ("monitor.mode", "1.1"), qlx::StateStatus::parameterOffStep,
          "monitor.mode" },
        { "choice value 1.5", parameterValue ("monitor.mode", "1.5"), qlx::StateStatus::parameterOffStep,
          "monitor.mode" },
        { "integer value off its steps", parameterValue ("variation.channel", "3.5"),
          qlx::StateStatus::parameterOffStep, "variation.channel" },
        { "value below a range starting at 0", parameterValue ("low.amount", "-0.000001"),
          qlx::StateStatus::parameterOutOfRange, "low.amount" },
        { "value above its range", parameterValue ("low.freq_hz", "250"), qlx::StateStatus::parameterOutOfRange,
          "low.freq_hz" },
        { "value beyond any 32-bit float", parameterValue ("output.gain_db", "1e39"),
          qlx::StateStatus::parameterOutOfRange, "output.gain_db" },
        { "four snapshots", edited ([] (juce::XmlElement& x) { x.removeChildElement (snapshotElement (x, 4), true); }),
          qlx::StateStatus::snapshotCount, "4" },
        { "six snapshots",
          edited ([] (juce::XmlElement& x) { x.addChildElement (new juce::XmlElement (*snapshotElement (x, 0))); }),
          qlx::StateStatus::snapshotCount, "6" },
        { "snapshot value 1.0001", snapshotValue ("low.amount", "1.0001"), qlx::StateStatus::snapshotValueOutOfRange,
          "low.amount", 2 },
        { "snapshot value below 0", snapshotValue ("curve.tilt", "-0.0001"), qlx::StateStatus::snapshotValueOutOfRange,
          "curve.tilt", 2 },
        { "snapshot value text", snapshotValue ("curve.tilt", "tilted"), qlx::StateStatus::snapshotValueNotNumber,
          "curve.tilt", 2 },
        { "snapshot with 38 values",
          edited ([] (juce::XmlElement& x) { snapshotElement (x, 2)->removeAttribute ("curve.tilt"); }),
          qlx::StateStatus::snapshotMalformed, "", 2 },
        { "snapshot with 40 values", snapshotValue ("global.bypass", "0"), qlx::StateStatus::snapshotMalformed, "", 2 },
        { "snapshot tag in other case",
          edited ([] (juce::XmlElement& x) { snapshotElement (x, 4)->setTagName ("snapshot"); }),
          qlx::StateStatus::snapshotCount, "4" },
        { "parameter tree tag in other case",
          edited ([] (juce::XmlElement& x) { x.getChildByName ("PARAMETERS")->setTagName ("Parameters"); }),
          qlx::StateStatus::parameterTreeMissing },
        { "snapshot of another type",
          edited ([] (juce::XmlElement& x) { snapshotElement (x, 4)->setTagName ("SnapshotE"); }),
          qlx::StateStatus::snapshotCount, "4" },
        // recurse on without limit.
        { "entity declared in a document type",
          textWith ("<!DOCTYPE QuorlaxDovrane [<!ENTITY a \"&a;&a;\">]>\n", "<Note text=\"&a;\"/>"),
          qlx::StateStatus::unsafeShape },
        { "malformed UTF-8 in an ignored child", bytesWith ("<Notes text=\"W\xc3\x28rm\"/>"),
          qlx::StateStatus::malformedUtf8 },
        { "overlong form in an ignored child", bytesWith ("<Notes text=\"W\xc1\xa1rm\"/>"),
          qlx::StateStatus::malformedUtf8 },
        { "surrogate in an ignored child", bytesWith ("<Notes text=\"W\xed\xa0\x80rm\"/>"),
          qlx::StateStatus::malformedUtf8 },
        { "text ending inside a UTF-8 sequence", blockOfBytes (donorXml->toString().toStdString() + "\xf0"),
          qlx::StateStatus::malformedUtf8 },
        { "nesting deeper than any state",
          textWith ({}, juce::String::repeatedString ("<a>", 50000) + juce::String::repeatedString ("</a>", 50000)),
          qlx::StateStatus::unsafeShape },
    };

    // One processor serves all the cases in turn, since each refusal has to leave it as it was.
    for (const auto& c : cases)
    {
        // The written state does not hold the current program, so comparing blocks would miss a
        // change to it; it is set to 1 here and checked on its own below.
        processor.currentProgram = 1;
        processor.presetName = "Before";
        // Saving itself stores the live sound in the active slot. Taking the first block before
        // the attempt means that this has already happened and can't look like an effect of the
        // restore.
        const auto before = stateOf (processor);
        const auto undoDescription = processor.undoManager.getUndoDescription();

        // restoreState is called directly because it reports the reason; setStateInformation
        // returns nothing.
        const auto read = processor.restoreState (c.block.getData(), (int) c.block.getSize());

        EXPECT_EQ (read.status, c.status) << c.name << ": " << qlx::describe (read);
        EXPECT_EQ (read.detail, c.detail) << c.name;
        EXPECT_EQ (read.slot, c.slot) << c.name;
        EXPECT_EQ (stateOf (processor), before) << c.name;
        EXPECT_EQ (processor.undoManager.getUndoDescription(), undoDescription) << c.name;
        EXPECT_EQ (processor.currentProgram, 1) << c.name;
        EXPECT_EQ (processor.presetName, "Before") << c.name;
    }

    // A null pointer with a positive size and a valid pointer with a negative size both count as
    // no data.
    EXPECT_EQ (processor.restoreState (nullptr, 100).status, qlx::StateStatus::noData);
    EXPECT_EQ (processor.restoreState (donorBlock.getData(), -1).status, qlx::StateStatus::noData);
}

// The counterpart of the refusals: small deviations that must still load, each giving the same
// result as the unedited donor state apart from the parameter that was edited.
TEST_F (StateFixture, AcceptedVariantsOfAState)
{
    DovraneProcessor donor;
    makeDistinct (donor, 0.53f, 3, true, 150.0f, -12.5f);
    const auto donorLive = values (donor);
    const auto donorBlock = stateOf (donor);
    const auto donorXml = juce::AudioProcessor::getXmlFromBinary (donorBlock.getData(), (int) donorBlock.getSize());
    ASSERT_NE (donorXml, nullptr);

    using Edit = std::function<void (juce::XmlElement&)>;
    struct Case
    {
        const char* name;
        Edit edit;
    };
    const Case cases[] = {
        { "prototype voicing", [] (juce::XmlElement& x) { x.setAttribute ("voicing", "prototype_v1"); } },
        { "choice value within 1e-5 of a step",
          [] (juce::XmlElement& x) { parameterElement (x, "monitor.mode")->setAttribute ("value", "1.000001"); } },
        { "numbers with spaces and exponents",
          [] (juce::XmlElement& x)
          {
              // 1.5e2 is 150 and 3.0 is slot 3, the donor's own values written differently, so the
              // checks below hold for this case as well.
              x.setAttribute ("zoom", " 1.5e2 ");
              x.setAttribute ("snapshot", "3.0");
          } },
        { "other children are ignored",
          [] (juce::XmlElement& x) { x.addChildElement (new juce::XmlElement ("Notes")); } },
    };

    for (const auto& c : cases)
    {
        // A new instance for each case starts on slot 0, so slot 3 and zoom 150 can only come from
        // the state just read.
        DovraneProcessor restored;
        juce::XmlElement copy (*donorXml);
        c.edit (copy);
        const auto block = blockOf (copy);
        const auto read = restored.restoreState (block.getData(), (int) block.getSize());
        EXPECT_EQ (read.status, qlx::StateStatus::ok) << c.name << ": " << qlx::describe (read);

        EXPECT_EQ (restored.activeSnapshot, 3) << c.name;
        EXPECT_EQ (restored.zoom.load(), 150.0f) << c.name;
        EXPECT_TRUE (restored.twinVuOpen.load()) << c.name;
        const auto restoredValues = values (restored);
        for (std::size_t i = 0; i < restoredValues.size(); ++i)
        {
            // One case rewrites monitor.mode to 1.000001, which need not be the donor's value, so
            // this parameter is left out for all of them.
            if (std::strcmp (qlx::kParameterIds[i], "monitor.mode") != 0)
            {
                EXPECT_NEAR (restoredValues[i], donorLive[i], 1e-6f) << c.name << ": " << qlx::kParameterIds[i];
            }
        }
        // Slot 0 is not the donor's active slot, so it went through the state exactly as stored
        // and is compared without a tolerance.
        expectSameTree (restored.snapshots[0], donor.snapshots[0], c.name);
    }
}

struct SnapshotFixture : ::testing::Test
{
    DovraneProcessor processor;
    juce::ValueTree soundA, soundB, soundEdit;

    void SetUp() override
    {
        // soundOf puts the parameters back each time, so the three trees are made without changing
        // the live sound.
        soundA = soundOf (processor, 0.2f);
        soundB = soundOf (processor, 0.6f);
        soundEdit = soundOf (processor, 0.9f);
        setSound (processor, 0.4f, false);
        // The order matters: B goes live and is copied into slot 1, then A goes live on slot 0,
        // which stays active. A is not copied to slot 0, so the tests can see that leaving the
        // slot stores it.
        processor.applyTonalTree (soundB);
        processor.copySnapshotTo (1);
        processor.applyTonalTree (soundA);
        // The set-up may leave undo steps and an armed fade behind. Clearing both lets a test tie
        // what it finds to its own action.
        processor.undoManager.clearUndoHistory();
        processor.renderer().fadeArmed = false;
    }

    void expectLiveSound (const juce::ValueTree& sound, const std::string& context)
    {
        expectSameTree (processor.tonalTree(), sound, context, 1e-6f);
    }
};

TEST_F (SnapshotFixture, CompareIsOneUndoableStepThatOnlyChangesTheSound)
{
    processor.selectSnapshot (0);
    EXPECT_FALSE (processor.undoManager.canUndo()) << "selecting the active slot records nothing";
    EXPECT_FALSE (processor.renderer().fadeArmed.load());

    // Holds all parameters, but only those that are not tonal are compared after the switch; they
    // must not move at all, hence the exact comparison.
    const auto others = values (processor);
    processor.selectSnapshot (1);
    EXPECT_EQ (processor.activeSnapshot, 1);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Compare");
    EXPECT_TRUE (processor.renderer().fadeArmed.load());
    expectLiveSound (soundB, "after the switch");
    // Nothing had copied sound A into slot 0 before, so the switch itself must store the live
    // sound in the slot it leaves.
    expectSameTree (processor.snapshots[0], soundA, "the slot left keeps the sound that was live", 1e-6f);
    for (std::size_t i = 0; i < others.size(); ++i)
    {
        if (! isTonal (qlx::kParameterIds[i]))
        {
            EXPECT_EQ (values (processor)[i], others[i]) << qlx::kParameterIds[i];
        }
    }

    processor.applyTonalTree (soundEdit); // an edit on B, never stored into B
    processor.renderer().fadeArmed = false;
    // The undo goes back to slot 0 and its sound in one step. The edit made on B is dropped, not
    // saved, so slot 1 still holds B exactly.
    ASSERT_TRUE (processor.undoManager.undo());
    EXPECT_EQ (processor.activeSnapshot, 0);
    EXPECT_TRUE (processor.renderer().fadeArmed.load());
    expectLiveSound (soundA, "after undo");
    expectSameTree (processor.snapshots[0], soundA, "slot A after undo", 1e-6f);
    expectSameTree (processor.snapshots[1], soundB, "undo does not store the edit into B");

    processor.renderer().fadeArmed = false;
    // The redo applies the sound B had at the switch, not the edit that was live when undo was
    // called.
    ASSERT_TRUE (processor.undoManager.redo());
    EXPECT_EQ (processor.activeSnapshot, 1);
    EXPECT_TRUE (processor.renderer().fadeArmed.load());
    expectLiveSound (soundB, "redo brings back the copy taken at the switch");
    expectSameTree (processor.snapshots[0], soundA, "slot A after redo", 1e-6f);

    // 17 lies beyond the last index, so the last slot, 4, is selected and nothing is refused.
    processor.selectSnapshot (17);
    EXPECT_EQ (processor.activeSnapshot, 4) << "slots are clamped";
}

TEST_F (SnapshotFixture, CopiesStoreTheLiveSound)
{
    // Starting on the last slot makes copyToNew wrap: the slot after 4 is 0. Both the slot it
    // leaves and the slot it enters end up with the live sound.
    processor.selectSnapshot (4);
    processor.applyTonalTree (soundEdit);
    processor.undoManager.clearUndoHistory();

    EXPECT_EQ (processor.copyToNew(), 0) << "from E the next slot is A";
    EXPECT_EQ (processor.activeSnapshot, 0);
    expectLiveSound (soundEdit, "copyToNew keeps the sound");
    expectSameTree (processor.snapshots[4], soundEdit, "slot E", 1e-6f);
    expectSameTree (processor.snapshots[0], soundEdit, "slot A", 1e-6f);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Compare");

    processor.undoManager.clearUndoHistory();
    processor.applyTonalTree (soundB);
    // A juce::ValueTree handle shares its data when copied. Without createCopy this would be the
    // slot itself, and the check that other slots are untouched would compare it with itself.
    const auto slotD = processor.snapshots[3].createCopy();
    processor.copySnapshotTo (0);
    expectSameTree (processor.snapshots[0], soundB, "onto the active slot", 1e-6f);
    expectSameTree (processor.snapshots[3], slotD, "other slots untouched");
    // Copying to another slot overwrites that slot but does not select it, and neither copy leaves
    // anything to undo.
    processor.copySnapshotTo (3);
    expectSameTree (processor.snapshots[3], soundB, "onto another slot", 1e-6f);
    EXPECT_EQ (processor.activeSnapshot, 0);
    EXPECT_FALSE (processor.undoManager.canUndo());

    // Changing the live sound afterwards must leave slot 3 alone, which would fail if the copies
    // shared one tree.
    processor.applyTonalTree (soundA);
    expectSameTree (processor.snapshots[3], soundB, "the copy is not shared with the active slot", 1e-6f);
}

TEST_F (SnapshotFixture, AtConstructionEverySlotHoldsTheDefaultSound)
{
    DovraneProcessor fresh;
    EXPECT_EQ (fresh.activeSnapshot, 0);
    for (const auto& slot : fresh.snapshots)
        expectSameTree (slot, fresh.tonalTree(), "fresh slot", 1e-6f);
    // The == of juce::ValueTree asks whether two handles refer to the same data, not whether their
    // contents match. The slots hold equal sounds, so false here means that editing one can't
    // change the next.
    EXPECT_FALSE (fresh.snapshots[0] == fresh.snapshots[1]) << "five separate trees";
}

// Builds the text of a preset that carries only the listed parameters; the others are not marked
// as present. The values are plain ones and are not checked here, so a test can write out-of-range
// values too. The ids must be known, as the index is used unchecked.
juce::String presetWith (std::initializer_list<std::pair<const char*, double>> values)
{
    qlx::PresetDocument document;
    for (const auto& [id, value] : values)
    {
        document.present[(std::size_t) qlx::parameterIndex (id)] = true;
        document.values[(std::size_t) qlx::parameterIndex (id)] = value;
    }
    return qlx::writePreset (document);
}

struct PresetImportFixture : ::testing::Test
{
    DovraneProcessor processor;

    void SetUp() override
    {
        // Slot 2 is active and the parameters are away from their defaults, so the tests can tell
        // an imported value from one that was simply left alone.
        makeDistinct (processor, 0.31f, 2, true, 75.0f, -20.0f);
        processor.undoManager.clearUndoHistory();
        processor.renderer().fadeArmed = false;
    }

    float plain (const char* id) { return processor.value (id); }
};

TEST_F (PresetImportFixture, ExportThenImportReproducesEveryParameter)
{
    const auto text = processor.exportPreset ("", "");
    const auto read = qlx::readPreset (text);
    ASSERT_EQ (read.status, qlx::PresetStatus::ok);
    EXPECT_EQ (read.document.name, "") << "name and group are passed through, also when empty";
    // An export carries the whole parameter set, not just the tonal part that a slot holds.
    for (bool present : read.document.present)
        EXPECT_TRUE (present);

    const auto live = values (processor);
    // The receiver is untouched before the import, so matching values must come from the text. It
    // also stays on slot 0 although the exporter was on slot 2: a preset carries no slot.
    DovraneProcessor other;
    ASSERT_TRUE (other.importPreset (text, false));
    expectValues (other, live, "imported");
    EXPECT_TRUE (other.renderer().fadeArmed.load());
    EXPECT_EQ (other.presetName, "Initial") << "the caller names the preset";
    EXPECT_EQ (other.activeSnapshot, 0);

    EXPECT_EQ (qlx::readPreset (processor.exportPreset ("Lift", "Vocals")).document.group, "Vocals");
}

TEST_F (PresetImportFixture, MissingTiltIsZeroAndGainMatchResetFollowsTheFlag)
{
    const auto before = values (processor);
    ASSERT_TRUE (
        processor.importPreset (presetWith ({ { "low.freq_hz", 100.0 }, { "gain_match.correction_db", 3.0 } }), false));
    EXPECT_FLOAT_EQ (plain ("low.freq_hz"), 100.0f);
    EXPECT_FLOAT_EQ (plain ("gain_match.correction_db"), 3.0f);
    EXPECT_EQ (plain ("curve.tilt"), 0.0f) << "a preset without tilt was made without one";
    // Two of the three parameters left out below came with the preset, and the third, the tilt, is
    // set to 0 when missing. The rest must be equal to the bit, so an import may not even rewrite
    // them with rounding.
    const auto after = values (processor);
    for (std::size_t i = 0; i < after.size(); ++i)
    {
        const std::string id = qlx::kParameterIds[i];
        if (id != "low.freq_hz" && id != "gain_match.correction_db" && id != "curve.tilt")
        {
            EXPECT_EQ (after[i], before[i]) << "missing parameters are left alone: " << id;
        }
    }

    // The same correction as before, now with the flag set, ends at 0 dB instead of 3. The tilt is
    // present this time and is taken as written.
    ASSERT_TRUE (
        processor.importPreset (presetWith ({ { "gain_match.correction_db", 3.0 }, { "curve.tilt", -2.5 } }), true));
    EXPECT_EQ (plain ("gain_match.correction_db"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("curve.tilt"), -2.5f);
}

TEST_F (PresetImportFixture, RefusedPresetsChangeNothing)
{
    const auto valid = presetWith ({ { "input.gain_db", 2.0 } });
    // The check that refuses each text: the reader's, or the import's range check.
    struct Case
    {
        const char* name;
        juce::String text;
        qlx::PresetStatus status;
    };
    // The replacements depend on how writePreset formats its text, for example 2.0 with its
    // decimal. If a pattern stopped matching, the text would remain valid, the import would
    // succeed and the case would fail, so a change of format can't go unnoticed.
    const Case cases[] = {
        { "empty", "", qlx::PresetStatus::empty },
        { "one space", " ", qlx::PresetStatus::malformed },
        { "over the size limit", valid.replace ("{", "{" + juce::String::repeatedString (" ", 262144)),
          qlx::PresetStatus::tooLarge },
        { "array", "[" + valid + "]", qlx::PresetStatus::malformed },
        { "missing product", valid.replace (R"("product": "com.quorlax.dovrane", )", ""),
          qlx::PresetStatus::otherProduct },
        { "schema 2", valid.replace (R"("schema": "1")", R"("schema": "2")"), qlx::PresetStatus::incompatible },
        { "string value", valid.replace ("2.0", "\"2.0\""), qlx::PresetStatus::malformed },
        { "null value", valid.replace ("2.0", "null"), qlx::PresetStatus::malformed },
        { "infinite value", valid.replace ("2.0", "1e999"), qlx::PresetStatus::nonFinite },
        { "value below its range", presetWith ({ { "input.gain_db", 2.0 }, { "low.freq_hz", 10.0 } }),
          qlx::PresetStatus::outOfRange },
        { "value below a range starting at 0", presetWith ({ { "low.amount", -0.000001 } }),
          qlx::PresetStatus::outOfRange },
        { "choice off its steps", presetWith ({ { "monitor.mode", 1.5 } }), qlx::PresetStatus::outOfRange },
        { "beyond any 32-bit float", presetWith ({ { "output.gain_db", 1e300 } }), qlx::PresetStatus::outOfRange },
    };

    setPlain (processor, "input.gain_db", -7.0f);
    // Moves the pending parameter change into the tree first, so it does not end up in the "Edit"
    // step begun next.
    processor.parameters.copyState();
    processor.undoManager.beginNewTransaction ("Edit");
    // Writes the tree directly, with the undo manager, so that "Edit" holds a real action at once
    // and doesn't wait for a flush. A refused import that began a step of its own would replace
    // this description.
    processor.parameters.state.getChildWithProperty ("id", "output.gain_db")
        .setProperty ("value", 1.0f, &processor.undoManager);

    for (const auto& c : cases)
    {
        const auto before = stateOf (processor);
        processor.renderer().fadeArmed = false;
        EXPECT_FALSE (processor.importPreset (c.text, false)) << c.name;
        const auto read = qlx::readPreset (c.text);
        // The text overload only says yes or no, so the reason is found in two stages: the
        // reader's status if it refuses the text, otherwise that of the overload taking a
        // document, which checks the ranges. The state compared below has thus survived both
        // attempts.
        const auto status =
            read.status == qlx::PresetStatus::ok ? processor.importPreset (read.document, false) : read.status;
        EXPECT_EQ (status, c.status) << c.name << ": " << qlx::describe (status);
        EXPECT_EQ (stateOf (processor), before) << c.name;
        EXPECT_FALSE (processor.renderer().fadeArmed.load()) << c.name;
        EXPECT_EQ (processor.undoManager.getUndoDescription(), "Edit") << c.name;
    }
}

TEST_F (PresetImportFixture, OneUndoAfterAnImportRestoresEveryValueItChanged)
{
    DovraneProcessor source;
    makeDistinct (source, 0.77f, 0, false, 100.0f, -18.0f);
    const auto text = source.exportPreset ("Other", "User");
    const auto imported = values (source);

    // The undo has to bring back -7 dB and not the older value still in the tree, so the import
    // must record this pending change before it writes its own values.
    setPlain (processor, "input.gain_db", -7.0f); // not yet in the parameter tree
    const auto before = values (processor);

    ASSERT_TRUE (processor.importPreset (text, false));
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Load Preset");
    expectValues (processor, imported, "after the import");

    // A single undo must cover the whole parameter set, tonal or not, because the import counts as
    // one step named "Load Preset".
    ASSERT_TRUE (processor.undoManager.undo());
    expectValues (processor, before, "after one undo");

    ASSERT_TRUE (processor.undoManager.redo());
    expectValues (processor, imported, "after redo");
}

TEST (PresetNames, EmptyNameIsUntitled)
{
    DovraneProcessor processor;
    // A real name is set first, so "Untitled" below must come from the call with the empty name.
    processor.rememberPreset ("Bass Lift");
    EXPECT_EQ (processor.presetName, "Bass Lift");
    processor.rememberPreset ("");
    EXPECT_EQ (processor.presetName, "Untitled");
}
} // namespace
