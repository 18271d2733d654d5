// Another tool, a process of its own, lays ApplMain out again so that the
// same patents stand under other row numbers, without any trigger of ours
// seeing a write. Whatever kept row numbers from before must not be
// trusted: the working tables, refreshed after one ordinary edit, equal a
// whole rebuild; the keyword dialog lists the patents that hold a term or
// fall in a band, in the dialog open across the renumbering and at the next
// opening, which shows the grading kept.

#include "tests/datamgr/charts/ConditionDialogFixture.h"
#include "tests/support/OtherTool.h"

#include "datamgr/charts/KeywordGrading.h"
#include "datamgr/charts/frmChart042Condition.h"
#include "datamgr/core/charts/WorkTableState.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/grid/FlexGrid.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace velt::mgr::charts::test {
namespace {

using Lines = std::vector<std::string>;

const std::vector<std::string> kTables = {"SubjectAppl",  "ApplInfo",     "ApplPriority",
                                          "ApplAssignee", "ApplInventor", "ApplIpc",
                                          "ApplUscode",   "ApplFamily",   "ApplCitation"};

// Lays ApplMain out again as a tool that changes a table's layout does:
// a new table, the rows copied, the old one dropped, the new one renamed,
// its indexes and triggers made again from their statements. `order` puts
// the rows onto the same row numbers as before, in ascending order;
// `swap` names two numbers of subject `s` whose rows trade row numbers.
const char* const kLayOutAgain = R"(
def lay_out_again(order, swap=()):
    db.execute('PRAGMA foreign_keys = OFF')
    db.execute('BEGIN')
    made = db.execute("SELECT sql FROM sqlite_master WHERE tbl_name = 'ApplMain' "
                      "AND type IN ('index', 'trigger') AND sql IS NOT NULL").fetchall()
    table = db.execute("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'ApplMain'").fetchone()[0]
    cols = [c[1] for c in db.execute('PRAGMA table_info(ApplMain)')]
    ids = [r[0] for r in db.execute('SELECT rowid FROM ApplMain ORDER BY rowid')]
    rows = db.execute('SELECT subject_id, appl_num, %s FROM ApplMain ORDER BY %s' % (', '.join(cols), order)).fetchall()
    if swap:
        i, j = [k for k, r in enumerate(rows) if r[0] == s and r[1] in swap]
        rows[i], rows[j] = rows[j], rows[i]
    db.execute(table.replace('ApplMain', 'ApplMain_new', 1))
    marks = ', '.join('?' * (len(cols) + 1))
    for rid, row in zip(ids, rows):
        db.execute('INSERT INTO ApplMain_new (rowid, %s) VALUES (%s)' % (', '.join(cols), marks), (rid,) + tuple(row[2:]))
    db.execute('DROP TABLE ApplMain')
    db.execute('ALTER TABLE ApplMain_new RENAME TO ApplMain')
    for (sql,) in made:
        db.execute(sql)
    db.execute('COMMIT')
)";

struct RenumberCase {
    const char* name;
    const char* script;  // Python on `db`, the subject's id in `s`, kLayOutAgain defined
};

void PrintTo(const RenumberCase& c, std::ostream* os) {
    *os << c.name;
}

