#pragma once

// The parameters in the order hosts see them, gathered from the groups that
// declare them, and their identifiers, shared by everything that stores or
// reads parameter values (the processor, presets, tools). Plain C++: no
// framework.

#include "engine/BandSpecs.h"
#include "engine/ColumnSpecs.h"
#include "engine/GainMatchSpecs.h"
#include "engine/QualitySpecs.h"
#include "engine/StripSpecs.h"
#include "engine/SwitchSpecs.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace qlx
{
// Every declaration, section by section in the order hosts first knew them.
inline constexpr std::array<SpecList, 13> kHostSections{
    specList (kPowerSection),
    specList (kInputSection),
    bandSection (0),
    bandSection (1),
    bandSection (2),
    bandSection (3),
    specList (kFilterSection),
    specList (kOutputSection),
    specList (kStripSection),
    specList (kListeningSection),
    specList (kGainMatchSection),
    specList (kQualitySection),
    specList (kTiltSection),
};

namespace detail
{
template <std::size_t sections>
constexpr std::size_t countSpecs (const std::array<SpecList, sections>& list, bool tonalOnly) noexcept
{
    std::size_t n = 0;
    for (const auto& section : list)
        for (std::size_t i = 0; i < section.count; ++i)
            if (! tonalOnly || section.specs[i]->tonal)
                ++n;
    return n;
}

template <std::size_t sections>
constexpr int latestRelease (const std::array<SpecList, sections>& list) noexcept
{
    int latest = 1;
    for (const auto& section : list)
        for (std::size_t i = 0; i < section.count; ++i)
            latest = section.specs[i]->since > latest ? section.specs[i]->since : latest;
    return latest;
}

template <std::size_t count>
constexpr std::array<const char*, count> idsOf (const std::array<const ParameterSpec*, count>& specs) noexcept
{
    std::array<const char*, count> ids{};
    for (std::size_t i = 0; i < count; ++i)
        ids[i] = specs[i]->id;
    return ids;
}
} // namespace detail

// The declarations of these sections in host order, `count` of them (all, or
// the tonal ones only): release by release, each in section order, so that a
// parameter added later goes after every older one, wherever its group is.
template <std::size_t count, std::size_t sections>
constexpr std::array<const ParameterSpec*, count> hostOrder (const std::array<SpecList, sections>& list,
                                                             bool tonalOnly) noexcept
{
    std::array<const ParameterSpec*, count> ordered{};
    std::size_t n = 0;
    for (int release = 1; release <= detail::latestRelease (list); ++release)
        for (const auto& section : list)
            for (std::size_t i = 0; i < section.count; ++i)
                if (section.specs[i]->since == release && (! tonalOnly || section.specs[i]->tonal))
                    ordered[n++] = section.specs[i];
    return ordered;
}

// Every declaration in creation order, the order hosts and stored states
// know. Frozen: they address parameters by these identifiers and this order.
inline constexpr auto kParameterSpecs = hostOrder<detail::countSpecs (kHostSections, false)> (kHostSections, false);

// The parameter identifiers in creation order.
inline constexpr auto kParameterIds = detail::idsOf (kParameterSpecs);

// The identifiers that make up a sound: everything but switching, listening,
// metering and quality settings.
inline constexpr auto kTonalIds =
    detail::idsOf (hostOrder<detail::countSpecs (kHostSections, true)> (kHostSections, true));

namespace detail
{
template <std::size_t count>
constexpr bool distinct (const std::array<const char*, count>& ids) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = i + 1; j < count; ++j)
            if (std::string_view (ids[i]) == std::string_view (ids[j]))
                return false;
    return true;
}
} // namespace detail

static_assert (detail::distinct (kParameterIds), "two declarations share an identifier");

// Index of an identifier in kParameterIds, or -1. Usable at compile time.
constexpr int parameterIndex (std::string_view id) noexcept
{
    for (std::size_t i = 0; i < kParameterIds.size(); ++i)
        if (id == kParameterIds[i])
            return static_cast<int> (i);
    return -1;
}
} // namespace qlx
