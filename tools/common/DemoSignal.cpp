#include "DemoSignal.h"

#include "engine/Pi.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace qlx::render
{
namespace
{
constexpr double kBeat = 0.5; // seconds: 120 beats per minute
constexpr double kEighth = kBeat / 2.0;

// Equal-power gains for a position from 0 (left) to 1 (right).
struct Pan
{
    explicit Pan (double position)
        : left (std::cos (position * kTwoPi / 4.0)), right (std::sin (position * kTwoPi / 4.0))
    {
    }

    double left;
    double right;
};

// A fixed linear congruential generator: the same noise on every machine.
class NoiseSource
{
public:
    double next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return (double) (state >> 8) / 8388608.0 - 1.0;
    }

private:
    std::uint32_t state = 0x2545f491u;
};

// A kick: a sine falling from about 160 Hz to 48 Hz, its phase integrated in
// closed form so that every beat starts the same.
double kick (double sinceBeat) noexcept
{
    constexpr double fall = 0.035;
    const double phase = kTwoPi * (48.0 * sinceBeat + 110.0 * fall * (1.0 - std::exp (-sinceBeat / fall)));
    const double attack = std::fmin (1.0, sinceBeat / 0.002);
    return std::sin (phase) * attack * std::exp (-sinceBeat / 0.28);
}

// A tone with its second and third harmonics.
double warmTone (double cycles) noexcept
{
    return std::sin (kTwoPi * cycles) + 0.35 * std::sin (2.0 * kTwoPi * cycles) +
           0.15 * std::sin (3.0 * kTwoPi * cycles);
}
} // namespace

juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds)
{
    const int length = std::max (0, (int) std::lround (sampleRate * seconds));
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();

    // Two bars of eighth notes (Hz): A, C, D, G, E and F below the bass staff.
    static constexpr std::array<double, 16> bassLine{ 55.0, 55.0, 65.41, 55.0,  49.0, 49.0, 41.2, 49.0,
                                                      55.0, 55.0, 65.41, 73.42, 49.0, 49.0, 41.2, 43.65 };
    // One chord per bar: A minor, then G major.
    static constexpr std::array<std::array<double, 3>, 2> chords{ { { 220.0, 261.63, 329.63 },
                                                                    { 196.0, 246.94, 293.66 } } };

    const Pan centre (0.5), bassPan (0.45), snarePan (0.42), hatPan (0.78), chordPan (0.22);
    NoiseSource noise;
    double bassCycles = 0.0;
    std::array<double, 3> chordCycles{};
    double previousNoise = 0.0;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        const auto beatIndex = (long) (t / kBeat);
        const auto eighthIndex = (long) (t / kEighth);
        const double sinceBeat = t - (double) beatIndex * kBeat;
        const double sinceEighth = t - (double) eighthIndex * kEighth;

        const double thump = 0.9 * kick (sinceBeat);

        bassCycles += bassLine[(std::size_t) (eighthIndex % 16)] / sampleRate;
        const double bassEnvelope = std::fmin (1.0, sinceEighth / 0.004) * std::exp (-sinceEighth / 0.35);
        const double bass = 0.32 * bassEnvelope * warmTone (bassCycles);

        const double white = noise.next();
        const double bright = white - previousNoise; // first difference: a gentle high-pass
        previousNoise = white;

        double snare = 0.0;
        if (beatIndex % 2 == 1)
            snare = 0.35 * white * std::exp (-sinceBeat / 0.09) +
                    0.3 * std::sin (kTwoPi * 185.0 * sinceBeat) * std::exp (-sinceBeat / 0.05);

        const double hatDecay = eighthIndex % 2 == 1 ? 0.07 : 0.022;
        const double hat = 0.16 * bright * std::exp (-sinceEighth / hatDecay);

        const auto& chord = chords[(std::size_t) ((beatIndex / 4) % 2)];
        double pad = 0.0;
        for (std::size_t v = 0; v < chord.size(); ++v)
        {
            chordCycles[v] += chord[v] / sampleRate;
            pad += warmTone (chordCycles[v]);
        }
        pad *= 0.035 * (0.8 + 0.2 * std::sin (kTwoPi * 0.5 * t));

        left[i] = (float) (thump * centre.left + bass * bassPan.left + snare * snarePan.left + hat * hatPan.left +
                           pad * chordPan.left);
        right[i] = (float) (thump * centre.right + bass * bassPan.right + snare * snarePan.right + hat * hatPan.right +
                            pad * chordPan.right);
    }

    // Peaks at -3 dBFS, with 5 ms fades at both ends against clicks.
    const float peak = buffer.getMagnitude (0, length);
    if (peak > 0.0f)
        buffer.applyGain (0.7079f / peak);
    const int fade = std::min (length / 2, (int) (0.005 * sampleRate));
    for (int channel = 0; channel < 2; ++channel)
    {
        buffer.applyGainRamp (channel, 0, fade, 0.0f, 1.0f);
        buffer.applyGainRamp (channel, length - fade, fade, 1.0f, 0.0f);
    }
    return buffer;
}
} // namespace qlx::render
