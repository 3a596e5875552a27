// Every knob, slider and key of the live editor, found by walking its
// component tree with every panel open, checked against its parameter both
// ways: moving the control moves the parameter inside one host gesture, and a
// host change of the parameter moves the control.
#include "ControlDriving.h"
#include "EditorFixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace
{
using editortest::EditorFixture;
using editortest::HostGestureLog;

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

// The slider controls by accessible name, with their parameters.
std::map<juce::String, juce::String> sliderTable()
{
    std::map<juce::String, juce::String> table{
        { "VARIATION", "variation.amount_pct" },
        { "MONO", "stereo.mono_position" },
        { "WIDTH", "stereo.width_pct" },
        { "TILT LEVEL", "curve.tilt" },
        { "INPUT", "input.gain_db" },
        { "XFORMER", "input.transformer_pct" },
        { "HPF", "hpf.position" },
        { "DRIVE", "drive.amount_pct" },
        { "FOCUS", "drive.focus_pct" },
        { "OUTPUT", "output.gain_db" },
        { "LPF", "lpf.position" },
        { "CORRECTION", "gain_match.correction_db" },
    };
    const std::pair<const char*, const char*> bands[] = {
        { "LOW", "low." }, { "CONTOUR", "contour." }, { "MID", "mid." }, { "HIGH", "high." }
    };
    const std::pair<const char*, const char*> controls[] = { { " GAIN", "amount" },
                                                             { " FREQ", "freq_hz" },
                                                             { " BANDWIDTH", "bandwidth" },
                                                             { " MID/SIDE", "ms_pct" },
                                                             { " OFFSET", "offset_oct" } };
    for (const auto& [title, prefix] : bands)
        for (const auto& [name, suffix] : controls)
            table[juce::String (title) + name] = juce::String (prefix) + suffix;
    return table;
}

// A key that sets a parameter: the plain value before the click and the one
// after it (kNone: any other value), and the plain values at which the key
// shows lit and unlit (kNone: a momentary key with no state to show).
struct KeyCase
{
    const char* id;
    float from;
    float to;
    float litAt;
    float darkAt;
};

std::map<juce::String, KeyCase> keyTable()
{
    std::map<juce::String, KeyCase> table{
        { "POWER", { "global.bypass", 0.0f, 1.0f, 0.0f, 1.0f } },
        { "AUTO GAIN ON", { "gain_match.correction_db", 3.0f, 0.0f, 3.0f, 0.0f } },
        { "SOLO M", { "monitor.mode", 0.0f, 1.0f, 1.0f, 2.0f } },
        { "SOLO S", { "monitor.mode", 0.0f, 2.0f, 2.0f, 3.0f } },
        { "DELTA", { "monitor.mode", 0.0f, 3.0f, 3.0f, 1.0f } },
        { "TILT", { "curve.tilt", 0.0f, 3.0f, -3.0f, 0.0f } },
        { "VARIATION PREVIOUS", { "variation.channel", 7.0f, 6.0f, kNone, kNone } },
        { "VARIATION NEXT", { "variation.channel", 7.0f, 8.0f, kNone, kNone } },
        { "RANDOM", { "variation.channel", 7.0f, kNone, kNone, kNone } },
        { "HPF SMOOTH", { "hpf.steep", 1.0f, 0.0f, 0.0f, 1.0f } },
        { "HPF STEEP", { "hpf.steep", 0.0f, 1.0f, 1.0f, 0.0f } },
        { "LPF SMOOTH", { "lpf.steep", 1.0f, 0.0f, 0.0f, 1.0f } },
        { "LPF STEEP", { "lpf.steep", 0.0f, 1.0f, 1.0f, 0.0f } },
        { "TWIN VU INPUT", { "meter.vu_source", 1.0f, 0.0f, 0.0f, 1.0f } },
        { "TWIN VU OUTPUT", { "meter.vu_source", 0.0f, 1.0f, 1.0f, 0.0f } },
        { "INTEGRATED", { "gain_match.mode", 1.0f, 0.0f, 0.0f, 1.0f } },
        { "SHORT-TERM", { "gain_match.mode", 0.0f, 1.0f, 1.0f, 2.0f } },
        { "MOMENTARY", { "gain_match.mode", 0.0f, 2.0f, 2.0f, 0.0f } },
        { "MATCH INPUT GAIN", { "gain_match.correction_db", 0.0f, kNone, kNone, kNone } },
    };
    // The band keys' parameter follows from the band's name (bandKeyParameter).
    for (const char* band : { "LOW", "MID", "HIGH" })
    {
        table[juce::String (band) + " BOOST"] = { nullptr, 0.0f, 1.0f, 1.0f, 0.0f };
        table[juce::String (band) + " CUT"] = { nullptr, 1.0f, 0.0f, 0.0f, 1.0f };
    }
    return table;
}

// The ids of the band keys, which the table above cannot hold as literals.
juce::String bandKeyParameter (const juce::String& name)
{
    return name.upToFirstOccurrenceOf (" ", false, false).toLowerCase() + ".boost";
}

// Keys that act on no parameter: menus, panels, views, snapshots, undo and
// the VU reference, which the processor keeps outside its parameters.
const juce::StringArray kKeysWithoutParameter{
    "UNDO",      "REDO",      "PRESET",    "AUTO GAIN",           "QUALITY",          "SCALE",   "SETTINGS",
    "COMPARE A", "COMPARE B", "COMPARE C", "COMPARE D",           "COMPARE E",        "TWIN VU", "EQ",
    "SPECTRUM",  "FOLD",      "LOUDNESS",  "VU CALIBRATION DOWN", "VU CALIBRATION UP"
};

class ControlWalk : public EditorFixture
{
protected:
    void SetUp() override
    {
        qlx::GesturePrefs::current() = qlx::GesturePrefs();
        // Every panel open: the display with the Twin VU over it, and the
        // gain-match panel as its key opens it.
        processor.displayOpen.exchange (true);
        processor.twinVuOpen.exchange (true);
        processor.setRateAndBufferSizeDetails (kRate, kBlock);
        processor.prepareToPlay (kRate, kBlock);
        openEditor();
        click ("AUTO GAIN");
        session->tick();
        log = std::make_unique<HostGestureLog> (processor);
    }

    void TearDown() override
    {
        log.reset();
        EditorFixture::TearDown();
        processor.releaseResources();
    }

    // Every slider and key in the editor, shown or not; the buttons of
    // scroll bars belong to their viewports.
    std::vector<juce::Component*> controls()
    {
        std::vector<juce::Component*> found;
        driving::forEachComponent (editor(),
                                   [&] (juce::Component& c)
                                   {
                                       const bool scrollButton =
                                           dynamic_cast<juce::ScrollBar*> (c.getParentComponent()) != nullptr;
                                       if (dynamic_cast<juce::Slider*> (&c) != nullptr ||
                                           (dynamic_cast<juce::Button*> (&c) != nullptr && ! scrollButton))
                                           found.push_back (&c);
                                   });
        return found;
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.parameters.getParameter (id); }

    // The plain value of a normalised position, as a host would set it.
    void hostSetsNormalised (const juce::String& id, float normalised)
    {
        parameter (id).setValueNotifyingHost (normalised);
        session->tick();
    }

    // A 1 kHz sine with the output 6 dB up, long enough for every loudness
    // measurement, so that MATCH INPUT GAIN has a correction to set. The walk
    // may have left the power off or a solo on, and the capture measures only
    // the processed sound heard.
    void playLouderOutput()
    {
        setPlain ("global.bypass", 0.0f);
        setPlain ("monitor.mode", 0.0f);
        setPlain ("output.gain_db", 6.0f);
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        for (int block = 0; block < (int) (4.0 * kRate) / kBlock; ++block)
        {
            for (int i = 0; i < kBlock; ++i)
            {
                const auto t = (double) (block * kBlock + i) / kRate;
                const auto sample = (float) (0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t));
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, sample);
            }
            processor.processBlock (buffer, midi);
        }
    }

    void checkSlider (juce::Slider& slider, const juce::String& id);
    void checkKey (juce::Button& key, const juce::String& name, const KeyCase& c);

    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 480;
    std::unique_ptr<HostGestureLog> log;
};

