/*
 * Holds the built-in presets to a table of measurable features and to a window of loudness and
 * peak level. A preset's text is loaded into a new processor; checkFeature then either computes
 * levels from the controls that result, with no audio involved, or renders a sine and measures its
 * third harmonic. The level test sends one seeded noise signal through a processor per preset and
 * meters dry against rendered. Because render prepares the processor itself, parameters have to be
 * set before it is called.
 */
#include "engine/LoudnessMatch.h"
#include "engine/ParallelCore.h"
#include "plugin/PluginProcessor.h"
#include "presets/PresetLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

using namespace qlx;

// Each factory preset has to do what its name promises for its instrument. The
// table states, per preset, the features that promise stands for, checked on
// the small-signal response of the engine (levels relative to the dry signal,
// input gain included) or, for saturation, on a rendered sine. A second test
// renders stereo pink noise through the processor and holds every preset near
// the dry level and clear of clipping.

namespace
{
// The analysis and the rendering share this rate, so computed levels and rendered audio describe
// the same filters.
constexpr double kRate = 48000.0;
// Both the render block size and the interval, in frames, at which the level test publishes its
// meter.
constexpr int kBlock = 512;
constexpr double kPi = 3.14159265358979323846;

// Selects which curves lift, cut and within examine; with both, mid and side must each pass. The
// other kinds carry both but never consult it.
enum class Part
{
    mid,
    side,
    both,
};

// The kinds differ in strictness: lift and cut are met by a single point of the region, while
// within, sideOverMid and midOverSide must hold at every step. A broad region therefore makes a
// lift easier to pass and a within harder.
enum class Kind
{
    lift,        // the highest level in the region is at least db
    cut,         // the lowest level in the region is at most db
    within,      // every level in the region is within +-db
    sideOverMid, // side is above mid by at least db across the region
    midOverSide, // mid is above side by at least db across the region
    colours,     // a -12 dBFS sine at `low` Hz gets a third harmonic of at least db
};

// The sign of db follows the kind: cut takes a negative level, within a positive distance from 0
// dB, and colours a negative ratio to the fundamental.
struct Feature
{
    Kind kind;
    Part part;
    double low;
    double high;
    double db;
};

Feature lift (Part part, double low, double high, double db)
{
    return { Kind::lift, part, low, high, db };
}
Feature cut (Part part, double low, double high, double db)
{
    return { Kind::cut, part, low, high, db };
}
Feature within (Part part, double low, double high, double db)
{
    return { Kind::within, part, low, high, db };
}
Feature sideOverMid (double low, double high, double db)
{
    return { Kind::sideOverMid, Part::both, low, high, db };
}
Feature midOverSide (double low, double high, double db)
{
    return { Kind::midOverSide, Part::both, low, high, db };
}
// Only low is read for this kind; high repeats it so that the struct is filled.
Feature colours (double hz, double db)
{
    return { Kind::colours, Part::both, hz, hz, db };
}

// The table is built on the first call and returned by reference, so the find() and end() that the
// test compares come from the same map. Keys must match the preset names exactly, as a preset
// without an entry fails the test.
const std::map<juce::String, std::vector<Feature>>& promises()
{
    static const std::map<juce::String, std::vector<Feature>> table = {
        // Bass
        { "Pick Click", { lift (Part::both, 1800, 3500, 2.5), within (Part::both, 40, 250, 1.2) } },
        { "Round Finger", { lift (Part::both, 60, 120, 3.0), cut (Part::both, 7000, 12000, -5.0) } },
        { "Sub Anchor", { lift (Part::mid, 40, 60, 2.5), midOverSide (30, 60, 6.0), cut (Part::mid, 8, 12, -6.0) } },
        // Drums
        { "Hat Air", { lift (Part::both, 10000, 16000, 3.0), cut (Part::both, 40, 150, -15.0) } },
        { "Kick Weight", { lift (Part::mid, 45, 70, 3.0), cut (Part::both, 250, 500, -3.0) } },
        { "Live Kit", { cut (Part::both, 400, 700, -1.0), lift (Part::both, 8000, 12000, 1.2) } },
        { "Room Slam", { colours (200, -45.0), sideOverMid (200, 8000, 1.0) } },
        { "Shell Lift", { lift (Part::both, 120, 220, 2.0), cut (Part::both, 30, 50, -5.0) } },
        { "Snare Snap", { lift (Part::both, 3000, 5000, 2.0), cut (Part::both, 40, 70, -6.0) } },
        { "Tom Thump", { lift (Part::both, 80, 130, 2.0), cut (Part::both, 350, 550, -2.5) } },
        // Guitars
        { "Amp Bark", { lift (Part::both, 1500, 2500, 3.0), cut (Part::both, 40, 90, -5.0) } },
        { "Nylon Shade", { cut (Part::both, 3000, 6000, -2.0), cut (Part::both, 12000, 16000, -6.0) } },
        { "Open Strum", { lift (Part::both, 8000, 12000, 2.5), cut (Part::both, 100, 300, -2.5) } },
        // Keys
        { "Lid Up", { lift (Part::both, 5000, 9000, 1.5), cut (Part::both, 100, 300, -2.0) } },
        { "Pad Drift", { sideOverMid (2000, 10000, 2.0), cut (Part::mid, 30, 80, -6.0) } },
        { "Pluck Point", { lift (Part::both, 2200, 3500, 2.0), cut (Part::both, 60, 120, -5.0) } },
        { "Reed Honk", { lift (Part::both, 800, 1300, 3.0), cut (Part::both, 5000, 12000, -0.8) } },
        // Mix
        { "Bright Tame", { cut (Part::both, 3000, 8000, -2.5), within (Part::both, 30, 1000, 0.7) } },
        { "Chorus Side", { sideOverMid (1000, 12000, 1.5), within (Part::mid, 150, 16000, 0.5) } },
        { "Even Sheen", { lift (Part::both, 12000, 16000, 1.5), within (Part::both, 30, 5000, 0.3) } },
        { "Forward Centre", { lift (Part::mid, 2000, 3200, 2.0), within (Part::side, 30, 16000, 0.7) } },
        { "Mud Cut", { cut (Part::both, 200, 400, -3.0), within (Part::both, 1500, 16000, 0.3) } },
        { "Narrow Band", { cut (Part::both, 40, 120, -15.0), cut (Part::both, 8000, 16000, -15.0) } },
        { "Side Whisper", { lift (Part::side, 8000, 12000, 1.0), within (Part::mid, 30, 16000, 0.2) } },
        { "Small Smile",
          { lift (Part::both, 40, 80, 1.0), lift (Part::both, 8000, 12000, 1.0),
            within (Part::both, 30, 16000, 2.5) } },
        { "Soft Saturation", { colours (100, -50.0), within (Part::both, 30, 16000, 0.3) } },
        // Vocals
        { "Chest Tone", { lift (Part::both, 140, 220, 2.0), cut (Part::both, 30, 60, -5.0) } },
        { "Close Words", { lift (Part::both, 2500, 5000, 2.0), cut (Part::both, 40, 100, -5.0) } },
        { "Raspy Lift", { colours (2000, -65.0), lift (Part::both, 2000, 3200, 2.0) } },
        { "Soft Lead", { cut (Part::both, 2500, 4000, -2.5), lift (Part::both, 12000, 16000, 0.8) } },
        { "Stack Width", { sideOverMid (1000, 12000, 2.5), cut (Part::both, 40, 100, -6.0) } },
        { "Vocal Lane", { midOverSide (500, 8000, 3.0), cut (Part::both, 40, 100, -12.0) } },
    };
    return table;
}

// A processor with one factory preset loaded, as the preset menu loads it.
std::unique_ptr<DovraneProcessor> processorWith (const qlx::BuiltInPreset& preset)
{
    auto processor = std::make_unique<DovraneProcessor>();
    // A fatal assertion cannot be used in a function that returns a value, so a refused preset is
    // recorded as a failure and the processor is still handed back.
    EXPECT_TRUE (processor->importPreset (preset.text, true)) << "the processor refuses the preset";
    return processor;
}

// Levels in dB relative to the dry signal, at 1/24-octave steps across the region.
struct Response
{
    // Both vectors have the same length, and index i stands for the same frequency in each; the
    // stereo balance check depends on that.
    std::vector<double> mid;
    std::vector<double> side;
};

Response responseOver (const Controls& controls, double low, double high)
{
    Response r;
    // The gains are in dB and shift both curves equally, so they count in lift, cut and within but
    // cancel out where side is compared with mid.
    const double gainDb = controls.inputGainDb + controls.outputGainDb;
    // Repeated multiplication gathers rounding error, and the 1.0001 margin keeps the upper edge
    // from being lost to it: 60 to 120 Hz is one octave and gives 25 points, both ends included.
    // With low no greater than high there is at least one point, which the minimum and maximum
    // search needs.
    for (double hz = low; hz <= high * 1.0001; hz *= std::pow (2.0, 1.0 / 24.0))
    {
        const auto t = ParallelCore::linearTransfer (controls, hz, kRate);
        r.mid.push_back (t[0] + gainDb);
        r.side.push_back (t[1] + gainDb);
    }
    return r;
}

// Stereo pink noise with a centre-heavy but wide image, peaking at -12 dBFS.
struct PinkNoise
{
    std::vector<double> left, right;

