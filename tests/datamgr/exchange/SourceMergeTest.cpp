// The merges of another subject (menu 3) and of a subject of another
// database file (menu 33): the readers of the three layouts as tables of
// cases on SQLite sources, the previews' counts, failing reads that merge
// nothing, source files left byte-identical, and legacy Access files read
// through their private copy with the Jet 3 code page of the setting.
#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/tree/TreeMenus.h"
#include "datamgr/exchange/ExchangeDialogList.h"
#include "datamgr/exchange/SourceReaders.h"
#include "datamgr/exchange/frmMerge.h"
#include "datamgr/exchange/frmMergeInfo.h"
#include "datamgr/exchange/frmMergeInfoFile.h"
#include "datamgr/exchange/frmMergeMDBFile.h"
#include "platform/db/AccessFile.h"
#include "platform/forms/Constants.h"
#include "platform/win/Registry.h"
#include "tests/datamgr/exchange/ExchangeFixture.h"
#include "tests/support/AnalysisDatabase.h"
#include "tests/support/FileBytes.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace velt::mgr::exchange::test {
namespace {

namespace fs = std::filesystem;
using velt::db::Variant;

// Makes a text value for expected rows. Empty text made this way is not the same as N, the Null
// used beside it.
Variant T(const char* text) {
    return Variant(std::string(text));
}

// Taken before a source is opened and again after the merge; comparing the two strings shows
// whether the source file was written to.
std::string fileBytes(const fs::path& file) {
    return velt::testsupport::fileBytes(file);
}

// The make functions write one source file for each of the three layouts, and openFileDialog and
// mergeFrom then work the dialog as a user would. Merges go into the target subject, which lies
// under root, and their effects are read from the fixture's own database.
class SourceMergeTest : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        root = addSubject("수집");
        // The target is a child, not a top node, because code names are stored under the id of the
        // root: a merge into target must write its definitions with root's id.
        target = addSubject("대상", root);
    }

    // A V21 source: a database of this system.
    fs::path makeV21(std::int32_t& sourceSubject) {
        const fs::path file = workFile("v21.db");
        velt::mgr::CreateAnalysisDatabase(file);
        // This connection is separate from the one the dialog opens later. It closes on return, so
        // the file is complete before a test takes its bytes or reads it.
        velt::db::Connection conn(file);
        sourceSubject = velt::testsupport::addSubject(conn, "원본", 1);
        // KR1 carries outer blanks, quotes inside the text and a field of blanks only, and also
        // fills url, rv1 and site_from, which a merge does not carry over.
        velt::testsupport::insertPatent(conn, sourceSubject, sourceSubject, "KR1",
                                        {{"title", T("  O'Neil's \"칩\"  ")},
                                         {"abstract", T("   ")},
                                         {"code_value", T(" V1 ")},
                                         {"url", T("http://x")},
                                         {"rv1", T("r")},
                                         {"site_from", T("KIPRIS")},
                                         {"filter_flag", Variant(1)}});
        // Flag 0 keeps KR2 out of a filtered read, so the scopes give 2 rows and 1 row.
        velt::testsupport::insertPatent(conn, sourceSubject, sourceSubject, "KR2",
                                        {{"title", T("둘")}, {"filter_flag", Variant(0)}});
        return file;
    }

    // A V20 source of the given subject's patents: SubjectAppl, ApplInfo and
    // the eight item tables.
    fs::path makeV20(const std::string& name) {
        const fs::path file = workFile(name);
        velt::db::Connection conn(file);
        // Subject 5 lists KR1, KR2 and KR3, but KR3 has no ApplInfo row, and KR9 belongs to
        // subject 6, so an unfiltered read gives two patents. The item tables hold the awkward
        // lists: a Null country, a repeated family number, names with blanks at the joint and an
        // IPC code of blanks only. AllSubjectAppl exists already with just three columns, so a
        // reader that used the file's own table under that name would find the wrong layout.
        conn.executeScript(
            "CREATE TABLE ArcSubjectTree (subject_id INTEGER PRIMARY KEY, subject_name TEXT, parent INTEGER,"
            " cnt_total INTEGER, cnt_filtered INTEGER);"
            "CREATE TABLE SubjectAppl (subject_id INTEGER, appl_num TEXT, filter_flag INTEGER, code_value TEXT,"
            " code_importance TEXT, code_tech TEXT, code_subject TEXT, review_comment TEXT, rv1 TEXT);"
            "CREATE TABLE ApplInfo (appl_num TEXT, appl_country TEXT, appl_date TEXT, patent_class TEXT, title TEXT,"
            " public_num TEXT, public_country TEXT, public_date TEXT, anno_num TEXT, anno_country TEXT,"
            " anno_date TEXT, reg_num TEXT, reg_country TEXT, reg_date TEXT, abstract TEXT, claim_scope TEXT,"
            " url TEXT, keyword TEXT, valid_thru TEXT, drawing_file TEXT);"
            "CREATE TABLE ApplAssignee (appl_num TEXT, assignee TEXT, assignee_country TEXT);"
            "CREATE TABLE ApplInventor (appl_num TEXT, inventor TEXT, inventor_country TEXT);"
            "CREATE TABLE ApplIpc (appl_num TEXT, ipc TEXT);"
            "CREATE TABLE ApplFamily (appl_num TEXT, family_num TEXT);"
            "CREATE TABLE ApplCitation (appl_num TEXT, citation_num TEXT);"
            "CREATE TABLE ApplUscode (appl_num TEXT, uscode TEXT);"
            "CREATE TABLE ApplFI (appl_num TEXT, fi TEXT);"
            "CREATE TABLE ApplPriority (appl_num TEXT, priority_num TEXT, priority_date TEXT);"
            "CREATE TABLE CodeValue (subject_id INTEGER, code TEXT, code_name TEXT);"
            "CREATE TABLE CodeImportance (subject_id INTEGER, code TEXT, code_name TEXT);"
            "CREATE TABLE CodeTech (subject_id INTEGER, code TEXT, class1_name TEXT, class2_name TEXT,"
            " class3_name TEXT, class4_name TEXT);"
            "INSERT INTO CodeValue VALUES (5, 'V1', '가치 높음');"
            "CREATE TABLE AllSubjectAppl (subject_id INTEGER, appl_num TEXT, title TEXT);"
            "INSERT INTO ArcSubjectTree VALUES (1, 'root', 0, NULL, NULL);"
            "INSERT INTO ArcSubjectTree VALUES (5, '옛 주제', 1, 3, 1);"
            "INSERT INTO SubjectAppl VALUES (5, 'KR1', 1, 'V1', 'I1', 'T1', 'S1', '검토', 'r');"
            "INSERT INTO SubjectAppl VALUES (5, 'KR2', 0, NULL, NULL, NULL, NULL, NULL, NULL);"
            "INSERT INTO SubjectAppl VALUES (5, 'KR3', 1, NULL, NULL, NULL, NULL, NULL, NULL);"
            "INSERT INTO SubjectAppl VALUES (6, 'KR9', 1, NULL, NULL, NULL, NULL, NULL, NULL);"
            "INSERT INTO ApplInfo (appl_num, title, patent_class, public_num) VALUES ('KR1', 'It''s one', '21',"
            " 'KR10-1');"
            "INSERT INTO ApplInfo (appl_num, title) VALUES ('KR2', '둘');"
            "INSERT INTO ApplInfo (appl_num, title) VALUES ('KR9', '다른 주제');"
            "INSERT INTO ApplAssignee VALUES ('KR1', 'A', 'KR');"
            "INSERT INTO ApplAssignee VALUES ('KR1', 'B', NULL);"
            "INSERT INTO ApplAssignee VALUES ('KR2', 'O''Brien', 'US');"
            "INSERT INTO ApplInventor VALUES ('KR1', 'I1 ', 'KR');"
            "INSERT INTO ApplInventor VALUES ('KR1', ' I2', 'JP');"
            "INSERT INTO ApplIpc VALUES ('KR1', '  ');"
            "INSERT INTO ApplFamily VALUES ('KR1', 'F1');"
            "INSERT INTO ApplFamily VALUES ('KR1', 'F1');"
            "INSERT INTO ApplUscode VALUES ('KR2', '438/1');"
            "INSERT INTO ApplFI VALUES ('KR1', 'H01L');"
            "INSERT INTO ApplPriority VALUES ('KR1', 'JP1', '2000-01-01');"
            "INSERT INTO ApplPriority VALUES ('KR1', 'JP2', NULL);"
            "INSERT INTO ApplCitation VALUES ('KR9', 'C9');");
        return file;
    }

    // A V10 source: TBJUJE and the thirteen tables of the subject code 0012.
    fs::path makeV10(const std::string& name) {
        const fs::path file = workFile(name);
        velt::db::Connection conn(file);
        // Subject codes are text with leading zeros here, and every table repeats the code next to
        // the patent number. KR7 has a date row but no main row and must not arrive. KR1 has two
        // abstracts and a Null between two inventors. The Null citation belongs to subject 0003
        // and must not disturb a merge of 0012.
        conn.executeScript(
            "CREATE TABLE TBJUJE (jujecode TEXT, jujename TEXT);"
            "CREATE TABLE TBPAMMAIN (jujecode TEXT, ANMP TEXT, CO TEXT, ADMP TEXT, PT TEXT, TI TEXT, PN TEXT,"
            " PD TEXT, LTCD TEXT, MTCD TEXT, STCD TEXT, DTCD TEXT, GR TEXT);"
            "CREATE TABLE TBDATE (jujecode TEXT, ANMP TEXT, PNE TEXT, PDE TEXT, RN TEXT, RD TEXT);"
            "CREATE TABLE TBDRAWING (jujecode TEXT, ANMP TEXT, Drawing TEXT);"
            "CREATE TABLE TBABS (jujecode TEXT, ANMP TEXT, ABS TEXT);"
            "CREATE TABLE TBEC (jujecode TEXT, ANMP TEXT, EC TEXT);"
            "CREATE TABLE TBGUMTO (jujecode TEXT, ANMP TEXT, Comment TEXT);"
            "CREATE TABLE TBKW (jujecode TEXT, ANMP TEXT, KW TEXT);"
            "CREATE TABLE TBRCI (jujecode TEXT, ANMP TEXT, RCI TEXT);"
            "CREATE TABLE TBIV (jujecode TEXT, ANMP TEXT, UniIV TEXT);"
            "CREATE TABLE TBPA (jujecode TEXT, ANMP TEXT, UniPA TEXT);"
            "CREATE TABLE TBIPC (jujecode TEXT, ANMP TEXT, ipc TEXT);"
            "CREATE TABLE TBANPR (jujecode TEXT, ANMP TEXT, ANPR TEXT, ADPR TEXT);"
            "CREATE TABLE TBCITE (jujecode TEXT, ANMP TEXT, CITE TEXT);"
            "INSERT INTO TBJUJE VALUES ('0012', '전지');"
            "INSERT INTO TBJUJE VALUES ('0003', '반도체');"
            "INSERT INTO TBPAMMAIN VALUES ('0012', 'KR1', 'KR', '1999-01-02', ' 등록특허 ', 'O''Neil', 'KR10-1',"
            " '2000-01-01', 'A', 'B', 'C', 'D', 'G1');"
            "INSERT INTO TBPAMMAIN VALUES ('0012', 'KR2', 'KR', NULL, '기타', '둘', NULL, NULL, 'A', NULL, 'C', 'D',"
            " NULL);"
            "INSERT INTO TBPAMMAIN VALUES ('0003', 'KR3', 'KR', NULL, '공개특허', '셋', NULL, NULL, NULL, NULL,"
            " NULL, NULL, NULL);"
            "INSERT INTO TBDATE VALUES ('0012', 'KR1', NULL, NULL, 'JP20-5', '2001-01-01');"
            "INSERT INTO TBDATE VALUES ('0012', 'KR7', 'KR7', NULL, NULL, NULL);"
            "INSERT INTO TBDRAWING VALUES ('0012', 'KR1', '   ');"
            "INSERT INTO TBABS VALUES ('0012', 'KR1', '첫 요약');"
            "INSERT INTO TBABS VALUES ('0012', 'KR1', '둘째 요약');"
            "INSERT INTO TBIV VALUES ('0012', 'KR1', 'A');"
            "INSERT INTO TBIV VALUES ('0012', 'KR1', NULL);"
            "INSERT INTO TBIV VALUES ('0012', 'KR1', 'C');"
            "INSERT INTO TBIV VALUES ('0012', 'KR2', 'Z');"
            "INSERT INTO TBANPR VALUES ('0012', 'KR1', 'JP1', '1998-01-01');"
            "INSERT INTO TBANPR VALUES ('0012', 'KR1', 'JP2', NULL);"
            "INSERT INTO TBCITE VALUES ('0003', 'KR3', NULL);");
        return file;
    }

    // The file-merge dialog after choosing the file; the dialog stays loaded.
    std::unique_ptr<frmMergeMDBFile> openFileDialog(const fs::path& file) {
        auto form = std::make_unique<frmMergeMDBFile>();
        form->lngSubjectId = target;
        form->Show(velt::forms::vbModal);
        // The answer is queued before the click, because the click asks for the file straight
        // away.
        m_script.chooseFile(file.string());
        form->cmdFileSelect_Click();
        return form;
    }

    // Chooses the list row of that name and presses OK; the outcome.
    std::int16_t mergeFrom(frmMergeMDBFile& form, const std::string& subjectName, bool filtered = false) {
        // Rows are found by name because their order differs between layouts. If no row has the
        // name, the selection stays as it was.
        for (int i = 0; i < form.cboSubject->ListCount(); ++i)
            if (form.cboSubject->List(i) == subjectName) form.cboSubject->setListIndex(i);
        (filtered ? form.optFilter : form.optTotal)->setValue(true);
        // Set to -1 beforehand, so a result of 1 must come from this click, and a merge that fails
        // or is refused reads as -1.
        velt::mgr::gintDialogResult = -1;
        form.cmdOk_Click();
        return velt::mgr::gintDialogResult;
    }

    // The prompts shown so far, for failure messages.
    std::string prompts() const {
        // Added to a failed expectation, this shows the reason the dialog gave instead of just a
        // wrong number.
        std::string all;
        for (const auto& m : m_script.messages()) all += m.prompt + "\n";
        return all;
    }

    // The node above the target; definitions of codes that a merge brings along are looked up
    // under this id.
    std::int32_t root = 0;
    // The subject the patents are merged into, handed to each dialog as lngSubjectId before it is
    // shown.
    std::int32_t target = 0;
};

