/*
 * Runs MergeTempIntoSubject on batches staged in ApplMainTemp and checks what it leaves in
 * ApplMain, the job log, the code tables and the message table. The main test crosses three
 * policies with five kinds of source. For each pair, prepareSource builds the source and
 * kCodeExpectations gives the code rows expected under Top. A source file has to be opened before
 * the merge, which learns its layout from gstrSourceVersion. The other tests cover duplicates
 * within a batch, an empty batch, a failure halfway and a target without a name.
 */
#include "tests/datamgr/core/merge/MergeFixture.h"

#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/merge/StagedBatchMerge.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using namespace velt::mgr;
using velt::db::Variant;

namespace velt::mgr::test {
namespace {

using Lines = std::vector<std::string>;

// Makes NULL visible, so that a column left unset differs from one holding an empty string.
std::string text(const Variant& v) {
    return v.isNull() ? "NULL" : v.toString();
}

// Gives one line per row with its fields joined by "|". Lines come in the order of the query, so a
// statement whose result is compared needs its own ORDER BY.
Lines readLines(velt::db::Connection& conn, const std::string& sql, const velt::db::Params& params = {}) {
    velt::db::Recordset rs(conn, sql, params);
    Lines out;
    for (; !rs.eof(); rs.moveNext()) {
        std::string line;
        for (int i = 0; i < rs.fieldCount(); ++i) line += (i ? "|" : "") + text(rs.field(i));
        out.push_back(line);
    }
    return out;
}

// The tree Top > Child > {Grandchild "Kim's 주제", Sibling} and another
// tree Other > Other1. Grandchild holds KR-1, Sibling KR-2, each also held by
// Child and Top. Top defines the value code V0.
class StagedBatchMergeTest : public MergeTest {
protected:
    // Leaves six ApplMain rows: KR-1 in Grandchild, Child and Top, and KR-2 in Sibling, Child and
    // Top. KR-2 is thus known to the ancestors but new to the grandchild, which the counts in the
    // job log depend on. The apostrophe in the grandchild's name passes into log and message
    // texts.
    void SetUp() override {
        MergeTest::SetUp();
        top = addSubject("Top", 1);
        child = addSubject("Child", top);
        grandchild = addSubject("Kim's 주제", child);
        sibling = addSubject("Sibling", child);
        other = addSubject("Other", 1);
        other1 = addSubject("Other1", other);
        addPatentWithAncestors(grandchild, "KR-1",
                               {{"title", "stored title"}, {"code_value", "V0"}, {"inventors", "홍길동"}});
        addPatentWithAncestors(sibling, "KR-2", {{"title", "stored 2"}});
        db().execute("INSERT INTO CodeValue(root_id, code, code_name) VALUES (?, 'V0', 'stored code')", {top});
    }

    // The merge takes its policy from this option, not from an argument. The UPDATE relies on the
    // row being there already.
    void setPolicy(const std::string& policy) {
        db().execute("UPDATE Options SET opt_value = ? WHERE name = 'merge_type'", {policy});
    }

    // The number is a Variant so that a row without one can be staged. Root and subject are those
    // of the other tree, as for a batch that came from elsewhere; the merge has to replace both.
    void stage(const Variant& applNum, const Fields& fields) {
        std::string columns = "root_id, subject_id, appl_num";
        std::string marks = "?, ?, ?";
        velt::db::Params params{other, other1, applNum};
        // Column names, marks and parameters grow together, so the n-th mark always belongs to the
        // n-th column. The names are spliced into the statement, as identifiers cannot be bound.
        for (const auto& [column, v] : fields) {
            columns += ", " + column;
            marks += ", ?";
            params.push_back(v);
        }
        db().execute("INSERT INTO ApplMainTemp(" + columns + ") VALUES (" + marks + ")", params);
    }

    // Five rows: one the grandchild holds, one its sibling holds, one new
    // number delivered twice, and one without a number.
    void stageBatch() {
        // Each column tells the policies apart: the title is set on both sides, the abstract only
        // here, and the value code differs (V0 stored, V1 here).
        stage(
            "KR-1",
            {{"title", "incoming"}, {"abstract", "new abstract"}, {"code_value", "V1"}, {"assignees", "O'Neil & Co"}});
        // The stored KR-2 has no importance code, so MRG fills it with I1 while CUR leaves it
        // empty.
        stage("KR-2", {{"title", "incoming 2"}, {"code_importance", "I1"}});
        // The first delivery of KR-3 is the one to be stored; the title "second copy" below must
        // not turn up in ApplMain.
        stage("KR-3", {{"title", "Bob's patent"}, {"code_value", "V2"}, {"code_tech", "T1"}});
        stage("KR-3", {{"title", "second copy"}});
        stage(Variant::null(), {{"title", "no number"}});
    }

