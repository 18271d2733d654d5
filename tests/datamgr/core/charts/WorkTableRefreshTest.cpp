// A working table whose subject had only some of its patents written since
// its build is brought up to date by replacing those patents' rows: the
// table refreshed must be, row for row and rowid for rowid, the one a whole
// rebuild gives, and everything else must still rebuild it whole.

#include "tests/datamgr/core/charts/ChartsFixture.h"
#include "tests/support/OtherTool.h"

#include "datamgr/charts/frmChart003Condition.h"
#include "datamgr/codes/RepNames.h"
#include "datamgr/core/charts/WorkTableState.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/intake/FilterApplication.h"
#include "datamgr/core/merge/WorkingCopies.h"
#include "platform/db/Compaction.h"
#include "platform/db/Recordset.h"
#include "platform/forms/ListBox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace velt::mgr::charts::test {
namespace {

const std::vector<std::string> kTables = {"SubjectAppl",  "ApplInfo",     "ApplPriority",
                                          "ApplAssignee", "ApplInventor", "ApplIpc",
                                          "ApplUscode",   "ApplFamily",   "ApplCitation"};

// Every row of a table with its rowid, in rowid order, read on `conn`.
Rows tableRows(velt::db::Connection& conn, const std::string& table) {
    return velt::testsupport::readRows(conn, "SELECT rowid, * FROM main." + table + " ORDER BY rowid");
}

std::string wayOf(const std::string& table) {
    const std::optional<WorkTableUpdate> update = lastWorkTableUpdate(table);
    if (!update) return "none";
    switch (update->way) {
        case WorkTableUpdate::Way::Held:
            return "held";
        case WorkTableUpdate::Way::Refreshed:
            return "refreshed " + std::to_string(update->patents);
        case WorkTableUpdate::Way::Rebuilt:
            return "rebuilt: " + update->reason;
    }
    return "?";
}

// Runs a child process of this test program: the disabled test `name`,
// with the environment given added, its output into `output`. Its exit
// status; the output is shown when it ended with a failure.
int runChild(const std::string& name, const std::vector<std::string>& variables, const std::string& output) {
    const std::string filter = "--gtest_filter=" + name;
    std::vector<char*> argv = {const_cast<char*>("/proc/self/exe"),
                               const_cast<char*>("--gtest_also_run_disabled_tests"),
                               const_cast<char*>(filter.c_str()), nullptr};
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    for (const std::string& v : variables) env.push_back(const_cast<char*>(v.c_str()));
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), env.data());
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        std::ifstream in(output);
        std::stringstream text;
        text << in.rdbuf();
        ADD_FAILURE() << name << " ended with status " << status << ":\n" << text.str();
    }
    return status;
}

class WorkTableRefreshTest : public ChartsTest {
protected:
    void SetUp() override {
        ChartsTest::SetUp();
        s = addSubject("반도체");
        t = addSubject("배터리");
        for (int i = 1; i <= 6; ++i) addPatent(s, s, "KR" + std::to_string(i), fields(i));
        addPatent(t, t, "JP1", fields(7));
        addPatent(t, t, "JP2", fields(8));
    }

    static Fields fields(int i) {
        const std::string n = std::to_string(i);
        return {{"assignees", "A" + n + "|B" + n + (i % 2 ? "| |C" : "")},
                {"assignees_country", "KR|US"},
                {"inventors", "Kim " + n + "|Lee"},
                {"priority_nums", "KR 10-" + n + "|US " + n},
                {"priority_dates", "2000-0" + n + "-01|2001-01-01"},
                {"ipc", "H01L " + n + "/00|G06F 1/00"},
                {"uscodes", "438/" + n},
                {"families", "US" + n + "||JP" + n},
                {"citations", "C" + n},
                {"appl_date", "200" + n + "-02-03"},
                {"title", "title " + n},
                {"abstract", "abstract " + n}};
    }

    velt::db::Connection& ours() { return sharedConn().conn(); }

    void buildAll(std::int32_t subject) {
        for (const std::string& table : kTables) BuildWorkTable(table, subject, 0);
    }

    std::map<std::string, Rows> dumpAll(velt::db::Connection& conn) {
        std::map<std::string, Rows> out;
        for (const std::string& table : kTables) out[table] = tableRows(conn, table);
        return out;
    }

    // What a whole rebuild of every table gives now: built inside a
    // transaction of ours without any base to refresh from, read, and
    // rolled back, so that the file keeps what the refreshes left.
    std::map<std::string, Rows> wholeRebuild(std::int32_t subject) {
        velt::db::Connection& conn = ours();
        conn.execute("BEGIN");
        std::map<std::string, Rows> out;
        try {
            conn.execute("DELETE FROM WorkTableBase");
            conn.execute("DELETE FROM WorkTableState");
            for (const std::string& table : kTables) {
                BuildWorkTable(table, subject, 0);
                if (lastWorkTableUpdate(table)->way != WorkTableUpdate::Way::Rebuilt)
                    ADD_FAILURE() << table << " was not rebuilt whole: " << wayOf(table);
            }
            out = dumpAll(conn);
        } catch (...) {
            conn.execute("ROLLBACK");
            throw;
        }
        conn.execute("ROLLBACK");
        return out;
    }

    // Brings every table up to date for `subject` and checks it against a
    // whole rebuild; the way each table went.
    std::map<std::string, std::string> checkAll(std::int32_t subject) {
        buildAll(subject);
        std::map<std::string, std::string> ways;
        for (const std::string& table : kTables) ways[table] = wayOf(table);
        const std::map<std::string, Rows> refreshed = dumpAll(ours());
        const std::map<std::string, Rows> whole = wholeRebuild(subject);
        for (const std::string& table : kTables) {
            EXPECT_EQ(refreshed.at(table), whole.at(table))
                << table << " (" << ways[table] << ") differs from a whole rebuild:\n"
                << velt::testsupport::describe(refreshed.at(table)) << "against\n"
                << velt::testsupport::describe(whole.at(table));
            EXPECT_TRUE(workTableHolds(ours(), table, subject)) << table;
        }
        return ways;
    }

    // The plain writer: another connection, knowing nothing of the tables.
    velt::db::Connection& other() { return db(); }

    std::int32_t s = 0;
    std::int32_t t = 0;
};

// One write to the subject's patents: every table it concerns is
// refreshed by the patents written, exactly as a whole rebuild writes
// them, also where the rows of a patent grow, shrink, move in from another
// subject or go.
struct RefreshCase {
    const char* name;
    const char* statement;  // each "?" is subject S, "!" subject T
    std::map<std::string, int> refreshed;  // table: patents replaced; the others held
};

void PrintTo(const RefreshCase& c, std::ostream* os) {
    *os << c.name;
}

class RefreshCaseTest : public WorkTableRefreshTest, public ::testing::WithParamInterface<RefreshCase> {};

std::map<std::string, int> everyTable(int patents) {
    std::map<std::string, int> out;
    for (const std::string& table : kTables) out[table] = patents;
    return out;
}

