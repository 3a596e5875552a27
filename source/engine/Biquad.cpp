#include "engine/Biquad.h"
#include "engine/Pi.h"

#include <cmath>

namespace qlx
{
namespace
{
void setNormalised (Biquad& s, double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    s.b0 = b0 / a0;
    s.b1 = b1 / a0;
    s.b2 = b2 / a0;
    s.a1 = a1 / a0;
    s.a2 = a2 / a0;
}

// What the cookbook designs with a gain start from: A = 10^(dB/40) and the
// angle of the guarded frequency. Below 1e-9 dB the section becomes the
// identity instead and the answer is false.
bool startDesign (Biquad& s, double hz, double gainDb, double sampleRate, double& a, double& w) noexcept
{
    if (std::abs (gainDb) < 1e-9)
    {
        s.setIdentity();
        return false;
    }
    a = std::pow (10.0, gainDb / 40.0);
    w = kTwoPi * guardFrequency (hz, sampleRate) / sampleRate;
    return true;
}

// The cookbook low shelf with slope 1; mirror -1 gives the high shelf, whose
// formulas are the low shelf's with cos w and the odd coefficients negated.
// A negation is exact, so both give the bits of their own formulas.
void designShelf (Biquad& s, double hz, double gainDb, double sampleRate, double mirror) noexcept
{
    double a = 1.0, w = 0.0;
    if (! startDesign (s, hz, gainDb, sampleRate, a, w))
        return;
    const double cw = mirror * std::cos (w);
    const double k = 2.0 * std::sqrt (a) * std::sin (w) / std::sqrt (2.0);
    setNormalised (s, a * ((a + 1.0) - (a - 1.0) * cw + k), mirror * (2.0 * a * ((a - 1.0) - (a + 1.0) * cw)),
                   a * ((a + 1.0) - (a - 1.0) * cw - k), (a + 1.0) + (a - 1.0) * cw + k,
                   mirror * (-2.0 * ((a - 1.0) + (a + 1.0) * cw)), (a + 1.0) + (a - 1.0) * cw - k);
}
} // namespace

// At 48 kHz, 0.2 Hz becomes 1 Hz and 21600 Hz or more becomes 21578.4 Hz; a NaN fails both tests
// and comes back as it is.
double guardFrequency (double hz, double sampleRate) noexcept
{
    if (hz < 1.0)
        return 1.0;
    if (hz >= 0.45 * sampleRate)
        return 0.45 * 0.999 * sampleRate;
    return hz;
}

void designPeak (Biquad& section, double hz, double gainDb, double q, double sampleRate) noexcept
{
    double a = 1.0, w = 0.0;
    if (! startDesign (section, hz, gainDb, sampleRate, a, w))
        return;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    setNormalised (section, 1.0 + alpha * a, -2.0 * cw, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * cw, 1.0 - alpha / a);
}

void designFixedPeak (Biquad& section, double hz, double gainDb, double sampleRate) noexcept
{
    designPeak (section, hz, gainDb, 0.65, sampleRate);
}

void designLowShelf (Biquad& section, double hz, double gainDb, double sampleRate) noexcept
{
    designShelf (section, hz, gainDb, sampleRate, 1.0);
}

void designHighShelf (Biquad& section, double hz, double gainDb, double sampleRate) noexcept
{
    designShelf (section, hz, gainDb, sampleRate, -1.0);
}

void designLowPass (Biquad& section, double hz, double sampleRate) noexcept
{
    // Above Nyquist the sine turns negative, which pushes a2 past 1 and makes the filter unstable.
    const double w = kTwoPi * hz / sampleRate;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / 1.41421356;
    const double a0 = 1.0 + alpha;
    section.b0 = (1.0 - cw) / 2.0 / a0;
    section.b1 = (1.0 - cw) / a0;
    section.b2 = section.b0;
    section.a1 = -2.0 * cw / a0;
    section.a2 = (1.0 - alpha) / a0;
}

} // namespace qlx
