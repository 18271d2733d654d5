#pragma once
// The caller's output buffers of ParseDetailPatent, read and written within
// their capacities.

#include <cstdint>
#include <string>
#include <string_view>

namespace velt::nolk {

class FieldBuffers {
public:
    FieldBuffers(char* const* fields, const std::int32_t* sizes) : m_fields(fields), m_sizes(sizes) {}

    // The text of buffer i: up to its terminator, never past its capacity;
    // empty for a missing buffer or a capacity below 1.
    std::string Read(int index) const;

    // Writes `value` into buffer i, cut to capacity - 1 bytes before a
    // character that does not fit, and terminated. Nothing for a missing
    // buffer or a capacity below 1.
    void Write(int index, std::string_view value) const;

private:
    char* const* m_fields;
    const std::int32_t* m_sizes;
};

}  // namespace velt::nolk