TEST_P(RefreshCaseTest, ReplacesOnlyThePatentsWritten) {
    const RefreshCase& c = GetParam();
    buildAll(s);
    velt::db::Params params;
    std::string statement;
    for (const char* p = c.statement; *p; ++p) {
        if (*p == '?' || *p == '!') {
            statement += '?';
            params.emplace_back(*p == '?' ? s : t);
        } else {
            statement += *p;
        }
    }
    other().execute(statement, params);
    std::map<std::string, int> got;
    for (const auto& [table, way] : checkAll(s)) {
        if (way.rfind("refreshed ", 0) == 0)
            got[table] = std::stoi(way.substr(10));
        else if (way != "held")
            ADD_FAILURE() << table << ": " << way;
    }
    EXPECT_EQ(got, c.refreshed);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, RefreshCaseTest,
    ::testing::Values(
        RefreshCase{"ListGrows", "UPDATE ApplMain SET assignees = 'X|Y|Z|W', ipc = 'A|B|C' WHERE appl_num = 'KR3'",
                    {{"SubjectAppl", 1}, {"ApplAssignee", 1}, {"ApplIpc", 1}}},
        RefreshCase{"ListShrinksToNothing", "UPDATE ApplMain SET inventors = ' | ', families = NULL WHERE appl_num = 'KR2'",
                    {{"SubjectAppl", 1}, {"ApplInventor", 1}, {"ApplFamily", 1}}},
        RefreshCase{"TitleOfTwo", "UPDATE ApplMain SET title = title || '+' WHERE appl_num IN ('KR1', 'KR6')",
                    {{"SubjectAppl", 2}, {"ApplInfo", 2}}},
        RefreshCase{"FilterMark", "UPDATE ApplMain SET filter_flag = 1 - filter_flag WHERE appl_num = 'KR4'",
                    {{"SubjectAppl", 1}}},
        RefreshCase{"NumberChanged", "UPDATE ApplMain SET appl_num = appl_num || 'X' WHERE appl_num LIKE 'KR5%'",
                    everyTable(1)},
        RefreshCase{"PatentAdded",
                    "INSERT INTO ApplMain (root_id, subject_id, appl_num, assignees, ipc, filter_flag) "
                    "VALUES (?, ?, 'KR9', 'N1|N2', 'X', 1)",
                    everyTable(1)},
        RefreshCase{"PatentAddedBeforeTheOthers",
                    "INSERT INTO ApplMain (rowid, root_id, subject_id, appl_num, assignees, ipc, filter_flag) "
                    "VALUES (-7, ?, ?, 'KR0', 'First|Second', 'Y', 1)",
                    everyTable(1)},
        RefreshCase{"PatentDeleted", "DELETE FROM ApplMain WHERE appl_num = 'KR2'", everyTable(1)},
        RefreshCase{"PatentMovedIn", "UPDATE ApplMain SET subject_id = ? WHERE appl_num = 'JP1'", everyTable(1)},
        RefreshCase{"PatentMovedOut", "UPDATE ApplMain SET subject_id = ! WHERE appl_num = 'KR4'", everyTable(1)},
        RefreshCase{"PatentReplacedByAnotherSubjects",
                    "INSERT OR REPLACE INTO ApplMain (rowid, root_id, subject_id, appl_num, assignees, filter_flag) "
                    "SELECT m.rowid, !, !, 'JP7', 'Other', 1 FROM ApplMain m WHERE m.appl_num = 'KR3'",
                    everyTable(1)}),
    [](const ::testing::TestParamInfo<RefreshCase>& info) { return std::string(info.param.name); });

// Everything but writes to the subject's patents still rebuilds a table
// whole, and says why.
struct WholeCase {
    const char* name;
    std::function<void(velt::db::Connection& other, std::int32_t s, std::int32_t t)> change;
    const char* table;
    const char* reason;  // a part of the reason given
};

void PrintTo(const WholeCase& c, std::ostream* os) {
    *os << c.name;
}

class WholeCaseTest : public WorkTableRefreshTest, public ::testing::WithParamInterface<WholeCase> {};

TEST_P(WholeCaseTest, RebuildsWhole) {
    const WholeCase& c = GetParam();
    buildAll(s);
    // A patent written too: without the change itself, a refresh.
    other().execute("UPDATE ApplMain SET title = 'x', assignees = 'x', ipc = 'x' WHERE appl_num = 'KR1'");
    c.change(other(), s, t);
    BuildWorkTable(c.table, s, 0);
    const WorkTableUpdate update = *lastWorkTableUpdate(c.table);
    EXPECT_EQ(update.way, WorkTableUpdate::Way::Rebuilt) << wayOf(c.table);
    EXPECT_NE(update.reason.find(c.reason), std::string::npos) << update.reason;
    checkAll(s);
}

// The triggers of a table as a builder of the build before makes them
// again around its rebuild: they forget the record and nothing else.
void olderTriggers(velt::db::Connection& other, const std::string& table) {
    for (const char* event : {"insert", "delete"}) {
        const std::string name = "WorkTableState_" + table + "_" + event;
        other.execute("DROP TRIGGER " + name);
        other.execute("CREATE TRIGGER " + name + " AFTER " + (std::string(event) == "insert" ? "INSERT" : "DELETE") +
                      " ON " + table + " BEGIN DELETE FROM WorkTableState WHERE table_name = '" + table + "'; END");
    }
}

