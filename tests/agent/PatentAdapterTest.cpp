// The database adapter against the real data manager on a fresh database:
// the field mapping of a staged hit, the Japanese sites' one-byte digits, the
// statuses, the analysis, the description, the job-log reads, the messages
// when the data manager cannot be created, and compaction while another
// connection works.

#include "agent/engine/CPatentDBAdapter.h"
#include "agent/engine/CPatentFields.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/com/Runtime.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Testing.h"
#include "shared/Velt2MgrInterfaces.h"
#include "tests/support/AnalysisDatabase.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

using namespace velt::agent;

namespace {

class PatentAdapterTest : public ::testing::Test {
protected:
    // The data manager keeps a connection per thread: each test starts it on
    // the test's own database.
    void SetUp() override {
        velt::mgr::resetModuleState();
        Velt2Mgr_Register();
        m_dbPath = m_home.file("velt21.db");
        velt::testsupport::newAnalysisDatabase(m_dbPath);
        m_db.emplace(m_dbPath);
        m_subject = velt::testsupport::addSubject(*m_db, "레이저 프린터", 1);
        m_job = velt::testsupport::addJob(*m_db, m_subject);
    }
    void TearDown() override { velt::mgr::resetModuleState(); }

    velt::db::Variant Staged(const std::string& column) {
        // The hit staged last: a job's hits are never taken out of the file
        // while it runs (the job would take that for its file gone back).
        return m_db->scalar("SELECT " + column + " FROM AgtSearchResult WHERE job_id = ? ORDER BY rowid DESC LIMIT 1",
                            {m_job});
    }

