#pragma once

// The design helpers the parallel core's control tick, its stages and its
// small-signal model share: one home for each curve from a setting to a
// filter. For the core's and its stages' files only.

#include "engine/Biquad.h"
#include "engine/Controls.h"
#include "engine/Pi.h"

#include <array>
#include <cstdint>

namespace qlx::coredesign
{
bool shelfPathOn (bool highPass, double position) noexcept;

// A pass filter built from -12 dB shelves: one at the corner, or two at 0.8
// and 1.25 times the corner for the steep slope.
void designShelfChain (SectionChain& chain, bool steep, bool highPass, double position, double rate) noexcept;

// The width stage's gains of mid and side.
void widthFactors (double widthPct, double& mid, double& side) noexcept;

// Shelf corner of a fixed-frequency stage, pulled below 0.45 fs at low rates.
double stageFrequency (double nominal, double rate) noexcept;

// Each channel number's own fixed pair of tiny shelves, from an integer hash
// so that a channel sounds the same in every session.
void designVoicing (Biquad& low, Biquad& high, std::int32_t channel, double amount, double rate) noexcept;

// Frequencies and weights of the contour band's loudness trim at one rate.
struct TrimGrid
{
    std::array<double, 64> cosW{};
    std::array<double, 64> sinW{};
    std::array<double, 64> weight{};
    double weightSum = 0.0;
    void build (double rate) noexcept;
};

// One band's cascade (three sections) for its mid (upper false) or side
// version; trim receives the gain its output is multiplied by. grid serves
// the contour band's trim and is read only for it.
void designBand (const BandControl& band, SectionArray& sections, std::int32_t& count, double rate, bool upper,
                 double& trim, const TrimGrid& grid) noexcept;
} // namespace qlx::coredesign
