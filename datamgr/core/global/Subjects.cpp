/*
 * Stores and looks up subject and job rows with bound SQL on the thread's shared connection. Each
 * function writes its statement to gstrSQL before running it, so that global holds the last
 * statement tried. The queries share one record set, which has to be closed again before the next
 * one opens. CreateSubject alone runs its own transaction and turns exceptions into a return
 * value; the others let them pass to the caller.
 */
#include "datamgr/core/global/Subjects.h"

#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/ErrorReason.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"

namespace velt::mgr {

using velt::db::Variant;

namespace {

// Call this straight after the INSERT: it asks the connection for its last inserted id, and
// another insert in between would replace that id.
std::int32_t newId() {
    return Variant(static_cast<long long>(sharedConn().lastInsertId())).toInt32();
}

// Runs whatever gstrSQL holds, without parameters, so the caller sets it first. A count(*) query
// gives one row even for an empty table, hence no eof test.
std::int32_t readCount() {
    velt::db::Recordset& rs = sharedRs();
    sharedConn().openRecordset(rs, gstrSQL, {});
    const std::int32_t count = rs.field(0).toInt32();
    rs.close();
    return count;
}

}  // namespace

std::int32_t InsertSubjectRow(const std::string& name, std::int32_t parentId) {
    gstrSQL = "INSERT INTO ArcSubjectTree(subject_name,parent,status,reg_date) VALUES(?,?,2,?)";
    sharedConn().execute(gstrSQL, {SqlQuote(name), parentId, nowText()});
    return newId();
}

std::int32_t InsertJobRow(std::int32_t subjectId) {
    gstrSQL = "INSERT INTO ArcJobLog(subject_id,job_type,reg_date) VALUES(?,'Agent',?)";
    sharedConn().execute(gstrSQL, {subjectId, nowText()});
    return newId();
}

std::string SubjectTitleOfJob(std::int32_t jobId) {
    gstrSQL =
        "SELECT subject_name FROM ArcJobLog a, ArcSubjectTree b WHERE a.job_id = ? AND a.subject_id = b.subject_id";
    velt::db::Recordset& rs = sharedRs();
    sharedConn().openRecordset(rs, gstrSQL, {jobId});
    std::string name;
    // NVLField turns a NULL name into the empty text; GetSubjectName reads the field directly and
    // does not.
    if (!rs.eof()) name = NVLField("subject_name", "").toString();
    rs.close();
    return name;
}

void SetJobDescription(std::int32_t jobId, const std::string& description) {
    gstrSQL = "UPDATE ArcJobLog SET job_desc = ? WHERE job_id = ?";
    sharedConn().execute(gstrSQL, {SqlQuote(description), jobId});
}

void CancelJobRows(std::int32_t jobId, const std::string& message) {
    gstrSQL = "UPDATE ArcJobLog SET job_desc = ? WHERE job_id = ?";
    // The prefix keeps the value from being blank, so SqlQuote never binds Null here; an empty
    // message stores "Cancel:".
    sharedConn().execute(gstrSQL, {SqlQuote("Cancel:" + message), jobId});
    gstrSQL = "DELETE FROM AgtSearchResult WHERE job_id = ?";
    sharedConn().execute(gstrSQL, {jobId});
}

std::int32_t CreateSubject(std::int32_t parentId, const std::string& name, const std::string& comment,
                           const std::string& owner, bool& duplicate, std::string* failure) {
    duplicate = false;
    // Tells the catch block whether a transaction is open. It is cleared after each commit or
    // rollback so that a later exception does not roll back a second time.
    bool began = false;
    try {
        FollowDataSource();
        if (!gConn) (void)ConnectDatabase();
        sharedConn().begin();
        began = true;

        // The test runs inside the transaction that also does the insert. Both bind the name
        // through SqlQuote, so " A " is tested and stored as "A".
        gstrSQL = "SELECT count(*) FROM ArcSubjectTree WHERE subject_name = ?";
        velt::db::Recordset& rs = sharedRs();
        sharedConn().openRecordset(rs, gstrSQL, {SqlQuote(name)});
        const std::int32_t count = rs.field(0).toInt32();
        rs.close();
        if (count > 0) {
            // The write lock goes before the caller's box: another program
            // must not wait on a dialog of this one.
            sharedConn().rollback();
            began = false;
            duplicate = true;
            gintDialogResult = -1;
            return -1;
        }

        gstrSQL =
            "INSERT INTO ArcSubjectTree(subject_name,comment,owner,parent,status,reg_date) "
            "VALUES(?,?,?,?,2,?)";
        sharedConn().execute(gstrSQL, {SqlQuote(name), SqlQuote(comment), SqlQuote(owner), parentId, nowText()});
        const std::int32_t id = newId();
        sharedConn().commit();
        began = false;
        gintDialogResult = 1;
        return id;
    } catch (const std::exception& e) {
        if (failure) *failure = ErrorReason(e);
        if (began) sharedConn().rollback();
        EndBusy();
        // The exception may have struck between opening and closing the record set, which the next
        // query needs closed.
        closeSharedRsIfOpen();
        return -1;
    }
}

std::string GetSubjectName(std::int32_t subjectId) {
    gstrSQL = "SELECT subject_name FROM ArcSubjectTree WHERE subject_id = ?";
    velt::db::Recordset& rs = sharedRs();
    sharedConn().openRecordset(rs, gstrSQL, {subjectId});
    std::string name;
    if (!rs.eof()) name = rs.field(0).toString();
    rs.close();
    return name;
}

std::int32_t CountSubjectPatents(std::int32_t subjectId) {
    gstrSQL = "SELECT count(*) FROM ApplMain WHERE subject_id = ?";
    velt::db::Recordset& rs = sharedRs();
    sharedConn().openRecordset(rs, gstrSQL, {subjectId});
    const std::int32_t count = rs.field(0).toInt32();
    rs.close();
    return count;
}

std::int32_t CountSubjects() {
    gstrSQL = "SELECT count(*) FROM ArcSubjectTree";
    return readCount();
}

}  // namespace velt::mgr
