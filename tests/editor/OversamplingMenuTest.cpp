/*
 * Drives the oversampling menu with simulated mouse input against a real processor, and checks
 * what the menu lists, what it writes to the parameters and what its information rows read back. A
 * click on a choice ends in onChoice, which sets the parameter and refreshes the rows; opening or
 * closing a section ends in onLayoutChange, which counts the call and refreshes them too. A chosen
 * value is not yet a running one: it runs after the processor is prepared again, or after its
 * message tick and a processed block. A test that moves the processor on like this must call
 * refresh() itself before it reads a row.
 */
#include "DesktopInput.h"

#include "editor/menus/OversamplingMenu.h"
#include "engine/Choices.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace
{
// Row height in pixels, by which clicks are aimed: the middle of row 3 is at 28 * 3 + 14 = 98. The
// height checks count in it too, so it has to equal the menu's own row height.
constexpr int kRow = 28;

// The menu on the desktop with the processor behind it, wired the way the
// front panel wires it: a choice is a host gesture on the parameter, and
// every change of layout refreshes the rows from the processor.
class OversamplingMenuTest : public ::testing::Test
{
protected:
    // The processor is prepared before the first refresh because the rows show its rate and the
    // factor it runs. The menu goes on the desktop last, with its callbacks and rows in place.
    void SetUp() override
    {
        prepare (48000.0);
        // Only the width lasts. The height of one row is replaced when the menu sizes itself to
        // its rows.
        menu.setSize (320, kRow);
        menu.onChoice = [this] (const juce::String& id, int choice, bool close)
        {
            // Recorded before the parameter moves, so `choices` keeps the order of the clicks.
            choices.push_back ({ id.toStdString(), choice, close });
            auto* parameter = processor.parameters.getParameter (id);
            parameter->beginChangeGesture();
            // The menu hands over a plain index while the host takes a value from 0 to 1. On an
            // even range of 0 to 5, index 4 becomes 0.8.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) choice));
            parameter->endChangeGesture();
            // Tests read the selected mark straight after a click, so the rows must already show
            // the new value.
            menu.refresh (processor);
        };
        menu.onLayoutChange = [this]
        {
            // Counted here and not in refresh(), so the refresh after a choice does not add to the
            // number.
            ++layoutChanges;
            menu.refresh (processor);
        };
        menu.refresh (processor);
        desktop = std::make_unique<menutest::OnDesktop> (menu);
    }

    // Rate and block size are told to the processor before it prepares, as a host does it. Tests
    // call this again in mid-course to make a choice run; it leaves the menu's rows as they were.
    void prepare (double rate)
    {
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.prepareToPlay (rate, 512);
    }

    // Sets a parameter past the menu: there is no gesture and no entry in `choices`, and the rows
    // keep their old state until the next refresh.
    void setChoice (const char* id, int index)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
    }

    // The row whose text is `text`, as the menu lists it for others to read.
    int rowOf (const juce::String& text) const
    {
        // The first match counts. With "Advanced" open, "Auto", the factors and the filter names
        // occur again in the offline section further down, so a factor's text finds the realtime
        // row. A realtime filter hidden by its closed list would be found in the offline section
        // instead.
        const auto& rows = menu.getRows();
        for (size_t index = 0; index < rows.size(); ++index)
            if (rows[index].text == text)
                return (int) index;
        // Tests also use -1 as the sign that a section is closed.
        return -1;
    }

    // Looks the row up on every call, because opening a section moves the rows below it. The
    // assertion leaves only this helper when the text is missing; the calling test carries on.
    void clickRow (const juce::String& text)
    {
        const int row = rowOf (text);
        ASSERT_GE (row, 0) << "no row " << text;
        desktop->click (menu, { 40, kRow * row + kRow / 2 });
    }

    // The value of an information row, read from the published row list.
    std::string valueOf (const juce::String& label) const
    {
        // Each line of the property is a label, a tab and a value. An empty label finds the first
        // row without a text: the waiting note above "Advanced" if there is one, otherwise the
        // explaining line of the offline section.
        const auto lines = juce::StringArray::fromLines (menu.getProperties()["visibleRows"].toString());
        for (const auto& line : lines)
            if (line.upToFirstOccurrenceOf ("\t", false, false) == label)
                return line.fromFirstOccurrenceOf ("\t", false, false).toStdString();
        // Matches no expected value, so a missing row fails the comparison and is named in its
        // message.
        return "(no row " + label.toStdString() + ")";
    }

    juce::Colour pixelAt (int x, int y)
    {
        // Drawn afresh on each call, so a change of hover or selection is seen. At scale 1 the
        // picture's pixels are the menu's own coordinates.
        return menu.createComponentSnapshot (menu.getLocalBounds(), true, 1.0f).getPixelAt (x, y);
    }

    // One call of onChoice; `close` is the menu's wish to be closed after the click, which the
    // fixture records and does not act on.
    struct Choice
    {
        std::string id;
        int index;
        bool close;

        bool operator== (const Choice& other) const
        {
            return id == other.id && index == other.index && close == other.close;
        }
        // GoogleTest finds this by argument lookup and prints a failed comparison in words.
        friend void PrintTo (const Choice& c, std::ostream* os)
        {
            *os << c.id << " = " << c.index << (c.close ? ", closing" : ", staying open");
        }
    };
    using Choices = std::vector<Choice>;

    // Members are destroyed in reverse order: the desktop wrapper goes before the menu it was
    // given, and the menu before the processor that its callbacks use.
    DovraneProcessor processor;
    qlx::OversamplingMenu menu;
    std::unique_ptr<menutest::OnDesktop> desktop;
    std::vector<Choice> choices;
    int layoutChanges = 0;
};

