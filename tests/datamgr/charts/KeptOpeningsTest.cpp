// Openings of the name dialogs on an unchanged subject take the working
// tables, the unified names and the lists' counts as the previous opening
// left them; any change of what those were made from, by this program or
// another, makes the next opening read it afresh.

#include "tests/datamgr/charts/ConditionDialogFixture.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/NameUnification.h"
#include "datamgr/charts/frmChart001Condition.h"
#include "datamgr/charts/frmChart002Condition.h"
#include "datamgr/charts/frmChart003Condition.h"
#include "datamgr/charts/frmChart004Condition.h"
#include "datamgr/charts/frmChart005Condition.h"
#include "datamgr/charts/frmChart011Condition.h"
#include "datamgr/charts/frmChart012Condition.h"
#include "datamgr/charts/frmChart013Condition.h"
#include "datamgr/charts/frmChart017Condition.h"
#include "datamgr/charts/frmChart019Condition.h"
#include "datamgr/charts/frmChart025Condition.h"
#include "datamgr/charts/frmChart026Condition.h"
#include "datamgr/charts/frmChart030Condition.h"
#include "datamgr/charts/frmChart033Condition.h"
#include "datamgr/charts/frmChart046Condition.h"
#include "datamgr/core/charts/KeptReads.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/MethodFrame.h"
#include "platform/db/Recordset.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/ListBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace velt::mgr::charts::test {
namespace {

using Lines = std::vector<std::string>;

// The subject: application years 2001-2004; the pairs (b, a) and (c, b),
// stored in this order, unify a, b and c into c.
//   c 4 (Y-1 a, Y-3 b and c, Y-4), O'Neil 2, LG 1
class KeptOpeningsTest : public ConditionDialogTest {
protected:
    void SetUp() override {
        ConditionDialogTest::SetUp();
        arrange("유지");
    }

    // A new subject as above; it becomes `s`.
    void arrange(const std::string& name) {
        s = addSubject(name);
        add("Y-1", {"O'Neil", "a"}, "2001-03-01");
        add("Y-2", {"O'Neil"}, "2002-05-01");
        add("Y-3", {"b", "c"}, "2003-01-01");
        add("Y-4", {"c"}, "2004-12-31");
        add("Y-5", {"LG"}, "2001-07-07");
        db().execute("INSERT INTO RefAssignee (root_id, ref_name, real_name) VALUES (?, 'b', 'a'), (?, 'c', 'b')",
                     {s, s});
    }

    void add(const std::string& applNum, const std::vector<std::string>& names, const std::string& date) {
        std::string list;
        for (std::size_t i = 0; i < names.size(); ++i) list += (i ? "|" : "") + names[i];
        addPatent(s, s, applNum, {{"assignees", list}, {"appl_date", date}});
    }

    // The list of the applicant-by-year dialog at opening; with `tickFirst`
    // the first name is then ticked and OK writes the matrix.
    Lines opening(bool tickFirst = false) {
        auto dialog = open<frmChart013Condition>(s, "CHT013");
        Lines out = lines(*dialog);
        if (tickFirst) {
            tick(*dialog, {0});
            dialog->cmdOk_Click();
            EXPECT_EQ(gintChartResult, 1);
        } else {
            dialog->cmdClose_Click();
        }
        return out;
    }

    // The inventor-by-year dialog opened and closed: its names go into the
    // same scratch table.
    void opening012() {
        auto dialog = open<frmChart012Condition>(s, "CHT012");
        dialog->cmdClose_Click();
    }

    static velt::db::Connection& conn() { return sharedConn().conn(); }
    static std::uint64_t scratchWrites() { return conn().writesTo("temp", "TempTb"); }

    Rows matrix() { return rows("SELECT row, col, val FROM CHT013 ORDER BY row, col"); }

