// Proves that the audio thread neither allocates, nor locks, nor blocks:
// this program replaces the allocation functions and interposes the lock and
// sleep primitives, and records every call made by a thread while it is
// inside processBlock.
#include "../PlainValues.h"
#include "RealtimeWatch.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <dlfcn.h>
#include <new>
#include <pthread.h>
#include <semaphore.h>
#include <thread>
#include <time.h>
#include <unistd.h>

// glibc's own entry points to its allocator. The replacements below forward to these, because
// calling malloc by name would re-enter the replacement, and dlsym may itself allocate.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
// One flag per thread, so work on a message thread is not counted while another thread renders.
// All three variables are constant-initialised, so allocations made before main can already read
// them.
thread_local bool watching = false;
std::atomic<int> violations{ 0 };
std::atomic<const char*> firstViolation{ nullptr };

// Every replacement calls this before it forwards, so it must not allocate or lock itself. The
// pointer is stored without copying the text, so callers pass string literals.
void note (const char* what) noexcept
{
    if (! watching)
        return;
    const char* none = nullptr;
    // The exchange succeeds only while the name is still null, so later violations leave the first
    // one in place. The name is stored before the count rises, so a reader that sees a count above
    // zero also finds a name.
    firstViolation.compare_exchange_strong (none, what);
    violations.fetch_add (1);
}

// Marks the calling thread as the audio thread for the lifetime of the scope.
struct AudioThreadScope
{
    // The flag is not a nesting count: the first scope to close ends the watch, even inside an
    // outer scope or a begin() and end() pair.
    AudioThreadScope() noexcept { watching = true; }
    ~AudioThreadScope() { watching = false; }
};

// RTLD_NEXT looks up the definition that follows this program's own in search order, so a wrapper
// reaches the library function instead of calling itself. Function must match the signature of the
// named function exactly, since the cast checks nothing.
template <typename Function>
Function realFunction (const char* name)
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
} // namespace

namespace realtime_watch
{
// Applies to the calling thread only, so begin() and end() must run on the thread that renders.
// Results from earlier stretches stay until clear() is called.
void begin() noexcept
{
    watching = true;
}

void end() noexcept
{
    watching = false;
}

int violationCount() noexcept
{
    return violations.load();
}

// Null until something has been recorded, so callers must check before using it as text.
const char* firstViolationSeen() noexcept
{
    return firstViolation.load();
}

// Resets the totals shared by all threads but leaves each thread's watching flag as it is.
void clear() noexcept
{
    violations = 0;
    firstViolation = nullptr;
}
} // namespace realtime_watch

// C allocation: JUCE's heap blocks use malloc directly.
extern "C"
{
    void* malloc (size_t size)
    {
        note ("malloc");
        return __libc_malloc (size);
    }
    void* calloc (size_t count, size_t size)
    {
        note ("calloc");
        return __libc_calloc (count, size);
    }
    void* realloc (void* pointer, size_t size)
    {
        note ("realloc");
        return __libc_realloc (pointer, size);
    }
    void free (void* pointer)
    {
        // Freeing null does no allocator work and is not recorded, so deleting a null pointer on
        // the audio thread does not count either.
        if (pointer != nullptr)
            note ("free");
        __libc_free (pointer);
    }
    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        note ("posix_memalign");
        *result = __libc_memalign (alignment, size);
        // posix_memalign reports failure through its return value, so a null block becomes ENOMEM
        // here.
        return *result != nullptr ? 0 : ENOMEM;
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        note ("pthread_mutex_lock");
        // The static keeps the address found on the first call, so later calls skip the lookup.
        // The other wrappers below do the same.
        static auto real = realFunction<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
        return real (mutex);
    }
    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        note ("pthread_rwlock_rdlock");
        static auto real = realFunction<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
        return real (lock);
    }
    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        note ("pthread_rwlock_wrlock");
        static auto real = realFunction<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
        return real (lock);
    }
    int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        note ("pthread_cond_wait");
        static auto real = realFunction<int (*) (pthread_cond_t*, pthread_mutex_t*)> ("pthread_cond_wait");
        return real (condition, mutex);
    }
    int sem_wait (sem_t* semaphore)
    {
        note ("sem_wait");
        static auto real = realFunction<int (*) (sem_t*)> ("sem_wait");
        return real (semaphore);
    }
    int nanosleep (const struct timespec* request, struct timespec* remaining)
    {
        note ("nanosleep");
        static auto real = realFunction<int (*) (const struct timespec*, struct timespec*)> ("nanosleep");
        return real (request, remaining);
    }
    int usleep (useconds_t microseconds)
    {
        note ("usleep");
        static auto real = realFunction<int (*) (useconds_t)> ("usleep");
        return real (microseconds);
    }
}

// C++ allocation, routed through the counted C functions above.
void* operator new (size_t size)
{
    // malloc (0) may return null, which would look like a failure here, so an empty request asks
    // for one byte. The violation is recorded under the name "malloc".
    if (void* p = malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (size_t size)
{
    return operator new (size);
}
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    return malloc (size == 0 ? 1 : size);
}
void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    return malloc (size == 0 ? 1 : size);
}
void* operator new (size_t size, std::align_val_t alignment)
{
    void* p = nullptr;
    // posix_memalign requires an alignment of at least the pointer size: with 8-byte pointers, a
    // request for 4 is raised to 8, while 64 stays 64.
    if (posix_memalign (&p, std::max ((size_t) alignment, sizeof (void*)), size == 0 ? 1 : size) == 0)
        return p;
    throw std::bad_alloc();
}
void* operator new[] (size_t size, std::align_val_t alignment)
{
    return operator new (size, alignment);
}
// All the delete forms end in the counted free, including the sized and aligned ones, because
// glibc releases memalign blocks through the same call as malloc blocks.
void operator delete (void* p) noexcept
{
    free (p);
}
void operator delete[] (void* p) noexcept
{
    free (p);
}
void operator delete (void* p, size_t) noexcept
{
    free (p);
}
void operator delete[] (void* p, size_t) noexcept
{
    free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    free (p);
}
void operator delete (void* p, size_t, std::align_val_t) noexcept
{
    free (p);
}
void operator delete[] (void* p, size_t, std::align_val_t) noexcept
{
    free (p);
}

