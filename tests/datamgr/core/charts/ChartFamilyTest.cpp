/*
 * Checks the database tables behind the charts, from their column layout to what happens to their
 * rows when a chart is saved again. The first tests compare table columns with the catalogue, with
 * the schema code and with literal lists, then look tables up by name. The later ones fill current
 * tables, record an owner in ChartOwner, and follow the rows as keepPreviousChart, storeChart and
 * SwapPreviousChart move them into or out of the matching "Old" table. Order matters there: the
 * owner has to be recorded before a chart is kept, because rows without a known owner are not
 * filed as anyone's previous chart. The database reached through db() is the state that helpers
 * and assertions share, so tests that loop over cases on one table empty it first.
 */
#include "tests/datamgr/core/charts/ChartsFixture.h"

#include "datamgr/core/charts/ChartSchema.h"

#include "datamgr/core/charts/ChartFamily.h"
#include "datamgr/core/charts/ChartHandler.h"
#include "datamgr/core/charts/ChartStore.h"
#include "platform/db/DbError.h"
#include "shared/ChartCatalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace velt::mgr::charts::test {
namespace {

using namespace velt::mgr::charts;

std::vector<std::string> columnNames(velt::db::Connection& conn, const std::string& table) {
    std::vector<std::string> names;
    velt::db::Recordset rs(conn, "SELECT name FROM pragma_table_info(?) ORDER BY cid", {table});
    for (; !rs.eof(); rs.moveNext()) names.push_back(rs.field(0).toString());
    return names;
}

std::vector<std::string> namesOf(const std::vector<TableColumn>& columns) {
    std::vector<std::string> names;
    for (const TableColumn& c : columns) names.push_back(c.name);
    return names;
}

using ChartFamilyTest = ChartsTest;

// Every chart of the catalogue has its family, the previous-data tables put
// subject_id before the current columns, and every conditions table has the
// same columns; CHT038 and CHT041 have none, CHT100 only its current table.
TEST_F(ChartFamilyTest, EveryChartOfTheCatalogueHasItsTables) {
    // The expected list comes from the schema code itself, so here it proves just that the
    // conditions tables agree with that code. The literal names are checked in
    // EveryChartHasTheColumnsOfItsKind.
    const std::vector<std::string> sumColumns = namesOf(conditionColumns());
    int charts = 0;
    for (const velt::catalogue::AnalysisEntry& entry : velt::catalogue::analyses()) {
        const std::string id = entry.chartId;
        const ChartFamily* family = findChartFamily(id);
        if (entry.preparation == velt::catalogue::Preparation::Nothing) {
            EXPECT_EQ(family, nullptr) << id;
            EXPECT_TRUE(columnNames(db(), id).empty()) << id;
            EXPECT_TRUE(columnNames(db(), id + "Sum").empty()) << id;
            continue;
        }
        // Has to be an ASSERT: the lines below dereference family, and a null pointer would crash
        // the run instead of reporting the chart.
        ASSERT_NE(family, nullptr) << id;
        ++charts;
        // Comparing the ids as text works as a number range because they share a prefix and have
        // three zero-padded digits: "CHT017" to "CHT020" match, while "CHT016" and "CHT021" do
        // not.
        const bool entryMap = id >= "CHT017" && id <= "CHT020";
        EXPECT_EQ(family->entryMap, entryMap) << id;
        for (const std::string& current : family->currentTables()) {
            const std::vector<std::string> cols = columnNames(db(), current);
            ASSERT_FALSE(cols.empty()) << current;
            // The expected previous-data layout is built from the current table just read, so row,
            // col, val must become subject_id, row, col, val.
            std::vector<std::string> old{"subject_id"};
            old.insert(old.end(), cols.begin(), cols.end());
            EXPECT_EQ(columnNames(db(), current + "Old"), old) << current;
        }
        if (entryMap) {
            EXPECT_EQ(columnNames(db(), id + "A"), (std::vector<std::string>{"row", "col", "val"}));
            EXPECT_EQ(columnNames(db(), id + "B"), (std::vector<std::string>{"item", "yearb"}));
            // An entry map is split over the A and B tables, so no table may exist under the plain
            // chart id.
            EXPECT_TRUE(columnNames(db(), id).empty()) << id;
        }
        EXPECT_EQ(columnNames(db(), id + "Sum"), sumColumns) << id;
    }
    // Numbers 1 to 46 without CHT038 and CHT041 leave 44. CHT100 cannot be among the entries
    // looped over, since either branch would contradict the three checks that follow, so it is
    // tested here by itself.
    EXPECT_EQ(charts, 44);
    EXPECT_EQ(columnNames(db(), "CHT100"), (std::vector<std::string>{"row", "col", "val"}));
    EXPECT_TRUE(columnNames(db(), "CHT100Old").empty());
    EXPECT_TRUE(columnNames(db(), "CHT100Sum").empty());
}

// The main program reads several current tables by column position.
TEST_F(ChartFamilyTest, CurrentTablesHaveTheirColumnsInOrder) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"CHT001", {"row", "col", "val"}},
        {"CHT009", {"main", "sub", "num"}},
        {"CHT028", {"row", "col", "val", "state"}},
        {"CHT029", {"patent_num", "ref_num", "ref_app"}},
        {"CHT037", {"yearb", "apnum", "ainum"}},
        {"CHT039", {"an", "bn", "cn", "dn"}},
        {"CHT040", {"an", "bn", "cn", "dn", "en"}},
        {"CHT042", {"tech", "num"}},
        {"CHT043", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r"}},
        {"CHT044", {"a", "b", "c"}},
        {"CHT045", {"a", "b"}},
        {"CHT046", {"a", "b", "c", "d"}},
    };
    for (const auto& [table, columns] : cases) EXPECT_EQ(columnNames(db(), table), columns) << table;
}