    // Every copy of a number: "subject|title|abstract|code_value|code_importance".
    Lines copies(const std::string& applNum) {
        // Ids rise in the order SetUp adds the subjects, so the copies come as Top, Child,
        // Grandchild, Sibling.
        return readLines(db(),
                         "SELECT subject_id, title, abstract, code_value, code_importance FROM ApplMain "
                         "WHERE appl_num = ? ORDER BY subject_id",
                         {applNum});
    }
    Lines definitions(const std::string& table) {
        const std::string names =
            table == "CodeTech" ? "class1_name, class2_name, class3_name, class4_name" : "code_name";
        // Reads the definitions under Top only, the root of the target.
        return readLines(db(), "SELECT code, " + names + " FROM " + table + " WHERE root_id = ? ORDER BY code", {top});
    }

    std::string row(std::int32_t subject, const std::string& rest) { return std::to_string(subject) + "|" + rest; }

    std::int32_t top = 0, child = 0, grandchild = 0, sibling = 0, other = 0, other1 = 0;
};

// The source of each kind: the merge dialogs open another file before the
// merge, the subject merge dialog names a subject of this database.
struct KindCase {
    // Becomes part of the test's name, so it holds letters only.
    const char* name;
    const char* kind;
    const char* version;  // of the source file, "" without one
};

// The three OUTER cases differ only in the layout of the file, which prepareSource builds from the
// version.
const KindCase kKinds[] = {
    {"Excel", "EXCEL", ""},
    {"OtherSubject", "INNER", ""},
    {"FileOfCurrentLayout", "OUTER", "V21"},
    {"FileOfLayoutBefore", "OUTER", "V20"},
    {"FileOfOldestLayout", "OUTER", "V10"},
};

// The three code tables of Top after the merge, per kind and policy.
struct CodeExpectation {
    // Kind, version and policy together are the key; the three lists are the full content of each
    // table under Top, sorted by code.
    const char* kind;
    const char* version;
    const char* policy;
    Lines values;
    Lines importances;
    Lines techs;
};

const Lines kNone{};
// Defined by SetUp before the merge, so it is in each expected list of value codes, with its name
// unchanged.
const std::string kV0 = "V0|stored code";
const std::string kTechBlank = "T1|NULL|NULL|NULL|NULL";
// The V21 file gives an empty second name and a NULL third one; both are expected as NULL.
const std::string kTechNamed = "T1|대|NULL|NULL|세부";

// Under NEW the incoming KR-1 brings V1 and KR-2 brings I1; under CUR both
// rows are the stored ones (V0, no importance); under MRG KR-1 keeps V0 and
// KR-2 fills its empty importance with I1.
const std::vector<CodeExpectation> kCodeExpectations = {
    {"EXCEL", "", "NEW", {kV0, "V1|NULL", "V2|NULL"}, {"I1|NULL"}, {kTechBlank}},
    {"EXCEL", "", "CUR", {kV0, "V2|NULL"}, kNone, {kTechBlank}},
    {"EXCEL", "", "MRG", {kV0, "V2|NULL"}, {"I1|NULL"}, {kTechBlank}},
    {"INNER", "", "NEW", {kV0, "V1|it's", "V2|NULL"}, {"I1|높음"}, kNone},
    {"INNER", "", "CUR", {kV0, "V2|NULL"}, kNone, kNone},
    {"INNER", "", "MRG", {kV0, "V2|NULL"}, {"I1|높음"}, kNone},
    {"OUTER", "V21", "NEW", {kV0, "V1|P's one", "V2|값 'quoted'"}, {"I1|NULL"}, {kTechNamed}},
    {"OUTER", "V21", "CUR", {kV0, "V2|값 'quoted'"}, kNone, {kTechNamed}},
    {"OUTER", "V21", "MRG", {kV0, "V2|값 'quoted'"}, {"I1|NULL"}, {kTechNamed}},
    {"OUTER", "V20", "NEW", {kV0, "V1|NULL", "V2|이십"}, {"I1|NULL"}, {kTechBlank}},
    {"OUTER", "V20", "CUR", {kV0, "V2|이십"}, kNone, {kTechBlank}},
    {"OUTER", "V20", "MRG", {kV0, "V2|이십"}, {"I1|NULL"}, {kTechBlank}},
    {"OUTER", "V10", "NEW", {kV0, "V1|NULL", "V2|NULL"}, {"I1|NULL"}, {kTechBlank}},
    {"OUTER", "V10", "CUR", {kV0, "V2|NULL"}, kNone, {kTechBlank}},
    {"OUTER", "V10", "MRG", {kV0, "V2|NULL"}, {"I1|NULL"}, {kTechBlank}},
};

// The comparisons are between a C string and a std::string, so they compare text, not pointers. A
// combination without a row throws, which makes a newly added kind or policy fail at once instead
// of passing unchecked.
const CodeExpectation& expectedCodes(const std::string& kind, const std::string& version, const std::string& policy) {
    for (const CodeExpectation& e : kCodeExpectations) {
        if (e.kind == kind && e.version == version && e.policy == policy) return e;
    }
    throw std::logic_error("no expectation for " + kind + version + policy);
}

class MergeEveryPolicyAndKind : public StagedBatchMergeTest,
                                public ::testing::WithParamInterface<std::tuple<const char*, KindCase>> {
protected:
    // Makes the source of the kind and gives the source id to pass.
    std::int32_t prepareSource(const KindCase& k) {
        if (std::string(k.kind) == "EXCEL") return -1;
        if (std::string(k.kind) == "INNER") {
            // The codes lie under the root Other while the id returned is its child Other1, so the
            // merge must find the root itself. V2 is defined with a NULL name and is still copied.
            // T1 is not defined here, which is why the INNER rows expect no tech codes.
            db().execute("INSERT INTO CodeValue(root_id, code, code_name) VALUES (?, 'V1', 'it''s'), (?, 'V2', NULL)",
                         {other, other});
            db().execute("INSERT INTO CodeImportance(root_id, code, code_name) VALUES (?, 'I1', '높음')", {other});
            return other1;
        }
        const std::filesystem::path file = home().file(std::string("source") + k.version + ".db");
        const std::string version = k.version;
        // Stays 1 for the oldest layout, whose file holds no subjects or codes to point at.
        std::int32_t sourceId = 1;
        if (version == "V21") {
            velt::mgr::CreateAnalysisDatabase(file);
            velt::db::Connection src(file, velt::db::OpenMode::MustExist);
            // As with INNER, the definitions belong to the root P and the source passed is P1
            // below it.
            const std::int32_t p = insertSubject(src, "P", 1);
            sourceId = insertSubject(src, "P1", p);
            src.execute(
                "INSERT INTO CodeValue(root_id, code, code_name) VALUES (?, 'V1', 'P''s one'), "
                "(?, 'V2', '값 ''quoted''')",
                {p, p});
            src.execute(
                "INSERT INTO CodeTech(root_id, code, class1_name, class2_name, class3_name, class4_name) "
                "VALUES (?, 'T1', '대', '', NULL, '세부')",
                {p});
        } else if (version == "V20") {
            velt::db::Connection src(file);
            src.execute("CREATE TABLE CodeValue (subject_id INTEGER, code TEXT, code_name TEXT)");
            src.execute("CREATE TABLE CodeImportance (subject_id INTEGER, code TEXT, code_name TEXT)");
            src.execute(
                "CREATE TABLE CodeTech (subject_id INTEGER, code TEXT, class1_name TEXT, class2_name TEXT,"
                " class3_name TEXT, class4_name TEXT)");
            // V1 belongs to subject 8, so under NEW it is added without a name, while V2 gets the
            // name subject 7 gives it.
            src.execute("INSERT INTO CodeValue VALUES (7, 'V2', '이십'), (8, 'V1', 'other subject')");
            src.execute("INSERT INTO CodeImportance VALUES (7, 'I1', NULL)");
            sourceId = 7;
        } else {
            // This one table is enough for the file to be taken as V10.
            velt::db::Connection src(file);
            src.execute("CREATE TABLE TBJUJE (id INTEGER)");
        }
        // By now each branch has closed its own connection to the file. The checks are EXPECT,
        // because an ASSERT returns without a value and cannot be used in a function that returns
        // the id.
        EXPECT_FALSE(OpenDatabaseFile(file.string()));
        EXPECT_EQ(gstrSourceVersion, version);
        return sourceId;
    }
};

TEST_P(MergeEveryPolicyAndKind, StoresTheBatchOverEveryCopyWithItsCodes) {
    const std::string policy = std::get<0>(GetParam());
    const KindCase& k = std::get<1>(GetParam());
    setPolicy(policy);
    stageBatch();
    EnsureDatabase();
    const std::int32_t sourceId = prepareSource(k);
    // Backslashes and an apostrophe must reach the job log unchanged.
    const std::string description = "C:\\O'Brien's files\\source.mdb(V21)";

    const MergeOutcome outcome = MergeTempIntoSubject(k.kind, grandchild, sourceId, "Merge", description);

    ASSERT_TRUE(outcome) << outcome.error;
    // Counts staged rows, not stored ones: the second KR-3 and the row without a number are
    // included.
    EXPECT_EQ(outcome.collected, 5);

    // KR-1, held by the grandchild and its ancestors.
    const std::map<std::string, std::string> kr1 = {
        {"NEW", "incoming|new abstract|V1|NULL"},
        {"CUR", "stored title|NULL|V0|NULL"},
        {"MRG", "stored title|new abstract|V0|NULL"},
    };
    EXPECT_EQ(copies("KR-1"),
              (Lines{row(top, kr1.at(policy)), row(child, kr1.at(policy)), row(grandchild, kr1.at(policy))}));
    // KR-2, held by the sibling, reaches the grandchild too.
    const std::map<std::string, std::string> kr2 = {
        {"NEW", "incoming 2|NULL|NULL|I1"},
        {"CUR", "stored 2|NULL|NULL|NULL"},
        {"MRG", "stored 2|NULL|NULL|I1"},
    };
    // Four copies: the three that existed follow the policy, and the grandchild gains one with the
    // same content, so the copies of a number never differ.
    EXPECT_EQ(copies("KR-2"), (Lines{row(top, kr2.at(policy)), row(child, kr2.at(policy)),
                                     row(grandchild, kr2.at(policy)), row(sibling, kr2.at(policy))}));
    // KR-3 is new: its first copy, in the grandchild and its ancestors.
    const std::string kr3 = "Bob's patent|NULL|V2|NULL";
    EXPECT_EQ(copies("KR-3"), (Lines{row(top, kr3), row(child, kr3), row(grandchild, kr3)}));
    // KR-3 was staged without assignees, so the value staged for KR-1 must not carry over to it.
    EXPECT_EQ(value("SELECT assignees FROM ApplMain WHERE appl_num = 'KR-3' AND subject_id = ?", {grandchild}),
              Variant::null());
    if (policy == "NEW") {
        EXPECT_EQ(value("SELECT assignees FROM ApplMain WHERE appl_num = 'KR-1' AND subject_id = ?", {top}).toString(),
                  "O'Neil & Co");
    }
    // The staged rows named Other as their root; a stored row that kept it would be counted here.
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE root_id <> ? AND subject_id IN (?, ?, ?, ?)",
                    {top, top, child, grandchild, sibling}),
              0);

