// Times LV2 plug-ins side by side in one process, the way a host runs them:
// Dovrane's built bundle at several settings, a peer plug-in (LSP Limiter
// stereo at oversampling 15) and one plain double-precision biquad per
// channel, the unit the ratios are given in ("BQeq"). Every case runs 48 kHz
// stereo float blocks of 512 frames of noise; the cases take turns, round
// after round, so that a disturbance on the machine hits them alike, and the
// figure of each case is the median of its rounds in CPU time of this thread.
//
// Built and run by scripts/benchmark-peers.sh, which pins it to one core.
//
// Usage: dovrane_lv2_peer_bench [ROUNDS] (default 5)
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr std::uint32_t kBlock = 512;
constexpr std::uint32_t kNoiseBlocks = 64;
constexpr std::uint32_t kWarmUpBlocks = 200; // about 2 s: every glide has landed
constexpr int kBlocksPerRound = 1000;        // about 10 s of audio per case and round
// Capacity in bytes, and it has to stay a multiple of 8: AtomBuffer divides it by 8 to size its
// word vector (65536 / 8 = 8192 words), while the forge and prepareOutput take the byte figure as
// it stands.
constexpr std::size_t kAtomCapacity = 65536;

const char* const kDovraneUri = "http://plugins.quorlax.com/dovrane";
const char* const kLimiterUri = "http://lsp-plug.in/plugins/lv2/limiter_stereo";

// Only the difference of two readings taken on the same thread means anything. Time spent asleep
// or descheduled does not count, and neither does work a plug-in does on threads of its own.
double threadSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1e-9 * static_cast<double> (t.tv_nsec);
}

// The same noise for every case: kNoiseBlocks blocks, taken in turn.
struct Noise
{
    std::vector<float> left, right;

    Noise() : left (kBlock * kNoiseBlocks), right (kBlock * kNoiseBlocks)
    {
        std::uint32_t seed = 12345;
        auto next = [&seed]
        {
            // Unsigned arithmetic wraps at 32 bits, which serves as the generator's modulus. The
            // fixed seed makes the sequence the same in every run.
            seed = seed * 1664525u + 1013904223u;
            // The shift keeps the upper 24 bits, 0 to 16777215, so the quotient lies in [0, 1) and
            // the sample in [-0.25, 0.25). The low bits of such a generator repeat after short
            // periods, so they are dropped.
            return static_cast<float> ((static_cast<double> (seed >> 8) / 16777216.0 - 0.5) * 0.5);
        };
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            // Left and right take alternate draws from one sequence, so the channels differ and
            // checkNeutral would notice if they were swapped.
            left[i] = next();
            right[i] = next();
        }
    }
};

// A change of oversampling is made by the plug-in's own message thread, a
// timer tick after the parameter arrives; the benchmark runs far faster than
// real time, so it waits for that tick before it warms up.
void letMessageThreadSwitch()
{
    // Call this only after a block has run: queued properties reach a plug-in inside run(), so
    // waiting before that block would wait for a change not yet requested.
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
}

// urid:map for every instance of the process.
struct UridMap
{
    std::map<std::string, LV2_URID> ids;
    // The feature carries this object's own address as its handle, so a copied or moved UridMap
    // would still send lookups to the old object. The single global instance stays in place.
    LV2_URID_Map feature{ this, &UridMap::map };

    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& ids = static_cast<UridMap*> (handle)->ids;
        const auto found = ids.find (uri);
        if (found != ids.end())
            return found->second;
        // Ids start at 1 because LV2 reserves 0 for "no URID". Nothing is ever erased, so size + 1
        // is always unused: the first URI gets 1, the second 2, and a repeated URI gets its
        // earlier id back.
        const auto id = static_cast<LV2_URID> (ids.size() + 1);
        ids.emplace (uri, id);
        return id;
    }
    LV2_URID operator() (const char* uri) { return map (this, uri); }
};