// The layout of every chart, written out range by range as the family's
// table gives it: a wrong or missing column in any chart's current,
// previous-data or conditions table shows here.
std::vector<std::vector<std::string>> expectedCurrentColumns(int n) {
    // The columns shared by the plain cell charts and by the A table of the entry maps.
    const std::vector<std::string> cells{"row", "col", "val"};
    switch (n) {
        case 9:
            return {{"main", "sub", "num"}};
        case 17:
        case 18:
        case 19:
        case 20:
            // Two inner lists stand for two tables, first A and then B. The caller recognises an
            // entry map by this size of 2 and pairs lists with tables by index.
            return {cells, {"item", "yearb"}};
        case 28:
            return {{"row", "col", "val", "state"}};
        case 29:
            return {{"patent_num", "ref_num", "ref_app"}};
        case 37:
            return {{"yearb", "apnum", "ainum"}};
        case 39:
            return {{"an", "bn", "cn", "dn"}};
        case 40:
            return {{"an", "bn", "cn", "dn", "en"}};
        case 42:
            return {{"tech", "num"}};
        case 43:
            return {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r"}};
        case 44:
            return {{"a", "b", "c"}};
        case 45:
            return {{"a", "b"}};
        case 46:
            return {{"a", "b", "c", "d"}};
        default:
            break;
    }
    // The gaps between these ranges are the numbers the switch has already answered, plus 38 and
    // 41. Those two, and anything outside 1 to 46, fall through to an empty result, which means
    // the chart has no tables.
    const bool cellChart = (n >= 1 && n <= 8) || (n >= 10 && n <= 16) || (n >= 21 && n <= 27) || (n >= 30 && n <= 36);
    return cellChart ? std::vector<std::vector<std::string>>{cells} : std::vector<std::vector<std::string>>{};
}

// The names here are literals and do not come from conditionColumns() or from the tables, so a
// column change in the schema code fails this test until the lists are changed too.
TEST_F(ChartFamilyTest, EveryChartHasTheColumnsOfItsKind) {
    // clang-format off
    const std::vector<std::string> sumColumns{
        "subject_id", "sel1", "sel2", "sel3", "sel4", "sel5",
        "sel_conditions", "sel_conditions_old", "sel_conditions1", "sel_conditions1_old",
        "op_nation", "cell_num", "cell_num_old", "comments", "temp_swap"};
    // clang-format on
    for (int n = 1; n <= 46; ++n) {
        // Three letters, three digits and the terminating null take 7 of the 8 bytes. The zero
        // padding turns 9 into "CHT009", the form used in the table names.
        char id[8];
        std::snprintf(id, sizeof id, "CHT%03d", n);
        const std::vector<std::vector<std::string>> expected = expectedCurrentColumns(n);
        if (n == 38 || n == 41) {
            EXPECT_TRUE(expected.empty()) << id;
            EXPECT_TRUE(columnNames(db(), std::string(id) + "Sum").empty()) << id;
            continue;
        }
        // Stops before the indexing below: with an empty list, tables would still get one name and
        // expected[0] would be read out of range.
        ASSERT_FALSE(expected.empty()) << id;
        const std::vector<std::string> tables =
            expected.size() == 2 ? std::vector<std::string>{std::string(id) + "A", std::string(id) + "B"}
                                 : std::vector<std::string>{id};
        for (std::size_t t = 0; t < tables.size(); ++t) {
            EXPECT_EQ(columnNames(db(), tables[t]), expected[t]) << tables[t];
            std::vector<std::string> old{"subject_id"};
            old.insert(old.end(), expected[t].begin(), expected[t].end());
            EXPECT_EQ(columnNames(db(), tables[t] + "Old"), old) << tables[t];
        }
        EXPECT_EQ(columnNames(db(), std::string(id) + "Sum"), sumColumns) << id;
    }
}

TEST_F(ChartFamilyTest, CreatingTheTablesAgainDoesNoHarm) {
    // The row is there to be lost: if the second createChartTables dropped and rebuilt the table,
    // the count below would be 0 instead of 1.
    db().execute("INSERT INTO CHT001 (row, col, val) VALUES (0, 1, '1999')");
    createChartTables(db());
    EXPECT_EQ(value("SELECT count(*) FROM CHT001"), Variant(1));
    // The total and the distinct count must both be 45. If the second call added the definitions
    // again, the total would rise while the distinct count stayed the same.
    EXPECT_EQ(value("SELECT count(*) FROM ChartDef"), Variant(45));
    EXPECT_EQ(value("SELECT count(DISTINCT chart_id) FROM ChartDef"), Variant(45));
}

TEST_F(ChartFamilyTest, TablesAreFoundByNameWithoutRegardToCase) {
    // The lookup ignores case but reports the table's own spelling, so "cht017aold" comes back as
    // "CHT017AOld" with its role, its map letter and the current table it belongs to.
    const std::optional<ChartTableRef> old = findChartTable("cht017aold");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->name, "CHT017AOld");
    EXPECT_EQ(old->role, ChartTableRole::Previous);
    EXPECT_EQ(old->mapType, 'A');
    EXPECT_EQ(old->currentTable(), "CHT017A");
    EXPECT_EQ(findChartTable("CHT013sum")->role, ChartTableRole::Conditions);
    // Names that look plausible but match no chart table: an entry map without its letter, a chart
    // without tables, a previous-data table CHT100 does not have, and a table that is not a
    // chart's.
    EXPECT_FALSE(findChartTable("CHT017"));
    EXPECT_FALSE(findChartTable("CHT038"));
    EXPECT_FALSE(findChartTable("CHT100Old"));
    EXPECT_FALSE(findChartTable("ApplMain"));
    // Unlike the table lookup, the family lookup is case-sensitive, so callers must pass the id in
    // capitals.
    EXPECT_EQ(findChartFamily("cht013"), nullptr);
    // Where findChartTable returns an empty optional, requireChartTable throws. The whole string
    // has to be a known table name; beginning with one is not enough.
    EXPECT_THROW(requireChartTable("CHT013; DROP TABLE ApplMain"), velt::db::DbError);
}

