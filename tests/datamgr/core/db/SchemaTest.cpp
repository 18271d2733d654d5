#include "datamgr/core/global/Global.h"
#include "tests/support/DataManagerTest.h"

#include "datamgr/core/db/Schema.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/TreeWalks.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using velt::db::Variant;
namespace schema = velt::mgr::schema;

namespace velt::mgr::test {
namespace {

class SchemaTest : public velt::testsupport::DataManagerTest {
protected:
    // ORDER BY cid gives the columns in the order of their declaration, so a comparison with a
    // list checks order as well as names. A table that does not exist gives an empty list and no
    // error, which then shows as a mismatch.
    std::vector<std::string> columnsOf(const std::string& table) {
        std::vector<std::string> names;
        velt::db::Recordset rs(db(), "SELECT name FROM pragma_table_info(?) ORDER BY cid", {table});
        for (; !rs.eof(); rs.moveNext()) names.push_back(rs[0].toString());
        return names;
    }

    // The files a creation of `file` left beside it under new names (its
    // temporary file and that file's log and index).
    static std::vector<std::string> newFilesBeside(const std::filesystem::path& file) {
        std::vector<std::string> left;
        const std::string prefix = file.filename().string() + ".new";
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
            const std::string name = entry.path().filename().string();
            // Only the start of the name is compared: for failed.db the prefix is "failed.db.new",
            // which failed.db itself does not match. A name shorter than the prefix compares
            // unequal without throwing.
            if (name.compare(0, prefix.size(), prefix) == 0) left.push_back(name);
        }
        return left;
    }
};

// The check goes one way: a table missing from the database fails, while one missing from this
// list goes unnoticed. A new table has to be added here to be covered.
TEST_F(SchemaTest, NewDatabaseHasEveryTable) {
    const char* expected[] = {"ArcSubjectTree",   "ArcJobLog",        "AgtSearchResult", "ApplMain",  "ApplMainAgt",
                              "ApplMainTemp",     "ApplMainTemp1",    "MessageTable",    "TempTb",    "TempTb1",
                              "TempTb2",          "TempTb3",          "Options",         "ValueItem", "ValueLargeItem",
                              "ValueResultSmall", "ValueResultLarge", "ValueHistory", "MyPatentCost",
                              "MyPatentStatus",   "MyPatentAgent",    "MyPatentEtc", "AgtQueryHistory", "AgtNumberQueryHistory"};
    for (const char* table : expected) {
        // Names in sqlite_master compare with case, so a table created under another
        // capitalisation counts 0 here, although SQL statements would still find it.
        EXPECT_EQ(db().scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {table}),
                  Variant(1))
            << table;
    }
}

// Subject 1 is the fixed top of the tree: it has no parent, and tests here add their own subjects
// with 1 as the parent.
TEST_F(SchemaTest, NewDatabaseComesWithRootSubjectAndMergeType) {
    velt::db::Recordset root(db(), "SELECT subject_id, parent, status, reg_date FROM ArcSubjectTree");
    // An assertion, as the field reads below need a current row.
    ASSERT_EQ(root.recordCount(), 1);
    EXPECT_EQ(root["subject_id"], Variant(1));
    EXPECT_TRUE(root["parent"].isNull());
    EXPECT_FALSE(root["reg_date"].isNull());
    EXPECT_EQ(db().scalar("SELECT opt_value FROM Options WHERE name = 'merge_type'"), Variant("NEW"));
}

