#include "platform/text/Utf8.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// Four units of one 64-bit word, all below 0x80 and, with `nulEnds`, none
// of them NUL.
bool fourAscii(std::uint64_t units, bool nulEnds) {
    constexpr std::uint64_t kHigh = 0xFF80FF80FF80FF80ull;
    if (units & kHigh) return false;
    if (!nulEnds) return true;
    // A unit below 0x80 is zero exactly when subtracting one borrows into
    // its top bit.
    constexpr std::uint64_t kOnes = 0x0001000100010001ull;
    constexpr std::uint64_t kTops = 0x8000800080008000ull;
    return ((units - kOnes) & kTops) == 0;
}

std::string toUtf8(std::u16string_view utf16, OnError onError, bool nulEnds) {
    // Written through a pointer, not through a checked append per byte: the
    // conversion runs over every long text a caller hands the data manager.
    // The room is first one byte per unit, what ASCII takes (most of most
    // texts); at the first other unit it grows to the longest the rest can
    // take (three bytes per unit; a pair of units gives four). Runs of ASCII
    // are copied eight or four units to a step.
    std::string out(utf16.size(), '\0');
    char* p = out.data();
    bool roomForAll = false;
    const char16_t* units = utf16.data();
    const std::size_t size = utf16.size();
    std::size_t i = 0;
    for (;;) {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
        for (; i + 8 <= size; i += 8) {
            const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
            __m128i stop = _mm_cmpeq_epi16(_mm_and_si128(eight, high), zero);
            if (nulEnds) stop = _mm_andnot_si128(_mm_cmpeq_epi16(eight, zero), stop);
            if (_mm_movemask_epi8(stop) != 0xFFFF) break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(eight, eight));
            p += 8;
        }
#endif
        for (std::uint64_t four = 0; i + 4 <= size; i += 4) {
            std::memcpy(&four, units + i, sizeof four);
            if (!fourAscii(four, nulEnds)) break;
            for (int k = 0; k < 4; ++k) p[k] = static_cast<char>(units[i + static_cast<std::size_t>(k)]);
            p += 4;
        }
        if (i >= size) break;
        char32_t cp = units[i];
        if (cp < 0x80) {
            if (cp == 0 && nulEnds) break;
            *p++ = static_cast<char>(cp);
            ++i;
            continue;
        }
        if (!roomForAll) {
            const std::size_t written = static_cast<std::size_t>(p - out.data());
            out.resize(written + (size - i) * 3);
            p = out.data() + written;
            roomForAll = true;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < size && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (onError == OnError::Throw) {
                // A high surrogate as the last unit is a pair cut short; any other
                // lone surrogate is simply invalid.
                const bool truncated = cp <= 0xDBFF && (i + 1 == size || (nulEnds && units[i + 1] == 0));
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
        ++i;
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

}  // namespace

std::string utf16ToUtf8(std::u16string_view utf16, OnError onError) {
    return toUtf8(utf16, onError, false);
}

std::string utf16ToUtf8UpToNul(std::u16string_view utf16, OnError onError) {
    return toUtf8(utf16, onError, true);
}

}  // namespace velt::text
