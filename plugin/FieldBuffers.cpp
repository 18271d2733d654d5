/*
 * Bounds-checked reading and writing of the caller's C string buffers, addressed by field index.
 */
#include "plugin/FieldBuffers.h"

#include "platform/text/Utf8.h"

#include <cstring>

namespace velt::nolk {

std::string FieldBuffers::Read(int index) const {
    const char* buffer = m_fields[index];
    const std::int32_t size = m_sizes[index];
    if (!buffer || size < 1) return {};
    return std::string(buffer, ::strnlen(buffer, static_cast<std::size_t>(size)));
}

void FieldBuffers::Write(int index, std::string_view value) const {
    char* buffer = m_fields[index];
    const std::int32_t size = m_sizes[index];
    if (!buffer || size < 1) return;
    // One byte is held back for the terminator: a capacity of 8 leaves 7 bytes of text, and a
    // capacity of 1 stores just the terminator.
    const std::string_view fitting = velt::text::truncateUtf8(value, static_cast<std::size_t>(size) - 1);
    std::memmove(buffer, fitting.data(), fitting.size());
    buffer[fitting.size()] = '\0';
}

}  // namespace velt::nolk