// Shared by the plug-ins and the benchmark's own message writing, so both sides agree on the
// number of each URI. Being global, it also outlives the instances created in main.
UridMap uridMap;

// An atom buffer of kAtomCapacity bytes, 8-byte aligned.
struct AtomBuffer
{
    std::vector<std::uint64_t> words = std::vector<std::uint64_t> (kAtomCapacity / 8);
    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (words.data()); }

    // Makes the buffer an empty sequence. An atom's size leaves out its own header, so it covers
    // just the unit and pad fields, 8 bytes, and whatever events lie behind them are no longer
    // part of the sequence.
    void clearInput()
    {
        sequence()->atom.type = uridMap (LV2_ATOM__Sequence);
        sequence()->atom.size = sizeof (LV2_Atom_Sequence_Body);
        sequence()->body.unit = 0;
        sequence()->body.pad = 0;
    }
    // LV2's convention for atom outputs: before each run the host announces the free space as a
    // Chunk, here 65536 - 8 = 65528 bytes. The plug-in replaces that header with what it wrote, so
    // this must be repeated before every block.
    void prepareOutput()
    {
        sequence()->atom.type = uridMap (LV2_ATOM__Chunk);
        sequence()->atom.size = static_cast<std::uint32_t> (kAtomCapacity - sizeof (LV2_Atom));
    }
};

struct World
{
    // Owns the plug-in descriptions that Instance::plugin points into, so it must outlive every
    // Instance. In main it is declared before the cases and is therefore destroyed after them.
    LilvWorld* world = lilv_world_new();
    World() { lilv_world_load_all (world); }
    ~World() { lilv_world_free (world); }
};

// One plug-in instance with every port connected.
class Instance
{
public:
    // The order matters: option values first, then the option and feature arrays that point at
    // them, then instantiation, port connection and activation. A plug-in that is not found or
    // cannot be instantiated ends the process with status 1, so a constructed Instance always
    // holds a live plug-in.
    Instance (World& w, const char* uri, const std::map<std::string, float>& controls)
    {
        LilvNode* uriNode = lilv_new_uri (w.world, uri);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (w.world), uriNode);
        lilv_node_free (uriNode);
        if (plugin == nullptr)
        {
            std::fprintf (stderr, "plug-in not found: %s\n", uri);
            std::exit (1);
        }

        maxBlock = static_cast<std::int32_t> (kBlock);
        sampleRateFloat = static_cast<float> (kRate);
        const LV2_URID intType = uridMap (LV2_ATOM__Int);
        const LV2_URID floatType = uridMap (LV2_ATOM__Float);
        // Each entry stores the address of a member, not its value, which is why these values are
        // members rather than locals. The plug-in is told blocks of 1 to 512 frames, nominally
        // 512, and the all-zero entry ends the list.
        options = { { LV2_OPTIONS_INSTANCE, 0, uridMap (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), intType,
                      &maxBlock },
                    { LV2_OPTIONS_INSTANCE, 0, uridMap (LV2_BUF_SIZE__minBlockLength), sizeof (std::int32_t), intType,
                      &minBlock },
                    { LV2_OPTIONS_INSTANCE, 0, uridMap (LV2_BUF_SIZE__nominalBlockLength), sizeof (std::int32_t),
                      intType, &maxBlock },
                    { LV2_OPTIONS_INSTANCE, 0, uridMap (LV2_PARAMETERS__sampleRate), sizeof (float), floatType,
                      &sampleRateFloat },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        features = { LV2_Feature{ LV2_URID__map, &uridMap.feature },
                     LV2_Feature{ LV2_OPTIONS__options, options.data() },
                     LV2_Feature{ LV2_BUF_SIZE__boundedBlockLength, nullptr } };
        // Pointers are taken only once the features vector is complete, since growing it
        // afterwards would move its elements. The null added after the loop ends the list for the
        // plug-in.
        for (auto& f : features)
            featurePointers.push_back (&f);
        featurePointers.push_back (nullptr);

        instance = lilv_plugin_instantiate (plugin, kRate, featurePointers.data());
        if (instance == nullptr)
        {
            std::fprintf (stderr, "could not instantiate %s\n", uri);
            std::exit (1);
        }
        connectPorts (w, controls);
        lilv_instance_activate (instance);
    }

