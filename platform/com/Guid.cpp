/*
 * Prints a GUID as registry text and hashes it with 64-bit FNV-1a for unordered containers.
 */
#include "platform/com/Guid.h"

#include <cstdio>

namespace velt::com {

std::string GUID::toString() const {
    // 32 digits, 4 hyphens, 2 braces and the terminating null make 39.
    char buffer[39];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", Data1, Data2, Data3,
                  Data4[0], Data4[1], Data4[2], Data4[3], Data4[4], Data4[5], Data4[6], Data4[7]);
    return buffer;
}

}  // namespace velt::com

std::size_t std::hash<velt::com::GUID>::operator()(const velt::com::GUID& g) const noexcept {
    std::size_t h = 14695981039346656037ull;
    const auto mix = [&h](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            // Shifting out the low byte first keeps the hash independent of the machine's byte
            // order.
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    mix(g.Data1, 4);
    mix(g.Data2, 2);
    mix(g.Data3, 2);
    for (std::uint8_t b : g.Data4) mix(b, 1);
    return h;
}