void ControlWalk::checkSlider (juce::Slider& slider, const juce::String& id)
{
    auto& p = parameter (id);
    const auto& range = p.getNormalisableRange();
    const double tolerance = 1.0e-4 * (range.end - range.start);
    EXPECT_DOUBLE_EQ (slider.getMinimum(), range.start) << "the slider spans its parameter";
    EXPECT_DOUBLE_EQ (slider.getMaximum(), range.end) << "the slider spans its parameter";

    hostSetsNormalised (id, 0.5f);
    const float middle = plain (id.toRawUTF8());
    EXPECT_NEAR (slider.getValue(), middle, tolerance) << "a host change moves the control";

    // Up and to the right: both a rotary knob and a linear slider go up.
    log->clear();
    driving::drag (slider, 30.0f, -30.0f);
    EXPECT_GT (std::abs (plain (id.toRawUTF8()) - middle), 100.0 * tolerance) << "a drag moves the parameter";
    EXPECT_NEAR (slider.getValue(), plain (id.toRawUTF8()), tolerance) << "to where the control shows it";
    EXPECT_TRUE (log->isOneGestureOn (indexOf (id.toRawUTF8())));

    hostSetsNormalised (id, 0.2f);
    EXPECT_NEAR (slider.getValue(), plain (id.toRawUTF8()), tolerance) << "a host change moves the control";
    EXPECT_NEAR (slider.valueToProportionOfLength (slider.getValue()), 0.2, 1.0e-3);
}

