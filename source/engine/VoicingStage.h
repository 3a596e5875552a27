#pragma once

#include "engine/Biquad.h"
#include "engine/DesignKey.h"

#include <array>
#include <cstdint>

namespace qlx
{
// The voicing after the drive, left and right side by side: the variation's
// two tiny shelves per channel, mono below and width (on mid and side), and
// the tilt's pair of opposite shelves at 1 kHz.
class VoicingStage
{
public:
    // What a stretch needs from the control tick.
    struct Settings
    {
        bool voiced = false; // variation engaged
        bool stereo = false; // mono below or width engaged
        bool mono = false;
        double monoCoeff = 0.0; // the mono-below one-pole's coefficient
        double widthMid = 1.0;
        double widthSide = 1.0;
    };

    // What the two channels' variation shelves are designed from.
    struct VariationInputs
    {
        double amount = 0.0;
        std::int32_t leftChannel = 0;
        std::int32_t rightChannel = 0;
        double rate = 0.0;
        bool operator== (const VariationInputs& o) const noexcept
        {
            return amount == o.amount && leftChannel == o.leftChannel && rightChannel == o.rightChannel &&
                   rate == o.rate;
        }
    };

    // Identity sections, the tilt at rest, designs to be made again.
    void reset() noexcept;

    // One control tick's step of the tilt towards goalDb (clamped to +-6 dB).
    // A tilt too small to count comes to rest at exactly 0, where the stage
    // stops; one that starts again starts from silent sections.
    void glideTilt (double goalDb, double alpha) noexcept;
    double tilt() const noexcept { return smoothedTilt; }

    // The variation's shelves for the channel (the right one the next
    // channel when analog) and the tilt's at the current tilt; only where an
    // input changed.
    void design (double variationPct, std::int32_t channel, bool analog, double rate) noexcept;

    // Over `count` (left, right) pairs in place.
    void process (double* pairs, std::int32_t count, const Settings& settings) noexcept;

private:
    using StereoSection = std::array<Biquad, 2>; // left, right

    StereoSection variationLow{}, variationHigh{}, tiltLow{}, tiltHigh{};
    DesignKey<VariationInputs> variationKey;
    DesignKey<ShelfGainInputs> tiltKey;
    double smoothedTilt = 0.0;
    double monoLowMid = 0.0;
    double monoLowSide = 0.0;
};
} // namespace qlx
