#include "plugin/PluginProcessor.h"

#include "editor/PluginEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr const char* kProductName = "Quorlax Dovrane";
constexpr const char* kInitialProgram = "Initial";
constexpr const char* kCleanReferenceProgram = "Clean Reference";

// A new oversampling choice takes effect within one tick and one block.
constexpr int kMessageTickMs = 50;

// Ticks without a block that mean the host has stopped calling: two, or more
// when the host's largest block lasts longer than a tick, so that a host that
// plays in large blocks never counts as stopped between two of them.
int ticksForStoppedTransport (double rate, int largestBlock) noexcept
{
    const double blockMs = 1000.0 * std::max (largestBlock, 1) / rate;
    return std::max (2, 1 + (int) std::ceil (2.0 * blockMs / kMessageTickMs));
}

// Nearest integer with halves to even (the default floating-point rounding).
int roundHalfEven (float value) noexcept
{
    return (int) std::nearbyint (value);
}

// Where controls() finds each value in parameterObjects. Derived from the
// identifier table when the code is built, so that reordering or renaming an
// identifier cannot make a field read its neighbour.
template <int index>
constexpr std::size_t at = qlx::ParameterSlot<index>::value;

// The band parameters in their table order: amount, [boost], freq, bandwidth,
// mid/side, offset. The contour band has no boost choice.
struct BandSlots
{
    std::size_t amount, boost, freqHz, bandwidth, msPct, offsetOct;
    bool hasBoost;
};

namespace slot
{
using qlx::parameterIndex;

constexpr auto bypass = at<parameterIndex ("global.bypass")>;
constexpr auto inputGain = at<parameterIndex ("input.gain_db")>;
constexpr auto transformer = at<parameterIndex ("input.transformer_pct")>;
constexpr BandSlots lowBand{ at<parameterIndex ("low.amount")>,
                             at<parameterIndex ("low.boost")>,
                             at<parameterIndex ("low.freq_hz")>,
                             at<parameterIndex ("low.bandwidth")>,
                             at<parameterIndex ("low.ms_pct")>,
                             at<parameterIndex ("low.offset_oct")>,
                             true };
constexpr BandSlots contourBand{ at<parameterIndex ("contour.amount")>,
                                 0,
                                 at<parameterIndex ("contour.freq_hz")>,
                                 at<parameterIndex ("contour.bandwidth")>,
                                 at<parameterIndex ("contour.ms_pct")>,
                                 at<parameterIndex ("contour.offset_oct")>,
                                 false };
constexpr BandSlots midBand{ at<parameterIndex ("mid.amount")>,
                             at<parameterIndex ("mid.boost")>,
                             at<parameterIndex ("mid.freq_hz")>,
                             at<parameterIndex ("mid.bandwidth")>,
                             at<parameterIndex ("mid.ms_pct")>,
                             at<parameterIndex ("mid.offset_oct")>,
                             true };
constexpr BandSlots highBand{ at<parameterIndex ("high.amount")>,
                              at<parameterIndex ("high.boost")>,
                              at<parameterIndex ("high.freq_hz")>,
                              at<parameterIndex ("high.bandwidth")>,
                              at<parameterIndex ("high.ms_pct")>,
                              at<parameterIndex ("high.offset_oct")>,
                              true };
constexpr auto hpfPosition = at<parameterIndex ("hpf.position")>;
constexpr auto hpfSteep = at<parameterIndex ("hpf.steep")>;
constexpr auto lpfPosition = at<parameterIndex ("lpf.position")>;
constexpr auto lpfSteep = at<parameterIndex ("lpf.steep")>;
constexpr auto driveAmount = at<parameterIndex ("drive.amount_pct")>;
constexpr auto driveFocus = at<parameterIndex ("drive.focus_pct")>;
constexpr auto outputGain = at<parameterIndex ("output.gain_db")>;
constexpr auto variationChannel = at<parameterIndex ("variation.channel")>;
constexpr auto variationAmount = at<parameterIndex ("variation.amount_pct")>;
constexpr auto variationMode = at<parameterIndex ("variation.mode")>;
constexpr auto monoPosition = at<parameterIndex ("stereo.mono_position")>;
constexpr auto width = at<parameterIndex ("stereo.width_pct")>;
constexpr auto monitorMode = at<parameterIndex ("monitor.mode")>;
constexpr auto gainMatch = at<parameterIndex ("gain_match.correction_db")>;
constexpr auto tilt = at<parameterIndex ("curve.tilt")>;
} // namespace slot
} // namespace

