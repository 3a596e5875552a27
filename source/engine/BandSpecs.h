/*
 * Builds the parameter declarations of four bands at compile time, in stages that each feed the
 * next: the figures table and the name table give the joined texts, figures and texts give the
 * specs, and the specs give per-band pointer lists. bandSection hands out a view of one such list.
 * Every table is indexed by the band's kind, so static assertions stop the build if the order is
 * wrong or a text did not fit. The later tables refer to earlier ones by address, so those must
 * stay at namespace scope.
 */
#pragma once

// The parameters of the four parallel bands: one declaration for all of them,
// filled in with each band's figures.

#include "engine/Choices.h"
#include "engine/ParameterSpec.h"

namespace qlx
{
// What sets one band apart from the others.
struct BandFigures
{
    BandKind kind;
    // Selects only the text rule of the amount; its 0 to 1 range is the same for every band.
    bool ripple;   // the gain reads as ripple (the contour band)
    bool hasBoost; // a boost/cut switch; without it the band boosts
    double lowestHz, highestHz, defaultHz;
    double widestBandwidth, defaultBandwidth;
};

// The lower bandwidth limit shared by all bands; only the upper limit and the default come from
// the figures.
inline constexpr double kNarrowestBandwidth = 0.3;

inline constexpr std::array<BandFigures, 4> kBandFigures{ {
    { BandKind::low, false, true, 20.0, 200.0, 58.0, 1.0, 0.71 },
    { BandKind::contour, true, false, 300.0, 2000.0, 1200.0, 1.0, 0.61 },
    { BandKind::mid, false, true, 200.0, 5000.0, 640.0, 2.0, 0.5 },
    { BandKind::high, false, true, 800.0, 22000.0, 15000.0, 1.0, 0.71 },
} };

// The bands are indexed by their kind everywhere (the controls record, the
// panels, the handles).
constexpr bool inKindOrder (const std::array<BandFigures, 4>& figures) noexcept
{
    // Swapping the contour and mid rows, for example, puts kind index 2 at position 1, and the
    // build stops.
    for (std::size_t i = 0; i < figures.size(); ++i)
        if (static_cast<std::size_t> (indexOf (figures[i].kind)) != i)
            return false;
    return true;
}
static_assert (inKindOrder (kBandFigures), "the band figures are not in the order of their kinds");

// The position is the stored choice index: 0 cuts, 1 boosts.
inline constexpr std::array<const char*, 2> kBoostNames{ "Cut", "Boost" };

// The identifier and name texts of one band's parameters.
struct BandTexts
{
    JoinedText amountId, amountName;
    JoinedText boostId, boostName;
    JoinedText freqId, freqName;
    JoinedText bandwidthId, bandwidthName;
    JoinedText msId, msName;
    JoinedText offsetId, offsetName;
};

constexpr BandTexts bandTexts (const BandKindText& band) noexcept
{
    // The values fill BandTexts by position and all have one type, so a swapped pair would still
    // compile. The low band gets "low.amount" and "LOW GAIN" first.
    return { joinText (band.idPrefix, "amount"),     joinText (band.word, " GAIN"),
             joinText (band.idPrefix, "boost"),      joinText (band.word, " BOOST/CUT"),
             joinText (band.idPrefix, "freq_hz"),    joinText (band.word, " FREQ"),
             joinText (band.idPrefix, "bandwidth"),  joinText (band.word, " BANDWIDTH"),
             joinText (band.idPrefix, "ms_pct"),     joinText (band.word, " MID/SIDE"),
             joinText (band.idPrefix, "offset_oct"), joinText (band.word, " OFFSET") };
}

constexpr BandTexts bandTexts (const BandFigures& f) noexcept
{
    return bandTexts (kBandKindTexts[static_cast<std::size_t> (indexOf (f.kind))]);
}

inline constexpr std::array<BandTexts, 4> kBandTexts{ bandTexts (kBandFigures[0]), bandTexts (kBandFigures[1]),
                                                      bandTexts (kBandFigures[2]), bandTexts (kBandFigures[3]) };

constexpr bool allWhole (const std::array<BandTexts, 4>& texts) noexcept
{
    // The texts are listed by hand: one added to BandTexts must be added here too, or its length
    // goes unchecked.
    for (const auto& t : texts)
        for (const auto* joined : { &t.amountId, &t.amountName, &t.boostId, &t.boostName, &t.freqId, &t.freqName,
                                    &t.bandwidthId, &t.bandwidthName, &t.msId, &t.msName, &t.offsetId, &t.offsetName })
            if (! joined->whole)
                return false;
    return true;
}
static_assert (allWhole (kBandTexts), "a band's identifier or name is longer than JoinedText holds");

// The declarations of one band, in the order hosts list them.
struct BandSpecs
{
    ParameterSpec amount, boost, freqHz, bandwidth, msPct, offsetOct;
    bool hasBoost;
};

// The c_str() pointers lead into t, so t has to outlive any spec that keeps them; kBandTexts does.
constexpr BandSpecs bandSpecs (const BandFigures& f, const BandTexts& t) noexcept
{
    // The boost choice is declared even for a band without the switch, which keeps BandSpecs
    // uniform; bandList then leaves it out.
    return {
        declared::number (t.amountId.c_str(), t.amountName.c_str(), 0.0, 1.0, 0.0, "amount",
                          f.ripple ? TextRule::bandRipple : TextRule::bandGain),
        declared::choice (t.boostId.c_str(), t.boostName.c_str(), choiceNames<kBoostNames>(), 1, TextRule::flagChoice),
        declared::frequency (t.freqId.c_str(), t.freqName.c_str(), f.lowestHz, f.highestHz, f.defaultHz),
        declared::number (t.bandwidthId.c_str(), t.bandwidthName.c_str(), kNarrowestBandwidth, f.widestBandwidth,
                          f.defaultBandwidth, "", TextRule::plain),
        declared::percent (t.msId.c_str(), t.msName.c_str(), -100.0, 100.0, 0.0),
        declared::number (t.offsetId.c_str(), t.offsetName.c_str(), -2.0, 2.0, 0.0, "oct", TextRule::plain),
        f.hasBoost,
    };
}

inline constexpr std::array<BandSpecs, 4> kBandSpecs{ bandSpecs (kBandFigures[0], kBandTexts[0]),
                                                      bandSpecs (kBandFigures[1], kBandTexts[1]),
                                                      bandSpecs (kBandFigures[2], kBandTexts[2]),
                                                      bandSpecs (kBandFigures[3], kBandTexts[3]) };

// One band's declarations as hosts list them; the boost switch only where
// the band has one.
struct BandList
{
    // Only the first count entries are set; the contour band fills five and its sixth stays null.
    std::array<const ParameterSpec*, 6> specs{};
    std::size_t count = 0;
};

// Stores addresses of b's members, so b must have static storage, as the elements of kBandSpecs
// do.
constexpr BandList bandList (const BandSpecs& b) noexcept
{
    BandList list;
    auto add = [&list] (const ParameterSpec& s) { list.specs[list.count++] = &s; };
    add (b.amount);
    if (b.hasBoost)
        add (b.boost);
    // From here on positions depend on the switch: the frequency is entry 2 with it and entry 1
    // without.
    add (b.freqHz);
    add (b.bandwidth);
    add (b.msPct);
    add (b.offsetOct);
    return list;
}

inline constexpr std::array<BandList, 4> kBandLists{ bandList (kBandSpecs[0]), bandList (kBandSpecs[1]),
                                                     bandList (kBandSpecs[2]), bandList (kBandSpecs[3]) };

// There is no range check: band must be 0 to 3, a BandKind index. The returned pointer leads into
// kBandLists, so the caller frees nothing.
constexpr SpecList bandSection (std::size_t band) noexcept
{
    return { kBandLists[band].specs.data(), kBandLists[band].count };
}
} // namespace qlx
