#include "tests/datamgr/core/charts/ChartsFixture.h"

#include "datamgr/core/charts/WorkTableState.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/db/Schema.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/DbError.h"
#include "platform/db/RowStream.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace velt::mgr::charts::test {
namespace {

class CountingSink : public ProgressSink {
public:
    void step() override { ++steps; }
    int steps = 0;
};

using Builder = void (*)(std::int32_t, std::int16_t, ProgressSink&);

// Subject S with two patents, T with one; S's tables are built.
class WorkTableStateTest : public ChartsTest {
protected:
    void SetUp() override {
        ChartsTest::SetUp();
        s = addSubject("반도체");
        t = addSubject("배터리");
        addPatent(s, s, "KR1", {{"assignees", "A|B"}, {"assignees_country", "KR|US"}, {"ipc", "H01L"}});
        addPatent(s, s, "KR2", {{"assignees", "C"}, {"appl_date", "2001-02-03"}, {"ipc", "G06F"}});
        addPatent(t, t, "KR9", {{"assignees", "Other"}});
    }

    // Steps a builder takes: 0 when it found its table holding the subject.
    static int stepsOf(Builder build, std::int32_t subject) {
        CountingSink sink;
        build(subject, 1, sink);
        return sink.steps;
    }

    bool holds(const std::string& table, std::int32_t subject) {
        return workTableHolds(sharedConn().conn(), table, subject);
    }

