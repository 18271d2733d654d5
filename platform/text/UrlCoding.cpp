/*
 * Percent-encodes bytes and decodes them again. Escapes stand for bytes of a code page, not for
 * characters, so the overloads taking a code page convert before encoding and after decoding.
 */
#include "platform/text/UrlCoding.h"

#include "platform/text/Convert.h"

namespace velt::text {

namespace {
constexpr char kHex[] = "0123456789ABCDEF";

bool isAsciiAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Gives -1 for a character that is no hex digit, which urlDecode tests before combining two
// values.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

std::string urlEncode(std::string_view bytes, const UrlEncodeOptions& options) {
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ' && options.space == SpaceEncoding::Plus) {
            out += '+';
        } else if (c != ' ' && (isAsciiAlnum(c) || options.keep.find(ch) != std::string_view::npos)) {
            out += ch;
        } else {
            // A space comes here unless Plus is chosen, even when options.keep lists it. Byte 0xB0
            // becomes "%B0".
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string urlEncode(std::string_view utf8, Encoding codePage, const UrlEncodeOptions& options, OnError onError) {
    return urlEncode(convert(utf8, Encoding::Utf8, codePage, onError), options);
}

std::string urlDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Two hex digits must follow; otherwise the '%' is copied as it stands, as in "100%" or
        // "%zz". A '+' decoded from "%2B" is not turned into a space.
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::string urlDecode(std::string_view text, Encoding codePage, bool plusIsSpace, OnError onError) {
    // The whole text is decoded first, because one character may span several escapes: "%B0%A1" is
    // a single CP949 syllable.
    return convert(urlDecode(text, plusIsSpace), codePage, Encoding::Utf8, onError);
}

}  // namespace velt::text