TEST_F (OversamplingMenuTest, ListsTheFactorsAndTheAdvancedSwitch)
{
    // The tab stands even where a row has no value. The header, six factors and the closed
    // "Advanced" make the eight rows, 224 pixels high.
    const juce::String expected = "OVERSAMPLING\t\nAuto\t\n1x\t\n2x\t\n4x\t\n8x\t\n16x\t\nAdvanced\t\n";
    EXPECT_EQ (menu.getProperties()["visibleRows"].toString(), expected);
    EXPECT_EQ (menu.getHeight(), 8 * kRow);
    EXPECT_EQ (menu.getWidth(), 320);
    EXPECT_TRUE (menu.getRows()[(size_t) rowOf ("Auto")].selected);
}

// What the factor, attenuation and latency rows read after the processor was
// prepared with one choice and the user then clicked another (or nothing).
struct QualityCase
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters and
    // digits.
    const char* name;
    double rate;
    // An index in the order of the menu's rows: 0 is "Auto", 1 is "1x", 3 is "4x".
    int preparedFactor;
    // Counted like the filter rows: 0 is "Minimum Phase", 1 "Linear Smooth", 2 "Linear Standard",
    // 3 "Linear Steep".
    int preparedFilter;
    const char* clickedFactor; // a factor row clicked after preparing, or null
    const char* clickedFilter; // a filter row clicked after preparing, or null
    const char* factorRow;
    // Follows the chosen filter at once, even while the factor row still says "pending".
    const char* attenuationRow;
    const char* sampleRateRow;

    // Lets GoogleTest print a case by its name instead of its raw bytes.
    friend std::ostream& operator<< (std::ostream& out, const QualityCase& c) { return out << c.name; }
};

// SetUp() has already prepared the processor at 48 kHz with the default choices when a case
// begins; the test then prepares it again with the case's own.
class OversamplingQualityTest : public OversamplingMenuTest, public ::testing::WithParamInterface<QualityCase>
{
};

TEST_P (OversamplingQualityTest, InformationRowsFollowWhatRuns)
{
    const auto& c = GetParam();
    // Set before preparing, so these choices already run when the menu is read. The clicks further
    // down are only chosen, which is what makes a row say "pending".
    setChoice ("quality.factor", c.preparedFactor);
    setChoice ("quality.filter", c.preparedFilter);
    prepare (c.rate);
    menu.refresh (processor);

    clickRow ("Advanced");
    if (c.clickedFilter != nullptr)
    {
        // A closed filter list shows just the current filter. Clicking that row opens the list,
        // and only then can another filter be clicked.
        clickRow (qlx::kOversamplingFilterTexts[(size_t) c.preparedFilter].row);
        clickRow (c.clickedFilter);
    }
    // A factor click asks for the menu to close, but the fixture leaves it open, so the rows can
    // still be read.
    if (c.clickedFactor != nullptr)
        clickRow (c.clickedFactor);

    EXPECT_EQ (valueOf ("Sample rate"), c.sampleRateRow);
    EXPECT_EQ (valueOf ("Oversampling factor"), c.factorRow);
    EXPECT_EQ (valueOf ("Attenuation"), c.attenuationRow);
}

