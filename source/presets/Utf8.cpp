#include "presets/Utf8.h"

namespace qlx
{
namespace
{
struct Sequence
{
    std::size_t extra; // continuation bytes after the lead; 0 for a byte that leads nothing
    unsigned char low; // range of the first continuation byte
    unsigned char high;
};

Sequence sequenceOf (unsigned char lead) noexcept
{
    if (lead >= 0xc2 && lead <= 0xdf)
        return { 1, 0x80, 0xbf };
    if (lead == 0xe0)
        return { 2, 0xa0, 0xbf }; // no overlong three-byte form
    if (lead == 0xed)
        return { 2, 0x80, 0x9f }; // no surrogate
    if (lead >= 0xe1 && lead <= 0xef)
        return { 2, 0x80, 0xbf };
    if (lead == 0xf0)
        return { 3, 0x90, 0xbf }; // no overlong four-byte form
    if (lead >= 0xf1 && lead <= 0xf3)
        return { 3, 0x80, 0xbf };
    if (lead == 0xf4)
        return { 3, 0x80, 0x8f }; // nothing above U+10FFFF
    return { 0, 0, 0 };
}
} // namespace

bool isWellFormedUtf8 (const char* bytes, std::size_t maxBytes) noexcept
{
    if (bytes == nullptr)
        return maxBytes == 0;

    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    std::size_t i = 0;
    while (i < maxBytes && p[i] != 0)
    {
        const unsigned char lead = p[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The number of continuation bytes and the range of the first one,
        // which rules out overlong forms, surrogates and code points above
        // U+10FFFF.
        const Sequence sequence = sequenceOf (lead);
        const std::size_t extra = sequence.extra;
        if (extra == 0)
            return false; // a continuation byte without a lead, 0xc0, 0xc1 or 0xf5 and above

        if (extra > maxBytes - i - 1)
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
        {
            const int c = p[i + k];
            const int from = k == 1 ? sequence.low : 0x80;
            const int to = k == 1 ? sequence.high : 0xbf;
            if (c < from || c > to)
                return false;
        }
        i += extra + 1;
    }
    return true;
}
} // namespace qlx
