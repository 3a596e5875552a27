/*
 * Runs a high-pass and then a low-pass shelf chain in place over interleaved mid and side samples,
 * crossfading when a slope or an on/off state changes. Designing compares the new settings with
 * those each path last took; on such a change it moves the running chain aside and restarts the
 * fade, which processing then advances sample by sample. Filter state and fade position stay in
 * the paths between calls, so a fade may span several blocks.
 */
#include "engine/ShelfPaths.h"
#include "engine/ChainPair.h"
#include "engine/ParallelCoreDesign.h"
#include "engine/ParallelCoreStretch.h"

using namespace qlx::stretch;

namespace qlx
{
namespace
{
// With designed false, the next design takes its settings at once instead of fading from an empty
// chain.
void clearPath (ShelfPaths::Path& path) noexcept
{
    path.chain.clearState();
    path.fading.clearState();
    path.chain.count = 0;
    path.fading.count = 0;
    path.fade = 1.0;
    path.designed = false;
    path.lastSteep = false;
    path.active = false;
    path.key.valid = false;
}

void designPath (ShelfPaths::Path& path, bool steep, bool highPass, double position, double rate) noexcept
{
    const bool on = coredesign::shelfPathOn (highPass, position);
    // The old chain moves over with its filter state and so keeps sounding without a break, while
    // the new one starts from silence. A change of position alone skips this and redesigns without
    // a fade.
    if (path.designed && (steep != path.lastSteep || on != path.active))
    {
        path.fading = path.chain;
        path.chain.clearState();
        path.fade = 0.0;
        path.key.valid = false;
    }
    path.designed = true;
    path.lastSteep = steep;
    path.active = on;
    // While the path is off its position counts as 0, so moving the control then causes no
    // redesign.
    if (! path.key.changed ({ on, steep, on ? position : 0.0, rate }))
        return;
    path.chain.count = 0;
    if (on)
        coredesign::designShelfChain (path.chain, steep, highPass, position, rate);
}

bool pathSettled (const ShelfPaths::Path& path, bool steep) noexcept
{
    // An engaged path never counts as settled, even with its fade complete.
    return path.fade >= 1.0 && (! path.designed || (path.lastSteep == steep && ! path.active));
}

bool atRest (const ShelfPaths::Path& mid, const ShelfPaths::Path& side) noexcept
{
    return mid.fade >= 1.0 && side.fade >= 1.0;
}

// One path, mid and side side by side. A path whose crossfade has ended no
// longer reads its fading chain, so that chain may run on with its partner's
// without changing anything heard.
void runPath (ShelfPaths::Path& mid, ShelfPaths::Path& side, double* sums, std::int32_t count, double rampStep) noexcept
{
    ChainPair chain;
    ChainPair fading;
    chain.load (mid.chain, side.chain);
    // Taken before the loop, because the fade can reach 1 inside it and the fading chain's state
    // must still be stored afterwards.
    const bool wasFading = mid.fade < 1.0 || side.fade < 1.0;
    if (wasFading)
        fading.load (mid.fading, side.fading);

    DoublePair fade = pairOf (mid.fade, side.fade);
    const DoublePair one = splat (1.0);
    const DoublePair step = splat (rampStep);
    for (std::int32_t i = 0; i < count; ++i)
    {
        const DoublePair x = loadPair (sums + 2 * i);
        DoublePair y = chain.process (x);
        const PairMask stillFading = fade < one;
        if (maskBits (stillFading) != 0)
        {
            const DoublePair old = fading.process (x);
            // The fade steps before it mixes: with a step of 0.25 the first sample is a quarter
            // new and three quarters old, and the fourth is all new. A lane already at 1 keeps its
            // plain output.
            fade = select (stillFading, minOf (fade + step, one), fade);
            y = select (stillFading, y * fade + old * (one - fade), y);
        }
        storePair (sums + 2 * i, y);
    }

    chain.store (mid.chain, side.chain);
    if (wasFading)
        fading.store (mid.fading, side.fading);
    mid.fade = firstOf (fade);
    side.fade = secondOf (fade);
}
} // namespace

void ShelfPaths::reset() noexcept
{
    for (Path* path : { &hpfMid, &hpfSide, &lpfMid, &lpfSide })
        clearPath (*path);
}

void ShelfPaths::design (bool highSteep, double highPosition, bool lowSteep, double lowPosition, double rate) noexcept
{
    designPath (hpfMid, highSteep, true, highPosition, rate);
    designPath (hpfSide, highSteep, true, highPosition, rate);
    designPath (lpfMid, lowSteep, false, lowPosition, rate);
    designPath (lpfSide, lowSteep, false, lowPosition, rate);
}

bool ShelfPaths::settled (bool highSteep, bool lowSteep) const noexcept
{
    return pathSettled (hpfMid, highSteep) && pathSettled (hpfSide, highSteep) && pathSettled (lpfMid, lowSteep) &&
           pathSettled (lpfSide, lowSteep);
}

void ShelfPaths::process (double* sums, std::int32_t count, bool highPassOn, bool lowPassOn, double rampStep) noexcept
{
    // A path just switched off must keep running until its fade ends, or the old filter would cut
    // out abruptly.
    const bool highPass = highPassOn || hpfMid.fade < 1.0 || hpfSide.fade < 1.0;
    const bool lowPass = lowPassOn || lpfMid.fade < 1.0 || lpfSide.fade < 1.0;
    if (highPass && lowPass && atRest (hpfMid, hpfSide) && atRest (lpfMid, lpfSide))
    {
        // Both paths at rest: one pass, so that their recurrences overlap.
        ChainPair high;
        ChainPair low;
        high.load (hpfMid.chain, hpfSide.chain);
        low.load (lpfMid.chain, lpfSide.chain);
        for (std::int32_t i = 0; i < count; ++i)
            storePair (sums + 2 * i, low.process (high.process (loadPair (sums + 2 * i))));
        high.store (hpfMid.chain, hpfSide.chain);
        low.store (lpfMid.chain, lpfSide.chain);
        return;
    }
    if (highPass)
        runPath (hpfMid, hpfSide, sums, count, rampStep);
    if (lowPass)
        runPath (lpfMid, lpfSide, sums, count, rampStep);
}
} // namespace qlx