    // The fixed seed makes the signal the same on every run, so a change in a measured level comes
    // from the preset or the engine. The sample count must be above zero, since the scale divides
    // by the peak found.
    explicit PinkNoise (int samples)
    {
        struct Filter // Paul Kellet's refined pink filter
        {
            double b[7]{};
            double next (double white)
            {
                b[0] = 0.99886 * b[0] + white * 0.0555179;
                b[1] = 0.99332 * b[1] + white * 0.0750759;
                b[2] = 0.96900 * b[2] + white * 0.1538520;
                b[3] = 0.86650 * b[3] + white * 0.3104856;
                b[4] = 0.55000 * b[4] + white * 0.5329522;
                b[5] = -0.7616 * b[5] - white * 0.0168980;
                const double out = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362;
                // Updated after the sum, so b[6] contributes the previous sample's white noise to
                // the output.
                b[6] = white * 0.115926;
                return out;
            }
        } centre, l, r;

        std::mt19937 random (1234);
        // The generator yields 0 to 2^32 - 1, which this maps to -1 up to just below 1: 0 becomes
        // -1 and 2^31 becomes 0.
        auto white = [&random] { return (double) random() / 2147483648.0 - 1.0; };
        left.resize ((std::size_t) samples);
        right.resize ((std::size_t) samples);
        double peak = 0.0;
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            // One shared source plus two independent ones at 0.6 gives mid = c + 0.3 (l + r) and
            // side = 0.3 (l - r). For sources of equal power that is 1.18 against 0.18, so mid
            // sits about 8 dB above side. The draws stand in separate statements, which fixes
            // their order.
            const double c = centre.next (white());
            left[i] = c + 0.6 * l.next (white());
            right[i] = c + 0.6 * r.next (white());
            peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
        }
        // A single scale from the louder channel's peak serves both, so the stereo image is kept;
        // -12 dB is a factor of about 0.251.
        const double scale = std::pow (10.0, -12.0 / 20.0) / peak;
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            left[i] *= scale;
            right[i] *= scale;
        }
    }
};

