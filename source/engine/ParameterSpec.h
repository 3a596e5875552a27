#pragma once

// The plain description of one parameter: everything a host, a stored state,
// a preset, the engine's defaults and the editor's captions need to know of
// it, with no framework. The plug-in builds its parameters from these records
// (plugin/ParameterLayout.cpp turns the kind and text rule into parameter
// objects with their text functions).

#include <array>
#include <cstddef>

namespace qlx
{
// The parameter object a record becomes.
enum class ParameterKind
{
    number,  // a float with a continuous range
    choice,  // one of a list of names
    integer, // a whole number in a range
};

// How a value is written as text and read back from it.
enum class TextRule
{
    decibels,         // "-3.50 dB"
    percent,          // "25.0 %"
    plain,            // "0.71", or "-1.50 oct" with a unit label
    bandGain,         // 0..1 shown as 0..12 dB
    bandRipple,       // 0..1 shown as 0..12 dB ripple
    frequency,        // "58.0 Hz", "640 Hz", "15.00 kHz"; reads "2.5 kHz"
    highPassPosition, // "OFF" below 0.02, else the position's frequency
    lowPassPosition,  // "OFF" above 0.98, else the position's frequency
    choiceName,       // the choice's name
    flagChoice,       // a name of either choice, or a number as a flag
    slopeChoice,      // "Steep" is the second choice, anything else the first
    wholeNumber,      // "7"
};

// A float range walked evenly or in equal ratios (frequencies).
enum class RangeScale
{
    linear,
    logarithmic,
};

// The names of a choice parameter, in index order: a function, so that a
// group can take them from whichever table holds its choices.
struct ChoiceNames
{
    const char* (*nameAt) (std::size_t index) noexcept = nullptr;
    std::size_t count = 0;
};

struct ParameterSpec
{
    const char* id = "";
    const char* name = "";
    ParameterKind kind = ParameterKind::number;
    // Plain values; a choice runs from 0 to its last index.
    double minimum = 0.0;
    double maximum = 1.0;
    double defaultValue = 0.0;
    const char* unit = ""; // the label hosts show beside the value
    TextRule text = TextRule::plain;
    RangeScale scale = RangeScale::linear;
    ChoiceNames choices{};
    bool automatable = true;
    bool tonal = true; // part of a sound (snapshots, presets' sound, clean reference)
    // The release that added the parameter. Hosts list parameters by release,
    // so that one added later comes after every older one and the order hosts
    // and stored states know stays as it was.
    int since = 1;
};

// A parameter's text built at compile time from two parts (a band's prefix
// and a member's suffix, a band's word and a member's name), for groups whose
// members repeat.
struct JoinedText
{
    std::array<char, 40> chars{};
    bool whole = true; // false when the parts did not fit

    constexpr const char* c_str() const noexcept { return chars.data(); }
};

constexpr JoinedText joinText (const char* first, const char* second) noexcept
{
    JoinedText joined;
    std::size_t n = 0;
    for (const char* part : { first, second })
        for (const char* p = part; *p != '\0'; ++p)
        {
            if (n + 1 == joined.chars.size())
            {
                joined.whole = false;
                return joined;
            }
            joined.chars[n++] = *p;
        }
    return joined;
}

// The names of a table of choice names.
template <const auto& names>
constexpr ChoiceNames choiceNames() noexcept
{
    return { [] (std::size_t index) noexcept { return names[index]; }, names.size() };
}

// The names of a table whose rows give their choice name in `choice`.
template <const auto& rows>
constexpr ChoiceNames choiceRowNames() noexcept
{
    return { [] (std::size_t index) noexcept { return rows[index].choice; }, rows.size() };
}

// The kinds of declaration the groups use.
namespace declared
{
constexpr ParameterSpec number (const char* id, const char* name, double minimum, double maximum, double defaultValue,
                                const char* unit, TextRule text) noexcept
{
    ParameterSpec s;
    s.id = id;
    s.name = name;
    s.minimum = minimum;
    s.maximum = maximum;
    s.defaultValue = defaultValue;
    s.unit = unit;
    s.text = text;
    return s;
}

constexpr ParameterSpec decibels (const char* id, const char* name, double minimum, double maximum,
                                  double defaultValue) noexcept
{
    return number (id, name, minimum, maximum, defaultValue, "dB", TextRule::decibels);
}

constexpr ParameterSpec percent (const char* id, const char* name, double minimum, double maximum,
                                 double defaultValue) noexcept
{
    return number (id, name, minimum, maximum, defaultValue, "%", TextRule::percent);
}

constexpr ParameterSpec frequency (const char* id, const char* name, double minimum, double maximum,
                                   double defaultValue) noexcept
{
    auto s = number (id, name, minimum, maximum, defaultValue, "Hz", TextRule::frequency);
    s.scale = RangeScale::logarithmic;
    return s;
}

// A 0..1 filter position whose text is the frequency it sets.
constexpr ParameterSpec position (const char* id, const char* name, double defaultValue, bool highPass) noexcept
{
    return number (id, name, 0.0, 1.0, defaultValue, "",
                   highPass ? TextRule::highPassPosition : TextRule::lowPassPosition);
}

constexpr ParameterSpec wholeNumber (const char* id, const char* name, int minimum, int maximum,
                                     int defaultValue) noexcept
{
    auto s = number (id, name, minimum, maximum, defaultValue, "", TextRule::wholeNumber);
    s.kind = ParameterKind::integer;
    return s;
}

constexpr ParameterSpec choice (const char* id, const char* name, ChoiceNames names, int defaultIndex,
                                TextRule text = TextRule::choiceName) noexcept
{
    auto s = number (id, name, 0.0, static_cast<double> (names.count) - 1.0, defaultIndex, "", text);
    s.kind = ParameterKind::choice;
    s.choices = names;
    return s;
}

// A setting of how the plug-in listens, meters or renders: no part of a sound.
constexpr ParameterSpec setting (ParameterSpec s) noexcept
{
    s.tonal = false;
    return s;
}

// A setting hosts do not automate (it changes latency or a measurement).
constexpr ParameterSpec fixedSetting (ParameterSpec s) noexcept
{
    s.tonal = false;
    s.automatable = false;
    return s;
}
} // namespace declared

// A run of declarations that hosts see side by side.
struct SpecList
{
    const ParameterSpec* const* specs = nullptr;
    std::size_t count = 0;
};

template <std::size_t count>
constexpr SpecList specList (const std::array<const ParameterSpec*, count>& specs) noexcept
{
    return { specs.data(), count };
}
} // namespace qlx