TEST_F(SourceMergeTest, V21RowsArriveTrimmedWithTheirQuotesAndNothingElse) {
    std::int32_t source = 0;
    const fs::path file = makeV21(source);
    const std::string before = fileBytes(file);
    // The lower-case "all" gives one row like "Filter": the scope is matched by exact spelling,
    // and a misspelt one quietly narrows the merge instead of failing.
    struct Case {
        const char* scope;
        std::size_t rows;
    } cases[] = {{"All", 2}, {"Filter", 1}, {"all", 1}};
    // The function returns a reason on failure and nothing on success, hence the assertion for
    // false. It also sets the global version and connection that the readers use.
    ASSERT_FALSE(OpenDatabaseFile(file.string()));
    EXPECT_EQ(gstrSourceVersion, "V21");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scope);
        SourceBatch batch;
        ASSERT_TRUE(CopySourceSubjectToTemp(c.scope, source, batch));
        EXPECT_EQ(batch.rows.size(), c.rows);
    }

    auto form = openFileDialog(file);
    EXPECT_EQ(form->cboSubject->ListCount(), 1);
    EXPECT_EQ(mergeFrom(*form, "원본"), 1);
    // Outer blanks are cut while the quotes inside stay, and an abstract of blanks only becomes
    // Null. url, rv1 and site_from are Null in the target although KR1 has values for them in the
    // source.
    EXPECT_EQ(rows("SELECT appl_num, title, abstract, code_value, url, rv1, site_from, appl_country FROM ApplMain "
                   "WHERE subject_id = ? ORDER BY appl_num",
                   {target}),
              (Rows{{T("KR1"), T("O'Neil's \"칩\""), N, T("V1"), N, N, N, N}, {T("KR2"), T("둘"), N, N, N, N, N, N}}));
    EXPECT_EQ(value("SELECT job_desc FROM ArcJobLog WHERE subject_id = ? AND job_type = 'Merge'", {target}),
              Variant(file.string() + "(V21)"));
    // The file stays open after the dialog, and as it was.
    EXPECT_TRUE(gConnSource && gConnSource->isOpen());
    // The bytes are compared while the source is still open, so even a connection that stays
    // behind after the dialog must not have touched the file.
    EXPECT_EQ(fileBytes(file), before);
}