    std::int32_t s = 0;
};

// The second opening of an unchanged subject rebuilds nothing, loads no
// names and counts nothing again, and its OK writes the same matrix.
TEST_F(KeptOpeningsTest, AnUnchangedSubjectOpensFromWhatIsKept) {
    const Lines first = opening(true);
    ASSERT_EQ(first, (Lines{"[4]c", "[2]O'Neil", "[1]LG"}));
    const Rows built = matrix();
    const Rows records = rows("SELECT table_name, stamp FROM WorkTableState ORDER BY 1");
    const std::uint64_t writes = scratchWrites();
    const std::uint64_t hits = keptReadHits();
    EXPECT_EQ(opening(true), first);
    EXPECT_EQ(rows("SELECT table_name, stamp FROM WorkTableState ORDER BY 1"), records);
    EXPECT_EQ(scratchWrites(), writes);
    EXPECT_GE(keptReadHits(), hits + 2);  // the year range and the list
    EXPECT_EQ(matrix(), built);
    EXPECT_TRUE(messageTexts().empty());
}

// The country lists count from the working tables alone, so that a second
// opening of an unchanged subject takes its counts as kept; Country, the
// code table whose names they show, is read at every opening, so a name
// another program changes there shows at the next one.
TEST_F(KeptOpeningsTest, TheCountryListsOpenFromWhatIsKept) {
    db().execute(
        "UPDATE ApplMain SET appl_country = CASE appl_num WHEN 'Y-1' THEN 'KR' WHEN 'Y-2' THEN 'US' WHEN 'Y-3' "
        "THEN 'kr' ELSE NULL END, priority_nums = CASE appl_num WHEN 'Y-4' THEN NULL ELSE 'KR 10-1|US 7' END, "
        "priority_dates = '2000-01-01|2000-02-02' WHERE subject_id = ?",
        {s});
    const auto openedLines = [](auto dialog) {
        const Lines out = lines(*dialog);
        dialog->cmdClose_Click();
        return out;
    };
    struct Case {
        const char* name;
        std::function<Lines()> open;
    };
    const Case cases[] = {
        {"CHT001", [&] { return openedLines(open<frmChart001Condition>(s, "CHT001")); }},
        {"CHT005 by priority",
         [&] {
             db().execute("DELETE FROM CHT005Sum WHERE subject_id = ?", {s});
             db().execute("INSERT INTO CHT005Sum (subject_id, sel1) VALUES (?, 'Priority')", {s});
             return openedLines(open<frmChart005Condition>(s, "CHT005"));
         }},
        {"CHT011", [&] { return openedLines(open<frmChart011Condition>(s, "CHT011")); }},
        {"CHT017", [&] { return openedLines(open<frmChart017Condition>(s, "CHT017")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE Country SET country_name = '대한민국' WHERE country_code = 'KR'");
        const Lines first = c.open();
        ASSERT_FALSE(first.empty());
        EXPECT_NE(std::find_if(first.begin(), first.end(),
                               [](const std::string& line) { return line.find("KR(대한민국)") != std::string::npos; }),
                  first.end())
            << ::testing::PrintToString(first);
        const std::uint64_t hits = keptReadHits();
        EXPECT_EQ(c.open(), first);
        EXPECT_GT(keptReadHits(), hits);
        db().execute("UPDATE Country SET country_name = '한국' WHERE country_code = 'KR'");
        Lines renamed = first;
        for (std::string& line : renamed) {
            const std::size_t at = line.find("KR(대한민국)");
            if (at != std::string::npos) line.replace(at, std::string("KR(대한민국)").size(), "KR(한국)");
        }
        // The new name may move the line among equal counts.
        Lines after = c.open();
        std::sort(after.begin(), after.end());
        std::sort(renamed.begin(), renamed.end());
        EXPECT_EQ(after, renamed);
    }
    EXPECT_TRUE(messageTexts().empty());
}

// A change written by another program between two openings reaches the
// list: patents, their lists, dates and filter flags, and the root's
// pairs.
TEST_F(KeptOpeningsTest, ASecondProgramsChangeBetweenTwoOpeningsReachesTheList) {
    struct Case {
        const char* name;
        const char* statement;  // each ? is the subject
        Lines after;
    } cases[] = {
        {"patent added",
         "INSERT INTO ApplMain (root_id, subject_id, appl_num, assignees, appl_date, filter_flag) "
         "VALUES (?, ?, 'Y-6', 'LG', '2002-01-01', 1)",
         {"[4]c", "[2]LG", "[2]O'Neil"}},
        {"list updated", "UPDATE ApplMain SET assignees = 'LG' WHERE appl_num = 'Y-2'", {"[4]c", "[2]LG", "[1]O'Neil"}},
        {"patent deleted", "DELETE FROM ApplMain WHERE appl_num = 'Y-4'", {"[3]c", "[2]O'Neil", "[1]LG"}},
        {"filter flag cleared", "UPDATE ApplMain SET filter_flag = 0 WHERE appl_num = 'Y-1'",
         {"[3]c", "[1]LG", "[1]O'Neil"}},
        {"date no longer a year", "UPDATE ApplMain SET appl_date = '1700-01-01' WHERE appl_num = 'Y-5'",
         {"[4]c", "[2]O'Neil"}},
        {"pair added", "INSERT INTO RefAssignee (root_id, ref_name, real_name) VALUES (?, 'LG Group', 'LG')",
         {"[4]c", "[2]O'Neil", "[1]LG Group"}},
        {"pair changed", "UPDATE RefAssignee SET ref_name = 'x' WHERE real_name = 'a'",
         {"[3]c", "[2]O'Neil", "[1]LG", "[1]x"}},
        {"pair deleted", "DELETE FROM RefAssignee WHERE real_name = 'b'", {"[2]b", "[2]c", "[2]O'Neil", "[1]LG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arrange(c.name);
        ASSERT_EQ(opening(), (Lines{"[4]c", "[2]O'Neil", "[1]LG"}));
        ASSERT_EQ(opening(), (Lines{"[4]c", "[2]O'Neil", "[1]LG"}));
        velt::db::Params params;
        for (const char ch : std::string(c.statement))
            if (ch == '?') params.emplace_back(s);
        db().execute(c.statement, params);
        EXPECT_EQ(opening(), c.after);
    }
}

// Writes that only the triggers of the record see, or that a schema change
// hid from them, each followed by an opening in this program and one in a
// new program (nothing of this one kept): both show what the subject holds.
// A row deleted from the middle of a working table, a patent moved to
// another subject by an INSERT OR REPLACE of its row, another patent
// renumbered onto it by an UPDATE OR REPLACE, and ApplMain renamed aside
// and made again, then a patent's list updated.
TEST_F(KeptOpeningsTest, AnOpeningAfterEveryWriteShowsWhatTheSubjectHolds) {
    const std::int32_t other = addSubject("다른 주제");
    const auto newProgram = [] {
        resetModuleState();
        OpenDatabase();
    };
    struct Case {
        const char* name;
        std::vector<std::string> statements;  // ?1 is the subject, ?2 the other subject
        Lines after;
    } cases[] = {
        {"row deleted from the middle of a working table",
         {"DELETE FROM ApplAssignee WHERE rowid = (SELECT min(rowid) + 1 FROM ApplAssignee)"},
         {"[4]c", "[2]O'Neil", "[1]LG"}},
        {"patent replaced into another subject",
         {"INSERT OR REPLACE INTO ApplMain (rowid, root_id, subject_id, appl_num, assignees, appl_date, filter_flag) "
          "SELECT rowid, ?2, ?2, appl_num, assignees, appl_date, 1 FROM ApplMain WHERE subject_id = ?1 AND "
          "appl_num = 'Y-4'"},
         {"[3]c", "[2]O'Neil", "[1]LG"}},
        {"another patent renumbered onto one",
         {"UPDATE OR REPLACE ApplMain SET rowid = (SELECT rowid FROM ApplMain WHERE subject_id = ?1 AND "
          "appl_num = 'Y-4') WHERE subject_id = ?2"},
         {"[3]c", "[2]O'Neil", "[1]LG"}},
        {"ApplMain renamed aside and made again",
         {"ALTER TABLE ApplMain RENAME TO ApplMain_aside", "CREATE TABLE ApplMain AS SELECT * FROM ApplMain_aside",
          "UPDATE ApplMain SET assignees = 'LG' WHERE subject_id = ?1 AND appl_num = 'Y-2'"},
         {"[4]c", "[2]LG", "[1]O'Neil"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arrange(c.name);
        db().execute("DELETE FROM ApplMain WHERE subject_id = ?", {other});
        db().execute("INSERT INTO ApplMain (root_id, subject_id, appl_num, assignees, appl_date, filter_flag) "
                     "VALUES (?1, ?1, 'Z-1', 'Other', '2002-02-02', 1)",
                     {other});
        ASSERT_EQ(opening(), (Lines{"[4]c", "[2]O'Neil", "[1]LG"}));
        ASSERT_EQ(opening(), (Lines{"[4]c", "[2]O'Neil", "[1]LG"}));
        for (const std::string& statement : c.statements) {
            velt::db::Params params;
            if (statement.find("?1") != std::string::npos || statement.find("?2") != std::string::npos)
                params.emplace_back(s);
            if (statement.find("?2") != std::string::npos) params.emplace_back(other);
            db().execute(statement, params);
        }
        EXPECT_EQ(opening(), c.after) << "in this program";
        newProgram();
        EXPECT_EQ(opening(), c.after) << "in a new program";
    }
    // The last write went to the table made again: its triggers were made
    // again by the opening that found them missing.
    db().execute("UPDATE ApplMain SET assignees = 'O''Neil' WHERE subject_id = ? AND appl_num = 'Y-5'", {s});
    EXPECT_EQ(opening(), (Lines{"[4]c", "[2]O'Neil", "[1]LG"}));
    EXPECT_TRUE(messageTexts().empty());
}

// Names loaded inside a caller's transaction are not kept: the caller may
// roll it back to the scratch rows before it. Those rows were made to show
// every mark the load left (the working tables' builds, the count of
// writes, the largest rowid), so only that rule makes the next load write
// the names again.
TEST_F(KeptOpeningsTest, ALoadInsideACallersTransactionIsNotKept) {
    BuildSubjectAppl(s, 0);
    BuildApplInfo(s, 0);
    BuildApplAssignee(s, 0);
    const auto scratchRows = [] {
        Rows out;
        velt::db::Recordset rs(conn(), "SELECT col_str, col_str1 FROM TempTb ORDER BY rowid");
        for (; !rs.eof(); rs.moveNext()) out.push_back({rs.field(0), rs.field(1)});
        return out;
    };
    loadUnifiedNames(s, s, NameKind::Applicants);
    const Rows names = scratchRows();
    ASSERT_EQ(names.size(), 7u);
    conn().execute("DELETE FROM TempTb");
    for (std::size_t i = 0; i < names.size(); ++i)
        conn().execute("INSERT INTO TempTb (col_str, col_str1) VALUES ('stale', 'none')");

    conn().begin();
    loadUnifiedNames(s, s, NameKind::Applicants);
    ASSERT_EQ(scratchRows(), names);
    conn().rollback();
    ASSERT_EQ(scratchRows(), Rows(names.size(), Row{Variant("stale"), Variant("none")}));

    loadUnifiedNames(s, s, NameKind::Applicants);
    EXPECT_EQ(scratchRows(), names);
    EXPECT_EQ(opening(), (Lines{"[4]c", "[2]O'Neil", "[1]LG"}));
}

// The year list of the technology-by-year dialog is kept too: a second
// opening of the unchanged subject reads it from memory, and a change
// written by another program between two openings reaches it.
TEST_F(KeptOpeningsTest, TheYearListOfTheTechnologyByYearDialogFollowsASecondProgram) {
    const auto yearList = [this] {
        auto dialog = open<frmChart033Condition>(s, "CHT033");
        Lines out;
        for (int i = 0; i < dialog->lst2Item->ListCount(); ++i) out.push_back(dialog->lst2Item->List(i));
        dialog->cmdClose_Click();
        return out;
    };
    const Lines before = {"[2]2001", "[1]2002", "[1]2003", "[1]2004"};
    struct Case {
        const char* name;
        const char* statement;  // each ? is the subject
        Lines after;
    } cases[] = {
        {"patent added",
         "INSERT INTO ApplMain (root_id, subject_id, appl_num, assignees, appl_date, filter_flag) "
         "VALUES (?, ?, 'Y-6', 'LG', '2002-01-01', 1)",
         {"[2]2001", "[2]2002", "[1]2003", "[1]2004"}},
        {"date changed", "UPDATE ApplMain SET appl_date = '2003-06-01' WHERE appl_num = 'Y-5'",
         {"[1]2001", "[1]2002", "[2]2003", "[1]2004"}},
        {"patent deleted", "DELETE FROM ApplMain WHERE appl_num = 'Y-2'", {"[2]2001", "[1]2003", "[1]2004"}},
        {"filter flag cleared", "UPDATE ApplMain SET filter_flag = 0 WHERE appl_num = 'Y-1'",
         {"[1]2001", "[1]2002", "[1]2003", "[1]2004"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arrange(c.name);
        ASSERT_EQ(yearList(), before);
        const std::uint64_t hits = keptReadHits();
        ASSERT_EQ(yearList(), before);
        EXPECT_GE(keptReadHits(), hits + 3);  // the year range, the code list and the year list
        velt::db::Params params;
        for (const char ch : std::string(c.statement))
            if (ch == '?') params.emplace_back(s);
        db().execute(c.statement, params);
        EXPECT_EQ(yearList(), c.after);
    }
    EXPECT_TRUE(messageTexts().empty());
}

// What this program writes between two openings on its own connection is
// seen too: another list loaded into the same scratch table, codes staged
// there, the table emptied or made again. The OK after each writes the
// matrix of the subject's names.
TEST_F(KeptOpeningsTest, ScratchRowsWrittenBetweenOpeningsAreLoadedAgain) {
    addPatent(s, s, "Y-7", {{"inventors", "Kim|Lee"}, {"appl_date", "2002-02-02"}});
    const Lines list = opening(true);
    const Rows built = matrix();
    struct Case {
        const char* name;
        std::function<void()> write;
    } cases[] = {
        {"the inventors loaded", [&] { opening012(); }},
        {"codes staged", [] { stageKeys(KeyTable::TempTb, {"H01L", "G06F"}); }},
        {"emptied", [] { conn().execute("DELETE FROM TempTb"); }},
        {"made again",
         [] {
             conn().execute("DROP TABLE temp.TempTb");
             usePrivateScratchTables(conn());
         }},
    };
    for (const Case& c : cases) {
        c.write();
        EXPECT_EQ(opening(true), list) << c.name;
        EXPECT_EQ(matrix(), built) << c.name;
    }
    EXPECT_TRUE(messageTexts().empty());
}

// A load that fails leaves the rows before it and nothing believed loaded:
// once the cause is gone the next opening loads and shows the new names.
TEST_F(KeptOpeningsTest, AFailedLoadIsLoadedAgainNextTime) {
    opening();
    db().execute("UPDATE ApplMain SET assignees = 'Refused' WHERE appl_num = 'Y-2'");
    conn().execute(
        "CREATE TEMP TRIGGER refuse BEFORE INSERT ON TempTb WHEN NEW.col_str = 'Refused' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto failed = open<frmChart013Condition>(s, "CHT013");
    EXPECT_FALSE(failed->cmdOk->isEnabled());
    EXPECT_EQ(takeMessages().size(), 1u);
    failed->cmdClose_Click();
    conn().execute("DROP TRIGGER temp.refuse");
    EXPECT_EQ(opening(), (Lines{"[4]c", "[1]LG", "[1]O'Neil", "[1]Refused"}));
}

// The applicant-by-year dialog's load leaves the scratch table's index of
// names away (its list joins on patents alone); OK makes it, and a later
// load that needs it makes it even when it keeps the rows, without writing
// a row.
TEST_F(KeptOpeningsTest, AnIndexOfNamesLeftAwayIsMadeForWhoeverSearchesByName) {
    const auto indexes = [] {
        Lines out;
        velt::db::Recordset rs(conn(),
                               "SELECT name FROM sqlite_temp_master WHERE type = 'index' AND tbl_name = 'TempTb' "
                               "ORDER BY name");
        for (; !rs.eof(); rs.moveNext()) out.push_back(rs.field(0).toString());
        return out;
    };
    const Lines both{"ix_TempTb_col_str", "ix_TempTb_col_str1"};
    const Lines patentsOnly{"ix_TempTb_col_str1"};
    EXPECT_EQ(opening(), (Lines{"[4]c", "[2]O'Neil", "[1]LG"}));
    EXPECT_EQ(indexes(), patentsOnly);
    EXPECT_EQ(opening(true), (Lines{"[4]c", "[2]O'Neil", "[1]LG"}));
    EXPECT_EQ(indexes(), both);

    db().execute("UPDATE ApplMain SET assignees = 'O''Neil' WHERE appl_num = 'Y-5'");
    EXPECT_EQ(opening(), (Lines{"[4]c", "[3]O'Neil"}));
    EXPECT_EQ(indexes(), patentsOnly);
    const std::uint64_t written = scratchWrites();
    loadUnifiedNames(s, s, NameKind::Applicants);
    EXPECT_EQ(scratchWrites(), written);
    EXPECT_EQ(indexes(), both);
}

// The unification as one statement gives exactly the rows of applying the
// pairs one by one in stored order (each replacing the names equal to its
// spelling without regard to ASCII case): chains forward and backward,
// cycles, a pair of a name onto itself in other case, blank sides, names
// in several cases, Korean names. Checked on generated pairs too.
TEST_F(KeptOpeningsTest, UnifiedNamesAreThoseOfThePairsAppliedOneByOne) {
    const std::vector<std::string> names = {"a", "A", "b", "B ", "c", "d", "e", "삼성", "SAMSUNG", "Samsung",
                                            "lg", "LG", "x", "y", "O'Neil"};
    // The stored pairs of the fixed case, then random ones.
    std::vector<std::pair<std::string, std::string>> fixed = {
        {"c", "b"}, {"B", "a"}, {"a", "c"}, {"Samsung", "SAMSUNG"}, {"삼성", "samsung"}, {"LG", "lg"},
        {"lg", "LG"}, {"  ", "x"}, {"y", ""}, {"d", "e"}, {"e", "d"}, {"E", "D"}, {"y", "x"}};
    std::mt19937 random(51);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        db().execute("DELETE FROM RefAssignee");
        db().execute("DELETE FROM ApplMain");
        for (int p = 0; p < 15; ++p) {
            std::vector<std::string> list;
            for (int k = 0; k < 1 + p % 3; ++k) list.push_back(names[random() % names.size()]);
            std::string joined;
            for (std::size_t i = 0; i < list.size(); ++i) joined += (i ? "|" : "") + list[i];
            addPatent(s, s, "R-" + std::to_string(p), {{"assignees", joined}, {"filter_flag", p % 5 == 4 ? 0 : 1}});
        }
        std::vector<std::pair<std::string, std::string>> pairs = fixed;
        if (round > 0) {
            pairs.clear();
            for (int p = 0; p < 12; ++p)
                pairs.push_back({names[random() % names.size()], names[random() % names.size()]});
        }
        for (const auto& [ref, real] : pairs)
            db().execute("INSERT INTO RefAssignee (root_id, ref_name, real_name) VALUES (?, ?, ?)", {s, ref, real});

        BuildSubjectAppl(s, 0);
        BuildApplAssignee(s, 0);
        loadUnifiedNames(s, s, NameKind::Applicants);
        Rows loaded;
        velt::db::Recordset rs(conn(), "SELECT col_str, col_str1 FROM TempTb ORDER BY rowid");
        for (; !rs.eof(); rs.moveNext()) loaded.push_back({rs.field(0), rs.field(1)});

        // The pairs one by one, on a table like TempTb.
        conn().execute("CREATE TEMP TABLE IF NOT EXISTS OneByOne (col_str TEXT COLLATE NOCASE, col_str1 TEXT)");
        conn().execute("DELETE FROM OneByOne");
        conn().execute(
            "INSERT INTO OneByOne SELECT b.Assignee, a.appl_num FROM SubjectAppl a, ApplAssignee b "
            "WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num",
            {s});
        velt::db::Recordset pairRows(conn(),
                                     "SELECT trim(ref_name), trim(real_name) FROM RefAssignee WHERE root_id = ? AND "
                                     "trim(ref_name) <> '' AND trim(real_name) <> '' ORDER BY rowid",
                                     {s});
        for (; !pairRows.eof(); pairRows.moveNext())
            conn().execute("UPDATE OneByOne SET col_str = ? WHERE col_str = ?",
                           {pairRows.field(0), pairRows.field(1)});
        Rows expected;
        velt::db::Recordset one(conn(), "SELECT col_str, col_str1 FROM OneByOne ORDER BY rowid");
        for (; !one.eof(); one.moveNext()) expected.push_back({one.field(0), one.field(1)});
        EXPECT_EQ(loaded, expected) << velt::testsupport::describe(loaded) << "\nagainst\n"
                                    << velt::testsupport::describe(expected);
    }
}

// The names are unified in memory, by the connection's unified_name, with
// the pairs of the root being loaded and no other: a load for another root
// takes that root's pairs only, and afterwards the function changes no
// name. ASCII letters match without regard to case, other letters as they
// are (as SQLite's NOCASE compares them).
TEST_F(KeptOpeningsTest, UnifiedNamesFollowThePairsOfTheRootLoaded) {
    add("Y-6", {"É", "o'neil"}, "2002-02-02");
    const std::int32_t otherRoot = 999;
    db().execute(
        "INSERT INTO RefAssignee (root_id, ref_name, real_name) VALUES (?, 'Lucky', 'lg'), (?, 'Accent', 'é'), "
        "(?, 'Apostrophe', 'O''NEIL')",
        {otherRoot, otherRoot, otherRoot});
    BuildSubjectAppl(s, 0);
    BuildApplAssignee(s, 0);
    const auto loaded = [&](std::int32_t root) {
        loadUnifiedNames(s, root, NameKind::Applicants);
        Lines out;
        velt::db::Recordset rs(conn(), "SELECT col_str1, col_str FROM TempTb");
        for (; !rs.eof(); rs.moveNext()) out.push_back(rs.field(0).toString() + ":" + rs.field(1).toString());
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(loaded(otherRoot), (Lines{"Y-1:Apostrophe", "Y-1:a", "Y-2:Apostrophe", "Y-3:b", "Y-3:c", "Y-4:c",
                                        "Y-5:Lucky", "Y-6:Apostrophe", "Y-6:É"}));
    EXPECT_EQ(loaded(s),
              (Lines{"Y-1:O'Neil", "Y-1:c", "Y-2:O'Neil", "Y-3:c", "Y-3:c", "Y-4:c", "Y-5:LG", "Y-6:o'neil", "Y-6:É"}));
    EXPECT_EQ(conn().scalar("SELECT unified_name('b') || unified_name('LG')"), velt::db::Variant("bLG"));
    EXPECT_TRUE(conn().scalar("SELECT unified_name(NULL)").isNull());
}

// The applicant ranking too: a filter flag another program clears between
// two openings moves the patent into UnKnown's count and out of its
// applicants'.
TEST_F(KeptOpeningsTest, TheRankingFollowsTheFilterFlags) {
    add("Y-8", {}, "2001-01-01");
    const auto ranking = [&] {
        auto dialog = open<frmChart003Condition>(s, "CHT003");
        const Lines out = lines(*dialog);
        dialog->cmdClose_Click();
        return out;
    };
    const Lines before = {"[4]c", "[2]O'Neil", "[1]LG", "[1]UnKnown"};
    EXPECT_EQ(ranking(), before);
    EXPECT_EQ(ranking(), before);
    db().execute("UPDATE ApplMain SET filter_flag = 0 WHERE appl_num = 'Y-5'");
    EXPECT_EQ(ranking(), (Lines{"[4]c", "[2]O'Neil", "[1]UnKnown"}));
}

// The list dialogs open an unchanged subject from what they kept: the
// rankings, the co-name lists (whose load drops the patents with one name),
// the name lists of the entry maps and matrices, the technology codes. The
// second opening writes no scratch row and rebuilds nothing; a patent added
// by another program reaches the next opening's list.
TEST_F(KeptOpeningsTest, EveryListDialogOpensAnUnchangedSubjectFromWhatIsKept) {
    const auto listOf = [](ChartDialogFrame& dialog, int list) {
        Lines out;
        for (int i = 0; i < dialog.itemList(list).list->ListCount(); ++i)
            out.push_back(dialog.itemList(list).list->List(i));
        return out;
    };
    const struct {
        const char* chart;
        std::function<std::unique_ptr<ChartDialogFrame>()> open;
        int list;
    } cases[] = {
        {"CHT002", [this] { return open<frmChart002Condition>(s, "CHT002"); }, 0},
        {"CHT003", [this] { return open<frmChart003Condition>(s, "CHT003"); }, 0},
        {"CHT004", [this] { return open<frmChart004Condition>(s, "CHT004"); }, 0},
        {"CHT019", [this] { return open<frmChart019Condition>(s, "CHT019"); }, 0},
        {"CHT025", [this] { return open<frmChart025Condition>(s, "CHT025"); }, 0},
        {"CHT026", [this] { return open<frmChart026Condition>(s, "CHT026"); }, 0},
        {"CHT030", [this] { return open<frmChart030Condition>(s, "CHT030"); }, 1},
        {"CHT046", [this] { return open<frmChart046Condition>(s, "CHT046"); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chart);
        arrange(c.chart);
        addPatent(s, s, "Y-7", {{"inventors", "Kim|Lee"}, {"appl_date", "2002-02-02"}, {"ipc", "H01L-021/00"}});
        addPatent(s, s, "Y-8", {{"inventors", "Kim"}, {"appl_date", "2003-02-02"}, {"ipc", "G06F-017/30"}});
        const auto opening = [&] {
            std::unique_ptr<ChartDialogFrame> dialog = c.open();
            const Lines out = listOf(*dialog, c.list);
            dialog->cmdClose_Click();
            return out;
        };
        const Lines first = opening();
        ASSERT_FALSE(first.empty());
        const Rows records = rows("SELECT table_name, stamp FROM WorkTableState ORDER BY 1");
        const std::uint64_t writes = scratchWrites();
        const std::uint64_t hits = keptReadHits();
        EXPECT_EQ(opening(), first);
        EXPECT_EQ(scratchWrites(), writes);
        EXPECT_GT(keptReadHits(), hits);
        EXPECT_EQ(rows("SELECT table_name, stamp FROM WorkTableState ORDER BY 1"), records);

        db().execute(
            "INSERT INTO ApplMain (root_id, subject_id, appl_num, assignees, inventors, ipc, appl_date, filter_flag) "
            "VALUES (?, ?, 'Y-9', 'LG|O''Neil', 'Kim|Park', 'H01L-021/00', '2002-01-01', 1)",
            {s, s});
        const Lines changed = opening();
        EXPECT_NE(changed, first);
        forgetKeptReads();
        resetModuleState();
        OpenDatabase();
        EXPECT_EQ(opening(), changed);
    }
    EXPECT_TRUE(messageTexts().empty());
}

// The ranking lists count the scratch rows in our own code: the same names,
// counts, spellings and order as the database's GROUP BY over the table,
// and the same number of distinct patents, for rows that test each rule.
TEST_F(KeptOpeningsTest, TheRankingCountedInOurCodeIsTheDatabasesGrouping) {
    using Scratch = std::pair<Variant, Variant>;  // (name, patent)
    const Variant null = Variant::null();
    const struct {
        const char* name;
        std::vector<Scratch> rows;
    } cases[] = {
        {"a group under the spelling of its first row",
         {{"abc", "P1"}, {"ABC", "P2"}, {"Abc", "P3"}, {"x", "P4"}, {"X", "P5"}}},
        {"the rows without a name before the names of their count",
         {{null, "P1"}, {"b", "P2"}, {null, "P3"}, {"b", "P4"}, {"a", "P5"}}},
        {"equal counts by the name folded", {{"b", "P1"}, {"A", "P2"}, {"a2", "P3"}, {"_", "P4"}, {"삼성", "P5"}}},
        {"patents equal but for case once", {{"x", "kr1"}, {"y", "KR1"}, {"x", "KR2"}}},
        {"rows without a patent as one patent", {{"x", null}, {"y", null}, {"x", "P1"}}},
        {"no rows", {}},
    };
    velt::db::Connection& c = conn();
    usePrivateScratchTables(c);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        c.execute("DELETE FROM TempTb");
        for (const Scratch& row : k.rows)
            c.execute("INSERT INTO TempTb (col_str, col_str1) VALUES (?, ?)", {row.first, row.second});
        Rows counted;
        std::int64_t patents = -1;
        readNameRanking(NameTable::TempTb, patents, [&](const Variant& name, const std::string& count) {
            counted.push_back({name, Variant(count)});
        });
        useScratchIndexes(c, "TempTb");
        // The connection's own scratch table, as the dialogs read it before.
        Rows grouped;
        velt::db::Recordset rs(c,
                               "SELECT col_str, count(*) FROM TempTb GROUP BY col_str ORDER BY count(*) DESC, col_str");
        for (; !rs.eof(); rs.moveNext()) grouped.push_back({rs.field(0), Variant(rs.field(1).toString())});
        EXPECT_EQ(counted, grouped);
        EXPECT_EQ(patents, c.scalar("SELECT count(*) FROM (SELECT DISTINCT col_str1 FROM TempTb)").toInt64());
    }
}

// The entry-map and nation lists count the names of a join in our own
// code: the same names, counts, spellings and order as the database's GROUP
// BY over the same join, with the rows without a name skipped or counted as
// a name of their own. The join multiplies a scratch row by the rows of its
// patent, as the working tables do for a patent stored twice. The list of a
// whole loaded table is counted so too.
TEST_F(KeptOpeningsTest, JoinedNamesCountedInOurCodeAreTheDatabasesGrouping) {
    using Scratch = std::pair<Variant, Variant>;  // (name, patent)
    const Variant null = Variant::null();
    const struct {
        const char* name;
        std::vector<Scratch> rows;
        std::vector<std::string> patents;  // the joined rows: a patent as often as it is stored
    } cases[] = {
        {"a group under the spelling of its first row",
         {{"abc", "P1"}, {"ABC", "P2"}, {"Abc", "P3"}, {"x", "P4"}, {"X", "P5"}},
         {"P1", "P2", "P3", "P4", "P5"}},
        {"a patent stored twice counts twice, one not stored not at all",
         {{"a", "P1"}, {"b", "P2"}, {"b", "P3"}, {"c", "P4"}},
         {"P1", "P1", "p1", "P2", "P3"}},
        {"the rows without a name before the names of their count",
         {{null, "P1"}, {"b", "P2"}, {null, "P3"}, {"b", "P4"}, {"a", "P5"}},
         {"P1", "P2", "P3", "P4", "P5"}},
        {"equal counts by the name folded",
         {{"b", "P1"}, {"A", "P2"}, {"a2", "P3"}, {"_", "P4"}, {"삼성", "P5"}},
         {"P5", "P4", "P3", "P2", "P1"}},
        {"no rows joined", {{"a", "P1"}}, {}},
    };
    velt::db::Connection& c = conn();
    usePrivateScratchTables(c);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        c.execute("DELETE FROM TempTb");
        c.execute("DELETE FROM TempTb3");
        for (const Scratch& row : k.rows)
            c.execute("INSERT INTO TempTb (col_str, col_str1) VALUES (?, ?)", {row.first, row.second});
        for (const std::string& patent : k.patents) c.execute("INSERT INTO TempTb3 (col_str) VALUES (?)", {patent});
        for (const NamelessRows nameless : {NamelessRows::Skipped, NamelessRows::Counted}) {
            SCOPED_TRACE(nameless == NamelessRows::Skipped ? "without the nameless" : "with the nameless");
            Rows counted;
            readJoinedNameCounts("SELECT c.col_str, c.rowid FROM TempTb3 b, TempTb c WHERE b.col_str = c.col_str1",
                                 {}, "test", nameless, [&](const Variant& name, const std::string& count) {
                                     counted.push_back({name, Variant(count)});
                                 });
            useScratchIndexes(c, "TempTb");
            Rows grouped;
            velt::db::Recordset rs(c, std::string("SELECT c.col_str, count(*) FROM TempTb3 b, TempTb c "
                                                  "WHERE b.col_str = c.col_str1") +
                                          (nameless == NamelessRows::Skipped ? " AND c.col_str IS NOT NULL" : "") +
                                          " GROUP BY c.col_str ORDER BY count(*) DESC, c.col_str");
            for (; !rs.eof(); rs.moveNext()) grouped.push_back({rs.field(0), Variant(rs.field(1).toString())});
            EXPECT_EQ(counted, grouped);
        }
        // The list of a whole loaded table, the rows without a name as "UnKnown".
        Lines listed;
        readUnifiedNameCounts(NameTable::TempTb, [&](const std::string& name, const std::string& count) {
            listed.push_back(name + "|" + count);
        });
        Lines grouped;
        velt::db::Recordset rs(c, "SELECT col_str, count(*) FROM TempTb GROUP BY col_str ORDER BY count(*) DESC, col_str");
        for (; !rs.eof(); rs.moveNext())
            grouped.push_back((rs.field(0).isNull() ? std::string("UnKnown") : rs.field(0).toString()) + "|" +
                              rs.field(1).toString());
        EXPECT_EQ(listed, grouped);
    }
}

}  // namespace
}  // namespace velt::mgr::charts::test