TEST_F(SchemaTest, NewDatabaseComesWithTheValueGrades) {
    // Five grades for each of the 18 criteria, under the criterion's label,
    // and the five group names.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ValueItem"), Variant(90));
    // The two counts work together: 90 rows alone could be split in any way, and 18 ids alone
    // could have one grade each.
    EXPECT_EQ(db().scalar("SELECT count(DISTINCT item_id) FROM ValueItem WHERE value_int BETWEEN 1 AND 5"),
              Variant(18));
    EXPECT_EQ(db().scalar("SELECT value_text FROM ValueItem WHERE item_id = 13 AND value_int = 5"),
              Variant("매우 우수"));
    EXPECT_EQ(db().scalar("SELECT item_name FROM ValueItem WHERE item_id = 13 AND value_int = 1"),
              Variant("수명주기상 위치"));
    // The inner query sorts first, since group_concat joins the names in the order in which it
    // receives them.
    EXPECT_EQ(db().scalar("SELECT group_concat(item_name, ',') FROM (SELECT item_name FROM ValueLargeItem "
                          "ORDER BY item_id)"),
              Variant("기술의 권리성,기술의 완성도,기술의 우위성,기술의 수명,기술의 확장성"));
    EXPECT_EQ(columnsOf("ValueResultSmall"),
              (std::vector<std::string>{"subject_id", "appl_num", "item_id", "value_int", "value_int_weight"}));
    EXPECT_EQ(columnsOf("ValueHistory"),
              (std::vector<std::string>{"subject_id", "appl_num", "evaluator", "comment", "opinion", "total"}));
    // Saved scores and weights keep their fractions.
    db().execute("INSERT INTO ValueResultLarge VALUES (2, 'KR1', 1, 1.62, 0.5)");
    // One read covers both columns: 1.62 + 0.5 = 2.12, and a fraction dropped from either would
    // change the sum.
    EXPECT_EQ(db().scalar("SELECT value_int + value_int_weight FROM ValueResultLarge"), Variant(2.12));
}

// applMainColumns() is the single list against which the four tables are held, in names and in
// order.
TEST_F(SchemaTest, FourPatentTablesShareTheColumnList) {
    std::vector<std::string> names;
    for (const auto& c : schema::applMainColumns()) names.push_back(c.name);
    // Stops the test on a wrong size before names[30] is read. With 46 columns, seq is at index
    // 45.
    ASSERT_EQ(names.size(), 46u);
    EXPECT_EQ(names.front(), "root_id");
    EXPECT_EQ(names[30], "fis");
    EXPECT_EQ(names.back(), "seq");
    for (const char* table : {"ApplMain", "ApplMainAgt", "ApplMainTemp", "ApplMainTemp1"})
        EXPECT_EQ(columnsOf(table), names) << table;
}

// Covers the 12 ordered pairs of the four tables. INSERT ... SELECT * matches columns by position,
// so a table with the same columns in another order would take the values without complaint.
TEST_F(SchemaTest, RowsCopyWholeBetweenEveryPairOfPatentTables) {
    const auto& columns = schema::applMainColumns();
    // Each column holds its own name (the integer columns their position),
    // so a column landing in another's place shows.
    std::string names;
    std::string marks;
    velt::db::Params values;
    // Builds three parallel lists: the column names, one "?" for each, and the value bound to it.
    // An Integer column at index 4 gets 5, any other gets its own name as text.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        names += (i ? "," : "") + columns[i].name;
        marks += i ? ",?" : "?";
        if (columns[i].kind == schema::Kind::Integer)
            values.emplace_back(static_cast<int>(i + 1));
        else
            values.emplace_back(columns[i].name);
    }
    const char* tables[] = {"ApplMain", "ApplMainAgt", "ApplMainTemp", "ApplMainTemp1"};
    for (const char* from : tables) {
        for (const char* to : tables) {
            // One side is made a std::string so that the texts are compared and not the two
            // pointers.
            if (std::string(from) == to) continue;
            // Both tables are emptied because earlier pairs left a row in them; otherwise the
            // count of 1 below would not hold.
            db().execute(std::string("DELETE FROM ") + from);
            db().execute(std::string("DELETE FROM ") + to);
            // seq is among the bound columns, so the staging tables receive a value for it and
            // have no number of their own to give.
            db().execute(std::string("INSERT INTO ") + from + " (" + names + ") VALUES (" + marks + ")", values);
            db().execute(std::string("INSERT INTO ") + to + " SELECT * FROM " + from);
            // Reads the columns by name in the list's order, so field i belongs to values[i]
            // wherever the target table keeps that column.
            velt::db::Recordset rs(db(), std::string("SELECT ") + names + " FROM " + to);
            ASSERT_EQ(rs.recordCount(), 1) << from << " -> " << to;
            for (std::size_t i = 0; i < columns.size(); ++i)
                EXPECT_EQ(rs[static_cast<int>(i)], values[i]) << from << " -> " << to << ": " << columns[i].name;
        }
    }
}

