#pragma once

#include "engine/BandLanes.h"
#include "engine/Biquad.h"
#include "engine/Controls.h"
#include "engine/DesignKey.h"
#include "engine/ParallelCoreDesign.h"
#include "engine/ShelfPaths.h"
#include "engine/TransformerStage.h"
#include "engine/VoicingStage.h"
#include "engine/WideStages.h"

#include <array>
#include <complex>
#include <cstdint>

namespace qlx
{

struct SectionPair;

// The ten meter values of one block, single precision.
struct CoreMeters
{
    float inputPeakLeft = 0.0f;
    float inputPeakRight = 0.0f;
    float outputPeakLeft = 0.0f;
    float outputPeakRight = 0.0f;
    float outputPeakMid = 0.0f;
    float outputPeakSide = 0.0f;
    float balance = 0.0f;
    float correlation = 0.0f;
    float outputLevelLeft = 0.0f; // 300 ms follower of the block peaks
    float outputLevelRight = 0.0f;
};

// Balance and correlation of a block from its output sums, and one step of the
// two 300 ms level followers towards the output peaks already in the record;
// followWeight is 1 - e^(-n / (0.3 fs)), 0 for an empty block.
void finishMeters (CoreMeters& meters, double sumLL, double sumLR, double sumRR, double followWeight) noexcept;

// The equaliser: four band lanes working side by side on mid and side, with
// the input, shelving, drive, voicing, stereo, tilt and output stages around
// them. Processes one stereo block in place at whatever rate it is prepared
// for; double precision inside for both buffer types.
//
// Settings glide towards the record handed to process() and the filters are
// redesigned once per 64 samples, but only where a design's inputs changed.
// Switches that cannot glide (boost/cut, slopes, monitor, bypass) crossfade
// over 20 ms. Nothing allocates, locks or calls the system while processing.
class ParallelCore
{
public:
    // Keeps the drive stage's output level up with its input.
    struct LevelHold
    {
        double powerIn = 0.0;
        double powerOut = 0.0;
        double gain = 1.0;
    };

    // Mid level dB, side level dB, mid phase degrees, side phase degrees.
    using Transfer = std::array<double, 4>;

    ParallelCore();

    // Not while processing. A rate not above 0 means 48 kHz.
    void prepare (double newSampleRate, std::int32_t newMaxBlock);
    void reset() noexcept;

    // Clears the signal state; settings, meters and tonal tracking stay.
    void resetProcessing() noexcept;

    // Takes the settings at once: no glide, no crossfade.
    void snap (const Controls& target) noexcept;

    // Swaps the signal state with another core, so that each continues the
    // other's sound sample-exactly. Rates, meters and tonal tracking stay
    // where they are.
    void exchangeProcessing (ParallelCore& other) noexcept;

    // Processes in place; a count below 1 only refreshes the meters.
    void process (float* left, float* right, std::int32_t numSamples, const Controls& target) noexcept;
    void process (double* left, double* right, std::int32_t numSamples, const Controls& target) noexcept;

    // Goes on sounding at the current settings, without tracking tonal
    // changes: the outgoing side of a hand-over.
    void processHeld (float* left, float* right, std::int32_t numSamples) noexcept;
    void processHeld (double* left, double* right, std::int32_t numSamples) noexcept;

    // While deferral is on, a block that passes through unchanged leaves its
    // meters waiting (metersDeferred), so that an owner that runs over the
    // same frames anyway (the loudness feed) can tally them on the way:
    // finishDeferredMeters publishes them from a tally of the block's frames,
    // meterDeferred from the frames themselves, with the same bits either way.
    void deferUnchangedMeters (bool defer) noexcept { deferMeters = defer; }
    bool metersDeferred() const noexcept { return deferredFrames > 0; }
    void finishDeferredMeters (wide::UnchangedTally tally) noexcept;
    void meterDeferred (const float* left, const float* right) noexcept;
    void meterDeferred (const double* left, const double* right) noexcept;

    // Tracks tonal changes for one block; a change that holds for 100 ms
    // counts as a loudness restart.
    void noteTonal (const Controls& target, std::int32_t numSamples) noexcept;

    // Length of the crossfade when processing is handed over to a freshly
    // snapped core: 50 ms at the core's rate, at least one sample.
    static std::int32_t handOverSamples (double rate) noexcept;

    // 0.1 dB while any colouring stage is engaged, else 0.
    static double listeningTrimDb (const Controls& c) noexcept;

