/*
 * Gives each field one fixed buffer and keeps its text inside it, ended by a zero byte. The
 * pointer and size tables are filled once, in the constructor; they stay right because no method
 * resizes a buffer afterwards.
 */
#include "agent/engine/CPatentFields.h"

#include "platform/text/Utf8.h"
#include "shared/VeltPlugin.h"

#include <cstring>

namespace velt::agent {

CPatentFields::CPatentFields() {
    for (int i = 0; i < kCount; ++i) {
        const std::int32_t size = i == VELT_FIELD_ClamimScope ? kClaimsBytes : kFieldBytes;
        m_buffers[i].assign(static_cast<std::size_t>(size), '\0');
        m_pointers[i] = m_buffers[i].data();
        m_sizes[i] = size;
    }
}

void CPatentFields::Clear() {
    for (auto& buffer : m_buffers) buffer[0] = '\0';
}

std::string_view CPatentFields::Text(int i) const {
    const std::vector<char>& buffer = m_buffers.at(static_cast<std::size_t>(i));
    return std::string_view(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

void CPatentFields::SetText(int i, std::string_view text) {
    std::vector<char>& buffer = m_buffers.at(static_cast<std::size_t>(i));
    // One byte is held back for the terminator: a claims text of 200,000 ASCII bytes is cut to
    // 153,599, so the write below stays in the buffer.
    const std::string_view fitting = velt::text::truncateUtf8(text, buffer.size() - 1);
    std::memcpy(buffer.data(), fitting.data(), fitting.size());
    buffer[fitting.size()] = '\0';
}

bool CPatentFields::HasApplicationNumber() const {
    const std::string_view number = Text(0);
    for (std::size_t i = 0; i < number.size(); ++i) {
        if (number[i] >= '1' && number[i] <= '9') return true;
        // Full-width "１" to "９": EF BC 91 to EF BC 99.
        if (number.compare(i, 2, "\xEF\xBC") == 0 && i + 2 < number.size()) {
            // A full-width zero ends in 0x90, just below the range, so it counts no more than an
            // ASCII 0.
            const auto third = static_cast<unsigned char>(number[i + 2]);
            if (third >= 0x91 && third <= 0x99) return true;
        }
    }
    return false;
}

}  // namespace velt::agent