void ControlWalk::checkKey (juce::Button& key, const juce::String& name, const KeyCase& c)
{
    const auto id = c.id != nullptr ? juce::String (c.id) : bandKeyParameter (name);
    if (name == "MATCH INPUT GAIN")
        playLouderOutput();
    setPlain (id.toRawUTF8(), c.from);
    session->tick();
    log->clear();
    driving::click (key);
    const float after = plain (id.toRawUTF8());
    if (std::isnan (c.to))
        EXPECT_NE (after, c.from) << "a click moves the parameter";
    else
        EXPECT_FLOAT_EQ (after, c.to) << "a click moves the parameter";
    EXPECT_TRUE (log->isOneGestureOn (indexOf (id.toRawUTF8())));

    if (std::isnan (c.litAt))
        return;
    setPlain (id.toRawUTF8(), c.litAt);
    session->tick();
    EXPECT_TRUE (key.getToggleState()) << "lit by a host change to " << c.litAt;
    setPlain (id.toRawUTF8(), c.darkAt);
    session->tick();
    EXPECT_FALSE (key.getToggleState()) << "unlit by a host change to " << c.darkAt;
}

TEST_F (ControlWalk, EveryControlMovesItsParameterAndFollowsTheHost)
{
    ASSERT_TRUE (parts().gainMatchPanel.isShowing());
    ASSERT_TRUE (parts().twinVuPanel.isShowing());

    const auto sliders = sliderTable();
    const auto keys = keyTable();
    std::map<juce::String, int> visits;
    for (auto* control : controls())
    {
        const auto name = control->getName();
        SCOPED_TRACE (name.toStdString());
        ++visits[name];
        EXPECT_TRUE (control->isShowing()) << "every panel is open, so every control is shown";

        if (auto* slider = dynamic_cast<juce::Slider*> (control))
        {
            const auto row = sliders.find (name);
            if (row == sliders.end())
                ADD_FAILURE() << "a slider the table does not know";
            else
                checkSlider (*slider, row->second);
            continue;
        }
        auto* key = dynamic_cast<juce::Button*> (control);
        if (const auto row = keys.find (name); row != keys.end())
            checkKey (*key, name, row->second);
        else if (! kKeysWithoutParameter.contains (name))
            ADD_FAILURE() << "a key the table does not know";
    }

    // Each row of the tables names exactly one control of the editor.
    for (const auto& [name, id] : sliders)
        EXPECT_EQ (visits[name], 1) << name;
    for (const auto& [name, c] : keys)
        EXPECT_EQ (visits[name], 1) << name;
    for (const auto& name : kKeysWithoutParameter)
        EXPECT_EQ (visits[name], 1) << name;
}
} // namespace
