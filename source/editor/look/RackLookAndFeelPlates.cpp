// The rack look's plates: the brushed blue steel of the panels and the
// checker-plate chassis, drawn line by line or copied from the plate cache.
#include "editor/look/RackLookAndFeel.h"

#include "editor/look/PlateCache.h"
#include "editor/look/RackLookAndFeelShading.h"

#include <cmath>

using qlx::shading::black;
using qlx::shading::diagonalGradient;
using qlx::shading::white;

// Only switches the route that later paints take; plates already kept are not dropped here, and no
// repaint is asked for.
void RackLookAndFeel::setPlateCacheEnabled (bool enabled)
{
    plateCacheEnabled = enabled;
}

void RackLookAndFeel::paintSteel (juce::Graphics& g, juce::Rectangle<float> r, float radius) const
{
    paintSteelIn (g, r, radius, dayLighting);
}

// The lighting is a parameter, not read from dayLighting, so a caller can ask for dusk steel while
// the window is in day lighting. Both routes end in drawSteelPlate. The key has to name whatever
// changes that drawing: bounds, radius, flat view and lighting. A new input to the drawing that is
// left out of the key could bring back a plate drawn for another state.
void RackLookAndFeel::paintSteelIn (juce::Graphics& g, juce::Rectangle<float> r, float radius, bool day) const
{
    if (plateCacheEnabled)
        plateCache->paint (g, { qlx::PlateCache::Kind::steel, r, radius, flatView, day },
                           [&] (juce::Graphics& ig) { drawSteelPlate (ig, r, radius, day); });
    else
        drawSteelPlate (g, r, radius, day);
}

void RackLookAndFeel::drawSteelPlate (juce::Graphics& g, juce::Rectangle<float> r, float radius, bool day) const
{
    // The rounded clip gives the square fills below their corners; the saved state lifts it again
    // on return, so the caller's clip is untouched.
    juce::Graphics::ScopedSaveState state (g);
    juce::Path plate;
    plate.addRoundedRectangle (r, radius);
    g.reduceClipRegion (plate);

    if (flatView)
    {
        g.setColour (day ? juce::Colour (0xff3d5c66) : screen);
        g.fillRect (r);
    }
    else
        drawBlueSteel (g, r, day);

    // A darkening veil over flat and metal fills alike, much stronger at dusk. It comes before the
    // edges so that they keep their full contrast.
    g.setColour (black (day ? 0.05f : 0.18f));
    g.fillRect (r);

    // The inset of 0.6 is half the 1.2 stroke, so the whole stroke lies inside the clip; on the
    // bare edge its outer half would be cut away.
    g.setColour (juce::Colour (0xffd7e6f2).withAlpha (0.55f));
    g.drawRoundedRectangle (r.reduced (0.6f), radius, 1.2f);

    // Light along the top and left, shade along the bottom and right, makes the plate look raised.
    // Each line stops one radius short of the corners, where the straight edge ends.
    const juce::Colour highlight (0xfff7fbff);
    g.setColour (highlight.withAlpha (day ? 0.55f : 0.34f));
    g.drawLine (r.getX() + radius, r.getY() + 1.3f, r.getRight() - radius, r.getY() + 1.3f, 1.4f);
    g.setColour (highlight.withAlpha (0.14f));
    g.drawLine (r.getX() + 1.4f, r.getY() + radius, r.getX() + 1.4f, r.getBottom() - radius, 1.2f);

    g.setColour (black (0.55f));
    g.drawLine (r.getX() + radius, r.getBottom() - 1.6f, r.getRight() - radius, r.getBottom() - 1.6f, 2.0f);
    g.drawLine (r.getRight() - 1.6f, r.getY() + radius, r.getRight() - 1.6f, r.getBottom() - radius, 1.8f);
}

