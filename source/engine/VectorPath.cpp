#include "engine/VectorPath.h"

#include "engine/DoublePair.h"

#include <atomic>

namespace qlx
{
namespace
{
VectorPath detectWidest() noexcept
{
#if DOVRANE_PAIR_SSE2 && DOVRANE_WIDE_AVX2 && (defined(__GNUC__) || defined(__clang__))
    if (__builtin_cpu_supports ("avx2"))
        return VectorPath::avx2;
#endif
    return DOVRANE_PAIR_SSE2 ? VectorPath::sse2 : VectorPath::plain;
}

const VectorPath widest = detectWidest();
std::atomic<bool> wide{ widest == VectorPath::avx2 };
std::atomic<VectorPath> inUse{ widest };
} // namespace

VectorPath widestVectorPath() noexcept
{
    return widest;
}

VectorPath vectorPath() noexcept
{
    return inUse.load (std::memory_order_relaxed);
}

bool useVectorPath (VectorPath path) noexcept
{
    if (path == VectorPath::plain && widest != VectorPath::plain)
        return false; // pairs are built in: the plain path is a build of its own
    if (path == VectorPath::avx2 && widest != VectorPath::avx2)
        return false;
    if (path == VectorPath::sse2 && widest == VectorPath::plain)
        return false;
    inUse.store (path, std::memory_order_relaxed);
    wide.store (path == VectorPath::avx2, std::memory_order_relaxed);
    return true;
}

bool fourWide() noexcept
{
    return wide.load (std::memory_order_relaxed);
}
} // namespace qlx
