#pragma once

// The words of a status enumeration's values, kept as one table per
// enumeration beside its describe function.
#include <juce_core/juce_core.h>

#include <cstddef>
#include <utility>

namespace qlx
{
template <typename Status>
using StatusWords = std::pair<Status, const char*>;

// True when the table names every value from 0 up to `last`, each once and
// in order, so that describe can index it by value; checked where each table
// is written, at compile time.
template <typename Status, std::size_t count>
constexpr bool coversInOrder (const StatusWords<Status> (&table)[count], Status last) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        if (table[i].first != (Status) i)
            return false;
    return table[count - 1].first == last;
}

template <typename Status, std::size_t count>
juce::String wordsFor (Status status, const StatusWords<Status> (&table)[count])
{
    const auto index = (std::size_t) status;
    return index < count ? juce::String (table[index].second) : juce::String ("an unknown reason");
}
} // namespace qlx
