// Two programs on one file: this test's process opens chart dialogs on
// subject A and writes their charts, again and again, while a second
// process (this program again, running the disabled test below) rebuilds
// the working tables for subject B and opens charts on B. B is once a
// subject of other patents and once a subject below A holding half of A's
// patents. Every list shown and every chart written, in either process,
// must be what one program alone computes on a copy of the file.

#include "tests/datamgr/charts/ConditionDialogFixture.h"

#include "datamgr/charts/ChartMessages.h"
#include "datamgr/charts/frmChart003Condition.h"
#include "datamgr/charts/frmChart012Condition.h"
#include "datamgr/charts/frmChart013Condition.h"
#include "datamgr/charts/frmChart033Condition.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/tree/SubjectCommands.h"
#include "platform/db/Recordset.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/Testing.h"
#include "tests/support/OtherTool.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace velt::mgr::charts::test {
namespace {

using Clock = std::chrono::steady_clock;

// One chart of a subject: the dialog opened, its lists read, the first
// entries of each list ticked, OK pressed; the lists and the chart written,
// as text.
struct ChartRun {
    std::string lists;
    std::string chart;
    bool written = false;
};

std::string tableText(velt::db::Connection& conn, const std::string& table) {
    std::string out;
    velt::db::Recordset rs(conn, "SELECT * FROM " + table + " ORDER BY rowid");
    for (; !rs.eof(); rs.moveNext()) {
        for (int i = 0; i < rs.fieldCount(); ++i) out += (rs.field(i).isNull() ? "NULL" : rs.field(i).toString()) + "|";
        out += "\n";
    }
    return out;
}

std::string listText(const velt::forms::ListBox* list) {
    std::string out;
    for (int i = 0; i < list->ListCount(); ++i) out += list->List(i) + "\n";
    return out;
}

// `beforeOk`, when given, runs between the dialog's opening and its OK.
template <class Dialog>
ChartRun runChart(std::int32_t subject, const char* chartId, int ticks, const std::function<void()>& beforeOk) {
    ChartRun run;
    auto dialog = std::make_unique<Dialog>();
    dialog->showFor(subject, chartId);
    run.lists = listText(dialog->lst1Item);
    if (dialog->lst2Item) run.lists += "--\n" + listText(dialog->lst2Item);
    for (int i = 0; i < ticks && i < dialog->lst1Item->ListCount(); ++i) dialog->lst1Item->setSelected(i, true);
    if (dialog->lst2Item)
        for (int i = 0; i < ticks && i < dialog->lst2Item->ListCount(); ++i) dialog->lst2Item->setSelected(i, true);
    if (beforeOk) beforeOk();
    dialog->cmdOk_Click();
    run.written = gintChartResult == 1;
    // Only this program writes this chart table: it still holds what OK wrote.
    if (run.written) run.chart = tableText(sharedConn().conn(), chartId);
    if (dialog->Loaded()) dialog->cmdClose_Click();
    return run;
}

// The charts each program runs, by a key "chart@subject".
struct Chart {
    using Run = std::function<ChartRun(std::int32_t, const std::function<void()>&)>;
    const char* chartId;
    Run runWith;
    ChartRun run(std::int32_t subject) const { return runWith(subject, {}); }
};
const std::vector<Chart>& charts() {
    using BeforeOk = std::function<void()>;
    static const std::vector<Chart> all = {
        {"CHT013", [](std::int32_t s, const BeforeOk& b) { return runChart<frmChart013Condition>(s, "CHT013", 3, b); }},
        {"CHT033", [](std::int32_t s, const BeforeOk& b) { return runChart<frmChart033Condition>(s, "CHT033", 2, b); }},
        {"CHT003", [](std::int32_t s, const BeforeOk& b) { return runChart<frmChart003Condition>(s, "CHT003", 3, b); }},
        {"CHT012", [](std::int32_t s, const BeforeOk& b) { return runChart<frmChart012Condition>(s, "CHT012", 3, b); }},
    };
    return all;
}
const Chart& chart(const std::string& id) {
    for (const Chart& c : charts())
        if (id == c.chartId) return c;
    throw std::invalid_argument(id);
}

std::string key(const std::string& chartId, std::int32_t subject) {
    return chartId + "@" + std::to_string(subject);
}

std::filesystem::path expectationFile(const std::filesystem::path& home, const std::string& key) {
    return home / ("expected-" + key + ".txt");
}

void writeExpectation(const std::filesystem::path& home, const std::string& key, const ChartRun& run) {
    std::ofstream(expectationFile(home, key), std::ios::binary) << run.lists << "==\n" << run.chart;
}

std::string readExpectation(const std::filesystem::path& home, const std::string& key) {
    std::ifstream in(expectationFile(home, key), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a program counted of its own loop.
struct Tally {
    int charts = 0;
    int rebuilds = 0;
    int wrong = 0;
};

// The loop of one program: each round one of its actions on one of its
// subjects, until `more` says stop. A chart must show the lists and write
// the chart expected; a rebuild of the working tables is the other
// program's plain interference.
Tally loop(const std::filesystem::path& home, const std::vector<std::string>& chartIds,
           const std::vector<std::int32_t>& subjects, bool alsoRebuild, const std::function<bool(int)>& more) {
    Tally tally;
    const int actions = static_cast<int>(chartIds.size()) + (alsoRebuild ? 1 : 0);
    for (int round = 0; more(round); ++round) {
        const std::int32_t subject = subjects[static_cast<std::size_t>(round / actions) % subjects.size()];
        const int action = round % actions;
        if (action == static_cast<int>(chartIds.size())) {
            for (const char* table : {"SubjectAppl", "ApplInfo", "ApplAssignee", "ApplInventor", "ApplIpc"})
                BuildWorkTable(table, subject, 0);
            ++tally.rebuilds;
            continue;
        }
        const std::string& id = chartIds[static_cast<std::size_t>(action)];
        const ChartRun run = chart(id).run(subject);
        ++tally.charts;
        const std::string got = run.lists + "==\n" + run.chart;
        const std::string expected = readExpectation(home, key(id, subject));
        EXPECT_TRUE(run.written) << key(id, subject) << " round " << round;
        if (got != expected) {
            ++tally.wrong;
            ADD_FAILURE() << key(id, subject) << " round " << round << " shows\n" << got << "instead of\n" << expected;
        }
    }
    return tally;
}

constexpr const char* kSubjectsVariable = "VELT_TEST_SECOND_PROGRAM_SUBJECTS";
constexpr const char* kSecondsVariable = "VELT_TEST_SECOND_PROGRAM_SECONDS";

// The second program: rebuilds the working tables for its subjects and
// opens charts on them for the seconds given, then ends; a failure ends it
// with a failing status.
TEST(SecondProgram, DISABLED_ChartsOnOtherSubjects) {
    const char* subjects = std::getenv(kSubjectsVariable);
    if (!subjects) GTEST_SKIP() << "run by TwoProgramsTest";
    const double seconds = std::atof(std::getenv(kSecondsVariable));
    std::vector<std::int32_t> ids;
    std::stringstream list(subjects);
    for (std::string id; std::getline(list, id, ',');) ids.push_back(std::stoi(id));
    velt::forms::testing::Script script;
    resetModuleState();
    OpenDatabase();
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    const Tally tally = loop(std::getenv("VELT_HOME"), {"CHT003", "CHT012"}, ids, true,
                             [&](int) { return Clock::now() < end; });
    std::printf("second program: %d charts, %d rebuilds, %d wrong\n", tally.charts, tally.rebuilds, tally.wrong);
    for (const auto& m : script.messages()) ADD_FAILURE() << "message box: " << m.prompt;
    resetModuleState();
}

class TwoProgramsTest : public ConditionDialogTest {
protected:
    // A: 240 patents of 30 applicants and 12 inventors, application years
    // 2001-2010, IPC symbols of 6 subclasses. B: 240 other patents. C: a
    // subject below A with every second patent of A.
    void SetUp() override {
        ConditionDialogTest::SetUp();
        a = addSubject("에이");
        b = addSubject("비");
        c = addSubject("씨", a);
        const char* subclasses[] = {"H01L", "G06F", "H04N", "B60K", "C07D", "A61K"};
        for (int i = 0; i < 240; ++i) {
            const std::string applicants = "Applicant " + std::to_string(i % 30) + "|Applicant " +
                                           std::to_string((i * 7) % 30);
            const std::string inventors = "Inventor " + std::to_string(i % 12);
            const std::string date = std::to_string(2001 + (i * 13) % 10) + "-03-01";
            const std::string ipc = std::string(subclasses[i % 6]) + " 21/00|" + subclasses[(i / 6) % 6] + " 1/02";
            const Fields fields = {{"assignees", applicants}, {"inventors", inventors}, {"appl_date", date},
                                   {"ipc", ipc}};
            addPatent(a, a, "A-" + std::to_string(i), fields);
            if (i % 2 == 0) addPatent(c, a, "A-" + std::to_string(i), fields);
            Fields other = fields;
            other[0].second = Variant("Other " + std::to_string(i % 25));
            other[1].second = Variant("Someone " + std::to_string(i % 9));
            addPatent(b, b, "B-" + std::to_string(i), other);
        }
    }

    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
};

// A dialog's OK computes its chart without the file's write lock: another
// program's writer waiting no longer than a tenth of a second gets the
// lock while the rows are computed, and the chart written is the one
// written without that writer.
TEST_F(TwoProgramsTest, AnotherProgramWritesWhileADialogsOkComputes) {
    db().execute("CREATE TABLE OtherProgramRows (n INTEGER)");
    for (const char* id : {"CHT013", "CHT033", "CHT003", "CHT012"}) {
        SCOPED_TRACE(id);
        const ChartRun alone = chart(id).run(a);
        ASSERT_TRUE(alone.written);
        int writes = 0;
        std::string failure;
        setChartComputedObserver([&](velt::db::Connection&) {
            velt::db::Connection other(dbPath());
            other.setBusyTimeout(std::chrono::milliseconds(100));
            try {
                other.execute("BEGIN IMMEDIATE");
                other.execute("INSERT INTO OtherProgramRows (n) VALUES (1)");
                other.execute("COMMIT");
                ++writes;
            } catch (const std::exception& e) {
                failure = e.what();
            }
        });
        const ChartRun run = chart(id).run(a);
        setChartComputedObserver({});
        EXPECT_TRUE(run.written);
        EXPECT_EQ(failure, "");
        EXPECT_EQ(writes, 1);
        EXPECT_EQ(run.lists, alone.lists);
        EXPECT_EQ(run.chart, alone.chart);
    }
    EXPECT_TRUE(messageTexts().empty());
}

// A program that rebuilds working tables without writing any record
// (DELETE and INSERT alone: a program from before the records, or any other
// tool) replaces each table with B's rows right after the OK's builder left
// it for A. The OK notices it and computes its chart again from A's rows.
TEST_F(TwoProgramsTest, ARebuildWithoutARecordDuringAnOkIsNoticed) {
    const std::vector<std::string> tables = {"SubjectAppl", "ApplInfo", "ApplAssignee", "ApplInventor", "ApplIpc"};
    for (const std::string& table : tables) {
        BuildWorkTable(table, b, 0);
        db().execute("CREATE TABLE Saved" + table + " AS SELECT * FROM " + table + " ORDER BY rowid");
    }
    for (const char* id : {"CHT013", "CHT033"}) {
        SCOPED_TRACE(id);
        const ChartRun alone = chart(id).run(a);
        ASSERT_TRUE(alone.written);
        std::set<std::string> replaced;
        std::string failure;
        const ChartRun run = chart(id).runWith(a, [&] {
            // A write to A's patents since the opening: the OK rebuilds
            // every table it relies on.
            db().execute(
                "UPDATE ApplMain SET title = title, assignees = assignees, inventors = inventors, ipc = ipc "
                "WHERE subject_id = ?",
                {a});
            setWorkTableLeftObserver([&](const std::string& table, std::int32_t) {
                if (replaced.count(table) || !std::count(tables.begin(), tables.end(), table)) return;
                if (sharedConn().conn().inTransaction()) return;
                replaced.insert(table);
                try {
                    velt::db::Connection other(dbPath());
                    other.begin();
                    other.execute("DELETE FROM " + table);
                    other.execute("INSERT INTO " + table + " SELECT * FROM Saved" + table);
                    other.commit();
                } catch (const std::exception& e) {
                    failure = e.what();
                }
            });
        });
        setWorkTableLeftObserver({});
        EXPECT_EQ(failure, "");
        EXPECT_FALSE(replaced.empty());
        EXPECT_TRUE(run.written);
        EXPECT_EQ(run.chart, alone.chart);
    }
    EXPECT_TRUE(messageTexts().empty());
}

// Another program moves some of A's patents to other years and brings the
// working tables up to date for A by refreshing them (the rows of those
// patents replaced) between the OK's computation and its write. The OK
// notices it, computes its chart again from the tables refreshed, and writes
// the chart of A's patents as they now are: the one a single program writes
// afterwards for the same choice (the lists' order is the years' to change,
// not the names').
TEST_F(TwoProgramsTest, ARefreshByAnotherProgramDuringAnOkIsNoticed) {
    const std::vector<std::string> tables = {"SubjectAppl", "ApplInfo", "ApplAssignee", "ApplInventor", "ApplIpc"};
    for (const std::string& table : tables) BuildWorkTable(table, a, 0);
    int edit = 0;
    for (const char* id : {"CHT013", "CHT033", "CHT012"}) {
        SCOPED_TRACE(id);
        const ChartRun before = chart(id).run(a);
        ASSERT_TRUE(before.written);
        ++edit;
        bool refreshed = false;
        std::string failure;
        setChartComputedObserver([&](velt::db::Connection&) {
            if (refreshed) return;
            refreshed = true;
            velt::db::Connection other(dbPath());
            other.execute(
                "UPDATE ApplMain SET appl_date = (2001 + (? + CAST(substr(appl_num, 3) AS INTEGER)) % 10) || "
                "'-06-01' WHERE subject_id = ? AND CAST(substr(appl_num, 3) AS INTEGER) % 7 = ?",
                {edit * 3, a, edit});
            // The other program: a thread with a connection of its own.
            std::thread([&] {
                try {
                    OpenDatabase();
                    for (const std::string& table : tables) {
                        BuildWorkTable(table, a, 0);
                        const WorkTableUpdate update = *lastWorkTableUpdate(table);
                        const bool written = table == "SubjectAppl" || table == "ApplInfo";
                        if (update.way != (written ? WorkTableUpdate::Way::Refreshed : WorkTableUpdate::Way::Held))
                            failure += table + " went otherwise: " + update.reason + "; ";
                    }
                } catch (const std::exception& e) {
                    failure = e.what();
                }
                resetModuleState();
            }).join();
        });
        const ChartRun run = chart(id).run(a);
        setChartComputedObserver({});
        EXPECT_TRUE(refreshed);
        EXPECT_EQ(failure, "");
        EXPECT_TRUE(run.written);
        const ChartRun after = chart(id).run(a);
        EXPECT_EQ(run.lists, before.lists);
        EXPECT_EQ(run.chart, after.chart);
        EXPECT_NE(run.chart, before.chart);
    }
    EXPECT_TRUE(messageTexts().empty());
}

// Another program deletes the subject while its OK computes the chart: the
// OK writes nothing (no conditions, previous chart or owner under an id
// nobody will visit again) and says why.
TEST_F(TwoProgramsTest, ASubjectDeletedWhileItsOkComputesIsNotWritten) {
    for (const char* id : {"CHT013", "CHT003"}) {
        SCOPED_TRACE(id);
        const std::int32_t d = addSubject(std::string("지울 주제 ") + id);
        for (int i = 0; i < 12; ++i)
            addPatent(d, d, "D-" + std::to_string(i),
                      {{"assignees", "Applicant " + std::to_string(i % 4)},
                       {"appl_date", std::to_string(2001 + i % 5) + "-03-01"}});
        ASSERT_TRUE(chart(id).run(d).written);
        ASSERT_TRUE(chart(id).run(b).written);
        const std::string before = tableText(db(), id);
        bool deleted = false;
        setChartComputedObserver([&](velt::db::Connection&) {
            if (deleted) return;
            deleted = true;
            velt::db::Connection other(dbPath());
            other.begin();
            other.execute("DELETE FROM ApplMain WHERE subject_id = ?", {d});
            for (const std::string& table : subjectChartTables())
                other.execute("DELETE FROM " + table + " WHERE subject_id = ?", {d});
            other.execute("DELETE FROM ArcSubjectTree WHERE subject_id = ?", {d});
            other.commit();
        });
        const ChartRun run = chart(id).run(d);
        setChartComputedObserver({});
        EXPECT_TRUE(deleted);
        EXPECT_FALSE(run.written);
        EXPECT_EQ(takeMessages(),
                  std::vector<std::string>{std::string(kChartNotWritten) + "\n" + SubjectDeleted().what()});
        EXPECT_EQ(tableText(db(), id), before);
        EXPECT_EQ(value("SELECT subject_id FROM ChartOwner WHERE chart_table = ?", {std::string(id)}), Variant(b));
        EXPECT_EQ(count("SELECT count(*) FROM " + std::string(id) + "Sum WHERE subject_id = ?", {d}), 0);
        EXPECT_EQ(count("SELECT count(*) FROM " + std::string(id) + "Old WHERE subject_id = ?", {d}), 0);
    }
}

TEST_F(TwoProgramsTest, EveryChartIsThatOfItsOwnSubject) {
    const std::filesystem::path home = m_home.home();
    // What one program alone shows and writes, on a copy of the file.
    db().execute("PRAGMA wal_checkpoint(TRUNCATE)");
    const std::filesystem::path copy = m_home.file("copy.db");
    // Copied by another process: a descriptor of the file closed in this one
    // would take every lock SQLite holds on it here, and the second
    // program's last close would then take the log away from under this
    // program's connections.
    ASSERT_EQ(velt::testsupport::runOtherTool(dbPath(), m_home.root(),
                                              "import shutil\nshutil.copyfile(sys.argv[1], '" + copy.string() + "')"),
              0);
    velt::testsupport::useAsDataSource(copy);
    resetModuleState();
    OpenDatabase();
    const std::vector<std::pair<std::string, std::int32_t>> runs = {
        {"CHT013", a}, {"CHT033", a}, {"CHT003", b}, {"CHT012", b}, {"CHT003", c}, {"CHT012", c}};
    for (const auto& [id, subject] : runs) {
        const ChartRun run = chart(id).run(subject);
        ASSERT_TRUE(run.written) << key(id, subject);
        ASSERT_NE(run.lists.find(']'), std::string::npos) << key(id, subject) << ": an empty list\n" << run.lists;
        writeExpectation(home, key(id, subject), run);
    }
    resetModuleState();
    velt::testsupport::useAsDataSource(dbPath());
    OpenDatabase();

    const std::string subjects = std::string(kSubjectsVariable) + "=" + std::to_string(b) + "," + std::to_string(c);
    const std::string seconds = std::string(kSecondsVariable) + "=6";
    const std::string filter = "--gtest_filter=SecondProgram.DISABLED_ChartsOnOtherSubjects";
    std::vector<char*> argv = {const_cast<char*>("/proc/self/exe"),
                               const_cast<char*>("--gtest_also_run_disabled_tests"),
                               const_cast<char*>(filter.c_str()), nullptr};
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(const_cast<char*>(subjects.c_str()));
    env.push_back(const_cast<char*>(seconds.c_str()));
    env.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), env.data()), 0);

    int status = 0;
    bool ended = false;
    const Tally tally = loop(home, {"CHT013", "CHT033"}, {a}, false, [&](int round) {
        if (!ended && ::waitpid(child, &status, WNOHANG) == child) ended = true;
        // At least a few rounds, then as long as the second program runs.
        return round < 4 || !ended;
    });
    if (!ended) {
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    std::printf("this program: %d charts, %d wrong\n", tally.charts, tally.wrong);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second program failed, status " << status;
    EXPECT_TRUE(messageTexts().empty());
}

}  // namespace
}  // namespace velt::mgr::charts::test