    ~Instance()
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    // The plug-in holds raw pointers to this object's audio buffers, control values and option
    // fields, so the object must not be copied or moved. Cases keep it behind a unique_ptr, which
    // lets their vector reallocate freely.
    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    // Properties set through patch:Set messages on the control atom port,
    // delivered with the next block (how JUCE's LV2 client takes parameters).
    void queueProperties (const std::vector<std::pair<std::string, float>>& properties)
    {
        // A plug-in without an atom input ignores the settings silently. Otherwise the first atom
        // input found is used, and writing starts at the head of its buffer, so a second call
        // before the next run() replaces the first one's messages.
        if (atomInputs.empty())
            return;
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &uridMap.feature);
        auto* buffer = atomInputs.front();
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<std::uint8_t*> (buffer->words.data()), kAtomCapacity);
        LV2_Atom_Forge_Frame sequenceFrame;
        lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
        for (const auto& [uri, value] : properties)
        {
            // Every message is stamped with frame 0, so all of them apply from the start of the
            // block, in list order.
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame objectFrame;
            // Each message is a patch:Set object with two entries: the parameter's URI as a URID,
            // and its new value as a float. Popping the frame closes the object before the next
            // event begins.
            lv2_atom_forge_object (&forge, &objectFrame, 0, uridMap (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, uridMap (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, uridMap (uri.c_str()));
            lv2_atom_forge_key (&forge, uridMap (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &objectFrame);
        }
        lv2_atom_forge_pop (&forge, &sequenceFrame);
    }

    // Runs one block of the noise's block `index` and leaves the output in out.
    void run (const Noise& noise, std::uint32_t index)
    {
        // The index wraps over the noise: block 65 becomes 65 % 64 = 1 and starts at frame 512.
        const std::size_t at = static_cast<std::size_t> (index % kNoiseBlocks) * kBlock;
        // The ports stay connected to the in buffers, so the noise is copied there. The shared
        // noise thus remains unchanged even if a plug-in writes to its inputs.
        std::copy_n (noise.left.data() + at, kBlock, in[0].data());
        std::copy_n (noise.right.data() + at, kBlock, in[1].data());
        for (auto* buffer : atomOutputs)
            buffer->prepareOutput();
        lilv_instance_run (instance, kBlock);
        // Clearing after the run, not before, lets messages from queueProperties reach exactly one
        // block; clearing first would discard them unseen.
        for (auto* buffer : atomInputs)
            buffer->clearInput();
    }

    // The value an output control port (such as "latency") holds now.
    float outputControl (const std::string& symbol) const
    {
        // An unknown symbol yields 0, which a caller cannot tell from a port that really holds 0.
        const auto found = controlSymbols.find (symbol);
        return found == controlSymbols.end() ? 0.0f : controlValues[found->second];
    }

    std::vector<float> in[2] = { std::vector<float> (kBlock), std::vector<float> (kBlock) };
    std::vector<float> out[2] = { std::vector<float> (kBlock), std::vector<float> (kBlock) };

private:
    void connectPorts (World& w, const std::map<std::string, float>& controls)
    {
        LilvNode* audio = lilv_new_uri (w.world, LV2_CORE__AudioPort);
        LilvNode* control = lilv_new_uri (w.world, LV2_CORE__ControlPort);
        LilvNode* atom = lilv_new_uri (w.world, LV2_ATOM__AtomPort);
        LilvNode* input = lilv_new_uri (w.world, LV2_CORE__InputPort);

        const std::uint32_t count = lilv_plugin_get_num_ports (plugin);
        std::vector<float> defaults (count, 0.0f);
        // Lilv fills in NaN for a port that has no default, which the control branch below turns
        // into 0. The two nulls skip the minimum and maximum.
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
        // Sized once before the loop because the plug-in receives the address of each element; a
        // later resize would leave it with dangling pointers.
        controlValues.assign (count, 0.0f);
        atomBuffers.resize (count);
        int audioIn = 0, audioOut = 0;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
            const bool isInput = lilv_port_is_a (plugin, port, input);
            if (lilv_port_is_a (plugin, port, audio))
            {
                auto& buffers = isInput ? in : out;
                int& next = isInput ? audioIn : audioOut;
                // The first port of each direction gets the left buffer and the second the right.
                // Any further ones share the right buffer, so a third audio input hears the right
                // channel again.
                lilv_instance_connect_port (instance, i, buffers[std::min (next++, 1)].data());
            }
            else if (lilv_port_is_a (plugin, port, control))
            {
                const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
                controlSymbols[symbol] = i;
                const auto chosen = controls.find (symbol);
                // A value asked for by the caller wins, then the port's default, then 0. Output
                // control ports start the same way and hold that value until the plug-in writes to
                // them.
                controlValues[i] = chosen != controls.end()   ? chosen->second
                                   : std::isnan (defaults[i]) ? 0.0f
                                                              : defaults[i];
                lilv_instance_connect_port (instance, i, &controlValues[i]);
            }
            else if (lilv_port_is_a (plugin, port, atom))
            {
                atomBuffers[i] = std::make_unique<AtomBuffer>();
                if (isInput)
                {
                    atomBuffers[i]->clearInput();
                    atomInputs.push_back (atomBuffers[i].get());
                }
                else
                {
                    atomBuffers[i]->prepareOutput();
                    atomOutputs.push_back (atomBuffers[i].get());
                }
                lilv_instance_connect_port (instance, i, atomBuffers[i]->words.data());
            }
            else
            {
                // Ports that are neither audio, control nor atom are explicitly connected to null.
                lilv_instance_connect_port (instance, i, nullptr);
            }
        }
        for (LilvNode* n : { audio, control, atom, input })
            lilv_node_free (n);
    }

    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    std::int32_t maxBlock = 0;
    std::int32_t minBlock = 1;
    float sampleRateFloat = 0.0f;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featurePointers;
    std::vector<float> controlValues;
    std::map<std::string, std::uint32_t> controlSymbols;
    std::vector<std::unique_ptr<AtomBuffer>> atomBuffers;
    // These two lists only borrow from atomBuffers, whose buffers sit on the heap and are never
    // replaced once connected.
    std::vector<AtomBuffer*> atomInputs;
    std::vector<AtomBuffer*> atomOutputs;
};