class RenumberedPatentsTest : public ConditionDialogTest, public ::testing::WithParamInterface<RenumberCase> {
protected:
    // A root with the terms "ab" and "cd" and its subject, whose patents are
    // stored out of the order of their numbers after a gap (a patent of
    // another subject stored before them and deleted):
    //   P1 ab (claims win over an abstract with cd), P2 ab cd, P3 ab (in
    //   its abstract, by the synonym), P4 cd, P5 none, P6 ab cd outside the
    //   filter, P7 cd, P8 none.
    std::int32_t example(const std::string& name) {
        const std::int32_t root = addSubject(name);
        db().execute("INSERT INTO CodeT (root_id, code, alias) VALUES (?, 'ab', 'a-b'), (?, 'cd', NULL)",
                     {root, root});
        const std::int32_t s = addSubject(name + " 하위", root);
        const std::int32_t other = addSubject(name + " 다른");
        addPatent(other, other, "JP0");
        const struct {
            const char* number;
            const char* claims;
            const char* abstract;
            int filtered;
        } patents[] = {
            {"P5", "nothing", "nothing", 1}, {"P2", "ab and cd", nullptr, 1}, {"P8", "x", "ab", 1},
            {"P1", "ab", "cd", 1},           {"P7", "cd", nullptr, 1},        {"P3", nullptr, "a-b", 1},
            {"P6", "ab cd", nullptr, 0},     {"P4", "cd", nullptr, 1},
        };
        int i = 0;
        for (const auto& p : patents) {
            ++i;
            const std::string n = std::to_string(i);
            addPatent(s, root, p.number,
                      {{"claim_scope", p.claims ? Variant(p.claims) : N},
                       {"abstract", p.abstract ? Variant(p.abstract) : N},
                       {"filter_flag", p.filtered},
                       {"assignees", "A" + n + "|B" + std::to_string(i % 3)},
                       {"assignees_country", "KR|US"},
                       {"inventors", "Kim " + n},
                       {"priority_nums", "KR 10-" + n},
                       {"priority_dates", "2000-0" + n + "-01"},
                       {"ipc", "H01L " + n + "/00|G06F 1/00"},
                       {"uscodes", "438/" + n},
                       {"families", "US" + n},
                       {"citations", "C" + n},
                       {"appl_date", "200" + n + "-02-03"},
                       {"title", "title " + n}});
        }
        addPatent(other, other, "JP9");
        db().execute("DELETE FROM ApplMain WHERE subject_id = ? AND appl_num = 'JP0'", {other});
        return s;
    }

    std::map<std::string, Rows> dumpAll() {
        std::map<std::string, Rows> out;
        for (const std::string& table : kTables)
            out[table] = velt::testsupport::readRows(sharedConn().conn(), "SELECT rowid, * FROM main." + table +
                                                                              " ORDER BY rowid");
        return out;
    }

    // Every table brought up to date for the subject, against what a whole
    // rebuild gives (built in a transaction rolled back afterwards).
    void expectTablesAsAWholeRebuild(std::int32_t s, const std::string& name) {
        for (const std::string& table : kTables) BuildWorkTable(table, s, 0);
        std::map<std::string, std::string> ways;
        for (const std::string& table : kTables) {
            const std::optional<WorkTableUpdate> update = lastWorkTableUpdate(table);
            ways[table] = !update ? "none"
                          : update->way == WorkTableUpdate::Way::Held      ? "held"
                          : update->way == WorkTableUpdate::Way::Refreshed ? "refreshed " + std::to_string(update->patents)
                                                                           : "rebuilt: " + update->reason;
        }
        const std::map<std::string, Rows> refreshed = dumpAll();
        velt::db::Connection& conn = sharedConn().conn();
        conn.execute("BEGIN");
        conn.execute("DELETE FROM WorkTableBase");
        conn.execute("DELETE FROM WorkTableState");
        for (const std::string& table : kTables) BuildWorkTable(table, s, 0);
        const std::map<std::string, Rows> whole = dumpAll();
        conn.execute("ROLLBACK");
        for (const std::string& table : kTables)
            EXPECT_EQ(refreshed.at(table), whole.at(table))
                << name << ": " << table << " (" << ways[table] << ") differs from a whole rebuild:\n"
                << velt::testsupport::describe(refreshed.at(table)) << "against\n"
                << velt::testsupport::describe(whole.at(table));
    }

    // The numbers the dialog lists after a click on a term's row or a band's.
    static Lines listed(frmChart042Condition& dialog, bool band, int row) {
        if (band) {
            dialog.msgGrid2->setRow(row);
            dialog.msgGrid2_Click();
        } else {
            dialog.msgGrid1->setRow(row);
            dialog.msgGrid1_Click();
        }
        Lines out;
        for (int r = 1; r <= dialog.intListRows; ++r) out.push_back(dialog.msgGrid->TextMatrix(r, 1));
        return out;
    }

