/*
 * Checks which rows MergeCodeTables adds to the three code tables for the codes a staged batch
 * uses. The merging tests put rows into ApplMainTemp, define some codes under the target's root,
 * another root or a source file, merge into the grandchild G and compare the tables as sorted text
 * lines. The kind decides where names come from: nowhere for EXCEL, the source subject's root for
 * INNER, an examined file for OUTER. An OUTER merge needs OpenDatabaseFile before it, because the
 * layout is taken from the global gstrSourceVersion. The last test checks the rule the merges rely
 * on, one row per root and code whatever the case.
 */
#include "tests/datamgr/core/merge/MergeFixture.h"

#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/merge/CodeTableMerge.h"
#include "datamgr/core/merge/MergeSchema.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velt::mgr;
using velt::db::Variant;

namespace velt::mgr::test {
namespace {

// Keeps a missing name apart from an empty one: NULL prints as "NULL", an empty string as nothing.
// The OUTER test uses this to show that an empty name in the source file is stored as NULL.
std::string textOrNull(const Variant& v) {
    return v.isNull() ? "NULL" : v.toString();
}

// The definitions of one root in a code table as "code=name" (CodeTech:
// "code=n1/n2/n3/n4"), sorted by code.
std::vector<std::string> definitions(velt::db::Connection& conn, const std::string& table, std::int32_t root) {
    // CodeTech holds four names in place of code_name, so the column list depends on the table.
    const bool tech = table == "CodeTech";
    const std::string names = tech ? "class1_name, class2_name, class3_name, class4_name" : "code_name";
    // Table and column names cannot be bound as parameters and are spliced in; the root is bound.
    // The sort gives the fixed line order that comparing with a Lines literal needs.
    velt::db::Recordset rs(conn, "SELECT code, " + names + " FROM " + table + " WHERE root_id = ? ORDER BY code",
                           {root});
    std::vector<std::string> out;
    for (; !rs.eof(); rs.moveNext()) {
        std::string line = rs.field(0).toString() + "=";
        // Field 0 is the code, so names start at 1 and the slash is put before the second name
        // onwards: T1, 대, 중, NULL, x becomes "T1=대/중/NULL/x".
        for (int i = 1; i < rs.fieldCount(); ++i) line += (i > 1 ? "/" : "") + textOrNull(rs.field(i));
        out.push_back(line);
    }
    return out;
}

using Lines = std::vector<std::string>;

// A three-level tree T > C > G and a second tree U > U1.
class CodeTableMergeTest : public MergeTest {
protected:
    // The order matters: each child takes the id its parent was just given. Parent 1 is the root
    // of all subjects, which makes T and U the tops of separate trees.
    void SetUp() override {
        MergeTest::SetUp();
        t = addSubject("T", 1);
        c = addSubject("C", t);
        g = addSubject("G", c);
        u = addSubject("U", 1);
        u1 = addSubject("U1", u);
        EnsureDatabase();
    }

