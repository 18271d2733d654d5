/*
 * Composes the message of a conversion error once, at construction, and stores the same facts for
 * callers that decide by kind or offset.
 */
#include "platform/text/TextError.h"

#include <string>

namespace velt::text {

namespace {
std::string describe(TextError::Kind kind, std::size_t offset, Encoding from, Encoding to) {
    const std::string at = " at offset " + std::to_string(offset);
    switch (kind) {
        case TextError::Kind::InvalidInput:
            return std::string("invalid ") + encodingName(from) + " input" + at;
        case TextError::Kind::Unrepresentable:
            // The one kind that names the target, as the input itself was valid: "character at
            // offset 4 has no code in CP949".
            return std::string("character") + at + " has no code in " + encodingName(to);
        case TextError::Kind::TruncatedInput:
            return std::string("incomplete ") + encodingName(from) + " character at the end of the input" + at;
    }
    // Reached only by a value outside the enumerators.
    return "text conversion error" + at;
}
}  // namespace

TextError::TextError(Kind kind, std::size_t offset, Encoding from, Encoding to)
    : std::runtime_error(describe(kind, offset, from, to)), m_kind(kind), m_offset(offset), m_from(from), m_to(to) {}

}  // namespace velt::text
