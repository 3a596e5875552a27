#pragma once

#include <cstddef>

namespace qlx
{
// True when the bytes, up to the first zero byte or `maxBytes`, are well-formed
// UTF-8 (RFC 3629, Unicode table 3-7): every lead byte followed by exactly its
// continuation bytes, no overlong form, no surrogate, nothing above U+10FFFF,
// no sequence cut off by the end. The one rule for preset texts and stored
// states on every JUCE version: JUCE 7's CharPointer_UTF8::isValidString
// passes overlong forms and surrogates, JUCE 8's passes a lead byte followed
// by bytes that are not continuation bytes ("\xc3\x28").
bool isWellFormedUtf8 (const char* bytes, std::size_t maxBytes) noexcept;
} // namespace qlx