// A rebuild of ApplIpc by a builder that knows no bases: its triggers set
// aside (made again as they were, or as the build before makes them), the
// rows written one after the other, its record alone.
void olderRebuild(velt::db::Connection& other, std::int32_t s, bool triggersOfBefore) {
    std::vector<std::pair<std::string, std::string>> triggers;
    for (const char* event : {"insert", "delete"}) {
        const std::string name = std::string("WorkTableState_ApplIpc_") + event;
        triggers.emplace_back(name, other.scalar("SELECT sql FROM sqlite_master WHERE name = ?", {name}).toString());
    }
    other.execute("BEGIN IMMEDIATE");
    for (const auto& [name, sql] : triggers) other.execute("DROP TRIGGER " + name);
    other.execute("DELETE FROM ApplIpc");
    other.execute(
        "INSERT INTO ApplIpc (appl_num, ipc) SELECT NULLIF(trim(m.appl_num), ''), s.trimmed FROM ApplMain m, "
        "list_items(m.ipc, '|') s WHERE m.subject_id = ? AND s.trimmed IS NOT NULL ORDER BY m.rowid, s.pos",
        {s});
    for (const auto& [name, sql] : triggers) other.execute(sql);
    if (triggersOfBefore) olderTriggers(other, "ApplIpc");
    other.execute("DELETE FROM WorkTableState WHERE table_name = 'ApplIpc'");
    other.execute(
        "INSERT INTO WorkTableState (table_name, subject_id, top_rowid, stamp) "
        "SELECT 'ApplIpc', ?, max(rowid), random() FROM ApplIpc",
        {s});
    other.execute("COMMIT");
    other.execute("UPDATE ApplMain SET ipc = 'z' WHERE appl_num = 'KR3'");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WholeCaseTest,
    ::testing::Values(
        WholeCase{"AnotherSubject", [](velt::db::Connection&, std::int32_t, std::int32_t t) { BuildApplIpc(t, 0); },
                  "ApplIpc", "another subject"},
        WholeCase{"RowInsertedIntoTheTable",
                  [](velt::db::Connection& o, std::int32_t, std::int32_t) {
                      o.execute("INSERT INTO ApplAssignee (appl_num, assignee) VALUES ('KR1', 'slipped in')");
                  },
                  "ApplAssignee", "no build to refresh from"},
        WholeCase{"RowOfTheTableChanged",
                  [](velt::db::Connection& o, std::int32_t, std::int32_t) {
                      o.execute("UPDATE ApplInfo SET title = 'changed' WHERE appl_num = 'KR4'");
                  },
                  "ApplInfo", "no build to refresh from"},
        WholeCase{"RowOfTheTableDeleted",
                  [](velt::db::Connection& o, std::int32_t, std::int32_t) {
                      o.execute("DELETE FROM ApplIpc WHERE rowid = (SELECT min(rowid) FROM ApplIpc)");
                  },
                  "ApplIpc", "no build to refresh from"},
        WholeCase{"TableEmptied", [](velt::db::Connection& o, std::int32_t, std::int32_t) { o.execute("DELETE FROM ApplIpc"); },
                  "ApplIpc", "no build to refresh from"},
        WholeCase{"TableRenamedAsideAndMadeAgain",
                  [](velt::db::Connection& o, std::int32_t, std::int32_t) {
                      o.execute("ALTER TABLE ApplFamily RENAME TO ApplFamily_aside");
                      o.execute("CREATE TABLE ApplFamily AS SELECT * FROM ApplFamily_aside");
                  },
                  "ApplFamily", "no build to refresh from"},
        WholeCase{"PatentRenumbered",
                  [](velt::db::Connection& o, std::int32_t, std::int32_t) {
                      o.execute("UPDATE ApplMain SET rowid = (SELECT max(rowid) + 5 FROM ApplMain) WHERE appl_num = "
                                "'KR2'");
                  },
                  "ApplIpc", "no build to refresh from"},
        WholeCase{"SubjectChangedWholesale",
                  [](velt::db::Connection& o, std::int32_t s, std::int32_t) {
                      for (int i = 0; i < 12; ++i)
                          o.execute("UPDATE ApplMain SET title = title WHERE subject_id = ?", {s});
                  },
                  "ApplInfo", "changed wholesale"},
        WholeCase{"RebuiltByTheBuildBefore",
                  [](velt::db::Connection& o, std::int32_t s, std::int32_t) { olderRebuild(o, s, true); },
                  "ApplIpc", "no build to refresh from"},
        WholeCase{"RebuiltByABuilderWithoutBases",
                  [](velt::db::Connection& o, std::int32_t s, std::int32_t) { olderRebuild(o, s, false); },
                  "ApplIpc", "rebuilt since by a program that notes no changes"},
        WholeCase{"TriggersMadeByTheBuildBefore",
                  [](velt::db::Connection& o, std::int32_t, std::int32_t) {
                      // They let a row slip into the table without its base
                      // going.
                      olderTriggers(o, "ApplFamily");
                      o.execute("INSERT INTO ApplFamily (appl_num, family_num) VALUES ('KR1', 'slipped in')");
                      o.execute("UPDATE ApplMain SET families = 'Z' WHERE appl_num = 'KR2'");
                  },
                  "ApplFamily", "no build to refresh from"},
        WholeCase{"NoteTriggerMissing",
                  [](velt::db::Connection& o, std::int32_t, std::int32_t) {
                      o.execute("DROP TRIGGER WorkTableState_ApplMain_update_ApplUscode");
                      o.execute("UPDATE ApplMain SET uscodes = 'Q' WHERE appl_num = 'KR2'");
                  },
                  "ApplUscode", "no build to refresh from"},
        WholeCase{"NotesDeleted",
                  [](velt::db::Connection& o, std::int32_t, std::int32_t) {
                      o.execute("DELETE FROM WorkTableChanges WHERE table_name = 'ApplAssignee'");
                  },
                  "ApplAssignee", "no build to refresh from"},
        WholeCase{"CompactedWithoutTheIndexThatKeepsItsRowids",
                  [](velt::db::Connection& o, std::int32_t, std::int32_t) {
                      o.execute("DROP INDEX ix_ApplCitation_rowids_kept");
                      o.execute("VACUUM");
                  },
                  "ApplCitation", "renumbered"},
        WholeCase{"UniqueKeyOnApplMain",
                  [](velt::db::Connection& o, std::int32_t, std::int32_t) {
                      o.execute("CREATE UNIQUE INDEX ux_test ON ApplMain (subject_id, appl_num)");
                  },
                  "ApplAssignee", "unique key"},
        WholeCase{"PatentBeyondTheLayout",
                  [](velt::db::Connection& o, std::int32_t s, std::int32_t) {
                      o.execute(
                          "INSERT INTO ApplMain (rowid, root_id, subject_id, appl_num, ipc, filter_flag) "
                          "VALUES (9000000000000000000, ?, ?, 'KR99', 'far', 1)",
                          {s, s});
                  },
                  "ApplIpc", "beyond the rows' layout"}),
    [](const ::testing::TestParamInfo<WholeCase>& info) { return std::string(info.param.name); });

// Another tool that renumbers the subject's patents or takes one out
// without a trigger seeing it, then one ordinary edit of one patent that
// every table is built from: the tables must not be "refreshed" by that
// patent alone (another patent's rows would be replaced), but rebuilt
// whole, and the applicant ranking must count what ApplMain holds.
struct OtherToolCase {
    const char* name;
    const char* script;  // Python, on the connection `db`
};

void PrintTo(const OtherToolCase& c, std::ostream* os) {
    *os << c.name;
}

