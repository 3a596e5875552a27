#include "editor/look/PlateCache.h"

namespace qlx
{
namespace
{
bool sameKey (const PlateCache::Key& a, const PlateCache::Key& b)
{
    return a.kind == b.kind && a.area == b.area && a.cornerRadius == b.cornerRadius && a.flat == b.flat &&
           a.day == b.day;
}

std::int64_t pixelCount (const juce::Image& image)
{
    return (std::int64_t) image.getWidth() * image.getHeight();
}
} // namespace

void PlateCache::paint (juce::Graphics& g, const Key& key, const Painter& painter)
{
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const Entry& entry = find (key, pixelScale, painter);

    // The copy must not take on the alpha of whatever colour the caller left set.
    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    const auto origin = entry.deviceBounds.getPosition();
    if (pixelScale == 1.0f)
        g.drawImageAt (entry.image, origin.x, origin.y);
    else
        g.drawImageTransformed (entry.image,
                                juce::AffineTransform::translation (origin.toFloat()).scaled (1.0f / pixelScale));
}

const PlateCache::Entry& PlateCache::find (const Key& key, float pixelScale, const Painter& painter)
{
    ++clock;
    for (auto& entry : entries)
        if (sameKey (entry.key, key) && entry.pixelScale == pixelScale)
        {
            entry.lastUse = clock;
            return entry;
        }

    // The chassis covers whole pixels and is kept without alpha, which JUCE
    // copies instead of blending. Other plates get a transparent margin of one
    // pixel: an image edge on the plate's own edge would change how JUCE covers
    // the last column and row.
    const auto scaledArea = key.area * pixelScale;
    const bool opaque = key.kind == Kind::checker && scaledArea.toNearestIntEdges().toFloat() == scaledArea;
    const auto deviceBounds =
        opaque ? scaledArea.toNearestIntEdges() : scaledArea.getSmallestIntegerContainer().expanded (1);
    juce::Image image (opaque ? juce::Image::RGB : juce::Image::ARGB, juce::jmax (1, deviceBounds.getWidth()),
                       juce::jmax (1, deviceBounds.getHeight()), true);
    {
        juce::Graphics ig (image);
        ig.addTransform (juce::AffineTransform::scale (pixelScale)
                             .translated ((float) -deviceBounds.getX(), (float) -deviceBounds.getY()));
        painter (ig);
    }
    entries.push_back ({ key, pixelScale, deviceBounds, image, clock });
    evictBeyondBudget();
    return entries.back();
}

void PlateCache::evictBeyondBudget()
{
    std::int64_t total = 0;
    for (const auto& entry : entries)
        total += pixelCount (entry.image);

    // The newest plate (the last one) is the one being painted: it stays.
    while (total > kPixelBudget && entries.size() > 1)
    {
        auto oldest = entries.begin();
        for (auto it = entries.begin(); it != entries.end() - 1; ++it)
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        total -= pixelCount (oldest->image);
        entries.erase (oldest);
    }
}
} // namespace qlx
