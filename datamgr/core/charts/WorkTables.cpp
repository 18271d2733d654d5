#include "datamgr/core/charts/WorkTables.h"

#include "datamgr/core/charts/WorkTableState.h"
#include "datamgr/core/charts/WorkTableUse.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/TextHelpers.h"
#include "platform/db/DbError.h"
#include "platform/db/ListItems.h"

#include <algorithm>
#include <functional>
#include <map>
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

// The rows' layout. Each row of a working table gets a rowid made from its
// patent's rowid in ApplMain: the patent's own rowid in the tables of a row
// per patent, the patent's rowid times kListRowidStep plus the item's
// position in its list in the list tables. A whole rebuild writes the rows
// in that order (the subject's patents by rowid, a patent's items in their
// list's order), as it always did; so a refresh that replaces one patent's
// rows puts them exactly where a whole rebuild puts them, with the rowids
// it gives them, and every reading of the table in rowid order, or through
// an index (whose entries end in the rowid), sees the rows of a whole
// rebuild in the order of a whole rebuild.
constexpr std::int64_t kListRowidStep = 128;
static_assert(velt::db::kMaxListItems < kListRowidStep, "a list's positions must fit between two patents");
// The patents' rowids whose list rows fit the 64 bits of a rowid. A subject
// with a patent outside (only a rowid written on purpose can be) is rebuilt
// with its rows numbered one after the other, and never refreshed.
constexpr std::int64_t kLaidOutRowidBound = std::int64_t{1} << 55;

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

// The index that keeps a working table's rowids through a compaction. The
// rows' layout lives in their rowids, and SQLite's VACUUM (the search
// agent compacts the file as it ends) numbers the rows of a table without
// any index 1, 2, 3 ... anew, where it copies the rows of a table with an
// index as they are: the base's rowids would no longer be the table's,
// and the table would be rebuilt whole at its next use. A partial index of
// no row does it: it holds nothing, costs next to nothing to keep as rows
// are written, and no query can use it. Every working table has one,
// those with an index of their own too (a name table's index of patent
// numbers is dropped for a while by its whole rebuild).
std::string keptRowidsIndexName(std::string_view table) {
    return "ix_" + std::string(table) + "_rowids_kept";
}
constexpr const char* kKeptRowidsCondition = "0";

