#pragma once

// Runs a piece of a test in a forked child, so that the child can be given a
// file size limit (a write past it fails as on a full disk) or be killed in
// the middle of a write, and so that a call that would block for ever ends
// the child instead of the test run.
#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace forked
{
struct Outcome
{
    bool exited = false; // false: killed by `signal`
    int exitCode = -1;
    int signal = 0;
};

enum class SizeSignal
{
    ignored, // a write past the limit fails with EFBIG and the child goes on
    kills,   // the first write past the limit kills the child
};

struct Limits
{
    rlim_t fileSize = RLIM_INFINITY;
    SizeSignal sizeSignal = SizeSignal::ignored;
    unsigned int timeoutSeconds = 30; // then SIGALRM ends the child
};

// The child runs `body` and exits with its result, without running the
// parent's static destructors.
inline Outcome run (const std::function<int()>& body, const Limits& limits = {})
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        const rlimit noCore{ 0, 0 };
        ::setrlimit (RLIMIT_CORE, &noCore);
        if (limits.sizeSignal == SizeSignal::ignored)
            ::signal (SIGXFSZ, SIG_IGN);
        const rlimit size{ limits.fileSize, limits.fileSize };
        ::setrlimit (RLIMIT_FSIZE, &size);
        ::alarm (limits.timeoutSeconds);
        ::_exit (body());
    }

    Outcome outcome;
    int status = 0;
    if (child < 0 || ::waitpid (child, &status, 0) != child)
        return outcome;
    outcome.exited = WIFEXITED (status);
    outcome.exitCode = outcome.exited ? WEXITSTATUS (status) : -1;
    outcome.signal = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
    return outcome;
}
} // namespace forked
