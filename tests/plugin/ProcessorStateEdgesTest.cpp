// The edges of the processor's whole-set operations: every value of the
// "Clean Reference" program, an import that resets a correction the preset
// does not carry, the undo history once the parameter tree has been flushed,
// and the inclusive ends of the stored presentation ranges.
#include "plugin/PluginProcessor.h"
#include "presets/PresetFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using namespace qlx;

namespace
{
void moveEveryParameter (DovraneProcessor& processor, float seed)
{
    for (std::size_t i = 0; i < qlx::kParameterIds.size(); ++i)
        processor.parameters.getParameter (qlx::kParameterIds[i])
            ->setValueNotifyingHost (std::fmod (seed + 0.137f * (float) i, 1.0f));
}

bool near (float actual, double expected)
{
    return std::abs ((double) actual - expected) <= 1e-5 * (1.0 + std::abs (expected));
}

juce::MemoryBlock stateOf (DovraneProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The defaults of all 47 parameters as plain values, written out from the
// parameter table by hand, with the settings that "Clean Reference" changes.
TEST (CleanReference, SetsEveryParameterToItsDefaultThenTheCleanValues)
{
    const std::map<std::string, double> expected{
        { "global.bypass", 0 },
        { "input.gain_db", 0 },
        { "input.transformer_pct", 0 },
        { "low.amount", 0 },
        { "low.boost", 1 },
        { "low.freq_hz", 58 },
        { "low.bandwidth", 0.71 },
        { "low.ms_pct", 0 },
        { "low.offset_oct", 0 },
        { "contour.amount", 0 },
        { "contour.freq_hz", 1200 },
        { "contour.bandwidth", 0.61 },
        { "contour.ms_pct", 0 },
        { "contour.offset_oct", 0 },
        { "mid.amount", 0 },
        { "mid.boost", 1 },
        { "mid.freq_hz", 640 },
        { "mid.bandwidth", 0.5 },
        { "mid.ms_pct", 0 },
        { "mid.offset_oct", 0 },
        { "high.amount", 0 },
        { "high.boost", 1 },
        { "high.freq_hz", 15000 },
        { "high.bandwidth", 0.71 },
        { "high.ms_pct", 0 },
        { "high.offset_oct", 0 },
        { "hpf.position", 0 },
        { "hpf.steep", 0 },
        { "lpf.position", 1 },
        { "lpf.steep", 0 },
        { "drive.amount_pct", 0 }, // default 25
        { "drive.focus_pct", 0 },  // default 50
        { "output.gain_db", 0 },
        { "variation.channel", 1 },
        { "variation.amount_pct", 0 }, // default 100
        { "variation.mode", 0 },
        { "stereo.mono_position", 0 },
        { "stereo.width_pct", 0 },
        { "monitor.mode", 0 },
        { "meter.vu_source", 1 },
        { "gain_match.correction_db", 0 },
        { "gain_match.mode", 0 },
        { "quality.factor", 1 }, // "1x"; default "Auto"
        { "quality.filter", 0 },
        { "quality.offline_factor", 0 },
        { "quality.offline_filter", 0 },
        { "curve.tilt", 0 },
    };
    ASSERT_EQ (expected.size(), qlx::kParameterIds.size());

    DovraneProcessor processor;
    moveEveryParameter (processor, 0.29f);
    processor.setCurrentProgram (1);

    for (const auto* id : qlx::kParameterIds)
    {
        ASSERT_EQ (expected.count (id), 1u) << id;
        EXPECT_TRUE (near (processor.value (id), expected.at (id)))
            << id << " is " << processor.value (id) << ", not " << expected.at (id);
    }
}

// The reset flag turns a correction the preset carries into 0 dB; a preset
// without one leaves the live correction alone, like every other missing value.
TEST (PresetImport, ResetFlagLeavesACorrectionThePresetDoesNotCarry)
{
    DovraneProcessor processor;
    auto* correction = processor.parameters.getParameter ("gain_match.correction_db");
    correction->setValueNotifyingHost (correction->convertTo0to1 (4.5f));

    qlx::PresetDocument document;
    const auto lowAmount = (std::size_t) qlx::parameterIndex ("low.amount");
    document.present[lowAmount] = true;
    document.values[lowAmount] = 0.25;
    ASSERT_TRUE (processor.importPreset (qlx::writePreset (document), true));

    EXPECT_TRUE (near (processor.value ("low.amount"), 0.25));
    EXPECT_TRUE (near (processor.value ("gain_match.correction_db"), 4.5))
        << processor.value ("gain_match.correction_db");
}

// The framework writes changed parameter values into its tree, with undo
// records, when it is flushed (a timer does it, and so does copyState). A
// snapshot switch writes the tree itself first, so a later flush finds
// nothing to record: the switch stays one step, and undo keeps its redo.
TEST (SnapshotUndo, FlushingTheTreeAfterASwitchRecordsNothing)
{
    DovraneProcessor processor;
    moveEveryParameter (processor, 0.41f);
    processor.copySnapshotTo (1);
    moveEveryParameter (processor, 0.83f);
    processor.parameters.copyState();
    processor.undoManager.clearUndoHistory();

    processor.selectSnapshot (1);
    processor.parameters.copyState();
    EXPECT_EQ (processor.undoManager.getNumActionsInCurrentTransaction(), 1);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Compare");

    ASSERT_TRUE (processor.undoManager.undo());
    processor.parameters.copyState();
    EXPECT_FALSE (processor.undoManager.canUndo()) << "the undo left a step of its own";
    EXPECT_TRUE (processor.undoManager.canRedo()) << "a flush after the undo recorded changes and lost the redo";

    ASSERT_TRUE (processor.undoManager.redo());
    processor.parameters.copyState();
    EXPECT_FALSE (processor.undoManager.canRedo());
    ASSERT_TRUE (processor.undoManager.undo());
    EXPECT_FALSE (processor.undoManager.canUndo()) << "the redo left a step of its own";
}

// Every range of the stored state includes its ends.
TEST (StateRanges, EndsOfEveryRangeAreAccepted)
{
    DovraneProcessor donor;
    const auto donorBlock = stateOf (donor);
    const auto donorXml = juce::AudioProcessor::getXmlFromBinary (donorBlock.getData(), (int) donorBlock.getSize());
    ASSERT_NE (donorXml, nullptr);

    const struct
    {
        const char* attribute;
        const char* text;
        double value;
    } cases[] = {
        { "zoom", "25", 25.0 },          { "zoom", "200", 200.0 }, { "vuCalibration", "-24", -24.0 },
        { "vuCalibration", "-6", -6.0 }, { "snapshot", "0", 0.0 }, { "snapshot", "4", 4.0 },
    };
    for (const auto& c : cases)
    {
        juce::XmlElement edited (*donorXml);
        edited.setAttribute ("zoom", "100");
        edited.setAttribute ("vuCalibration", "-18");
        edited.setAttribute ("snapshot", "2");
        edited.setAttribute (c.attribute, c.text);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (edited, block);

        DovraneProcessor restored;
        restored.zoom = 50.0f;
        restored.vuCalibration = -12.0f;
        restored.activeSnapshot = 1;
        const auto read = restored.restoreState (block.getData(), (int) block.getSize());

        const std::string what = std::string (c.attribute) + " " + c.text;
        EXPECT_EQ (read.status, qlx::StateStatus::ok) << what << ": " << qlx::describe (read);
        const double zoom = std::string (c.attribute) == "zoom" ? c.value : 100.0;
        const double calibration = std::string (c.attribute) == "vuCalibration" ? c.value : -18.0;
        const int slot = std::string (c.attribute) == "snapshot" ? (int) c.value : 2;
        EXPECT_EQ (restored.zoom.load(), (float) zoom) << what;
        EXPECT_EQ (restored.vuCalibration.load(), (float) calibration) << what;
        EXPECT_EQ (restored.activeSnapshot, slot) << what;
    }
}

// A position one float off its on/off edge, then the edge itself, reached by
// each way a whole value arrives: the host, a stored state, a preset. The
// parameter, its text, what the engine runs and what a saved state holds must
// all land on the edge, on every JUCE version (JUCE 8's value tree state
// drops changes smaller than a float's relative epsilon).
TEST (PositionEdges, OneFloatOffTheEdgeThenTheEdgeLandsEverywhere)
{
    struct Edge
    {
        const char* id;
        float edge;
        float off;
        bool (*engaged) (double);
    };
    const Edge edges[] = {
        { "hpf.position", 0.02f, 0.0f, highPassEngaged },
        { "lpf.position", 0.98f, 1.0f, lowPassEngaged },
        { "stereo.mono_position", 0.02f, 0.0f, monoBelowEngaged },
    };
    auto enginePosition = [] (DovraneProcessor& processor, const char* id)
    {
        const auto c = processor.controls();
        const std::string which (id);
        return which == "hpf.position" ? c.hpfPosition : which == "lpf.position" ? c.lpfPosition : c.monoPosition;
    };
    auto setPlain = [] (DovraneProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    enum class Way
    {
        host,
        state,
        preset
    };
    for (const auto& e : edges)
        for (const auto way : { Way::host, Way::state, Way::preset })
        {
            const std::string context = std::string (e.id) + (way == Way::host    ? " by the host"
                                                              : way == Way::state ? " by a state"
                                                                                  : " by a preset");
            DovraneProcessor donor;
            setPlain (donor, e.id, e.edge);
            const auto donorState = stateOf (donor);
            qlx::PresetDocument document;
            document.present[(std::size_t) qlx::parameterIndex (e.id)] = true;
            document.values[(std::size_t) qlx::parameterIndex (e.id)] = e.edge;

            DovraneProcessor processor;
            setPlain (processor, e.id, std::nextafter (e.edge, e.off));
            ASSERT_FALSE (e.engaged (enginePosition (processor, e.id))) << context;
            if (way == Way::host)
                setPlain (processor, e.id, e.edge);
            else if (way == Way::state)
                processor.setStateInformation (donorState.getData(), (int) donorState.getSize());
            else
                ASSERT_TRUE (processor.importPreset (qlx::writePreset (document), false)) << context;

            auto* parameter = processor.parameters.getParameter (e.id);
            EXPECT_EQ (parameter->convertFrom0to1 (parameter->getValue()), e.edge) << context;
            EXPECT_NE (parameter->getCurrentValueAsText(), "OFF") << context;
            EXPECT_TRUE (e.engaged (enginePosition (processor, e.id))) << context;

            DovraneProcessor reopened;
            const auto saved = stateOf (processor);
            reopened.setStateInformation (saved.getData(), (int) saved.getSize());
            EXPECT_TRUE (e.engaged (enginePosition (reopened, e.id))) << context << ", saved and reopened";

            // And back: a state or preset one float off the edge turns it off
            // again, wherever the framework's own copy of the value stands.
            DovraneProcessor offDonor;
            setPlain (offDonor, e.id, std::nextafter (e.edge, e.off));
            if (way == Way::preset)
            {
                document.values[(std::size_t) qlx::parameterIndex (e.id)] = std::nextafter (e.edge, e.off);
                ASSERT_TRUE (processor.importPreset (qlx::writePreset (document), false)) << context;
            }
            else
            {
                const auto offState = stateOf (offDonor);
                processor.setStateInformation (offState.getData(), (int) offState.getSize());
            }
            EXPECT_EQ (parameter->getCurrentValueAsText(), "OFF") << context << ", then back off";
            EXPECT_FALSE (e.engaged (enginePosition (processor, e.id))) << context << ", then back off";
        }
}
} // namespace
