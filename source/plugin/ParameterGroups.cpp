/*
 * Looks up every parameter handle once, when ParameterGroups is constructed, so that controls()
 * can later read values by slot without searching for identifiers. Each handle pairs the typed
 * JUCE object from the value tree state with its index in the identifier table. The state must
 * already hold its parameters by then.
 */
#include "plugin/ParameterGroups.h"

namespace qlx
{
namespace
{
template <typename Parameter>
ParameterHandle<Parameter> find (juce::AudioProcessorValueTreeState& state, const ParameterSpec& declared)
{
    // An identifier that is not in the table gives a negative index. The assertion reports it in
    // debug builds, and the jmax below keeps it from wrapping to a huge std::size_t. The
    // dynamic_cast gives null when the declared kind does not match Parameter.
    const int slot = parameterIndex (declared.id);
    auto* parameter = dynamic_cast<Parameter*> (state.getParameter (declared.id));
    jassert (slot >= 0 && parameter != nullptr);
    return { parameter, (std::size_t) juce::jmax (slot, 0) };
}

BandParameters findBand (juce::AudioProcessorValueTreeState& state, const BandSpecs& band)
{
    BandParameters found;
    found.amount = find<juce::AudioParameterFloat> (state, band.amount);
    // Without the switch the handle keeps its null parameter, which controls() reads as boost on.
    if (band.hasBoost)
        found.boost = find<juce::AudioParameterChoice> (state, band.boost);
    found.freqHz = find<juce::AudioParameterFloat> (state, band.freqHz);
    found.bandwidth = find<juce::AudioParameterFloat> (state, band.bandwidth);
    found.msPct = find<juce::AudioParameterFloat> (state, band.msPct);
    found.offsetOct = find<juce::AudioParameterFloat> (state, band.offsetOct);
    return found;
}
} // namespace

ParameterGroups::ParameterGroups (juce::AudioProcessorValueTreeState& state)
{
    using Float = juce::AudioParameterFloat;
    using Choice = juce::AudioParameterChoice;

    // These lists fill the structs by position, so they must follow the member order in the
    // header. Swapping two handles of the same type would still compile.
    switches = { find<Choice> (state, kBypassSpec), find<Choice> (state, kMonitorSpec),
                 find<Choice> (state, kVuSourceSpec) };
    columns = { find<Float> (state, kInputGainSpec), find<Float> (state, kTransformerSpec),
                find<Float> (state, kHighPassSpec),  find<Choice> (state, kHighPassSteepSpec),
                find<Float> (state, kLowPassSpec),   find<Choice> (state, kLowPassSteepSpec),
                find<Float> (state, kDriveSpec),     find<Float> (state, kFocusSpec),
                find<Float> (state, kOutputGainSpec) };
    // The order of kBandSpecs carries through to the engine, since controls() copies bands[i] to
    // the record's band i.
    for (std::size_t i = 0; i < bands.size(); ++i)
        bands[i] = findBand (state, kBandSpecs[i]);
    strip = { find<juce::AudioParameterInt> (state, kChannelSpec),
              find<Float> (state, kVariationSpec),
              find<Choice> (state, kVariationModeSpec),
              find<Float> (state, kMonoSpec),
              find<Float> (state, kWidthSpec),
              find<Float> (state, kTiltSpec) };
    gainMatch = { find<Float> (state, kCorrectionSpec), find<Choice> (state, kGainMatchModeSpec) };
    quality = { find<Choice> (state, kFactorSpec), find<Choice> (state, kFilterSpec),
                find<Choice> (state, kOfflineFactorSpec), find<Choice> (state, kOfflineFilterSpec) };
}
} // namespace qlx