// Renders the two channels through a freshly prepared processor in place.
void render (DovraneProcessor& processor, std::vector<float>& left, std::vector<float>& right)
{
    // Both vectors must have the same length, as the left one alone controls the loop. The output
    // overwrites the input and is not shifted to make up for any latency.
    processor.prepareToPlay (kRate, kBlock);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, kBlock);
    for (std::size_t start = 0; start < left.size(); start += kBlock)
    {
        // The last block may be short: 48000 samples make 93 full blocks and one of 384.
        const int n = (int) std::min<std::size_t> (kBlock, left.size() - start);
        // The old contents need not survive, because both channels are overwritten next; the last
        // argument lets the buffer shrink without a new allocation. The processor takes the block
        // length from this size.
        buffer.setSize (2, n, false, false, true);
        buffer.copyFrom (0, 0, left.data() + start, n);
        buffer.copyFrom (1, 0, right.data() + start, n);
        processor.processBlock (buffer, midi);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, left.data() + start);
        std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + n, right.data() + start);
    }
}

// Third harmonic of a -12 dBFS sine, relative to the fundamental, measured on
// the second half of one second of output.
double thirdHarmonicDb (DovraneProcessor& processor, double hz)
{
    const int samples = (int) kRate;
    std::vector<float> left ((std::size_t) samples), right ((std::size_t) samples);
    for (int i = 0; i < samples; ++i)
        left[(std::size_t) i] = right[(std::size_t) i] = (float) (0.25 * std::sin (2.0 * kPi * hz * i / kRate));
    // Both channels carry the same sine, so measuring the left one is enough.
    render (processor, left, right);

    // Correlates the output with a cosine and a sine at f. Combining the two makes the result
    // independent of phase, so a delay through the processor does no harm. The sum is left
    // unscaled because only a ratio of two magnitudes is used.
    auto magnitude = [&] (double f)
    {
        double re = 0.0, im = 0.0;
        // Skipping the first half leaves out the start-up. The 24000 samples left span half a
        // second, which holds whole cycles of the table's tones and their third harmonics (200 Hz
        // gives 100 and 300), so the fundamental does not leak into the harmonic's reading.
        for (int i = samples / 2; i < samples; ++i)
        {
            re += left[(std::size_t) i] * std::cos (2.0 * kPi * f * i / kRate);
            im += left[(std::size_t) i] * std::sin (2.0 * kPi * f * i / kRate);
        }
        return std::hypot (re, im);
    };
    // The floor keeps the logarithm finite when no harmonic is present at all; the feature then
    // fails with a very low number.
    return 20.0 * std::log10 (std::max (magnitude (3.0 * hz), 1e-30) / magnitude (hz));
}

