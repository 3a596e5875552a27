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
// values = values + (fastTanh (1.5 values) / 1.5 - values) depth: the band saturation.
void saturate (const double* exp2Steps, double* values, std::int32_t count, double depth) noexcept;

// values = fastTanh (drive low) inverse + (values - low): the transformer's curve.
void transformerCurve (const double* exp2Steps, double* values, const double* low, std::int32_t count, double drive,
                       double inverse) noexcept;

// shaped = (fastTanh (amount y2) + 4 fastTanh (quarter (y1 - y2))) inverse: the drive's curve.
void driveCurve (const double* exp2Steps, const double* y1, const double* y2, double* shaped, std::int32_t count,
                 double amount, double quarter, double inverse) noexcept;

} // namespace qlx::wide