void RackLookAndFeel::drawBlueSteel (juce::Graphics& g, juce::Rectangle<float> r, bool day) const
{
    // With the stops below, the tone runs mid, light, dark, light, darkest: two bright bands
    // across the plate, at 0.22 and 0.78.
    auto steel = diagonalGradient (r, juce::Colour (day ? 0xff5e7f8e : 0xff173e4b),
                                   juce::Colour (day ? 0xff294d5b : 0xff071f29));
    steel.addColour (0.22, juce::Colour (day ? 0xff8ca5af : 0xff315b67));
    steel.addColour (0.54, juce::Colour (day ? 0xff3f6574 : 0xff0c3440));
    steel.addColour (0.78, juce::Colour (day ? 0xff6e8c98 : 0xff1d4956));
    g.setGradientFill (steel);
    g.fillRect (r);

    // Brushing: every second row, every seventh stroke a brighter one.
    const int bottom = juce::roundToInt (r.getBottom());
    // Rows count from the plate's own top, so the brushing moves with the plate. A plate starting
    // at 10 has its brighter strokes at 10, 24, 38 and so on.
    for (int row = juce::roundToInt (r.getY()), stroke = 0; row < bottom; row += 2, ++stroke)
    {
        g.setColour (white (stroke % 7 == 0 ? 0.055f : 0.018f));
        g.drawHorizontalLine (row, r.getX(), r.getRight());
    }

    g.setColour (black (day ? 0.025f : 0.07f));
    // Faint dark bands 9 wide, every 36. The intersection trims the last one: on a plate 95 wide
    // the bands start at 18, 54 and 90, and the third is cut to 5.
    for (float bandX = r.getX() + 18.0f; bandX < r.getRight(); bandX += 36.0f)
        g.fillRect (juce::Rectangle<float> (bandX, r.getY(), 9.0f, r.getHeight()).getIntersection (r));
}

//==============================================================================
void RackLookAndFeel::paintChecker (juce::Graphics& g, juce::Rectangle<int> area) const
{
    // One fill, cheaper than copying a kept plate.
    if (flatView)
    {
        // The flat view is settled here, which is why the cache key below can state it as false.
        g.setColour (dayLighting ? juce::Colour (0xff2c3840) : chassis);
        g.fillRect (area);
    }
    else if (plateCacheEnabled)
        plateCache->paint (g, { qlx::PlateCache::Kind::checker, area.toFloat(), 0.0f, false, dayLighting },
                           [&] (juce::Graphics& ig) { drawCheckerChassis (ig, area); });
    else
        drawCheckerChassis (g, area);
}

void RackLookAndFeel::drawCheckerChassis (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto r = area.toFloat();
    drawCheckerPlate (g, r, 1.0f);

    // The fade always spans 36 units and a lower area shows just its upper part: by day, at a
    // height of 20, it stops at an alpha of about 0.09 instead of reaching 0.
    const float sheenHeight = juce::jmin (36.0f, r.getHeight());
    g.setGradientFill (
        juce::ColourGradient::vertical (white (dayLighting ? 0.2f : 0.1f), r.getY(), white (0.0f), r.getY() + 36.0f));
    g.fillRect (r.withHeight (sheenHeight));

    // The shade hangs from the bottom edge. In an area 40 high the gradient starts 16 above the
    // top, so the top edge is already darkened by about 0.12.
    const float shadeHeight = juce::jmin (56.0f, r.getHeight());
    g.setGradientFill (
        juce::ColourGradient::vertical (black (0.0f), r.getBottom() - 56.0f, black (0.42f), r.getBottom()));
    g.fillRect (r.withTrimmedTop (r.getHeight() - shadeHeight));
}

