#include "datamgr/navigator/FilterTranslation.h"

#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/TextHelpers.h"
#include "platform/base/CompilerFalseAlarms.h"
#include "platform/db/NoCase.h"

#include <optional>
#include <string_view>
#include <vector>

namespace velt::mgr::navigator {

namespace {

using velt::db::asciiEqualNoCase;

// Refusals of our own, beside 1114 and 1115: texts that would otherwise
// become conditions the database cannot run.
constexpr const char* kNotAlone = "NOT만으로는 조건이 되지 않습니다. NOT 뒤에 제외할 단어를 입력하십시오";
constexpr const char* kMalformedRange =
    "범위는 시작값과 끝값 두 개를 ~ (또는 -) 하나로 이어서 입력하십시오 (예: 1995~2000)";

// SQLite refuses a LIKE pattern longer than 50,000 bytes when the
// condition runs; a word is refused here before it becomes one ("%" on both
// ends).
constexpr std::size_t kMaxOperandBytes = 50000 - 2;
constexpr const char* kOperandTooLong =
    "검색어 하나가 너무 깁니다. 검색어 하나는 49,998바이트(한글 약 16,000자)까지 입력할 수 있습니다";

constexpr int kFirstOperatorRefusal = 1114;
constexpr int kRepeatedOperatorRefusal = 1115;

bool isAndOr(std::string_view word) {
    return asciiEqualNoCase(word, "AND") || asciiEqualNoCase(word, "OR");
}

bool isNot(std::string_view word) {
    return asciiEqualNoCase(word, "NOT");
}

std::string doubledQuotes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

std::string starsAsWildcards(std::string text) {
    for (char& c : text)
        if (c == '*') c = '%';
    return text;
}

// The refusal of a text by its words (at most the 99 that are read): 1114
// when the first word is AND or OR, 1115 when AND or OR follows AND or OR
// with only blanks between; 0 otherwise. NOT takes part in neither.
int operatorRefusal(std::string_view text) {
    std::vector<std::string> words;
    const int count = splitItems(words, text, ' ');
    bool first = true;
    bool previousAndOr = false;
    for (int i = 0; i < count; ++i) {
        const std::string& word = words[static_cast<std::size_t>(i)];
        if (word.empty()) continue;
        const bool andOr = isAndOr(word);
        if (first && andOr) return kFirstOperatorRefusal;
        if (andOr && previousAndOr) return kRepeatedOperatorRefusal;
        first = false;
        previousAndOr = andOr;
    }
    return 0;
}

// The operand matched as a part of the column's text: a star at an end
// changes nothing, and a star inside is a wildcard only when the operand
// has a star at an end. NOT before the operand turns "like" into "not like".
std::string likeCondition(const std::string& column, std::string_view operand, bool negated) {
    const bool starts = !operand.empty() && operand.front() == '*';
    const bool ends = !operand.empty() && operand.back() == '*';
    const std::string x = doubledQuotes(operand);
    const std::string like = negated ? " not like '" : " like '";
    if (!starts && !ends) return column + like + "%" + x + "%'";
    const std::string pattern = starsAsWildcards(x);
    if (starts && ends) return column + like + pattern + "'";
    if (starts) return column + like + pattern + "%'";
    return column + like + "%" + pattern + "'";
}

// Dates ------------------------------------------------------------------

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

int numberOf(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

std::string twoDigits(int value) {
    return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

// A date in the stored form and how much of it was given.
struct DateText {
    std::string text;
    int parts;  // 1 year, 2 year and month, 3 a whole day
};

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
// A year (YYYY), a month (YYYYMM, YYYY-M, YYYY-MM) or a day (YYYYMMDD,
// YYYY-M-D, YYYY-MM-DD) as the database stores dates; nothing for any other
// text (also for a month above 12 or a day above 31).
std::optional<DateText> readDate(std::string_view text) {
    std::string_view year;
    std::string_view month;
    std::string_view day;
    if (allDigits(text)) {
        if (text.size() != 4 && text.size() != 6 && text.size() != 8) return std::nullopt;
        year = text.substr(0, 4);
        if (text.size() >= 6) month = text.substr(4, 2);
        if (text.size() == 8) day = text.substr(6, 2);
    } else {
        const std::size_t first = text.find('-');
        if (first == std::string_view::npos) return std::nullopt;
        year = text.substr(0, first);
        const std::size_t second = text.find('-', first + 1);
        month = text.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
        if (second != std::string_view::npos) {
            day = text.substr(second + 1);
            if (day.empty() || day.size() > 2) return std::nullopt;
        }
        if (year.size() != 4 || month.empty() || month.size() > 2) return std::nullopt;
        if (!allDigits(month) || (!day.empty() && !allDigits(day))) return std::nullopt;
    }
    if (!allDigits(year)) return std::nullopt;
    DateText date{std::string(year), 1};
    if (!month.empty()) {
        const int m = numberOf(month);
        if (m < 1 || m > 12) return std::nullopt;
        date.text += "-" + twoDigits(m);
        date.parts = 2;
    }
    if (!day.empty()) {
        const int d = numberOf(day);
        if (d < 1 || d > 31) return std::nullopt;
        date.text += "-" + twoDigits(d);
        date.parts = 3;
    }
    return date;
}
VELT_GCC12_FALSE_ALARMS_END

// A range bound of the date criterion in the stored form; an upper bound of
// a year or a month takes in its last day, so that every date it is a
// prefix of lies in the range. Anything that is no date stays as typed.
std::string dateBound(const std::string& bound, bool upper) {
    const std::optional<DateText> date = readDate(bound);
    if (!date) return bound;
    if (upper && date->parts == 1) return date->text + "-12-31";
    if (upper && date->parts == 2) return date->text + "-31";
    return date->text;
}

// The operand of a like condition in the date criterion when its core
// (between its end stars) is a date: that date in the stored form, the
// stars kept. Nothing when the core is no date.
std::optional<std::string> datedOperand(const std::string& operand) {
    std::size_t begin = 0;
    std::size_t end = operand.size();
    while (begin < end && operand[begin] == '*') ++begin;
    while (end > begin && operand[end - 1] == '*') --end;
    const std::optional<DateText> date = readDate(std::string_view(operand).substr(begin, end - begin));
    if (!date) return std::nullopt;
    return operand.substr(0, begin) + date->text + operand.substr(end);
}

// "column BETWEEN 'low' AND 'high'" from an operand with one range mark;
// nothing when the marks do not give exactly two non-empty bounds.
std::optional<std::string> rangeCondition(const std::string& column, const std::string& operand, char mark,
                                          RangeReading reading, bool negated) {
    std::vector<std::string> bounds;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = operand.find(mark, start);
        bounds.push_back(vbTrim(std::string_view(operand).substr(start, at == std::string::npos ? at : at - start)));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    if (bounds.size() != 2 || bounds[0].empty() || bounds[1].empty()) return std::nullopt;
    if (reading == RangeReading::Dates) {
        bounds[0] = dateBound(bounds[0], false);
        bounds[1] = dateBound(bounds[1], true);
    }
    return column + (negated ? " NOT BETWEEN '" : " BETWEEN '") + doubledQuotes(bounds[0]) + "' AND '" +
           doubledQuotes(bounds[1]) + "'";
}

// One operand of a range criterion: a range when it holds "~", else when it
// holds "-" (in the date criterion unless it is a dated day or month), else
// a like condition.
std::optional<std::string> rangeOperandCondition(const std::string& column, const std::string& operand,
                                                 RangeReading reading, bool negated) {
    if (operand.find('~') != std::string::npos) return rangeCondition(column, operand, '~', reading, negated);
    if (reading == RangeReading::Dates) {
        if (const std::optional<std::string> dated = datedOperand(operand))
            return likeCondition(column, *dated, negated);
    }
    if (operand.find('-') != std::string::npos) return rangeCondition(column, operand, '-', reading, negated);
    return likeCondition(column, operand, negated);
}

int convert(const std::string& column, const std::string& text, std::string& fragment, std::string& message,
            const std::optional<RangeReading>& range) {
    if (text.empty()) return kConverted;
    if (const int refusal = operatorRefusal(text)) {
        message = LoadResString(refusal);
        return kRefused;
    }
    std::vector<std::string> tokens;
    int count = 0;
    TokenizeQuery(tokens, text, count);
    if (count == 1 && isNot(tokens[0])) {
        message = kNotAlone;
        return kRefused;
    }
    std::string out;
    bool negated = false;
    for (int k = 0; k < count; ++k) {
        const std::string& token = tokens[static_cast<std::size_t>(k)];
        if (k % 2 == 1) {
            // NOT joins its operand with AND; the operand's condition is
            // negated in its operator only.
            negated = isNot(token);
            out += (negated ? std::string("AND") : token) + " ";
            continue;
        }
        if (token.size() > kMaxOperandBytes) {
            message = kOperandTooLong;
            return kRefused;
        }
        std::optional<std::string> condition =
            range ? rangeOperandCondition(column, token, *range, negated) : likeCondition(column, token, negated);
        if (!condition) {
            message = kMalformedRange;
            return kRefused;
        }
        out += *condition + " ";
        negated = false;
    }
    fragment += out;
    return kConverted;
}

constexpr const char* kNumberColumns[kListEntries] = {"appl_num", "public_num", "anno_num", "reg_num",
                                                      "priority_nums"};
constexpr const char* kDateColumns[kListEntries] = {"appl_date", "public_date", "anno_date", "reg_date",
                                                    "priority_date"};
constexpr const char* kColumns[kCriteria] = {
    "title",       "abstract",          "claim_scope", "",           "",                "assignees",
    "inventors",   "valid_thru",        "appl_country", "priority_nums", "assignees_country", "code_tech",
    "code_importance", "code_value",    "ipc",         "uscodes",    "fis"};

int entryOf(int entry) {
    return entry >= 0 && entry < kListEntries ? entry : 0;
}

}  // namespace

int MakeLikeCondition(const std::string& column, const std::string& text, std::string& fragment,
                      std::string& message) {
    return convert(column, text, fragment, message, std::nullopt);
}

int MakeRangeCondition(const std::string& column, const std::string& text, std::string& fragment,
                       std::string& message, RangeReading reading) {
    return convert(column, text, fragment, message, reading);
}

std::string criterionColumn(int index, int numberEntry, int dateEntry) {
    if (index == kCritNumber) return kNumberColumns[entryOf(numberEntry)];
    if (index == kCritDate) return kDateColumns[entryOf(dateEntry)];
    return kColumns[index];
}

std::int16_t ConvertCriteria(const FilterInputs& inputs, CriterionTexts& strCriterion, CriterionTexts& strCondition,
                             std::int16_t& index, std::string& message) {
    for (int i = 0; i < kCriteria; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        strCriterion[slot] = vbTrim(inputs.texts[slot]);
        const std::string column = criterionColumn(i, inputs.numberEntry, inputs.dateEntry);
        std::string fragment;
        int result;
        if (i == kCritDate)
            result = MakeRangeCondition(column, strCriterion[slot], fragment, message, RangeReading::Dates);
        else if (i == kCritValid)
            result = MakeRangeCondition(column, strCriterion[slot], fragment, message, RangeReading::Years);
        else
            result = MakeLikeCondition(column, strCriterion[slot], fragment, message);
        if (result == kRefused) {
            index = static_cast<std::int16_t>(i);
            return kRefused;
        }
        strCondition[slot] = fragment;
    }
    return kConverted;
}

CriterionTexts criterionLabels() {
    constexpr int kIds[kCriteria - 2] = {1036, 1037, 1038, 1214, 1215, 1039, 1094, 1307,
                                         1041, 1042, 1043, 1044, 1100, 1045, 1046};
    CriterionTexts labels;
    for (int i = 0; i < kCriteria - 2; ++i) labels[static_cast<std::size_t>(i)] = LoadResString(kIds[i]);
    labels[kCritUscode] = "USCode";
    labels[kCritFi] = "FI";
    return labels;
}

std::string KindCondition(bool patentClass, bool utilityClass, PublicationState state) {
    if (!patentClass && !utilityClass) return "(patent_class = 'XX')";
    switch (state) {
        case PublicationState::Published:
            if (patentClass && utilityClass) return "(patent_class like '%' OR patent_class is null)";
            if (patentClass) return "(patent_class = '11' OR patent_class = '21' OR patent_class = '31')";
            return "(patent_class = '12' OR patent_class = '22' OR patent_class = '32')";
        case PublicationState::Announced:
            if (patentClass && utilityClass) return "(patent_class = '31' OR patent_class = '32')";
            if (patentClass) return "(patent_class = '31')";
            return "(patent_class = '32')";
        case PublicationState::Registered:
        case PublicationState::None:
            break;
    }
    if (patentClass && utilityClass) return "(patent_class = '21' OR patent_class = '22')";
    if (patentClass) return "(patent_class = '21')";
    return "(patent_class = '22')";
}

std::string WhereReadable(const CriterionTexts& strCriterion, const CriterionTexts& strLabel) {
    std::string out;
    for (int i = 0; i < kCriteria; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const std::string text = vbTrim(strCriterion[slot]);
        if (!text.empty()) out += strLabel[slot] + ":" + text + "   ";
    }
    return out;
}

std::string WhereSyntax(const CriterionTexts& strCondition, int dateEntry, const std::string& kindCondition) {
    const bool priorityDate = entryOf(dateEntry) == kPriorityDateEntry;
    std::string out;
    for (int i = 0; i < kCriteria; ++i) {
        if (i == kCritDate && priorityDate) continue;
        const std::string condition = vbTrim(strCondition[static_cast<std::size_t>(i)]);
        if (!condition.empty()) out += " (" + condition + ") AND";
    }
    if (priorityDate && !vbTrim(strCondition[kCritDate]).empty()) {
        out += " (appl_num IN (SELECT appl_num FROM ApplPriority WHERE " + strCondition[kCritDate] + "))";
    } else if (out.size() >= 3 && out.compare(out.size() - 3, 3, "AND") == 0) {
        out.erase(out.size() - 3);
    }
    if (vbTrim(out).empty()) return kindCondition;
    return out + " AND " + kindCondition;
}

std::string CountCondition(const CriterionTexts& strCondition, int index, int dateEntry) {
    const auto slot = static_cast<std::size_t>(index);
    const std::string condition = vbTrim(strCondition[slot]);
    if (condition.empty()) return condition;
    if (index == kCritDate && entryOf(dateEntry) == kPriorityDateEntry)
        return "appl_num IN (SELECT appl_num FROM ApplPriority WHERE " + strCondition[slot] + ")";
    return condition;
}

}  // namespace velt::mgr::navigator