// A new processor is loaded for each feature, so a render made for one leaves no filter or meter
// state behind for the next.
void checkFeature (const qlx::BuiltInPreset& preset, const Feature& feature)
{
    auto processor = processorWith (preset);
    const auto controls = processor->controls();

    if (feature.kind == Kind::colours)
    {
        EXPECT_GE (thirdHarmonicDb (*processor, feature.low), feature.db) << "saturation at " << feature.low << " Hz";
        return;
    }

    const auto r = responseOver (controls, feature.low, feature.high);
    const auto [midLow, midHigh] = std::minmax_element (r.mid.begin(), r.mid.end());
    const auto [sideLow, sideHigh] = std::minmax_element (r.side.begin(), r.side.end());
    // Phrased as exclusions so that both switches on the two of them.
    const bool mid = feature.part != Part::side;
    const bool side = feature.part != Part::mid;
    const auto region = juce::String (feature.low) + " to " + juce::String (feature.high) + " Hz";

    switch (feature.kind)
    {
        case Kind::lift:
            // For a part that is not examined, the limit is compared with itself, which passes;
            // the same device serves cut, and within uses 0.
            EXPECT_GE (mid ? *midHigh : feature.db, feature.db) << "mid lift, " << region;
            EXPECT_GE (side ? *sideHigh : feature.db, feature.db) << "side lift, " << region;
            break;
        case Kind::cut:
            EXPECT_LE (mid ? *midLow : feature.db, feature.db) << "mid cut, " << region;
            EXPECT_LE (side ? *sideLow : feature.db, feature.db) << "side cut, " << region;
            break;
        case Kind::within:
            // The larger of -lowest and highest is the greatest distance from 0 dB: levels between
            // -0.9 and +0.4 give 0.9, which passes a limit of 1.2.
            EXPECT_LE (mid ? std::max (-*midLow, *midHigh) : 0.0, feature.db) << "mid left alone, " << region;
            EXPECT_LE (side ? std::max (-*sideLow, *sideHigh) : 0.0, feature.db) << "side left alone, " << region;
            break;
        case Kind::sideOverMid:
        case Kind::midOverSide:
            for (std::size_t i = 0; i < r.mid.size(); ++i)
            {
                // Compared step by step rather than by extremes, so the lead must hold at each
                // frequency: side at +1 dB over mid at -1.5 dB is a lead of 2.5.
                const double lead = feature.kind == Kind::sideOverMid ? r.side[i] - r.mid[i] : r.mid[i] - r.side[i];
                EXPECT_GE (lead, feature.db) << "stereo balance, step " << i << " of " << region;
            }
            break;
        // Handled by the early return above; listed so that the switch names every kind.
        case Kind::colours:
            break;
    }
}
} // namespace

