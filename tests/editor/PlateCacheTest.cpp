#include "editor/look/PlateCache.h"
#include "editor/look/RackLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Painter = std::function<void (juce::Graphics&)>;

juce::Image paintImage (int width, int height, float scale, const Painter& painter)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                       juce::roundToInt ((float) height * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff805020));
    g.addTransform (juce::AffineTransform::scale (scale));
    // A caller may leave a translucent colour set; plates ignore it.
    g.setColour (juce::Colours::white.withAlpha (0.3f));
    painter (g);
    return image;
}

// Pixels that the plate's rounded clip only partly covers: there the plate
// drawn layer by layer lets the background through once per layer, while the
// kept image is composed once and then laid over it, so the two may differ by
// a few levels. JUCE's clip reaches full cover only well inside the edge, so
// the mask is filled through the same kind of clip.
juce::Image rimMask (int width, int height, float scale, juce::Rectangle<float> area, float radius)
{
    juce::Image mask (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                      juce::roundToInt ((float) height * scale), true, juce::SoftwareImageType());
    juce::Graphics g (mask);
    g.addTransform (juce::AffineTransform::scale (scale));
    juce::Path plate;
    plate.addRoundedRectangle (area, radius);
    g.reduceClipRegion (plate);
    g.fillAll (juce::Colours::white);
    return mask;
}

// The plate drawn line by line into an image of its own whose device origin
// lies at the plate's device corner, as a kept plate is made, then laid at its
// place with a plain copy. Opaque chassis images cover the plate's whole
// pixels; others get a transparent pixel of margin.
juce::Image drawnFromItsOwnCorner (int width, int height, float scale, juce::Rectangle<float> area, bool opaque,
                                   const Painter& painter)
{
    const auto device = area * scale;
    const auto corner = opaque ? device.toNearestIntEdges() : device.getSmallestIntegerContainer().expanded (1);
    juce::Image own (opaque ? juce::Image::RGB : juce::Image::ARGB, corner.getWidth(), corner.getHeight(), true,
                     juce::SoftwareImageType());
    {
        juce::Graphics g (own);
        g.addTransform (
            juce::AffineTransform::scale (scale).translated ((float) -corner.getX(), (float) -corner.getY()));
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        painter (g);
    }
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                       juce::roundToInt ((float) height * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff805020));
    g.drawImageAt (own, corner.getX(), corner.getY());
    return image;
}

struct Difference
{
    int inside = 0; // largest channel difference where the plate covers the pixel
    int rim = 0;    // largest channel difference on partly covered pixels
};

Difference compare (const juce::Image& a, const juce::Image& b, const juce::Image& mask)
{
    Difference d;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            const int diff = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                         std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
            const auto coverage = mask.getPixelAt (x, y).getAlpha();
            int& worst = (coverage == 0 || coverage == 255) ? d.inside : d.rim;
            worst = juce::jmax (worst, diff);
        }
    return d;
}
} // namespace

// The kept plates must show exactly what drawing them line by line shows: at
// the origin and off it (the checker's lattice hangs on the origin), at a
// fractional position, on a context of twice the pixel density, and again
// after the lighting and the view changed (no stale plate).
TEST (PlateCache, KeptPlatesEqualTheDrawnOnes)
{
    struct Case
    {
        const char* name;
        bool checker;
        juce::Rectangle<float> area;
        float radius;
        float scale;
    };
    const Case cases[] = {
        { "chassis at the origin", true, { 0.0f, 0.0f, 700.0f, 420.0f }, 0.0f, 1.0f },
        { "chassis off the origin", true, { 13.0f, 7.0f, 301.0f, 203.0f }, 0.0f, 1.0f },
        { "chassis at twice the density", true, { 5.0f, 3.0f, 240.0f, 160.0f }, 0.0f, 2.0f },
        { "steel panel", false, { 0.0f, 0.0f, 337.0f, 500.0f }, 6.0f, 1.0f },
        { "steel at a fractional place", false, { 10.5f, 20.25f, 200.0f, 150.0f }, 9.0f, 1.0f },
        { "steel at twice the density", false, { 4.0f, 6.0f, 180.0f, 120.0f }, 6.0f, 2.0f },
    };
    for (const auto& c : cases)
    {
        const int width = (int) c.area.getRight() + 8;
        const int height = (int) c.area.getBottom() + 8;
        RackLookAndFeel kept, drawn;
        drawn.setPlateCacheEnabled (false);
        auto paint = [&] (RackLookAndFeel& look)
        {
            return paintImage (width, height, c.scale,
                               [&] (juce::Graphics& g)
                               {
                                   if (c.checker)
                                       look.paintChecker (g, c.area.toNearestInt());
                                   else
                                       look.paintSteel (g, c.area, c.radius);
                               });
        };
        const auto mask = rimMask (width, height, c.scale, c.area, c.radius);

        struct Look
        {
            bool flat, day;
            const char* name;
        };
        for (const auto& view : { Look{ false, false, "dusk" }, Look{ false, true, "day" }, Look{ true, false, "flat" },
                                  Look{ false, false, "dusk again" } })
        {
            SCOPED_TRACE (std::string (c.name) + ", " + view.name);
            kept.flatView = drawn.flatView = view.flat;
            kept.dayLighting = drawn.dayLighting = view.day;
            paint (kept); // the first paint keeps the plate, the second copies it
            const auto keptImage = paint (kept);
            const auto difference = compare (keptImage, paint (drawn), mask);
            // JUCE 8 draws the same plate under a scaling transform a level
            // apart here and there, depending on where the device origin lies
            // (JUCE 7 draws it alike anywhere): drawn at its own corner, as a
            // kept plate is, it may differ by that level from the plate drawn
            // in place. The copy itself adds nothing.
            EXPECT_LE (difference.inside, c.scale == 1.0f ? 0 : 1);
            EXPECT_LE (difference.rim, 3);
            const auto fromItsCorner = drawnFromItsOwnCorner (width, height, c.scale, c.area, c.checker,
                                                              [&] (juce::Graphics& g)
                                                              {
                                                                  if (c.checker)
                                                                      drawn.paintChecker (g, c.area.toNearestInt());
                                                                  else
                                                                      drawn.paintSteel (g, c.area, c.radius);
                                                              });
            EXPECT_EQ (compare (keptImage, fromItsCorner, mask).inside, 0) << "the kept plate is copied unchanged";
        }
    }
}

// Resizing a window leaves one plate per size behind; the pixel budget keeps
// the cache from growing without bound while the plate in use stays.
TEST (PlateCache, DropsTheOldestPlatesBeyondItsBudget)
{
    qlx::PlateCache cache;
    int painted = 0;
    juce::Image target (juce::Image::ARGB, 8, 8, true, juce::SoftwareImageType());
    juce::Graphics g (target);
    auto paintPlate = [&] (int width)
    {
        cache.paint (g, { qlx::PlateCache::Kind::checker, { 0.0f, 0.0f, (float) width, 1000.0f }, 0.0f, false, false },
                     [&] (juce::Graphics&) { ++painted; });
    };

    // 2000 x 1000 pixels each: the budget holds six of them.
    for (int width = 2000; width < 2020; ++width)
        paintPlate (width);
    EXPECT_EQ (painted, 20);
    EXPECT_EQ (cache.size(), (int) (qlx::PlateCache::kPixelBudget / (2000 * 1000)));

    paintPlate (2019); // the newest is kept
    EXPECT_EQ (painted, 20);
    paintPlate (2000); // the oldest was dropped
    EXPECT_EQ (painted, 21);
}