TEST_F(SourceMergeTest, V20ListsAreBuiltInStepInATableOfTheConnection) {
    const fs::path file = makeV20("v20.db");
    const std::string before = fileBytes(file);
    ASSERT_FALSE(OpenDatabaseFile(file.string()));
    EXPECT_EQ(gstrSourceVersion, "V20");

    // The two calls belong together in this order: this one gathers the patents of subject 5 with
    // their lists, and the copy then reads what was gathered into the batch.
    ASSERT_TRUE(BuildAllSubjectAppl("All", 5));
    SourceBatch batch;
    ASSERT_TRUE(CopyAllSubjectApplToTemp(batch));
    ASSERT_EQ(batch.rows.size(), 2u);  // KR3 has no ApplInfo row
    std::map<std::string, const StagedRecord*> byNumber;
    // The map holds pointers into batch.rows. They are good only until the batch is filled again
    // below, so field must not be called after that.
    for (const StagedRecord& r : batch.rows) byNumber[r[stagingColumnIndex("appl_num")].toString()] = &r;
    auto field = [&](const char* number, const char* column) {
        // at() throws when the number did not arrive, so a missing patent ends the test instead of
        // comparing with an empty value.
        return (*byNumber.at(number))[stagingColumnIndex(column)];
    };
    // Lists of one patent keep their places in step: assignees A and B with countries KR and Null
    // give "A|B" and "KR|", so the second country is empty, not dropped. Repeated values stay, as
    // in "F1|F1", and blanks inside a list stay too: "I1 " and " I2" join to "I1 | I2". A list
    // with nothing but blanks, or with no rows, is Null.
    struct Case {
        const char* number;
        const char* column;
        Variant expected;
    } cases[] = {
        {"KR1", "assignees", T("A|B")},
        {"KR1", "assignees_country", T("KR|")},
        {"KR1", "inventors", T("I1 | I2")},  // in the order the file keeps them
        {"KR1", "inventors_country", T("KR|JP")},
        {"KR1", "ipc", N},
        {"KR1", "families", T("F1|F1")},
        {"KR1", "fis", T("H01L")},
        {"KR1", "priority_nums", T("JP1|JP2")},
        {"KR1", "priority_dates", T("2000-01-01|")},
        {"KR1", "citations", N},
        {"KR1", "title", T("It's one")},
        {"KR1", "review_comment", T("검토")},
        {"KR1", "code_value", T("V1")},
        {"KR1", "public_num", T("KR10-1")},
        {"KR2", "assignees", T("O'Brien")},
        {"KR2", "uscodes", T("438/1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " " + c.column);
        EXPECT_EQ(field(c.number, c.column), c.expected);
    }

    // KR1 and KR3 carry the flag, but KR3 still has no ApplInfo row, which leaves one patent.
    ASSERT_TRUE(BuildAllSubjectAppl("Filter", 5));
    // The batch from above is used again. One row afterwards shows that the copy replaces the
    // earlier content and does not add to it.
    ASSERT_TRUE(CopyAllSubjectApplToTemp(batch));
    ASSERT_EQ(batch.rows.size(), 1u);
    EXPECT_EQ(batch.rows[0][stagingColumnIndex("appl_num")], T("KR1"));

    // Through the dialog: the subject's patents arrive with their lists.
    auto form = openFileDialog(file);
    // Choosing the file in the dialog opens it anew, so the merge does not depend on what the
    // direct calls above built.
    EXPECT_EQ(mergeFrom(*form, "옛 주제"), 1) << prompts();
    EXPECT_EQ(rows("SELECT appl_num, assignees, assignees_country, code_value FROM ApplMain WHERE subject_id = ? "
                   "ORDER BY appl_num",
                   {target}),
              (Rows{{T("KR1"), T("A|B"), T("KR|"), T("V1")}, {T("KR2"), T("O'Brien"), T("US"), N}}));
    // The code's name comes from the source subject's definitions.
    EXPECT_EQ(value("SELECT code_name FROM CodeValue WHERE root_id = ? AND code = 'V1'", {root}), T("가치 높음"));

    // The file's own AllSubjectAppl and everything else stay as they were.
    gConnSource->close();
    // Compared after the source has been closed, so that anything written on closing would show up
    // as well.
    EXPECT_EQ(fileBytes(file), before);
}

TEST_F(SourceMergeTest, V10SubjectIsConvertedIntoTheRecordLayout) {
    const fs::path file = makeV10("v10.db");
    const std::string before = fileBytes(file);
    auto form = openFileDialog(file);
    EXPECT_EQ(gstrSourceVersion, "V10");
    ASSERT_EQ(form->cboSubject->ListCount(), 2);
    EXPECT_EQ(form->cboSubject->List(0), "반도체");
    // The ids run parallel to the list rows: row 0 is 3 and row 1 is 12. The file holds 0012
    // first, so the list is not in the order of its rows.
    EXPECT_EQ(form->lngSubjectIds, (std::vector<std::int32_t>{3, 12}));
    // Ids are numbers while the file's codes are text, so they are padded back to four digits for
    // its queries: 12 becomes "0012". A longer number is left uncut.
    EXPECT_EQ(Ver1CodeText(12), "0012");
    EXPECT_EQ(Ver1CodeText(12345), "12345");

    // The filter option is chosen, yet both patents of the subject arrive: this layout has no
    // filter flag to select by.
    EXPECT_EQ(mergeFrom(*form, "전지", true), 1);
    // " 등록특허 " is trimmed and becomes 21, while the unknown kind "기타" stays as text. The four code
    // parts join to ABCD, but KR2 lacks one and gets no code at all. Countries come from the start
    // of the numbers: KR10-1 gives KR and JP20-5 gives JP. Of the two abstracts the later one
    // stays. The Null inventor keeps its place, so the names are "A||C" and the countries, which
    // this layout lacks, "||".
    EXPECT_EQ(rows("SELECT appl_num, patent_class, title, code_tech, code_importance, public_country, reg_num, "
                   "reg_country, anno_country, drawing_file, abstract, inventors, inventors_country, "
                   "priority_nums, priority_dates FROM ApplMain WHERE subject_id = ? ORDER BY appl_num",
                   {target}),
              (Rows{{T("KR1"), T("21"), T("O'Neil"), T("ABCD"), T("G1"), T("KR"), T("JP20-5"), T("JP"), N, N,
                     T("둘째 요약"), T("A||C"), T("||"), T("JP1|JP2"), T("1998-01-01|")},
                    {T("KR2"), T("기타"), T("둘"), N, N, N, N, N, N, N, N, T("Z"), N, N, N}}));
    EXPECT_EQ(value("SELECT job_desc FROM ArcJobLog WHERE subject_id = ? AND job_type = 'Merge'", {target}),
              Variant(file.string() + "(V10)"));
    gConnSource->close();
    EXPECT_EQ(fileBytes(file), before);
}

TEST_F(SourceMergeTest, AFailingReadMergesNothingAndSaysWhy) {
    addPatentInTree(target, "KR1", {{"title", T("저장된")}});
    // A row left in the staging table by earlier work is part of the state, so a failed read must
    // not clear it either.
    db().execute("INSERT INTO ApplMainTemp(appl_num, title) VALUES ('KR55', '앞서 남은 행')");
    // Taken after both inserts and compared after every case, so the cases also prove that they do
    // not influence one another.
    const std::string stored = dumpDatabase();

    // Each source is built only when its turn comes, and the connection that spoils it closes
    // before the dialog opens the file. The last field is a piece of the expected prompt, not the
    // whole of it.
    struct Case {
        const char* name;
        std::function<fs::path()> make;
        const char* subject;
        const char* says;
    } cases[] = {
        {"V20 citation without a number",
         [this] {
             // A Null country or priority date just leaves an empty place in its list, but a
             // citation without its number stops the merge, and the message names the patent and
             // the missing item.
             const fs::path f = makeV20("v20bad.db");
             velt::db::Connection c(f);
             c.execute("INSERT INTO ApplCitation VALUES ('KR1', NULL)");
             return f;
         },
         "옛 주제", "원본 파일에 출원번호 KR1의 인용특허 번호이(가) 없습니다."},
        {"V10 citation without a number",
         [this] {
             // The layout already holds such a row for subject 0003, which does no harm; this one
             // belongs to 0012, the subject being merged.
             const fs::path f = makeV10("v10bad.db");
             velt::db::Connection c(f);
             c.execute("INSERT INTO TBCITE VALUES ('0012', 'KR1', NULL)");
             return f;
         },
         "전지", "frmMergeMDBFile.CreateAllApplMainFromVer1  !!!\n"},
        {"V21 without ApplMain rows readable",
         [this] {
             std::int32_t s = 0;
             const fs::path f = makeV21(s);
             velt::db::Connection c(f);
             // The record itself has lost its number, so the message can name the missing field
             // but no patent.
             c.execute("UPDATE ApplMain SET appl_num = NULL WHERE appl_num = 'KR2'");
             return f;
         },
         "원본", "원본 파일에 출원번호이(가) 없습니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages of the case before are dropped, so that the count of exactly one below belongs
        // to this case.
        m_script.clearRecords();
        auto form = openFileDialog(c.make());
        EXPECT_EQ(mergeFrom(*form, c.subject), -1);
        // The dialog unloads after a failed merge too, so the message and the result of -1 are
        // what tells the caller.
        EXPECT_FALSE(form->Loaded());
        ASSERT_EQ(m_script.messages().size(), 1u);
        EXPECT_NE(m_script.messages()[0].prompt.find(c.says), std::string::npos) << m_script.messages()[0].prompt;
        EXPECT_EQ(dumpDatabase(), stored);
    }
}

TEST_F(SourceMergeTest, RefusalsAndFilesThatCannotBeListed) {
    frmMergeMDBFile form;
    form.lngSubjectId = target;
    // The chosen file is kept in a global that outlives the dialog, so it is emptied to make this
    // form start without one.
    gstrSourceFile.clear();
    form.Show(velt::forms::vbModal);
    EXPECT_EQ(form.Caption(), "VELT 2.1 - 대상");
    EXPECT_EQ(form.TabStrip1->Tabs(1).Caption(), "기존DB 주제병합");
    EXPECT_EQ(form.fraFile->Caption(), "DB선택");
    // Five clicks follow in this test and each brings one message, in the order checked below:
    // preview and OK without a file, two files that cannot be listed, and OK without a subject.
    form.cmdPreview_Click();
    form.cmdOk_Click();
    const fs::path notDb = workFile("notes.db");
    std::ofstream(notDb) << "not a database";
    const fs::path badCode = makeV10("v10code.db");
    // The code is not a number and so cannot become a subject id. The temporary connection closes
    // at the end of the statement, before the file is chosen.
    velt::db::Connection(badCode).execute("INSERT INTO TBJUJE VALUES ('00A1', '잘못된 코드')");
    // The two answers are taken in this order, one by each click on the file button.
    m_script.chooseFile(notDb.string()).chooseFile(badCode.string());
    form.cmdFileSelect_Click();
    form.cmdFileSelect_Click();
    form.cmdOk_Click();
    const auto messages = m_script.messages();
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0].prompt, "선택된 파일이 없습니다. 기존DB 파일을 선택하여 주십시요\n");
    EXPECT_EQ(messages[1].prompt, "선택된 파일이 존재하지 않습니다. 파일을 선택하여 주십시요");
    EXPECT_EQ(messages[2].prompt, "선택된 데이터베이스 파일에 연결할 수 없습니다 !!!\n파일 " + notDb.string() +
                                      "은(는) 이 시스템의 데이터베이스 파일도 Access 데이터베이스 파일도 아닙니다.");
    EXPECT_NE(messages[3].prompt.find("00A1"), std::string::npos);
    EXPECT_EQ(messages[4].prompt, "병합할 주제를 선택하십시요\n");
    // A single unusable code empties the whole list, although the file's other two subjects are in
    // order, so there is nothing to choose for OK.
    EXPECT_EQ(form.cboSubject->ListCount(), 0);
    const auto dialogs = m_script.fileDialogs();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_NE(dialogs[0].filter.find("*.mdb"), std::string::npos);
    EXPECT_NE(dialogs[0].filter.find("*.db"), std::string::npos);
}

TEST_F(SourceMergeTest, PreviewCountsDuplicatesFromTheRows) {
    const std::int32_t other = addSubject("음극", root);
    // 120 patents here (100 filtered), 80 there (50 filtered), 30 of them
    // shared: 170 numbers together.
    for (int i = 0; i < 120; ++i) addPatent(target, root, "KR" + std::to_string(1000 + i));
    // The target has KR1000 to KR1119 and the other subject KR1090 to KR1169. They share KR1090 to
    // KR1119, 30 numbers, and 120 + 80 - 30 is 170. The flagged ones, KR1090 to KR1139, include
    // all 30 shared numbers.
    for (int i = 0; i < 80; ++i)
        addPatent(other, root, "KR" + std::to_string(1090 + i), {{"filter_flag", Variant(i < 50 ? 1 : 0)}});
    storeCounts(target, 120, 100);
    // No filtered count is stored, and the preview shows 0 for it although 50 patents are flagged:
    // these captions show the stored counts and do not count the rows.
    storeCounts(other, 80, std::nullopt);

    struct Seen {
        std::string source, destination, after, total, duplicates;
    } seen;
    // The captions are copied while the preview is open, since they are checked after it has
    // ended. The cast to MergeInfoForm fits the previews of both merge dialogs.
    auto capture = [&seen](velt::forms::Form& shown) {
        auto& info = dynamic_cast<MergeInfoForm&>(shown);
        seen = {info.lblSource->Caption(), info.lblDestination->Caption(), info.fraAfter->Caption(),
                info.lblAfter->Caption(), info.lblAfter1->Caption()};
    };
    frmMerge form;
    form.lngSubjectId = target;
    form.Show(velt::forms::vbModal);
    EXPECT_EQ(form.TabStrip1->Tabs(1).Caption(), "주제병합");
    ASSERT_EQ(form.cboSubject->ListCount(), 2);  // 수집 and 음극: every subject but the root and this one
    form.cboSubject->setListIndex(1);
    ASSERT_EQ(form.cboSubject->Text(), "음극");
    m_script.onModalShow(capture);
    form.cmdPreview_Click();
    EXPECT_EQ(seen.source, "대상(전체/필터 = 120/100)");
    EXPECT_EQ(seen.destination, "음극(전체/필터 = 80/0)");
    EXPECT_EQ(seen.after, "전체 데이터 병합 후");
    EXPECT_EQ(seen.total, "전체 = 170 건");
    EXPECT_EQ(seen.duplicates, "중복 = 30 건");

    form.optFilter->setValue(true);
    // The handler is set again before each preview is opened.
    m_script.onModalShow(capture);
    form.cmdPreview_Click();
    EXPECT_EQ(seen.after, "필터링된 데이터만 병합 후");
    EXPECT_EQ(seen.total, "전체 = 140 건");  // 50 filtered there, 30 of them shared
    EXPECT_EQ(seen.duplicates, "중복 = 30 건");

    // The same subject as a V21 file.
    const fs::path file = workFile("copy.db");
    velt::mgr::CreateAnalysisDatabase(file);
    {
        velt::db::Connection conn(file);
        const std::int32_t s = velt::testsupport::addSubject(conn, "음극", 1);
        // The file's own tree supplies the pair 80/50 for the caption, while the total and the
        // duplicates still come from comparing the patent numbers.
        conn.execute("UPDATE ArcSubjectTree SET cnt_total = 80, cnt_filtered = 50 WHERE subject_id = ?", {s});
        for (int i = 0; i < 80; ++i)
            velt::testsupport::insertPatent(conn, s, s, "KR" + std::to_string(1090 + i),
                                            {{"filter_flag", Variant(i < 50 ? 1 : 0)}});
    }
    auto fileForm = openFileDialog(file);
    fileForm->cboSubject->setListIndex(0);
    m_script.onModalShow(capture);
    fileForm->cmdPreview_Click();
    EXPECT_EQ(seen.destination, "음극(전체/필터 = 80/50)");
    EXPECT_EQ(seen.total, "전체 = 170 건");
    EXPECT_EQ(seen.duplicates, "중복 = 30 건");
    EXPECT_EQ(count("SELECT count(*) FROM TempTb"), 0);  // the shared scratch table is not written
}

TEST_F(SourceMergeTest, BothTreeMenusMergeASubject) {
    velt::mgr::TreeDialogRegistry registry;
    registerExchangeDialogs(registry);
    const std::int32_t other = addSubject("음극", root);
    addPatentInTree(other, "KR1", {{"title", T("하나")}});
    addPatentInTree(other, "KR2", {{"title", T("둘")}, {"filter_flag", Variant(0)}});

    m_script.onModalShow([](velt::forms::Form& shown) {
        auto& form = dynamic_cast<frmMerge&>(shown);
        // The last row is the new subject; the root 수집 is listed before it.
        form.cboSubject->setListIndex(form.cboSubject->ListCount() - 1);
        form.optFilter->setValue(true);
        form.cmdOk_Click();
    });
    std::int32_t id = target;
    velt::mgr::tree::TreeMenuTexts texts;
    // The answer 1 means that something was merged. With the filter chosen KR2 stays behind, as
    // its flag is 0.
    EXPECT_EQ(velt::mgr::tree::VeltTreeMgrMenus(id, 3, texts, registry), 1);
    EXPECT_EQ(rows("SELECT appl_num FROM ApplMain WHERE subject_id = ?", {target}), (Rows{{T("KR1")}}));
    // For a subject of the same database the log holds just its name; a merge from a file logs the
    // path and the layout instead.
    EXPECT_EQ(value("SELECT job_desc FROM ArcJobLog WHERE subject_id = ? AND job_type = 'Merge'", {target}),
              T("음극"));
    EXPECT_EQ(value("SELECT cnt_total FROM ArcSubjectTree WHERE subject_id = ?", {target}), Variant(1));

    const fs::path file = makeV10("menu.db");
    // The path is captured by value and the fixture by pointer, because the handler itself queues
    // the file answer, just before the click that uses it.
    m_script.onModalShow([file, this](velt::forms::Form& shown) {
        auto& form = dynamic_cast<frmMergeMDBFile&>(shown);
        m_script.chooseFile(file.string());
        form.cmdFileSelect_Click();
        // The list is 반도체, then 전지, so row 1 is the subject that holds KR1 and KR2.
        form.cboSubject->setListIndex(1);
        form.cmdOk_Click();
    });
    EXPECT_EQ(velt::mgr::tree::VeltTreeMgrMenus(id, 33, texts, registry), 1);
    // KR1 is already there from the first merge, so the file's KR1 joins it and only KR2 adds a
    // row: 2 patents, not 3.
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {target}), 2);  // KR1 and KR2
    EXPECT_EQ(value("SELECT cnt_total FROM ArcSubjectTree WHERE subject_id = ?", {target}), Variant(2));
    registry.clearInstances();
}