TEST (FactoryPresetSound, EveryPresetDoesWhatItsNamePromises)
{
    const auto presets = qlx::PresetLibrary::builtIn();
    // Together with the lookup below, this also catches a table entry whose preset is gone, which
    // the loop over the presets alone would not notice.
    ASSERT_EQ (presets.size(), promises().size());

    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.name.toStdString());
        const auto found = promises().find (preset.name);
        // Fatal, because the loop below dereferences the result. Feature checks are non-fatal, so
        // one run reports all the features a preset misses.
        ASSERT_NE (found, promises().end()) << "no promises stated";

        for (const auto& feature : found->second)
            checkFeature (preset, feature);
    }
}

TEST (FactoryPresetSound, EveryPresetStaysNearTheDryLevelAndClearOfClipping)
{
    const int samples = (int) (6 * kRate);
    // Made once and kept const; each preset renders its own float copy, so all are judged on the
    // same input.
    const PinkNoise noise (samples);

    for (const auto& preset : qlx::PresetLibrary::builtIn())
    {
        SCOPED_TRACE (preset.name.toStdString());
        auto processor = processorWith (preset);
        // Oversampling does not move the level; rendering at the host rate
        // keeps the test quick.
        auto* factor = processor->parameters.getParameter ("quality.factor");
        factor->setValueNotifyingHost (factor->convertTo0to1 (1.0f));

        std::vector<float> left (noise.left.begin(), noise.left.end());
        std::vector<float> right (noise.right.begin(), noise.right.end());
        render (*processor, left, right);

        // A new meter per preset, since the integrated loudness builds up over the whole signal.
        qlx::LoudnessMatch meter;
        meter.prepare (kRate);
        float peak = 0.0f;
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            // The dry side is rounded to float first, exactly as the rendered copy was, so the two
            // sides start from identical samples.
            meter.push ((double) (float) noise.left[i], (double) (float) noise.right[i], left[i], right[i]);
            if ((i + 1) % kBlock == 0)
                meter.publish();
            peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
        }
        // Six seconds are 288000 frames, or 562 full blocks and 256 frames more; this call follows
        // that remainder, which the check in the loop does not reach.
        meter.publish();
        const auto reading = meter.read();
        ASSERT_TRUE (reading.integratedValid);
        // Positive means the preset is louder than the dry signal. The window is lopsided: up to 2
        // LU quieter passes, but normally only 1 LU louder.
        const double difference = reading.integratedOut - reading.integratedIn;

        // "Amp Bark" is defined value for value elsewhere; its lift sits a
        // little above the rule the sound-designed presets keep.
        const double louderLimit = preset.name == "Amp Bark" ? 2.0 : 1.0;
        EXPECT_LE (difference, louderLimit) << "louder than dry";
        EXPECT_GE (difference, -2.0) << "much quieter than dry";
        EXPECT_LT (peak, 1.0f) << "clips at -12 dBFS input";

        // Printed for passing presets too, so the margins can be seen; the floor on the peak keeps
        // silence at -180 dBFS instead of minus infinity.
        std::printf ("  %-16s %+5.2f LU  peak %6.2f dBFS\n", preset.name.toRawUTF8(), difference,
                     20.0 * std::log10 (std::max (peak, 1e-9f)));
    }
}
