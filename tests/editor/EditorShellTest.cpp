// The window shell: its sizes, the placement of every region, the refresh
// tick's texts and what a steady tick repaints.
#include "EditorFixture.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace
{
using editortest::EditorFixture;
using Presentation = qlx::snapshot::Presentation;
using Box = juce::Rectangle<int>;

// A design length at a scale in whole percent, rounded to the nearest pixel
// with halves to even, in integer arithmetic.
int designLength (int n, int percent)
{
    // The sums stay in integers so the expected pixels carry no floating-point error of their own.
    // With n = 654, 25 % gives 16350: whole 163, rest 50, odd, so 164. At 75 % it gives 49050:
    // whole 490, rest 50, already even, so 490. The folded window heights tested below are these
    // two numbers.
    const int product = n * percent;
    int whole = product / 100;
    const int rest = product % 100;
    if (rest > 50 || (rest == 50 && whole % 2 == 1))
        ++whole;
    return whole;
}

// A rectangle that strips are cut from: each cut takes what it asks for, or
// what is left when that is less.
struct Stock
{
    // The part that has not been cut yet. Cuts change it in place, so the order of the calls
    // decides where the pieces lie.
    int x, y, w, h;

    Box top (int n) { return across (n, false); }
    Box bottom (int n) { return across (n, true); }
    Box left (int n) { return along (n, false); }
    Box right (int n) { return along (n, true); }
    // A strip the full width, from the top or the bottom.
    Box across (int n, bool fromEnd)
    {
        // Only the y span shrinks, so x and w are the same for a later strip cut from the same
        // stock.
        const auto [at, t] = cut (y, h, n, fromEnd);
        return { x, at, w, t };
    }
    // A strip the full height, from the left or the right.
    Box along (int n, bool fromEnd)
    {
        const auto [at, t] = cut (x, w, n, fromEnd);
        return { at, y, t, h };
    }
    // Takes up to n from the start or the end of one axis's span; returns
    // where the piece starts and how long it is.
    static std::pair<int, int> cut (int& start, int& length, int n, bool fromEnd)
    {
        // Asking for more than is left yields a shorter piece, possibly of length 0, and leaves
        // the stock empty. This is what keeps narrow windows from producing negative lengths.
        const int t = std::min (n, length);
        length -= t;
        // A cut from the end leaves start alone: length is already reduced, so start + length is
        // where the piece begins. Cutting 424 from the end of a span 0..1000 leaves length 576 and
        // returns { 576, 424 }.
        if (fromEnd)
            return { start + length, t };
        // A cut from the front moves start past the piece, so the piece's own position is start -
        // t.
        start += t;
        return { start - t, t };
    }
    // What the cuts have left over. Reading it takes nothing away, so it serves for the last
    // region in a row, which gets the remainder.
    Box box() const { return { x, y, w, h }; }
};

// Copies a finished box into a stock so that it can be divided further; cuts on the copy do not
// change the box.
Stock stockOf (Box b)
{
    return { b.getX(), b.getY(), b.getWidth(), b.getHeight() };
}

// Edges move in by dx and dy; sizes stop at 0.
Box inset (Box cell, int dx, int dy)
{
    // The position moves by the full dx and dy even when the size has reached 0. A cell 36 wide
    // with dx 3 gives a box 30 wide, 3 from the cell's left edge.
    return { cell.getX() + dx, cell.getY() + dy, std::max (0, cell.getWidth() - 2 * dx),
             std::max (0, cell.getHeight() - 2 * dy) };
}

// The size is kept as asked, even when the area is smaller; the offset is then negative and the
// box sticks out on both sides. A height of 240 in an area 330 high starts 45 below its top.
Box centred (Box area, int w, int h)
{
    return { area.getX() + (area.getWidth() - w) / 2, area.getY() + (area.getHeight() - h) / 2, w, h };
}

// The placement of the window's regions, worked out from the layout rules
// with plain integer arithmetic: strips cut from the sides, each control
// inset within its cell.
struct LayoutModel
{
    // The scale the lengths are worked out at. For a size set by the host this is the fitting
    // scale, which can differ from the scale the editor reports.
    int percent;
    int width;
    int height;
    bool display;
    bool twinVu;
    // Expected bounds by model name. It holds only the regions of the chosen presentation, so
    // closed regions are not compared.
    std::map<std::string, Box> boxes;

    // Each length is rounded on its own and the rounded lengths are then added up. Scaling a sum
    // instead could differ by a pixel.
    int s (int n) const { return designLength (n, percent); }

    // The constructor does the whole layout. The top and bottom strips come off the window first,
    // because the middle area is whatever height remains between them.
    LayoutModel (int scale, int w, int h, bool displayOpen, bool twinVuOpen)
        : percent (scale), width (w), height (h), display (displayOpen), twinVu (twinVuOpen)
    {
        Stock window{ 0, 0, width, height };
        topStrip (window.top (s (56)));
        // The bottom block is the 78 high key strip plus the open region: 424 = 78 + 346 for the
        // display, 288 = 78 + 210 for the Twin VU alone. With both open the display's height
        // counts, as the Twin VU then lies over the plot.
        Stock bottom = stockOf (window.bottom (s (display ? 424 : twinVu ? 288 : 78)));
        Box displayArea;
        // Cut from the lower end, so that the key strip keeps the difference of two rounded
        // lengths. At 75 % that is 318 - 260 = 58.
        if (display || twinVu)
            displayArea = bottom.bottom (s (display ? 346 : 210));
        middle (window.box());
        bottomStrip (bottom.box());
        if (display)
            displayRegion (displayArea);
        else if (twinVu)
            boxes["twinVuPanel"] = centred (displayArea, s (580), s (202));
    }

    void topStrip (Box strip)
    {
        // One control of the strip: the width of its cell, and the margins that inset the control
        // within it, in design lengths.
        struct Cell
        {
            const char* name;
            int width, dx, dy;
        };
        const Cell cells[] = { { "POWER", 90, 8, 12 },        { "UNDO", 64, 4, 14 },       { "REDO", 64, 4, 14 },
                               { "PRESET", 180, 6, 12 },      { "COMPARE A", 36, 3, 14 },  { "COMPARE B", 36, 3, 14 },
                               { "COMPARE C", 36, 3, 14 },    { "COMPARE D", 36, 3, 14 },  { "COMPARE E", 36, 3, 14 },
                               { "AUTO GAIN ON", 52, 4, 12 }, { "AUTO GAIN", 108, 4, 12 }, { "QUALITY", 100, 4, 12 },
                               { "SCALE", 72, 4, 12 },        { "SETTINGS", 100, 4, 12 } };
        Stock rest = stockOf (strip);
        // Skips the first 330 design units of the strip, which hold none of the controls placed
        // here.
        rest.left (s (330));
        // The cells follow one another from left to right, so the order of the table is the order
        // on screen. Each cut takes the full cell; the margins only shrink the control inside it.
        for (const auto& c : cells)
            boxes[c.name] = inset (rest.left (s (c.width)), s (c.dx), s (c.dy));
    }

    void middle (Box area)
    {
        // At 100 % with the display open the area is 520 high, from y = 56. The inset makes it 504
        // high from y = 64, the input column's bounds in the design size test.
        Stock rest = stockOf (inset (area, s (8), s (8)));
        boxes["inputColumn"] = rest.left (s (150));
        rest.left (s (8));
        boxes["outputColumn"] = rest.right (s (150));
        rest.right (s (8));
        // Must be taken after both columns and their gaps are cut. At 100 % this is (1664 - 2 *
        // 158) / 4 = 337, and the margins of 4 leave a band 329 wide.
        const int quarter = rest.w / 4;
        const char* names[] = { "band0", "band1", "band2", "band3" };
        // The last band takes the remainder, so the pixels lost in the division by 4 end up there.
        // A window 2400 wide at 50 % leaves 2234: three cells of 558 and one of 560.
        for (int i = 0; i < 4; ++i)
            boxes[names[i]] = inset (i < 3 ? rest.left (quarter) : rest.box(), s (4), s (8));
    }

    void bottomStrip (Box area)
    {
        Stock strip = stockOf (inset (area, s (8), s (4)));
        const std::pair<const char*, int> keys[] = { { "SOLO M", 78 },
                                                     { "SOLO S", 78 },
                                                     { "DELTA", 78 },
                                                     { "RANDOM", 90 },
                                                     { "VARIATION PREVIOUS", 36 },
                                                     { "channelLabel", 36 },
                                                     { "VARIATION NEXT", 36 } };
        // These are cut from the left before the knobs, so they push the knobs to the right. SOLO
        // M's cell starts at x = 8 and its margin puts the key at 11.
        for (const auto& [name, w] : keys)
            boxes[name] = inset (strip.left (s (w)), s (3), s (14));
        const char* knobs[] = { "VARIATION", "MONO", "WIDTH", "TILT LEVEL" };
        for (const auto* knob : knobs)
        {
            // A knob's cell has side margins only. Its height is divided into a caption of 13, a
            // gap of 2 and the knob, which gets the rest: 55 of 70 at 100 %.
            Stock cell = stockOf (inset (strip.left (s (96)), s (2), 0));
            boxes[std::string (knob) + " caption"] = cell.top (s (13));
            cell.top (s (2));
            boxes[knob] = cell.box();
        }
        const std::pair<const char*, int> viewKeys[] = {
            { "FOLD", 70 }, { "SPECTRUM", 100 }, { "TILT", 88 }, { "EQ", 70 }
        };
        // Cut from the right, so the table runs from the window's edge inwards: FOLD is the
        // rightmost key and EQ the innermost.
        for (const auto& [name, w] : viewKeys)
            boxes[name] = inset (strip.right (s (w)), s (3), s (8));
        // Centred in the gap between the knobs and the view keys, not in the window, so it has to
        // come after all the other cuts. At 100 % the gap is 1664 - 816 - 328 = 520 wide and the
        // key starts 200 into it.
        boxes["TWIN VU"] = centred (strip.box(), s (120), s (32));
    }

    void displayRegion (Box area)
    {
        // The meter column keeps its design width while the area allows it, so extra window width
        // goes to the plot.
        const int columnWidth = std::min (area.getWidth(), s (360));
        // The width loses both margins and the column. At 100 % it is 1680 - 16 - 360 = 1304,
        // which ends 8 short of the column at x = 1320.
        const Box analysis{ area.getX() + s (8), area.getY() + s (8),
                            std::max (0, area.getWidth() - 2 * s (8) - columnWidth),
                            std::max (0, area.getHeight() - 2 * s (8)) };
        boxes["analysisView"] = analysis;
        Stock column{ area.getRight() - columnWidth, area.getY(), columnWidth, area.getHeight() };
        // The readings come off the column's lower end before the meters are placed, so the three
        // meter pairs share the shortened height.
        Stock readings = stockOf (column.bottom (std::min (column.h, s (36))));
        boxes["balanceLabel"] = readings.top (std::min (readings.h, s (18)));
        boxes["correlationLabel"] = readings.box();
        // Taken once, before the cuts shrink column.w. The output meters get what two thirds
        // leave, including any pixels lost in the division.
        const int third = column.w / 3;
        boxes["inputMeters"] = inset (column.left (third), s (4), s (4));
        boxes["midSideMeters"] = inset (column.left (third), s (4), s (4));
        boxes["outputMeters"] = inset (column.box(), s (4), s (4));
        // Over the plot the panel is 240 high, against 202 in a region of its own.
        if (twinVu)
            boxes["twinVuPanel"] = centred (analysis, s (580), s (240));
    }
};

// Compares an open editor with a LayoutModel. It opens nothing itself: each test calls openEditor
// first.
class EditorShell : public EditorFixture
{
protected:
    // The components the model names, found in the open editor.
    juce::Component& byModelName (const std::string& name)
    {
        auto& p = parts();
        // Parts that are reached through the editor's Parts rather than by component name. A
        // region added to the model needs an entry here unless its model name is also its
        // component name.
        const std::map<std::string, juce::Component*> unnamed = {
            { "inputColumn", &p.inputColumn },      { "outputColumn", &p.outputColumn },
            { "band0", &p.bandPanels[0] },          { "band1", &p.bandPanels[1] },
            { "band2", &p.bandPanels[2] },          { "band3", &p.bandPanels[3] },
            { "channelLabel", &p.channelLabel },    { "VARIATION caption", &p.variationLabel },
            { "MONO caption", &p.monoLabel },       { "WIDTH caption", &p.widthLabel },
            { "TILT LEVEL caption", &p.tiltLabel }, { "analysisView", &p.analysisView },
            { "balanceLabel", &p.balanceLabel },    { "correlationLabel", &p.correlationLabel },
            { "inputMeters", &p.inputMeters },      { "midSideMeters", &p.midSideMeters },
            { "outputMeters", &p.outputMeters },    { "twinVuPanel", &p.twinVuPanel },
        };
        if (auto it = unnamed.find (name); it != unnamed.end())
            return *it->second;
        // Throws when there is no such component, so a misspelt name in the model ends the test
        // instead of passing unnoticed.
        return named (name);
    }

    void expectLayout (const LayoutModel& model)
    {
        // A wrong window size would shift nearly every region, so the comparison stops here. The
        // assertion leaves only this helper; the calling test goes on.
        ASSERT_EQ (editor().getWidth(), model.width);
        ASSERT_EQ (editor().getHeight(), model.height);
        for (const auto& [name, box] : model.boxes)
            EXPECT_EQ (byModelName (name).getBounds(), box) << name << " at " << model.percent << " %";
    }
};

TEST_F (EditorShell, OpensAt75PercentWhateverTheStoredZoom)
{
    // Stores a zoom other than the expected one, so that the checks can tell a fixed opening scale
    // from a restored one. Opening also writes 75 back to the processor.
    processor.zoom.exchange (100.0f);
    openEditor (false);
    EXPECT_EQ (editor().getWidth(), 1260);
    EXPECT_EQ (editor().getHeight(), 750);
    EXPECT_EQ (processor.zoom.load(), 75.0f);
}

TEST_F (EditorShell, WindowSizeForEveryScaleAndPresentation)
{
    struct Case
    {
        int percent;
        Presentation presentation;
        int width, height;
    };
    // The sizes are 1680 by 1000, 864 or 654, scaled and rounded half to even: 654 gives 164 at 25
    // % but 490 at 75 %.
    const Case cases[] = {
        { 25, Presentation::display, 420, 250 },  { 25, Presentation::twinVu, 420, 216 },
        { 25, Presentation::folded, 420, 164 },   { 50, Presentation::display, 840, 500 },
        { 50, Presentation::twinVu, 840, 432 },   { 50, Presentation::folded, 840, 327 },
        { 75, Presentation::display, 1260, 750 }, { 75, Presentation::twinVu, 1260, 648 },
        { 75, Presentation::folded, 1260, 490 },  { 100, Presentation::display, 1680, 1000 },
        { 100, Presentation::twinVu, 1680, 864 }, { 100, Presentation::folded, 1680, 654 },
    };
    // One editor goes through all the cases, so each change of scale or presentation starts from
    // the previous case's state.
    openEditor();
    for (const auto& c : cases)
    {
        session->setPresentation (c.presentation);
        session->chooseScale (c.percent);
        EXPECT_EQ (editor().getWidth(), c.width) << c.percent << " %";
        EXPECT_EQ (editor().getHeight(), c.height) << c.percent << " %";
        EXPECT_EQ (processor.zoom.load(), (float) c.percent);
        // The size and the stored zoom are checked before the tick, the key's text after it, since
        // the tick is what refreshes texts.
        session->tick();
        EXPECT_EQ (button ("SCALE").getButtonText(), juce::String (c.percent) + "%");
    }
}

TEST_F (EditorShell, EveryRegionSitsWhereTheLayoutPutsIt)
{
    struct Case
    {
        int percent;
        Presentation presentation;
        bool twinVuToo;
    };
    const Case cases[] = { { 100, Presentation::display, false },
                           { 75, Presentation::display, false },
                           { 100, Presentation::display, true },
                           { 75, Presentation::twinVu, false },
                           { 100, Presentation::folded, false } };
    openEditor();
    for (const auto& c : cases)
    {
        session->setPresentation (c.presentation);
        // The key toggles, so it is clicked only while the Twin VU is closed; a second click would
        // close it again.
        if (c.twinVuToo && ! processor.twinVuOpen.load())
            click ("TWIN VU");
        session->chooseScale (c.percent);
        // The model is built from the processor's state after the clicks, not from the case, so it
        // describes what is really open.
        const bool display = processor.displayOpen.load();
        const bool twinVu = processor.twinVuOpen.load();
        SCOPED_TRACE (juce::String (c.percent) + " %, display " + (display ? "open" : "closed") + ", Twin VU " +
                      (twinVu ? "open" : "closed"));
        expectLayout (LayoutModel (c.percent, editor().getWidth(), editor().getHeight(), display, twinVu));
        EXPECT_EQ (parts().analysisView.isVisible(), display);
        EXPECT_EQ (parts().inputMeters.isVisible(), display);
        EXPECT_EQ (parts().twinVuPanel.isVisible(), twinVu);
    }
}

TEST_F (EditorShell, AtOneHundredPercentTheRegionsHaveTheirDesignSizes)
{
    openEditor();
    session->chooseScale (100);
    auto& p = parts();
    EXPECT_EQ (p.inputColumn.getBounds(), Box (8, 64, 150, 504));
    EXPECT_EQ (p.bandPanels[0].getBounds(), Box (170, 72, 329, 488));
    EXPECT_EQ (p.analysisView.getBounds().getBottom(), 1000 - 8);
    EXPECT_EQ (p.analysisView.getY(), 1000 - 346 + 8);
    EXPECT_EQ (button ("SOLO M").getBounds(), Box (11, 576 + 4 + 14, 72, 70 - 28));
}

// A size the host sets is laid out at the scale whose base size fits it:
// wider than that scale's window, the band panels and the plot take the
// width; the scale the editor is at stays. (Below 50 % the keys keep a
// readable height and depart from these lengths.)
TEST_F (EditorShell, HostSizesFollowTheScaleThatFitsThem)
{
    openEditor (false);
    const struct
    {
        int width, height, fitting;
    } wide[] = { { 2400, 500, 50 }, { 2400, 750, 75 }, { 2400, 1000, 100 }, { 2100, 750, 75 }, { 1260, 750, 75 } };
    // The heights are the display window's own at 50, 75 and 100 %. The model gives spare height
    // to the middle area alone, so it holds only for sizes without any; the next test covers the
    // rest.
    for (const auto& size : wide)
    {
        editor().setSize (size.width, size.height);
        expectLayout (LayoutModel (size.fitting, size.width, size.height, true, false));
        EXPECT_EQ (session->editor().getScalePercent(), 75.0f);
        EXPECT_EQ (processor.zoom.load(), 75.0f);
    }
}

// Height beyond the fitting scale's own goes half to the display, half to
// the band panels; every size within the limits gives sizes of 0 or more.
TEST_F (EditorShell, HostSizesGiveTheSpareHeightToThePlotAndThePanels)
{
    openEditor (false);
    // The exact window size at 50 %, so there is no spare height to share out. It is the baseline
    // for the comparison.
    editor().setSize (840, 500);
    const int plot = parts().analysisView.getHeight();
    const int band = parts().bandPanels[0].getHeight();
    // 400 higher at the same width. 840 is too narrow for the 1260 of 75 %, so the fitting scale
    // stays 50 % and the plot and the panels gain 200 each.
    editor().setSize (840, 900);
    EXPECT_EQ (parts().analysisView.getHeight(), plot + 200);
    EXPECT_EQ (parts().bandPanels[0].getHeight(), band + 200);

    // Four of these are the corners of the limits that HostResizeLimits checks; 900 by 300 lies
    // between them.
    const std::pair<int, int> sizes[] = { { 400, 160 }, { 2400, 1400 }, { 900, 300 }, { 400, 1400 }, { 2400, 160 } };
    for (const auto& [w, h] : sizes)
    {
        editor().setSize (w, h);
        for (auto* child : editor().getChildren())
        {
            EXPECT_GE (child->getWidth(), 0) << child->getName();
            EXPECT_GE (child->getHeight(), 0) << child->getName();
        }
        EXPECT_EQ (session->editor().getScalePercent(), 75.0f);
    }
}

TEST_F (EditorShell, HostResizeLimits)
{
    openEditor (false);
    auto* constrainer = editor().getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 400);
    EXPECT_EQ (constrainer->getMinimumHeight(), 160);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2400);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1400);
    EXPECT_TRUE (editor().isResizable());
    // The editor can be resized by the host but has no JUCE corner resizer inside its window.
    EXPECT_EQ (editor().resizableCorner, nullptr);
}