namespace
{
constexpr int kBlock = 256;

using testing_support::setPlain;

void engageEverything (DovraneProcessor& processor)
{
    const std::pair<const char*, float> settings[] = {
        { "input.transformer_pct", 40.0f },
        { "low.amount", 0.5f },
        { "contour.amount", 0.4f },
        { "mid.amount", 0.6f },
        { "mid.boost", 0.0f },
        { "high.amount", 0.5f },
        { "hpf.position", 0.3f },
        { "hpf.steep", 1.0f },
        { "lpf.position", 0.7f },
        { "drive.amount_pct", 60.0f },
        { "stereo.mono_position", 0.4f },
        { "stereo.width_pct", 30.0f },
        { "curve.tilt", 1.5f },
        { "gain_match.correction_db", 1.0f },
    };
    for (const auto& [id, value] : settings)
        setPlain (processor, id, value);
}

// The phase is carried by reference, so the sine runs on across block boundaries. The channels sit
// one radian apart, which gives a signal that differs between left and right. The buffer needs at
// least two channels.
template <typename Sample>
void fill (juce::AudioBuffer<Sample>& buffer, int& phase)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i, ++phase)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, (Sample) (0.3 * std::sin (0.031 * phase + c)));
}

// Runs blocks on this thread as the audio thread, in both precisions, with
// host bypass in between.
template <typename Sample>
void renderWatched (DovraneProcessor& processor, int blocks)
{
    // The buffers are created before any scope opens, so their own allocations are not counted.
    juce::AudioBuffer<Sample> buffer (2, kBlock);
    juce::MidiBuffer midi;
    int phase = 0;
    for (int b = 0; b < blocks; ++b)
    {
        fill (buffer, phase);
        if (b % 50 == 20)
            processor.reset(); // the next block applies it
        // Opened after fill and reset, so only the process call is watched, and closed at the end
        // of each pass. Resets come before blocks 20, 70, 120 and so on; bypassed blocks are 5,
        // 22, 39 and so on.
        AudioThreadScope scope;
        if (b % 17 == 5)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
    }
}

struct RealtimeSafety : ::testing::TestWithParam<int>
{
    void SetUp() override
    {
        // The totals are global to the program, so whatever an earlier test recorded has to be
        // cleared first.
        violations = 0;
        firstViolation = nullptr;
    }

    void expectClean()
    {
        const char* what = firstViolation.load();
        EXPECT_EQ (violations.load(), 0) << "first: " << (what != nullptr ? what : "");
    }
};

TEST_P (RealtimeSafety, ProcessingNeitherAllocatesNorLocksNorBlocks)
{
    DovraneProcessor processor;
    setPlain (processor, "quality.factor", (float) GetParam());
    engageEverything (processor);
    processor.setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    // Preparation happens before any scope opens, so it may allocate freely.
    processor.prepareToPlay (48000.0, kBlock);

    // The message thread changes programs, switches sounds, moves controls
    // and switches the oversampling choice back and forth (the tick prepares
    // the other renderer and hands it over), and asks for resets, while the
    // audio thread renders.
    std::atomic<bool> running{ true };
    std::thread messageThread (
        [&]
        {
            int step = 0;
            while (running.load())
            {
                if (step % 3 == 0)
                    processor.setCurrentProgram (step % 2);
                else
                    engageEverything (processor);
                processor.renderer().fadeArmed = true;
                setPlain (processor, "global.bypass", step % 5 == 0 ? 1.0f : 0.0f);
                // The factor changes every four steps. With parameter 2, steps 0 to 3 ask for 2
                // and steps 4 to 7 ask for 2 % 5 + 1 = 3; parameter 5 alternates with 1. The two
                // values differ for each of the five parameters, so there is always a real switch.
                setPlain (processor, "quality.factor", (float) ((step / 4) % 2 == 0 ? GetParam() : GetParam() % 5 + 1));
                processor.messageTick();
                if (step % 7 == 3)
                    processor.reset();
                ++step;
                // This sleep is not a violation, as watching is false on this thread.
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

    renderWatched<float> (processor, 400);
    renderWatched<double> (processor, 400);
    running = false;
    // The lambda holds references to running and processor, so the thread must finish before they
    // go out of scope. A std::thread destroyed while still joinable would end the program.
    messageThread.join();
    expectClean();
}

INSTANTIATE_TEST_SUITE_P (EveryFactor, RealtimeSafety, ::testing::Values (1, 2, 3, 4, 5));

// Checks the detector itself, since a watch that recorded nothing would let the tests above pass
// emptily.
TEST (RealtimeDetector, CatchesAnAllocationAndALock)
{
    violations = 0;
    {
        AudioThreadScope scope;
        auto* leak = new int (3);
        delete leak;
        std::mutex mutex;
        std::lock_guard<std::mutex> lock (mutex);
    }
    // The three are malloc from new, free from delete, and the mutex lock. Unlocking is not
    // interposed and adds nothing.
    EXPECT_GE (violations.load(), 3);
    violations = 0;
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // Lives across RUN_ALL_TESTS, so JUCE is set up before the first processor is built and shut
    // down only after the last test.
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