    // One band's cascade (three sections) for its mid (upper false) or side
    // version; trim receives the gain its output is multiplied by.
    static void designBandStatic (const BandControl& band, SectionArray& sections, std::int32_t& count,
                                  double sampleRate, bool upper, double& trim) noexcept;

    // Complex response of the first count sections at omega radians per sample.
    static std::complex<double> chainResponse (const SectionArray& sections, std::int32_t count, double omega) noexcept;

    // What the linear stages do to a small sine, from the target settings.
    static Transfer linearTransfer (const Controls& settings, double frequencyHz, double sampleRate) noexcept;

    // The filter designs of the linear stages for one record and rate. A curve
    // designs once and evaluates many frequencies; linearTransfer is one
    // design and one evaluation, with the same result.
    struct ResponseDesign
    {
        struct BandVersions
        {
            SectionArray mid{};
            SectionArray side{};
            std::int32_t midCount = 0;
            std::int32_t sideCount = 0;
            double midTrim = 1.0;
            double sideTrim = 1.0;
            double midWeight = 0.0;
            double sideWeight = 0.0;
            bool on = false;
        };
        std::array<BandVersions, 4> bands{};
        std::array<SectionChain, 2> shelves{}; // high-pass, low-pass
        std::array<bool, 2> shelfOn{};
        bool monoOn = false;
        double monoPole = 0.0;
        double widthMid = 1.0;
        double widthSide = 1.0;
        bool tiltOn = false;
        SectionArray tilt{};
        double trimDb = 0.0;
        double sampleRate = 48000.0;
    };
    static ResponseDesign designResponse (const Controls& settings, double sampleRate) noexcept;
    static Transfer evaluateResponse (const ResponseDesign& design, double frequencyHz) noexcept;

    // Read by the renderer and the processor between blocks.
    double sampleRate = 48000.0;

private:
    std::int32_t maxBlock = 0;

public:
    bool initialised = false;

private:
    Controls current;
    double bypassMix = 0.0;
    MonitorMode monitorFrom = MonitorMode::normal;
    MonitorMode monitorTo = MonitorMode::normal;
    double monitorMix = 1.0;

    // The stages, in the order the sound flows: transformer, band lanes,
    // shelving paths, drive, voicing.
    TransformerStage transformer;
    BandLanes bands;
    ShelfPaths shelves;

    using StereoSection = std::array<Biquad, 2>; // left, right

    // Drive with focus, for left and right: its sections, their design keys,
    // its level keepers and its loop.
    class DriveStage
    {
    public:
        // Identity sections, keepers at rest, designs to be made again.
        void reset() noexcept;
        void resetHolds() noexcept;

        // The focus shelves (g = -9 focus dB at 700 Hz, and the inverse) and
        // the split low-pass at min (0.45 fs, 3500 Hz); only where an input changed.
        void design (double focusPct, double rate) noexcept;

        // amount > 0: A = 3 u^2 of the drive amount u, inverse = 1 / A;
        // keeperCoeff the keepers' 30 ms one-pole coefficient.
        void process (double* pairs, std::int32_t count, double amount, double inverse, double keeperCoeff) noexcept;

        StereoSection driveEmphasis{}, driveDeemphasis{}, driveSplit{};
        std::array<LevelHold, 2> driveHold{};

    private:
        void holdLevel (double* pairs, const double* curved, std::int32_t count, SectionPair& deemphasis,
                        double keeperCoeff) noexcept;
        void wideHoldLevel (double* pairs, const double* curved, std::int32_t count, double keeperCoeff) noexcept;

        DesignKey<ShelfGainInputs> focusKey;
        DesignKey<RateInputs> splitKey;
    };

    DriveStage drive;
    VoicingStage voicing;

    double trimGain = 1.0;

public:
    CoreMeters meters;

    // The loudness comparison is measured outside the core, at the host's
    // rate (RendererPair). The core tells it when to start again: the count
    // goes up when a tonal change has held for 100 ms and when a non-finite
    // input reset the core. Audio thread; prepare and reset leave it alone.
    std::uint64_t loudnessRestarts = 0;

    // After a block: the output was the processed sound alone, scaled by
    // outputGain x unmeasuredGain() (normal monitoring, no bypass, neither
    // crossfading), so the comparison can take it as processed output.
    bool outputProcessed = true;

    // After a block: every stretch passed through untouched (neutral, at
    // rest, finite), so the output is the input bit for bit.
    bool outputUnchanged = false;

