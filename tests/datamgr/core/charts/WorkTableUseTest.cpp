// Work on the working tables held steady against another program that
// rebuilds them for another subject (WorkTableUse.h). The other program is
// a thread of this test with a connection of its own, as the module state
// is per thread.

#include "tests/datamgr/core/charts/ChartsFixture.h"

#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/charts/WorkTableUse.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/global/ErrorReason.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/tree/SubjectCommands.h"
#include "platform/db/Recordset.h"
#include "platform/db/RowStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace velt::mgr::charts::test {
namespace {

class WorkTableUseTest : public ChartsTest {
protected:
    void SetUp() override {
        ChartsTest::SetUp();
        s = addSubject("반도체");
        t = addSubject("배터리");
        addPatent(s, s, "KR1", {{"assignees", "A|B"}});
        addPatent(s, s, "KR2", {{"assignees", "C"}});
        addPatent(t, t, "KR9", {{"assignees", "Other"}});
        u = addSubject("전극");
        addPatent(u, u, "KR7", {{"assignees", "Third"}});
    }

    static velt::db::Connection& conn() { return sharedConn().conn(); }

    // Another program rebuilds ApplAssignee for `subject`.
    std::thread otherProgramBuilding(std::int32_t subject) {
        return std::thread([this, subject] {
            try {
                OpenDatabase();
                BuildApplAssignee(subject, 0);
            } catch (const std::exception& e) {
                otherProgramFailure = e.what();
            }
            resetModuleState();
        });
    }
    void otherProgramBuilds(std::int32_t subject) {
        otherProgramBuilding(subject).join();
        ASSERT_EQ(otherProgramFailure, "");
    }

    void TearDown() override {
        EXPECT_EQ(otherProgramFailure, "");
        EXPECT_TRUE(messageTexts().empty());
        ChartsTest::TearDown();
    }

    std::string otherProgramFailure;

    // A program of an older build rebuilds ApplAssignee for `subject`: its
    // builder records the rebuild in WorkTableState alone, never in
    // WorkTableBuilds.
    void olderProgramBuilds(std::int32_t subject) {
        db().begin();
        db().execute("DELETE FROM ApplAssignee");
        db().execute(
            "INSERT INTO ApplAssignee (appl_num, assignee, assignee_country) SELECT m.appl_num, s.trimmed, "
            "s.paired_trimmed FROM ApplMain m, list_items(m.assignees, '|', m.assignees_country) s "
            "WHERE m.subject_id = ? AND s.trimmed IS NOT NULL",
            {subject});
        db().execute("DELETE FROM WorkTableState WHERE table_name = 'ApplAssignee'");
        db().execute(
            "INSERT INTO WorkTableState (table_name, subject_id, top_rowid, stamp) "
            "SELECT 'ApplAssignee', ?, max(rowid), random() FROM ApplAssignee",
            {subject});
        db().commit();
    }

    // A builder that writes no record (a program from before the records,
    // or any other tool) rebuilds ApplAssignee for `subject` on a
    // connection of its own: DELETE and INSERT, nothing else.
    void recordlessProgramBuilds(std::int32_t subject) {
        velt::db::Connection other(dbPath());
        other.begin();
        other.execute("DELETE FROM ApplAssignee");
        other.execute(
            "INSERT INTO ApplAssignee (appl_num, assignee, assignee_country) SELECT m.appl_num, s.trimmed, "
            "s.paired_trimmed FROM ApplMain m, list_items(m.assignees, '|', m.assignees_country) s "
            "WHERE m.subject_id = ? AND s.trimmed IS NOT NULL",
            {subject});
        other.commit();
    }

    // Another program deletes the subject as the tree's deletion does: its
    // patents, its rows of every chart table, its row of the tree.
    void otherProgramDeletes(std::int32_t subject) {
        velt::db::Connection other(dbPath());
        other.begin();
        other.execute("DELETE FROM ApplMain WHERE subject_id = ?", {subject});
        for (const std::string& table : subjectChartTables())
            other.execute("DELETE FROM " + table + " WHERE subject_id = ?", {subject});
        other.execute("DELETE FROM ArcSubjectTree WHERE subject_id = ?", {subject});
        other.commit();
    }

