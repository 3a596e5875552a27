#pragma once

#include "engine/Controls.h"
#include "plugin/ParameterLayout.h"
#include "plugin/RendererPair.h"
#include "plugin/SharedText.h"
#include "plugin/StateReader.h"
#include "presets/PresetFile.h"
#include "render/QualityRender.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// The ten meter values of the last processed block, in the core's field order.
using MeterSnapshot = qlx::CoreMeters;

class DovraneProcessor : public juce::AudioProcessor
{
public:
    static constexpr int kSpectrumSize = 16384;
    static constexpr int kSnapshotCount = qlx::kSnapshotCount;

    DovraneProcessor();
    ~DovraneProcessor() override;

    const juce::String getName() const override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    // Any thread, also while the audio thread processes (JUCE's VST3 wrapper
    // calls it when the host stops processing): the next block starts from
    // silence. It finishes any oversampling switch and clears the filter,
    // oversampler, delay, fade and meter state; the settings, the latency,
    // the buffers, the readiness to switch and the loudness capture stay.
    void reset() override;

    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    bool supportsDoublePrecisionProcessing() const override { return true; }

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    // How long the output rings on after the input stops, for hosts that stop
    // calling a silent plug-in: the narrowest band at the bottom of its range,
    // boosted fully, falls below -120 dBFS within this, at every oversampling
    // factor (the latency is reported on its own), with a margin.
    static constexpr double kTailSeconds = 1.0;
    double getTailLengthSeconds() const override { return kTailSeconds; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 2; }
    int getCurrentProgram() override { return currentProgram; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    // The host's entry point: restoreState without the reason.
    void setStateInformation (const void* data, int sizeInBytes) override;
    // Takes a state block whole, or refuses it with nothing changed and says
    // which check it failed.
    [[nodiscard]] qlx::StateReadResult restoreState (const void* data, int sizeInBytes);

    // The current parameter values as an engine control record. Audio thread
    // (every block) and message thread (response drawing).
    qlx::Controls controls() const noexcept;

    MeterSnapshot meters() const noexcept;

    // Plain value of a parameter by identifier, 0 when unknown. Not for the
    // audio thread: it searches the identifier table.
    float value (const juce::String& id) const noexcept;

    // Plain value of the parameter at this index of qlx::kParameterIds, as
    // its text shows it (qlx::plainValue). Any thread.
    float plainValueAt (std::size_t index) const noexcept;

    // Message thread: the audio thread keeps the spectrum ring only while a
    // reader holds it open (the analysis view does, for as long as it
    // exists); with none it skips the ring. Opens and closes nest.
    void openSpectrum() noexcept;
    void closeSpectrum() noexcept;

    // Audio thread: appends a block of output pairs to the ring as mid and
    // side, while it is open.
    template <typename Sample>
    void pushSpectrum (const Sample* left, const Sample* right, int count) noexcept;

    // Copies the most recent `count` output pairs as mid and side, oldest first.
    // False when there are not enough pairs yet, when the span reaches back
    // past the block at which the ring last opened (the pairs before it are
    // older than the gap), or when the audio thread overwrote the span while it
    // was being copied.
    bool copySpectrum (float* mid, float* side, int count) const noexcept;

    juce::String qualityStatus() const;

    // True while the requested oversampling choice is not the one the host
    // hears: until the next message tick and the block that takes the new
    // renderer, or while the host has not prepared the processor. While the
    // host renders offline the offline choice is the one requested, and it
    // waits for the next preparation.
    bool qualityPending() const;

    // Why a pending choice waits longer than a tick and a block.
    enum class QualityWait
    {
        none,
        forPlayback,     // no audio flows: the new latency is reported, the next block takes it
        forOfflineRender // the host renders offline: nothing switches until it renders in realtime or prepares again
    };
    QualityWait qualityWait() const;

    // Message thread, about twenty times a second (a timer calls it; tests may
    // call it directly): brings the renderer to the requested oversampling
    // choice and reports the new latency, and tells an LV2 host every
    // parameter's value after a whole set of values changed, once the host
    // has prepared the processor.
    void messageTick();

    // A whole set of values changed (instantiation, state, program, snapshot,
    // preset): the next message tick shows every value to an LV2 host.
    void refreshHostValues() noexcept;

    // Sets the gain-match correction from the selected loudness measurement
    // and returns the message to show; clearGainMatch sets it back to 0 dB.
    juce::String applyGainMatch();
    void clearGainMatch();

    // Message thread: the loudness capture since its last restart. Neither an
    // oversampling switch nor a preparation at the same rate restarts it: it
    // is measured on the audio the host hears.
    qlx::LoudnessMatch::Reading loudnessReading() const;

    // Message thread: starts a new loudness capture.
    void restartLoudness();

    // Sound changes that are not parameter edits.
    juce::ValueTree tonalTree() const;
    void applyTonalTree (const juce::ValueTree& tree);
    void applyInitial();
    void applyCleanReference();
    void rememberPreset (const juce::String& name);
    void loadStoredDefault();

    // Snapshot slots A to E. Switching is one undoable step "Compare"; the
    // copies change no sound and record no undo step.
    void selectSnapshot (int slot);
    int copyToNew();
    void copySnapshotTo (int slot);

    // Applies a preset text as one undoable step "Load Preset"; false, with
    // nothing changed, when the text or any of its values is refused.
    bool importPreset (const juce::String& text, bool resetGainMatch);
    // The same for a preset already read: outOfRange, with nothing changed,
    // when a value lies outside its parameter's range or between its steps.
    [[nodiscard]] qlx::PresetStatus importPreset (const qlx::PresetDocument& document, bool resetGainMatch);
    juce::String exportPreset (const juce::String& name, const juce::String& group) const;

    juce::UndoManager undoManager{ 30000, 30 };
    juce::AudioProcessorValueTreeState parameters;

    // The renderer that plays, or that the audio thread takes at its next
    // block after a quality switch. Message thread: the audio thread renders
    // through the renderer pair.
    qlx::QualityRender& renderer() noexcept { return renderers.current(); }
    const qlx::QualityRender& renderer() const noexcept { return renderers.current(); }

    // Written on the message thread and by the host's state calls, which may
    // come on a thread of their own: outside single-threaded tests, slots are
    // read and replaced only through storedSnapshot and storeSnapshot. A tree
    // once stored is never changed, only replaced.
    std::array<juce::ValueTree, kSnapshotCount> snapshots;
    juce::ValueTree storedSnapshot (int slot) const;
    void storeSnapshot (int slot, const juce::ValueTree& tree);
    // Atomics and a locked text: hosts may save or restore the state, choose
    // a program or prepare the processor on a thread of their own (JUCE's LV2
    // wrapper does) while the editor reads these on the message thread.
    std::atomic<int> activeSnapshot{ 0 };
    std::atomic<int> currentProgram{ 0 };
    SharedText presetName{ "Initial" };
    std::atomic<double> hostSampleRate{ 48000.0 };

    std::atomic<bool> displayOpen{ true };
    std::atomic<bool> twinVuOpen{ false };
    std::atomic<bool> analysisSpectrum{ false };
    std::atomic<float> zoom{ 100.0f };
    std::atomic<float> vuCalibration{ -18.0f };

private:
    class MessageTicker;

    // An oversampling choice as the parameters ask for it.
    struct QualityRequest
    {
        qlx::OversamplingFactor choice = qlx::OversamplingFactor::automatic;
        qlx::OversamplingFilter filter = qlx::OversamplingFilter::minimumPhase;
        int factor = 1;
    };

    static BusesProperties stereoInOut();
    QualityRequest requestedQuality() const noexcept;
    bool runsRequested (const QualityRequest& request) const noexcept;
    bool pendingLocked (const QualityRequest& request) const noexcept;
    QualityWait waitLocked (const QualityRequest& request) const noexcept;
    bool audioStopped() noexcept;
    void reportLatency (int newLatency);
    void followQualityChoice();
    void sendValuesToHost();
    void cachePointers();
    void setPlainValue (const char* id, float plainValue);
    template <typename RawValue>
    qlx::Controls controlsFrom (RawValue raw) const noexcept;
    // Audio thread only: controls() from plain values converted again only
    // for parameters whose normalised value changed since the last block.
    qlx::Controls audioControls() noexcept;
    float heldPlainValueAt (std::size_t index) noexcept;
    void publishMeters (const qlx::CoreMeters& source) noexcept;

    template <typename Sample>
    void render (juce::AudioBuffer<Sample>& buffer, bool bypass) noexcept;

    std::array<const juce::RangedAudioParameter*, qlx::kParameterIds.size()> parameterObjects{};
    // The audio thread's last conversion of each parameter (audioControls),
    // beside the processor rather than in it: the processor is allocated in
    // whole pages, and at its present size these 600 bytes would make it
    // one page longer.
    struct HeldValue
    {
        std::uint32_t normalisedBits = 0;
        float plain = 0.0f;
        bool known = false;
    };
    using HeldValues = std::array<HeldValue, qlx::kParameterIds.size()>;
    std::unique_ptr<HeldValues> heldValues = std::make_unique<HeldValues>();
    std::array<std::atomic<float>, 10> meterValues{};
    // Audio thread writes, message thread copies (see pushSpectrum).
    std::array<std::atomic<float>, kSpectrumSize> spectrumMid{};
    std::array<std::atomic<float>, kSpectrumSize> spectrumSide{};
    // Pairs written, stored after each block's slots.
    std::atomic<std::uint64_t> spectrumCount{ 0 };
    // Pairs written once the block being written is done, stored before its slots.
    std::atomic<std::uint64_t> spectrumClaim{ 0 };
    // The count at which the ring last opened for the audio thread.
    std::atomic<std::uint64_t> spectrumOrigin{ 0 };
    std::atomic<int> spectrumReaders{ 0 };
    bool spectrumWriting = false; // audio thread only

    RendererPair renderers;
    // Serialises the renderer's preparation between the host's calls (any
    // thread, never while processing) and the message tick; never taken on
    // the audio thread. Guards hostSampleRate's writes too.
    mutable std::mutex preparationLock;
    // Guards the snapshot slots' handles and, with them, which one is active
    // when a state is saved or restored; held for no more than a copy.
    mutable std::mutex snapshotLock;
    // Set by the message side, taken by the message tick. A new instance
    // starts stale, so that an LV2 host learns the values it opened with.
    std::atomic<bool> hostValuesStale{ true };
    // Set by the first prepareToPlay (the host's thread), read by the message
    // tick. A host's wrapper attaches its listeners before it prepares the
    // processor (JUCE's LV2 wrapper on the host's thread, while this
    // processor's timer already runs on the wrapper's message thread), and
    // JUCE walks the processor's listener list without the lock that guards
    // its changes: until the host has prepared, the tick tells it nothing.
    std::atomic<bool> hostAttached{ false };
    // Message tick: blocks seen at the last tick, ticks since one came, and
    // how many make a stopped transport (two, or more when the largest block
    // lasts longer than a tick). Guarded by preparationLock.
    std::uint64_t blocksAtLastTick = 0;
    int ticksWithoutBlock = 0;
    int ticksForStopped = 2;
    std::shared_ptr<MessageTicker> ticker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DovraneProcessor)
};
