#include "agent/engine/PageDecoding.h"

#include "platform/text/AsciiCase.h"
#include "platform/text/Convert.h"

#include <algorithm>

namespace velt::agent {

namespace {

constexpr std::size_t kMetaScanBytes = 64 * 1024;

bool IsLabelEnd(char c) {
    return c == '"' || c == '\'' || c == ';' || c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The label after "charset" in one tag (lower-cased), or empty.
std::string_view CharsetInTag(std::string_view tag) {
    const std::size_t at = tag.find("charset");
    if (at == std::string_view::npos) return {};
    std::size_t pos = at + 7;
    while (pos < tag.size() && (tag[pos] == ' ' || tag[pos] == '\t')) ++pos;
    if (pos >= tag.size() || tag[pos] != '=') return {};
    ++pos;
    while (pos < tag.size() && (tag[pos] == ' ' || tag[pos] == '\t' || tag[pos] == '"' || tag[pos] == '\'')) ++pos;
    const std::size_t begin = pos;
    while (pos < tag.size() && !IsLabelEnd(tag[pos])) ++pos;
    return tag.substr(begin, pos - begin);
}

}  // namespace

std::optional<text::Encoding> MetaCharset(std::string_view page) {
    const std::string head = text::asciiLower(page.substr(0, std::min(page.size(), kMetaScanBytes)));
    std::size_t pos = 0;
    while ((pos = head.find("<meta", pos)) != std::string::npos) {
        const std::size_t end = head.find('>', pos);
        const std::string_view tag =
            std::string_view(head).substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        const std::string_view label = CharsetInTag(tag);
        if (!label.empty()) return text::encodingFromLabel(label);
        if (end == std::string::npos) break;
        pos = end;
    }
    return std::nullopt;
}

std::string DecodePage(std::string_view body, std::string_view headerCharset, text::Encoding fallback) {
    body = body.substr(0, std::min(body.size(), body.find('\0')));
    std::optional<text::Encoding> encoding;
    if (!headerCharset.empty()) encoding = text::encodingFromLabel(headerCharset);
    if (!encoding) encoding = MetaCharset(body);
    // A page cut at its first NUL cannot be 16-bit text.
    if (!encoding || *encoding == text::Encoding::Utf16LE) encoding = fallback;
    return text::convert(body, *encoding, text::Encoding::Utf8, text::OnError::Replace);
}

}  // namespace velt::agent
