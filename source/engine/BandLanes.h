#pragma once

#include "engine/Biquad.h"
#include "engine/Controls.h"
#include "engine/DesignKey.h"
#include "engine/ParallelCoreDesign.h"

#include <array>
#include <cstdint>

namespace qlx
{
// The four bands, each a lane of two section chains (its mid and its side
// version) on the dry mid and side. Each engaged lane adds its weighted
// difference from the dry signal to the sums, lane after lane. A boost/cut
// flip cannot glide: the lane crossfades from its old chains over 20 ms.
class BandLanes
{
public:
    // What a stretch needs from the control tick, lane by lane.
    struct Levels
    {
        std::array<double, 4> midWeight{};
        std::array<double, 4> sideWeight{};
        std::array<double, 4> saturation{}; // 0.1 a^2, or 0 without band saturation
        std::array<bool, 4> on{};
    };

    // What a lane's two chains are designed from.
    struct LaneInputs
    {
        double amount = 0.0;
        bool boost = false;
        double freqHz = 0.0;
        double bandwidth = 0.0;
        double offsetOct = 0.0;
        BandKind kind = BandKind::low;
        double rate = 0.0;
        bool operator== (const LaneInputs& o) const noexcept
        {
            return amount == o.amount && boost == o.boost && freqHz == o.freqHz && bandwidth == o.bandwidth &&
                   offsetOct == o.offsetOct && kind == o.kind && rate == o.rate;
        }
    };

    struct Lane
    {
        SectionChain midChain;
        SectionChain sideChain;
        SectionChain fadingMid; // the chains before a boost/cut flip, faded out
        SectionChain fadingSide;
        double fade = 1.0;
        bool active = false;
        bool designed = false;
        bool lastBoost = false;
        double midTrim = 1.0;
        double sideTrim = 1.0;
        DesignKey<LaneInputs> key;
    };

    // Empty chains at rest, designs to be made again.
    void reset() noexcept;

    // Each lane's chains for its band, starting a crossfade where a band
    // flipped between boost and cut; each only where an input changed. grid
    // is the contour band's loudness trim grid at the rate.
    void design (const std::array<BandControl, 4>& bands, double rate, const coredesign::TrimGrid& grid) noexcept;

    // The sums start as the dry (mid, side) pairs and receive every engaged
    // lane's contribution over `count` pairs; rampStep is the crossfade's
    // step per sample.
    void process (const double* midSide, double* sums, std::int32_t count, const Levels& levels,
                  double rampStep) noexcept;

private:
    std::array<Lane, 4> lanes{};
};
} // namespace qlx