// Keeping the previous chart works for every current table: the row lands
// in the previous-data table with the subject in front, column for column,
// and the current table is emptied.
TEST_F(ChartFamilyTest, EveryCurrentTableKeepsItsPreviousChart) {
    for (const ChartFamily& family : chartFamilies()) {
        if (family.valueChart) continue;
        for (const std::string& table : family.currentTables()) {
            const ChartTableRef ref = requireChartTable(table);
            velt::db::Params row;
            // Each column gets a different number, 1, 2, 3 and so on, so two columns swapped
            // during the copy would show up in the comparison.
            for (std::size_t i = 0; i < ref.chartColumns().size(); ++i) row.emplace_back(static_cast<int>(i + 1));
            insertRows(db(), table, {row});
            // Without this the rows would belong to nobody and would not be filed as subject 7's
            // previous chart.
            setChartTableOwner(db(), table, 7);
            keepPreviousChart(db(), table, 7);
            EXPECT_EQ(value("SELECT count(*) FROM " + table), Variant(0)) << table;
            // Keeping the chart empties the table but leaves the recorded owner in place.
            EXPECT_EQ(chartTableOwner(db(), table), 7) << table;
            Row expected{7};
            // The inserted values are all integers, but a column of another kind is expected to
            // give them back as text. The second column is therefore compared with 2 or with "2",
            // depending on its kind.
            for (std::size_t i = 0; i < ref.chartColumns().size(); ++i)
                expected.emplace_back(ref.chartColumns()[i].kind == velt::mgr::schema::Kind::Integer
                                          ? Variant(static_cast<int>(i + 1))
                                          : Variant(std::to_string(i + 1)));
            // SELECT * without a subject filter checks the column order as well as the values, and
            // that no further row was written.
            EXPECT_EQ(rows("SELECT * FROM " + ref.previousTable()), Rows{expected}) << table;
        }
    }
}

