#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qlx
{
// Painted plates kept as images, so that later paints copy pixels instead of
// drawing hundreds of lines and diamonds. A plate is keyed by everything its
// pixels depend on: its kind, its whole area (the checker's lattice hangs on the
// coordinate origin), its corner radius, the view, the lighting and the
// context's pixel
// scale. Images are made at that scale, so a high-density display stays sharp;
// at scale 1 the copy lands on whole pixels. The least recently used plates go
// once the images hold more pixels than the budget (a window being resized
// leaves one plate per size behind). Message thread only.
class PlateCache
{
public:
    enum class Kind
    {
        checker,
        steel
    };

    struct Key
    {
        Kind kind;
        juce::Rectangle<float> area;
        float cornerRadius;
        bool flat;
        bool day;
    };

    using Painter = std::function<void (juce::Graphics&)>;

    // Copies the plate of this key into g, drawing it with the painter first
    // when no image of it is kept. The painter draws in g's coordinates.
    void paint (juce::Graphics& g, const Key& key, const Painter& painter);

    int size() const { return (int) entries.size(); }

    static constexpr std::int64_t kPixelBudget = 12 * 1024 * 1024;

private:
    struct Entry
    {
        Key key;
        float pixelScale;
        juce::Rectangle<int> deviceBounds;
        juce::Image image;
        std::uint64_t lastUse;
    };

    const Entry& find (const Key& key, float pixelScale, const Painter& painter);
    void evictBeyondBudget();

    std::vector<Entry> entries;
    std::uint64_t clock = 0;
};
} // namespace qlx