    // The grandchild's own job-log row and one "CHILD:" row per ancestor.
    EXPECT_EQ(readLines(db(),
                        "SELECT subject_id, job_type, inserted_qty, collected_qty, dup_qty_self, dup_qty_prev, "
                        "invalid_qty, job_desc FROM ArcJobLog ORDER BY job_id"),
              (Lines{row(grandchild, "Merge|2|5|1|1|1|" + description), row(child, "Merge|1|5|1|2|1|CHILD:Kim's 주제"),
                     row(top, "Merge|1|5|1|2|1|CHILD:Kim's 주제")}));

    const CodeExpectation& codes = expectedCodes(k.kind, k.version, policy);
    EXPECT_EQ(definitions("CodeValue"), codes.values);
    EXPECT_EQ(definitions("CodeImportance"), codes.importances);
    EXPECT_EQ(definitions("CodeTech"), codes.techs);
}

// Three policies times five kinds give 15 runs, with names such as NEW_Excel. GoogleTest needs
// each name to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Batches, MergeEveryPolicyAndKind,
                         ::testing::Combine(::testing::Values("NEW", "CUR", "MRG"), ::testing::ValuesIn(kKinds)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// Only KR-3 is listed, with the 2 times it was staged. KR-1 and KR-2 repeat stored patents, not
// each other, and so are not duplicates within the batch.
TEST_F(StagedBatchMergeTest, DuplicatesInTheBatchAreReportedOnlyAfterTheMergeIsStored) {
    stageBatch();
    const MergeOutcome outcome = MergeTempIntoSubject("EXCEL", grandchild, -1, "Merge", "book.xlsx");
    ASSERT_TRUE(outcome) << outcome.error;
    EXPECT_EQ(value("SELECT message FROM MessageTable WHERE id = 0").toString(),
              "주제 Kim's 주제에 삽입시 자체 중복된 데이터(건수):KR-3(2)/");
}

// An empty batch counts as success, but writes no job-log row.
TEST_F(StagedBatchMergeTest, EmptyBatchChangesNothing) {
    const std::int64_t rows = count("SELECT count(*) FROM ApplMain");
    const MergeOutcome outcome = MergeTempIntoSubject("EXCEL", grandchild, -1, "Merge", "empty.xlsx");
    EXPECT_TRUE(outcome);
    EXPECT_EQ(outcome.collected, 0);
    EXPECT_EQ(count("SELECT count(*) FROM ArcJobLog"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain"), rows);
}

// The trigger lets the merge run up to Top's copy of KR-3, so there is earlier work to undo. The
// subject id is spliced in because SQLite allows no bound parameters inside a trigger.
TEST_F(StagedBatchMergeTest, FailureLeavesNothingOfTheMergeAndSaysWhy) {
    stageBatch();
    // The last copy to be written fails, after the job log, the policy, the
    // codes and most copies are done.
    db().execute("CREATE TRIGGER refuse BEFORE INSERT ON ApplMain WHEN new.subject_id = " + std::to_string(top) +
                 " AND new.appl_num = 'KR-3' BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    // Whole rows are kept, so a policy change left on an existing copy would show as well as an
    // added row.
    const Lines before = readLines(db(), "SELECT * FROM ApplMain ORDER BY subject_id, appl_num");
    const Lines stagedBefore = readLines(db(), "SELECT * FROM ApplMainTemp ORDER BY seq");

    const MergeOutcome outcome = MergeTempIntoSubject("EXCEL", grandchild, -1, "Merge", "book.xlsx");

    EXPECT_FALSE(outcome);
    // Searches for the trigger's text, as the error may carry more around it.
    EXPECT_NE(outcome.error.find("forced failure"), std::string::npos) << outcome.error;
    EXPECT_EQ(readLines(db(), "SELECT * FROM ApplMain ORDER BY subject_id, appl_num"), before);
    EXPECT_EQ(readLines(db(), "SELECT * FROM ApplMainTemp ORDER BY seq"), stagedBefore);
    EXPECT_EQ(count("SELECT count(*) FROM ArcJobLog"), 0);
    // The one row is V0 from SetUp; V1 and V2 from the batch must be gone again.
    EXPECT_EQ(count("SELECT count(*) FROM CodeValue"), 1);
    // The batch does hold KR-3 twice, but a merge that was undone must not report it.
    EXPECT_EQ(count("SELECT count(*) FROM MessageTable"), 0);
    EXPECT_TRUE(m_script.messages().empty());
}

// The name is used in log and message texts, so a NULL there must not stop the merge. Only the
// staged KR-9 joins KR-1; KR-2 stays with the sibling.
TEST_F(StagedBatchMergeTest, TargetWithoutANameIsStillMergedInto) {
    db().execute("UPDATE ArcSubjectTree SET subject_name = NULL WHERE subject_id = ?", {grandchild});
    stage("KR-9", {{"title", "t"}});
    const MergeOutcome outcome = MergeTempIntoSubject("EXCEL", grandchild, -1, "Merge", "book.xlsx");
    ASSERT_TRUE(outcome) << outcome.error;
    EXPECT_EQ(numbersOf(grandchild), (std::vector<std::string>{"KR-1", "KR-9"}));
}

}  // namespace
}  // namespace velt::mgr::test
