#include "engine/LoudnessMatch.h"

#include <cmath>

namespace qlx
{

LoudnessMatch::LoudnessMatch() : shared (std::make_unique<LoudnessShared>()) {}

LoudnessMatch::~LoudnessMatch() = default;

void LoudnessMatch::prepare (double) {}
void LoudnessMatch::reset() noexcept {}
void LoudnessMatch::requestRestart() noexcept
{
    requestedGeneration.fetch_add (1);
}
void LoudnessMatch::push (double, double, double, double) noexcept {}
void LoudnessMatch::publish() noexcept {}
LoudnessMatch::Reading LoudnessMatch::read() const
{
    return {};
}
double LoudnessMatch::lufs (double) noexcept
{
    return -120.0;
}
double LoudnessMatch::shape (Section&, Section&, double) noexcept
{
    return 0.0;
}
double LoudnessMatch::correctionFor (const Reading&, std::int32_t) noexcept
{
    return std::nan ("");
}

void LoudnessMatch::design() noexcept {}
void LoudnessMatch::applyRestartIfNeeded() noexcept {}
void LoudnessMatch::resetAudioState (std::uint64_t) noexcept {}
bool LoudnessMatch::window (double, double&, double&) const noexcept
{
    return false;
}
void LoudnessMatch::publishHistory (const Bucket&) noexcept {}
void LoudnessMatch::publishReading (const Reading&) noexcept {}
LoudnessMatch::Reading LoudnessMatch::readPublished (std::uint64_t) const noexcept
{
    return {};
}
void LoudnessMatch::drainHistory (std::uint64_t) const noexcept {}
void LoudnessMatch::recomputeIntegrated() const noexcept {}

} // namespace qlx
