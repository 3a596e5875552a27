#include "engine/Biquad.h"

#include <cmath>

namespace qlx
{

namespace
{
constexpr double kTwoPi = 6.283185307179586;

void setNormalised (Biquad& s, double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    s.b0 = b0 / a0;
    s.b1 = b1 / a0;
    s.b2 = b2 / a0;
    s.a1 = a1 / a0;
    s.a2 = a2 / a0;
}
} // namespace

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
    if (std::abs (gainDb) < 1e-9)
    {
        section.setIdentity();
        return;
    }

    const double a = std::pow (10.0, gainDb / 40.0);
    const double w = kTwoPi * guardFrequency (hz, sampleRate) / sampleRate;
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
    if (std::abs (gainDb) < 1e-9)
    {
        section.setIdentity();
        return;
    }

    const double a = std::pow (10.0, gainDb / 40.0);
    const double w = kTwoPi * guardFrequency (hz, sampleRate) / sampleRate;
    const double cw = std::cos (w);
    const double k = 2.0 * std::sqrt (a) * std::sin (w) / std::sqrt (2.0);
    setNormalised (section, a * ((a + 1.0) - (a - 1.0) * cw + k), 2.0 * a * ((a - 1.0) - (a + 1.0) * cw),
                   a * ((a + 1.0) - (a - 1.0) * cw - k), (a + 1.0) + (a - 1.0) * cw + k,
                   -2.0 * ((a - 1.0) + (a + 1.0) * cw), (a + 1.0) + (a - 1.0) * cw - k);
}

void designHighShelf (Biquad& section, double hz, double gainDb, double sampleRate) noexcept
{
    if (std::abs (gainDb) < 1e-9)
    {
        section.setIdentity();
        return;
    }

    const double a = std::pow (10.0, gainDb / 40.0);
    const double w = kTwoPi * guardFrequency (hz, sampleRate) / sampleRate;
    const double cw = std::cos (w);
    const double k = 2.0 * std::sqrt (a) * std::sin (w) / std::sqrt (2.0);
    setNormalised (section, a * ((a + 1.0) + (a - 1.0) * cw + k), -2.0 * a * ((a - 1.0) + (a + 1.0) * cw),
                   a * ((a + 1.0) + (a - 1.0) * cw - k), (a + 1.0) - (a - 1.0) * cw + k,
                   2.0 * ((a - 1.0) - (a + 1.0) * cw), (a + 1.0) - (a - 1.0) * cw - k);
}

void designLowPass (Biquad& section, double hz, double sampleRate) noexcept
{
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