    std::int32_t s = 0;
    std::int32_t t = 0;
};

TEST_F(WorkTableStateTest, AnUnchangedSubjectIsNotBuiltAgain) {
    EXPECT_EQ(stepsOf(BuildApplAssignee, s), 1);
    const Rows built = rows("SELECT rowid, * FROM ApplAssignee");
    EXPECT_TRUE(holds("ApplAssignee", s));
    EXPECT_FALSE(holds("ApplAssignee", t));
    EXPECT_FALSE(holds("ApplIpc", s));
    EXPECT_EQ(stepsOf(BuildApplAssignee, s), 0);
    EXPECT_EQ(rows("SELECT rowid, * FROM ApplAssignee"), built);
    // Another subject's patents changing leaves S's table as it is.
    addPatent(t, t, "KR8", {{"assignees", "New"}});
    db().execute("UPDATE ApplMain SET assignees = 'Changed' WHERE subject_id = ?", {t});
    EXPECT_EQ(stepsOf(BuildApplAssignee, s), 0);
    // Asked for another subject it builds, and then for S again.
    EXPECT_EQ(stepsOf(BuildApplAssignee, t), 1);
    EXPECT_EQ(rows("SELECT assignee FROM ApplAssignee ORDER BY assignee"), (Rows{{"Changed"}, {"Changed"}}));
    EXPECT_EQ(stepsOf(BuildApplAssignee, s), 1);
}

// A change written by another connection (another program) between two
// builds: the second build gives exactly what a build from nothing gives,
// and that differs from what the table held before.
struct ChangeCase {
    const char* name;
    const char* statement;  // each "?" is subject S
    const char* table;
    Builder build;
    // A change of the patents changes the rows; a write into the table
    // itself is undone by the rebuild, as is a new order of the patents in
    // the sorted dump.
    bool ofPatents = true;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class SecondProgramTest : public WorkTableStateTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(SecondProgramTest, AChangeBetweenTwoBuildsIsSeen) {
    const ChangeCase& c = GetParam();
    const std::string dump = std::string("SELECT * FROM ") + c.table + " ORDER BY 1, 2";
    c.build(s, 0, sharedProgress());
    const Rows before = rows(dump);
    const std::string statement = c.statement;
    velt::db::Params params;
    for (char ch : statement)
        if (ch == '?') params.emplace_back(s);
    db().execute(statement, params);
    EXPECT_FALSE(holds(c.table, s));
    c.build(s, 0, sharedProgress());
    const Rows after = rows(dump);
    if (c.ofPatents)
        EXPECT_NE(after, before);
    else
        EXPECT_EQ(after, before);
    EXPECT_TRUE(holds(c.table, s));
    db().execute("DELETE FROM WorkTableState");
    c.build(s, 0, sharedProgress());
    EXPECT_EQ(rows(dump), after);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SecondProgramTest,
    ::testing::Values(
        ChangeCase{"PatentAdded",
                   "INSERT INTO ApplMain (root_id, subject_id, appl_num, assignees, filter_flag) "
                   "VALUES (?, ?, 'KR3', 'D', 1)",
                   "ApplAssignee", BuildApplAssignee},
        ChangeCase{"ListColumnUpdated", "UPDATE ApplMain SET assignees = 'Z|Y' WHERE appl_num = 'KR2'",
                   "ApplAssignee", BuildApplAssignee},
        ChangeCase{"CountryListUpdated", "UPDATE ApplMain SET assignees_country = 'JP' WHERE appl_num = 'KR1'",
                   "ApplAssignee", BuildApplAssignee},
        ChangeCase{"PatentDeleted", "DELETE FROM ApplMain WHERE appl_num = 'KR2'", "ApplIpc", BuildApplIpc},
        ChangeCase{"FilterFlagsSet", "UPDATE ApplMain SET filter_flag = 0 WHERE subject_id = ?", "SubjectAppl",
                   BuildSubjectAppl},
        ChangeCase{"DateUpdated", "UPDATE ApplMain SET appl_date = '1999-01-01' WHERE appl_num = 'KR2'", "ApplInfo",
                   BuildApplInfo},
        ChangeCase{"PatentMovedIn", "UPDATE ApplMain SET subject_id = ? WHERE appl_num = 'KR9'", "ApplAssignee",
                   BuildApplAssignee},
        ChangeCase{"RowAddedToTheTable", "INSERT INTO ApplAssignee VALUES ('X', 'left by another', NULL)",
                   "ApplAssignee", BuildApplAssignee, false},
        ChangeCase{"TableRowChanged", "UPDATE ApplIpc SET ipc = 'X'", "ApplIpc", BuildApplIpc, false},
        ChangeCase{"TableEmptied", "DELETE FROM ApplInfo", "ApplInfo", BuildApplInfo, false},
        ChangeCase{"TableCutAtItsEnd", "DELETE FROM ApplAssignee WHERE rowid = (SELECT max(rowid) FROM ApplAssignee)",
                   "ApplAssignee", BuildApplAssignee, false},
        ChangeCase{"RowDeletedFromTheMiddle",
                   "DELETE FROM ApplAssignee WHERE rowid = (SELECT min(rowid) FROM ApplAssignee)", "ApplAssignee",
                   BuildApplAssignee, false},
        // A REPLACE takes out the row of the same rowid without a delete
        // trigger (recursive triggers are off): the patent moves to T.
        ChangeCase{"PatentReplacedIntoAnotherSubject",
                   "INSERT OR REPLACE INTO ApplMain (rowid, root_id, subject_id, appl_num, assignees, filter_flag) "
                   "SELECT m.rowid, o.root_id, o.subject_id, m.appl_num, m.assignees, 1 FROM ApplMain m, ApplMain o "
                   "WHERE m.appl_num = 'KR2' AND o.appl_num = 'KR9'",
                   "ApplAssignee", BuildApplAssignee},
        ChangeCase{"AnotherPatentRenumberedOverOne",
                   "UPDATE OR REPLACE ApplMain SET rowid = (SELECT rowid FROM ApplMain WHERE appl_num = 'KR2') "
                   "WHERE appl_num = 'KR9'",
                   "ApplIpc", BuildApplIpc},
        ChangeCase{"PatentRenumbered",
                   "UPDATE ApplMain SET rowid = (SELECT max(rowid) + 1 FROM ApplMain) WHERE appl_num = 'KR1'",
                   "ApplIpc", BuildApplIpc, false}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// A patent moved out of the subject is a change of the subject too.
TEST_F(WorkTableStateTest, APatentMovedOutIsSeen) {
    BuildApplIpc(s, 0);
    db().execute("UPDATE ApplMain SET subject_id = ? WHERE appl_num = 'KR2'", {t});
    BuildApplIpc(s, 0);
    EXPECT_EQ(rows("SELECT * FROM ApplIpc"), (Rows{{"KR1", "H01L"}}));
}

// A failing statement in the middle of a rebuild leaves the record as it
// was: the table still counts as holding the subject it holds, and the
// next call for the other subject builds.
TEST_F(WorkTableStateTest, AFailedRebuildIsBuiltAgainNextTime) {
    BuildApplAssignee(t, 0);
    db().execute(
        "CREATE TRIGGER refuse_c BEFORE INSERT ON ApplAssignee WHEN NEW.assignee = 'C' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(BuildApplAssignee(s, 0), velt::db::DbError);
    EXPECT_TRUE(holds("ApplAssignee", t));
    EXPECT_FALSE(holds("ApplAssignee", s));
    db().execute("DROP TRIGGER refuse_c");
    EXPECT_EQ(stepsOf(BuildApplAssignee, s), 1);
    EXPECT_EQ(rows("SELECT assignee FROM ApplAssignee ORDER BY assignee"), (Rows{{"A"}, {"B"}, {"C"}}));
}

// A builder sets its table's insert trigger aside while it writes the rows:
// after a rebuild, after one that failed and after one run while another
// statement of the connection is reading, the trigger is there as it was
// made, and a row another program then slips into the table below its
// largest rowid (which only the trigger sees) makes the next call build.
TEST_F(WorkTableStateTest, TheInsertTriggerIsThereAfterEveryRebuild) {
    const std::string trigger =
        "SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = 'WorkTableState_ApplAssignee_insert'";
    const Variant made = value(trigger);
    ASSERT_FALSE(made.isNull());
    const auto slipInARow = [&] {
        db().execute("INSERT INTO ApplAssignee (rowid, appl_num, assignee) VALUES (0, 'X', 'slipped in')");
    };

    EXPECT_EQ(stepsOf(BuildApplAssignee, s), 1);
    EXPECT_EQ(value(trigger), made);
    slipInARow();
    EXPECT_FALSE(holds("ApplAssignee", s));
    EXPECT_EQ(stepsOf(BuildApplAssignee, s), 1);
    EXPECT_EQ(rows("SELECT assignee FROM ApplAssignee ORDER BY assignee"), (Rows{{"A"}, {"B"}, {"C"}}));

    db().execute(
        "CREATE TRIGGER refuse_other BEFORE INSERT ON ApplAssignee WHEN NEW.assignee = 'Other' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(BuildApplAssignee(t, 0), velt::db::DbError);
    db().execute("DROP TRIGGER refuse_other");
    EXPECT_EQ(value(trigger), made);
    EXPECT_TRUE(holds("ApplAssignee", s));
    slipInARow();
    EXPECT_FALSE(holds("ApplAssignee", s));

    {
        velt::db::RowStream reading(sharedConn().conn(), "SELECT appl_num FROM ApplMain ORDER BY rowid");
        ASSERT_TRUE(reading.next());
        EXPECT_EQ(stepsOf(BuildApplAssignee, t), 1);
    }
    EXPECT_EQ(value(trigger), made);
    EXPECT_TRUE(holds("ApplAssignee", t));
    slipInARow();
    EXPECT_FALSE(holds("ApplAssignee", t));
}

// A schema change that renames a table aside and makes it again takes the
// triggers along to the table aside: the record then counts nothing as
// built, and the next builder makes the triggers again on the new table,
// so that later writes are seen. Both for ApplMain and a working table.
TEST_F(WorkTableStateTest, TriggersLeftOnATableRenamedAsideAreMadeAgain) {
    const auto triggersOn = [&](const std::string& table) {
        return count("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'WorkTableState\\_%' "
                     "ESCAPE '\\' AND tbl_name = ?",
                     {table});
    };
    const std::int64_t onApplMain = triggersOn("ApplMain");
    EXPECT_EQ(onApplMain, 13);
    EXPECT_EQ(triggersOn("ApplIpc"), 3);
    BuildApplAssignee(s, 0);
    BuildApplIpc(s, 0);

    velt::db::Connection other(dbPath());
    other.execute("ALTER TABLE ApplMain RENAME TO ApplMain_aside");
    other.execute("CREATE TABLE ApplMain AS SELECT * FROM ApplMain_aside");
    other.execute("ALTER TABLE ApplIpc RENAME TO ApplIpc_aside");
    other.execute("CREATE TABLE ApplIpc (appl_num TEXT, ipc TEXT)");
    EXPECT_EQ(triggersOn("ApplMain"), 0);
    EXPECT_EQ(triggersOn("ApplMain_aside"), onApplMain);
    EXPECT_FALSE(holds("ApplAssignee", s));
    EXPECT_FALSE(holds("ApplIpc", s));

    EXPECT_EQ(stepsOf(BuildApplAssignee, s), 1);
    EXPECT_EQ(triggersOn("ApplMain"), onApplMain);
    EXPECT_EQ(triggersOn("ApplMain_aside"), 0);
    EXPECT_TRUE(holds("ApplAssignee", s));
    EXPECT_EQ(stepsOf(BuildApplIpc, s), 1);
    EXPECT_EQ(triggersOn("ApplIpc"), 3);
    EXPECT_EQ(rows("SELECT ipc FROM ApplIpc ORDER BY ipc"), (Rows{{"G06F"}, {"H01L"}}));

    other.execute("UPDATE ApplMain SET assignees = 'Z' WHERE appl_num = 'KR2'");
    other.execute("DELETE FROM ApplIpc WHERE ipc = 'H01L'");
    EXPECT_FALSE(holds("ApplAssignee", s));
    EXPECT_FALSE(holds("ApplIpc", s));
    BuildApplAssignee(s, 0);
    BuildApplIpc(s, 0);
    EXPECT_EQ(rows("SELECT assignee FROM ApplAssignee ORDER BY assignee"), (Rows{{"A"}, {"B"}, {"Z"}}));
    EXPECT_EQ(rows("SELECT ipc FROM ApplIpc ORDER BY ipc"), (Rows{{"G06F"}, {"H01L"}}));
}

// Whatever column of ApplMain (or its rowid) is written, a working table
// still counted as holding the subject holds what a build from nothing
// gives: a builder reading a column the update trigger does not watch
// fails here.
TEST_F(WorkTableStateTest, EveryColumnABuilderReadsIsWatched) {
    const char* tables[] = {"SubjectAppl", "ApplInfo",   "ApplPriority", "ApplAssignee", "ApplInventor",
                            "ApplIpc",     "ApplUscode", "ApplFamily",   "ApplCitation"};
    addPatent(s, s, "KR3",
              {{"priority_nums", "KR 10-1|US 2"}, {"priority_dates", "2000-01-01|2000-02-02"},
               {"inventors", "Kim|Lee"}, {"inventors_country", "KR|KR"}, {"uscodes", "438/1"},
               {"families", "JP1|US1"}, {"citations", "C1|C2"}, {"appl_date", "2003-04-05"},
               {"public_date", "2004-01-01"}, {"anno_date", "2005-01-01"}, {"reg_date", "2006-01-01"}});
    std::vector<std::string> columns = {"rowid"};
    for (const auto& column : velt::mgr::schema::applMainColumns()) columns.push_back(column.name);
    for (const std::string& column : columns) {
        SCOPED_TRACE(column);
        std::map<std::string, Rows> built;
        for (const char* table : tables) {
            BuildWorkTable(table, s, 0);
            built[table] = rows(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        }
        const Variant rowid = value("SELECT rowid FROM ApplMain WHERE appl_num = 'KR3'");
        const Variant old = value("SELECT " + column + " FROM ApplMain WHERE rowid = ?", {rowid});
        const Variant changed = column == "rowid" ? Variant(1000) : Variant("1999-09-09|Q");
        db().execute("UPDATE ApplMain SET " + column + " = ? WHERE rowid = ?", {changed, rowid});
        for (const char* table : tables) {
            if (!holds(table, s)) continue;
            db().execute("DELETE FROM WorkTableState WHERE table_name = ?", {table});
            BuildWorkTable(table, s, 0);
            EXPECT_EQ(rows(std::string("SELECT * FROM ") + table + " ORDER BY rowid"), built[table])
                << table << " reads " << column << ", which no trigger watches";
        }
        db().execute("UPDATE ApplMain SET " + column + " = ? WHERE rowid = ?", {old, column == "rowid" ? changed : rowid});
    }
}

// An update forgets the tables built from a column it writes, and only
// those: a filter mark costs SubjectAppl alone, not ApplInfo with every
// abstract. SubjectAppl goes with every one of them, since an unchanged
// SubjectAppl stands for unchanged patents (KeptReads.h). Moving a patent
// to another subject forgets both subjects. That what stays is right is
// EveryColumnABuilderReadsIsWatched's part.
TEST_F(WorkTableStateTest, AnUpdateForgetsOnlyTheTablesBuiltFromWhatItWrites) {
    const std::vector<std::string> tables = {"SubjectAppl",  "ApplInfo",     "ApplPriority",
                                             "ApplAssignee", "ApplInventor", "ApplIpc",
                                             "ApplUscode",   "ApplFamily",   "ApplCitation"};
    const std::vector<std::string> every = tables;
    struct Case {
        const char* set;
        std::vector<std::string> forgotten;
    };
    const Case cases[] = {
        {"filter_flag = 0", {"SubjectAppl"}},
        {"code_tech = 'T9'", {"SubjectAppl"}},
        {"title = 'new title'", {"SubjectAppl", "ApplInfo"}},
        {"abstract = 'new abstract', reg_date = '2011-01-01'", {"SubjectAppl", "ApplInfo"}},
        {"assignees = 'Z|Y'", {"SubjectAppl", "ApplAssignee"}},
        {"ipc = 'A01B', citations = 'C9'", {"SubjectAppl", "ApplIpc", "ApplCitation"}},
        {"appl_num = 'KR7'", every},
        {"fis = 'F1', site_from = 'web', state = 2, seq = 5", {}},
        {"filter_flag = filter_flag", {"SubjectAppl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        for (const std::string& table : tables) BuildWorkTable(table, s, 0);
        velt::db::Connection& conn = sharedConn().conn();
        conn.execute("BEGIN");
        conn.execute(std::string("UPDATE ApplMain SET ") + c.set + " WHERE appl_num = 'KR1'");
        std::vector<std::string> forgotten;
        for (const std::string& table : tables)
            if (!holds(table, s)) forgotten.push_back(table);
        conn.execute("ROLLBACK");
        EXPECT_EQ(forgotten, c.forgotten);
    }
    // A patent moved to T forgets both subjects' tables, whatever they are.
    for (const std::string& table : tables) BuildWorkTable(table, s, 0);
    BuildApplIpc(t, 0);
    db().execute("UPDATE ApplMain SET subject_id = ? WHERE appl_num = 'KR2'", {t});
    for (const std::string& table : tables) EXPECT_FALSE(holds(table, s)) << table;
    EXPECT_FALSE(holds("ApplIpc", t));
}

// A database made before the record existed gets it when opened; writes
// made before then were not counted, so nothing counts as built. One made
// while an update forgot every table of the subject gets the triggers per
// table in place of that one.
TEST_F(WorkTableStateTest, AnOlderDatabaseGetsTheRecordWhenOpened) {
    BuildApplIpc(s, 0);
    db().execute("DROP TRIGGER WorkTableState_ApplMain_update_ApplIpc");
    EXPECT_FALSE(holds("ApplIpc", s));
    db().execute("UPDATE ApplMain SET ipc = 'Y' WHERE appl_num = 'KR1'");
    resetModuleState();
    OpenDatabase();
    EXPECT_EQ(value("SELECT count(*) FROM sqlite_master WHERE name = 'WorkTableState_ApplMain_update_ApplIpc'"),
              Variant(1));
    EXPECT_EQ(value("SELECT count(*) FROM WorkTableState"), Variant(0));
    BuildApplIpc(s, 0);
    EXPECT_EQ(rows("SELECT ipc FROM ApplIpc ORDER BY ipc"), (Rows{{"G06F"}, {"Y"}}));
    EXPECT_TRUE(holds("ApplIpc", s));

    db().execute("DROP TRIGGER WorkTableState_ApplMain_update_ApplInfo");
    db().execute(
        "CREATE TRIGGER WorkTableState_ApplMain_update AFTER UPDATE OF filter_flag ON ApplMain BEGIN "
        "DELETE FROM WorkTableState WHERE subject_id IN (OLD.subject_id, NEW.subject_id); END");
    resetModuleState();
    OpenDatabase();
    EXPECT_EQ(value("SELECT count(*) FROM sqlite_master WHERE name = 'WorkTableState_ApplMain_update'"), Variant(0));
    EXPECT_EQ(value("SELECT count(*) FROM sqlite_master WHERE name LIKE 'WorkTableState_ApplMain_update_%'"),
              Variant(9));
    BuildApplIpc(s, 0);
    db().execute("UPDATE ApplMain SET filter_flag = 0 WHERE appl_num = 'KR1'");
    EXPECT_TRUE(holds("ApplIpc", s));
}

// A database whose last builds moved only with this build's own builders
// gets the triggers that move them with any record when opened: what its
// tables hold stays counted, and a rebuild that an older builder recorded
// in WorkTableState alone becomes the table's last build, then and later.
TEST_F(WorkTableStateTest, ADatabaseWithoutTheBuildTriggersGetsThemAndKeepsItsRecord) {
    const auto olderBuilderRecords = [&](const char* table, std::int32_t subject) {
        db().execute("DELETE FROM WorkTableState WHERE table_name = ?", {table});
        db().execute(std::string("INSERT INTO WorkTableState (table_name, subject_id, top_rowid, stamp) "
                                 "SELECT ?, ?, max(rowid), random() FROM ") + table,
                     {table, subject});
    };
    const auto lastIsHeld = [&](const char* table) {
        const std::optional<WorkTableBuild> held = heldWorkTable(sharedConn().conn(), table);
        const std::optional<WorkTableBuild> last = lastWorkTableBuild(sharedConn().conn(), table);
        return held && last && held->subjectId == last->subjectId && held->stamp == last->stamp;
    };
    BuildApplIpc(s, 0);
    BuildApplAssignee(s, 0);
    db().execute("DROP TRIGGER WorkTableBuilds_WorkTableState_insert");
    db().execute("DROP TRIGGER WorkTableBuilds_WorkTableState_update");
    olderBuilderRecords("ApplAssignee", s);
    EXPECT_FALSE(lastIsHeld("ApplAssignee"));
    resetModuleState();
    OpenDatabase();
    EXPECT_EQ(value("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'WorkTableState'"),
              Variant(2));
    EXPECT_TRUE(holds("ApplIpc", s));
    EXPECT_TRUE(lastIsHeld("ApplIpc"));
    EXPECT_TRUE(lastIsHeld("ApplAssignee"));
    olderBuilderRecords("ApplIpc", s);
    EXPECT_TRUE(lastIsHeld("ApplIpc"));
    // A record without a stamp (a builder from before the stamps) is a
    // build of its own too.
    const WorkTableBuild before = *lastWorkTableBuild(sharedConn().conn(), "ApplIpc");
    db().execute("UPDATE WorkTableState SET stamp = NULL WHERE table_name = 'ApplIpc'");
    const std::optional<WorkTableBuild> after = lastWorkTableBuild(sharedConn().conn(), "ApplIpc");
    ASSERT_TRUE(after);
    EXPECT_NE(after->stamp, before.stamp);
}

// The half of the kill test that runs in a process of its own: builds
// ApplAssignee for the subject named in the environment and is killed at
// its second progress step, with part of the rows written.
TEST(WorkTableKillChild, DISABLED_RebuildKilledHalfway) {
    const char* subject = std::getenv("VELT_TEST_KILL_SUBJECT");
    if (!subject) GTEST_SKIP() << "run by KilledRebuildIsNeverBelievedCurrent";
    OpenDatabase();
    KillingSink sink;
    BuildApplAssignee(std::atoi(subject), 3, sink);
}

TEST_F(WorkTableStateTest, AKilledRebuildIsNeverBelievedCurrent) {
    for (int i = 3; i <= 12; ++i) addPatent(s, s, "KR" + std::to_string(i), {{"assignees", "N" + std::to_string(i)}});
    BuildApplAssignee(t, 0);
    const Rows held = rows("SELECT * FROM ApplAssignee");

    const std::string filter = "--gtest_filter=WorkTableKillChild.DISABLED_RebuildKilledHalfway";
    const std::string variable = "VELT_TEST_KILL_SUBJECT=" + std::to_string(s);
    std::vector<char*> argv = {const_cast<char*>("/proc/self/exe"),
                               const_cast<char*>("--gtest_also_run_disabled_tests"),
                               const_cast<char*>(filter.c_str()), nullptr};
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), env.data()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended without being killed, status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    // The table and its record are those from before the rebuild.
    EXPECT_EQ(rows("SELECT * FROM ApplAssignee"), held);
    EXPECT_TRUE(holds("ApplAssignee", t));
    EXPECT_FALSE(holds("ApplAssignee", s));
    EXPECT_EQ(stepsOf(BuildApplAssignee, s), 1);
    EXPECT_EQ(count("SELECT count(*) FROM ApplAssignee"), 13);
}

}  // namespace
}  // namespace velt::mgr::charts::test