// A row that arrives without seq gets one more than the highest so far: 1 and 2 at first, then 41
// and 42 once 40 has been given.
TEST_F(SchemaTest, StagingTablesNumberSeqInOrderOfArrival) {
    for (const char* table : {"ApplMainAgt", "ApplMainTemp"}) {
        const std::string t = table;
        db().execute("INSERT INTO " + t + " (appl_num) VALUES ('KR1')");
        db().execute("INSERT INTO " + t + " (appl_num) VALUES ('KR2')");
        // Given values stay, repeated ones too, and later rows come after them.
        db().execute("INSERT INTO " + t + " (appl_num, seq) VALUES ('KR3', 40)");
        // The repeated 40 must be accepted, so seq cannot carry a unique index in these tables.
        db().execute("INSERT INTO " + t + " (appl_num, seq) VALUES ('KR4', 40)");
        // Two rows from one statement must get separate numbers, 41 and 42; a number worked out
        // once per statement would repeat.
        db().execute("INSERT INTO " + t + " (appl_num) SELECT 'KR5' UNION ALL SELECT 'KR6'");
        // Rows are read by rowid, the order of insertion here, since seq is the value under test
        // and has a tie at 40.
        velt::db::Recordset rs(db(), "SELECT appl_num, seq FROM " + t + " ORDER BY rowid");
        const std::vector<std::pair<std::string, int>> expected = {{"KR1", 1},  {"KR2", 2},  {"KR3", 40},
                                                                   {"KR4", 40}, {"KR5", 41}, {"KR6", 42}};
        for (const auto& [num, seq] : expected) {
            // Ends the test when a row is missing, before its fields are read.
            ASSERT_FALSE(rs.eof()) << t;
            EXPECT_EQ(rs["appl_num"], Variant(num)) << t;
            EXPECT_EQ(rs["seq"], Variant(seq)) << t << " " << num;
            rs.moveNext();
        }
    }
    // ApplMain keeps seq as it comes.
    db().execute("INSERT INTO ApplMain (appl_num) VALUES ('KR1')");
    EXPECT_TRUE(db().scalar("SELECT seq FROM ApplMain").isNull());
}

// SQLite's = distinguishes case unless the column is declared otherwise, so these matches depend
// on the collation in the schema and not on the queries.
TEST_F(SchemaTest, TextColumnsCompareWithoutAsciiCase) {
    velt::testsupport::addSubject(db(), "Battery Cell", 1);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ArcSubjectTree WHERE subject_name = 'BATTERY cell'"), Variant(1));
    db().execute("INSERT INTO ApplMain (subject_id, appl_num) VALUES (2, 'kr1999-1234567')");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ApplMain WHERE appl_num = 'KR1999-1234567'"), Variant(1));
    // Year texts compare as texts.
    db().execute("UPDATE ApplMain SET appl_date = '1999-05-01', patent_class = 11");
    // substr gives '1999', which lies between '1998' and '2001' as text because all three have
    // four digits.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ApplMain WHERE substr(appl_date,1,4) BETWEEN '1998' AND '2001'"),
              Variant(1));
    // The class was written as the number 11 and is sought as the text '11'. The column's type
    // affinity brings both to one form; without it SQLite holds a number and a text unequal.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ApplMain WHERE patent_class = '11'"), Variant(1));
}

