#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace qlx::render
{
// A short stereo groove made here from plain arithmetic, for trying the
// renderer without a recording: a kick-like thump on every beat, a bass line,
// a snare on two and four, noise hats panned right and a soft chord panned
// left, at 120 beats per minute. The same every time; peaks near -3 dBFS.
juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds);
} // namespace qlx::render
