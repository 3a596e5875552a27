#pragma once

#include <juce_core/juce_core.h>

#include <iostream>
#include <string>

#include <unistd.h>

namespace qlx::render
{
// A one-line bar on standard error, redrawn in place.
class ProgressBar
{
public:
    // Only on a terminal, and not when asked to be quiet.
    static bool wanted (bool quiet) { return ! quiet && ::isatty (::fileno (stderr)) != 0; }

    void operator() (double fraction)
    {
        constexpr int width = 40;
        const int filled = juce::jlimit (0, width, (int) (fraction * width));
        std::cerr << "\r[" << std::string ((std::size_t) filled, '#')
                  << std::string ((std::size_t) (width - filled), '.') << "] "
                  << juce::String ((int) (fraction * 100.0)).paddedLeft (' ', 3) << " %" << std::flush;
        if (fraction >= 1.0)
            std::cerr << "\n";
    }
};
} // namespace qlx::render
