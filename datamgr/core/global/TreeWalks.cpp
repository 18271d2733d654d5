/*
 * Climbs and descends the subject tree with one small SQL statement per step. Upward walks follow
 * parent links row by row; the downward walk grows a set in TempTb1 one generation at a time,
 * using col_str as the state of each row. The helpers take the database as a WalkTarget, so the
 * same climb serves the analysis database and the merge source. GetDescendants reads the set that
 * CollectDescendants has just left in TempTb1, so nothing may change the table between the two.
 */
#include "datamgr/core/global/TreeWalks.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"

namespace velt::mgr {

using velt::db::Variant;

namespace {

template <class T>
void putAt(std::vector<T>& array, int index, T value) {
    if (array.size() <= static_cast<std::size_t>(index)) array.resize(index + 1);
    array[index] = std::move(value);
}

// One database of the walks: the analysis database or the merge source.
struct WalkTarget {
    // Both members refer to shared objects and own nothing. The one record set serves each query
    // of a walk in turn, so it is closed before the next open.
    MgrConnection& conn;
    velt::db::Recordset& rs;
};

WalkTarget analysisDb() {
    return {sharedConn(), sharedRs()};
}
WalkTarget sourceDb() {
    return {sharedConnSource(), sharedRsSource()};
}

// Inserts the id before looking for its row, so an unknown id is still recorded. With 9 below 5
// and 5 below row 1, starting at 9 stores 9 and 5; "parent > 1" then finds no row for 5 and ends
// the walk.
void collectAncestorsIn(WalkTarget db, std::int32_t subjectId) {
    std::int32_t current = subjectId;
    for (;;) {
        gstrSQL = "INSERT INTO TempTb1(col_int) VALUES (?)";
        db.conn.execute(gstrSQL, {current});
        gstrSQL = "SELECT parent FROM ArcSubjectTree WHERE subject_id = ? AND parent > 1";
        db.conn.openRecordset(db.rs, gstrSQL, {current});
        if (db.rs.eof()) {
            db.rs.close();
            return;
        }
        const std::int32_t parent = db.rs.field(0).toInt32();
        db.rs.close();
        current = parent;
    }
}

// Taking the minimum relies on a parent having a smaller id than its children: for 9 and 5 it
// gives 5. The table is cleared first, as a smaller id left from an earlier walk would win. The
// start id is always in it, so min() is not Null.
std::int32_t rootIdIn(WalkTarget db, std::int32_t subjectId) {
    gstrSQL = "DELETE FROM TempTb1";
    db.conn.execute(gstrSQL);
    collectAncestorsIn(db, subjectId);
    gstrSQL = "SELECT min(col_int) FROM TempTb1";
    db.conn.openRecordset(db.rs, gstrSQL);
    const std::int32_t root = db.rs.field(0).toInt32();
    db.rs.close();
    return root;
}

}  // namespace

void GetSubjectAncestors(std::int32_t subjectId, std::vector<std::int32_t>& ids, std::vector<std::string>& names,
                         int& count) {
    WalkTarget db = analysisDb();
    std::int32_t current = subjectId;
    for (;;) {
        // Unlike collectAncestorsIn, this climbs on to row 1. For 9 below 5 below 1, the entries
        // are 5 with the name of 9, then 1 with the name of 5.
        gstrSQL = "SELECT parent,subject_name FROM ArcSubjectTree WHERE subject_id = ? AND parent IS NOT NULL";
        db.conn.openRecordset(db.rs, gstrSQL, {current});
        if (db.rs.eof()) {
            db.rs.close();
            return;
        }
        ++count;
        const std::int32_t parent = db.rs.field("parent").toInt32();
        putAt(ids, count, parent);
        // NVLField reads the current row of gRs, so it has to run before the close and works for
        // the analysis database only.
        putAt(names, count, NVLField("subject_name", "").toString());
        db.rs.close();
        current = parent;
    }
}

int CollectDescendants(std::int32_t subjectId) {
    WalkTarget db = analysisDb();
    gstrSQL = "DELETE FROM TempTb1";
    db.conn.execute(gstrSQL);
    gstrSQL = "SELECT count(*) FROM ArcSubjectTree WHERE parent=?";
    db.conn.openRecordset(db.rs, gstrSQL, {subjectId});
    const std::int32_t children = db.rs.field(0).toInt32();
    db.rs.close();
    if (children <= 0) return 0;
    gstrSQL = "INSERT INTO TempTb1(col_int,col_str) SELECT subject_id, '0' FROM ArcSubjectTree WHERE parent=?";
    db.conn.execute(gstrSQL, {subjectId});
    ExpandDescendants();
    return 1;
}

void ExpandDescendants() {
    WalkTarget db = analysisDb();
    // State '0' marks the newest generation, '1' the finished ones and '2' the rows just added. If
    // 5 is '0' and has children 7 and 8, a pass adds both as '2', sets 5 to '1' and then 7 and 8
    // to '0'. Swapping the two updates would mark the new generation finished and end the walk
    // early.
    for (;;) {
        gstrSQL = "SELECT count(*) FROM TempTb1 a, ArcSubjectTree b WHERE a.col_str = '0' AND a.col_int = b.parent";
        db.conn.openRecordset(db.rs, gstrSQL);
        const std::int32_t found = db.rs.field(0).toInt32();
        db.rs.close();
        if (found == 0) return;
        gstrSQL =
            "INSERT INTO TempTb1(col_int,col_str) SELECT b.subject_id, '2' FROM TempTb1 a, ArcSubjectTree b"
            " WHERE a.col_str = '0' AND a.col_int = b.parent";
        db.conn.execute(gstrSQL);
        gstrSQL = "UPDATE TempTb1 SET col_str = '1' WHERE col_str = '0'";
        db.conn.execute(gstrSQL);
        gstrSQL = "UPDATE TempTb1 SET col_str = '0' WHERE col_str = '2'";
        db.conn.execute(gstrSQL);
    }
}

void GetDescendants(std::int32_t subjectId, std::vector<std::int32_t>& ids, std::vector<std::string>& names,
                    int& count) {
    // The result can be ignored: without children TempTb1 is empty, the join finds nothing and
    // count becomes 0.
    CollectDescendants(subjectId);
    WalkTarget db = analysisDb();
    gstrSQL = "SELECT b.subject_id, b.subject_name FROM TempTb1 a, ArcSubjectTree b WHERE a.col_int = b.subject_id";
    db.conn.openRecordset(db.rs, gstrSQL);
    count = static_cast<int>(db.rs.recordCount());
    for (int i = 1; i <= count; ++i) {
        putAt(ids, i, db.rs.field("subject_id").toInt32());
        putAt(names, i, NVLField("subject_name", "").toString());
        db.rs.moveNext();
    }
    db.rs.close();
}

std::int32_t GetRootId(std::int32_t subjectId) {
    return rootIdIn(analysisDb(), subjectId);
}

void CollectAncestors(std::int32_t subjectId) {
    collectAncestorsIn(analysisDb(), subjectId);
}

std::int32_t GetRootIdInSource(std::int32_t subjectId) {
    return rootIdIn(sourceDb(), subjectId);
}

// Does not clear the source's TempTb1, so rows of an earlier walk stay beside the new ones.
void CollectAncestorsInSource(std::int32_t subjectId) {
    collectAncestorsIn(sourceDb(), subjectId);
}

}  // namespace velt::mgr