// The public Access samples of ../shared/fixtures/mdb.
const fs::path kMdbFixtures = VELT_MDB_FIXTURES_DIR;

TEST_F(SourceMergeTest, AccessFilesAreReadThroughAPrivateCopyInTheCodePageOfTheSetting) {
    const fs::path nwind = kMdbFixtures / "nwind.mdb";
    const fs::path dates = kMdbFixtures / "DateTestDatabase.mdb";
    // The samples lie outside the test's own files, so the test is skipped, not failed, where they
    // are absent.
    if (!fs::exists(nwind) || !fs::exists(dates))
        GTEST_SKIP() << "the public Access sample files are not in " << kMdbFixtures;
    const std::string nwindBytes = fileBytes(nwind);
    const std::string datesBytes = fileBytes(dates);

    EXPECT_EQ(jet3CodePage(), "CP949");
    ASSERT_FALSE(OpenDatabaseFile(nwind.string()));
    ASSERT_NE(gConnSource->accessFile(), nullptr);
    // The open itself succeeds under the wrong code page; only names with letters beyond ASCII
    // come out differently, so the table cannot be found by its real name.
    EXPECT_EQ(gConnSource->accessFile()->findTable("Umsätze"), nullptr);  // Western text read as Korean

    // The setting takes effect when a file is opened, so the same file has to be opened again for
    // its names to be read in the new code page.
    velt::win::regSetString(velt::win::kVeltRegistryKey, "Jet3CodePage", "CP1252");
    ASSERT_FALSE(OpenDatabaseFile(nwind.string()));
    EXPECT_EQ(gstrSourceVersion, "V20");  // neither TBJUJE nor ApplMain
    ASSERT_NE(gConnSource->accessFile(), nullptr);
    EXPECT_NE(gConnSource->accessFile()->findTable("Umsätze"), nullptr);
    // The path is kept by value because the next file opened replaces the source connection, and
    // the object that knows the path goes with it.
    const fs::path copy = gConnSource->accessFile()->copyPath();
    EXPECT_TRUE(fs::exists(copy));

    // A Jet 4 file through the dialog: no subject list to read.
    auto form = openFileDialog(dates);
    EXPECT_FALSE(fs::exists(copy));  // the copy of the file before went with it
    EXPECT_EQ(gstrSourceVersion, "V20");
    ASSERT_EQ(m_script.messages().size(), 1u);
    // The reason is Korean, the database's own words on a line under it.
    EXPECT_EQ(m_script.messages()[0].prompt,
              "선택된 데이터베이스 파일의 주제 목록을 읽을 수 없습니다.\n파일에 필요한 표 ArcSubjectTree이(가) "
              "없습니다. 이 시스템의 데이터베이스 파일이 아니거나 다른 버전의 파일입니다.\n(no such table: "
              "ArcSubjectTree)");
    EXPECT_EQ(form->cboSubject->ListCount(), 0);
    gConnSource->close();

    // A damaged copy: the message, no version.
    const fs::path cut = workFile("cut.mdb");
    {
        std::ofstream out(cut, std::ios::binary);
        // The start of the file is kept and the rest cut off, so it is still taken for an Access
        // file and reported as damaged, unlike notes.db, which is refused as no database at all.
        out << datesBytes.substr(0, datesBytes.size() / 2 + 123);
    }
    const auto reason = OpenDatabaseFile(cut.string());
    ASSERT_TRUE(reason);
    // rfind with position 0 returns 0 only if the text begins this way. What follows the bracket
    // is the reader's own detail and is left open.
    EXPECT_EQ(reason->rfind("Access 파일 " + cut.string() + "을(를) 읽을 수 없습니다. 파일이 손상되었거나 암호로 보호되어 "
                            "있습니다. (",
                            0),
              0u)
        << *reason;
    // A failed open clears the version, so the V20 of the file before cannot be mistaken for that
    // of this one.
    EXPECT_EQ(gstrSourceVersion, "");
    // Both samples were opened in place of their copies' names and still have their first bytes,
    // whichever code page was set and whether or not a subject list could be read.
    EXPECT_EQ(fileBytes(nwind), nwindBytes);
    EXPECT_EQ(fileBytes(dates), datesBytes);
}

}  // namespace
}  // namespace velt::mgr::exchange::test