// A subject's previous chart replaces only its own rows; an entry map keeps
// the previous map of one subject only.
TEST_F(ChartFamilyTest, PreviousChartIsKeptPerSubjectExceptForEntryMaps) {
    // Subject 3's row must survive, while subject 7's "mine" gives way to "new".
    db().execute("INSERT INTO CHT013Old (subject_id, row, col, val) VALUES (3, 0, 1, 'other'), (7, 0, 1, 'mine')");
    insertCells(db(), "CHT013", {{0, 1, Variant("new")}});
    setChartTableOwner(db(), "CHT013", 7);
    keepPreviousChart(db(), "CHT013", 7);
    EXPECT_EQ(rows("SELECT subject_id, val FROM CHT013Old ORDER BY subject_id"), (Rows{{3, "other"}, {7, "new"}}));

    // The same steps on an entry map end differently: subject 3's row disappears although subject
    // 7's chart is the one being kept.
    db().execute("INSERT INTO CHT019BOld (subject_id, item, yearb) VALUES (3, 'x', '1999')");
    insertRows(db(), "CHT019B", {{"A", "2001"}});
    setChartTableOwner(db(), "CHT019B", 7);
    keepPreviousChart(db(), "CHT019B", 7);
    EXPECT_EQ(rows("SELECT * FROM CHT019BOld"), (Rows{{7, "A", "2001"}}));
}