// The unit: one transposed direct form II biquad in double precision per
// channel over the float block, as plain as it can be written.
class PlainBiquad
{
public:
    // Here a = 10^(6/40), about 1.413, and the gain at the centre frequency is a squared, about
    // 1.995 or +6 dB. Everything is divided by a0, so run() needs no division, and a1 equals b1
    // because a peak filter has the same middle term above and below.
    PlainBiquad()
    {
        // A 1 kHz peak, +6 dB, Q 0.7 (cookbook form).
        const double a = std::pow (10.0, 6.0 / 40.0);
        const double w = 2.0 * 3.141592653589793 * 1000.0 / kRate;
        const double alpha = std::sin (w) / (2.0 * 0.7);
        const double a0 = 1.0 + alpha / a;
        b0 = (1.0 + alpha * a) / a0;
        b1 = -2.0 * std::cos (w) / a0;
        b2 = (1.0 - alpha * a) / a0;
        a1 = b1;
        a2 = (1.0 - alpha / a) / a0;
    }

    void run (const Noise& noise, std::uint32_t index)
    {
        const std::size_t at = static_cast<std::size_t> (index % kNoiseBlocks) * kBlock;
        const float* input[2] = { noise.left.data() + at, noise.right.data() + at };
        for (std::size_t ch = 0; ch < 2; ++ch)
        {
            // The state is kept in locals for the block and stored back afterwards, so the filter
            // carries on across block borders without a break.
            double s1 = state[ch][0], s2 = state[ch][1];
            for (std::uint32_t i = 0; i < kBlock; ++i)
            {
                const double x = input[ch][i];
                const double y = b0 * x + s1;
                // s1 must be updated before s2, since it needs the s2 left by the previous sample.
                s1 = b1 * x - a1 * y + s2;
                s2 = b2 * x - a2 * y;
                out[ch][i] = static_cast<float> (y);
            }
            state[ch][0] = s1;
            state[ch][1] = s2;
        }
    }

