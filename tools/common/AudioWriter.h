#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace qlx::render
{
// A writer for `format` onto `stream`. On success the writer owns the stream
// and `stream` is empty; on failure `stream` keeps it. JUCE 8 replaced the
// raw-pointer overload (now deprecated) with one taking writer options; this
// is the one place that knows both.
inline std::unique_ptr<juce::AudioFormatWriter> createAudioWriter (juce::AudioFormat& format,
                                                                   std::unique_ptr<juce::OutputStream>& stream,
                                                                   double sampleRate, int channels, int bits)
{
#if JUCE_MAJOR_VERSION >= 8
    const auto options = juce::AudioFormatWriterOptions{}
                             .withSampleRate (sampleRate)
                             .withNumChannels (channels)
                             .withBitsPerSample (bits);
    return format.createWriterFor (stream, options);
#else
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, bits, {}, 0));
    if (writer != nullptr) [[maybe_unused]]
        auto* ownedByWriter = stream.release();
    return writer;
#endif
}
} // namespace qlx::render
