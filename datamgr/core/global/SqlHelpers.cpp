/*
 * Helpers for loosely typed database values: comparing them, reading typed numbers, replacing Null
 * and splitting lists. The variants for each separator share splitVariant, and the NVL family
 * shares nvlOn, differing only in which shared recordset is consulted. These recordsets are state
 * set up by the caller: one that is closed raises an error, and one at its end yields the default.
 */
#include "datamgr/core/global/SqlHelpers.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/VbError.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace velt::mgr {

using velt::db::Variant;

namespace {

// -1, 0, 1 as a sorts before, equal to or after b; nothing when Null makes the
// comparison undefined. Variant rules: numbers numerically, texts by code,
// Empty as 0 against a number and "" against a text, a number before a text.
std::optional<int> compareValues(const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull()) return std::nullopt;
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    const bool aNum = a.isNumeric() || a.isEmpty();
    const bool bNum = b.isNumeric() || b.isEmpty();
    // Empty also counts as numeric here, so the Empty and text pairs must be settled before the
    // numeric and mixed cases below.
    if (a.isEmpty() && b.isText()) return sign(std::string(), b.asText());
    if (b.isEmpty() && a.isText()) return sign(a.asText(), std::string());
    if (aNum && bNum) {
        // Integers are compared as such because a double cannot hold all of them: 9007199254740993
        // would turn into 9007199254740992 and seem equal to it.
        if ((a.isEmpty() || a.type() == Variant::Type::Integer) && (b.isEmpty() || b.type() == Variant::Type::Integer))
            return sign(a.toInt64(), b.toInt64());
        return sign(a.toDouble(), b.toDouble());
    }
    if (a.isText() && b.isText()) return sign(a.asText(), b.asText());
    return a.isText() ? 1 : -1;
}

std::optional<std::string> textOf(const Variant& value) {
    if (value.isNull() || value.isEmpty()) return std::nullopt;
    return value.toString();
}

void splitVariant(std::vector<std::string>& items, const Variant& text, char separator, int& count) {
    const std::optional<std::string> t = textOf(text);
    count = t ? splitItems(items, *t, separator) : 0;
}

}  // namespace

Variant MinOf(const Variant& a, const Variant& b) {
    const std::optional<int> c = compareValues(a, b);
    // When the comparison is undefined, b is returned, so the order of arguments matters: Null and
    // 5 give 5, but 5 and Null give Null. MaxOf does the same, and both return a on a tie.
    return (c && *c <= 0) ? a : b;
}

Variant MaxOf(const Variant& a, const Variant& b) {
    const std::optional<int> c = compareValues(a, b);
    return (c && *c >= 0) ? a : b;
}

NumberInput ReadNumberInput(const Variant& value, const Variant& defaultValue) {
    if (value.isEmpty()) return {Variant(static_cast<long long>(defaultValue.toInt32())), 0};
    double number = 0;
    std::string text;
    bool numeric = false;
    if (value.isNumeric()) {
        text = value.toString();
        number = value.toDouble();
        numeric = true;
    } else if (value.isText()) {
        text = value.asText();
        numeric = readTypedNumber(text, number);
    }
    if (!numeric) return {Variant(), 1339};
    const double rounded = roundHalfEven(number);
    // The length limit applies to the text, not to the number. "123456789" is refused for its nine
    // characters although it fits 32 bits, and so is "1.2345678". The range test also has to come
    // before the cast below.
    if (utf8Length(text) > 8 || rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max()) {
        return {Variant(), 1340};
    }
    return {Variant(static_cast<long long>(rounded)), 0};
}

Variant SqlQuote(const Variant& value) {
    const std::optional<std::string> text = textOf(value);
    if (!text) return Variant::null();
    // Text of blanks only becomes Null, just like Empty. The result is the bare trimmed text, with
    // no quote characters added.
    std::string trimmed = vbTrim(*text);
    if (trimmed.empty()) return Variant::null();
    return Variant(std::move(trimmed));
}

namespace {

Variant nvlOn(velt::db::Recordset& rs, const Variant& value, const Variant& defaultValue) {
    if (!rs.isOpen()) throw VbError(kErrObjectClosed, kObjectClosedText);
    // At the end of the recordset the default wins even over a value that is not Null, because
    // there is no current row it could belong to.
    if (rs.eof()) return defaultValue;
    if (value.isNull()) return defaultValue;
    return value;
}

}  // namespace

Variant NVL(const Variant& value, const Variant& defaultValue) {
    return nvlOn(sharedRs(), value, defaultValue);
}

Variant NVLSource(const Variant& value, const Variant& defaultValue) {
    return nvlOn(sharedRsSource(), value, defaultValue);
}

namespace {

Variant nvlFieldOn(velt::db::Recordset& rs, std::string_view fieldName, const Variant& defaultValue) {
    if (!rs.isOpen()) throw VbError(kErrObjectClosed, kObjectClosedText);
    // The end has to be tested here as well, since rs.field() is evaluated before nvlOn is entered
    // and needs a current row.
    if (rs.eof()) return defaultValue;
    return nvlOn(rs, rs.field(fieldName), defaultValue);
}

}  // namespace

Variant NVLField(std::string_view fieldName, const Variant& defaultValue) {
    return nvlFieldOn(sharedRs(), fieldName, defaultValue);
}

Variant NVLSourceField(std::string_view fieldName, const Variant& defaultValue) {
    return nvlFieldOn(sharedRsSource(), fieldName, defaultValue);
}

void SplitByBar(std::vector<std::string>& items, const Variant& text, int& count) {
    splitVariant(items, text, '|', count);
}

void SplitByDollar(std::vector<std::string>& items, const Variant& text, int& count) {
    splitVariant(items, text, '$', count);
}

void SplitByComma(std::vector<std::string>& items, const Variant& text, int& count) {
    splitVariant(items, text, ',', count);
}

void SplitBySpace(std::vector<std::string>& items, const Variant& text, int& count) {
    splitVariant(items, text, ' ', count);
}

void SplitPairByBar(std::vector<std::string>& first, std::vector<std::string>& second, const Variant& firstText,
                    const Variant& secondText, int& count) {
    SplitByBar(first, firstText, count);
    int m = 0;
    SplitByBar(second, secondText, m);
    // The first list sets the count. If it yields 3 items and the second only 1, entries 1 and 2
    // of the second are emptied, so that text left from an earlier call does not show up. Extra
    // items of a longer second list are not counted.
    for (int i = m; i < count; ++i) {
        if (second.size() <= static_cast<std::size_t>(i)) second.resize(i + 1);
        second[i].clear();
    }
}

}  // namespace velt::mgr