    // One row of the batch in ApplMainTemp with its three codes.
    void stage(const std::string& applNum, const Variant& value, const Variant& importance, const Variant& tech) {
        // Staged rows name U and U1 whatever the target is. A merge that took the root from the
        // batch instead of from its target subject would add the codes under U, and the
        // expectations on T would fail.
        db().execute(
            "INSERT INTO ApplMainTemp(root_id, subject_id, appl_num, code_value, code_importance, code_tech) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {u, u1, applNum, value, importance, tech});
    }

    // Takes the connection so that the same helper fills the database and a source file. It writes
    // code_name only, which is why CodeTech rows get their own INSERT. The root needs no subject
    // row: tests also use -1 and an id that belongs to no subject.
    void define(velt::db::Connection& conn, const std::string& table, std::int32_t root, const std::string& code,
                const Variant& name) {
        conn.execute("INSERT INTO " + table + "(root_id, code, code_name) VALUES (?, ?, ?)", {root, code, name});
    }

    std::int32_t t = 0, c = 0, g = 0, u = 0, u1 = 0;
};

// V1 is staged by two rows and must arrive once; V0 is already defined and keeps its name; the
// NULL codes of A4 add nothing. The source argument is -1, as a spreadsheet has no source subject.
TEST_F(CodeTableMergeTest, ExcelAddsEveryMissingCodeOnceWithoutAName) {
    define(db(), "CodeValue", t, "V0", "known");
    stage("A1", "V1", "I1", Variant::null());
    stage("A2", "V1", Variant::null(), "T1");
    stage("A3", "V0", Variant::null(), Variant::null());
    stage("A4", Variant::null(), Variant::null(), Variant::null());

    MergeCodeTables("EXCEL", g, -1);

    EXPECT_EQ(definitions(db(), "CodeValue", t), (Lines{"V0=known", "V1=NULL"}));
    EXPECT_EQ(definitions(db(), "CodeImportance", t), (Lines{"I1=NULL"}));
    EXPECT_EQ(definitions(db(), "CodeTech", t), (Lines{"T1=NULL/NULL/NULL/NULL"}));
    // U is the root written in the staged rows, so this also shows that no definition landed
    // there.
    EXPECT_EQ(count("SELECT count(*) FROM CodeValue WHERE root_id <> ?", {t}), 0);
}

TEST_F(CodeTableMergeTest, ExcelBatchWithoutCodesAddsNothing) {
    stage("A1", Variant::null(), Variant::null(), Variant::null());
    MergeCodeTables("EXCEL", g, -1);
    // Counts cannot be negative, so a sum of 0 means that each of the three tables is empty.
    EXPECT_EQ(count("SELECT count(*) FROM CodeValue") + count("SELECT count(*) FROM CodeImportance") +
                  count("SELECT count(*) FROM CodeTech"),
              0);
}

// Source C and target G share the root T, so there is nothing to copy. V9, I9 and T9 stay
// undefined although an EXCEL merge would have added them. The tree is judged by the source
// argument, since the staged rows name U.
TEST_F(CodeTableMergeTest, InnerFromTheSameTreeAddsNothing) {
    define(db(), "CodeValue", t, "V1", "defined");
    stage("A1", "V1", Variant::null(), Variant::null());
    stage("A2", "V9", "I9", "T9");  // used in the tree but defined nowhere

    MergeCodeTables("INNER", g, c);

    EXPECT_EQ(definitions(db(), "CodeValue", t), (Lines{"V1=defined"}));
    EXPECT_TRUE(definitions(db(), "CodeImportance", t).empty());
    EXPECT_TRUE(definitions(db(), "CodeTech", t).empty());
}

// The source passed is U1 while the definitions lie under its root U, so the merge has to climb
// first. V1 is copied with its apostrophe, V2 keeps the target's own name although the source has
// a row for it, and the codes U does not define are left out rather than added without names.
TEST_F(CodeTableMergeTest, InnerFromAnotherTreeCopiesOnlyWhatTheSourceRootDefines) {
    define(db(), "CodeValue", u, "V1", "it's");
    define(db(), "CodeValue", u, "V2", Variant::null());
    define(db(), "CodeValue", t, "V2", "mine");
    define(db(), "CodeImportance", u, "I1", "상");
    // The NULL third name has to arrive as NULL, not as an empty string or a shifted column.
    db().execute(
        "INSERT INTO CodeTech(root_id, code, class1_name, class2_name, class3_name, class4_name) "
        "VALUES (?, 'T1', '대', '중', NULL, '세부')",
        {u});
    stage("A1", "V1", "I1", "T1");
    stage("A2", "V2", Variant::null(), Variant::null());
    stage("A3", "V3", "I3", "T3");  // the source root does not define these

    MergeCodeTables("INNER", g, u1);

    EXPECT_EQ(definitions(db(), "CodeValue", t), (Lines{"V1=it's", "V2=mine"}));
    EXPECT_EQ(definitions(db(), "CodeImportance", t), (Lines{"I1=상"}));
    EXPECT_EQ(definitions(db(), "CodeTech", t), (Lines{"T1=대/중/NULL/세부"}));
}

TEST_F(CodeTableMergeTest, OuterFromCurrentLayoutStagesTheSourceRootsDefinitions) {
    const std::filesystem::path source = home().file("source21.db");
    velt::mgr::CreateAnalysisDatabase(source);
    {
        // The inner block closes this connection before OpenDatabaseFile examines the file.
        velt::db::Connection src(source, velt::db::OpenMode::MustExist);
        const std::int32_t p = insertSubject(src, "P", 1);
        const std::int32_t p1 = insertSubject(src, "P1", p);
        // Asserted because p1 is out of scope when the merge is called, and the literal 3 is
        // passed there instead.
        ASSERT_EQ(p1, 3);
        define(src, "CodeValue", p, "V0", "theirs");
        define(src, "CodeValue", p, "V1", "값's");
        // An empty name, expected as NULL both under T and in the staged rows.
        define(src, "CodeValue", p, "V2", "");
        // Defined under a root that is not P's, so V3 must be added without this name.
        define(src, "CodeValue", p + 100, "V3", "another root");
        // The blanks around the first name are expected to be gone after the merge, giving
        // "T1=대/중/NULL/x".
        src.execute(
            "INSERT INTO CodeTech(root_id, code, class1_name, class2_name, class3_name, class4_name) "
            "VALUES (?, 'T1', ' 대 ', '중', NULL, 'x')",
            {p});
    }
    // V0 is defined on both sides, and the target's name has to win.
    define(db(), "CodeValue", t, "V0", "mine");
    // Root -1 is where an OUTER merge keeps the definitions it read from the source file.
    define(db(), "CodeImportance", -1, "I-old", "left by an earlier merge");
    stage("A1", "V0", "I1", "T1");
    stage("A2", "V1", Variant::null(), Variant::null());
    stage("A3", "V2", Variant::null(), Variant::null());
    stage("A4", "V3", Variant::null(), Variant::null());

    // The tests expect false for a file whose layout is recognised; what the merge needs from this
    // call is the version it leaves in gstrSourceVersion.
    EXPECT_FALSE(OpenDatabaseFile(source.string()));
    ASSERT_EQ(gstrSourceVersion, "V21");
    MergeCodeTables("OUTER", g, 3);

    EXPECT_EQ(definitions(db(), "CodeValue", t), (Lines{"V0=mine", "V1=값's", "V2=NULL", "V3=NULL"}));
    // The source defines no importance codes: added without names, and the
    // staged definitions of that table are left as they were.
    EXPECT_EQ(definitions(db(), "CodeImportance", t), (Lines{"I1=NULL"}));
    EXPECT_EQ(definitions(db(), "CodeImportance", -1), (Lines{"I-old=left by an earlier merge"}));
    EXPECT_EQ(definitions(db(), "CodeTech", t), (Lines{"T1=대/중/NULL/x"}));
    // All definitions of P are staged, V0 included although T kept its own name for it. V3 is
    // absent because it belongs to another root.
    EXPECT_EQ(definitions(db(), "CodeValue", -1), (Lines{"V0=theirs", "V1=값's", "V2=NULL"}));
}

// In this layout the code tables are keyed by subject_id, so the source id 7 is used as it is,
// with no climb to a root; the file has no subject table at all.
TEST_F(CodeTableMergeTest, OuterFromTheLayoutBeforeReadsTheSourceSubjectsDefinitions) {
    const std::filesystem::path source = home().file("source20.db");
    {
        velt::db::Connection src(source);
        src.execute("CREATE TABLE CodeValue (subject_id INTEGER, code TEXT, code_name TEXT)");
        src.execute("CREATE TABLE CodeImportance (subject_id INTEGER, code TEXT, code_name TEXT)");
        src.execute(
            "CREATE TABLE CodeTech (subject_id INTEGER, code TEXT, class1_name TEXT, class2_name TEXT, "
            "class3_name TEXT, class4_name TEXT)");
        // V2 belongs to subject 8 and must therefore be added without a name.
        src.execute("INSERT INTO CodeValue VALUES (7, 'V1', '이름'), (8, 'V2', 'other subject')");
        src.execute("INSERT INTO CodeImportance VALUES (7, 'I1', NULL)");
    }
    // The source does define value codes, so this older staged row has to go. Compare the
    // importance row in the test above, which stays because its source table is empty.
    define(db(), "CodeValue", -1, "OLD", "replaced");
    stage("A1", "V1", "I1", "T1");
    stage("A2", "V2", Variant::null(), Variant::null());

    EXPECT_FALSE(OpenDatabaseFile(source.string()));
    ASSERT_EQ(gstrSourceVersion, "V20");
    MergeCodeTables("OUTER", g, 7);

    EXPECT_EQ(definitions(db(), "CodeValue", t), (Lines{"V1=이름", "V2=NULL"}));
    EXPECT_EQ(definitions(db(), "CodeImportance", t), (Lines{"I1=NULL"}));
    EXPECT_EQ(definitions(db(), "CodeTech", t), (Lines{"T1=NULL/NULL/NULL/NULL"}));
    EXPECT_EQ(definitions(db(), "CodeValue", -1), (Lines{"V1=이름"}));
}

// The source table has no unique rule and gives V1 three times, once as v1. The target allows one
// row per root and code regardless of case, so copying all three would throw; the first inserted
// name is the one kept.
TEST_F(CodeTableMergeTest, OuterSourceDefiningACodeTwiceKeepsItsFirstDefinition) {
    const std::filesystem::path source = home().file("source20dup.db");
    {
        velt::db::Connection src(source);
        src.execute("CREATE TABLE CodeValue (subject_id INTEGER, code TEXT, code_name TEXT)");
        src.execute("CREATE TABLE CodeImportance (subject_id INTEGER, code TEXT, code_name TEXT)");
        src.execute(
            "CREATE TABLE CodeTech (subject_id INTEGER, code TEXT, class1_name TEXT, class2_name TEXT, "
            "class3_name TEXT, class4_name TEXT)");
        src.execute("INSERT INTO CodeValue VALUES (7, 'V1', '첫째'), (7, 'v1', '둘째'), (7, 'V1', '셋째')");
    }
    stage("A1", "V1", Variant::null(), Variant::null());

    EXPECT_FALSE(OpenDatabaseFile(source.string()));
    ASSERT_EQ(gstrSourceVersion, "V20");
    ASSERT_NO_THROW(MergeCodeTables("OUTER", g, 7));
    EXPECT_EQ(definitions(db(), "CodeValue", t), (Lines{"V1=첫째"}));
}

// The table TBJUJE makes the file count as V10. Its CodeValue row matches both the source id 1 and
// the staged code, so reading it by mistake would show up as the name "never read".
TEST_F(CodeTableMergeTest, OuterFromTheOldestLayoutAddsCodesWithoutNames) {
    const std::filesystem::path source = home().file("source10.db");
    {
        velt::db::Connection src(source);
        src.execute("CREATE TABLE TBJUJE (id INTEGER)");
        src.execute("CREATE TABLE CodeValue (root_id INTEGER, code TEXT, code_name TEXT)");
        src.execute("INSERT INTO CodeValue VALUES (1, 'V1', 'never read')");
    }
    stage("A1", "V1", "I1", "T1");

    EXPECT_FALSE(OpenDatabaseFile(source.string()));
    ASSERT_EQ(gstrSourceVersion, "V10");
    MergeCodeTables("OUTER", g, 1);

    EXPECT_EQ(definitions(db(), "CodeValue", t), (Lines{"V1=NULL"}));
    EXPECT_EQ(definitions(db(), "CodeImportance", t), (Lines{"I1=NULL"}));
    EXPECT_EQ(definitions(db(), "CodeTech", t), (Lines{"T1=NULL/NULL/NULL/NULL"}));
}

// The cleared version must not be taken for the oldest layout, which would add V1, I1 and T1
// without names.
TEST_F(CodeTableMergeTest, UnknownKindOrSourceVersionDoesNothing) {
    stage("A1", "V1", "I1", "T1");
    MergeCodeTables("inner", g, u1);  // kinds compare exactly
    MergeCodeTables("", g, u1);
    gstrSourceVersion.clear();  // no file examined
    MergeCodeTables("OUTER", g, u1);
    EXPECT_EQ(count("SELECT count(*) FROM CodeValue") + count("SELECT count(*) FROM CodeImportance") +
                  count("SELECT count(*) FROM CodeTech"),
              0);
}

TEST_F(CodeTableMergeTest, RowWithoutACodeDoesNotKeepOtherCodesOut) {
    // The row goes in with an empty code and is then set to NULL, because define takes the code as
    // a string and cannot pass NULL. In SQL, a NOT IN over a list holding NULL is never true, so a
    // merge written that way would add no code at all.
    define(db(), "CodeValue", t, "", "row without a code");
    db().execute("UPDATE CodeValue SET code = NULL");
    stage("A1", "V1", Variant::null(), Variant::null());
    MergeCodeTables("EXCEL", g, -1);
    EXPECT_EQ(count("SELECT count(*) FROM CodeValue WHERE root_id = ? AND code = 'V1'", {t}), 1);
}

// The stored spelling "ab" stays, and the staged "AB" adds no second row.
TEST_F(CodeTableMergeTest, CodesCompareWithoutRegardToCase) {
    define(db(), "CodeValue", t, "ab", "known");
    stage("A1", "AB", Variant::null(), Variant::null());
    MergeCodeTables("EXCEL", g, -1);
    EXPECT_EQ(definitions(db(), "CodeValue", t), (Lines{"ab=known"}));
}

// Spellings of one code that differ only in case are one code: whatever the
// kind, the batch adds it once and the merge does not trip over the root's
// one row per code.
TEST_F(CodeTableMergeTest, CaseVariantsInTheBatchAddOneCodeForEveryKind) {
    const std::filesystem::path source = home().file("source21.db");
    velt::mgr::CreateAnalysisDatabase(source);
    {
        velt::db::Connection src(source, velt::db::OpenMode::MustExist);
        const std::int32_t p = insertSubject(src, "P", 1);
        define(src, "CodeValue", p, "Ab", "from the file");
    }
    // Four spellings are in play: "ab" and "AB" in the batch, "aB" in the other tree and "Ab" in
    // the file. A name is found only if the lookup ignores case as well.
    define(db(), "CodeValue", u, "aB", "from the other tree");
    struct Case {
        const char* kind;
        std::int32_t source;
        const char* name;  // "NULL" when added without a name
    };
    // Source 2 is P, the first subject added to the new file; here the source is itself the root.
    const Case cases[] = {{"EXCEL", -1, "NULL"}, {"INNER", u1, "from the other tree"}, {"OUTER", 2, "from the file"}};
    stage("A1", "ab", Variant::null(), Variant::null());
    stage("A2", "AB", Variant::null(), Variant::null());
    // The file is opened once and stays the examined source for all three kinds. EXCEL and INNER
    // must not take its name "from the file".
    EXPECT_FALSE(OpenDatabaseFile(source.string()));
    ASSERT_EQ(gstrSourceVersion, "V21");
    for (const Case& k : cases) {
        // Without this the second kind would find the code already defined and keep the first
        // kind's name.
        db().execute("DELETE FROM CodeValue WHERE root_id = ?", {t});
        ASSERT_NO_THROW(MergeCodeTables(k.kind, g, k.source)) << k.kind;
        velt::db::Recordset rs(db(), "SELECT code_name FROM CodeValue WHERE root_id = ? AND code = 'ab'", {t});
        ASSERT_FALSE(rs.eof()) << k.kind;
        EXPECT_EQ(textOrNull(rs.field(0)), k.name) << k.kind;
        EXPECT_EQ(count("SELECT count(*) FROM CodeValue WHERE root_id = ?", {t}), 1) << k.kind;
    }
}

// Making the tables again must keep their rows. Under root 2, V1 collides with v1; under root 3
// the same code is free.
TEST_F(MergeTest, CodeTablesKeepOneRowPerRootAndCodeAndCanBeMadeAgain) {
    db().execute("INSERT INTO CodeValue(root_id, code, code_name) VALUES (2, 'v1', 'kept')");
    createMergeTables(db());  // on a database that has the tables already
    EXPECT_EQ(value("SELECT code_name FROM CodeValue WHERE root_id = 2").toString(), "kept");
    EXPECT_ANY_THROW(db().execute("INSERT INTO CodeValue(root_id, code) VALUES (2, 'V1')"));
    EXPECT_NO_THROW(db().execute("INSERT INTO CodeValue(root_id, code) VALUES (3, 'V1')"));
}

}  // namespace
}  // namespace velt::mgr::test
