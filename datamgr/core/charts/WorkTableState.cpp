#include "datamgr/core/charts/WorkTableState.h"

#include "datamgr/core/db/WorkScope.h"
#include "platform/db/DbError.h"
#include "platform/db/IdentitySum.h"
#include "platform/db/Recordset.h"

#include <algorithm>
#include <array>
#include <map>

namespace velt::mgr::charts {

using velt::db::Params;
using velt::db::Variant;

namespace {

constexpr const char* kStateTable = "WorkTableState";
constexpr const char* kBuildsTable = "WorkTableBuilds";
constexpr const char* kBaseTable = "WorkTableBase";
constexpr const char* kChangesTable = "WorkTableChanges";

// The rows' layout a base was recorded for (WorkTables.h: each row's rowid
// made from its patent's rowid); a base of another layout is never
// refreshed from.
constexpr std::int64_t kLayout = 1;

// How many notes a table's base takes before its subject counts as changed
// wholesale: a share of the subject's patents when the base was recorded,
// but never fewer than a floor, below which replacing the patents' rows
// costs next to nothing whatever the subject's size.
constexpr std::int64_t kChangeShareDivisor = 10;
constexpr std::int64_t kChangeFloor = 64;

constexpr std::array<const char*, 9> kWorkTables = {"SubjectAppl",  "ApplInfo",     "ApplPriority",
                                                    "ApplAssignee", "ApplInventor", "ApplIpc",
                                                    "ApplUscode",   "ApplFamily",   "ApplCitation"};

// The columns of ApplMain each working table is built from, beside the
// patent's subject (which rows) and number (every table has it). Updates of
// the others (the citations by kind, FI codes, where a patent came from,
// its state and sequence) change no working table, and an update of one
// table's columns leaves the other tables as they were: an analyst's
// filter writes only the marks, which SubjectAppl alone holds, and must
// not cost the rebuild of ApplInfo with every abstract and claim.
//
// SubjectAppl alone goes with an update of any of these columns: whoever
// keeps what it derived from a subject's patents judges them unchanged by
// SubjectAppl's build (KeptReads.h, subjectPatentsState), so its record
// must go whenever any working table's would.
struct TableColumns {
    const char* table;
    const char* columns;
};
constexpr TableColumns kTableColumns[] = {
    {"ApplInfo",
     "appl_country, appl_date, patent_class, title, public_num, public_country, public_date, anno_num, "
     "anno_country, anno_date, reg_num, reg_country, reg_date, abstract, claim_scope, url, keyword, valid_thru, "
     "drawing_file"},
    {"ApplPriority", "priority_nums, priority_dates"},
    {"ApplAssignee", "assignees, assignees_country"},
    {"ApplInventor", "inventors, inventors_country"},
    {"ApplIpc", "ipc"},
    {"ApplUscode", "uscodes"},
    {"ApplFamily", "families"},
    {"ApplCitation", "citations"},
    {"SubjectAppl", "root_id, code_value, code_importance, code_subject, code_tech, review_comment, rv1, filter_flag"},
};

// Every column some working table is built from: SubjectAppl's watch.
std::string allSourceColumns() {
    std::string all = "subject_id, appl_num";
    for (const TableColumns& t : kTableColumns) all += std::string(", ") + t.columns;
    return all;
}

std::string sourceColumnsOf(const std::string& table) {
    if (table == "SubjectAppl") return allSourceColumns();
    for (const TableColumns& t : kTableColumns)
        if (table == t.table) return std::string("subject_id, appl_num, ") + t.columns;
    throw velt::db::DbError("not a working table: " + table);
}

const std::string kApplMainInsert = "WorkTableState_ApplMain_insert";
const std::string kApplMainDelete = "WorkTableState_ApplMain_delete";
// The update trigger of before, which forgot every table of the subject
// whatever column was written; a database that has it gets the triggers
// per table in its place.
const std::string kApplMainUpdateOfEveryTable = "WorkTableState_ApplMain_update";
const std::string kApplMainReplace = "WorkTableState_ApplMain_replace";
const std::string kApplMainRenumber = "WorkTableState_ApplMain_renumber";

std::string insertTrigger(const std::string& table) {
    return "WorkTableState_" + table + "_insert";
}
std::string updateTrigger(const std::string& table) {
    return "WorkTableState_" + table + "_update";
}
std::string deleteTrigger(const std::string& table) {
    return "WorkTableState_" + table + "_delete";
}
std::string applMainUpdateTrigger(const std::string& table) {
    return "WorkTableState_ApplMain_update_" + table;
}

bool isWorkTable(const std::string& table) {
    return std::find(kWorkTables.begin(), kWorkTables.end(), table) != kWorkTables.end();
}

// A trigger of the record: its name, the table it must be on and the
// statement that makes it.
struct Trigger {
    std::string name;
    std::string table;
    std::string sql;
};

// The statements of a trigger that note the patent of rowid `patent` as
// changed for every table whose base `which` selects (WorkTableBase, alias
// b): the count of the base's notes goes up, and the note is written while
// the count stays within the base's limit. Past it the base takes no more
// notes: its subject changed wholesale, and the next build of the table is
// a whole one. `inBase` says whether the patent was one of the base's
// subject before this write; only a patent's first note is kept, so a note
// says where the patent stood when the base was written.
//
// A patent noted already is passed over by the statement's own condition:
// SQLite lets the clause of the statement that fired the trigger (UPDATE OR
// ABORT, INSERT OR ROLLBACK, an upsert) stand in for the trigger's own, and
// another program's write would then fail on the notes' unique key. The
// trigger's own clause stays IGNORE all the same, for the writes that name
// none (ours): a trigger statement that may fail on a key makes SQLite keep
// a statement journal for every write that fires it, a copy of each page
// the write changes, which cost every row written into ApplMain about a
// third more.
//
// `number` is the patent's application number before this write (NULL for
// a patent new to the table): with the rowid it is the patent's identity in
// the base (workTableRefresh), which takes the noted patents out of the
// base's sum of identities.
std::string noteChange(const std::string& which, const std::string& patent, const std::string& inBase,
                       const std::string& number) {
    return std::string(" UPDATE ") + kBaseTable + " SET changes = changes + 1 WHERE " + which +
           " AND changes <= change_limit; INSERT OR IGNORE INTO " + kChangesTable +
           " (table_name, patent, in_base, appl_num) SELECT b.table_name, " + patent + ", " + inBase + ", " + number +
           " FROM " + kBaseTable +
           " b WHERE " + which + " AND b.changes <= b.change_limit AND NOT EXISTS (SELECT 1 FROM " + kChangesTable +
           " n WHERE n.table_name = b.table_name AND n.patent = " + patent + ");";
}

// The triggers on ApplMain. An insert, a delete, a REPLACE and a new rowid
// forget every table of the subject; an update forgets the tables built
// from a column it writes (kTableColumns), for both the old and the new
// subject of the patent. The row a REPLACE takes out (an INSERT OR REPLACE
// or UPDATE OR REPLACE meeting a row of the same rowid, the only unique key
// of ApplMain) fires no delete trigger unless the writer turned recursive
// triggers on: the triggers that run before the write forget the subject
// of that row while it is still there. A changed rowid changes the order
// the builders write the rows in.
//
// Each trigger that forgets a record because a patent was written also
// notes that patent for the tables whose base is its subject (noteChange),
// so that those tables can be brought up to date by replacing that
// patent's rows alone. A new rowid takes the bases of its subjects away
// instead: the rows of a table are laid out by their patents' rowids.
std::vector<Trigger> applMainTriggers() {
    const std::string forget = std::string("DELETE FROM ") + kStateTable + " WHERE subject_id ";
    const std::string ownerOfNewRowid = "(SELECT subject_id FROM ApplMain WHERE rowid = NEW.rowid)";
    const std::string renumbered = "IN (OLD.subject_id, NEW.subject_id, " + ownerOfNewRowid + ")";
    std::vector<Trigger> triggers = {
        {kApplMainInsert, "ApplMain",
         "CREATE TRIGGER IF NOT EXISTS " + kApplMainInsert + " AFTER INSERT ON ApplMain BEGIN " + forget +
             "= NEW.subject_id;" + noteChange("subject_id = NEW.subject_id", "NEW.rowid", "0", "NULL") + " END"},
        {kApplMainDelete, "ApplMain",
         "CREATE TRIGGER IF NOT EXISTS " + kApplMainDelete + " AFTER DELETE ON ApplMain BEGIN " + forget +
             "= OLD.subject_id;" + noteChange("subject_id = OLD.subject_id", "OLD.rowid", "1", "OLD.appl_num") +
             " END"},
        // Only an insert meeting a row of its rowid has anything to forget
        // or note: the others (a new rowid, as every insert of ours) skip
        // the trigger's statements at the cost of one lookup.
        {kApplMainReplace, "ApplMain",
         "CREATE TRIGGER IF NOT EXISTS " + kApplMainReplace +
             " BEFORE INSERT ON ApplMain WHEN EXISTS (SELECT 1 FROM ApplMain WHERE rowid = NEW.rowid) BEGIN " +
             forget + "= " + ownerOfNewRowid + ";" +
             noteChange("subject_id = " + ownerOfNewRowid, "NEW.rowid", "1",
                        "(SELECT appl_num FROM ApplMain WHERE rowid = NEW.rowid)") +
             " END"},
        {kApplMainRenumber, "ApplMain",
         "CREATE TRIGGER IF NOT EXISTS " + kApplMainRenumber + " BEFORE UPDATE OF rowid, oid, _rowid_ ON ApplMain " +
             "BEGIN " + forget + renumbered + "; DELETE FROM " + kBaseTable + " WHERE subject_id " + renumbered +
             "; END"},
    };
    for (const char* table : kWorkTables) {
        const std::string name = applMainUpdateTrigger(table);
        const std::string which =
            std::string("table_name = '") + table + "' AND subject_id IN (OLD.subject_id, NEW.subject_id)";
        triggers.push_back({name, "ApplMain",
                            "CREATE TRIGGER IF NOT EXISTS " + name + " AFTER UPDATE OF " + sourceColumnsOf(table) +
                                " ON ApplMain BEGIN DELETE FROM " + kStateTable + " WHERE " + which + ";" +
                                noteChange(which, "NEW.rowid", "b.subject_id IS OLD.subject_id", "OLD.appl_num") +
                                " END"});
    }
    return triggers;
}

// A trigger of before that forgets more than its successors: left in
// place it would spare no rebuild.
bool obsoleteTriggerLeft(velt::db::Connection& conn) {
    return conn.scalar("SELECT count(*) FROM main.sqlite_master WHERE type = 'trigger' AND name = ? COLLATE NOCASE",
                       {kApplMainUpdateOfEveryTable})
               .toInt64() > 0;
}

// The triggers that make any row written into WorkTableState the table's
// last build: a builder of an older build of these programs records its
// rebuild there alone, and WorkTableBuilds must move with it all the same,
// or a work relying on the table (WorkTableUse.h) would go on from rows
// another program rebuilt for its own subject. A record without a stamp
// (a builder from before builds were stamped) still counts as a build of
// its own.
const std::string kBuildsOnInsert = "WorkTableBuilds_WorkTableState_insert";
const std::string kBuildsOnUpdate = "WorkTableBuilds_WorkTableState_update";

std::vector<Trigger> buildsTriggers() {
    const std::string move = std::string(" ON ") + kStateTable + " BEGIN INSERT OR REPLACE INTO " + kBuildsTable +
                             " (table_name, subject_id, stamp) VALUES (NEW.table_name, NEW.subject_id, "
                             "coalesce(NEW.stamp, random())); END";
    return {
        {kBuildsOnInsert, kStateTable, "CREATE TRIGGER IF NOT EXISTS " + kBuildsOnInsert + " AFTER INSERT" + move},
        {kBuildsOnUpdate, kStateTable, "CREATE TRIGGER IF NOT EXISTS " + kBuildsOnUpdate + " AFTER UPDATE" + move},
    };
}

bool isBuildsTrigger(const Trigger& t) {
    return t.name == kBuildsOnInsert || t.name == kBuildsOnUpdate;
}

// The triggers that take a table's base away when any of its notes is
// deleted or changed by anything but the refresh or rebuild that writes the
// base anew right after: a note gone is a change forgotten.
const std::string kBaseOnNoteDelete = "WorkTableBase_WorkTableChanges_delete";
const std::string kBaseOnNoteUpdate = "WorkTableBase_WorkTableChanges_update";

std::vector<Trigger> notesTriggers() {
    const std::string forget = std::string(" ON ") + kChangesTable + " BEGIN DELETE FROM " + kBaseTable +
                               " WHERE table_name = OLD.table_name; END";
    return {
        {kBaseOnNoteDelete, kChangesTable, "CREATE TRIGGER IF NOT EXISTS " + kBaseOnNoteDelete + " AFTER DELETE" + forget},
        {kBaseOnNoteUpdate, kChangesTable, "CREATE TRIGGER IF NOT EXISTS " + kBaseOnNoteUpdate + " AFTER UPDATE" + forget},
    };
}

// The triggers on a working table: any row inserted, changed or deleted
// forgets the table's record and its base: the table no longer holds what
// its builder left, so neither it nor the rows of the patents noted since
// tell what it holds.
std::vector<Trigger> tableTriggers(const std::string& table) {
    const std::string forget = std::string(" BEGIN DELETE FROM ") + kStateTable + " WHERE table_name = '" + table +
                               "'; DELETE FROM " + kBaseTable + " WHERE table_name = '" + table + "'; END";
    return {
        {insertTrigger(table), table,
         "CREATE TRIGGER IF NOT EXISTS " + insertTrigger(table) + " AFTER INSERT ON " + table + forget},
        {updateTrigger(table), table,
         "CREATE TRIGGER IF NOT EXISTS " + updateTrigger(table) + " AFTER UPDATE ON " + table + forget},
        {deleteTrigger(table), table,
         "CREATE TRIGGER IF NOT EXISTS " + deleteTrigger(table) + " AFTER DELETE ON " + table + forget},
    };
}

std::int64_t countSchemaObjects(velt::db::Connection& conn, const std::string& type,
                                const std::vector<std::string>& names) {
    if (names.empty()) return 0;
    std::string sql = "SELECT count(*) FROM main.sqlite_master WHERE type = ? AND name COLLATE NOCASE IN (";
    Params params{type};
    for (std::size_t i = 0; i < names.size(); ++i) {
        sql += i > 0 ? ", ?" : "?";
        params.emplace_back(names[i]);
    }
    return conn.scalar(sql + ")", params).toInt64();
}

// How many of the triggers exist under their names on the tables they must
// be on. A table renamed aside takes its triggers along: its new namesake
// has none, though the names are still there.
std::int64_t countTriggersInPlace(velt::db::Connection& conn, const std::vector<Trigger>& triggers) {
    if (triggers.empty()) return 0;
    std::string sql = "SELECT count(*) FROM main.sqlite_master WHERE type = 'trigger' AND (";
    Params params;
    for (std::size_t i = 0; i < triggers.size(); ++i) {
        sql += i > 0 ? " OR " : "";
        sql += "(name = ? COLLATE NOCASE AND tbl_name = ? COLLATE NOCASE)";
        params.emplace_back(triggers[i].name);
        params.emplace_back(triggers[i].table);
    }
    return conn.scalar(sql + ")", params).toInt64();
}

// The statement SQLite keeps for a trigger made by `sql`: the same text
// without its IF NOT EXISTS.
std::string storedSql(const std::string& sql) {
    const std::string made = "CREATE TRIGGER IF NOT EXISTS ";
    if (sql.rfind(made, 0) != 0) return sql;
    return "CREATE TRIGGER " + sql.substr(made.size());
}

// How many of the triggers exist on their tables exactly as this build
// makes them. A trigger made again by a program of an older build (which
// makes one it finds missing, and its builders' triggers around each
// rebuild) forgets records as this build's does but notes no change.
std::int64_t countTriggersAsMade(velt::db::Connection& conn, const std::vector<Trigger>& triggers) {
    if (triggers.empty()) return 0;
    std::string sql = "SELECT count(*) FROM main.sqlite_master WHERE type = 'trigger' AND (";
    Params params;
    for (std::size_t i = 0; i < triggers.size(); ++i) {
        sql += i > 0 ? " OR " : "";
        sql += "(name = ? COLLATE NOCASE AND tbl_name = ? COLLATE NOCASE AND sql = ?)";
        params.emplace_back(triggers[i].name);
        params.emplace_back(triggers[i].table);
        params.emplace_back(storedSql(triggers[i].sql));
    }
    return conn.scalar(sql + ")", params).toInt64();
}

bool tableExists(velt::db::Connection& conn, const std::string& table) {
    return countSchemaObjects(conn, "table", {table}) > 0;
}

bool hasColumn(velt::db::Connection& conn, const std::string& table, const std::string& column) {
    return conn.scalar(std::string("SELECT count(*) FROM pragma_table_info('") + table +
                           "', 'main') WHERE name = ? COLLATE NOCASE",
                       {column})
               .toInt64() > 0;
}

// The record of a database made before builds were stamped lacks the stamp.
bool hasStampColumn(velt::db::Connection& conn) {
    return hasColumn(conn, kStateTable, "stamp");
}

// The columns a base and its notes gained after they were first made: the
// base's count and sums of its subject's patents, the note's place of its
// patent and its number. A base written without them is never refreshed
// from. The sums of rowids (rowid_high, rowid_low) are left empty by this
// build, whose sum of identities binds every rowid to its patent and sees
// whatever they saw: a build before that reads a base of this one finds
// them empty and rebuilds whole.
struct AddedColumn {
    const char* table;
    const char* column;
};
constexpr AddedColumn kAddedColumns[] = {{kBaseTable, "patents"},   {kBaseTable, "rowid_high"},
                                         {kBaseTable, "rowid_low"},  {kBaseTable, "identity"},
                                         {kChangesTable, "in_base"}, {kChangesTable, "appl_num"}};

TableDef definitionOf(const std::string& table) {
    return table == kBaseTable ? workTableBaseDefinition() : workTableChangesDefinition();
}

// The column's declaration in its table's definition ("TEXT COLLATE
// NOCASE" for a note's number): an added column is declared as a new
// table's.
std::string declarationOf(const AddedColumn& added) {
    for (const TableColumn& c : definitionOf(added.table).columns)
        if (c.name == added.column) return velt::mgr::schema::columnDeclaration({c.name, c.kind});
    throw velt::db::DbError(std::string("no definition of ") + added.table + "." + added.column);
}

// Whether the table has the column with the type its definition declares
// (its affinity: an INTEGER column stores a number of digits as a number,
// which never matches the text a base was summed from).
bool hasColumnAsDefined(velt::db::Connection& conn, const AddedColumn& added) {
    const std::string declaration = declarationOf(added);
    const std::string type = declaration.substr(0, declaration.find(' '));
    return conn.scalar(std::string("SELECT count(*) FROM pragma_table_info('") + added.table +
                           "', 'main') WHERE name = ? COLLATE NOCASE AND upper(type) = ?",
                       {added.column, type})
               .toInt64() > 0;
}

bool addedColumnsAsDefined(velt::db::Connection& conn) {
    for (const AddedColumn& c : kAddedColumns)
        if (!hasColumnAsDefined(conn, c)) return false;
    return true;
}

// A table whose added column is there with another type than its
// definition's (an upgrade of before added the notes' number as INTEGER).
bool addedColumnOtherwise(velt::db::Connection& conn, const std::string& table) {
    for (const AddedColumn& c : kAddedColumns)
        if (c.table == table && hasColumn(conn, c.table, c.column) && !hasColumnAsDefined(conn, c)) return true;
    return false;
}

// Every trigger the record needs on the tables of the database.
std::vector<Trigger> expectedTriggers(velt::db::Connection& conn) {
    std::vector<Trigger> triggers = applMainTriggers();
    for (Trigger& t : buildsTriggers()) triggers.push_back(std::move(t));
    for (Trigger& t : notesTriggers()) triggers.push_back(std::move(t));
    for (const char* table : kWorkTables) {
        if (!tableExists(conn, table)) continue;
        for (Trigger& t : tableTriggers(table)) triggers.push_back(std::move(t));
    }
    return triggers;
}

}  // namespace

TableDef workTableStateDefinition() {
    using velt::mgr::schema::Kind;
    return {kStateTable,
            {{"table_name", Kind::Text},
             {"subject_id", Kind::Integer},
             {"top_rowid", Kind::Integer},
             {"stamp", Kind::Integer}},
            {{"ux_WorkTableState_table", {"table_name"}, true}}};
}

TableDef workTableBuildsDefinition() {
    using velt::mgr::schema::Kind;
    return {kBuildsTable,
            {{"table_name", Kind::Text}, {"subject_id", Kind::Integer}, {"stamp", Kind::Integer}},
            {{"ux_WorkTableBuilds_table", {"table_name"}, true}}};
}

TableDef workTableBaseDefinition() {
    using velt::mgr::schema::Kind;
    return {kBaseTable,
            {{"table_name", Kind::Text},
             {"subject_id", Kind::Integer},
             {"stamp", Kind::Integer},
             {"low_rowid", Kind::Integer},
             {"top_rowid", Kind::Integer},
             {"changes", Kind::Integer},
             {"change_limit", Kind::Integer},
             {"layout", Kind::Integer},
             {"patents", Kind::Integer},
             {"rowid_high", Kind::Integer},
             {"rowid_low", Kind::Integer},
             {"identity", Kind::Integer}},
            {{"ux_WorkTableBase_table", {"table_name"}, true}}};
}

TableDef workTableChangesDefinition() {
    using velt::mgr::schema::Kind;
    // A patent is noted once per table.
    return {kChangesTable,
            {{"table_name", Kind::Text},
             {"patent", Kind::Integer},
             {"in_base", Kind::Integer},
             {"appl_num", Kind::Text}},
            {{"ux_WorkTableChanges_table_patent", {"table_name", "patent"}, true}}};
}

namespace {

std::vector<std::string> trackingTableStatements() {
    std::vector<std::string> out = createStatements(workTableStateDefinition());
    for (std::string& sql : createStatements(workTableBuildsDefinition())) out.push_back(std::move(sql));
    for (std::string& sql : createStatements(workTableBaseDefinition())) out.push_back(std::move(sql));
    for (std::string& sql : createStatements(workTableChangesDefinition())) out.push_back(std::move(sql));
    return out;
}

}  // namespace

std::vector<std::string> workTableTrackingStatements() {
    std::vector<std::string> out = trackingTableStatements();
    for (Trigger& t : applMainTriggers()) out.push_back(std::move(t.sql));
    for (Trigger& t : buildsTriggers()) out.push_back(std::move(t.sql));
    for (Trigger& t : notesTriggers()) out.push_back(std::move(t.sql));
    for (const char* table : kWorkTables)
        for (Trigger& t : tableTriggers(table)) out.push_back(std::move(t.sql));
    return out;
}

void ensureWorkTableTracking(velt::db::Connection& conn) {
    if (conn.readOnly() || !tableExists(conn, "ApplMain")) return;
    const std::vector<Trigger> triggers = expectedTriggers(conn);
    const bool present = tableExists(conn, kStateTable);
    if (present && hasStampColumn(conn) && tableExists(conn, kBuildsTable) && tableExists(conn, kBaseTable) &&
        tableExists(conn, kChangesTable) && addedColumnsAsDefined(conn) &&
        countTriggersAsMade(conn, triggers) == static_cast<std::int64_t>(triggers.size()) &&
        !obsoleteTriggerLeft(conn))
        return;
    WorkScope scope(conn);
    // SQLite cannot change a column's type: a table with a column of another
    // type is made again (below), empty. Its bases or notes go, and with
    // them every base (rebuilt whole once, refreshed after).
    bool remade = false;
    for (const char* table : {kBaseTable, kChangesTable}) {
        if (!tableExists(conn, table) || !addedColumnOtherwise(conn, table)) continue;
        conn.execute(std::string("DROP TABLE main.") + table);
        remade = true;
    }
    for (const std::string& sql : trackingTableStatements()) conn.execute(sql);
    // The records go when something that forgets them was missing: writes
    // made meanwhile had nothing to count them. The triggers of the last
    // builds forget nothing; a database that lacked them gets the builds its
    // records show (an older builder's, written to the record alone).
    bool forget = !present || !hasStampColumn(conn) || obsoleteTriggerLeft(conn);
    // The bases go (every one, or one table's) when a trigger that notes
    // changes, or forgets a base, was missing or made otherwise: changes may
    // have been made without a note, a table written without its base
    // going. One made by an older build forgets records all the same.
    bool forgetBases = forget || remade;
    std::vector<std::string> basesOf;
    if (present && !hasStampColumn(conn))
        conn.execute(std::string("ALTER TABLE ") + kStateTable + " ADD COLUMN stamp INTEGER");
    // Bases written before their patents were counted stay without a count
    // (rebuilt whole at their next use); notes without their place go with
    // their bases, since the triggers that wrote them are made again below.
    for (const AddedColumn& c : kAddedColumns)
        if (!hasColumn(conn, c.table, c.column))
            conn.execute(std::string("ALTER TABLE ") + c.table + " ADD COLUMN " + c.column + " " + declarationOf(c));
    conn.execute("DROP TRIGGER IF EXISTS main." + kApplMainUpdateOfEveryTable);
    for (const Trigger& t : triggers) {
        if (countTriggersAsMade(conn, {t}) > 0) continue;
        // Only a missing trigger that forgets records lets writes past the
        // records; those of the last builds and of the notes forget none.
        if (!isBuildsTrigger(t) && t.table != kChangesTable && countTriggersInPlace(conn, {t}) == 0) forget = true;
        if (isWorkTable(t.table))
            basesOf.push_back(t.table);
        else
            forgetBases = true;
        // A trigger of that name on another table (one renamed aside), or
        // made otherwise, goes.
        conn.execute("DROP TRIGGER IF EXISTS main." + t.name);
        conn.execute(t.sql);
    }
    if (forget) {
        conn.execute(std::string("DELETE FROM ") + kStateTable);
    } else {
        conn.execute(std::string("INSERT OR REPLACE INTO ") + kBuildsTable +
                     " (table_name, subject_id, stamp) SELECT s.table_name, s.subject_id, s.stamp FROM " + kStateTable +
                     " s WHERE s.stamp IS NOT NULL AND NOT EXISTS (SELECT 1 FROM " + kBuildsTable +
                     " b WHERE b.table_name = s.table_name AND b.subject_id IS s.subject_id AND b.stamp IS s.stamp)");
    }
    if (forgetBases) {
        conn.execute(std::string("DELETE FROM ") + kBaseTable);
        conn.execute(std::string("DELETE FROM ") + kChangesTable);
    } else {
        for (const std::string& table : basesOf) forgetWorkTableBase(conn, table);
    }
    scope.commit();
}

std::optional<WorkTableBuild> heldWorkTable(velt::db::Connection& conn, const std::string& table) {
    if (!isWorkTable(table)) return std::nullopt;
    if (!tableExists(conn, kStateTable) || !hasStampColumn(conn)) return std::nullopt;
    std::vector<Trigger> triggers = applMainTriggers();
    for (Trigger& t : tableTriggers(table)) triggers.push_back(std::move(t));
    if (countTriggersInPlace(conn, triggers) != static_cast<std::int64_t>(triggers.size())) return std::nullopt;
    std::optional<WorkTableBuild> held;
    velt::db::Recordset rs(conn,
                           std::string("SELECT subject_id, stamp FROM ") + kStateTable +
                               " WHERE table_name = ? AND stamp IS NOT NULL AND top_rowid IS "
                               "(SELECT max(rowid) FROM main." +
                               table + ")",
                           {table});
    if (!rs.eof()) held = WorkTableBuild{rs.field(0).toInt64(), rs.field(1).toInt64()};
    return held;
}

std::optional<WorkTableBuild> lastWorkTableBuild(velt::db::Connection& conn, const std::string& table) {
    if (!isWorkTable(table) || !tableExists(conn, kBuildsTable)) return std::nullopt;
    std::optional<WorkTableBuild> last;
    velt::db::Recordset rs(
        conn, std::string("SELECT subject_id, stamp FROM ") + kBuildsTable + " WHERE table_name = ? AND stamp IS NOT NULL",
        {table});
    if (!rs.eof()) last = WorkTableBuild{rs.field(0).toInt64(), rs.field(1).toInt64()};
    return last;
}

std::map<std::string, WorkTableBuild> lastWorkTableBuilds(velt::db::Connection& conn) {
    std::map<std::string, WorkTableBuild> last;
    if (!tableExists(conn, kBuildsTable)) return last;
    velt::db::Recordset rs(conn, std::string("SELECT table_name, subject_id, stamp FROM ") + kBuildsTable +
                                     " WHERE stamp IS NOT NULL");
    for (; !rs.eof(); rs.moveNext()) {
        const std::string table = rs.field(0).toString();
        if (isWorkTable(table)) last[table] = WorkTableBuild{rs.field(1).toInt64(), rs.field(2).toInt64()};
    }
    return last;
}

bool workTableHolds(velt::db::Connection& conn, const std::string& table, std::int32_t subjectId) {
    const std::optional<WorkTableBuild> held = heldWorkTable(conn, table);
    return held && held->subjectId == subjectId;
}

TriggersAside setTriggersAside(velt::db::Connection& conn, const std::string& table) {
    if (!isWorkTable(table)) throw velt::db::DbError("not a working table: " + table);
    TriggersAside aside;
    const std::vector<Trigger> triggers = tableTriggers(table);
    for (const Trigger& t : triggers) {
        const bool insert = t.name == insertTrigger(table);
        if (!insert && t.name != deleteTrigger(table)) continue;
        if (countTriggersInPlace(conn, {t}) == 0) continue;
        conn.execute("DROP TRIGGER main." + t.name);
        (insert ? aside.insert : aside.erase) = true;
    }
    return aside;
}

void restoreTriggers(velt::db::Connection& conn, const std::string& table, const TriggersAside& aside) {
    if (!isWorkTable(table)) throw velt::db::DbError("not a working table: " + table);
    for (const Trigger& t : tableTriggers(table))
        if ((aside.insert && t.name == insertTrigger(table)) || (aside.erase && t.name == deleteTrigger(table)))
            conn.execute(t.sql);
}

void recordWorkTable(velt::db::Connection& conn, const std::string& table, std::int32_t subjectId) {
    if (!isWorkTable(table)) throw velt::db::DbError("not a working table: " + table);
    if (!tableExists(conn, kStateTable)) return;
    conn.execute(std::string("DELETE FROM ") + kStateTable + " WHERE table_name = ?", {table});
    conn.execute(std::string("INSERT INTO ") + kStateTable +
                     " (table_name, subject_id, top_rowid, stamp) SELECT ?, ?, max(rowid), random() FROM main." + table,
                 {table, subjectId});
    if (!tableExists(conn, kBuildsTable)) return;
    conn.execute(std::string("INSERT OR REPLACE INTO ") + kBuildsTable + " (table_name, subject_id, stamp) " +
                     "SELECT table_name, subject_id, stamp FROM " + kStateTable + " WHERE table_name = ?",
                 {table});
}

std::int64_t workTableChangeLimit(std::int64_t patents) {
    return std::max(kChangeFloor, patents / kChangeShareDivisor);
}

SubjectRows subjectRows(velt::db::Connection& conn, std::int32_t subjectId) {
    // The subject's index of numbers holds the rowids and the numbers: no
    // row of ApplMain is read.
    // The pass costs about what the aggregates called per row do: two of
    // them, as the count and the two sums of rowids of before cost three.
    velt::db::Recordset rs(conn, "SELECT count(*), identity_sum(rowid, appl_num) FROM ApplMain WHERE subject_id = ?",
                           {subjectId});
    return SubjectRows{rs.field(0).toInt64(), rs.field(1).toInt64()};
}

void recordWorkTableBase(velt::db::Connection& conn, const std::string& table, std::int32_t subjectId,
                         std::int64_t changeLimit, const SubjectRows& rows) {
    if (!isWorkTable(table)) throw velt::db::DbError("not a working table: " + table);
    if (!tableExists(conn, kBaseTable) || !tableExists(conn, kChangesTable)) return;
    conn.execute(std::string("DELETE FROM ") + kChangesTable + " WHERE table_name = ?", {table});
    conn.execute(std::string("INSERT OR REPLACE INTO ") + kBaseTable +
                     " (table_name, subject_id, stamp, low_rowid, top_rowid, changes, change_limit, layout, patents, "
                     "rowid_high, rowid_low, identity) "
                     "SELECT ?, ?, (SELECT stamp FROM " + kStateTable + " WHERE table_name = ? AND subject_id = ?), "
                     "(SELECT min(rowid) FROM main." + table + "), (SELECT max(rowid) FROM main." + table +
                     "), 0, ?, ?, ?, NULL, NULL, ?",
                 {table, subjectId, table, subjectId, changeLimit, kLayout, rows.patents, rows.identity});
}

void forgetWorkTableBase(velt::db::Connection& conn, const std::string& table) {
    if (!isWorkTable(table)) throw velt::db::DbError("not a working table: " + table);
    if (tableExists(conn, kBaseTable)) conn.execute(std::string("DELETE FROM ") + kBaseTable + " WHERE table_name = ?", {table});
    if (tableExists(conn, kChangesTable))
        conn.execute(std::string("DELETE FROM ") + kChangesTable + " WHERE table_name = ?", {table});
}

WorkTableRefresh workTableRefresh(velt::db::Connection& conn, const std::string& table, std::int32_t subjectId) {
    if (!isWorkTable(table)) throw velt::db::DbError("not a working table: " + table);
    WorkTableRefresh out;
    if (!tableExists(conn, kBaseTable) || !tableExists(conn, kChangesTable) || !tableExists(conn, kBuildsTable)) {
        out.reason = "no changes noted in this database yet";
        return out;
    }
    velt::db::Recordset rs(
        conn,
        std::string("SELECT b.subject_id, b.stamp, b.low_rowid IS (SELECT min(rowid) FROM main.") + table +
            ") AND b.top_rowid IS (SELECT max(rowid) FROM main." + table +
            "), b.changes, b.change_limit, b.layout, l.subject_id, l.stamp, b.patents, b.identity "
            "FROM " + kBaseTable + " b LEFT JOIN " + kBuildsTable + " l ON l.table_name = b.table_name "
            "WHERE b.table_name = ?",
        {table});
    if (rs.eof()) {
        out.reason = "no build to refresh from (none yet, or the table written, emptied or cut, a patent's rowid "
                     "changed, or notes that cannot be trusted)";
        return out;
    }
    const Variant subject = rs.field(0);
    const Variant stamp = rs.field(1);
    const bool sameRows = rs.field(2).toInt64() == 1;
    const Variant changes = rs.field(3);
    const Variant limit = rs.field(4);
    const Variant layout = rs.field(5);
    const Variant lastSubject = rs.field(6);
    const Variant lastStamp = rs.field(7);
    const Variant basePatents = rs.field(8);
    const Variant baseIdentity = rs.field(9);
    rs.close();
    if (subject.isNull() || subject.toInt64() != subjectId) {
        out.reason = "built for another subject";
    } else if (layout.isNull() || layout.toInt64() != kLayout) {
        out.reason = "built with another layout of its rows";
    } else if (stamp.isNull() || lastStamp.isNull() || lastSubject.isNull() || lastStamp.toInt64() != stamp.toInt64() ||
               lastSubject.toInt64() != subjectId) {
        out.reason = "rebuilt since by a program that notes no changes (an older build)";
    } else if (!sameRows) {
        out.reason = "the table's rows were renumbered, emptied or cut since its build";
    } else if (changes.isNull() || limit.isNull() || changes.toInt64() > limit.toInt64()) {
        out.reason = "its subject changed wholesale (more than " + std::to_string(limit.toInt64()) + " changes)";
    } else if (conn.scalar("SELECT count(*) FROM pragma_index_list('ApplMain') WHERE \"unique\"").toInt64() > 0) {
        // A REPLACE meeting another unique key takes a row out without a
        // trigger noting it.
        out.reason = "ApplMain has a unique key besides its rowid";
    } else if (basePatents.isNull() || baseIdentity.isNull()) {
        out.reason = "its base counts no patents (written by an older build)";
    } else {
        // The subject's patents not noted must be the rows the base
        // recorded less those noted: their count and the sum of their
        // identities (each rowid with its patent's number). Another program
        // that renumbers ApplMain (a table made anew and the rows copied in,
        // a compaction without an index), lays its rows out again on the
        // same rowids in another order, or takes a row out through a unique
        // key of its own notes nothing; the identities see a patent that
        // now stands under another rowid, also where the set of rowids
        // stayed the same.
        const SubjectRows now = subjectRows(conn, subjectId);
        velt::db::Recordset noted(conn,
                                  "SELECT count(*), identity_sum(rowid, appl_num) FROM ApplMain WHERE rowid IN (" +
                                      changedPatentsStatement() + ") AND +subject_id = ?",
                                  {table, subjectId});
        const SubjectRows nowNoted{noted.field(0).toInt64(), noted.field(1).toInt64()};
        noted.close();
        // A noted patent's identity in the base: its rowid with the number
        // it had before its first noted write.
        velt::db::Recordset before(conn,
                                   std::string("SELECT count(*), identity_sum(patent, appl_num) FROM ") +
                                       kChangesTable + " WHERE table_name = ? AND in_base",
                                   {table});
        const SubjectRows baseNoted{before.field(0).toInt64(), before.field(1).toInt64()};
        before.close();
        const std::int64_t unplaced =
            conn.scalar(std::string("SELECT count(*) FROM ") + kChangesTable + " WHERE table_name = ? AND in_base IS NULL",
                        {table})
                .toInt64();
        if (unplaced > 0) {
            out.reason = "changes noted by an older build";
        } else if (now.patents - nowNoted.patents != basePatents.toInt64() - baseNoted.patents ||
                   velt::db::identitySumSub(now.identity, nowNoted.identity) !=
                       velt::db::identitySumSub(baseIdentity.toInt64(), baseNoted.identity)) {
            out.reason = "the subject's patents are not the rows its build recorded (renumbered or taken out "
                         "unnoted by another program)";
        } else {
            out.possible = true;
            out.changeLimit = limit.toInt64();
            out.rows = now;
            out.patents =
                conn.scalar(std::string("SELECT count(*) FROM ") + kChangesTable + " WHERE table_name = ?", {table})
                    .toInt64();
        }
    }
    return out;
}

std::string changedPatentsStatement() {
    return std::string("SELECT patent FROM ") + kChangesTable + " WHERE table_name = ?";
}

}  // namespace velt::mgr::charts
