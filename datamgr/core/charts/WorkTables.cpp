#include "datamgr/core/charts/WorkTables.h"

#include "datamgr/core/charts/WorkTableState.h"
#include "datamgr/core/charts/WorkTableUse.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/TextHelpers.h"
#include "platform/db/DbError.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace velt::mgr::charts {

using velt::mgr::schema::Kind;

namespace {

// The subject's ApplMain rows. The ids come from the subject's index and
// the rows are then read in storage order: reading them in the index's
// order would jump across the whole table for every row.
constexpr const char* kSubjectRowIds = "SELECT rowid FROM ApplMain WHERE subject_id = ?";

class SharedProgressBar : public ProgressSink {
public:
    void step() override { StepProgress(); }
};

enum class ListKind {
    Single,    // one list: (appl_num, item)
    Pair,      // a name list and its country list: (appl_num, name, country)
    Priority,  // numbers and dates: (appl_num, num, country, year, date)
};

struct ListTable {
    const char* table;
    std::vector<std::string> columns;
    const char* firstList;
    const char* secondList;  // nullptr for a single list
    ListKind kind;
};

// The index of a working table's patent numbers, where the chart dialogs
// join the table to the subject's patents by number (the names of every
// patent, unified into the scratch tables). Without it SQLite builds a
// temporary index of the whole table for every such statement.
//
// ApplInfo's index holds beside each number what the dialogs and charts
// read of a patent there (its four years, its country, its registration
// number), so that they read the index alone: a row of ApplInfo carries the
// patent's abstract and claims and takes a page of the file of its own, and
// reading the whole table for a year or a country read 100,000 pages at
// 100,000 patents. That index takes its entries as the rows go in (sorting
// them after would read every row once more); the name tables' indexes are
// made after the rows are in.
struct PatentIndex {
    const char* table;
    const char* name;
    const char* columns;
    bool madeAfterTheRows;
};
constexpr PatentIndex kPatentIndexes[] = {
    {"ApplAssignee", "ix_ApplAssignee_appl_num", "appl_num", true},
    {"ApplInventor", "ix_ApplInventor_appl_num", "appl_num", true},
    {"ApplInfo", "ix_ApplInfo_appl_num", "appl_num, appl_yr, public_yr, anno_yr, reg_yr, appl_country, reg_num", false},
};

std::vector<std::string> indexColumns(const PatentIndex& index) {
    std::vector<std::string> out;
    const std::string columns = index.columns;
    for (std::size_t start = 0;;) {
        const std::size_t comma = columns.find(',', start);
        std::string column = columns.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        column.erase(0, column.find_first_not_of(' '));
        out.push_back(column);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

const PatentIndex* patentIndexOf(std::string_view table) {
    for (const PatentIndex& index : kPatentIndexes)
        if (table == index.table) return &index;
    return nullptr;
}

// The values of one row of a list table, from the patent row m and the
// item row s of list_items (ListItems.h). The rules are SqlQuote's: a value
// is trimmed of blanks and an empty one is NULL, which list_items gives
// already for the item and its paired value; the item itself is never
// empty (blank items give no row). A priority's country is the first two
// characters of the trimmed number, its year the first four of the untrimmed
// date beside it, each trimmed again.
std::string listValues(const ListTable& t) {
    std::string values = "NULLIF(trim(m.appl_num), ''), s.trimmed";
    switch (t.kind) {
        case ListKind::Single:
            break;
        case ListKind::Pair:
            values += ", s.paired_trimmed";
            break;
        case ListKind::Priority:
            values +=
                ", NULLIF(trim(substr(s.trimmed, 1, 2)), ''), NULLIF(trim(substr(s.paired, 1, 4)), ''), "
                "s.paired_trimmed";
            break;
    }
    return values;
}

// "INSERT INTO <target> (...) SELECT ... FROM <source> m, list_items(...) s
// WHERE <rows>": the items of the chosen rows of `source`, in the order of
// the rows and, within a row, of the list.
std::string listInsert(const ListTable& t, const std::string& target, const std::string& source,
                       const std::string& rows, const std::string& order) {
    std::string sql = "INSERT INTO " + target + " (";
    for (std::size_t i = 0; i < t.columns.size(); ++i) sql += (i > 0 ? ", " : "") + t.columns[i];
    sql += ") SELECT " + listValues(t) + " FROM " + source + " m, list_items(m." + t.firstList + ", '|'";
    if (t.secondList) sql += std::string(", m.") + t.secondList;
    return sql + ") s WHERE " + rows + " AND s.trimmed IS NOT NULL" + order;
}

const ListTable kPriority{"ApplPriority",
                          {"appl_num", "priority_num", "priority_country", "priority_yr", "priority_date"},
                          "priority_nums",
                          "priority_dates",
                          ListKind::Priority};
const ListTable kAssignee{
    "ApplAssignee", {"appl_num", "assignee", "assignee_country"}, "assignees", "assignees_country", ListKind::Pair};
const ListTable kInventor{
    "ApplInventor", {"appl_num", "Inventor", "Inventor_country"}, "inventors", "inventors_country", ListKind::Pair};
const ListTable kIpc{"ApplIpc", {"appl_num", "ipc"}, "ipc", nullptr, ListKind::Single};
const ListTable kUscode{"ApplUscode", {"appl_num", "uscode"}, "uscodes", nullptr, ListKind::Single};
const ListTable kFamily{"ApplFamily", {"appl_num", "family_num"}, "families", nullptr, ListKind::Single};
const ListTable kCitation{"ApplCitation", {"appl_num", "citation_num"}, "citations", nullptr, ListKind::Single};

WorkTableLeftObserver& leftObserver() {
    thread_local WorkTableLeftObserver observer;
    return observer;
}

void tableLeft(const char* table, std::int32_t subjectId) {
    if (const WorkTableLeftObserver& observer = leftObserver()) observer(table, subjectId);
}

// Replaces the table's rows with the subject's, unless it holds them
// already (WorkTableState.h): the old rows deleted, `fill` run, the record
// written, all in one unit of work, so a failure leaves the table and its
// record as they were. The statements run inside SQLite; no row of the
// subject passes through this code. The build the table holds afterwards
// is noted in the running work's use (WorkTableUse.h).
//
// A name table's index of patent numbers is dropped before the rows go and
// made again after the new rows are in: SQLite then sorts the numbers once
// instead of placing each row's number in the index as it is written.
// ApplInfo's index stays and takes its entries as the rows go in (made
// first where a database of before lacks it). The table's insert and
// delete triggers are set aside the same way
// (WorkTableState.h): the record they would forget row by row is written
// anew at the end anyway. While a statement of the connection is still
// reading, SQLite drops nothing; the index and the triggers then stay and
// take the rows as they go and come. A trigger of the record found missing
// or on another table is made again first.
void rebuild(const char* table, std::int32_t subjectId, const std::function<void(velt::db::Connection&)>& fill) {
    velt::db::Connection& conn = sharedConn().conn();
    const std::optional<WorkTableBuild> held = heldWorkTable(conn, table);
    if (held && held->subjectId == subjectId) {
        noteWorkTableBuild(table, *held);
        tableLeft(table, subjectId);
        return;
    }
    const bool reading = conn.statementsRunning();
    const PatentIndex* index = reading ? nullptr : patentIndexOf(table);
    const auto makeIndex = [&] {
        conn.execute(std::string("CREATE INDEX IF NOT EXISTS main.") + index->name + " ON " + table + " (" +
                     index->columns + ")");
    };
    WorkScope scope(conn);
    ensureWorkTableTracking(conn);
    const TriggersAside aside = reading ? TriggersAside{} : setTriggersAside(conn, table);
    if (index && index->madeAfterTheRows) conn.execute(std::string("DROP INDEX IF EXISTS main.") + index->name);
    conn.execute(std::string("DELETE FROM main.") + table);
    if (index && !index->madeAfterTheRows) makeIndex();
    fill(conn);
    if (index && index->madeAfterTheRows) makeIndex();
    restoreTriggers(conn, table, aside);
    recordWorkTable(conn, table, subjectId);
    const std::optional<WorkTableBuild> built = lastWorkTableBuild(conn, table);
    scope.commit();
    if (built) noteWorkTableBuild(table, *built);
    tableLeft(table, subjectId);
}

void runWholeRowBuilder(const char* table, const std::string& columns, const std::string& values,
                        std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    rebuild(table, subjectId, [&](velt::db::Connection& conn) {
        for (int i = 0; i < steps; ++i) progress.step();
        conn.execute(std::string("INSERT INTO main.") + table + " (" + columns + ") SELECT " + values +
                         " FROM ApplMain WHERE rowid IN (" + kSubjectRowIds + ")",
                     {subjectId});
    });
}

// The list tables take their progress steps as the rows go in: one at the
// start, then one before each row b, 2b, ... (s-1)b of the subject that
// exists, b being the rows per step rounded half to even (so 3 rows in 8
// steps take only the first). The rows between two steps go in as one
// statement over that stretch of the subject's rows.
void runListBuilder(const ListTable& t, std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    rebuild(t.table, subjectId, [&](velt::db::Connection& conn) {
        const std::string target = std::string("main.") + t.table;
        const std::string subjectRows = std::string("m.rowid IN (") + kSubjectRowIds + ")";
        if (steps < 1) {
            conn.execute(listInsert(t, target, "ApplMain", subjectRows, ""), {subjectId});
            return;
        }
        progress.step();
        const std::int64_t rows =
            conn.scalar("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {subjectId}).toInt64();
        const auto stride = static_cast<std::int64_t>(roundHalfEven(static_cast<double>(rows) / steps));
        if (stride <= 0) {
            conn.execute(listInsert(t, target, "ApplMain", subjectRows, ""), {subjectId});
            return;
        }
        // Rows count from 1: the step before row i comes when rows 1 .. i-1
        // are in. Each stretch is the subject's rows by rowid, from an offset.
        const std::string stretch =
            listInsert(t, target, "ApplMain",
                       std::string("m.rowid IN (") + kSubjectRowIds + " ORDER BY rowid LIMIT ? OFFSET ?)", "");
        std::int64_t done = 0;
        for (std::int64_t j = 1; j < steps && stride * j <= rows; ++j) {
            const std::int64_t before = stride * j - 1;
            if (before > done) conn.execute(stretch, {subjectId, before - done, done});
            done = std::max(done, before);
            progress.step();
        }
        conn.execute(stretch, {subjectId, std::int64_t{-1}, done});
    });
}

bool isPlainName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

ProgressSink& sharedProgress() {
    thread_local SharedProgressBar bar;
    return bar;
}

void BuildSubjectAppl(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    runWholeRowBuilder("SubjectAppl",
                       "root_id, subject_id, appl_num, code_value, code_importance, code_subject, code_tech, "
                       "review_comment, rv1, filter_flag",
                       "root_id, subject_id, appl_num, code_value, code_importance, code_subject, code_tech, "
                       "review_comment, rv1, filter_flag",
                       subjectId, steps, progress);
}

void BuildApplInfo(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    runWholeRowBuilder(
        "ApplInfo",
        "appl_num, appl_country, appl_yr, appl_date, patent_class, title, public_num, public_country, public_yr, "
        "public_date, anno_num, anno_country, anno_yr, anno_date, reg_num, reg_country, reg_yr, reg_date, abstract, "
        "claim_scope, url, keyword, valid_thru, drawing_file",
        "appl_num, appl_country, substr(appl_date, 1, 4), appl_date, patent_class, title, public_num, "
        "public_country, substr(public_date, 1, 4), public_date, anno_num, anno_country, substr(anno_date, 1, 4), "
        "anno_date, reg_num, reg_country, substr(reg_date, 1, 4), reg_date, abstract, claim_scope, url, keyword, "
        "valid_thru, drawing_file",
        subjectId, steps, progress);
}

void BuildApplPriority(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    runListBuilder(kPriority, subjectId, steps, progress);
}

void fillPriorityClaims(velt::db::Connection& conn, const std::string& target, PriorityRows rows,
                        std::int32_t subjectId) {
    // The source is one of two fixed names; ApplMainTemp holds a few rows of
    // one subject and has no index on subject_id.
    if (rows == PriorityRows::Stored)
        conn.execute(listInsert(kPriority, target, "ApplMain", std::string("m.rowid IN (") + kSubjectRowIds + ")", ""),
                     {subjectId});
    else
        conn.execute(listInsert(kPriority, target, "ApplMainTemp", "m.subject_id = ?", " ORDER BY m.rowid, s.pos"),
                     {subjectId});
}

void BuildApplAssignee(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    runListBuilder(kAssignee, subjectId, steps, progress);
}

void BuildApplInventor(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    runListBuilder(kInventor, subjectId, steps, progress);
}

void BuildApplIpc(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    runListBuilder(kIpc, subjectId, steps, progress);
}

void BuildApplUscode(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    runListBuilder(kUscode, subjectId, steps, progress);
}

void BuildApplFamily(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    runListBuilder(kFamily, subjectId, steps, progress);
}

void BuildApplCitation(std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    runListBuilder(kCitation, subjectId, steps, progress);
}

void setWorkTableLeftObserver(WorkTableLeftObserver observer) {
    leftObserver() = std::move(observer);
}

void BuildWorkTable(const std::string& table, std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    using Builder = void (*)(std::int32_t, std::int16_t, ProgressSink&);
    static const std::pair<const char*, Builder> kBuilders[] = {
        {"SubjectAppl", BuildSubjectAppl},   {"ApplInfo", BuildApplInfo},     {"ApplPriority", BuildApplPriority},
        {"ApplAssignee", BuildApplAssignee}, {"ApplInventor", BuildApplInventor}, {"ApplIpc", BuildApplIpc},
        {"ApplUscode", BuildApplUscode},     {"ApplFamily", BuildApplFamily}, {"ApplCitation", BuildApplCitation},
    };
    for (const auto& [name, build] : kBuilders) {
        if (table == name) {
            build(subjectId, steps, progress);
            return;
        }
    }
    throw velt::db::DbError("not a working table: " + table);
}

std::int64_t CountTableRows(std::string_view tableName) {
    if (!isPlainName(tableName)) throw velt::db::DbError("not a table name: " + std::string(tableName));
    velt::db::Recordset& rs = sharedRs();
    gstrSQL = "SELECT count(*) FROM " + std::string(tableName);
    sharedConn().openRecordset(rs, gstrSQL);
    const std::int64_t count = rs.field(0).toInt64();
    rs.close();
    return count;
}

std::vector<TableDef> workTableDefinitions() {
    auto I = [](const char* n) { return TableColumn{n, Kind::Integer}; };
    auto T = [](const char* n) { return TableColumn{n, Kind::Text}; };
    auto L = [](const char* n) { return TableColumn{n, Kind::LongText}; };
    return {
        {"SubjectAppl",
         {I("root_id"), I("subject_id"), T("appl_num"), T("code_value"), T("code_importance"), T("code_subject"),
          T("code_tech"), L("review_comment"), T("rv1"), I("filter_flag")}},
        {"ApplInfo",
         {T("appl_num"),   T("appl_country"),   T("appl_yr"),   T("appl_date"),   T("patent_class"), L("title"),
          T("public_num"), T("public_country"), T("public_yr"), T("public_date"), T("anno_num"),     T("anno_country"),
          T("anno_yr"),    T("anno_date"),      T("reg_num"),   T("reg_country"), T("reg_yr"),       T("reg_date"),
          L("abstract"),   L("claim_scope"),    T("url"),       L("keyword"),     T("valid_thru"),   T("drawing_file")},
         {{patentIndexOf("ApplInfo")->name, indexColumns(*patentIndexOf("ApplInfo"))}}},
        {"ApplPriority",
         {T("appl_num"), T("priority_num"), T("priority_country"), T("priority_yr"), T("priority_date")}},
        {"ApplAssignee",
         {T("appl_num"), T("assignee"), T("assignee_country")},
         {{patentIndexOf("ApplAssignee")->name, indexColumns(*patentIndexOf("ApplAssignee"))}}},
        {"ApplInventor",
         {T("appl_num"), T("Inventor"), T("Inventor_country")},
         {{patentIndexOf("ApplInventor")->name, indexColumns(*patentIndexOf("ApplInventor"))}}},
        {"ApplIpc", {T("appl_num"), T("ipc")}},
        {"ApplUscode", {T("appl_num"), T("uscode")}},
        {"ApplFamily", {T("appl_num"), T("family_num")}},
        {"ApplCitation", {T("appl_num"), T("citation_num"), T("citation_type")}},
    };
}

}  // namespace velt::mgr::charts
