// libFuzzer target: any bytes, decoded as a preset file is, through readPreset.
// Beyond crashes and sanitizer reports it checks the reader's promises: a
// refused text leaves the default document, and an accepted one survives a
// write and a read unchanged.
#include "presets/PresetFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "preset fuzzer: %s\n", what);
        std::abort();
    }
}

// Bit for bit: the writer's numbers read back as the doubles they were.
bool sameValue (double a, double b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

void checkReading (const juce::String& text)
{
    const auto read = qlx::readPreset (text);

    if (read.status != qlx::PresetStatus::ok)
    {
        const qlx::PresetDocument untouched;
        require (read.document.name == untouched.name && read.document.group.isEmpty() &&
                     read.document.present == untouched.present && read.document.values == untouched.values,
                 "a refused text must give the default document");
        return;
    }

    const auto again = qlx::readPreset (qlx::writePreset (read.document));
    require (again.status == qlx::PresetStatus::ok, "a written preset must read back");
    require (again.document.name == read.document.name, "name changed through a write and a read");
    require (again.document.group == read.document.group, "group changed through a write and a read");
    require (again.document.present == read.document.present, "present flags changed through a write and a read");
    for (std::size_t i = 0; i < read.document.values.size(); ++i)
        require (sameValue (again.document.values[i], read.document.values[i]),
                 "a value changed through a write and a read");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // As a file is decoded (byte-order marks honoured, malformed UTF-8
    // repaired), and as raw bytes such as clipboard text may arrive.
    checkReading (juce::String::createStringFromData (data, (int) size));
    checkReading (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size));
    return 0;
}