juce::AudioProcessor::BusesProperties DovraneProcessor::stereoInOut()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

// Calls the processor's message tick from a timer. Hosts may destroy the
// processor on a thread of their own while the message thread is about to
// call the timer: the processor detaches itself first, and the ticker itself
// is destroyed on the message thread, after any callback already on its way.
class DovraneProcessor::MessageTicker final : public juce::Timer
{
public:
    explicit MessageTicker (DovraneProcessor& processor) : owner (&processor) {}
    ~MessageTicker() override { stopTimer(); }

    void detach()
    {
        const std::lock_guard<std::mutex> lock (ownerLock);
        owner = nullptr;
    }

    void timerCallback() override
    {
        const std::lock_guard<std::mutex> lock (ownerLock);
        if (owner != nullptr)
            owner->messageTick();
    }

private:
    std::mutex ownerLock;
    DovraneProcessor* owner;
};

DovraneProcessor::DovraneProcessor()
    : juce::AudioProcessor (stereoInOut()), parameters (*this, &undoManager, "PARAMETERS", qlx::createParameterLayout())
{
    cachePointers();
    for (auto& snapshot : snapshots)
        snapshot = tonalTree();
    loadStoredDefault();

    ticker = std::make_shared<MessageTicker> (*this);
    ticker->startTimer (kMessageTickMs);
}

DovraneProcessor::~DovraneProcessor()
{
    ticker->detach();
    ticker->stopTimer();
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && ! messageManager->isThisTheMessageThread())
        juce::MessageManager::callAsync ([retired = std::move (ticker)] {});
}

void DovraneProcessor::cachePointers()
{
    for (std::size_t i = 0; i < qlx::kParameterIds.size(); ++i)
    {
        parameterObjects[i] = parameters.getParameter (qlx::kParameterIds[i]);
        jassert (parameterObjects[i] != nullptr);
    }
}

const juce::String DovraneProcessor::getName() const
{
    return kProductName;
}

bool DovraneProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    return layout.getMainInputChannelSet() == juce::AudioChannelSet::stereo() &&
           layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void DovraneProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    int newLatency = 0;
    {
        const std::lock_guard<std::mutex> lock (preparationLock);
        hostSampleRate = sampleRate > 0.0 ? sampleRate : 48000.0;
        const auto request = requestedQuality();
        renderers.prepare (hostSampleRate, maximumExpectedSamplesPerBlock, request.choice, request.filter);
        newLatency = renderers.current().latency;
        ticksForStopped = ticksForStoppedTransport (hostSampleRate, maximumExpectedSamplesPerBlock);
        ticksWithoutBlock = 0;
    }
    // Outside the lock: a host may answer the latency change by preparing
    // again from within this call.
    setLatencySamples (newLatency);

    // JUCE's LV2 wrapper prepares the processor once, right after it starts
    // listening to the parameters.
    hostAttached.store (true);
    refreshHostValues();
}

void DovraneProcessor::releaseResources()
{
    const std::lock_guard<std::mutex> lock (preparationLock);
    renderers.reset();
}

// Lock-free: the host may call it on any thread while the audio thread runs.
void DovraneProcessor::reset()
{
    renderers.requestReset();
}