    std::vector<float> out[2] = { std::vector<float> (kBlock), std::vector<float> (kBlock) };

private:
    double b0, b1, b2, a1, a2;
    double state[2][2] = {};
};

using Settings = std::vector<std::pair<std::string, float>>;

std::string dovraneProperty (const char* id)
{
    std::string name = std::string (kDovraneUri) + ":" + id;
    // Only dots behind the colon are replaced, since those within the bundle's URI must stay: the
    // id "drive.amount_pct" ends up as "drive_amount_pct".
    std::replace (name.begin() + static_cast<std::ptrdiff_t> (std::strlen (kDovraneUri)) + 1, name.end(), '.', '_');
    return name;
}

// Plain values, as the bundle's parameters take them.
Settings dovraneSettings (const std::vector<std::pair<const char*, float>>& plain)
{
    Settings s;
    for (const auto& [id, value] : plain)
        s.emplace_back (dovraneProperty (id), value);
    return s;
}

constexpr float kAuto = 0.0f, kOneX = 1.0f; // quality.factor choices

// Sends just these four parameters; all others keep the values the plug-in starts with.
Settings neutral (float factor)
{
    return dovraneSettings ({ { "quality.factor", factor },
                              { "drive.amount_pct", 0.0f },
                              { "drive.focus_pct", 0.0f },
                              { "variation.amount_pct", 0.0f } });
}

Settings defaults (float factor)
{
    return dovraneSettings ({ { "quality.factor", factor } });
}

// Every stage engaged.
Settings everything (float factor)
{
    std::vector<std::pair<const char*, float>> plain{
        { "quality.factor", factor },
        { "input.gain_db", 1.5f },
        { "input.transformer_pct", 40.0f },
        { "hpf.position", 0.3f },
        { "hpf.steep", 1.0f },
        { "lpf.position", 0.8f },
        { "lpf.steep", 1.0f },
        { "drive.amount_pct", 40.0f },
        { "drive.focus_pct", 30.0f },
        { "curve.tilt", 2.0f },
        { "output.gain_db", -1.0f },
        { "variation.amount_pct", 100.0f },
        { "stereo.mono_position", 0.4f },
        { "stereo.width_pct", 20.0f },
        { "gain_match.correction_db", -0.5f },
        { "mid.boost", 0.0f },
    };
    Settings settings = dovraneSettings (plain);
    // Adds three properties for each of four bands, 12 on top of the 16 above, or 28 messages in
    // one block.
    for (const char* band : { "low", "contour", "mid", "high" })
        for (const auto& [suffix, value] :
             { std::pair{ "amount", 0.6f }, std::pair{ "ms_pct", 20.0f }, std::pair{ "offset_oct", 0.5f } })
            settings.emplace_back (dovraneProperty ((std::string (band) + "." + suffix).c_str()), value);
    return settings;
}

// Exactly one of instance and biquad is set, and runBlock relies on that. The block counter
// belongs to the case, so each walks through the same noise in the same order, from first block to
// last round.
struct Case
{
    std::string name;
    std::unique_ptr<Instance> instance; // null for the plain biquad
    std::unique_ptr<PlainBiquad> biquad;
    std::vector<double> nsPerFrame;
    std::uint32_t next = 0;