// What one tick shows for a setting, read from the components themselves.
TEST_F (EditorShell, TickTexts)
{
    struct Case
    {
        const char* id;
        float value;
        const char* component;
        const char* text;
        int lit; // -1: the key's state is not part of the case
    };
    // The cases share one editor and processor, and a setting stays in force for the cases after
    // it. The tilt values sit on both sides of the point where one decimal would read 0.0; there
    // the key drops the number and goes dark.
    const Case cases[] = {
        { "curve.tilt", 0.0f, "TILT", "TILT", 0 },
        { "curve.tilt", 0.049f, "TILT", "TILT", 0 },
        { "curve.tilt", -0.049f, "TILT", "TILT", 0 },
        { "curve.tilt", 3.0f, "TILT", "TILT +3.0", 1 },
        { "curve.tilt", -3.0f, "TILT", "TILT -3.0", 1 },
        { "curve.tilt", 0.26f, "TILT", "TILT +0.3", 1 },
        { "curve.tilt", -0.06f, "TILT", "TILT -0.1", 1 },
        { "gain_match.correction_db", 0.05f, "AUTO GAIN ON", "OFF", 0 },
        { "gain_match.correction_db", -0.05f, "AUTO GAIN ON", "OFF", 0 },
        { "gain_match.correction_db", 0.06f, "AUTO GAIN ON", "ON", 1 },
        { "gain_match.correction_db", -4.0f, "AUTO GAIN ON", "ON", 1 },
        { "variation.channel", 7.0f, "channel", "07", -1 },
        { "variation.channel", 20.0f, "channel", "20", -1 },
        { "quality.factor", 0.0f, "QUALITY", "4x Min", -1 },
        { "quality.factor", 1.0f, "QUALITY", "1x pending, 4x Min", -1 },
    };
    processor.prepareToPlay (48000.0, 512);
    openEditor (false);
    for (const auto& c : cases)
    {
        setPlain (c.id, c.value);
        session->tick();
        juce::String shown;
        bool lit = false;
        // The channel is shown by a label, which button() would reject with an exception, and it
        // has no lit state to read.
        if (juce::String (c.component) == "channel")
        {
            shown = parts().channelLabel.getText();
        }
        else
        {
            shown = button (c.component).getButtonText();
            lit = button (c.component).getToggleState();
        }
        EXPECT_EQ (shown, juce::String (c.text)) << c.id << " = " << c.value;
        if (c.lit >= 0)
        {
            EXPECT_EQ (lit, c.lit == 1) << c.id << " = " << c.value;
        }
    }
    EXPECT_EQ (button ("SCALE").getButtonText(), juce::String ("75%"));
    EXPECT_EQ (button ("PRESET").getButtonText(), juce::String ("Initial"));
}

