/*
 * Cuts tokens off the front of a stored text, moving the position forward on each call so that the
 * next call resumes behind the consumed delimiter.
 */
#include "plugin/CTokenReader.h"

#include "plugin/Utf8Text.h"

namespace velt::nolk {

std::string CTokenReader::Next(std::string_view delimiter, int keep) {
    if (m_nPosition >= m_strText.size()) return {};
    if (!delimiter.empty()) m_strDelimiter = delimiter;
    const std::string_view text = m_strText;
    const std::size_t at = FindText(text, delimiter, m_nPosition);
    if (at == std::string_view::npos) {
        std::string rest(text.substr(m_nPosition));
        m_nPosition = text.size();
        return rest;
    }
    std::string token(text.substr(m_nPosition, at - m_nPosition));
    // Lengths are taken per character, not per byte. A one-character delimiter leaves second at 0,
    // and a third character would stay in the text for the next token.
    if (keep == 1) {
        const std::size_t first = delimiter.empty() ? 0 : CharLength(delimiter, 0);
        const std::size_t second = first < delimiter.size() ? CharLength(delimiter, first) : 0;
        token.append(delimiter.substr(0, first));
        m_nPosition = at + first + second;
    } else {
        m_nPosition = at + delimiter.size();
    }
    return token;
}

}  // namespace velt::nolk
