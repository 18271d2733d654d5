#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text/TextError.h"

namespace velt::text {

// One step of reading UTF-8: the character at a position, or the length of the
// bad run there. Decoding is strict (no overlong forms, no surrogates, nothing
// above U+10FFFF). A bad run is the longest start of a well-formed sequence
// found there, at least one byte, so that one replacement stands for it.
struct Utf8Step {
    enum class Status { Ok, Invalid, Truncated };
    Status status;
    char32_t codePoint;  // meaningful only when status is Ok
    std::size_t length;  // bytes taken, at least 1
};
Utf8Step readUtf8(std::string_view text, std::size_t pos);

// True when the whole text is well-formed UTF-8. When it is not and
// `badOffset` is given, it receives the offset of the first bad byte.
bool isValidUtf8(std::string_view text, std::size_t* badOffset = nullptr);

// The longest start of `text` of at most `maxBytes` bytes that does not end
// inside a character. Bytes of malformed input count as characters of their
// own, so a bad text is never cut shorter than it needs to be.
std::string_view truncateUtf8(std::string_view text, std::size_t maxBytes);

// Appends the UTF-8 form of one code point (a scalar value).
void appendUtf8(std::string& out, char32_t codePoint);

// UTF-8 to and from the 16-bit text of the component interfaces. With
// OnError::Throw a bad UTF-8 sequence, a truncated last character or a lone
// surrogate throws TextError; with OnError::Replace each becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8, OnError onError = OnError::Throw);
std::string utf16ToUtf8(std::u16string_view utf16, OnError onError = OnError::Throw);
// The same of the units before the first NUL unit (all of them when there
// is none): a 16-bit string of the interfaces ends at its first NUL.
std::string utf16ToUtf8UpToNul(std::u16string_view utf16, OnError onError = OnError::Throw);

}  // namespace velt::text