    void expectRightLists(frmChart042Condition& dialog, const std::string& name) {
        EXPECT_EQ(listed(dialog, false, 1), (Lines{"P1", "P2", "P3"})) << name << ": term ab";
        EXPECT_EQ(listed(dialog, false, 2), (Lines{"P2", "P4", "P7"})) << name << ": term cd";
        EXPECT_EQ(listed(dialog, true, 5), (Lines{"P2"})) << name << ": band 81~100%";
        EXPECT_EQ(listed(dialog, true, 3), (Lines{"P1", "P3", "P4", "P7"})) << name << ": band 41~60%";
        EXPECT_EQ(listed(dialog, true, 1), (Lines{"P5", "P8"})) << name << ": band 0~20%";
        EXPECT_EQ(dialog.msgGrid1->TextMatrix(1, 2), "3") << name;
        EXPECT_EQ(dialog.msgGrid1->TextMatrix(2, 2), "3") << name;
    }
};

// Either the dialog stays open across the renumbering and is clicked, or
// it is closed before and opened again (the grading kept) and clicked.
TEST_P(RenumberedPatentsTest, RowNumbersKeptFromBeforeAreNeverTrusted) {
    const RenumberCase& c = GetParam();
    int round = 0;
    for (const bool openAcross : {true, false}) {
        const std::string name = std::string(c.name) + (openAcross ? ", dialog open across" : ", next opening");
        const std::int32_t s = example("키워드 " + std::to_string(++round));
        for (const std::string& table : kTables) BuildWorkTable(table, s, 0);
        auto dialog = open<frmChart042Condition>(s, "CHT042");
        ASSERT_TRUE(dialog->graded) << name;
        if (!openAcross) {
            dialog->cmdClose_Click();
            dialog.reset();
        }
        ASSERT_EQ(velt::testsupport::runOtherTool(dbPath(), home().home(),
                                                  std::string(kLayOutAgain) + "\ns = " + std::to_string(s) + "\n" +
                                                      c.script),
                  0)
            << name;
        if (!dialog) dialog = open<frmChart042Condition>(s, "CHT042");
        expectRightLists(*dialog, name);
        dialog->cmdClose_Click();
        dialog.reset();
        EXPECT_TRUE(takeMessages().empty()) << name;

        // One ordinary edit of one patent that every table is built from.
        db().execute("UPDATE ApplMain SET appl_num = 'P5E' WHERE subject_id = ? AND appl_num = 'P5'", {s});
        expectTablesAsAWholeRebuild(s, name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    AnotherTool, RenumberedPatentsTest,
    ::testing::Values(
        // Every row of ApplMain onto the same row numbers, sorted by subject
        // and number: each subject keeps its set of row numbers.
        RenumberCase{"SortedRebuildOnTheSameNumbers", "lay_out_again('subject_id, appl_num, rowid')"},
        // The rows copied with their numbers, two of them swapped.
        RenumberCase{"TwoNumbersSwapped", "lay_out_again('rowid', ('P1', 'P4'))"},
        // A compaction numbers the rows of a table without an index anew:
        // the subject's patents move down over the gap before them.
        RenumberCase{"CompactedWithoutIndexes",
                     "made = db.execute(\"SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                     "AND tbl_name = 'ApplMain' AND sql IS NOT NULL\").fetchall()\n"
                     "for (name, sql) in made: db.execute('DROP INDEX \"%s\"' % name)\n"
                     "db.execute('VACUUM')\n"
                     "for (name, sql) in made: db.execute(sql)"},
        // A patent stored again as it was through a unique key of the
        // tool's own: its old row goes without a trigger seeing it, and it
        // comes back under a new row number.
        RenumberCase{"ReplacedThroughATransientKey",
                     "db.execute('CREATE UNIQUE INDEX other_tool_key ON ApplMain (subject_id, appl_num)')\n"
                     "cols = ', '.join(c[1] for c in db.execute('PRAGMA table_info(ApplMain)'))\n"
                     "db.execute('INSERT OR REPLACE INTO ApplMain (%s) SELECT %s FROM ApplMain WHERE subject_id = ? "
                     "AND appl_num = ?' % (cols, cols), (s, 'P2'))\n"
                     "db.execute('DROP INDEX other_tool_key')"}),
    [](const ::testing::TestParamInfo<RenumberCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velt::mgr::charts::test