    void runBlock (const Noise& noise)
    {
        if (instance != nullptr)
            instance->run (noise, next++);
        else
            biquad->run (noise, next++);
    }

    // Needs at least one recorded round; with none, the even branch would index before the start
    // of the vector. Sorting works on a copy: 3, 9, 4, 5 becomes 3, 4, 5, 9 and gives 4.5.
    double median() const
    {
        std::vector<double> sorted = nsPerFrame;
        std::sort (sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 == 1 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
    }
};

// At 1x and neutral the bundle must hand back its input unchanged, only
// delayed. The delay is found from the output (the first one up to 64 frames
// under which the whole stretch matches) and printed with the latency the
// bundle reports.
struct NeutralCheck
{
    bool identical = false;
    // Stays -1 when no tried delay matches.
    int delay = -1;
    float reported = 0.0f;
};

NeutralCheck checkNeutral (World& world, const Noise& noise)
{
    Instance probe (world, kDovraneUri, {});
    probe.queueProperties (neutral (kOneX));
    // This block delivers the properties, so that the wait after it covers the switch they cause.
    // The loop below then starts over at noise block 0.
    probe.run (noise, 0);
    letMessageThreadSwitch();
    std::vector<float> heard[2];
    // Of 264 blocks the last 64 are kept, exactly one full pass over the noise (32768 frames).
    for (std::uint32_t block = 0; block < kWarmUpBlocks + kNoiseBlocks; ++block)
    {
        probe.run (noise, block);
        if (block < kWarmUpBlocks)
            continue; // the glide from the start-up sound to neutral lands first
        for (std::size_t ch = 0; ch < 2; ++ch)
            heard[ch].insert (heard[ch].end(), probe.out[ch].begin(), probe.out[ch].end());
    }

    NeutralCheck result;
    result.reported = probe.outputControl ("latency");
    const std::size_t period = noise.left.size();
    const std::size_t start = static_cast<std::size_t> (kWarmUpBlocks) * kBlock;
    // Tries the shortest delay first and stops at the first match, so the smallest fitting delay
    // is the one reported.
    for (std::size_t delay = 0; delay <= 64 && ! result.identical; ++delay)
    {
        bool same = true;
        for (std::size_t i = 0; i < heard[0].size() && same; ++i)
        {
            // Finds the input frame heard at output frame i. Recording starts at frame 200 * 512 =
            // 102400, which is 4096 within the noise, so with a delay of 3 the first output is
            // compared with frame 4093. Adding a period keeps the unsigned subtraction from going
            // below zero whatever the start.
            const std::size_t at = (start + i + period - delay) % period;
            // Compares bit patterns, not values, so 0.0 and -0.0 count as different.
            same = std::memcmp (&heard[0][i], &noise.left[at], sizeof (float)) == 0 &&
                   std::memcmp (&heard[1][i], &noise.right[at], sizeof (float)) == 0;
        }
        if (same)
        {
            result.identical = true;
            result.delay = static_cast<int> (delay);
        }
    }
    return result;
}
} // namespace