    // The chart of the tests: the names ApplAssignee holds, as CHT003 rows.
    void storeNames(std::int32_t subject) {
        storeChart(conn(), "CHT003", subject, nullptr, [](velt::db::Connection& c) {
            c.execute("INSERT INTO CHT003 (row, col, val) SELECT 0, rowid, assignee FROM ApplAssignee");
        });
    }
    Rows chart() { return rows("SELECT val FROM CHT003 ORDER BY val"); }
    // The chart as the data manager's own connection reads it.
    static Rows ownChart() {
        Rows out;
        velt::db::Recordset rs(conn(), "SELECT val FROM CHT003 ORDER BY val");
        for (; !rs.eof(); rs.moveNext()) out.push_back({rs.field(0)});
        return out;
    }
    static std::int64_t privateTablesNamed(const std::string& name) {
        return conn()
            .scalar("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table' AND name = ? COLLATE NOCASE", {name})
            .toInt64();
    }

    // The subject's names computed afresh from its stored patents, without
    // any working table.
    Rows freshNames(std::int32_t subject) {
        return rows(
            "SELECT j.value FROM ApplMain m, json_each('[\"' || replace(m.assignees, '|', '\",\"') || '\"]') j "
            "WHERE m.subject_id = ? ORDER BY 1",
            {subject});
    }

    // The names ApplAssignee holds, as the work reads them.
    static Rows names() {
        Rows out;
        velt::db::Recordset rs(conn(), "SELECT assignee FROM ApplAssignee ORDER BY assignee");
        for (; !rs.eof(); rs.moveNext()) out.push_back({rs.field(0)});
        return out;
    }

