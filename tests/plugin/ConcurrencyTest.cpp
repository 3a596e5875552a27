// The message thread switches snapshots, imports presets, changes programs and
// the oversampling choice, and reads loudness, meters and spectrum while the
// audio thread renders. Run
// under the thread sanitizer this proves the two sides share nothing but
// what they exchange through atomics.
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
TEST (Concurrency, MessageThreadWorksWhileTheAudioThreadRenders)
{
    DovraneProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    const auto presetText = processor.exportPreset ("Test", "User");
    std::atomic<bool> running{ true };
    std::atomic<int> audioBlocks{ 0 };

    std::thread audioThread (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            int phase = 0;
            while (running.load())
            {
                for (int i = 0; i < 256; ++i, ++phase)
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample (c, i, 0.2f * std::sin (0.05f * (float) phase + (float) c));
                if (audioBlocks.load() % 11 == 3)
                    processor.processBlockBypassed (buffer, midi);
                else
                    processor.processBlock (buffer, midi);
                audioBlocks.fetch_add (1);
            }
        });

    std::vector<float> mid (8192), side (8192);
    for (int step = 0; step < 200 || audioBlocks.load() < 200; ++step)
    {
        switch (step % 7)
        {
            case 6:
                // A new oversampling choice: the tick prepares the other
                // renderer and the audio thread crossfades to it.
                processor.parameters.getParameter ("quality.factor")->setValueNotifyingHost ((float) (step % 4) / 5.0f);
                processor.messageTick();
                break;
            case 0:
                processor.selectSnapshot ((step / 6) % 5);
                break;
            case 1:
                EXPECT_TRUE (processor.importPreset (presetText, false));
                break;
            case 2:
                processor.setCurrentProgram (step % 2);
                break;
            case 3:
                processor.copyToNew();
                break;
            case 4:
                processor.applyGainMatch();
                break;
            default:
                processor.undoManager.undo();
                break;
        }
        const auto reading = processor.loudnessReading();
        EXPECT_GE (reading.seconds, 0.0);
        processor.copySpectrum (mid.data(), side.data(), 8192);
        const auto meters = processor.meters();
        EXPECT_TRUE (std::isfinite (meters.outputLevelLeft));
        processor.qualityStatus();
        std::this_thread::yield();
    }

    running = false;
    audioThread.join();
}
} // namespace