std::string keptRowidsIndex(std::string_view table) {
    return "CREATE INDEX IF NOT EXISTS main." + keptRowidsIndexName(table) + " ON " + std::string(table) +
           " (appl_num) WHERE " + kKeptRowidsCondition;
}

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
// the rows and, within a row, of the list; `laidOut`, each with the rowid
// of the rows' layout (above).
std::string listInsert(const ListTable& t, const std::string& target, const std::string& source,
                       const std::string& rows, const std::string& order, bool laidOut = false) {
    std::string sql = "INSERT INTO " + target + " (" + (laidOut ? "rowid, " : "");
    for (std::size_t i = 0; i < t.columns.size(); ++i) sql += (i > 0 ? ", " : "") + t.columns[i];
    sql += std::string(") SELECT ") + (laidOut ? "m.rowid * " + std::to_string(kListRowidStep) + " + s.pos, " : "") +
           listValues(t) + " FROM " + source + " m, list_items(m." + t.firstList + ", '|'";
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

std::map<std::string, WorkTableUpdate>& lastUpdates() {
    thread_local std::map<std::string, WorkTableUpdate> updates;
    return updates;
}

// How a table's rows are written: all of the subject's, or those of the
// patents noted since the table's build (WorkTableState.h).
struct TableRows {
    // Writes every row of the subject into the emptied table, laid out by
    // the patents' rowids (above) or, `laidOut` false, numbered one after
    // the other.
    std::function<void(velt::db::Connection&, bool laidOut)> fill;
    // Whether the subject's rows, and those of the patents noted, can be
    // laid out; nothing for a table of a row per patent, whose rowids are
    // the patents' own.
    std::function<bool(velt::db::Connection&)> fits;
    std::function<bool(velt::db::Connection&)> changedFit;
    // The statements of a refresh: the noted patents' rows removed (the
    // table's name the parameter), then written again for those of them
    // in the subject (the table's name and the subject).
    std::string removeChanged;
    std::string insertChanged;
};

// Brings the table's rows up to those of the subject, unless it holds them
// already (WorkTableState.h). When it held the subject's rows of a build
// of its own and only patents of the subject were written since (their
// rowids noted), the rows of those patents are replaced alone: removed and
// written again where a whole rebuild writes them (the rows' layout,
// above). Otherwise the old rows are deleted and `fill` writes the
// subject's. Either way in one unit of work with the record and the base,
// so a failure leaves the table and its record as they were. The
// statements run inside SQLite; no row of the subject passes through this
// code. The build the table holds afterwards is noted in the running
// work's use (WorkTableUse.h).
//
// Steps: a refresh takes one at the start and the rest once the old rows
// are out; a whole rebuild takes them as `fill` does.
//
// In a whole rebuild a name table's index of patent numbers is dropped
// before the rows go and made again after the new rows are in: SQLite then
// sorts the numbers once instead of placing each row's number in the index
// as it is written. ApplInfo's index stays and takes its entries as the
// rows go in (made first where a database of before lacks it). The table's
// insert and delete triggers are set aside the same way
// (WorkTableState.h): the record they would forget row by row is written
// anew at the end anyway. While a statement of the connection is still
// reading, SQLite drops nothing; the index and the triggers then stay and
// take the rows as they go and come. A trigger of the record found missing
// or on another table is made again first. A refresh keeps the indexes and
// the triggers: it writes a few rows.
void rebuild(const char* table, std::int32_t subjectId, std::int16_t steps, ProgressSink& progress,
             const TableRows& rows) {
    velt::db::Connection& conn = sharedConn().conn();
    const std::optional<WorkTableBuild> held = heldWorkTable(conn, table);
    if (held && held->subjectId == subjectId) {
        lastUpdates()[table] = WorkTableUpdate{WorkTableUpdate::Way::Held, 0, {}};
        noteWorkTableBuild(table, *held);
        tableLeft(table, subjectId);
        return;
    }
    WorkScope scope(conn);
    ensureWorkTableTracking(conn);
    WorkTableRefresh refresh = workTableRefresh(conn, table, subjectId);
    if (refresh.possible && rows.changedFit && !rows.changedFit(conn)) {
        refresh.possible = false;
        refresh.reason = "a patent written with a rowid beyond the rows' layout";
    }
    WorkTableUpdate update;
    const bool reading = conn.statementsRunning();
    if (refresh.possible) {
        const velt::db::Params changed{std::string(table)};
        if (steps > 0) progress.step();
        // A table of a database of before gets its index here once (one
        // read of its rows).
        if (!reading) conn.execute(keptRowidsIndex(table));
        conn.execute(rows.removeChanged, changed);
        for (int i = 1; i < steps; ++i) progress.step();
        conn.execute(rows.insertChanged, {std::string(table), subjectId});
        recordWorkTable(conn, table, subjectId);
        recordWorkTableBase(conn, table, subjectId, refresh.changeLimit, refresh.rows);
        update = WorkTableUpdate{WorkTableUpdate::Way::Refreshed, refresh.patents, {}};
    } else {
        const PatentIndex* index = reading ? nullptr : patentIndexOf(table);
        const auto makeIndex = [&] {
            conn.execute(std::string("CREATE INDEX IF NOT EXISTS main.") + index->name + " ON " + table + " (" +
                         index->columns + ")");
        };
        const bool laidOut = !rows.fits || rows.fits(conn);
        const TriggersAside aside = reading ? TriggersAside{} : setTriggersAside(conn, table);
        if (index && index->madeAfterTheRows) conn.execute(std::string("DROP INDEX IF EXISTS main.") + index->name);
        conn.execute(std::string("DELETE FROM main.") + table);
        if (!reading) conn.execute(keptRowidsIndex(table));
        if (index && !index->madeAfterTheRows) makeIndex();
        rows.fill(conn, laidOut);
        if (index && index->madeAfterTheRows) makeIndex();
        restoreTriggers(conn, table, aside);
        recordWorkTable(conn, table, subjectId);
        if (laidOut) {
            const SubjectRows patents = subjectRows(conn, subjectId);
            recordWorkTableBase(conn, table, subjectId, workTableChangeLimit(patents.patents), patents);
        } else {
            forgetWorkTableBase(conn, table);
        }
        update = WorkTableUpdate{WorkTableUpdate::Way::Rebuilt, 0,
                                 laidOut ? refresh.reason : "a patent's rowid beyond the rows' layout"};
    }
    const std::optional<WorkTableBuild> built = lastWorkTableBuild(conn, table);
    scope.commit();
    lastUpdates()[table] = update;
    if (built) noteWorkTableBuild(table, *built);
    tableLeft(table, subjectId);
}

void runWholeRowBuilder(const char* table, const std::string& columns, const std::string& values,
                        std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    // A row per patent, under the patent's own rowid.
    const std::string insert = std::string("INSERT INTO main.") + table + " (rowid, " + columns + ") SELECT rowid, " +
                               values + " FROM ApplMain WHERE rowid IN (";
    TableRows rows;
    rows.fill = [&](velt::db::Connection& conn, bool) {
        for (int i = 0; i < steps; ++i) progress.step();
        conn.execute(insert + kSubjectRowIds + ")", {subjectId});
    };
    rows.removeChanged = std::string("DELETE FROM main.") + table + " WHERE rowid IN (" + changedPatentsStatement() + ")";
    // The unary + keeps SQLite from reading the subject's whole index for
    // the few rowids noted.
    rows.insertChanged = insert + changedPatentsStatement() + ") AND +subject_id = ?";
    rebuild(table, subjectId, steps, progress, rows);
}

bool rowidsFit(velt::db::Connection& conn, const std::string& sql, const velt::db::Params& params) {
    velt::db::Params bounded = params;
    bounded.emplace_back(-kLaidOutRowidBound);
    bounded.emplace_back(kLaidOutRowidBound);
    return conn.scalar(sql, bounded).toInt64() == 0;
}

// The list tables take their progress steps as the rows go in: one at the
// start, then one before each row b, 2b, ... (s-1)b of the subject that
// exists, b being the rows per step rounded half to even (so 3 rows in 8
// steps take only the first). The rows between two steps go in as one
// statement over that stretch of the subject's rows.
void runListBuilder(const ListTable& t, std::int32_t subjectId, std::int16_t steps, ProgressSink& progress) {
    const std::string target = std::string("main.") + t.table;
    const std::string step = std::to_string(kListRowidStep);
    TableRows rows;
    rows.fill = [&](velt::db::Connection& conn, bool laidOut) {
        const std::string subjectRows = std::string("m.rowid IN (") + kSubjectRowIds + ")";
        if (steps < 1) {
            conn.execute(listInsert(t, target, "ApplMain", subjectRows, "", laidOut), {subjectId});
            return;
        }
        progress.step();
        const std::int64_t count =
            conn.scalar("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {subjectId}).toInt64();
        const auto stride = static_cast<std::int64_t>(roundHalfEven(static_cast<double>(count) / steps));
        if (stride <= 0) {
            conn.execute(listInsert(t, target, "ApplMain", subjectRows, "", laidOut), {subjectId});
            return;
        }
        // Rows count from 1: the step before row i comes when rows 1 .. i-1
        // are in. Each stretch is the subject's rows by rowid, from an offset.
        const std::string stretch =
            listInsert(t, target, "ApplMain",
                       std::string("m.rowid IN (") + kSubjectRowIds + " ORDER BY rowid LIMIT ? OFFSET ?)", "", laidOut);
        std::int64_t done = 0;
        for (std::int64_t j = 1; j < steps && stride * j <= count; ++j) {
            const std::int64_t before = stride * j - 1;
            if (before > done) conn.execute(stretch, {subjectId, before - done, done});
            done = std::max(done, before);
            progress.step();
        }
        conn.execute(stretch, {subjectId, std::int64_t{-1}, done});
    };
    // Any patent of the file within the bounds: two searches of the rowids.
    rows.fits = [](velt::db::Connection& conn) {
        return rowidsFit(conn,
                         "SELECT coalesce((SELECT min(rowid) FROM ApplMain) < ?1 OR (SELECT max(rowid) FROM ApplMain) "
                         ">= ?2, 0)",
                         {});
    };
    rows.changedFit = [&](velt::db::Connection& conn) {
        return rowidsFit(conn,
                         "SELECT count(*) FROM (" + changedPatentsStatement() + ") WHERE patent < ? OR patent >= ?",
                         {std::string(t.table)});
    };
    // The rows of a noted patent lie between its rowid times the step and
    // the next patent's.
    rows.removeChanged = "DELETE FROM " + target + " WHERE rowid IN (SELECT w.rowid FROM (" +
                         changedPatentsStatement() + ") c, " + target + " w WHERE w.rowid >= c.patent * " + step +
                         " AND w.rowid < (c.patent + 1) * " + step + ")";
    rows.insertChanged = listInsert(t, target, "ApplMain",
                                    std::string("m.rowid IN (") + changedPatentsStatement() + ") AND +m.subject_id = ?",
                                    "", true);
    rebuild(t.table, subjectId, steps, progress, rows);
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

std::optional<WorkTableUpdate> lastWorkTableUpdate(const std::string& table) {
    const auto found = lastUpdates().find(table);
    if (found == lastUpdates().end()) return std::nullopt;
    return found->second;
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
    std::vector<TableDef> tables = {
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
    for (TableDef& table : tables)
        table.indexes.push_back({keptRowidsIndexName(table.name), {"appl_num"}, false, kKeptRowidsCondition});
    return tables;
}

}  // namespace velt::mgr::charts