    // The gains of the last sample processed: the input gain, and the part of
    // the output scaling the comparison leaves out (gain-match correction
    // and listening trim), so that a correction never changes what is measured.
    double heardInputGain() const noexcept;
    double unmeasuredGain() const noexcept;

private:
    Controls committedTonal;
    Controls pendingTonal;
    std::int32_t pendingSamples = 0;
    bool tonalArmed = false;
    bool held = false;

    // Values of one control tick used by the sample loop.
    struct Tick
    {
        double inputGain = 1.0;
        double outputGain = 1.0;
        double outputScale = 1.0;
        double transformerDrive = 0.0;
        double transformerInverse = 0.0; // 1 / transformerDrive
        double driveAmount = 0.0;
        double driveInverse = 0.0; // 1 / driveAmount
        BandLanes::Levels bands;
        VoicingStage::Settings voicing;
        double trimTarget = 1.0;
        bool hpfActive = false;
        bool lpfActive = false;
        bool transparent = true;
        bool identity = false; // transparent with every ramp at rest: output equals input
    };

    // The last tick, while it found the output equal to the input with every
    // ramp at rest: until a setting moves or the signal state is reset,
    // swapped or snapped, each tick would compute the same again.
    Tick idleTick;
    bool idleTickValid = false;

    // Memo of a dB-to-gain conversion, so that a resting tick calls no pow.
    struct GainMemo
    {
        double db = 0.0;
        double gain = 1.0;
        double operator() (double newDb) noexcept;
    };

    // Peaks and sums of one block for the meters.
    struct BlockMeters
    {
        std::array<float, 6> peaks{};
        double sumLL = 0.0;
        double sumLR = 0.0;
        double sumRR = 0.0;
    };

    // The longest stretch the stages run over at once: one control tick.
    static constexpr std::int32_t kStretch = 64;

    template <typename Sample>
    void processBlock (Sample* left, Sample* right, std::int32_t numSamples, const Controls& target) noexcept;

    static_assert (kStretch == wide::kTallyStretch, "a tally's stretches are the core's");

    bool deferMeters = false;
    std::int32_t deferredFrames = 0; // of the block whose meters wait

    template <typename Sample>
    void meterUnchanged (const Sample* left, const Sample* right, std::int32_t count, BlockMeters& block) noexcept;
    template <typename Sample>
    void meterUnchangedStretches (const Sample* left, const Sample* right, std::int32_t frames,
                                  BlockMeters& block) noexcept;
    template <typename Sample>
    void meterDeferredFrames (const Sample* left, const Sample* right) noexcept;

    template <typename Sample>
    void processSubBlock (Sample* left, Sample* right, std::int32_t count, const Controls& target, Tick& tick,
                          BlockMeters& block) noexcept;

    template <typename Sample>
    void runChain (Sample* left, Sample* right, std::int32_t count, const Tick& tick, bool glideTrimFirst,
                   BlockMeters& block) noexcept;

    template <typename Sample>
    void outputStage (Sample* left, Sample* right, const double* dry, const double* wet, std::int32_t count,
                      const Tick& tick, bool glideTrimFirst, BlockMeters& block) noexcept;

    void controlTick (const Controls& target, std::int32_t numSamples, Tick& tick) noexcept;
    void redesign() noexcept;
    void recover (const Controls& target, Tick& tick) noexcept;
    void updateRateConstants() noexcept;
    void refreshMeters (std::int32_t numSamples, const BlockMeters& block) noexcept;

    // Derived from the rate at prepare.
    double rampStep = 1.0 / 960.0;
    double holdCoeff = 0.0;
    double alphaFullTick = 0.0;
    std::int32_t tonalHoldSamples = 4800;
    coredesign::TrimGrid trimGrid;

    // Memos of the tick's conversions; pure functions of their inputs.
    GainMemo inputGainMemo, outputGainMemo, matchGainMemo;
    double widthMemoPct = 0.0, widthMemoMid = 1.0, widthMemoSide = 1.0;
    double monoMemoPosition = -1.0, monoMemoCoeff = 0.0;
    double transformerMemoPct = 0.0, transformerMemoDrive = 0.0;
    std::int32_t alphaMemoSamples = 64;
    double alphaMemo = 0.0;
    std::int32_t levelMemoSamples = -1;
    double levelMemoDecay = 1.0;
};

} // namespace qlx