// Offline, each offline choice other than "UseRealtime" stands in for its
// realtime one.
DovraneProcessor::QualityRequest DovraneProcessor::requestedQuality() const noexcept
{
    QualityRequest request;
    request.choice = qlx::oversamplingFactorAt (roundHalfEven (value ("quality.factor")));
    request.filter = qlx::oversamplingFilterAt (roundHalfEven (value ("quality.filter")));
    if (isNonRealtime())
    {
        const int offlineChoice = roundHalfEven (value ("quality.offline_factor")) - qlx::kOfflineChoiceOffset;
        const int offlineFilter = roundHalfEven (value ("quality.offline_filter")) - qlx::kOfflineChoiceOffset;
        if (offlineChoice >= 0)
            request.choice = qlx::oversamplingFactorAt (offlineChoice);
        if (offlineFilter >= 0)
            request.filter = qlx::oversamplingFilterAt (offlineFilter);
    }
    request.factor = qlx::resolveOversamplingFactor (request.choice, hostSampleRate);
    return request;
}

// The filter choice matters only where there is an oversampler.
bool DovraneProcessor::runsRequested (const QualityRequest& request) const noexcept
{
    const auto& active = renderers.current();
    return request.factor == active.factor && (active.factor < 2 || request.filter == active.filter);
}

// A handed-over renderer is not heard until the audio thread takes it.
bool DovraneProcessor::pendingLocked (const QualityRequest& request) const noexcept
{
    return renderers.awaitingTake() || ! runsRequested (request);
}

DovraneProcessor::QualityWait DovraneProcessor::waitLocked (const QualityRequest& request) const noexcept
{
    if (! pendingLocked (request))
        return QualityWait::none;
    if (renderers.awaitingReportedTake())
        return QualityWait::forPlayback;
    if (isNonRealtime() && renderers.prepared())
        return QualityWait::forOfflineRender;
    return QualityWait::none;
}

bool DovraneProcessor::qualityPending() const
{
    const std::lock_guard<std::mutex> lock (preparationLock);
    return pendingLocked (requestedQuality());
}

DovraneProcessor::QualityWait DovraneProcessor::qualityWait() const
{
    const std::lock_guard<std::mutex> lock (preparationLock);
    return waitLocked (requestedQuality());
}

void DovraneProcessor::messageTick()
{
    followQualityChoice();
    if (hostAttached.load() && hostValuesStale.exchange (false))
        sendValuesToHost();
}

// Hosts do not reliably prepare a plug-in again when its latency changes
// (JUCE's LV2 wrapper never does), so the processor switches by itself: the
// second renderer is prepared here and handed to the audio thread.
//
// The latency reported is the latency heard. While audio flows, the audio
// thread takes the new renderer at its next block and fades over to it, and
// the following tick reports the new latency: the report follows the switch,
// never ahead of it. Once no block has come for a while (a stopped transport)
// the new latency is reported at once and the next block takes the renderer
// without a fade, offline too, so that a render that starts without a fresh
// preparation plays what the host compensates. Offline nothing switches: a
// render keeps the sound and the delay it started with, and a new choice waits
// for realtime playback or the next preparation.
void DovraneProcessor::followQualityChoice()
{
    int newLatency = -1;
    bool reportHandedOver = false;
    {
        const std::lock_guard<std::mutex> lock (preparationLock);
        renderers.releaseRetired();
        const bool stopped = audioStopped();
        if (! renderers.awaitingTake() && getLatencySamples() != renderers.current().latency)
            newLatency = renderers.current().latency; // the audio thread has taken a switch
        const auto request = requestedQuality();
        if (! isNonRealtime() && ! renderers.switching() && ! runsRequested (request))
            renderers.beginSwitch (request.choice, request.filter);
        if (! isNonRealtime() && stopped && renderers.awaitingTake() && ! renderers.awaitingReportedTake())
        {
            newLatency = renderers.current().latency;
            reportHandedOver = true;
        }
    }
    // Reported first: a block that begins before the mark takes the renderer
    // as while audio flows, with a fade.
    reportLatency (newLatency);
    if (reportHandedOver)
        renderers.markReported();
}

// Outside preparationLock: a host may answer the latency change by preparing
// again from within the call.
void DovraneProcessor::reportLatency (int newLatency)
{
    if (newLatency >= 0)
        setLatencySamples (newLatency);
}