TEST_F(SchemaTest, SearchedColumnsHaveIndexes) {
    std::set<std::string> indexed;
    velt::db::Recordset rs(db(),
                           "SELECT m.name AS t, i.name AS c FROM sqlite_master m, pragma_index_list(m.name) l,"
                           " pragma_index_info(l.name) i WHERE m.type = 'table'");
    // The set shows only that a column occurs in some index, at whatever place. The lookups
    // further down check the place.
    for (; !rs.eof(); rs.moveNext()) indexed.insert(rs["t"].toString() + "." + rs["c"].toString());
    EXPECT_TRUE(indexed.count("ApplMain.subject_id"));
    EXPECT_TRUE(indexed.count("ApplMain.appl_num"));
    EXPECT_TRUE(indexed.count("AgtSearchResult.job_id"));
    EXPECT_TRUE(indexed.count("ArcSubjectTree.parent"));

    // The lookups that every batch makes are served by an index that leads
    // with their columns, in their order.
    const struct {
        const char* table;
        // The columns with which an index must begin; more may follow them.
        std::vector<std::string> leading;
    } lookups[] = {
        {"ApplMain", {"subject_id", "appl_num"}},
        {"AgtSearchResult", {"job_id"}},
        {"ArcSubjectTree", {"parent"}},
        {"ValueResultSmall", {"subject_id", "appl_num"}},
        {"ValueResultLarge", {"subject_id", "appl_num"}},
        {"ValueHistory", {"subject_id", "appl_num"}},
        {"MyPatentCost", {"appl_num"}},
        {"MyPatentEtc", {"appl_num"}},
    };
    for (const auto& l : lookups) {
        bool served = false;
        velt::db::Recordset list(db(), "SELECT name FROM pragma_index_list(?)", {std::string(l.table)});
        // The loop stops at the first index that serves, so a later one cannot overwrite the
        // result.
        for (; !list.eof() && !served; list.moveNext()) {
            std::vector<std::string> columns;
            velt::db::Recordset info(db(), "SELECT name FROM pragma_index_info(?) ORDER BY seqno",
                                     {list[0].toString()});
            for (; !info.eof(); info.moveNext()) columns.push_back(info[0].toString());
            // The size test comes first because std::equal reads as many elements of columns as
            // leading has. For subject_id, appl_num an index on (subject_id, appl_num, item_id)
            // serves, one on (appl_num, subject_id) does not.
            served =
                columns.size() >= l.leading.size() && std::equal(l.leading.begin(), l.leading.end(), columns.begin());
        }
        EXPECT_TRUE(served) << l.table;
    }
    // A subject's own row is found by its key.
    EXPECT_EQ(db().scalar("SELECT pk FROM pragma_table_info('ArcSubjectTree') WHERE name = 'subject_id'"), Variant(1));
}

// The deleted subject has the highest id, the very case in which a plain SQLite rowid is given
// again: after deleting 2 the next row would be 2 once more. Rows elsewhere that still name the
// old id would then point to the new subject.
TEST_F(SchemaTest, IdsAreNeverReused) {
    const auto a = velt::testsupport::addSubject(db(), "a", 1);
    db().execute("DELETE FROM ArcSubjectTree WHERE subject_id = ?", {a});
    const auto b = velt::testsupport::addSubject(db(), "b", 1);
    EXPECT_GT(b, a);
}

TEST_F(SchemaTest, CreatingOverAnExistingFileIsRefused) {
    EXPECT_THROW(velt::mgr::CreateAnalysisDatabase(dbPath()), velt::db::DbError);
    // The existing database is untouched.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ArcSubjectTree"), Variant(1));
    // A refused creation must not leave its temporary file either.
    EXPECT_EQ(newFilesBeside(dbPath()), std::vector<std::string>{});
}