    const Rows namesOfS{{"A"}, {"B"}, {"C"}};
    std::int32_t s = 0;
    std::int32_t t = 0;
    std::int32_t u = 0;
};

// A reading that another program's rebuild reached between the builder and
// the read is done again; one that it reached before the work began (a
// table the use relied on earlier) starts from the table rebuilt; one
// disturbed in every run without the lock is done at last under it, where
// the other program's rebuild waits until the reading is done.
TEST_F(WorkTableUseTest, AReadingIsNeverLeftWithAnotherSubjectsRows) {
    struct Case {
        const char* name;
        bool beforeTheWork;   // the other program rebuilds before the work starts
        int disturbedRuns;    // the runs in which it rebuilds between builder and read
        int runs;             // the runs the work then takes
    } cases[] = {
        {"between builder and read", false, 1, 2},
        {"before the work", true, 0, 1},
        {"in every unlocked run", false, kUnlockedRuns, kUnlockedRuns + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkTableUse use;
        runOnSteadyWorkTables(conn(), use, UseCheck::AfterWork, [this] { BuildApplAssignee(s, 0); });
        if (c.beforeTheWork) otherProgramBuilds(t);
        int runs = 0;
        bool lastRunLocked = false;
        std::thread waiting;
        Rows read;
        runOnSteadyWorkTables(conn(), use, UseCheck::AfterWork, [&] {
            ++runs;
            BuildApplAssignee(s, 0);
            lastRunLocked = conn().inTransaction();
            if (runs <= c.disturbedRuns) {
                otherProgramBuilds(t);
            } else if (lastRunLocked && !waiting.joinable()) {
                // The other program's rebuild (for a subject the table did
                // not hold when this run began) has to wait for this run.
                waiting = otherProgramBuilding(u);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
            read = names();
        });
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(read, namesOfS);
        EXPECT_EQ(lastRunLocked, c.runs > kUnlockedRuns);
        EXPECT_FALSE(conn().inTransaction());
        if (waiting.joinable()) {
            waiting.join();
            EXPECT_EQ(names(), (Rows{{"Third"}}));
        }
    }
}

// A chart's OK: the builder relies on the table, another program rebuilds
// it for another subject before the chart's unit of work begins; the unit
// writes nothing and the work is run again on the table rebuilt. Without a
// work relying on working tables (the charts computed without a dialog,
// which rebuild inside the unit) storeChart checks nothing.
TEST_F(WorkTableUseTest, AChartIsWrittenOnlyFromTheTablesItReliedOn) {
    const auto store = [&] {
        storeChart(conn(), "CHT003", s, nullptr, [](velt::db::Connection& c) {
            c.execute("INSERT INTO CHT003 (row, col, val) SELECT 0, rowid, assignee FROM ApplAssignee");
        });
    };
    const auto chart = [&] { return rows("SELECT val FROM CHT003 ORDER BY val"); };
    WorkTableUse use;
    int runs = 0;
    runOnSteadyWorkTables(conn(), use, UseCheck::InStore, [&] {
        ++runs;
        BuildApplAssignee(s, 0);
        if (runs == 1) otherProgramBuilds(t);
        store();
    });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(chart(), namesOfS);
    EXPECT_EQ(value("SELECT subject_id FROM ChartOwner WHERE chart_table = 'CHT003'"), Variant(s));

    otherProgramBuilds(t);
    BuildApplAssignee(s, 0);
    otherProgramBuilds(t);
    store();
    EXPECT_EQ(chart(), (Rows{{"Other"}}));
}

// The builds noted are those the builders left. A write to the patents
// leaves them: only a rebuild counts. A table another program built again
// for the same subject holds that subject's rows under another stamp: what
// was read in between may have been other rows, so the use is no longer
// unchanged, and a restore takes the new build without building.
// A builder finding a noted table under another build disturbs the run
// until the next one begins.
TEST_F(WorkTableUseTest, TheUseNotesWhatTheBuildersLeft) {
    WorkTableUse use;
    runOnSteadyWorkTables(conn(), use, UseCheck::AfterWork, [&] {
        BuildApplAssignee(s, 0);
        BuildSubjectAppl(s, 0);
    });
    ASSERT_EQ(use.builds().size(), 2u);
    EXPECT_EQ(use.builds().at("ApplAssignee").subjectId, s);
    EXPECT_EQ(use.builds().at("ApplAssignee").stamp, heldWorkTable(conn(), "ApplAssignee")->stamp);
    EXPECT_TRUE(use.unchanged(conn()));

    // A write to the patents rebuilds nothing: the dialog goes on with the
    // rows it built, as before.
    db().execute("UPDATE ApplMain SET assignees = 'D' WHERE appl_num = 'KR2'");
    EXPECT_FALSE(heldWorkTable(conn(), "ApplAssignee"));
    EXPECT_TRUE(use.unchanged(conn()));
    use.restore(conn());
    EXPECT_EQ(names(), namesOfS);

    otherProgramBuilds(s);
    EXPECT_FALSE(use.unchanged(conn()));
    const auto stamps = rows("SELECT table_name, stamp FROM WorkTableBuilds ORDER BY 1");
    use.restore(conn());
    EXPECT_EQ(rows("SELECT table_name, stamp FROM WorkTableBuilds ORDER BY 1"), stamps);
    EXPECT_TRUE(use.unchanged(conn()));
    EXPECT_EQ(use.builds().at("ApplAssignee").stamp, heldWorkTable(conn(), "ApplAssignee")->stamp);

    use.note("SubjectAppl", WorkTableBuild{s, use.builds().at("SubjectAppl").stamp + 1});
    EXPECT_FALSE(use.unchanged(conn()));
    use.restore(conn());
    EXPECT_TRUE(use.unchanged(conn()));
}

// A program of an older build records its rebuilds in WorkTableState
// alone; the record's triggers make them the tables' last builds all the
// same, so its rebuild for another subject between a builder and the
// reading (or the chart's unit of work) is noticed like any other.
TEST_F(WorkTableUseTest, AnOlderBuildsRebuildIsNoticed) {
    {
        WorkTableUse use;
        int runs = 0;
        Rows read;
        runOnSteadyWorkTables(conn(), use, UseCheck::AfterWork, [&] {
            ++runs;
            BuildApplAssignee(s, 0);
            if (runs == 1) olderProgramBuilds(t);
            read = names();
        });
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(read, namesOfS);
    }
    {
        WorkTableUse use;
        int runs = 0;
        runOnSteadyWorkTables(conn(), use, UseCheck::InStore, [&] {
            ++runs;
            BuildApplAssignee(s, 0);
            if (runs == 1) olderProgramBuilds(t);
            storeNames(s);
        });
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(chart(), namesOfS);
    }
}

// What another program does between the runs of a chart's OK (and before
// the first, after the dialog's opening) never keeps the OK from writing:
// each run starts from the tables rebuilt as they must be for the subject
// now, the last run under the write lock never refuses for its own
// rebuilds, and the chart written is what the subject's patents give now.
// With `disturbed` runs, the other program also rebuilds the table for
// another subject between the builder and the chart's unit of work, so
// that the OK runs again, up to the locked run.
TEST_F(WorkTableUseTest, TheOkIsWrittenWhateverTheOtherProgramDidBetweenRuns) {
    int added = 0;
    const struct {
        const char* name;
        std::function<void(std::int32_t subject)> act;
    } cases[] = {
        {"rebuild for another subject", [&](std::int32_t) { otherProgramBuilds(t); }},
        {"rebuild for the same subject", [&](std::int32_t subject) { otherProgramBuilds(subject); }},
        {"edit a patent of the subject",
         [&](std::int32_t subject) {
             db().execute("UPDATE ApplMain SET assignees = assignees || '|D' WHERE subject_id = ? AND appl_num = 'N2'",
                          {subject});
         }},
        {"insert a patent",
         [&](std::int32_t subject) {
             db().execute(
                 "INSERT INTO ApplMain (root_id, subject_id, appl_num, assignees, filter_flag) VALUES (?1, ?1, ?2, 'E', 1)",
                 {subject, "N" + std::to_string(100 + ++added)});
         }},
    };
    for (const int disturbed : {0, kUnlockedRuns}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", disturbed runs " + std::to_string(disturbed));
            const std::int32_t subject = addSubject(std::string("주제 ") + c.name + std::to_string(disturbed));
            addPatent(subject, subject, "N1", {{"assignees", "A|B"}});
            addPatent(subject, subject, "N2", {{"assignees", "C"}});

            WorkTableUse use;
            runOnSteadyWorkTables(conn(), use, UseCheck::AfterWork, [&] { BuildApplAssignee(subject, 0); });
            c.act(subject);
            int runs = 0;
            EXPECT_NO_THROW(runOnSteadyWorkTables(conn(), use, UseCheck::InStore, [&] {
                ++runs;
                BuildApplAssignee(subject, 0);
                if (runs <= disturbed) otherProgramBuilds(t);
                try {
                    storeNames(subject);
                } catch (const WorkTablesMoved&) {
                    // Between this run and the next; the last run holds
                    // the write lock, and nobody else writes then.
                    if (!conn().inTransaction()) c.act(subject);
                    throw;
                }
            }));
            EXPECT_EQ(runs, disturbed + 1);
            EXPECT_EQ(chart(), freshNames(subject));
            EXPECT_EQ(value("SELECT subject_id FROM ChartOwner WHERE chart_table = 'CHT003'"), Variant(subject));
        }
    }
}

// A chart's OK computes its rows before the unit of work that writes them,
// without the file's write lock: another program's writer waiting no longer
// than a tenth of a second gets the lock meanwhile, and the chart is
// written all the same. A rebuild for another subject that lands while the
// rows are computed has them computed again from the tables rebuilt for
// the subject; the OK never writes rows read across it.
TEST_F(WorkTableUseTest, AnotherProgramWritesWhileTheOkComputes) {
    db().execute("CREATE TABLE OtherProgramRows (n INTEGER)");
    const auto otherProgramWrites = [&] {
        velt::db::Connection other(dbPath());
        other.setBusyTimeout(std::chrono::milliseconds(100));
        other.execute("BEGIN IMMEDIATE");
        other.execute("INSERT INTO OtherProgramRows (n) VALUES (1)");
        other.execute("COMMIT");
    };
    const struct {
        const char* name;
        std::function<void()> act;
        int runs;
    } cases[] = {
        {"a plain write", otherProgramWrites, 1},
        {"a rebuild for another subject", [&] { otherProgramBuilds(t); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int runs = 0;
        int computed = 0;
        std::string failure;
        setChartComputedObserver([&](velt::db::Connection&) {
            if (++computed > 1) return;
            try {
                c.act();
            } catch (const std::exception& e) {
                failure = e.what();
            }
        });
        WorkTableUse use;
        EXPECT_NO_THROW(runOnSteadyWorkTables(conn(), use, UseCheck::InStore, [&] {
            ++runs;
            BuildApplAssignee(s, 0);
            storeNames(s);
        }));
        setChartComputedObserver({});
        // A writer that could not write while the rows were computed: the
        // rebuild below would wait for the OK, and the OK for the rebuild.
        ASSERT_EQ(failure, "");
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(chart(), namesOfS);
        EXPECT_EQ(value("SELECT subject_id FROM ChartOwner WHERE chart_table = 'CHT003'"), Variant(s));
    }
    EXPECT_EQ(value("SELECT count(*) FROM OtherProgramRows"), Variant(1));
    // Nothing of the private copy is left on the connection.
    EXPECT_EQ(value("SELECT count(*) FROM sqlite_temp_master WHERE name = 'CHT003'"), Variant(0));
}

// A builder that writes no record of its rebuild (a program from before
// the records, or any other tool) moves no table's last build; its writes
// remove the table's record. Reaching a chart's OK between its builder and
// the chart, it has the chart computed again, whichever way the chart is
// written: its rows computed before the unit of work, inside the caller's
// unit of work, or into the caller's own private copy of the chart's table
// (the charts without a dialog).
TEST_F(WorkTableUseTest, ARebuildWithoutARecordIsNoticedBeforeTheChartIsWritten) {
    enum class Path { ComputedFirst, CallersUnit, CallersCopy };
    const struct {
        const char* name;
        Path path;
    } cases[] = {
        {"rows computed before the unit of work", Path::ComputedFirst},
        {"inside the caller's unit of work", Path::CallersUnit},
        {"into the caller's own copy", Path::CallersCopy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Another subject's chart first: a chart written from the other
        // subject's rows would show in its owner as well.
        otherProgramBuilds(u);
        storeNames(u);
        std::optional<PrivateTableCopies> copy;
        if (c.path == Path::CallersCopy) copy.emplace(conn(), std::vector<std::string>{"CHT003"});
        WorkTableUse use;
        int runs = 0;
        runOnSteadyWorkTables(conn(), use, UseCheck::InStore, [&] {
            ++runs;
            BuildApplAssignee(s, 0);
            if (runs == 1) recordlessProgramBuilds(t);
            switch (c.path) {
                case Path::ComputedFirst:
                    storeNames(s);
                    break;
                case Path::CallersUnit: {
                    WorkScope scope(conn());
                    storeNames(s);
                    scope.commit();
                    break;
                }
                case Path::CallersCopy:
                    conn().execute("DELETE FROM temp.CHT003");
                    conn().execute(
                        "INSERT INTO temp.CHT003 (row, col, val) SELECT 0, rowid, assignee FROM ApplAssignee");
                    storeChart(conn(), "CHT003", s, nullptr, [](velt::db::Connection& c) {
                        c.execute("INSERT INTO main.CHT003 SELECT * FROM temp.CHT003 ORDER BY rowid");
                    });
                    break;
            }
        });
        copy.reset();
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(chart(), namesOfS);
        EXPECT_EQ(value("SELECT subject_id FROM ChartOwner WHERE chart_table = 'CHT003'"), Variant(s));
    }
}

// While a statement of the connection is still reading (a row stream left
// open mid-read), SQLite refuses to drop a table. The private copy an OK
// computed its chart in must go from the chart's name all the same: left
// there it would stand for the chart's table, the next OK would empty the
// file's table and write its rows into the copy, and the connection would
// read the copy. Whether the stream was opened before the OK or while its
// rows were computed, and whether it is still open at the next OK: every
// OK writes its chart into the file, and both connections read it there.
TEST_F(WorkTableUseTest, AReadingLeftOpenKeepsNoCopyInTheChartsPlace) {
    const struct {
        const char* name;
        bool openedWhileComputing;
        bool openThroughTheNextOk;
    } cases[] = {
        {"opened before the OK", false, false},
        {"opened while the rows are computed", true, false},
        {"opened before the OK, open through the next", false, true},
        {"opened while the rows are computed, open through the next", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<velt::db::RowStream> stream;
        const auto openStream = [&] {
            stream.emplace(conn(), "SELECT appl_num FROM ApplMain ORDER BY rowid");
            ASSERT_TRUE(stream->next());
        };
        if (c.openedWhileComputing) {
            setChartComputedObserver([&](velt::db::Connection&) {
                if (!stream) openStream();
            });
        } else {
            openStream();
        }
        WorkTableUse first;
        EXPECT_NO_THROW(runOnSteadyWorkTables(conn(), first, UseCheck::InStore, [&] {
            BuildApplAssignee(s, 0);
            storeNames(s);
        }));
        setChartComputedObserver({});
        ASSERT_TRUE(stream && conn().statementsRunning());
        EXPECT_EQ(privateTablesNamed("CHT003"), 0);
        EXPECT_EQ(chart(), namesOfS);
        EXPECT_EQ(ownChart(), namesOfS);

        if (!c.openThroughTheNextOk) stream.reset();
        WorkTableUse next;
        EXPECT_NO_THROW(runOnSteadyWorkTables(conn(), next, UseCheck::InStore, [&] {
            BuildApplAssignee(u, 0);
            storeNames(u);
        }));
        // The stream read on undisturbed.
        if (stream) {
            int more = 0;
            while (stream->next()) ++more;
            EXPECT_EQ(more, 3);
            stream.reset();
        }
        EXPECT_EQ(chart(), (Rows{{"Third"}}));
        EXPECT_EQ(ownChart(), (Rows{{"Third"}}));
        EXPECT_EQ(value("SELECT subject_id FROM ChartOwner WHERE chart_table = 'CHT003'"), Variant(u));
        EXPECT_EQ(privateTablesNamed("CHT003"), 0);
    }
    // Once nothing reads, the copies set aside go with the next copy made:
    // the connection keeps only its private scratch tables.
    { PrivateTableCopies copies(conn(), {"CHT003"}); }
    EXPECT_EQ(conn().scalar("SELECT group_concat(name) FROM sqlite_temp_master WHERE type = 'table' AND name NOT "
                            "IN ('TempTb', 'TempTb1', 'TempTb2', 'TempTb3')"),
              N);
}

// A TEMP table of a chart's name that no private copy holds (a copy whose
// drop failed unnoticed) decides nothing: storeChart drops it, or sets it
// aside while a statement reads, before the chart's rows are computed.
TEST_F(WorkTableUseTest, ALeftCopyTakesNoRows) {
    for (const bool reading : {false, true}) {
        SCOPED_TRACE(reading ? "while a statement reads" : "nothing reading");
        conn().execute("CREATE TEMP TABLE CHT003 AS SELECT * FROM main.CHT003");
        conn().execute("INSERT INTO temp.CHT003 (row, col, val) VALUES (0, 1, 'Stale')");
        std::optional<velt::db::RowStream> stream;
        if (reading) {
            stream.emplace(conn(), "SELECT appl_num FROM ApplMain ORDER BY rowid");
            ASSERT_TRUE(stream->next());
        }
        WorkTableUse use;
        runOnSteadyWorkTables(conn(), use, UseCheck::InStore, [&] {
            BuildApplAssignee(s, 0);
            storeNames(s);
        });
        stream.reset();
        EXPECT_EQ(chart(), namesOfS);
        EXPECT_EQ(ownChart(), namesOfS);
        EXPECT_EQ(privateTablesNamed("CHT003"), 0);
    }
}

// Another program deletes the subject (its patents, its rows of the chart
// tables, its row of the tree) while its chart's OK runs: before the OK's
// run, between its builder and the chart, while the rows are computed, or
// before the unit of work of a caller that computes in it. The OK writes
// nothing, neither the conditions, nor the previous chart, nor the table's
// owner, under an id that nobody will ever visit again, and it says why.
// The table keeps the chart it held, whoever's it was.
TEST_F(WorkTableUseTest, TheChartOfASubjectDeletedMeanwhileIsNotWritten) {
    enum class When { BeforeTheRun, AfterTheBuilder, WhileComputing, BeforeTheCallersUnit };
    const struct {
        const char* name;
        When when;
    } moments[] = {
        {"before the OK's run", When::BeforeTheRun},
        {"between the builder and the chart", When::AfterTheBuilder},
        {"while the rows are computed", When::WhileComputing},
        {"before the caller's unit of work", When::BeforeTheCallersUnit},
    };
    ChartConditions conditions;
    conditions.selConditions = Variant("D|E");
    int made = 0;
    for (const auto& m : moments) {
        for (const bool heldByItself : {true, false}) {
            SCOPED_TRACE(std::string(m.name) + (heldByItself ? ", its own chart in the table" : ", another's"));
            const std::int32_t d = addSubject("지울 주제 " + std::to_string(++made));
            addPatent(d, d, "D" + std::to_string(made), {{"assignees", "D|E"}});
            const auto store = [&] {
                storeChart(conn(), "CHT003", d, &conditions, [](velt::db::Connection& c) {
                    c.execute("INSERT INTO CHT003 (row, col, val) SELECT 0, rowid, assignee FROM ApplAssignee");
                });
            };
            {
                WorkTableUse use;
                runOnSteadyWorkTables(conn(), use, UseCheck::InStore, [&] {
                    BuildApplAssignee(d, 0);
                    store();
                });
            }
            if (!heldByItself) {
                WorkTableUse use;
                runOnSteadyWorkTables(conn(), use, UseCheck::InStore, [&] {
                    BuildApplAssignee(t, 0);
                    storeNames(t);
                });
            }
            const Rows before = chart();
            const Variant owner = value("SELECT subject_id FROM ChartOwner WHERE chart_table = 'CHT003'");

            WorkTableUse use;
            runOnSteadyWorkTables(conn(), use, UseCheck::AfterWork, [&] { BuildApplAssignee(d, 0); });
            if (m.when == When::BeforeTheRun) otherProgramDeletes(d);
            if (m.when == When::WhileComputing)
                setChartComputedObserver([&](velt::db::Connection&) { otherProgramDeletes(d); });
            std::string failure;
            try {
                runOnSteadyWorkTables(conn(), use, UseCheck::InStore, [&] {
                    BuildApplAssignee(d, 0);
                    if (m.when == When::AfterTheBuilder) otherProgramDeletes(d);
                    if (m.when != When::BeforeTheCallersUnit) {
                        store();
                        return;
                    }
                    otherProgramDeletes(d);
                    WorkScope scope(conn());
                    store();
                    scope.commit();
                });
            } catch (const std::exception& e) {
                failure = ErrorReason(e);
            }
            setChartComputedObserver({});
            EXPECT_EQ(failure, SubjectDeleted().what());
            EXPECT_FALSE(conn().inTransaction());
            EXPECT_EQ(chart(), before);
            EXPECT_EQ(value("SELECT subject_id FROM ChartOwner WHERE chart_table = 'CHT003'"), owner);
            EXPECT_EQ(count("SELECT count(*) FROM CHT003Sum WHERE subject_id = ?", {d}), 0);
            EXPECT_EQ(count("SELECT count(*) FROM CHT003Old WHERE subject_id = ?", {d}), 0);
        }
    }
}

}  // namespace
}  // namespace velt::mgr::charts::test
