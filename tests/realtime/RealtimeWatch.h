#pragma once

// The realtime watch of this program: between begin() and end() the calling
// thread counts as the audio thread, and every allocation, lock or wait it
// makes is counted.
namespace realtime_watch
{
void begin() noexcept;
void end() noexcept;
int violationCount() noexcept;
// The name of the first function seen, or nullptr.
const char* firstViolationSeen() noexcept;
void clear() noexcept;
} // namespace realtime_watch
