#pragma once

#include <cstdint>

// The core's passes without state, four doubles at a time (two frames of
// pairs). Built with AVX2 in a file of its own and called only where the
// processor has it (qlx::fourWide()). Each value goes through the same IEEE
// operations in the same order as on the pair path, with no fused
// multiply-add, so the results are the same bits. Counts are in doubles
// (twice the frames of a stretch of pairs) and even; exp2Steps is fastTanh's
// table (kExp2Steps).
namespace qlx::wide
{
// One band lane of three sections on mid and side: for each section its b0,
// b1, b2, a1, a2, s1 and s2, each as (mid, side), the lane's two trims and
// where its contributions go. The states are read and written back.
struct BandLanePack
{
    double sections[3][7][2];
    double trim[2];
    double* out;
};

// out = chain (x) trim - x for each lane over `frames` (mid, side) frames,
// two lanes to a vector and every lane in one pass.
void bandContributions (BandLanePack* lanes, std::int32_t laneCount, const double* midSide,
                        std::int32_t frames) noexcept;

// values = values + (fastTanh (1.5 values) / 1.5 - values) depth: the band saturation.
void saturate (const double* exp2Steps, double* values, std::int32_t count, double depth) noexcept;

// values = fastTanh (drive low) inverse + (values - low): the transformer's curve.
void transformerCurve (const double* exp2Steps, double* values, const double* low, std::int32_t count, double drive,
                       double inverse) noexcept;

// shaped = (fastTanh (amount y2) + 4 fastTanh (quarter (y1 - y2))) inverse: the drive's curve.
void driveCurve (const double* exp2Steps, const double* y1, const double* y2, double* shaped, std::int32_t count,
                 double amount, double quarter, double inverse) noexcept;

// The drive's de-emphasis section and level keepers for left and right: the
// section's b0, b1, b2, a1, a2, s1 and s2 and the keepers' powers and gains,
// each as (left, right), and the keepers' one-pole coefficient.
struct DriveHoldPack
{
    double deemphasis[7][2];
    double powerIn[2];
    double powerOut[2];
    double gain[2];
    double coeff;
};

// The de-emphasis and the level keepers over `frames` (left, right) frames:
// pairs holds the drive's input and receives its output, curved holds the
// curve's output. Two frames at a time, so that the keepers' roots and
// quotients of two frames share one vector.
void driveHold (DriveHoldPack& pack, double* pairs, const double* curved, std::int32_t frames) noexcept;

// The loudness meter's K-weighting of the dry and the processed pair side by
// side: for the shelf and the high-pass their b0, b1, b2, a1, a2, s1 and s2,
// each as (dry left, dry right, processed left, processed right), and the
// (dry, processed) sums of the bucket and of the slice being filled.
struct WeightingPack
{
    double shelf[7][4];
    double highPass[7][4];
    double bucketSums[2];
    double sliceSums[2];
};

// Weighs `frames` frames of dry and processed pairs, each sample cleaned up
// as the pair path does it (the dry ones vouched finite with dryFinite), and
// adds kL^2 + kR^2 of each side to both sums, frame after frame. The states
// and sums are read and written back.
void weighDryAndProcessed (WeightingPack& pack, const double* dry, const double* processed, std::int32_t frames,
                           bool dryFinite) noexcept;

// The K-weighting of one pair whose samples are vouched finite, the shelf
// and the high-pass as the four lanes of one vector: for both, b0, b1, b2,
// a1, a2, s1 and s2 as (shelf left, shelf right, high-pass left, high-pass
// right), and the sums as in WeightingPack, (input, output) of one pair.
struct OnePairWeightingPack
{
    double stages[7][4];
    double bucketSums[2];
    double sliceSums[2];
};

// Weighs `frames` frames of (left, right), each sample limited as the pair
// path limits it, and adds kL^2 + kR^2 to both places of both sums, frame
// after frame. The high-pass lanes run one frame behind the shelf lanes, on
// the shelf's output of the frame before, so that the two recurrences share
// each step. The states and sums are read and written back.
void weighOnePair (OnePairWeightingPack& pack, const float* left, const float* right, std::int32_t frames) noexcept;
void weighOnePair (OnePairWeightingPack& pack, const double* left, const double* right, std::int32_t frames) noexcept;

// The meters of `frames` (left, right) frames that pass unchanged, each
// value as the pair path takes it: the largest of |l|, |r|, |(l + r) 0.5|
// and |(l - r) 0.5| in single precision (0 and up), and the sums of l^2,
// r^2 and l r added frame after frame from 0.
struct UnchangedMetersPack
{
    float peaks[4]; // left, right, mid, side
    double sumLL, sumRR, sumLR;
};

// The same meters over a block cut into stretches of kTallyStretch frames,
// as the core gathers them at neutral: within a stretch the sums run frame
// after frame from 0, and each stretch's sums are added to the block's as
// the stretch closes. `filled` counts the frames of the stretch being summed;
// the peaks run over the whole block. Sums are (l^2, r^2, l r).
constexpr std::int32_t kTallyStretch = 64;

struct UnchangedTally
{
    float peaks[4]; // left, right, mid, side
    double block[3];
    double stretch[3];
    std::int32_t filled;
};

// weighOnePair with the tally of the same frames taken in the slots the
// weighting's recurrence leaves idle.
void weighOnePairTallied (OnePairWeightingPack& pack, UnchangedTally& tally, const float* left, const float* right,
                          std::int32_t frames) noexcept;
void weighOnePairTallied (OnePairWeightingPack& pack, UnchangedTally& tally, const double* left, const double* right,
                          std::int32_t frames) noexcept;

void unchangedMeters (UnchangedMetersPack& pack, const float* left, const float* right, std::int32_t frames) noexcept;
void unchangedMeters (UnchangedMetersPack& pack, const double* left, const double* right, std::int32_t frames) noexcept;
} // namespace qlx::wide