// With preparationLock held, once per tick: true once no block has begun for
// ticksForStopped ticks.
bool DovraneProcessor::audioStopped() noexcept
{
    const auto blocks = renderers.blocksBegun();
    if (blocks != blocksAtLastTick)
    {
        blocksAtLastTick = blocks;
        ticksWithoutBlock = 0;
        return false;
    }
    ticksWithoutBlock = std::min (ticksWithoutBlock + 1, ticksForStopped);
    return ticksWithoutBlock >= ticksForStopped;
}

void DovraneProcessor::refreshHostValues() noexcept
{
    hostValuesStale.store (true);
}

// JUCE's LV2 wrapper tells the host a value only when a parameter notifies
// its listeners, and nothing at instantiation or when a whole set changes
// without every value changing. Notifying with the current value (no
// gesture) sends each one. Only for LV2: the VST3 wrapper turns such a
// notification into an edit that hosts record, and its hosts read values
// themselves after a state or program change.
void DovraneProcessor::sendValuesToHost()
{
    if (wrapperType != wrapperType_LV2)
        return;
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void DovraneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    render (buffer, false);
}

void DovraneProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    render (buffer, false);
}

void DovraneProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    render (buffer, true);
}

void DovraneProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    render (buffer, true);
}

template <typename Sample>
void DovraneProcessor::render (juce::AudioBuffer<Sample>& buffer, bool bypass) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    if (buffer.getNumChannels() < 2)
    {
        buffer.clear();
        return;
    }
    if (numSamples < 1)
        return; // nothing to render; meters and spectrum keep their state

    Sample* left = buffer.getWritePointer (0);
    Sample* right = buffer.getWritePointer (1);

    // Hosts say whether they render offline before every block.
    renderers.holdSwitches (isNonRealtime());
    if (bypass)
    {
        renderers.processBypassed (left, right, numSamples);
    }
    else
    {
        // The renderer takes a pending hand-over request before the parameters
        // are read: they are written before the request, so the new sound
        // arrives whole and crossfades instead of partly gliding in.
        renderers.processReading (left, right, numSamples, [this] { return audioControls(); });
        publishMeters (renderers.heardMeters());
    }

    pushSpectrum (left, right, numSamples);
}

template void DovraneProcessor::render (juce::AudioBuffer<float>&, bool) noexcept;
template void DovraneProcessor::render (juce::AudioBuffer<double>&, bool) noexcept;

void DovraneProcessor::publishMeters (const qlx::CoreMeters& source) noexcept
{
    const float values[] = { source.inputPeakLeft,   source.inputPeakRight, source.outputPeakLeft,
                             source.outputPeakRight, source.outputPeakMid,  source.outputPeakSide,
                             source.balance,         source.correlation,    source.outputLevelLeft,
                             source.outputLevelRight };
    for (std::size_t i = 0; i < meterValues.size(); ++i)
        meterValues[i].store (values[i]);
}

MeterSnapshot DovraneProcessor::meters() const noexcept
{
    MeterSnapshot snapshot;
    snapshot.inputPeakLeft = meterValues[0].load();
    snapshot.inputPeakRight = meterValues[1].load();
    snapshot.outputPeakLeft = meterValues[2].load();
    snapshot.outputPeakRight = meterValues[3].load();
    snapshot.outputPeakMid = meterValues[4].load();
    snapshot.outputPeakSide = meterValues[5].load();
    snapshot.balance = meterValues[6].load();
    snapshot.correlation = meterValues[7].load();
    snapshot.outputLevelLeft = meterValues[8].load();
    snapshot.outputLevelRight = meterValues[9].load();
    return snapshot;
}

qlx::Controls DovraneProcessor::controls() const noexcept
{
    return controlsFrom ([this] (std::size_t index) { return plainValueAt (index); });
}

qlx::Controls DovraneProcessor::audioControls() noexcept
{
    return controlsFrom ([this] (std::size_t index) { return heldPlainValueAt (index); });
}