// Balance and correlation on silence and on a signal.
TEST_F (EditorShell, CorrelationWaitsForSignal)
{
    processor.prepareToPlay (48000.0, 512);
    openEditor (false);
    session->tick();
    // No block has been processed yet, so there is no signal to correlate and the label shows
    // dashes instead of a number.
    EXPECT_EQ (parts().correlationLabel.getText(), juce::String ("CORRELATION --"));
    EXPECT_EQ (parts().balanceLabel.getText(), juce::String ("BALANCE 0.00"));

    // The same sine on both sides: fully correlated, centred.
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (int n = 0; n < 40; ++n)
    {
        for (int i = 0; i < 512; ++i)
        {
            // n * 512 + i counts samples across blocks, so the sine runs on without a jump at the
            // block edges. The block is refilled each time because processBlock writes its output
            // into it.
            const auto v = (float) (0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 *
                                                     (double) (n * 512 + i) / 48000.0));
            block.setSample (0, i, v);
            block.setSample (1, i, v);
        }
        processor.processBlock (block, midi);
    }
    session->tick();
    EXPECT_EQ (parts().correlationLabel.getText(), juce::String ("CORRELATION 1.00"));
    EXPECT_EQ (parts().balanceLabel.getText(), juce::String ("BALANCE 0.00"));
}