// The factor row multiplies the rate by the running factor: 4 * 44.1 gives 176.4 kHz. "Auto" runs
// 4x at 44.1 and 48 kHz and 1x at 192 kHz. At 1x another filter changes nothing that runs, so that
// case expects no "pending".
INSTANTIATE_TEST_SUITE_P (
    Cases, OversamplingQualityTest,
    ::testing::Values (QualityCase{ "AutoAt48k", 48000.0, 0, 0, nullptr, nullptr, "4x  (192.0 kHz)", "IIR half-band",
                                    "48.0 kHz" },
                       QualityCase{ "OneXChosenNotYetPrepared", 48000.0, 0, 0, "1x", nullptr,
                                    "4x  (192.0 kHz)   pending", "IIR half-band", "48.0 kHz" },
                       QualityCase{ "OneXRunning", 48000.0, 1, 0, nullptr, nullptr, "1x  (48.0 kHz)",
                                    "IIR half-band  (inactive at 1x)", "48.0 kHz" },
                       QualityCase{ "OtherFilterWhileOversampling", 48000.0, 3, 1, nullptr, "Linear Steep",
                                    "4x  (192.0 kHz)   pending", "up -120 dB, down -100 dB", "48.0 kHz" },
                       QualityCase{ "OtherFilterAt1xIsNotPending", 48000.0, 1, 1, nullptr, "Linear Standard",
                                    "1x  (48.0 kHz)", "up -90 dB, down -75 dB  (inactive at 1x)", "48.0 kHz" },
                       QualityCase{ "AutoAt44k1", 44100.0, 0, 2, nullptr, nullptr, "4x  (176.4 kHz)",
                                    "up -90 dB, down -75 dB", "44.1 kHz" },
                       QualityCase{ "AutoAbove96kRunsAt1x", 192000.0, 0, 0, nullptr, nullptr, "1x  (192.0 kHz)",
                                    "IIR half-band  (inactive at 1x)", "192.0 kHz" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// "pending" lasts only while the switch is on its way: the processor's own
// tick prepares the new renderer without the host preparing again, and the
// next block takes it. While no audio flows the menu says that the choice
// waits for playback, with its latency already reported.
TEST_F (OversamplingMenuTest, PendingEndsWhenTheProcessorSwitchesByItself)
{
    clickRow ("Advanced");
    clickRow ("1x");
    EXPECT_EQ (valueOf ("Oversampling factor"), "4x  (192.0 kHz)   pending");

    // The row changes in two steps. Before the ticks it names the old factor, 4x, and after them
    // the new one, 1x; "pending" stays until a block has been processed.
    for (int tick = 0; tick < 3; ++tick)
        processor.messageTick();
    menu.refresh (processor);
    EXPECT_EQ (valueOf ("Oversampling factor"), "1x  (48.0 kHz)   pending");
    EXPECT_EQ (valueOf (""), "The new choice waits for playback; the host has its latency");
    EXPECT_LT (rowOf ("Advanced"), rowOf ("FILTER TYPE")) << "the note sits with the factor choices";
    EXPECT_EQ (valueOf ("Latency"), "0 samples  (0.00 ms)");

    // A silent block is enough, since the switch needs the call and not the sound.
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    menu.refresh (processor);
    EXPECT_EQ (valueOf ("Oversampling factor"), "1x  (48.0 kHz)");
    // The note stood directly above "Advanced"; without it the last factor is there again.
    EXPECT_EQ (menu.getRows()[(size_t) rowOf ("Advanced") - 1].text, "16x") << "the note is gone";
}

// During an offline render nothing switches, and the menu says so.
TEST_F (OversamplingMenuTest, AChoiceDuringAnOfflineRenderSaysItWaits)
{
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    juce::MidiBuffer midi;
    // Set after SetUp() prepared the processor for realtime, so the render runs at the realtime
    // quality, 4x.
    processor.setNonRealtime (true);
    processor.processBlock (block, midi);
    clickRow ("8x");
    // A tick and a block, the steps that complete a switch in realtime, must leave the choice
    // waiting here.
    processor.messageTick();
    processor.processBlock (block, midi);
    menu.refresh (processor);
    EXPECT_EQ (valueOf (""), "The new choice waits while the host renders offline");
    // The status names the waiting choice first and then what still runs.
    EXPECT_EQ (processor.qualityStatus(), "8x waits, 4x Min");
}

TEST_F (OversamplingMenuTest, LatencyInSamplesAndMilliseconds)
{
    clickRow ("Advanced");

    // At 1x nothing is delayed: two decimals below 10 ms.
    clickRow ("1x");
    // Preparing again makes the clicked factor the running one, so the latency belongs to it.
    prepare (48000.0);
    menu.refresh (processor);
    EXPECT_EQ (valueOf ("Latency"), "0 samples  (0.00 ms)");

    // Oversampled: the renderer's latency, in milliseconds at the host rate.
    clickRow ("16x");
    clickRow ("Minimum Phase");
    clickRow ("Linear Steep");
    prepare (48000.0);
    menu.refresh (processor);
    // Asked of the processor and not written as a number: the test is about how the row words the
    // latency, whatever the renderer's delay is.
    const int samples = processor.getLatencySamples();
    ASSERT_GT (samples, 0);
    const double ms = samples * 1000.0 / 48000.0;
    char expected[64];
    // The number of decimals changes at 10 ms. At 48 kHz, 479 samples read "9.98 ms" and 480
    // samples read "10.0 ms".
    std::snprintf (expected, sizeof (expected), ms < 10.0 ? "%d samples  (%.2f ms)" : "%d samples  (%.1f ms)", samples,
                   ms);
    EXPECT_EQ (valueOf ("Latency"), expected);
}

TEST_F (OversamplingMenuTest, AdvancedAndTheFilterListOpenAndClose)
{
    // The realtime filter choices listed (the offline section has rows of the
    // same names).
    auto filterChoices = [this]
    {
        return (int) std::count_if (menu.getRows().begin(), menu.getRows().end(),
                                    [] (const auto& row) { return row.rowKind == qlx::OversamplingMenu::filterRow; });
    };
    clickRow ("Advanced");
    EXPECT_EQ (layoutChanges, 1);
    EXPECT_GE (rowOf ("FILTER TYPE"), 0);
    // While the list is closed, the one row under the header shows the current filter. It is no
    // filterRow itself, so the count below is 0.
    EXPECT_EQ (menu.getRows()[(size_t) rowOf ("FILTER TYPE") + 1].text, "Minimum Phase");
    EXPECT_EQ (filterChoices(), 0) << "the filter list starts closed";

    clickRow ("Minimum Phase");
    EXPECT_EQ (layoutChanges, 2);
    for (const char* name : { "Linear Smooth", "Linear Standard", "Linear Steep" })
        EXPECT_GE (rowOf (name), 0) << name;
    EXPECT_EQ (menu.getHeight(), kRow * (int) menu.getRows().size());

    // Closing "Advanced" closes the list with it: opened again, the list is shut.
    clickRow ("Advanced");
    EXPECT_EQ (rowOf ("FILTER TYPE"), -1);
    EXPECT_EQ (menu.getHeight(), 8 * kRow);
    clickRow ("Advanced");
    EXPECT_EQ (filterChoices(), 0);
    // Opening and closing sections changes the layout four times here but sets no parameter.
    EXPECT_TRUE (choices.empty());
}

TEST_F (OversamplingMenuTest, AFactorClosesTheMenuAFilterKeepsItOpen)
{
    clickRow ("Advanced");
    clickRow ("Minimum Phase");
    clickRow ("Linear Smooth");
    clickRow ("8x");

    // Indices count from 0 in the order of the rows: "Linear Smooth" is the second filter and "8x"
    // the fifth factor after "Auto", 1x, 2x and 4x.
    EXPECT_EQ (choices, (Choices{ { "quality.filter", 1, false }, { "quality.factor", 4, true } }));
    EXPECT_TRUE (menu.getRows()[(size_t) rowOf ("8x")].selected);
}

// Offline renders have a factor and a filter of their own, listed under
// "Advanced" in a section of their own that says when they apply; "Use
// Realtime" keeps the realtime choice. What a click chooses runs once the
// host prepares for an offline render.
TEST_F (OversamplingMenuTest, OfflineChoicesHaveASectionOfTheirOwn)
{
    clickRow ("Advanced");
    const int factorHeader = rowOf ("OFFLINE OVERSAMPLING");
    const int filterHeader = rowOf ("OFFLINE FILTER");
    ASSERT_GT (factorHeader, rowOf ("Latency"));
    // The header, the explaining line and seven factor rows make 9.
    ASSERT_EQ (filterHeader, factorHeader + 9);
    // The filter header and its five rows end the list.
    ASSERT_EQ ((int) menu.getRows().size(), filterHeader + 6);

    // Read before the next click, because a click refreshes the rows that this refers to.
    const auto& rule = menu.getRows()[(size_t) factorHeader + 1];
    EXPECT_EQ (rule.text, "");
    EXPECT_EQ (rule.value, "applies to renders the host prepares offline");
    EXPECT_EQ (rule.rowKind, qlx::OversamplingMenu::infoRow);

    const char* factorTexts[] = { "Use Realtime", "Auto", "1x", "2x", "4x", "8x", "16x" };
    const char* filterTexts[] = { "Use Realtime", "Minimum Phase", "Linear Smooth", "Linear Standard", "Linear Steep" };
    // The factor section has the explaining line after its header, the filter section has none:
    // hence 2 and 1.
    const int factorFirst = factorHeader + 2, filterFirst = filterHeader + 1;
    auto expectSection = [this] (int first, const char* const* texts, int count, int kind, int selected)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto& row = menu.getRows()[(size_t) (first + i)];
            EXPECT_EQ (row.text, texts[i]);
            EXPECT_EQ (row.rowKind, kind);
            EXPECT_EQ (row.choice, i);
            EXPECT_EQ (row.selected, i == selected) << texts[i];
        }
    };
    expectSection (factorFirst, factorTexts, 7, qlx::OversamplingMenu::offlineFactorRow, 0);
    expectSection (filterFirst, filterTexts, 5, qlx::OversamplingMenu::offlineFilterRow, 0);

    // Clicked by position, because clickRow ("8x") would find the realtime row above.
    desktop->click (menu, { 40, kRow * (factorFirst + 5) + kRow / 2 }); // "8x"
    desktop->click (menu, { 40, kRow * (filterFirst + 4) + kRow / 2 }); // "Linear Steep"
    // "Use Realtime" takes index 0 and moves the others up by one: "8x" is 5 here and 4 among the
    // realtime factors. Neither choice closes the menu.
    EXPECT_EQ (choices, (Choices{ { "quality.offline_factor", 5, false }, { "quality.offline_filter", 4, false } }));
    expectSection (factorFirst, factorTexts, 7, qlx::OversamplingMenu::offlineFactorRow, 5);
    expectSection (filterFirst, filterTexts, 5, qlx::OversamplingMenu::offlineFilterRow, 4);
    EXPECT_TRUE (menu.getRows()[(size_t) rowOf ("Auto")].selected) << "the realtime choice stays";
    EXPECT_EQ (valueOf ("Oversampling factor"), "4x  (192.0 kHz)");

    // Must come before prepare(), which is where the offline choices are taken up. Then 8 * 48
    // gives the 384.0 kHz below.
    processor.setNonRealtime (true);
    prepare (48000.0);
    menu.refresh (processor);
    EXPECT_EQ (valueOf ("Oversampling factor"), "8x  (384.0 kHz)");
    EXPECT_EQ (processor.qualityStatus(), "8x Steep");
}

TEST_F (OversamplingMenuTest, HeadersInformationRowsAndDragsDoNothing)
{
    clickRow ("Advanced");
    const auto before = menu.getProperties()["visibleRows"].toString();
    const int changesBefore = layoutChanges;

    for (const char* text :
         { "OVERSAMPLING", "FILTER TYPE", "Sample rate", "Oversampling factor", "Attenuation", "Latency" })
        clickRow (text);
    // Press and release both lie within the 28 pixels of one row, so this shows that even a short
    // drag is no click.
    desktop->drag (menu, { 40, kRow * rowOf ("2x") + 10 }, { 40, kRow * rowOf ("2x") + 20 });
    desktop->click (menu, { 40, kRow * (int) menu.getRows().size() + 5 }); // below the last row

    EXPECT_TRUE (choices.empty());
    EXPECT_EQ (layoutChanges, changesBefore);
    EXPECT_EQ (menu.getProperties()["visibleRows"].toString(), before);
}

TEST_F (OversamplingMenuTest, TheChosenAndTheHoveredRowAreAmber)
{
    const juce::Colour amber{ 0xffe6a23c };
    // The colour is read 3 pixels below a row's top edge. "Auto" is row 1, so y is 31; "2x" is row
    // 3, so y is 87.
    const int autoY = kRow * rowOf ("Auto") + 3;
    const int twoY = kRow * rowOf ("2x") + 3;

    EXPECT_EQ (pixelAt (4, autoY), amber) << "the chosen factor";
    EXPECT_NE (pixelAt (4, twoY), amber);

    // The mouse is well away from the pixel that is read, so the row is lit as a whole and not
    // just around the pointer.
    desktop->move (menu, { 100, twoY + 8 });
    EXPECT_EQ (pixelAt (4, twoY), amber) << "under the mouse";

    desktop->move (menu, { 100, kRow * rowOf ("OVERSAMPLING") + 8 });
    EXPECT_NE (pixelAt (4, 3), amber) << "a header is never lit";

    // The row is hovered again first; otherwise the move to the header would already have put its
    // light out and leaving would prove nothing.
    desktop->move (menu, { 100, twoY + 8 });
    desktop->leave();
    EXPECT_NE (pixelAt (4, twoY), amber) << "after the mouse left";
}
} // namespace
