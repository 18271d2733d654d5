#pragma once
#include <cstddef>
#include <stdexcept>

#include "platform/text/Encoding.h"

namespace velt::text {

// What a conversion does with input it cannot carry over faithfully.
enum class OnError {
    Throw,    // stop and throw TextError naming the position
    Replace,  // write U+FFFD, or '?' where the target cannot hold U+FFFD, and go on
};

// A conversion met input it could not carry over. offset() is the position of
// the offending character in the input: a byte offset, or a UTF-16 code-unit
// index when the input was a std::u16string.
class TextError : public std::runtime_error {
public:
    enum class Kind {
        InvalidInput,     // bytes that are no character of the source encoding
        Unrepresentable,  // a valid character the target encoding has no code for
        TruncatedInput,   // the input ends inside a multi-byte character
    };

    TextError(Kind kind, std::size_t offset, Encoding from, Encoding to);

    Kind kind() const { return m_kind; }
    std::size_t offset() const { return m_offset; }
    Encoding from() const { return m_from; }
    Encoding to() const { return m_to; }

private:
    Kind m_kind;
    std::size_t m_offset;
    Encoding m_from;
    Encoding m_to;
};

}  // namespace velt::text