int main (int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to one round, which also gives median()
    // the entry it needs.
    const int rounds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 5;
    World world;
    const Noise noise;

    std::vector<Case> cases;
    // Passes no control port values: the settings travel as queued messages and take effect with
    // the case's first block. The limiter gets its oversampling through a control port instead.
    auto addDovrane = [&] (const char* name, Settings settings)
    {
        Case c{ name, std::make_unique<Instance> (world, kDovraneUri, std::map<std::string, float>{}), nullptr, {}, 0 };
        c.instance->queueProperties (settings);
        cases.push_back (std::move (c));
    };
    // The biquad must stay first and the limiter second, because the results below fetch their
    // medians by index 0 and 1.
    cases.push_back ({ "plain double biquad (BQeq)", nullptr, std::make_unique<PlainBiquad>(), {}, 0 });
    cases.push_back (
        { "LSP Limiter stereo, ovs 15",
          std::make_unique<Instance> (world, kLimiterUri, std::map<std::string, float>{ { "ovs", 15.0f } }),
          nullptr,
          {},
          0 });
    addDovrane ("Dovrane Auto, neutral", neutral (kAuto));
    addDovrane ("Dovrane Auto, default", defaults (kAuto));
    addDovrane ("Dovrane Auto, every stage", everything (kAuto));
    addDovrane ("Dovrane 1x, neutral", neutral (kOneX));
    addDovrane ("Dovrane 1x, default", defaults (kOneX));
    addDovrane ("Dovrane 1x, every stage", everything (kOneX));

    // One block per case hands over the queued settings, so a single wait then serves all of them
    // before warm-up. Without it the settings would arrive only during warm-up, after the wait.
    for (auto& c : cases)
        c.runBlock (noise);
    letMessageThreadSwitch();
    for (auto& c : cases)
        for (std::uint32_t b = 0; b < kWarmUpBlocks; ++b)
            c.runBlock (noise);

    for (int round = 0; round < rounds; ++round)
        for (auto& c : cases)
        {
            const double start = threadSeconds();
            for (int b = 0; b < kBlocksPerRound; ++b)
                c.runBlock (noise);
            const double seconds = threadSeconds() - start;
            // Seconds over 1000 * 512 = 512000 frames, in nanoseconds: 0.00512 s gives 10 ns per
            // frame. For plug-ins this includes copying the noise in and resetting the atom
            // buffers.
            c.nsPerFrame.push_back (1e9 * seconds / (static_cast<double> (kBlocksPerRound) * kBlock));
        }

    const double unit = cases[0].median();
    const double limiter = cases[1].median();
    std::printf ("%-30s %12s %8s  (medians of %d rounds of %d blocks of %u frames, 48 kHz)\n", "case", "ns/frame",
                 "BQeq", rounds, kBlocksPerRound, kBlock);
    for (const auto& c : cases)
        std::printf ("%-30s %12.2f %8.2f\n", c.name.c_str(), c.median(), c.median() / unit);

    // The name must match a case's name to the letter, as the search result is dereferenced
    // without a check.
    auto find = [&] (const char* name)
    { return std::find_if (cases.begin(), cases.end(), [&] (const Case& c) { return c.name == name; })->median(); };
    const double autoDefault = find ("Dovrane Auto, default") / limiter;
    const double everyStage = find ("Dovrane 1x, every stage") / unit;
    const double neutralOne = find ("Dovrane 1x, neutral") / unit;
    // Runs after all timing, on an instance of its own, so it cannot disturb the measured cases.
    const NeutralCheck neutralCheck = checkNeutral (world, noise);
    auto verdict = [] (bool met) { return met ? "met" : "NOT met"; };
    std::printf ("\ngoal                                            ratio   limit\n");
    std::printf ("default at Auto / LSP Limiter (ovs 15)        %7.3f   0.8   %s\n", autoDefault,
                 verdict (autoDefault <= 0.8));
    std::printf ("every stage at 1x, BQeq                       %7.3f   10    %s\n", everyStage,
                 verdict (everyStage <= 10.0));
    std::printf ("neutral at 1x, BQeq                           %7.3f   1.1   %s\n", neutralOne,
                 verdict (neutralOne <= 1.1));
    std::printf ("neutral at 1x bit-identical to its input      %7s         %s", neutralCheck.identical ? "yes" : "no",
                 verdict (neutralCheck.identical));
    if (neutralCheck.identical)
        std::printf (" (delayed by %d frames; the bundle reports %g)", neutralCheck.delay,
                     static_cast<double> (neutralCheck.reported));
    std::printf ("\n");
    // The verdicts are only printed: a goal that is not met still ends with status 0.
    return 0;
}
