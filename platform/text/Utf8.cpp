#include "platform/text/Utf8.h"

namespace velt::text {

namespace {
constexpr bool inRange(unsigned char c, unsigned char lo, unsigned char hi) {
    return c >= lo && c <= hi;
}
constexpr char32_t kReplacement = 0xFFFD;
}  // namespace

Utf8Step readUtf8(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return {Utf8Step::Status::Ok, lead, 1};

    // Allowed range of the second byte and the number of bytes, per lead byte.
    std::size_t need;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t cp;
    if (inRange(lead, 0xC2, 0xDF)) {
        need = 2;
        cp = lead & 0x1F;
    } else if (inRange(lead, 0xE0, 0xEF)) {
        need = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            lo = 0xA0;  // no overlong forms
        else if (lead == 0xED)
            hi = 0x9F;  // no surrogates
    } else if (inRange(lead, 0xF0, 0xF4)) {
        need = 4;
        cp = lead & 0x07;
        if (lead == 0xF0)
            lo = 0x90;  // no overlong forms
        else if (lead == 0xF4)
            hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return {Utf8Step::Status::Invalid, 0, 1};
    }

    for (std::size_t k = 1; k < need; ++k) {
        if (pos + k >= text.size()) return {Utf8Step::Status::Truncated, 0, k};
        const unsigned char c = byte(pos + k);
        const bool ok = k == 1 ? inRange(c, lo, hi) : inRange(c, 0x80, 0xBF);
        if (!ok) return {Utf8Step::Status::Invalid, 0, k};
        cp = (cp << 6) | (c & 0x3F);
    }
    return {Utf8Step::Status::Ok, cp, need};
}

bool isValidUtf8(std::string_view text, std::size_t* badOffset) {
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Step step = readUtf8(text, pos);
        if (step.status != Utf8Step::Status::Ok) {
            if (badOffset) *badOffset = pos;
            return false;
        }
        pos += step.length;
    }
    return true;
}

std::string_view truncateUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t cut = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Step step = readUtf8(text, pos);
        // A bad run is not one character: its bytes may be cut apart.
        const std::size_t unit = step.status == Utf8Step::Status::Ok ? step.length : 1;
        if (pos + unit > maxBytes) break;
        pos += unit;
        cut = pos;
    }
    return text.substr(0, cut);
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u16string utf8ToUtf16(std::string_view utf8, OnError onError) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Utf8Step step = readUtf8(utf8, pos);
        char32_t cp = step.codePoint;
        if (step.status != Utf8Step::Status::Ok) {
            if (onError == OnError::Throw) {
                const auto kind = step.status == Utf8Step::Status::Truncated ? TextError::Kind::TruncatedInput
                                                                             : TextError::Kind::InvalidInput;
                throw TextError(kind, pos, Encoding::Utf8, Encoding::Utf16LE);
            }
            cp = kReplacement;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 | (cp >> 10));
            out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        pos += step.length;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16, OnError onError) {
    // Written through a pointer into room for the longest output (three bytes
    // per unit; a pair of units gives four): the conversion runs over every
    // long text a caller hands the data manager, so it does not go through a
    // checked append per byte.
    std::string out(utf16.size() * 3, '\0');
    char* p = out.data();
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp < 0x80) {
            *p++ = static_cast<char>(cp);
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (onError == OnError::Throw) {
                // A high surrogate as the last unit is a pair cut short; any other
                // lone surrogate is simply invalid.
                const bool truncated = cp <= 0xDBFF && i + 1 == utf16.size();
                throw TextError(truncated ? TextError::Kind::TruncatedInput : TextError::Kind::InvalidInput, i,
                                Encoding::Utf16LE, Encoding::Utf8);
            }
            cp = kReplacement;
        }
        if (cp < 0x800) {
            *p++ = static_cast<char>(0xC0 | (cp >> 6));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (cp >> 12));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | (cp >> 18));
            *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

}  // namespace velt::text
