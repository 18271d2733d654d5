#pragma once
// The working tables a piece of work relies on over several statements,
// and the run that keeps another program from rebuilding one of them for
// another subject in between unnoticed.
//
// The working tables are shared by every program that opens the file. A
// chart dialog rebuilds them for its subject at opening and reads its
// lists from them; its OK reads them again for the chart. Between any two
// of those statements another program (another main program, or the data
// manager's dialogs in another process) may rebuild a table for its own
// subject, and a list or chart read then would be another subject's.
//
// A WorkTableUse notes the build (WorkTableState.h: subject and stamp) each
// table held when the work's builders left it or found it current. The
// table's last build (WorkTableBuilds) changes with every rebuild by a
// builder that records it, by any program and for any subject, and with
// nothing else: a table whose last build is still the one noted was rebuilt
// by no such builder since. For a reading, a write to the subject's patents
// or to the table itself does not count: as before, a dialog goes on with
// the rows its opening built, its OK starts from the tables rebuilt (step 1
// below), and the next opening builds afresh (WorkTables.h). A chart is
// written only while the tables' records still hold the builds noted (step
// 3), which any write to a table or to the subject's patents removes.
//
// runOnSteadyWorkTables runs the work so that it never goes on from rows a
// rebuild changed under it:
//   1. each noted table whose last build is another subject's is rebuilt
//      for the subject noted (one that another program rebuilt for the same
//      subject is noted anew: it holds that subject's rows). For a chart
//      (UseCheck::InStore) every noted table that does not hold the current
//      rows of the subject noted (WorkTableState.h: another subject's
//      rebuild, or a write to the subject's patents, left it otherwise) is
//      rebuilt: the chart is that of the subject's patents as they are, and
//      the work's builders then find every table as noted, so a run is
//      disturbed only by what another program does while it runs;
//   2. the work runs; its builders note what they leave;
//   3. UseCheck::AfterWork: when a noted table was rebuilt since it was noted
//      (or a builder found one rebuilt during the work), the work is run
//      again from 1. UseCheck::InStore: the work writes a chart through
//      storeChart, which checks the noted builds inside its unit of work,
//      under the write lock, before it writes (checkWorkTablesInUse), and
//      undoes everything with WorkTablesMoved when one changed; the work is
//      then run again from 1. For a chart the tables' records must also
//      still hold the builds noted: a rebuild that writes no record (DELETE
//      and INSERT by an older program or any tool) moves no last build, but
//      its writes remove the record, and so does any write to the tables or
//      to the subject's patents; the chart is then computed again from
//      tables rebuilt as in 1.
// The first runs hold no lock, so that a work whose tables nobody touches
// (nearly always) costs only the checks and keeps what it reads
// (KeptReads.h). The last run holds the write lock of the file from step 1
// to its end (one unit of work, WorkScope: waiting for another program's
// writer as the database layer waits, with the wait shown), so no other
// program can rebuild anything meanwhile and two programs rebuilding for
// each other's subjects cannot keep each other from ever finishing: what
// changes a table in that run is the run itself (a builder of the work
// finding the subject's patents written since step 1 by nobody else, say),
// so the last run never refuses, whatever other programs did before it. The
// work must show no window of its own and wait for nobody while it runs:
// it may run inside that unit of work.
//
// One thread; the use lives as long as what was read from the tables (a
// chart dialog's use lives with the dialog).

#include "datamgr/core/charts/WorkTableState.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <functional>
#include <map>
#include <string>

namespace velt::mgr::charts {

class WorkTableUse {
public:
    // The build `table` holds after a builder ran: noted as the one relied
    // on. When the table was noted with another build, what was read from
    // it since may be of other rows: the run is disturbed (not the run under
    // the write lock, whose rebuilds are its own).
    void note(const std::string& table, const WorkTableBuild& build);

    // True when no noted table was rebuilt since it was noted (its last
    // build is the one noted) and no builder found one rebuilt since the
    // run began; always true in the run under the write lock.
    bool unchanged(velt::db::Connection& conn) const;

    // True when every noted table's record (WorkTableState.h) still holds
    // the build noted: nothing wrote to the table or to the subject's
    // patents since, whoever wrote. A builder that rebuilds a table without
    // writing any record (a program from before the records, or any other
    // tool: DELETE and INSERT alone) leaves the last build as it was, and
    // only the record, which its writes removed, tells. Always true in the
    // run under the write lock.
    bool recordsHold(velt::db::Connection& conn) const;

    // Step 1 above for the work of a chart (UseCheck::InStore); starts a run
    // (nothing disturbed). Throws DbError when a rebuild fails.
    void restoreCurrent(velt::db::Connection& conn);
    // Step 1 for a reading (UseCheck::AfterWork): only the tables another
    // subject's rebuild took are rebuilt; one that a write to the subject's
    // patents left not current goes on with the rows its reading built, as
    // a dialog's lists do until its next opening (its OK starts from
    // current tables).
    void restore(velt::db::Connection& conn);

    // The noted builds (tests).
    const std::map<std::string, WorkTableBuild>& builds() const { return m_builds; }

    // True in the run that holds the write lock of the file from its start.
    bool inLockedRun() const { return m_locked; }

    class LockedRun;

private:
    std::map<std::string, WorkTableBuild> m_builds;
    bool m_disturbed = false;
    bool m_locked = false;
};

// The use of the work running on this thread, or null: the builders note
// their builds there (noteWorkTableBuild).
WorkTableUse* currentWorkTableUse();
void noteWorkTableBuild(const std::string& table, const WorkTableBuild& build);

// Raised inside storeChart's unit of work when a table the running work
// relies on changed before it (everything of the chart is undone).
class WorkTablesMoved : public velt::db::DbError {
public:
    WorkTablesMoved();
};

// Called by storeChart inside its unit of work: throws WorkTablesMoved when
// the running work's use (if any) is no longer unchanged or its tables'
// records no longer hold the builds noted.
void checkWorkTablesInUse(velt::db::Connection& conn);

enum class UseCheck { AfterWork, InStore };

// Runs `work` as above; its errors reach the caller (the unit of work of
// the last run undone). Inside a run of the same use, runs `work` alone:
// the outer run checks. The optimistic runs before the locked one.
inline constexpr int kUnlockedRuns = 2;
void runOnSteadyWorkTables(velt::db::Connection& conn, WorkTableUse& use, UseCheck check,
                           const std::function<void()>& work);

}  // namespace velt::mgr::charts