// Whatever else the previous-data table holds (nothing, only the subject's
// rows, other subjects' rows, a row without a subject), keeping the chart
// replaces exactly the subject's rows, also when the table is emptied whole
// because it held only the subject's.
TEST_F(ChartFamilyTest, KeepingThePreviousChartTouchesNoOtherRows) {
    struct Case {
        const char* held;  // rows of CHT013Old before, as VALUES
        Rows after;        // (subject_id, val) after, by rowid
    };
    // The NULL case matters because a condition such as subject_id <> 7 is not true for a NULL
    // subject. A check for other subjects' rows written that way would miss it and let the whole
    // table be emptied.
    const Case cases[] = {
        {nullptr, {{7, "a"}, {7, "b"}}},
        {"(7, 'old1'), (7, 'old2'), (7, 'old3')", {{7, "a"}, {7, "b"}}},
        {"(3, 'other'), (7, 'old')", {{3, "other"}, {7, "a"}, {7, "b"}}},
        {"(7, 'old'), (9, 'other')", {{9, "other"}, {7, "a"}, {7, "b"}}},
        {"(NULL, 'nobody'), (7, 'old')", {{N, "nobody"}, {7, "a"}, {7, "b"}}},
        {"(3, 'other')", {{3, "other"}, {7, "a"}, {7, "b"}}},
    };
    for (const Case& c : cases) {
        db().execute("DELETE FROM CHT013Old");
        db().execute("DELETE FROM CHT013");
        if (c.held) db().execute(std::string("INSERT INTO CHT013Old (subject_id, val) VALUES ") + c.held);
        insertCells(db(), "CHT013", {{0, 1, Variant("a")}, {0, 2, Variant("b")}});
        setChartTableOwner(db(), "CHT013", 7);
        keepPreviousChart(db(), "CHT013", 7);
        // Rowid order shows that surviving rows were left where they were and the new ones were
        // appended. In the fourth case "old" is removed, "other" stays in front, and "a" and "b"
        // follow in the order they had in CHT013.
        EXPECT_EQ(rows("SELECT subject_id, val FROM CHT013Old ORDER BY rowid"), c.after) << (c.held ? c.held : "");
        EXPECT_EQ(value("SELECT count(*) FROM CHT013"), Variant(0));
    }
}

TEST_F(ChartFamilyTest, ConditionsRowIsInsertedThenKeepsItsPreviousLists) {
    ChartConditions first;
    // The spaces are deliberate: the value is expected to be stored trimmed, as "10".
    first.sel1 = Variant(" 10 ");
    first.selConditions = Variant("A|B");
    first.selConditions1 = Variant("X");
    first.cellNum = Variant(2);
    saveChartConditions(db(), "CHT033", 7, first);
    EXPECT_EQ(rows("SELECT sel1, sel_conditions, sel_conditions_old, sel_conditions1, sel_conditions1_old, "
                   "cell_num, cell_num_old FROM CHT033Sum WHERE subject_id = 7"),
              (Rows{{"10", "A|B", N, "X", N, 2, N}}));

    // sel1 is left unset on purpose, and the blank selConditions1 is expected to be stored as
    // null.
    ChartConditions second;
    second.selConditions = Variant("C");
    second.selConditions1 = Variant("  ");
    second.cellNum = Variant(3);
    saveChartConditions(db(), "CHT033", 7, second);
    // The second save moves the lists along: "A|B" goes to the old column as "C" arrives, "X" goes
    // to its old column and leaves null behind, and the cell count 2 makes way for 3. The unset
    // sel1 keeps "10" from the first save.
    EXPECT_EQ(rows("SELECT sel1, sel_conditions, sel_conditions_old, sel_conditions1, sel_conditions1_old, "
                   "cell_num, cell_num_old FROM CHT033Sum WHERE subject_id = 7"),
              (Rows{{"10", "C", "A|B", N, "X", 3, 2}}));
    EXPECT_EQ(value("SELECT count(*) FROM CHT033Sum"), Variant(1));
    // CHT038 has no conditions table, so saving to it must fail with an error and not pass
    // silently.
    EXPECT_THROW(saveChartConditions(db(), "CHT038", 7, second), velt::db::DbError);
}

// A subject of the tree under a chosen id: a chart is written only for a
// subject the tree holds.
void addTreeSubject(velt::db::Connection& conn, std::int32_t id) {
    conn.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (?, ?, 1, 2)",
                 {id, "주제 " + std::to_string(id)});
}

// CHT003 as an earlier OK for subject 7 left it: conditions "old", the
// current cell "current" and the previous chart's cell "previous".
void storeChartOfSubject7(velt::db::Connection& conn) {
    addTreeSubject(conn, 7);
    ChartConditions before;
    before.selConditions = Variant("old");
    saveChartConditions(conn, "CHT003", 7, before);
    insertCells(conn, "CHT003", {{0, 1, Variant("current")}});
    // Records subject 7 as the owner of the cell just inserted. Only then can the next storeChart
    // turn "current" into that subject's previous chart.
    setChartTableOwner(conn, "CHT003", 7);
    conn.execute("INSERT INTO CHT003Old (subject_id, row, col, val) VALUES (7, 0, 1, 'previous')");
}

