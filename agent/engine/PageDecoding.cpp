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

// Bytes that no text page holds: the C0 controls but tab, line feed, form
// feed, carriage return and escape (which ISO-2022 texts use).
bool IsBinaryByte(unsigned char c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r' && c != 0x1B;
}

}  // namespace

bool LooksBinary(std::string_view body) {
    std::size_t count = 0;
    for (const char c : body)
        if (IsBinaryByte(static_cast<unsigned char>(c))) ++count;
    // One stray byte is no binary page, however short the page.
    return count > 1 && count * kBinaryShare > body.size();
}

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
    // A NUL inside a text page (a stray byte in a field) is no end of the
    // page: the fields after it are as much the patent as those before.
    std::string text;
    if (LooksBinary(body)) {
        body = body.substr(0, std::min(body.size(), body.find('\0')));
    } else if (body.find('\0') != std::string_view::npos) {
        text.reserve(body.size());
        for (const char c : body)
            if (c != '\0') text += c;
        body = text;
    }
    std::optional<text::Encoding> encoding;
    if (!headerCharset.empty()) encoding = text::encodingFromLabel(headerCharset);
    if (!encoding) encoding = MetaCharset(body);
    // A page without NUL bytes cannot be 16-bit text.
    if (!encoding || *encoding == text::Encoding::Utf16LE) encoding = fallback;
    return text::convert(body, *encoding, text::Encoding::Utf8, text::OnError::Replace);
}

}  // namespace velt::agent