TEST_F(SchemaTest, TableGroupsOfOtherPartsJoinTheNewDatabase) {
    const auto file = home().file("grouped.db");
    velt::mgr::CreateAnalysisDatabase(file, {[](velt::db::Connection& c) { c.execute("CREATE TABLE PartA (x)"); },
                                             [](velt::db::Connection& c) { c.execute("CREATE TABLE PartB (y)"); }});
    // A connection of its own, opened after the creation, reads what reached the file.
    velt::db::Connection made(file);
    EXPECT_EQ(made.scalar("SELECT count(*) FROM sqlite_master WHERE name IN ('PartA', 'PartB', 'ApplMain')"),
              Variant(3));

    // A group that fails leaves no file behind.
    const auto failed = home().file("failed.db");
    // The group's table has the name of one of the schema's own, so creating both in one database
    // must fail.
    EXPECT_THROW(velt::mgr::CreateAnalysisDatabase(
                     failed, {[](velt::db::Connection& c) { c.execute("CREATE TABLE ApplMain (again)"); }}),
                 velt::db::DbError);
    // Neither the final name nor a temporary one may remain: a leftover failed.db would make the
    // next attempt fail as a creation over an existing file.
    EXPECT_FALSE(std::filesystem::exists(failed));
    EXPECT_EQ(newFilesBeside(failed), std::vector<std::string>{});
}

// Scratch rows a dialog keeps between its load and its OK are its own: a
// second connection (another program) neither sees nor empties them, and
// the shared tables stay as that program left them. Walks of the tree on
// the same connection use the private TempTb1.
TEST_F(SchemaTest, PrivateScratchTablesBelongToTheirConnection) {
    velt::db::Connection dialog(dbPath());
    EXPECT_FALSE(velt::mgr::hasPrivateScratchTables(dialog));
    velt::mgr::usePrivateScratchTables(dialog);
    // A repeated call must be accepted and change nothing; the index count of 2 further down would
    // show indexes made twice.
    velt::mgr::usePrivateScratchTables(dialog);
    EXPECT_TRUE(velt::mgr::hasPrivateScratchTables(dialog));

    // This row goes to the shared TempTb. The dialog's statements use the same bare names, which
    // SQLite looks up among a connection's temporary tables first.
    db().execute("INSERT INTO TempTb (col_str) VALUES ('shared')");
    for (const char* table : {"TempTb", "TempTb1", "TempTb2", "TempTb3"})
        dialog.execute(std::string("INSERT INTO ") + table + " (col_str) VALUES ('mine')");
    // Another program empties the scratch tables, as every user does first.
    for (const char* table : {"TempTb", "TempTb1", "TempTb2", "TempTb3"}) {
        db().execute(std::string("DELETE FROM ") + table);
        EXPECT_EQ(dialog.scalar(std::string("SELECT col_str FROM ") + table), Variant("mine")) << table;
    }
    // Names compare as in the shared tables, without regard to case, and
    // the searched name and the joined patent have their indexes.
    EXPECT_EQ(dialog.scalar("SELECT count(*) FROM TempTb WHERE col_str = 'MINE'"), Variant(1));
    EXPECT_EQ(dialog.scalar("SELECT count(*) FROM sqlite_temp_master WHERE type = 'index' AND tbl_name = 'TempTb'"),
              Variant(2));

    velt::mgr::OpenDatabase();
    // Private tables are set for each connection separately, so the module's own connection needs
    // the call too.
    velt::mgr::usePrivateScratchTables(velt::mgr::sharedConn().conn());
    const std::int32_t top = velt::testsupport::addSubject(db(), "반도체", 1);
    const std::int32_t child = velt::testsupport::addSubject(db(), "메모리", top);
    // The root of a subject is its ancestor directly under subject 1, not subject 1 itself.
    EXPECT_EQ(velt::mgr::GetRootId(child), top);
    // The loop above emptied the shared TempTb1, so 0 means that the walk wrote nothing there; its
    // two rows are in the private table.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM TempTb1"), Variant(0));
    EXPECT_EQ(velt::mgr::sharedConn().scalar("SELECT count(*) FROM TempTb1"), Variant(2));
}

}  // namespace
}  // namespace velt::mgr::test