// The OK of a dialog: conditions, previous chart and current table change
// together or not at all.
TEST_F(ChartFamilyTest, StoreChartUndoesEverythingWhenTheWriteFails) {
    storeChartOfSubject7(db());

    ChartConditions next;
    next.selConditions = Variant("new");
    EXPECT_THROW(storeChart(db(), "CHT003", 7, &next,
                            [](velt::db::Connection& conn) {
                                // Writes a row before throwing, so the rollback also has to remove
                                // a half-written current table, besides the conditions and the
                                // previous chart.
                                insertCells(conn, "CHT003", {{0, 1, Variant("half")}});
                                throw velt::db::DbError("disk full");
                            }),
                 velt::db::DbError);
    // A null old list shows that the conditions row itself was restored. Had the save survived, it
    // would read "new" and "old".
    EXPECT_EQ(rows("SELECT sel_conditions, sel_conditions_old FROM CHT003Sum"), (Rows{{"old", N}}));
    EXPECT_EQ(rows("SELECT val FROM CHT003"), (Rows{{"current"}}));
    EXPECT_EQ(rows("SELECT subject_id, val FROM CHT003Old"), (Rows{{7, "previous"}}));
    EXPECT_EQ(rows("SELECT chart_table, subject_id FROM ChartOwner"), (Rows{{"CHT003", 7}}));

    // Repeating the call with a writer that succeeds shows that the failure left the connection
    // usable. Now "old" and "current" move into the previous places, and "new" and "fresh" take
    // theirs.
    storeChart(db(), "CHT003", 7, &next, [](velt::db::Connection& conn) {
        insertCells(conn, "CHT003", {{0, 1, Variant("fresh")}});
    });
    EXPECT_EQ(rows("SELECT sel_conditions, sel_conditions_old FROM CHT003Sum"), (Rows{{"new", "old"}}));
    EXPECT_EQ(rows("SELECT val FROM CHT003"), (Rows{{"fresh"}}));
    EXPECT_EQ(rows("SELECT subject_id, val FROM CHT003Old"), (Rows{{7, "current"}}));
}

// A builder may read its chart in a step of its own: it runs inside the
// same unit of work, before the previous chart is kept (it still sees the
// current rows), and a failure there undoes the conditions as well.
TEST_F(ChartFamilyTest, StoreChartReadsBeforeThePreviousChartIsKept) {
    storeChartOfSubject7(db());

    ChartConditions next;
    next.selConditions = Variant("new");
    // With two callbacks the first reads and the second writes. The reader throws here, so the
    // writer must not run, and "never" must not turn up in the table.
    EXPECT_THROW(storeChart(
                     db(), "CHT003", 7, &next, [](velt::db::Connection&) { throw velt::db::DbError("disk I/O error"); },
                     [](velt::db::Connection& conn) {
                         insertCells(conn, "CHT003", {{0, 1, Variant("never")}});
                     }),
                 velt::db::DbError);
    EXPECT_EQ(rows("SELECT sel_conditions, sel_conditions_old FROM CHT003Sum"), (Rows{{"old", N}}));
    EXPECT_EQ(rows("SELECT val FROM CHT003"), (Rows{{"current"}}));
    EXPECT_EQ(rows("SELECT subject_id, val FROM CHT003Old"), (Rows{{7, "previous"}}));

    Rows seenByRead, seenByWrite;
    storeChart(
        db(), "CHT003", 7, &next,
        [&](velt::db::Connection&) {
            // Both tables are captured in one row so that the moment of the call is visible. The
            // reader must still find "current" in the current table and "previous" in the old one.
            seenByRead = rows(
                "SELECT (SELECT group_concat(val) FROM CHT003), "
                "(SELECT group_concat(val) FROM CHT003Old)");
        },
        [&](velt::db::Connection& conn) {
            // By the time the writer runs, the current table has been emptied and its "current"
            // cell has replaced "previous" in the old table.
            seenByWrite = rows(
                "SELECT (SELECT count(*) FROM CHT003), "
                "(SELECT group_concat(val) FROM CHT003Old)");
            insertCells(conn, "CHT003", {{0, 1, Variant("fresh")}});
        });
    EXPECT_EQ(seenByRead, (Rows{{"current", "previous"}}));
    EXPECT_EQ(seenByWrite, (Rows{{0, "current"}}));
    EXPECT_EQ(rows("SELECT sel_conditions, sel_conditions_old FROM CHT003Sum"), (Rows{{"new", "old"}}));
    EXPECT_EQ(rows("SELECT val FROM CHT003"), (Rows{{"fresh"}}));
}

