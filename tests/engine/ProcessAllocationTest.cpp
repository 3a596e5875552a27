// Replaces the global allocation functions and pthread_mutex_lock for the whole
// test program with counting versions. Only calls made on a thread that has
// raised its watch flag are counted, so the rest of the program is unaffected.
#include "engine/ParallelCore.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

using namespace qlx;

namespace
{
// One set per thread, so allocations or locks on the test runner's other threads can't disturb a
// watched test.
thread_local bool watching = false;
thread_local int allocations = 0;
thread_local int locks = 0;

// Built on malloc, since using new here would call itself. A null result becomes std::bad_alloc
// because the throwing forms of new may not return null.
void* countedAllocate (std::size_t size)
{
    if (watching)
        ++allocations;
    // malloc (0) may return null, which would pass for exhausted memory, so an empty request takes
    // one byte.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size)
{
    return countedAllocate (size);
}

void* operator new[] (std::size_t size)
{
    return countedAllocate (size);
}

// The nothrow forms report failure as null. Going through countedAllocate would let its exception
// leave a noexcept function and end the program.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (watching)
        ++allocations;
    return std::malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    if (watching)
        ++allocations;
    return std::malloc (size == 0 ? 1 : size);
}

// Frees go into the same counter as allocations. Deleting null releases nothing, so it isn't
// counted.
void operator delete (void* p) noexcept
{
    if (watching && p != nullptr)
        ++allocations;
    std::free (p);
}

void operator delete[] (void* p) noexcept
{
    if (watching && p != nullptr)
        ++allocations;
    std::free (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    if (watching && p != nullptr)
        ++allocations;
    std::free (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    if (watching && p != nullptr)
        ++allocations;
    std::free (p);
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    // RTLD_NEXT finds the definition after this one in the search order; a plain lookup by name
    // could return this function and recurse without end.
    static const Lock real = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    if (watching)
        ++locks;
    return real (mutex);
}

namespace
{
// Counts stay readable after the scope ends, until the next Watch zeroes them.
struct Watch
{
    Watch()
    {
        allocations = 0;
        locks = 0;
        watching = true;
    }
    ~Watch() { watching = false; }
};

// Every stage engaged, switches flipping and a sweep running, a non-finite
// sample, a held block and an exchange: every path of process must stay
// free of allocations and locks.
TEST (ProcessRealTime, AllocatesNothingAndTakesNoLock)
{
    // Construction, prepare and the buffers below may allocate, so they come before the Watch.
    auto primary = std::make_unique<ParallelCore>();
    auto secondary = std::make_unique<ParallelCore>();
    primary->prepare (48000.0, 512);
    secondary->prepare (48000.0, 512);

    Controls busy;
    busy.inputGainDb = 2.0;
    busy.transformerPct = 60.0;
    for (auto& band : busy.bands)
        band.amount = 0.8;
    busy.hpfPosition = 0.4;
    busy.lpfPosition = 0.7;
    busy.driveAmountPct = 50.0;
    busy.driveFocusPct = 30.0;
    busy.tiltDb = 3.0;
    busy.variationAmountPct = 100.0;
    busy.monoPosition = 0.5;
    busy.widthPct = 40.0;
    busy.gainMatchDb = -1.0;

    std::vector<double> left (512), right (512);
    std::vector<float> leftF (512), rightF (512);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        left[i] = leftF[i] = static_cast<float> (0.3 * std::sin (0.05 * static_cast<double> (i)));
        right[i] = rightF[i] = static_cast<float> (0.2 * std::cos (0.03 * static_cast<double> (i)));
    }

    Watch watch;
    for (int block = 0; block < 200; ++block)
    {
        Controls c = busy;
        // Steps through the bands and flips direction every four blocks: blocks 0 to 3 boost bands
        // 0 to 3, blocks 4 to 7 turn boost off.
        c.bands[block % 4].boost = (block / 4) % 2 == 0;
        c.bands[1].freqHz = 300.0 + 10.0 * block;
        c.hpfSteep = block % 3 == 0;
        c.lpfSteep = block % 5 == 0;
        c.monitorMode = static_cast<qlx::MonitorMode> ((block / 7) % 4);
        c.bypass = block % 11 == 0;
        if (block == 50)
            left[17] = std::numeric_limits<double>::quiet_NaN();
        primary->process (left.data(), right.data(), 512, c);
        // The float buffers run a block shorter than the prepared 512, and the next call an empty
        // one.
        primary->process (leftF.data(), rightF.data(), 333, c);
        primary->process (left.data(), right.data(), 0, c);
        // Ten exchanges, at blocks 0, 20 and so on up to 180, each followed by held blocks in both
        // sample types.
        if (block % 20 == 0)
        {
            primary->exchangeProcessing (*secondary);
            secondary->processHeld (left.data(), right.data(), 512);
            secondary->processHeld (leftF.data(), rightF.data(), 100);
        }
        // The buffers are not refilled between blocks, so this replaces the NaN put in at block
        // 50.
        left[17] = 0.1;
    }
    const int seenAllocations = allocations;
    const int seenLocks = locks;
    // Lowered before the assertions, because a failing one builds its message on the heap.
    watching = false;
    EXPECT_EQ (seenAllocations, 0);
    EXPECT_EQ (seenLocks, 0);

    // The counters themselves work.
    {
        // Zero counts would also appear if the replacements were never reached; one known
        // allocation and one lock rule that out.
        Watch check;
        auto p = std::make_unique<int> (3);
        std::mutex m;
        m.lock();
        m.unlock();
        EXPECT_GE (allocations, 1);
        EXPECT_GE (locks, 1);
    }
}
} // namespace
