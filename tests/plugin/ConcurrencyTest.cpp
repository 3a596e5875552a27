// The message thread switches snapshots, imports presets, changes programs and
// the oversampling choice, and reads loudness, meters and spectrum while the
// audio thread renders. Run
// under the thread sanitizer this proves the two sides share nothing but
// what they exchange through atomics.
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <thread>
#include <vector>

namespace
{
TEST (Concurrency, MessageThreadWorksWhileTheAudioThreadRenders)
{
    DovraneProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.openSpectrum(); // as the editor's analysis view holds it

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

// The audio thread offers pair n as mid n and side -n, in blocks of the sizes
// hosts deliver (one pair to more than the whole ring), while the message
// thread copies the latest span and now and then closes the ring and opens
// it again, so that blocks go unwritten: every copy that reports success
// holds consecutive pairs, whole, none from before a gap. Under the thread
// sanitizer this also proves that a slot read while it is written is no data
// race.
TEST (Concurrency, SpectrumCopiesAreWholeWhileTheAudioThreadWrites)
{
    DovraneProcessor processor;
    processor.openSpectrum();
    constexpr int kPairs = 1 << 19; // stays exact as a float
    constexpr int kSpan = 8192;
    constexpr int kBlocks[] = { 256, 1, 37, 4096, 512, 20000, 3, 1024 };
    std::atomic<bool> stopReopening{ false };
    std::atomic<bool> reopeningStopped{ false };
    std::atomic<bool> done{ false };

    std::thread audioThread (
        [&]
        {
            std::vector<double> left (20000, 0.0), right (20000);
            int n = 0;
            auto offer = [&] (int count)
            {
                // left + right = 2n and left - right = -2n: mid n, side -n.
                for (int i = 0; i < count; ++i, ++n)
                    right[(std::size_t) i] = 2.0 * n;
                processor.pushSpectrum (left.data(), right.data(), count);
                std::this_thread::yield();
            };
            for (std::size_t b = 0; n < kPairs; ++b)
                offer (std::min (kBlocks[b % std::size (kBlocks)], kPairs - n));
            // A last span written while the ring stays open, for the copies after it.
            stopReopening = true;
            while (! reopeningStopped.load())
                std::this_thread::yield();
            offer (kSpan);
            done = true;
        });

    std::vector<float> mid ((std::size_t) kSpan), side ((std::size_t) kSpan);
    // Copies go on until the writer is done, and at least one succeeds: once
    // it is idle they all do.
    int wholeCopies = 0;
    for (int attempt = 0; ! done.load() || wholeCopies == 0; ++attempt)
    {
        if (! reopeningStopped.load())
        {
            if (stopReopening.load())
                reopeningStopped = true;
            else if (attempt % 64 == 63)
            {
                processor.closeSpectrum();
                std::this_thread::yield();
                processor.openSpectrum();
            }
        }
        if (! processor.copySpectrum (mid.data(), side.data(), kSpan))
            continue;
        ++wholeCopies;
        int broken = 0;
        for (int i = 0; i < kSpan; ++i)
            if (mid[(std::size_t) i] != mid[0] + (float) i || side[(std::size_t) i] != -mid[(std::size_t) i])
                ++broken;
        ASSERT_EQ (broken, 0) << "a copy that reported success starting at pair " << mid[0];
    }
    audioThread.join();
}
// Hosts may choose a program, prepare the processor and save or restore its
// state on a thread of their own (JUCE's LV2 wrapper does), while the editor's
// timer reads the preset name, the program, the active slot, the rate and the
// quality status on the message thread and a letter menu copies the sound
// into a slot. Under the thread sanitizer this proves none of it races.
TEST (Concurrency, HostThreadCallsWhileTheEditorReadsAndCopiesSnapshots)
{
    DovraneProcessor processor;
    juce::MemoryBlock savedState;
    processor.getStateInformation (savedState);
    std::atomic<bool> done{ false };

    std::thread hostThread (
        [&]
        {
            for (int i = 0; i < 500; ++i)
            {
                processor.setCurrentProgram (i % 2);
                if (i % 50 == 0)
                    processor.prepareToPlay (i % 100 == 0 ? 44100.0 : 48000.0, 256);
                if (i % 10 == 0)
                {
                    juce::MemoryBlock state;
                    processor.getStateInformation (state);
                }
                if (i % 25 == 0)
                    processor.setStateInformation (savedState.getData(), (int) savedState.getSize());
            }
            done = true;
        });

    int reads = 0;
    while (! done.load() || reads == 0)
    {
        const juce::String name = processor.presetName;
        EXPECT_TRUE (name == "Initial" || name == "Clean Reference") << name;
        EXPECT_GE (processor.getCurrentProgram(), 0);
        EXPECT_EQ (processor.activeSnapshot, 0);
        EXPECT_GT ((double) processor.hostSampleRate, 0.0);
        processor.qualityStatus();
        processor.copySnapshotTo (reads % DovraneProcessor::kSnapshotCount);
        ++reads;
    }
    hostThread.join();
}
} // namespace