// Whose chart a current table holds decides what becomes a subject's
// previous chart. Each case is a sequence of builds, swaps and rows written
// by an unknown hand; afterwards the current table, the previous rows of
// both subjects and the owner are checked. Subject 3 and 7 are "A" and "B".
struct OwnerStep {
    // Build goes through storeChart and Swap through SwapPreviousChart. Foreign writes the table
    // directly and leaves it without a recorded owner.
    enum Kind { Build, Swap, Foreign } kind;
    std::int32_t subject;  // the subject built or swapped
    const char* chart;     // the chart's one cell (Build, Foreign)
};

struct OwnerCase {
    const char* name;
    std::vector<OwnerStep> steps;
    std::vector<const char*> current;
    std::vector<const char*> previousOf3;
    std::vector<const char*> previousOf7;
    Variant owner;  // Null: none recorded
};

// Puts both subjects into the tree first, because storeChart accepts a chart only for a subject
// found there, and then plays the steps of a case against CHT003.
class PreviousChartRuleTest : public ChartsTest {
protected:
    void SetUp() override {
        ChartsTest::SetUp();
        for (const std::int32_t id : {3, 7}) addTreeSubject(db(), id);
    }
    void run(const OwnerStep& step) {
        switch (step.kind) {
            case OwnerStep::Build:
                storeChart(db(), "CHT003", step.subject, nullptr, [&](velt::db::Connection& conn) {
                    insertCells(conn, "CHT003", {{0, 0, Variant(step.chart)}});
                });
                break;
            case OwnerStep::Foreign:
                // Clearing ChartOwner is what makes the row foreign. If the old owner stayed
                // recorded, "X" would count as that subject's chart and be kept as its previous
                // one.
                db().execute("DELETE FROM CHT003");
                db().execute("DELETE FROM ChartOwner");
                insertCells(db(), "CHT003", {{0, 0, Variant(step.chart)}});
                break;
            case OwnerStep::Swap: {
                std::string mapType;
                SwapPreviousChart(step.subject, "CHT003", mapType, nullptr);
                break;
            }
        }
    }
    std::vector<std::string> values(const std::string& sql, const velt::db::Params& params = {}) {
        std::vector<std::string> out;
        for (const Row& row : rows(sql, params)) out.push_back(row[0].toString());
        return out;
    }
};

// Turns the expected literals into strings so that the comparison is by content and not by
// pointer.
std::vector<std::string> texts(const std::vector<const char*>& in) {
    return {in.begin(), in.end()};
}

