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
    __builtin_cpu_init(); // may run before main, from another file's start-up
    if (__builtin_cpu_supports ("avx2"))
        return VectorPath::avx2;
#endif
    return DOVRANE_PAIR_SSE2 ? VectorPath::sse2 : VectorPath::plain;
}

// Constant-initialised, so that a start-up that asks before this file's own
// start-up has run still finds a defined state: not chosen yet.
constexpr int kNotChosen = -1;
std::atomic<int> inUse{ kNotChosen };

// The choice is made at start-up, never first on the audio thread.
const VectorPath chosenAtStartUp = vectorPath();
} // namespace

VectorPath widestVectorPath() noexcept
{
    static const VectorPath widest = detectWidest();
    return widest;
}

VectorPath vectorPath() noexcept
{
    int path = inUse.load (std::memory_order_relaxed);
    if (path == kNotChosen)
    {
        path = static_cast<int> (widestVectorPath());
        inUse.store (path, std::memory_order_relaxed);
    }
    return static_cast<VectorPath> (path);
}

bool useVectorPath (VectorPath path) noexcept
{
    const VectorPath widest = widestVectorPath();
    if (path == VectorPath::plain && widest != VectorPath::plain)
        return false; // pairs are built in: the plain path is a build of its own
    if (path == VectorPath::avx2 && widest != VectorPath::avx2)
        return false;
    if (path == VectorPath::sse2 && widest == VectorPath::plain)
        return false;
    inUse.store (static_cast<int> (path), std::memory_order_relaxed);
    return true;
}

bool fourWide() noexcept
{
    return vectorPath() == VectorPath::avx2;
}
} // namespace qlx
