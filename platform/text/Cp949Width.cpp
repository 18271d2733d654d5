#include "platform/text/Cp949Width.h"

#include "platform/text/Utf8.h"

namespace velt::text {

namespace {

struct Unit {
    std::size_t bytes;
    std::size_t width;
};

// One character at `pos`, or one byte of a malformed run.
Unit unitAt(std::string_view text, std::size_t pos) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) return {1, 1};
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