// A current table holds one subject's chart at a time. When it is replaced, its rows are filed as
// previous only if their owner is the subject being built or swapped; otherwise they are dropped.
TEST_F(PreviousChartRuleTest, OnlyTheSubjectsOwnChartBecomesItsPreviousChart) {
    using S = OwnerStep;
    // In the second case B2 files B1 as previous. Building A1 drops B2, because it is not subject
    // 3's, and leaves B1 alone. Building B3 then finds A1, which is not subject 7's, so nothing is
    // filed, and the outdated B1 is removed as well. Both previous lists end up empty.
    const OwnerCase cases[] = {
        {"the same subject twice keeps its first chart",
         {{S::Build, 3, "A1"}, {S::Build, 3, "A2"}},
         {"A2"},
         {"A1"},
         {},
         3},
        {"another subject's chart is never filed under B",
         {{S::Build, 7, "B1"}, {S::Build, 7, "B2"}, {S::Build, 3, "A1"}, {S::Build, 7, "B3"}},
         {"B3"},
         {},
         {},
         7},
        {"building A leaves B's previous chart alone",
         {{S::Build, 7, "B1"}, {S::Build, 7, "B2"}, {S::Build, 3, "A1"}},
         {"A1"},
         {},
         {"B1"},
         3},
        {"B's previous chart comes back after A's build, A's chart is dropped",
         {{S::Build, 7, "B1"}, {S::Build, 7, "B2"}, {S::Build, 3, "A1"}, {S::Swap, 7, ""}},
         {"B1"},
         {},
         {},
         7},
        {"swapping the own chart twice restores it",
         {{S::Build, 7, "B1"}, {S::Build, 7, "B2"}, {S::Swap, 7, ""}, {S::Swap, 7, ""}},
         {"B2"},
         {},
         {"B1"},
         7},
        {"rows of an unknown owner are nobody's previous chart",
         {{S::Build, 7, "B1"}, {S::Build, 7, "B2"}, {S::Foreign, 0, "X"}, {S::Build, 7, "B3"}},
         {"B3"},
         {},
         {},
         7},
        {"a swap over rows of an unknown owner drops them",
         {{S::Build, 7, "B1"}, {S::Build, 7, "B2"}, {S::Foreign, 0, "X"}, {S::Swap, 7, ""}},
         {"B1"},
         {},
         {},
         7},
    };
    for (const OwnerCase& c : cases) {
        // The cases share one database, so rows or an owner left by the case before would change
        // which chart gets filed.
        db().execute("DELETE FROM CHT003");
        db().execute("DELETE FROM CHT003Old");
        db().execute("DELETE FROM ChartOwner");
        for (const OwnerStep& step : c.steps) run(step);
        EXPECT_EQ(values("SELECT val FROM CHT003 ORDER BY rowid"), texts(c.current)) << c.name;
        EXPECT_EQ(values("SELECT val FROM CHT003Old WHERE subject_id = 3 ORDER BY rowid"), texts(c.previousOf3))
            << c.name;
        EXPECT_EQ(values("SELECT val FROM CHT003Old WHERE subject_id = 7 ORDER BY rowid"), texts(c.previousOf7))
            << c.name;
        // The lower-case name also checks that the owner lookup ignores case, since the builds
        // record the owner under "CHT003".
        const std::optional<std::int32_t> owner = chartTableOwner(db(), "cht003");
        EXPECT_EQ(owner ? Variant(*owner) : N, c.owner) << c.name;
    }
}

// A database made before owners were kept: nobody's chart is known, and the
// first store records one.
TEST_F(PreviousChartRuleTest, DatabaseWithoutOwnersLearnsThemOnTheFirstStore) {
    // Removes the whole table, not just its rows, so that reading the owner must cope with its
    // absence and the first store must bring it back.
    db().execute("DROP TABLE ChartOwner");
    insertCells(db(), "CHT003", {{0, 0, Variant("old layout")}});
    db().execute("INSERT INTO CHT003Old (subject_id, row, col, val) VALUES (7, 0, 0, 'stale')");
    EXPECT_EQ(chartTableOwner(db(), "CHT003"), std::nullopt);
    storeChart(db(), "CHT003", 7, nullptr, [](velt::db::Connection& conn) {
        insertCells(conn, "CHT003", {{0, 0, Variant("B1")}});
    });
    EXPECT_EQ(values("SELECT val FROM CHT003"), std::vector<std::string>{"B1"});
    // "old layout" had no known owner and was not filed, and "stale" was cleared by subject 7's
    // build, so nothing is left in the old table.
    EXPECT_EQ(value("SELECT count(*) FROM CHT003Old"), Variant(0));
    EXPECT_EQ(chartTableOwner(db(), "CHT003"), 7);
    // Owners are kept for current tables, so asking for the owner of a previous-data table is an
    // error and not an empty answer.
    EXPECT_THROW(chartTableOwner(db(), "CHT003Old"), velt::db::DbError);
}

}  // namespace
}  // namespace velt::mgr::charts::test
