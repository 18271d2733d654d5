/*
 * Loads a configuration file whole and settles its encoding by testing the bytes, not by any
 * marker.
 */
#include "agent/engine/ConfigText.h"

#include "platform/text/Convert.h"
#include "platform/text/Utf8.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace velt::agent {

std::optional<std::string> ReadConfigText(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    // Tested before the CP949 reading, which with Replace gives a text for any bytes and would
    // garble UTF-8 Korean.
    if (velt::text::isValidUtf8(bytes)) return bytes;
    return velt::text::toUtf8(bytes, velt::text::Encoding::Cp949, velt::text::OnError::Replace);
}

}  // namespace velt::agent
