#pragma once

// Which vectors the core's stretch passes run in. The widest one this build
// and this processor offer is chosen once at start-up; the differential test
// forces each of the others to prove they give the same bits.
namespace qlx
{
enum class VectorPath
{
    plain, // one double at a time (a build without SSE2 pairs)
    sse2,  // pairs of doubles
    avx2   // pairs, and four doubles in the passes without state
};

// The widest path this build can run on this processor.
VectorPath widestVectorPath() noexcept;

// The path in use.
VectorPath vectorPath() noexcept;

// Not while processing. Returns false, and changes nothing, for a path this
// build or processor cannot run.
bool useVectorPath (VectorPath path) noexcept;

// True while the four-wide passes run.
bool fourWide() noexcept;
} // namespace qlx