// A steady tick repaints the meters only; a change repaints what shows it.
TEST_F (EditorShell, TicksRepaintWhatChanged)
{
    processor.prepareToPlay (48000.0, 512);
    openEditor (false);
    auto& p = parts();
    for (int i = 0; i < 3; ++i)
        session->tick();
    // The first ticks may still draw the opening state. Fetching the repaints here empties the
    // record, so the next region holds only what follows.
    session->takeRepaints();

    // Applies a change, runs one tick and returns what was repainted. Repaints left over from
    // earlier steps would be counted too, so they must be fetched first.
    auto repaintedBy = [this] (const std::function<void()>& change)
    {
        change();
        session->tick();
        return session->takeRepaints();
    };
    // getBounds is relative to the parent, so both helpers suit direct children of the editor
    // only. One asks for the whole component, the other for any overlap.
    auto covers = [] (const juce::RectangleList<int>& region, const juce::Component& c)
    { return region.containsRectangle (c.getBounds()); };
    auto touches = [] (const juce::RectangleList<int>& region, const juce::Component& c)
    { return region.intersectsRectangle (c.getBounds()); };

    const auto steady = repaintedBy ([] {});
    juce::RectangleList<int> meters;
    for (const auto* pair : { &p.inputMeters, &p.midSideMeters, &p.outputMeters })
        meters.add (pair->getBounds());
    // Names each stray rectangle outside the meters; the check after it is stricter and wants no
    // repaint at all on silence.
    for (const auto& r : steady)
        EXPECT_TRUE (meters.containsRectangle (r)) << r.toString() << " repainted on a steady tick";
    EXPECT_TRUE (steady.isEmpty()) << "meters at rest on silence are repainted";

    const auto lowGain = repaintedBy ([this] { setPlain ("low.amount", 0.5f); });
    EXPECT_TRUE (covers (lowGain, p.bandPanels[0]));
    EXPECT_FALSE (touches (lowGain, p.bandPanels[1]));
    EXPECT_TRUE (covers (lowGain, p.analysisView)) << "the response curves follow every band";

    const auto offset = repaintedBy ([this] { setPlain ("high.offset_oct", 1.0f); });
    EXPECT_TRUE (covers (offset, p.bandPanels[3]));
    EXPECT_FALSE (touches (offset, p.bandPanels[0]));

    // The spectrum moves with the audio, so it is repainted on every tick.
    button ("SPECTRUM").triggerClick();
    // triggerClick only posts the click, so the message loop has to run before the spectrum is
    // switched on. The repaints of the switch itself are then discarded.
    pump();
    session->takeRepaints();
    EXPECT_TRUE (covers (repaintedBy ([] {}), p.analysisView));

    // A new view preference reaches the whole window at the next tick.
    qlx::GesturePrefs::current().viewMode = qlx::ViewMode::Flat;
    // The preference is set directly, with no call to the editor, so the tick has to notice it.
    // The fixture puts the shared preferences back afterwards.
    const auto flat = repaintedBy ([] {});
    EXPECT_TRUE (flat.containsRectangle (editor().getLocalBounds()));
    EXPECT_TRUE (p.look.flatView);
}

