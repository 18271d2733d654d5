#pragma once
#include <string>
#include <string_view>

#include "platform/text/Encoding.h"
#include "platform/text/TextError.h"

namespace velt::text {

// Converts `input`, bytes in `from`, to bytes in `to`.
//
// OnError::Throw: the first byte sequence that is no character of `from`
// (TextError::Kind::InvalidInput), a character `to` has no code for
// (Unrepresentable), or a multi-byte character cut off by the end of the input
// (TruncatedInput) throws TextError with the byte offset of that character.
// OnError::Replace: each such place becomes one replacement character in the
// output (U+FFFD where `to` can hold it, else '?') and the conversion goes on;
// nothing is dropped silently.
//
// Converting to the same encoding checks and, in Replace mode, repairs the
// input. Thread-safe: each thread keeps its own converter handles.
// Throws std::system_error when the C library lacks a converter (a broken
// installation, not bad input).
std::string convert(std::string_view input, Encoding from, Encoding to, OnError onError = OnError::Throw);

// Text from outside (pages, saved files) into the programs' UTF-8, and back.
inline std::string toUtf8(std::string_view input, Encoding from, OnError onError = OnError::Throw) {
    return convert(input, from, Encoding::Utf8, onError);
}
inline std::string fromUtf8(std::string_view utf8, Encoding to, OnError onError = OnError::Throw) {
    return convert(utf8, Encoding::Utf8, to, onError);
}

}  // namespace velt::text
