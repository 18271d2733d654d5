#include "datamgr/core/intake/IpcNormalisation.h"

#include "datamgr/core/global/TextHelpers.h"
#include "datamgr/core/intake/Utf8Chars.h"
#include "platform/base/CompilerFalseAlarms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace velt::mgr::intake {

namespace {

// 1-based position of the first "/", 0 when there is none.
std::size_t slashPosition(const std::vector<std::string_view>& chars) {
    for (std::size_t i = 0; i < chars.size(); ++i)
        if (chars[i] == "/") return i + 1;
    return 0;
}

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
// The main group in the number pattern "000": a number is written whole
// (halves away from zero) with at least three digits and its sign; anything
// else, the empty text included, stays as it is.
std::string formatGroup(const std::string& group) {
    double value = 0;
    if (!readTypedNumber(group, value)) return group;
    const double rounded = std::round(value);
    char digits[64];
    std::snprintf(digits, sizeof digits, "%03.0f", std::fabs(rounded));
    return (rounded < 0 ? "-" : "") + std::string(digits);
}
VELT_GCC12_FALSE_ALARMS_END

// Four characters, none of them "/": a subclass written without its group.
bool isBareSubclass(std::string_view item) {
    const std::string trimmed = vbTrim(item);
    return utf8Characters(trimmed).size() == 4 && trimmed.find('/') == std::string::npos;
}

// Digits, "/", digits: a group written apart from its subclass.
bool isGroup(std::string_view item) {
    const std::string trimmed = vbTrim(item);
    const std::size_t slash = trimmed.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == trimmed.size()) return false;
    for (std::size_t i = 0; i < trimmed.size(); ++i)
        if (i != slash && (trimmed[i] < '0' || trimmed[i] > '9')) return false;
    return true;
}

// Normalises the items, at most 99 of them, and joins the kept codes.
int normaliseItems(const std::vector<std::string>& items, int count, std::string& result) {
    std::string joined;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        std::string code;
        if (NormaliseIpc(items[static_cast<std::size_t>(i)], code) > 0) {
            if (kept > 0) joined += '|';
            joined += code;
            ++kept;
        }
    }
    result = std::move(joined);
    return kept;
}

}  // namespace

int NormaliseIpc(std::string_view code, std::string& result) {
    // The character views point into `trimmed` and `shortened`: both outlive them.
    const std::string trimmed = vbTrim(code);
    std::vector<std::string_view> chars = utf8Characters(trimmed);

    std::size_t p = slashPosition(chars);
    if (p < 5) return -1;

    // A dash inside the class (C12-N15/00) goes.
    std::string shortened = trimmed;
    if (chars[3] == "-") {
        shortened = joinCharacters(chars, 0, 3) + joinCharacters(chars, 4);
        chars = utf8Characters(shortened);
        p = slashPosition(chars);
        // "C12-/00" has no main group place left once its dash is gone.
        if (p < 5) return -1;
    }

    const std::string group = formatGroup(joinCharacters(chars, 4, p - 5));
    const std::string head = joinCharacters(chars, 0, 4);
    const std::string tail = joinCharacters(chars, p - 1);
    // A dash before the group is already the sign of the formatted number.
    std::string normal = chars[4] == "-" ? head + group + tail : head + "-" + group + tail;

    const std::vector<std::string_view> out = utf8Characters(normal);
    if (out.size() >= 4 && out[3] == "-") normal = joinCharacters(out, 0, 3) + joinCharacters(out, 4);
    result = std::move(normal);
    return 1;
}

int NormaliseIpcList(std::string_view list, std::string& result) {
    std::vector<std::string> items;
    const int count = splitItems(items, list, '|');
    return normaliseItems(items, count, result);
}

int NormaliseHitIpcList(std::string_view list, std::string& result) {
    // Split as splitItems does (a blank list has no item, empty items are
    // kept), but without its limit: the limit applies after the joining.
    std::vector<std::string> items;
    if (!vbTrim(list).empty()) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t bar = list.find('|', start);
            const std::string_view item = list.substr(start, bar == std::string_view::npos ? bar : bar - start);
            if (!items.empty() && isGroup(item) && isBareSubclass(items.back()))
                items.back() = vbTrim(items.back()) + " " + vbTrim(item);
            else
                items.emplace_back(item);
            if (bar == std::string_view::npos) break;
            start = bar + 1;
        }
    }
    const int count = static_cast<int>(std::min<std::size_t>(items.size(), kMaxSplitItems));
    return normaliseItems(items, count, result);
}

}  // namespace velt::mgr::intake
