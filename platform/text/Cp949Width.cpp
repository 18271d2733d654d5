#include "platform/text/Cp949Width.h"

#include "platform/text/Utf8.h"

namespace velt::text {

namespace {

struct Unit {
    std::size_t bytes;
    std::size_t width;
};

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// One character at `pos`, or one byte of a malformed run.
inline Unit unitAt(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return {1, 1};
    // The forms of nearly every stored text (Hangul, Hanja, Latin letters)
    // are told here without a call; they are the forms whose second byte
    // may be any continuation byte. Everything else as readUtf8 reads it.
    const std::size_t left = text.size() - pos;
    if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && isContinuation(byte(pos + 1))) return {2, 2};
    if (((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) && left >= 3 &&
        isContinuation(byte(pos + 1)) && isContinuation(byte(pos + 2)))
        return {3, 2};
    const Utf8Step step = readUtf8(text, pos);
    return {step.status == Utf8Step::Status::Ok ? step.length : 1, 2};
}

}  // namespace

std::size_t cp949Width(std::string_view utf8) {
    std::size_t width = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Unit unit = unitAt(utf8, pos);
        width += unit.width;
        pos += unit.bytes;
    }
    return width;
}

std::string_view cutToCp949Width(std::string_view utf8, std::size_t maxWidth) {
    // No character or malformed byte is wider than two per byte.
    if (utf8.size() <= maxWidth / 2) return utf8;
    std::size_t width = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const Unit unit = unitAt(utf8, pos);
        if (width + unit.width > maxWidth) break;
        width += unit.width;
        pos += unit.bytes;
    }
    return utf8.substr(0, pos);
}

}  // namespace velt::text