    velt::testsupport::TestHome m_home;
    velt::forms::testing::Script m_script;
    std::filesystem::path m_dbPath;
    std::optional<velt::db::Connection> m_db;
    std::int32_t m_subject = 0;
    std::int32_t m_job = 0;
    CPatentDBAdapter m_adapter;
};

TEST_F(PatentAdapterTest, APatentsTextsLandInTheirColumnsAndThreeAreNotPassed) {
    CPatentFields fields;
    for (int i = 0; i < CPatentFields::kCount; ++i) fields.SetText(i, std::string("f").append(std::to_string(i)));
    fields.SetText(0, "KR2003-0045678");
    EXPECT_EQ(m_adapter.InsertPatent("USPTO", m_job, fields, "1"), 1);

    const std::vector<std::pair<const char*, const char*>> expected = {
        {"appl_num", "KR2003-0045678"}, {"appl_date", "f1"},     {"priority_nums", "f2"},
        {"priority_dates", "f3"},  {"patent_class", "f5"},       {"title", "f6"},
        {"inventors", "f7"},       {"assignees", "f8"},          {"ipc", "f9"},
        {"public_num", "f11"},     {"public_date", "f12"},       {"anno_num", "f13"},
        {"anno_date", "f14"},      {"reg_num", "f15"},           {"reg_date", "f16"},
        {"families", "f18"},       {"abstract", "f19"},          {"citations_us", "f20"},
        {"claim_scope", "f21"},    {"uscodes", "f22"},           {"citations_other", "f23"},
        {"inventors_country", "f24"}, {"assignees_country", "f25"}, {"fi", "f26"},
        {"rv1", "1"},
    };
    for (const auto& [column, value] : expected) EXPECT_EQ(Staged(column).toString(), value) << column;
    EXPECT_TRUE(velt::db::nz(Staged("url")).toString().empty());
    EXPECT_TRUE(velt::db::nz(Staged("rv2")).toString().empty());
    // CountryCode, TechCode and Importance have no column to go to.
    velt::db::Recordset row(*m_db, "SELECT * FROM AgtSearchResult WHERE job_id = ?", {m_job});
    for (int c = 0; c < row.fieldCount(); ++c) {
        const std::string text = velt::db::nz(row.field(c)).toString();
        EXPECT_NE(text, "f4");
        EXPECT_NE(text, "f10");
        EXPECT_NE(text, "f17");
    }
}

TEST_F(PatentAdapterTest, JapaneseSitesGetOneByteDigitsInNumbersDatesAndCodesOnly) {
    for (const std::string site : {"IPDL", "JPO_TEXT", "USPTO"}) {
        CPatentFields fields;
        fields.SetText(0, "特願２００３－１２３４５６");
        fields.SetText(6, "ＡＢＣ装置");
        fields.SetText(9, "Ｇ０６Ｆ");
        EXPECT_EQ(m_adapter.InsertPatent(site, m_job, fields, ""), 1);
        const bool japanese = site != "USPTO";
        EXPECT_EQ(Staged("appl_num").toString(), japanese ? "特願2003－123456" : "特願２００３－１２３４５６") << site;
        EXPECT_EQ(Staged("ipc").toString(), japanese ? "G06F" : "Ｇ０６Ｆ") << site;
        EXPECT_EQ(Staged("title").toString(), "ＡＢＣ装置") << "a title is passed unchanged";
        // The caller's buffers hold the converted texts.
        EXPECT_EQ(fields.Text(0), japanese ? "特願2003－123456" : "特願２００３－１２３４５６");
    }
}

// An application number names a patent when it holds a digit other than 0,
// whatever its form; what a page that is no patent leaves there (nothing,
// the plug-in's padding "-0000000") never reaches the data manager.
TEST_F(PatentAdapterTest, OnlyFieldsWhoseApplicationNumberHoldsADigitBesidesZeroAreStaged) {
    struct Case {
        const char* number;
        bool patent;
    };
    const std::vector<Case> cases = {
        // Numbers as the plug-ins and the saved files give them.
        {"KR2003-0045678", true},
        {"KR-0012345", true},         // no application date
        {"KR1999-0000000", true},     // a serial of zeros, but a year
        {"-0000001", true},           // no country, no date
        {"0000010", true},
        {"10-2003-0045678", true},
        {"JP2001-123456", true},
        {"US60/123456", true},
        {"PCT/US99/01234", true},
        {"EP1", true},
        {"KR1999000001", true},
        {"特願2003－123456", true},
        {"特願２００３－１２３４５６", true},  // full-width digits
        {"１", true},
        // What a page that is no patent leaves.
        {"", false},
        {"-0000000", false},
        {"0000000", false},
        {"KR-0000000", false},
        {"   ", false},
        {"-", false},
        {"KR-", false},
        {"特願０００", false},
        {"\xEF\xBF\xBD\xEF\xBF\xBD", false},  // replacement characters of a binary page
    };
    for (const Case& c : cases) {
        const std::int64_t before = m_db->scalar("SELECT count(*) FROM AgtSearchResult").toInt64();
        CPatentFields fields;
        fields.SetText(0, c.number);
        fields.SetText(6, "제목");
        EXPECT_EQ(fields.HasApplicationNumber(), c.patent) << c.number;
        EXPECT_EQ(m_adapter.InsertPatent("USPTO", m_job, fields, ""),
                  c.patent ? 1 : CPatentDBAdapter::kNotAPatent)
            << c.number;
        EXPECT_EQ(m_db->scalar("SELECT count(*) FROM AgtSearchResult").toInt64() - before, c.patent ? 1 : 0)
            << c.number;
    }
    // A Japanese site's full-width number is read after its conversion.
    CPatentFields fields;
    fields.SetText(0, "特願０００－０００");
    EXPECT_EQ(m_adapter.InsertPatent("IPDL", m_job, fields, ""), CPatentDBAdapter::kNotAPatent);
    fields.SetText(0, "特願２００３－０００");
    EXPECT_EQ(m_adapter.InsertPatent("IPDL", m_job, fields, ""), 1);
}

TEST_F(PatentAdapterTest, NoHitIsStagedUnderAJobIdBelowOne) {
    CPatentFields fields;
    fields.SetText(0, "KR1");
    EXPECT_EQ(m_adapter.InsertPatent("USPTO", 0, fields, ""), 0);
    EXPECT_EQ(m_adapter.InsertPatent("USPTO", -3, fields, ""), 0);
    EXPECT_EQ(m_db->scalar("SELECT count(*) FROM AgtSearchResult").toInt64(), 0);
}

TEST_F(PatentAdapterTest, ADatabaseErrorComesBackAsItsStatus) {
    m_db->execute("DROP TABLE AgtSearchResult");
    CPatentFields fields;
    fields.SetText(0, "KR1");
    EXPECT_EQ(m_adapter.InsertPatent("USPTO", m_job, fields, ""), 4);
    EXPECT_TRUE(m_script.messages().empty()) << "the data manager's own text is not shown";
}

TEST_F(PatentAdapterTest, AnalysisTurnsStagedHitsIntoPatentsAndDescriptionsKeepTheirQuotes) {
    EXPECT_EQ(m_adapter.AnalyseRawData(m_job, 1, 1, ""), -1) << "nothing staged yet";
    CPatentFields fields;
    fields.SetText(0, "KR1020030012345");
    fields.SetText(6, "레이저 프린터");
    ASSERT_EQ(m_adapter.InsertPatent("USPTO", m_job, fields, ""), 1);
    EXPECT_EQ(m_adapter.AnalyseRawData(m_job, 1, 1, ""), 1);
    EXPECT_EQ(m_db->scalar("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subject}).toInt64(), 1);

    EXPECT_EQ(m_adapter.UpdateJobDesc(m_job, "USPTO(it's)"), 1);
    EXPECT_EQ(m_db->scalar("SELECT job_desc FROM ArcJobLog WHERE job_id = ?", {m_job}).toString(), "USPTO(it's)");
    EXPECT_EQ(m_adapter.UpdateJobDesc(999999, "x"), 1) << "a failure is not reported";
}

TEST_F(PatentAdapterTest, TheJobLogGivesTheSubjectAndDescriptionOfAJob) {
    m_db->execute("UPDATE ArcJobLog SET job_desc = ? WHERE job_id = ?", {"A(laser)", m_job});
    EXPECT_EQ(m_adapter.GetSubjectName(m_job), "레이저 프린터");
    std::int32_t subject = -1;
    std::string description = "unchanged";
    EXPECT_TRUE(m_adapter.GetJobInfo(m_job, subject, description));
    EXPECT_EQ(subject, m_subject);
    EXPECT_EQ(description, "A(laser)");

    // A job without a row: no name, false, the outputs as they were.
    subject = -1;
    description = "unchanged";
    EXPECT_EQ(m_adapter.GetSubjectName(m_job + 100), "");
    EXPECT_FALSE(m_adapter.GetJobInfo(m_job + 100, subject, description));
    EXPECT_EQ(subject, -1);
    EXPECT_EQ(description, "unchanged");
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_F(PatentAdapterTest, WithoutADataSourceReadsGiveNothingAndShowNothing) {
    velt::testsupport::useAsDataSource(m_home.file("missing.db"));
    std::int32_t subject = 7;
    std::string description;
    EXPECT_EQ(m_adapter.GetSubjectName(m_job), "");
    EXPECT_FALSE(m_adapter.GetJobInfo(m_job, subject, description));
    EXPECT_EQ(subject, 7);
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_F(PatentAdapterTest, WithoutTheDataManagerEachCallSaysWhichOperationFailed) {
    velt::com::unregisterServer("Velt2Mgr");
    CPatentFields fields;
    fields.SetText(0, "KR1");
    EXPECT_EQ(m_adapter.InsertPatent("USPTO", m_job, fields, ""), 0);
    EXPECT_EQ(m_adapter.AnalyseRawData(m_job, 1, 1, ""), 0);
    EXPECT_EQ(m_adapter.UpdateJobDesc(m_job, "x"), 1);
    m_adapter.CompactDB(m_dbPath.string(), ";pwd=tarvoqe!");
    Velt2Mgr_Register();
    std::vector<std::string> texts;
    for (const auto& shown : m_script.messages()) texts.push_back(shown.prompt);
    EXPECT_EQ(texts, (std::vector<std::string>{"CoCreateInstance() fail! - in CPatentDBAdapter::InsertPatent()",
                                               "CoCreateInstance() fail! - in CPatentDBAdapter::AnalyseRawData()",
                                               "CoCreateInstance() fail! - CPatentDBAdapter::UpdateJobDesc()",
                                               "CoCreateInstance() fail! - in CPatentDBAdapter::CompactDB()"}));
}

TEST_F(PatentAdapterTest, CompactionInPlaceLosesNothingAnotherConnectionWrites) {
    m_db->execute("CREATE TABLE Probe (n INTEGER)");
    m_db->execute("CREATE TABLE Bulk (t TEXT)");
    for (int i = 0; i < 200; ++i) m_db->execute("INSERT INTO Bulk VALUES (?)", {std::string(2000, 'x')});
    m_db->execute("DELETE FROM Bulk");

    // A second program reads and writes all the while.
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread other([&] {
        velt::db::Connection conn(m_dbPath);
        while (!stop) {
            conn.execute("INSERT INTO Probe VALUES (?)", {written.load() + 1});
            ++written;
            conn.scalar("SELECT count(*) FROM Probe");
        }
    });
    while (written < 20) std::this_thread::yield();
    m_adapter.CompactDB(m_dbPath.string(), ";pwd=tarvoqe!");
    const int before = written;
    while (written < before + 20) std::this_thread::yield();
    stop = true;
    other.join();

    EXPECT_EQ(m_db->scalar("SELECT count(*) FROM Probe").toInt64(), written.load()) << "no row is lost";
    EXPECT_EQ(m_db->scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_TRUE(m_script.messages().empty());
}

// The box of a copy's jobs names the file the copy was made of where that
// is known: once, below its first line, where every job is of that one
// file; else below each job whose file is known. A copy put in the place of
// its file (no other name known) says "그 파일" as before.
TEST(CopiedJobsBox, NamesTheOriginalWhereItIsKnown) {
    using Note = CPatentDBAdapter::JobNote;
    const std::string head = CPatentDBAdapter::kCopiedHead;
    const std::string firstLine = head.substr(0, head.find('\n'));
    const std::string rest = head.substr(head.find('\n'));
    EXPECT_EQ(CPatentDBAdapter::CopiedText(
                  {Note{7, "반도체", 3, "", "", "/data/원본.db"}, Note{8, "배터리", 2, "", "", "/data/원본.db"}}),
              firstLine + "\n원래 파일: /data/원본.db" + rest +
                  "\n작업 7, 주제 \"반도체\": 3건\n작업 8, 주제 \"배터리\": 2건");
    EXPECT_EQ(CPatentDBAdapter::CopiedText({Note{7, "반도체", 3, "", "", "/data/원본.db"},
                                            Note{8, "배터리", 2, "", "/data/둘째.db", "/data/둘째.db"}}),
              head +
                  "\n작업 7, 주제 \"반도체\": 3건\n    원래 파일: /data/원본.db\n작업 8, 주제 \"배터리\": 2건\n    "
                  "원래 파일: "
                  "/data/둘째.db\n    " +
                  CPatentDBAdapter::kCopiedHeldByText + "\n    /data/둘째.db");
    EXPECT_EQ(CPatentDBAdapter::CopiedText({Note{7, "반도체", 3, ""}}), head + "\n작업 7, 주제 \"반도체\": 3건");
}

}  // namespace