float DovraneProcessor::heldPlainValueAt (std::size_t index) noexcept
{
    // convertFrom0to1 is a pure function of the normalised value, so the
    // plain value converted from the same bits last time is the very number
    // it would give again; between edits every parameter takes this path.
    jassert (index < parameterObjects.size());
    const auto& parameter = *parameterObjects[index];
    const float normalised = parameter.getValue();
    std::uint32_t bits = 0;
    std::memcpy (&bits, &normalised, sizeof bits);
    HeldValue& held = (*heldValues)[index];
    if (! held.known || held.normalisedBits != bits)
    {
        held.plain = parameter.convertFrom0to1 (normalised);
        held.normalisedBits = bits;
        held.known = true;
    }
    return held.plain;
}

template <typename RawValue>
qlx::Controls DovraneProcessor::controlsFrom (RawValue raw) const noexcept
{
    auto plain = [&raw] (std::size_t index) { return (double) raw (index); };
    auto flag = [&raw] (std::size_t index) { return raw (index) >= 0.5f; };

    auto readBand = [&] (qlx::BandControl& band, const BandSlots& slots)
    {
        band.amount = plain (slots.amount);
        band.boost = slots.hasBoost ? flag (slots.boost) : true;
        band.freqHz = plain (slots.freqHz);
        band.bandwidth = plain (slots.bandwidth);
        band.msPct = plain (slots.msPct);
        band.offsetOct = plain (slots.offsetOct);
    };

    qlx::Controls c;
    c.bypass = flag (slot::bypass);
    c.inputGainDb = plain (slot::inputGain);
    c.transformerPct = plain (slot::transformer);
    readBand (c.bands[0], slot::lowBand);
    readBand (c.bands[1], slot::contourBand);
    readBand (c.bands[2], slot::midBand);
    readBand (c.bands[3], slot::highBand);
    c.hpfPosition = plain (slot::hpfPosition);
    c.hpfSteep = flag (slot::hpfSteep);
    c.lpfPosition = plain (slot::lpfPosition);
    c.lpfSteep = flag (slot::lpfSteep);
    c.driveAmountPct = plain (slot::driveAmount);
    c.driveFocusPct = plain (slot::driveFocus);
    c.outputGainDb = plain (slot::outputGain);
    c.variationChannel = roundHalfEven (raw (slot::variationChannel));
    c.variationAmountPct = plain (slot::variationAmount);
    c.variationAnalog = raw (slot::variationMode) < 0.5f; // 0 is "Analog"
    c.monoPosition = plain (slot::monoPosition);
    c.widthPct = plain (slot::width);
    c.monitorMode = qlx::monitorModeAt (roundHalfEven (raw (slot::monitorMode)));
    c.gainMatchDb = plain (slot::gainMatch);
    c.tiltDb = plain (slot::tilt);
    c.bandSaturation = true;
    return c;
}

float DovraneProcessor::value (const juce::String& id) const noexcept
{
    const int index = qlx::parameterIndex (id.toRawUTF8());
    return index < 0 ? 0.0f : plainValueAt ((std::size_t) index);
}

float DovraneProcessor::plainValueAt (std::size_t index) const noexcept
{
    jassert (index < parameterObjects.size());
    return qlx::plainValue (*parameterObjects[index]);
}

void DovraneProcessor::openSpectrum() noexcept
{
    spectrumReaders.fetch_add (1, std::memory_order_relaxed);
}

void DovraneProcessor::closeSpectrum() noexcept
{
    spectrumReaders.fetch_sub (1, std::memory_order_relaxed);
}