class OtherToolTest : public WorkTableRefreshTest, public ::testing::WithParamInterface<OtherToolCase> {
protected:
    // The applicant ranking's list as the dialog shows it, without its last
    // line ("UnKnown"), sorted.
    std::vector<std::string> applicantList(std::int32_t subject) {
        frmChart003Condition dialog;
        dialog.showFor(subject, "CHT003");
        std::vector<std::string> lines;
        velt::forms::ListBox* list = dialog.itemList(0).list;
        for (int i = 0; i + 1 < list->ListCount(); ++i) lines.push_back(list->List(i));
        dialog.cmdClose_Click();
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // The same counted by one plain statement over ApplMain.
    std::vector<std::string> plainApplicantCounts(std::int32_t subject) {
        std::vector<std::string> lines;
        for (const Row& r : rows("SELECT s.trimmed, count(*) FROM ApplMain m, list_items(m.assignees, '|') s "
                                 "WHERE m.subject_id = ? AND m.filter_flag = 1 AND s.trimmed IS NOT NULL "
                                 "GROUP BY s.trimmed",
                                 {subject}))
            lines.push_back("[" + r[1].toString() + "]" + r[0].toString());
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

TEST_P(OtherToolTest, RenumberedOrReplacedPatentsRebuildTheTablesWhole) {
    const OtherToolCase& c = GetParam();
    // A gap before most of the subject's patents.
    other().execute("DELETE FROM ApplMain WHERE appl_num = 'KR2'");
    buildAll(s);
    ASSERT_EQ(velt::testsupport::runOtherTool(dbPath(), home().home(), c.script), 0);
    other().execute("UPDATE ApplMain SET appl_num = 'KR5E' WHERE appl_num = 'KR5'");
    const std::map<std::string, std::string> ways = checkAll(s);
    for (const auto& [table, way] : ways)
        EXPECT_EQ(way.rfind("rebuilt: the subject's patents are not the rows its build recorded", 0), 0u)
            << table << ": " << way;
    EXPECT_EQ(applicantList(s), plainApplicantCounts(s));
    // And refreshed again from the new bases.
    other().execute("UPDATE ApplMain SET assignees = 'A6|Z' WHERE appl_num = 'KR6'");
    EXPECT_EQ(checkAll(s).at("ApplAssignee"), "refreshed 1");
    EXPECT_EQ(applicantList(s), plainApplicantCounts(s));
}

INSTANTIATE_TEST_SUITE_P(
    Renumberings, OtherToolTest,
    ::testing::Values(
        // The way SQLite documents a change of a table's layout: a new
        // table, the rows copied, the old one dropped, the new one renamed,
        // its indexes and triggers made again.
        OtherToolCase{"ApplMainMadeAnew",
                      "db.execute('PRAGMA foreign_keys = OFF')\n"
                      "db.execute('BEGIN')\n"
                      "made = db.execute(\"SELECT sql FROM sqlite_master WHERE tbl_name = 'ApplMain' "
                      "AND type IN ('index', 'trigger') AND sql IS NOT NULL\").fetchall()\n"
                      "table = db.execute(\"SELECT sql FROM sqlite_master WHERE type = 'table' "
                      "AND name = 'ApplMain'\").fetchone()[0]\n"
                      "db.execute(table.replace('ApplMain', 'ApplMain_new', 1))\n"
                      "db.execute('INSERT INTO ApplMain_new SELECT * FROM ApplMain')\n"
                      "db.execute('DROP TABLE ApplMain')\n"
                      "db.execute('ALTER TABLE ApplMain_new RENAME TO ApplMain')\n"
                      "for (sql,) in made: db.execute(sql)\n"
                      "db.execute('COMMIT')"},
        OtherToolCase{"CompactedWithoutIndexes",
                      "made = db.execute(\"SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                      "AND tbl_name = 'ApplMain' AND sql IS NOT NULL\").fetchall()\n"
                      "for (name, sql) in made: db.execute('DROP INDEX \"%s\"' % name)\n"
                      "db.execute('VACUUM')\n"
                      "for (name, sql) in made: db.execute(sql)"},
        // The patent's old row goes without any trigger firing; its new
        // row comes at the end.
        OtherToolCase{"ReplacedThroughATransientUniqueKey",
                      "db.execute('CREATE UNIQUE INDEX other_tool_key ON ApplMain (subject_id, appl_num)')\n"
                      "db.execute(\"INSERT OR REPLACE INTO ApplMain (root_id, subject_id, appl_num, assignees, "
                      "ipc, title, filter_flag) SELECT root_id, subject_id, appl_num, 'Replaced', 'R01B', "
                      "'replaced', filter_flag FROM ApplMain WHERE appl_num = 'KR3'\")\n"
                      "db.execute('DROP INDEX other_tool_key')"}),
    [](const ::testing::TestParamInfo<OtherToolCase>& info) { return std::string(info.param.name); });

// Another program's write to a patent noted already, with whatever
// conflict clause its statement carries: the write succeeds (the notes'
// unique key is never met), and the next refresh brings it in.
struct ConflictClauseCase {
    const char* name;
    const char* script;  // Python, on the connection `db`
    const char* title;   // KR2's title afterwards
};

void PrintTo(const ConflictClauseCase& c, std::ostream* os) {
    *os << c.name;
}

class ConflictClauseTest : public WorkTableRefreshTest, public ::testing::WithParamInterface<ConflictClauseCase> {};

TEST_P(ConflictClauseTest, AWriteToANotedPatentSucceedsAndIsRefreshed) {
    const ConflictClauseCase& c = GetParam();
    buildAll(s);
    other().execute("UPDATE ApplMain SET title = 'noted', assignees = 'Noted' WHERE appl_num = 'KR2'");
    ASSERT_EQ(count("SELECT count(*) FROM WorkTableChanges WHERE patent = (SELECT rowid FROM ApplMain WHERE "
                    "appl_num = 'KR2')"),
              3);  // SubjectAppl, ApplInfo, ApplAssignee
    ASSERT_EQ(velt::testsupport::runOtherTool(dbPath(), home().home(), c.script), 0);
    const std::map<std::string, std::string> ways = checkAll(s);
    EXPECT_EQ(value("SELECT title FROM ApplInfo WHERE appl_num = 'KR2'"), Variant(c.title));
    for (const auto& [table, way] : ways)
        EXPECT_TRUE(way == "held" || way.rfind("refreshed", 0) == 0) << table << ": " << way;
}

#define KR2_ROWID "(SELECT rowid FROM ApplMain WHERE appl_num = 'KR2')"
INSTANTIATE_TEST_SUITE_P(
    Clauses, ConflictClauseTest,
    ::testing::Values(
        ConflictClauseCase{"UpdateOrAbort",
                           "db.execute(\"UPDATE OR ABORT ApplMain SET title = 'other tool' WHERE appl_num = 'KR2'\")",
                           "other tool"},
        ConflictClauseCase{"UpdateOrFail",
                           "db.execute(\"UPDATE OR FAIL ApplMain SET title = 'other tool' WHERE appl_num = 'KR2'\")",
                           "other tool"},
        // Its whole unit of work would go with a conflict.
        ConflictClauseCase{"UpdateOrRollbackInAUnit",
                           "db.execute('BEGIN')\n"
                           "db.execute(\"UPDATE ApplMain SET title = 'unit' WHERE appl_num = 'KR4'\")\n"
                           "db.execute(\"UPDATE OR ROLLBACK ApplMain SET title = 'other tool' WHERE appl_num = "
                           "'KR2'\")\n"
                           "db.execute('COMMIT')\n"
                           "assert db.execute(\"SELECT title FROM ApplMain WHERE appl_num = 'KR4'\").fetchone()[0] "
                           "== 'unit'",
                           "other tool"},
        ConflictClauseCase{"UpdateOrIgnore",
                           "db.execute(\"UPDATE OR IGNORE ApplMain SET title = 'other tool' WHERE appl_num = 'KR2'\")",
                           "other tool"},
        ConflictClauseCase{"UpdateOrReplace",
                           "db.execute(\"UPDATE OR REPLACE ApplMain SET title = 'other tool' WHERE appl_num = "
                           "'KR2'\")",
                           "other tool"},
        // The patent taken out and put back under its rowid.
        ConflictClauseCase{"InsertOrAbort",
                           "db.execute(\"CREATE TEMP TABLE kept AS SELECT rowid AS id, * FROM ApplMain WHERE "
                           "appl_num = 'KR2'\")\n"
                           "db.execute(\"DELETE FROM ApplMain WHERE appl_num = 'KR2'\")\n"
                           "db.execute(\"INSERT OR ABORT INTO ApplMain (rowid, root_id, subject_id, appl_num, "
                           "assignees, title, filter_flag) SELECT id, root_id, subject_id, appl_num, assignees, "
                           "'other tool', filter_flag FROM temp.kept\")",
                           "other tool"},
        ConflictClauseCase{"InsertOrRollback",
                           "db.execute(\"CREATE TEMP TABLE kept AS SELECT rowid AS id, * FROM ApplMain WHERE "
                           "appl_num = 'KR2'\")\n"
                           "db.execute('BEGIN')\n"
                           "db.execute(\"DELETE FROM ApplMain WHERE appl_num = 'KR2'\")\n"
                           "db.execute(\"INSERT OR ROLLBACK INTO ApplMain (rowid, root_id, subject_id, appl_num, "
                           "assignees, title, filter_flag) SELECT id, root_id, subject_id, appl_num, assignees, "
                           "'other tool', filter_flag FROM temp.kept\")\n"
                           "db.execute('COMMIT')",
                           "other tool"},
        ConflictClauseCase{"UpsertDoUpdate",
                           "db.execute(\"INSERT INTO ApplMain (rowid, subject_id, appl_num, title) VALUES (" KR2_ROWID
                           ", 0, 'KR2', 'new') ON CONFLICT DO UPDATE SET title = 'other tool'\")",
                           "other tool"},
        ConflictClauseCase{"UpsertDoNothing",
                           "db.execute(\"INSERT INTO ApplMain (rowid, subject_id, appl_num, title) VALUES (" KR2_ROWID
                           ", 0, 'KR2', 'new') ON CONFLICT DO NOTHING\")",
                           "noted"}),
    [](const ::testing::TestParamInfo<ConflictClauseCase>& info) { return std::string(info.param.name); });
#undef KR2_ROWID

// A compaction with nothing written, as the search agent's at its end:
// every table keeps its rowids and is found holding its subject's rows;
// after an edit, refreshed. The subject's patents start after a gap, and
// another subject's lie after them.
TEST_F(WorkTableRefreshTest, ACompactionKeepsEveryTableCurrent) {
    other().execute("DELETE FROM ApplMain WHERE appl_num = 'KR1'");
    buildAll(s);
    velt::db::compactDatabase(dbPath());
    for (const std::string& table : kTables) {
        BuildWorkTable(table, s, 0);
        EXPECT_EQ(wayOf(table), "held") << table;
    }
    other().execute("UPDATE ApplMain SET appl_num = 'KR4E' WHERE appl_num = 'KR4'");
    velt::db::compactDatabase(dbPath());
    for (const auto& [table, way] : checkAll(s)) EXPECT_EQ(way, "refreshed 1") << table;
}

// The notes stay bounded: a base takes at most its limit of notes, and the
// refresh or rebuild that uses them clears them.
TEST_F(WorkTableRefreshTest, NotesAreBoundedAndClearedByTheirRefresh) {
    buildAll(s);
    const std::int64_t limit = workTableChangeLimit(6);
    for (int i = 0; i < 3 * limit; ++i)
        addPatent(s, s, "NEW" + std::to_string(i), {{"ipc", "N|M"}});
    for (const std::string& table : kTables)
        EXPECT_LE(count("SELECT count(*) FROM WorkTableChanges WHERE table_name = ?", {table}), limit) << table;
    const std::string way = checkAll(s).at("ApplIpc");
    EXPECT_EQ(count("SELECT count(*) FROM WorkTableChanges"), 0);
    EXPECT_EQ(way.rfind("rebuilt: its subject changed wholesale", 0), 0u) << way;

    db().execute("UPDATE ApplMain SET ipc = 'P' WHERE appl_num = 'KR1'");
    EXPECT_EQ(count("SELECT count(*) FROM WorkTableChanges"), 2);  // ApplIpc's and SubjectAppl's
    BuildApplIpc(s, 0);
    EXPECT_EQ(wayOf("ApplIpc"), "refreshed 1");
    EXPECT_EQ(count("SELECT count(*) FROM WorkTableChanges"), 1);
    // Another subject's patents note nothing for S's tables.
    addPatent(t, t, "JP9", {{"ipc", "Q"}});
    EXPECT_EQ(count("SELECT count(*) FROM WorkTableChanges"), 1);
}

// A database of the build before (its triggers note nothing, it has no
// bases) is brought to this build when opened: the records stay, and the
// next change is refreshed.
TEST_F(WorkTableRefreshTest, ADatabaseOfTheBuildBeforeGetsTheNotes) {
    buildAll(s);
    for (const Row& trigger : rows("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                   "'WorkTableState\\_%' ESCAPE '\\'")) {
        std::string sql = trigger[1].toString();
        // Keep the first statement of the body: the record forgotten.
        sql = sql.substr(0, sql.find(';') + 1) + " END";
        db().execute("DROP TRIGGER " + trigger[0].toString());
        db().execute(sql);
    }
    db().execute("DROP TABLE WorkTableBase");
    db().execute("DROP TABLE WorkTableChanges");
    resetModuleState();
    OpenDatabase();
    EXPECT_TRUE(workTableHolds(ours(), "ApplIpc", s));
    EXPECT_TRUE(workTableHolds(ours(), "ApplInfo", s));
    db().execute("UPDATE ApplMain SET ipc = 'P' WHERE appl_num = 'KR1'");
    // No base yet: rebuilt whole once, refreshed after.
    const std::string first = checkAll(s).at("ApplIpc");
    EXPECT_EQ(first.rfind("rebuilt", 0), 0u) << first;
    db().execute("UPDATE ApplMain SET ipc = 'Q' WHERE appl_num = 'KR1'");
    EXPECT_EQ(checkAll(s).at("ApplIpc"), "refreshed 1");
}

// A database whose bases and notes lack the identities (the build before:
// its notes kept no number, its bases no sum of identities) gets them when
// opened: rebuilt whole once, refreshed after, exactly as a whole rebuild.
TEST_F(WorkTableRefreshTest, ADatabaseWithoutIdentitiesGetsThem) {
    buildAll(s);
    for (const Row& trigger : rows("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                   "'WorkTableState\\_ApplMain\\_%' ESCAPE '\\'"))
        db().execute("DROP TRIGGER " + trigger[0].toString());
    db().execute("ALTER TABLE WorkTableChanges DROP COLUMN appl_num");
    db().execute("ALTER TABLE WorkTableBase DROP COLUMN identity");
    resetModuleState();
    OpenDatabase();
    db().execute("UPDATE ApplMain SET ipc = 'P' WHERE appl_num = 'KR1'");
    const std::string first = checkAll(s).at("ApplIpc");
    EXPECT_EQ(first.rfind("rebuilt", 0), 0u) << first;
    db().execute("UPDATE ApplMain SET ipc = 'Q', appl_num = 'KR1A' WHERE appl_num = 'KR1'");
    EXPECT_EQ(checkAll(s).at("ApplIpc"), "refreshed 1");
}

// The notes' number column that an upgrade adds is TEXT, as in a new file:
// added as INTEGER (the upgrade of before), a number of digits only was
// noted as a number, never matched its base, and every refresh after an
// edit of that patent rebuilt the table whole. A file that upgrade left is
// mended when opened: rebuilt whole once, refreshed after.
TEST_F(WorkTableRefreshTest, TheNotesNumberColumnOfAnUpgradedFileIsText) {
    const std::string digits = "1020050012345";
    addPatent(s, s, digits, fields(9));
    const struct {
        const char* name;
        bool addedAsInteger;
    } cases[] = {{"a file from before the column", false}, {"a file the upgrade of before added it to", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        buildAll(s);
        // The triggers that name the column go while it is taken out, and
        // come back as they were: the file is as that upgrade left it.
        const Rows triggers = rows("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND sql LIKE "
                                   "'%WorkTableChanges%'");
        for (const Row& trigger : triggers) db().execute("DROP TRIGGER " + trigger[0].toString());
        db().execute("ALTER TABLE WorkTableChanges DROP COLUMN appl_num");
        if (c.addedAsInteger) {
            db().execute("ALTER TABLE WorkTableChanges ADD COLUMN appl_num INTEGER");
            for (const Row& trigger : triggers) db().execute(trigger[1].toString());
        }
        resetModuleState();
        OpenDatabase();
        EXPECT_EQ(value("SELECT type FROM pragma_table_info('WorkTableChanges') WHERE name = 'appl_num'"), "TEXT");
        db().execute("UPDATE ApplMain SET ipc = 'P' WHERE appl_num = ?", {digits});
        const std::string first = checkAll(s).at("ApplIpc");
        EXPECT_EQ(first.rfind("rebuilt", 0), 0u) << first;
        for (const char* ipc : {"Q", "R"}) {
            db().execute("UPDATE ApplMain SET ipc = ? WHERE appl_num = ?", {ipc, digits});
            EXPECT_EQ(checkAll(s).at("ApplIpc"), "refreshed 1") << ipc;
        }
    }
}

// The half of the kill test that runs in a process of its own: refreshes
// ApplAssignee for the subject named in the environment and is killed at
// its second progress step, the old rows of the patents written already
// out and the new ones not yet in.
TEST(WorkTableRefreshKillChild, DISABLED_RefreshKilledHalfway) {
    const char* subject = std::getenv("VELT_TEST_KILL_SUBJECT");
    if (!subject) GTEST_SKIP() << "run by AKilledRefreshLeavesTheTableAsItWas";
    OpenDatabase();
    KillingSink sink;
    BuildApplAssignee(std::atoi(subject), 3, sink);
}

TEST_F(WorkTableRefreshTest, AKilledRefreshLeavesTheTableAsItWas) {
    BuildApplAssignee(s, 0);
    db().execute("UPDATE ApplMain SET assignees = 'New|Names|Here' WHERE appl_num IN ('KR2', 'KR5')");
    const Rows held = rows("SELECT rowid, * FROM ApplAssignee ORDER BY rowid");
    const Rows base = rows("SELECT * FROM WorkTableBase WHERE table_name = 'ApplAssignee'");
    const Rows notes = rows("SELECT * FROM WorkTableChanges ORDER BY 1, 2");
    ASSERT_EQ(base.size(), 1u);

    const int status = runChild("WorkTableRefreshKillChild.DISABLED_RefreshKilledHalfway",
                                {"VELT_TEST_KILL_SUBJECT=" + std::to_string(s)}, home().file("child.txt").string());
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended without being killed, status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    EXPECT_EQ(rows("SELECT rowid, * FROM ApplAssignee ORDER BY rowid"), held);
    EXPECT_EQ(rows("SELECT * FROM WorkTableBase WHERE table_name = 'ApplAssignee'"), base);
    EXPECT_EQ(rows("SELECT * FROM WorkTableChanges ORDER BY 1, 2"), notes);
    EXPECT_FALSE(workTableHolds(ours(), "ApplAssignee", s));
    BuildApplAssignee(s, 0);
    EXPECT_EQ(wayOf("ApplAssignee"), "refreshed 2");
    EXPECT_EQ(tableRows(ours(), "ApplAssignee"), wholeRebuild(s).at("ApplAssignee"));
}

// ---------------------------------------------------------------------------
// The property: random sequences of writes, by our programs and by plain
// writers on another connection and in another process, each followed by a
// refresh of every table, which must give what a whole rebuild gives.

// The half that runs in another process: the statements of the file named
// in the environment, one per line, on a plain connection of its own, or
// (a line "filter <subject>") our filter applied by our program.
TEST(WorkTableRefreshOtherProcess, DISABLED_Writes) {
    const char* script = std::getenv("VELT_TEST_REFRESH_SCRIPT");
    const char* file = std::getenv("VELT_TEST_REFRESH_DB");
    if (!script || !file) GTEST_SKIP() << "run by RandomWritesRefreshAsAWholeRebuildWould";
    std::ifstream in(script);
    velt::db::Connection plainWriter(file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("filter ", 0) == 0) {
            OpenDatabase();
            const intake::FilterResult result = intake::ApplyFilter(std::atoi(line.c_str() + 7));
            ASSERT_TRUE(result.applied) << result.error;
        } else if (!line.empty()) {
            plainWriter.execute(line);
        }
    }
}

class RandomWrites {
public:
    RandomWrites(velt::db::Connection& other, std::uint32_t seed) : m_other(other), m_random(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool chance(int percent) { return below(100) < percent; }

    template <class T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
    }

    // A "|" list of a few items, blank items and blanks around them now and
    // then.
    std::string list(const std::string& prefix, int most) {
        const int n = below(most + 1);
        std::string out;
        for (int i = 0; i < n; ++i) {
            if (i > 0) out += "|";
            out += chance(10) ? std::string(" ") : (chance(10) ? " " : "") + prefix + std::to_string(below(6));
        }
        return out;
    }

    static std::string quote(const std::string& text) {
        std::string out = "'";
        for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
    }

    // A column some working table is built from, and a new value, as SQL.
    std::pair<std::string, std::string> columnValue() {
        switch (below(13)) {
            case 0: return {"assignees", quote(list("Firm ", 4))};
            case 1: return {"assignees_country", quote(list("C", 3))};
            case 2: return {"inventors", quote(list("Kim ", 4))};
            case 3: return {"ipc", quote(list("H01L ", 3))};
            case 4: return {"priority_nums", quote(list("KR 10-", 3))};
            case 5: return {"priority_dates", quote(list("200", 3))};
            case 6: return {"families", quote(list("US", 3))};
            case 7: return {"citations", quote(list("D", 3))};
            case 8: return {"uscodes", quote(list("438/", 2))};
            case 9: return {"title", quote("title " + std::to_string(below(50)))};
            case 10: return {"appl_date", quote(chance(20) ? "" : "20" + std::to_string(10 + below(10)) + "-01-02")};
            case 11: return {"appl_num", quote(chance(10) ? " " : "S" + std::to_string(below(40)))};
            default: return {"filter_flag", std::to_string(below(2))};
        }
    }

    // The rowid of a patent, any or of the condition's.
    std::int64_t patent(const std::string& where = "1") {
        return m_other
            .scalar("SELECT rowid FROM ApplMain WHERE " + where + " ORDER BY random() LIMIT 1")
            .toInt64();
    }

    // A rowid no patent has: before all, between two, or after all.
    std::int64_t freeRowid() {
        if (chance(30)) return -1 - below(1000) * 7;
        const std::int64_t after = patent();
        for (std::int64_t r = after + 1; r < after + 50; ++r)
            if (m_other.scalar("SELECT count(*) FROM ApplMain WHERE rowid = ?", {r}).toInt64() == 0) return r;
        return m_other.scalar("SELECT max(rowid) + 3 FROM ApplMain").toInt64();
    }

    // One plain write, as SQL, by a writer that knows nothing of the
    // working tables.
    std::string plainWrite(const std::vector<std::int32_t>& subjects) {
        const std::string subject = std::to_string(pick(subjects));
        const std::string fresh = "'P" + std::to_string(++m_numbers) + "'";
        switch (below(14)) {
            case 0:
            case 1:
            case 2: {
                const auto [column, v] = columnValue();
                return "UPDATE ApplMain SET " + column + " = " + v + " WHERE rowid = " + std::to_string(patent());
            }
            case 3:
                return "INSERT INTO ApplMain (root_id, subject_id, appl_num, assignees, ipc, inventors, title, "
                       "filter_flag) VALUES (" + subject + ", " + subject + ", " + fresh + ", " +
                       quote(list("Firm ", 3)) + ", " + quote(list("G06F ", 2)) + ", " + quote(list("Lee ", 2)) +
                       ", 'new', 1)";
            case 4:
                return "INSERT INTO ApplMain (rowid, root_id, subject_id, appl_num, assignees, families, "
                       "priority_nums, filter_flag) VALUES (" + std::to_string(freeRowid()) + ", " + subject + ", " +
                       subject + ", " + fresh + ", " + quote(list("Firm ", 3)) + ", " + quote(list("JP", 2)) + ", " +
                       quote(list("JP ", 2)) + ", 1)";
            case 5:
                return "DELETE FROM ApplMain WHERE rowid = " + std::to_string(patent());
            case 6:
                return "UPDATE ApplMain SET subject_id = " + subject + " WHERE rowid = " + std::to_string(patent());
            case 7:
                // Takes another patent's place, of whatever subject.
                return "INSERT OR REPLACE INTO ApplMain (rowid, root_id, subject_id, appl_num, assignees, citations, "
                       "filter_flag) VALUES (" + std::to_string(patent()) + ", " + subject + ", " + subject + ", " +
                       fresh + ", " + quote(list("Firm ", 3)) + ", " + quote(list("D", 3)) + ", 1)";
            case 8:
                return chance(50) ? "UPDATE OR REPLACE ApplMain SET rowid = " + std::to_string(patent()) +
                                        " WHERE rowid = " + std::to_string(patent())
                                  : "UPDATE ApplMain SET rowid = " + std::to_string(freeRowid()) + " WHERE rowid = " +
                                        std::to_string(patent());
            case 9:
                // The whole subject at once.
                return "UPDATE ApplMain SET ipc = ipc || '|X', title = title WHERE subject_id = " + subject;
            case 10: {
                const std::string table =
                    pick(std::vector<std::string>{"ApplAssignee", "ApplIpc", "ApplInfo", "SubjectAppl", "ApplFamily"});
                return chance(50) ? "DELETE FROM " + table + " WHERE rowid = (SELECT max(rowid) FROM " + table + ")"
                                  : "UPDATE " + table + " SET appl_num = appl_num WHERE rowid = (SELECT min(rowid) "
                                    "FROM " + table + ")";
            }
            case 11:
                return chance(25) ? "VACUUM"
                                  : "UPDATE ApplMain SET subject_id = " + subject + ", title = 'moved' WHERE rowid = " +
                                        std::to_string(patent());
            case 12:
                return "UPDATE ApplMain SET filter_flag = 1 - filter_flag WHERE subject_id = " + subject +
                       " AND rowid % 3 = " + std::to_string(below(3));
            default: {
                const auto [column, v] = columnValue();
                const auto [column2, v2] = columnValue();
                return "UPDATE ApplMain SET " + column + " = " + v + ", " + column2 + " = " + v2 +
                       " WHERE rowid IN (" + std::to_string(patent()) + ", " + std::to_string(patent()) + ")";
            }
        }
    }

private:
    velt::db::Connection& m_other;
    std::mt19937 m_random;
    int m_numbers = 0;
};

class RefreshPropertyTest : public WorkTableRefreshTest {
protected:
    // Tree R > {A, B}, each patent of A and B also in R, and another tree Q,
    // with numbers met twice now and then.
    void makeSubjects(RandomWrites& w) {
        r = addSubject("루트");
        a = addSubject("에이", r);
        b = addSubject("비", r);
        q = addSubject("큐");
        int n = 0;
        for (const auto& [subject, patents] : std::vector<std::pair<std::int32_t, int>>{{a, 14}, {b, 10}, {q, 8}}) {
            for (int i = 0; i < patents; ++i, ++n) {
                const std::string number = "S" + std::to_string(w.chance(10) && n > 0 ? n - 1 : n);
                const Fields f = {{"assignees", w.list("Firm ", 4)},
                                  {"assignees_country", w.list("C", 3)},
                                  {"inventors", w.list("Kim ", 3)},
                                  {"inventors_country", w.list("C", 2)},
                                  {"ipc", w.list("H01L ", 3)},
                                  {"priority_nums", w.list("KR ", 2)},
                                  {"priority_dates", w.list("200", 2)},
                                  {"families", w.list("US", 2)},
                                  {"citations", w.list("D", 3)},
                                  {"uscodes", w.list("438/", 2)},
                                  {"appl_date", "20" + std::to_string(10 + w.below(9)) + "-05-06"},
                                  {"title", "t" + std::to_string(n)},
                                  {"abstract", "abstract " + std::to_string(n)},
                                  {"filter_flag", w.below(2)}};
                addPatent(subject, subject == q ? q : r, number, f);
                if (subject != q) addPatent(r, r, number, f);
            }
        }
    }

    // One write of our programs, on our connection.
    std::string ourWrite(RandomWrites& w) {
        const std::int32_t subject = w.pick(std::vector<std::int32_t>{a, a, b, q});
        const std::int32_t root = subject == q ? q : r;
        const std::string number =
            value("SELECT appl_num FROM ApplMain WHERE subject_id = ? ORDER BY random() LIMIT 1", {subject})
                .toString();
        switch (w.below(5)) {
            case 0: {
                // The navigator's or grid editor's save of an edited record:
                // every copy in the tree gets the edit.
                EmptyWorkingCopy();
                if (CopyRecordToTemp(subject, number) == 0) return "nothing to edit";
                const auto [column, v] = w.columnValue();
                if (column == "appl_num") return "no number edited";
                db().execute("UPDATE ApplMainTemp SET state = 1, " + column + " = " + v + " WHERE appl_num = ?",
                             {number});
                SaveGridEdits(subject, "Edit(Multi)", CopyAfterSave::Emptied);
                return "edited " + number + " of " + std::to_string(subject) + ": " + column;
            }
            case 1: {
                // The record editor's new record, in the subject and its
                // ancestors.
                EmptyWorkingCopy();
                const std::string fresh = "E" + std::to_string(++m_added);
                db().execute(
                    "INSERT INTO ApplMainTemp (root_id, subject_id, appl_num, assignees, ipc, inventors, "
                    "filter_flag, state) VALUES (?, ?, ?, ?, ?, ?, 1, 3)",
                    {root, subject, fresh, w.list("Firm ", 3), w.list("H04L ", 2), w.list("Park ", 2)});
                SaveRecordEdits(subject, "Edit", CopyAfterSave::Emptied);
                return "added " + fresh + " to " + std::to_string(subject);
            }
            case 2:
                if (number.empty()) return "nothing to delete";
                EmptyWorkingCopy();
                MarkRecordDeletedInTemp(subject, number);
                SaveGridEdits(subject, "Edit(Multi)", CopyAfterSave::Emptied);
                return "deleted " + number + " from " + std::to_string(subject) + " and below";
            case 3: {
                const std::string condition = w.pick(std::vector<std::string>{
                    "appl_date >= '2014'", "assignees LIKE '%Firm 1%'", "ipc LIKE 'H01L%'", "1 = 1"});
                db().execute("DELETE FROM FilterItemInfo WHERE subject_id = ?", {subject});
                db().execute("INSERT INTO FilterItemInfo (subject_id, where_readable, where_syntax) VALUES (?, ?, ?)",
                             {subject, condition, condition});
                const intake::FilterResult result = intake::ApplyFilter(subject);
                EXPECT_TRUE(result.applied) << result.error;
                return "filter " + condition + " on " + std::to_string(subject);
            }
            default: {
                const std::vector<std::string> names = {"Firm 1", "Firm 2", "Firm 3", "Firm 4"};
                WorkScope scope(sharedConn().conn());
                codes::writeRepresentative(root, "대표 " + std::to_string(w.below(3)), {w.pick(names), w.pick(names)});
                scope.commit();
                return "representative names of " + std::to_string(root);
            }
        }
    }

    std::int32_t r = 0, a = 0, b = 0, q = 0;
    int m_added = 0;
};

TEST_F(RefreshPropertyTest, RandomWritesRefreshAsAWholeRebuildWould) {
    std::vector<std::uint32_t> seeds = {1, 2, 3};
    int steps = 40;
    if (const char* given = std::getenv("VELT_TEST_REFRESH_SEED")) {
        seeds = {static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10))};
        steps = 150;
    }
    const std::string script = home().file("refresh-writes.sql").string();
    // A runaway (a save multiplying a number's copies, say) fails at once
    // instead of filling the disk: each step adds a few patents at most,
    // the file holds a bounded number, and the whole has a bounded time.
    constexpr std::int64_t kMostAddedByAStep = 32;
    constexpr std::int64_t kMostPatents = 2000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(steps > 40 ? 900 : 240);
    int refreshed = 0;
    int rebuilt = 0;
    int inOtherProcess = 0;
    for (std::size_t sequence = 0; sequence < seeds.size(); ++sequence) {
        const std::uint32_t seed = seeds[sequence];
        SCOPED_TRACE("seed " + std::to_string(seed) + " (again alone: VELT_TEST_REFRESH_SEED=" +
                     std::to_string(seed) + ")");
        RandomWrites w(db(), seed);
        if (sequence > 0) {
            // Each sequence on subjects of its own.
            for (const std::int32_t subject : {a, b, q, r}) db().execute("DELETE FROM ApplMain WHERE subject_id = ?", {subject});
        }
        makeSubjects(w);
        std::int32_t checked = a;
        std::string story;
        for (int step = 0; step < steps; ++step) {
            const std::int64_t patentsBefore = count("SELECT count(*) FROM ApplMain");
            std::string what;
            const int channel = w.below(10);
            if (channel < 4) {
                what = "ours: " + ourWrite(w);
            } else if (channel < 8) {
                what = "plain:";
                for (int i = 1 + w.below(3); i > 0; --i) {
                    const std::string sql = w.plainWrite({a, b, q, r});
                    db().execute(sql);
                    what += " [" + sql + "]";
                }
            } else {
                std::ofstream out(script, std::ios::trunc);
                what = "other process:";
                for (int i = 1 + w.below(3); i > 0; --i) {
                    const std::string sql = w.plainWrite({a, b, q, r});
                    out << sql << "\n";
                    what += " [" + sql + "]";
                }
                if (w.chance(50)) {
                    out << "filter " << a << "\n";
                    what += " [our filter of A]";
                }
                out.close();
                const int status = runChild("WorkTableRefreshOtherProcess.DISABLED_Writes",
                                            {"VELT_TEST_REFRESH_SCRIPT=" + script,
                                             "VELT_TEST_REFRESH_DB=" + dbPath().string()},
                                            home().file("child.txt").string());
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    << "the other process failed, status " << status << "; " << what;
                ++inOtherProcess;
            }
            story += "step " + std::to_string(step) + ": " + what + "\n";
            const std::int64_t patents = count("SELECT count(*) FROM ApplMain");
            ASSERT_LE(patents - patentsBefore, kMostAddedByAStep) << "a step added too many patents\n" << story;
            ASSERT_LE(patents, kMostPatents) << story;
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the sequences took too long\n" << story;
            if (w.chance(15)) checked = w.pick(std::vector<std::int32_t>{a, b, r, q});
            const std::map<std::string, std::string> ways = checkAll(checked);
            if (::testing::Test::HasFailure()) {
                std::string told;
                for (const auto& [table, way] : ways) told += "  " + table + " " + way + "\n";
                FAIL() << "after step " << step << ", subject " << checked << ":\n" << told << story;
            }
            for (const auto& [table, way] : ways) {
                refreshed += way.rfind("refreshed", 0) == 0;
                rebuilt += way.rfind("rebuilt", 0) == 0;
            }
            // Found current right after.
            for (const std::string& table : kTables) {
                BuildWorkTable(table, checked, 0);
                ASSERT_EQ(wayOf(table), "held") << table << "\n" << story;
            }
        }
    }
    // The sequences went both ways, and through the other process.
    EXPECT_GT(refreshed, 100);
    EXPECT_GT(rebuilt, 20);
    EXPECT_GT(inOtherProcess, 5);
}

}  // namespace
}  // namespace velt::mgr::charts::test
