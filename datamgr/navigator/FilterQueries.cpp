/*
 * Reads a subject's stored filter back into criteria, counts what a new filter would pass, and
 * replaces the stored one. Reading and storing are tied by column order: class and kind, three
 * texts, five number columns, five date columns, then the remaining criteria in index order.
 * CountFilter tries a single statement for all conditions and falls back to one query per
 * condition when that cannot be formed or run. StoreFilter does the writing, inside one scope that
 * is committed only after ApplyFilter accepts the new condition.
 */
#include "datamgr/navigator/FilterQueries.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/db/WorkScope.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlCondition.h"

#include <array>
#include <vector>

namespace velt::mgr::navigator {

namespace {

using velt::db::Variant;

// The position in each group is the list entry, so the order must match the translator's column
// lists. FilterInfo calls its last date column priority_dates, while the conditions on
// ApplPriority use priority_date.
constexpr const char* kNumberColumns = "appl_num,public_num,anno_num,reg_num,priority_nums";
constexpr const char* kDateColumns = "appl_date,public_date,anno_date,reg_date,priority_dates";

std::string textOf(const Variant& value) {
    return value.isNull() || value.isEmpty() ? std::string() : value.toString();
}

// An entry outside the list becomes the first one, as in the translator, so the stored column and
// the counted column agree.
int entryOf(int entry) {
    return entry >= 0 && entry < kListEntries ? entry : 0;
}

velt::db::Connection& conn() {
    return sharedConn().conn();
}

// The stored column of one of the two five-column groups.
std::string storedListText(std::int32_t subjectId, const char* columns, int entry) {
    // Checked here because the entry is used directly as a field index: entry 3 of the number
    // group reads reg_num.
    if (entry < 0 || entry >= kListEntries) return {};
    velt::db::Recordset rs(conn(),
                           std::string("SELECT ") + columns + " FROM FilterInfo WHERE subject_id = ? ORDER BY rowid",
                           {subjectId});
    if (rs.eof()) return {};
    return textOf(rs.field(entry));
}

// The subject's patents that pass a condition of the translator's.
std::int32_t countPassing(std::int32_t subjectId, const std::string& condition) {
    // The condition goes between parentheses after the subject test. A text such as "1) OR (1"
    // would close them early and count other subjects' patents, so it has to be one expression
    // before it is spliced in.
    if (!velt::db::isOneExpression(condition))
        throw velt::db::DbError("the condition is not one expression: " + condition);
    velt::db::Recordset rs;
    rs.openReadOnlyQuery(conn(), "SELECT count(*) FROM ApplMain WHERE subject_id = ? AND (" + condition + ")",
                         {subjectId});
    return rs.field(0).toInt32();
}

// Keeps the reason but adds which criterion failed, so that the caller can tell the conditions
// apart.
std::int32_t countCriterion(std::int32_t subjectId, int which, const std::string& condition) {
    try {
        return countPassing(subjectId, condition);
    } catch (const std::exception& e) {
        throw CountError(which, e.what());
    }
}

// The class boxes alone (both: every patent).
std::string classCondition(bool patentClass, bool utilityClass) {
    // Two results are markers for the callers as well as conditions: empty means every patent and
    // needs no query, "0" means none. The OR lists have no parentheses of their own; whoever
    // splices them in must add them.
    if (patentClass && utilityClass) return {};
    if (patentClass) return "patent_class = '11' OR patent_class = '21' OR patent_class = '31'";
    if (utilityClass) return "patent_class = '12' OR patent_class = '22' OR patent_class = '32'";
    return "0";
}

// The state option alone ("공개": every patent).
std::string stateCondition(PublicationState state) {
    switch (state) {
        case PublicationState::Published:
            return {};
        case PublicationState::Announced:
            return "patent_class = '31' OR patent_class = '32'";
        case PublicationState::Registered:
        case PublicationState::None:
            break;
    }
    // Registered and None share this condition, as they do in KindCondition.
    return "patent_class = '21' OR patent_class = '22'";
}

}  // namespace

StoredCriteria ReadStoredCriteria(std::int32_t subjectId) {
    velt::db::Recordset rs(conn(),
                           "SELECT class,kind,title,abstract,claim_scope,appl_num,public_num,anno_num,reg_num,"
                           "priority_nums,appl_date,public_date,anno_date,reg_date,priority_dates,assignees,inventors,"
                           "valid_thru,appl_country,priority_countries,assignees_country,code_tech,code_importance,"
                           "code_value,ipc,uscodes,fis FROM FilterInfo WHERE subject_id = ? ORDER BY rowid",
                           {subjectId});
    StoredCriteria stored;
    if (rs.eof()) return stored;
    stored.found = true;
    // Read as 64 bits and range-checked before narrowing; 4294967297 cut to 32 bits would pass for
    // 1.
    const std::int64_t classBits = rs.field(0).isNull() ? 0 : rs.field(0).toInt64();
    stored.classBits = classBits >= 1 && classBits <= 3 ? static_cast<int>(classBits) : 0;
    const std::int64_t kind = rs.field(1).isNull() ? 0 : rs.field(1).toInt64();
    // Tested from the highest bit down: 5 (4 + 1) gives Announced and 3 (2 + 1) gives Registered.
    if (kind >= 4 && kind <= 7)
        stored.state = PublicationState::Announced;
    else if (kind >= 2 && kind <= 3)
        stored.state = PublicationState::Registered;
    else if (kind == 1)
        stored.state = PublicationState::Published;
    else
        stored.state = PublicationState::None;
    stored.texts[kCritTitle] = textOf(rs.field(2));
    stored.texts[kCritAbstract] = textOf(rs.field(3));
    stored.texts[kCritClaimScope] = textOf(rs.field(4));
    // The first number (date) column with a value names the list entry.
    for (int group = 0; group < 2; ++group) {
        const int first = group == 0 ? 5 : 10;
        int& entry = group == 0 ? stored.numberEntry : stored.dateEntry;
        std::string& text = stored.texts[group == 0 ? kCritNumber : kCritDate];
        entry = 0;
        for (int k = 0; k < kListEntries; ++k) {
            // The test is for NULL, not for empty text. With only reg_num filled, fields 5 to 7
            // are NULL and field 8 stops the loop at entry 3.
            if (!rs.field(first + k).isNull()) {
                entry = k;
                text = textOf(rs.field(first + k));
                break;
            }
        }
    }
    // Field 15 is assignees, the first column after the two groups; each later criterion is one
    // field further on.
    for (int i = kCritAssignee; i < kCriteria; ++i)
        stored.texts[static_cast<std::size_t>(i)] = textOf(rs.field(15 + i - kCritAssignee));
    return stored;
}

std::string StoredNumberText(std::int32_t subjectId, int entry) {
    return storedListText(subjectId, kNumberColumns, entry);
}

std::string StoredDateText(std::int32_t subjectId, int entry) {
    return storedListText(subjectId, kDateColumns, entry);
}

namespace {

// One count per statement; the failing one raises CountError with its index.
FilterCounts countOneByOne(const CountRequest& request, std::int32_t total) {
    FilterCounts counts;
    const std::int32_t subject = request.subjectId;
    counts.total = total;
    for (int i = 0; i < kCriteria; ++i) {
        const std::string condition = CountCondition(request.strCondition, i, request.dateEntry);
        counts.criteria[static_cast<std::size_t>(i)] =
            condition.empty() ? counts.total : countCriterion(subject, i, condition);
    }
    const std::string byClass = classCondition(request.patentClass, request.utilityClass);
    // The class and state conditions are fixed texts with no criterion index, so they go through
    // countPassing without the CountError wrapping.
    counts.classCount = byClass.empty() ? counts.total : byClass == "0" ? 0 : countPassing(subject, byClass);
    const std::string byState = stateCondition(request.state);
    counts.kindCount = byState.empty() ? counts.total : countPassing(subject, byState);
    // Counted last, so a criterion that fails by itself is reported under its own index rather
    // than as the whole filter.
    counts.filtered = countCriterion(subject, CountError::kWholeFilter, request.whereSyntax);
    return counts;
}

}  // namespace

FilterCounts CountFilter(const CountRequest& request) {
    const std::int32_t subject = request.subjectId;
    const std::int32_t total =
        conn().scalar("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {subject}).toInt32();
    // Every count in one pass over the subject's rows, so that a long text
    // column is read once, not once per criterion. Each slot is -1 (the
    // total), -2 (none pass) or the position of its sum in the statement.
    std::vector<std::string> sums;
    // A fourth value, -3, marks a condition that is not one expression. Example: with only a title
    // and an assignee condition, both class boxes and Announced, the title gets 0, the assignee 1,
    // the class -1, the state 2 and the whole filter 3.
    const auto slotOf = [&](const std::string& condition) -> int {
        if (condition.empty()) return -1;
        if (condition == "0") return -2;
        if (!velt::db::isOneExpression(condition)) return -3;
        // CASE turns a NULL condition into 0, just as WHERE would skip that row; coalesce covers a
        // subject without patents, where sum alone gives NULL.
        sums.push_back("coalesce(sum(CASE WHEN (" + condition + ") THEN 1 ELSE 0 END), 0)");
        return static_cast<int>(sums.size()) - 1;
    };
    std::array<int, kCriteria> criteria{};
    bool formed = true;
    for (int i = 0; i < kCriteria; ++i) {
        criteria[static_cast<std::size_t>(i)] = slotOf(CountCondition(request.strCondition, i, request.dateEntry));
        formed = formed && criteria[static_cast<std::size_t>(i)] != -3;
    }
    const int byClass = slotOf(classCondition(request.patentClass, request.utilityClass));
    const int byState = slotOf(stateCondition(request.state));
    const int whole = slotOf(request.whereSyntax);
    formed = formed && whole != -3;
    // A condition that is not one expression, or a statement that the
    // database refuses: counted one by one, which names the failing count.
    if (!formed || sums.empty()) return countOneByOne(request, total);
    std::string select = "SELECT ";
    for (std::size_t k = 0; k < sums.size(); ++k) select += (k ? ", " : "") + sums[k];
    std::vector<std::int32_t> values;
    try {
        velt::db::Recordset rs;
        rs.openReadOnlyQuery(conn(), select + " FROM ApplMain WHERE subject_id = ?", {subject});
        // The sums were selected in slot order, so column k is the value of slot k.
        for (std::size_t k = 0; k < sums.size(); ++k) values.push_back(rs.field(static_cast<int>(k)).toInt32());
    } catch (const std::exception&) {
        return countOneByOne(request, total);
    }
    // The two markers must be tested before indexing, since values holds an element only for slots
    // from 0 up.
    const auto valueOf = [&](int slot) { return slot == -1 ? total : slot == -2 ? 0 : values[static_cast<std::size_t>(slot)]; };
    FilterCounts counts;
    counts.total = total;
    for (int i = 0; i < kCriteria; ++i)
        counts.criteria[static_cast<std::size_t>(i)] = valueOf(criteria[static_cast<std::size_t>(i)]);
    counts.classCount = valueOf(byClass);
    counts.kindCount = valueOf(byState);
    counts.filtered = valueOf(whole);
    return counts;
}

velt::mgr::intake::FilterResult StoreFilter(const FilterToStore& filter) {
    try {
        velt::mgr::WorkScope scope(conn());
        const std::int32_t subject = filter.subjectId;
        // The pushes below must follow the INSERT's column list exactly: 3 values here, 3 texts, 5
        // numbers, 5 dates and 12 further criteria make 28.
        velt::db::Params values{subject, filter.classBits, static_cast<int>(filter.state)};
        const auto text = [&](int i) { return SqlQuote(Variant(filter.texts[static_cast<std::size_t>(i)])); };
        for (int i = kCritTitle; i <= kCritClaimScope; ++i) values.push_back(text(i));
        for (int group = 0; group < 2; ++group) {
            const int chosen = entryOf(group == 0 ? filter.numberEntry : filter.dateEntry);
            // Exactly one column of the group gets the text: entry 2 gives NULL, NULL, text, NULL,
            // NULL. ReadStoredCriteria finds the entry again by that position, so an empty text
            // comes back as entry 0.
            for (int k = 0; k < kListEntries; ++k)
                values.push_back(k == chosen ? text(group == 0 ? kCritNumber : kCritDate) : Variant::null());
        }
        for (int i = kCritAssignee; i < kCriteria; ++i) values.push_back(text(i));
        std::string marks = "?";
        for (std::size_t i = 1; i < values.size(); ++i) marks += ",?";

        // Deleting first leaves one row per subject, whether or not there was one before.
        conn().execute("DELETE FROM FilterInfo WHERE subject_id = ?", {subject});
        conn().execute(
            "INSERT INTO FilterInfo(subject_id,class,kind,title,abstract,claim_scope,appl_num,public_num,anno_num,"
            "reg_num,priority_nums,appl_date,public_date,anno_date,reg_date,priority_dates,assignees,inventors,"
            "valid_thru,appl_country,priority_countries,assignees_country,code_tech,code_importance,code_value,ipc,"
            "uscodes,fis) VALUES (" +
                marks + ")",
            values);
        conn().execute("DELETE FROM FilterItemInfo WHERE subject_id = ?", {subject});
        conn().execute("INSERT INTO FilterItemInfo(subject_id,where_readable,where_syntax) VALUES(?,?,?)",
                       {subject, SqlQuote(Variant(filter.whereReadable)), SqlQuote(Variant(filter.whereSyntax))});
        // ApplyFilter receives only the subject's id, so the new rows must already be written, on
        // this same connection and before the commit.
        velt::mgr::intake::FilterResult applied = velt::mgr::intake::ApplyFilter(subject);
        if (!applied) return applied;  // the scope undoes the stored filter
        scope.commit();
        return {};
    } catch (const std::exception& e) {
        // The scope has been left by the time this runs, so its uncommitted writes are already
        // undone when the reason goes back to the caller.
        return {false, e.what()};
    }
}

}  // namespace velt::mgr::navigator