// A preference changed in the settings panel reaches every open editor at its
// next tick: the view and the frame rate.
TEST_F (EditorShell, TwoOpenEditorsFollowAChangedPreference)
{
    // Declared before its session, so that it outlives the editor that refers to it.
    DovraneProcessor second;
    openEditor();
    qlx::snapshot::EditorSession other (second);
    ASSERT_EQ (editor().getTimerHz(), 60);

    click ("SETTINGS");
    // The dialog opens asynchronously, so it is on the desktop only after the message loop has
    // run.
    pump (100);
    qlx::GestureSettings* panel = nullptr;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents() && panel == nullptr; ++i)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
            panel = dynamic_cast<qlx::GestureSettings*> (dialog->getContentComponent());
    ASSERT_NE (panel, nullptr);
    // Synchronous notification runs the panel's handlers within these calls, so both choices are
    // in force before the first tick below.
    panel->frameRate.setSelectedItemIndex (2, juce::sendNotificationSync);
    panel->view.setSelectedItemIndex (1, juce::sendNotificationSync);

    // The panel was opened from the first editor only; the second has to pick the change up from
    // the shared preferences at its own tick.
    for (auto* each : { session.get(), &other })
    {
        each->tick();
        EXPECT_EQ (each->editor().getTimerHz(), 120);
        EXPECT_TRUE (each->editor().getParts().look.flatView);
    }
}
} // namespace