void RackLookAndFeel::drawCheckerPlate (juce::Graphics& g, juce::Rectangle<float> r, float s) const
{
    const bool day = dayLighting;
    juce::Graphics::ScopedSaveState state (g);
    // The tread is laid out past the area on all sides; this clip cuts it off at the edge.
    g.reduceClipRegion (r.toNearestIntEdges());

    auto base = diagonalGradient (r, juce::Colour (day ? 0xff66747d : 0xff313940),
                                  juce::Colour (day ? 0xff35434b : 0xff171c21));
    base.addColour (0.48, juce::Colour (day ? 0xff4d5d66 : 0xff252c32));
    g.setGradientFill (base);
    g.fillRect (r);

    int line = 0;
    // Each position is worked out from the line number, so rounding errors don't add up down the
    // plate. The scale must be above 0: at 0 the position would never reach the bottom, and
    // drawTread divides by pitches made from it.
    for (float lineY = r.getY(); lineY < r.getBottom(); lineY = r.getY() + (float) ++line * 5.0f * s)
    {
        g.setColour (white (line % 3 == 0 ? 0.035f : 0.015f));
        g.drawHorizontalLine (juce::roundToInt (lineY), r.getX(), r.getRight());
    }

    drawTread (g, r, s);
}

// Diamonds and their shadows never touch their neighbours, so drawing every
// shadow, then every face, then every rim paints the same pixels as going
// diamond by diamond, with a handful of path fills instead of thousands.
void RackLookAndFeel::drawTread (juce::Graphics& g, juce::Rectangle<float> r, float s) const
{
    const bool day = dayLighting;
    const float rowPitch = 20.0f * s;
    const float columnPitch = 34.0f * s;
    // At scale 1 a diamond is 23.12 wide on a pitch of 34 and 13.6 high on a pitch of 20. Those
    // gaps also leave room for the shadow's offset; larger factors could make neighbours overlap,
    // and drawing in batches would then change the picture.
    const float halfWidth = 0.34f * columnPitch;
    const float halfHeight = 0.34f * rowPitch;

    // Rows and columns are numbered from the coordinate origin, so adjoining areas continue one
    // lattice. Floor matters left of and above it: a top of -5 gives row -1, where a bare cast
    // would give 0. The extra rows and columns cover diamonds, shifted rows and shadows that reach
    // in from outside.
    const int firstRow = (int) std::floor (r.getY() / rowPitch) - 1;
    const int lastRow = (int) std::floor (r.getBottom() / rowPitch) + 1;
    const int firstColumn = (int) std::floor (r.getX() / columnPitch) - 2;
    const int lastColumn = (int) std::floor (r.getRight() / columnPitch) + 2;

    juce::Path shadows, lightFaces, darkFaces, rims;
    for (int row = firstRow; row <= lastRow; ++row)
    {
        const float y = (float) row * rowPitch;
        // Odd rows move half a column, setting their diamonds between those of the rows above and
        // below.
        const float shift = (row & 1) != 0 ? 0.5f * columnPitch : 0.0f;
        for (int column = firstColumn; column <= lastColumn; ++column)
        {
            const float x = (float) column * columnPitch + shift;
            juce::Path diamond;
            diamond.startNewSubPath (x - halfWidth, y);
            diamond.lineTo (x, y - halfHeight);
            diamond.lineTo (x + halfWidth, y);
            diamond.lineTo (x, y + halfHeight);
            diamond.closeSubPath();

            shadows.addPath (diamond, juce::AffineTransform::translation (1.2f * s, 1.8f * s));
            (((row + column) & 1) == 0 ? lightFaces : darkFaces).addPath (diamond);
            rims.addPath (diamond);
        }
    }

    // Shadows go first so the faces cover all but their offset edge. Rims go last because the
    // stroke is centred on the outline, half of it lying on the face.
    g.setColour (black (day ? 0.22f : 0.46f));
    g.fillPath (shadows);
    g.setColour (juce::Colour (day ? 0xff71808a : 0xff3b454d));
    g.fillPath (lightFaces);
    g.setColour (juce::Colour (day ? 0xff5f6e77 : 0xff30383f));
    g.fillPath (darkFaces);
    g.setColour (white (day ? 0.22f : 0.12f));
    g.strokePath (rims, juce::PathStrokeType (0.75f * s));
}