// The slots are atomics, stored with release and loaded with acquire, as the
// loudness history's are: a copy may read a slot while it is written. Each
// block first stores the claim, the count it will have reached, then its
// slots, then the count. A reader that catches a value of a block that
// overwrote its span therefore also sees that block's claim (or a later one)
// when it checks after the copy, and throws the copy away; with plain or
// relaxed slots a weakly ordered processor could let such a torn copy pass
// the check. The count is stored once per block, not once per pair: a store
// per pair made every pair wait for the previous one's count.
template <typename Sample>
void DovraneProcessor::pushSpectrum (const Sample* left, const Sample* right, int count) noexcept
{
    if (spectrumReaders.load (std::memory_order_relaxed) < 1)
    {
        spectrumWriting = false;
        return;
    }
    const auto first = spectrumCount.load (std::memory_order_relaxed);
    if (! spectrumWriting)
    {
        // The pairs before this block came before a gap: no copy may join them to these.
        spectrumOrigin.store (first, std::memory_order_relaxed);
        spectrumWriting = true;
    }
    const auto end = first + (std::uint64_t) std::max (count, 0);
    spectrumClaim.store (end, std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
    {
        const auto slot = (std::size_t) ((first + (std::uint64_t) i) % kSpectrumSize);
        const auto l = (double) left[i];
        const auto r = (double) right[i];
        spectrumMid[slot].store ((float) ((l + r) * 0.5), std::memory_order_release);
        spectrumSide[slot].store ((float) ((l - r) * 0.5), std::memory_order_release);
    }
    spectrumCount.store (end, std::memory_order_release);
}

template void DovraneProcessor::pushSpectrum (const float*, const float*, int) noexcept;
template void DovraneProcessor::pushSpectrum (const double*, const double*, int) noexcept;

bool DovraneProcessor::copySpectrum (float* mid, float* side, int count) const noexcept
{
    if (mid == nullptr || side == nullptr || count < 1 || count > kSpectrumSize)
        return false;

    const auto wanted = (std::uint64_t) count;
    auto copyFrom = [&] (std::uint64_t start)
    {
        for (std::uint64_t i = 0; i < wanted; ++i)
        {
            const auto slot = (std::size_t) ((start + i) % kSpectrumSize);
            mid[i] = spectrumMid[slot].load (std::memory_order_acquire);
            side[i] = spectrumSide[slot].load (std::memory_order_acquire);
        }
    };
    // The pairs since the ring last opened, once the count says they are
    // written. An origin newer than the count (the ring opened again after
    // the count was read) leaves none.
    auto enoughAt = [&] (std::uint64_t written)
    {
        const auto origin = spectrumOrigin.load (std::memory_order_acquire);
        return origin <= written && written - origin >= wanted;
    };
    // The span survived the copy when no block claimed as far as its oldest
    // slot in the meantime (a claim a whole ring ahead of it is the block
    // that writes that slot next).
    auto intact = [&] (std::uint64_t start)
    { return spectrumClaim.load (std::memory_order_acquire) - start < (std::uint64_t) kSpectrumSize; };

    auto written = spectrumCount.load (std::memory_order_acquire);
    if (! enoughAt (written))
        return false;

    auto start = written - wanted;
    copyFrom (start);
    if (intact (start))
        return true;

    written = spectrumCount.load (std::memory_order_acquire);
    if (! enoughAt (written))
        return false;
    start = written - wanted;
    copyFrom (start);
    return intact (start);
}

juce::String DovraneProcessor::qualityStatus() const
{
    const std::lock_guard<std::mutex> lock (preparationLock);
    const auto request = requestedQuality();
    const auto& heard = renderers.heard();
    const int activeFactor = heard.factor;

    juce::String activeText = juce::String (activeFactor) + "x";
    activeText += activeFactor >= 2 ? juce::String (" ") + qlx::textOf (heard.filter).brief : juce::String (" active");

    if (! pendingLocked (request))
        return activeFactor == 1 ? juce::String ("1x active") : activeText;

    const char* state = waitLocked (request) == QualityWait::none ? " pending, " : " waits, ";
    return juce::String (qlx::nameOf (request.choice)) + state + activeText;
}

const juce::String DovraneProcessor::getProgramName (int index)
{
    return index == 1 ? kCleanReferenceProgram : kInitialProgram;
}

void DovraneProcessor::setCurrentProgram (int index)
{
    currentProgram = index == 1 ? 1 : 0;
    if (currentProgram == 1)
        applyCleanReference();
    else
        applyInitial();
    presetName = getProgramName (currentProgram);
    renderer().fadeArmed.store (true);
    refreshHostValues();
}

void DovraneProcessor::setPlainValue (const char* id, float plainValue)
{
    if (auto* parameter = parameters.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

juce::AudioProcessorEditor* DovraneProcessor::createEditor()
{
    return new DovraneEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DovraneProcessor();
}
