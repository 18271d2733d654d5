// Reservations: their order, the due check, their texts, and the file
// reservation.sav against golden files, with escapes, Korean values, files of
// the Windows program in code page 949, and damaged files.

#include "agent/engine/AgentClock.h"
#include "agent/engine/CReservationWnd.h"
#include "agent/engine/ReservationFile.h"
#include "platform/text/Convert.h"
#include "platform/text/Replace.h"
#include "tests/agent/DownloadFixture.h"
#include "tests/support/SyncRecording.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

using namespace velt::agent;
using velt::agent::test::DownloadFixture;
using velt::agent::test::PumpUntil;
using Strings = std::vector<std::string>;

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Golden(const std::string& name) {
    return ReadAll(std::filesystem::path(VELT_TEST_DATA_DIR) / "agent" / "reservations" / name);
}

// A local time, as the file writes times.
std::time_t Local(int year, int month, int day, int hour, int minute, int second = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

CDownloadRequest MakeRequest(std::int32_t type, std::int32_t from, std::int32_t to, std::vector<std::int32_t> chosen,
                             const std::string& db, const std::string& query) {
    CDownloadRequest r;
    r.m_nDownloadType = type;
    r.m_nDetailNumType = CDownloadRequest::kDetailByList;
    r.m_nFromIndex = from;
    r.m_nToIndex = to;
    r.m_pIndexes = std::move(chosen);
    r.m_pSiteQuery = std::make_unique<CSiteQuery>(10);
    r.m_pSiteQuery->m_strCurDbName = db;
    r.m_pSiteQuery->m_strCurQuery = query;
    return r;
}

// The two reservations of golden file two_reservations.sav.
std::vector<CReservation> GoldenReservations() {
    CReservation first;
    first.m_timeFrom = first.m_timeTo = Local(2024, 5, 1, 9, 30, 45);
    first.m_nJobId = 12;
    first.m_nSubjectId = 3;
    first.m_nSiteCount = 1;
    first.m_pSiteNames = {"KIPRIS"};
    first.m_pUrlTemplates = {"http://kipris/detail?pn=%%PatentNum%%"};
    first.m_pRequests.push_back(MakeRequest(3, 1, 40, {}, "KIPRIS", "laser%20printer"));

    CReservation second;
    second.m_timeFrom = second.m_timeTo = Local(2024, 12, 24, 18, 5);
    second.m_nJobId = 13;
    second.m_nSubjectId = 4;
    second.m_nSiteCount = 2;
    second.m_pSiteNames = {"USPTO", "PAID"};
    second.m_pUrlTemplates = {"http://uspto/%%PatentNum%%", "http://paid/d?n=%%PatentNum%%"};
    CDownloadRequest chosen = MakeRequest(1, 3, 15, {3, 8, 15}, "USPTO", "");
    chosen.m_pSiteQuery->m_nSearchType = 1;
    chosen.m_pSiteQuery->m_pSearchFields = {"", "2", "rotor", "AND", "0", "blade", "", "", "", "", "", ""};
    chosen.m_pDetailPtNums = {"US1234", "US5678"};
    second.m_pRequests.push_back(std::move(chosen));
    CDownloadRequest paid = MakeRequest(2, 1, 4, {}, "PAID", "optic");
    paid.m_strLoginQuery = "http://paid/login?id=u&pw=p";
    paid.m_nDetailNumType = CDownloadRequest::kDetailByOrdinal;
    second.m_pRequests.push_back(std::move(paid));
    // A copied query does not keep its page, count and total: set them where
    // the requests now live.
    for (CReservation* r : {&first, &second})
        for (CDownloadRequest& request : r->m_pRequests) {
            request.m_pSiteQuery->m_nPage = 2;
            request.m_pSiteQuery->m_nCount = 10;
            request.m_pSiteQuery->m_nTotal = 40;
        }
    std::vector<CReservation> out;
    out.push_back(std::move(first));
    out.push_back(std::move(second));
    return out;
}

void ExpectSameRequest(const CDownloadRequest& got, const CDownloadRequest& want) {
    EXPECT_EQ(got.m_nDownloadType, want.m_nDownloadType);
    EXPECT_EQ(got.m_nDetailNumType, want.m_nDetailNumType);
    EXPECT_EQ(got.m_pIndexes, want.m_pIndexes);
    EXPECT_EQ(got.m_pDetailPtNums, want.m_pDetailPtNums);
    EXPECT_EQ(got.m_strLoginQuery, want.m_strLoginQuery);
    if (want.m_nDownloadType == 2 || want.m_nDownloadType == 3 || !want.m_pIndexes.empty()) {
        EXPECT_EQ(got.m_nFromIndex, want.m_nFromIndex);
        EXPECT_EQ(got.m_nToIndex, want.m_nToIndex);
    }
    ASSERT_TRUE(got.m_pSiteQuery);
    const CSiteQuery& q = *got.m_pSiteQuery;
    const CSiteQuery& w = *want.m_pSiteQuery;
    EXPECT_EQ(q.m_nNumPerPage, w.m_nNumPerPage);
    EXPECT_EQ(q.m_nSearchType, w.m_nSearchType);
    EXPECT_EQ(q.m_strCurDbName, w.m_strCurDbName);
    EXPECT_EQ(q.m_strCurQuery, w.m_strCurQuery);
    EXPECT_EQ(q.m_pSearchFields, w.m_pSearchFields);
    EXPECT_EQ(q.m_nPage, w.m_nPage);
    EXPECT_EQ(q.m_nCount, w.m_nCount);
    EXPECT_EQ(q.m_nTotal, w.m_nTotal);
    EXPECT_TRUE(q.m_pLinks.empty()) << "links are not kept";
}

// --- the file format ----------------------------------------------------------

TEST(ReservationFile, WritesTheGoldenFile) {
    const std::vector<CReservation> reservations = GoldenReservations();
    EXPECT_EQ(FormatReservations({&reservations[0], &reservations[1]}), Golden("two_reservations.sav"));
    EXPECT_EQ(FormatReservations({}), "") << "no reservation, an empty file";
}

TEST(ReservationFile, ReadsTheGoldenFileBackToTheMinute) {
    const ReservationFileContent content = ParseReservations(Golden("two_reservations.sav"));
    EXPECT_FALSE(content.damaged());
    const std::vector<CReservation> want = GoldenReservations();
    ASSERT_EQ(content.reservations.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const CReservation& r = content.reservations[i];
        EXPECT_EQ(r.m_timeFrom, want[i].m_timeFrom - want[i].m_timeFrom % 60) << "seconds become 0";
        EXPECT_EQ(r.m_timeTo, r.m_timeFrom);
        EXPECT_EQ(r.m_nJobId, want[i].m_nJobId);
        EXPECT_EQ(r.m_nSubjectId, want[i].m_nSubjectId);
        EXPECT_EQ(r.m_nSiteCount, want[i].m_nSiteCount);
        EXPECT_EQ(r.m_pSiteNames, want[i].m_pSiteNames);
        EXPECT_EQ(r.m_pUrlTemplates, want[i].m_pUrlTemplates);
        ASSERT_EQ(r.m_pRequests.size(), want[i].m_pRequests.size());
        for (std::size_t j = 0; j < r.m_pRequests.size(); ++j) ExpectSameRequest(r.m_pRequests[j], want[i].m_pRequests[j]);
    }
    // A chosen-hits request comes back with its first and last numbers as range.
    EXPECT_EQ(content.reservations[1].m_pRequests[0].m_nFromIndex, 3);
    EXPECT_EQ(content.reservations[1].m_pRequests[0].m_nToIndex, 15);
}

TEST(ReservationFile, ValuesWithSeparatorsLineBreaksAndKoreanComeBackWhole) {
    std::vector<CReservation> reservations = GoldenReservations();
    CReservation& r = reservations[1];
    r.m_pSiteNames = {"US,PTO#1", "유료;사이트"};
    r.m_pUrlTemplates = {"http://a/b?x=1,2#frag", "C:\\templates\\d;e"};
    r.m_pRequests[0].m_pDetailPtNums = {"US,12", "번호#2"};
    r.m_pRequests[0].m_pSiteQuery->m_pSearchFields[2] = "레이저, 프린터; #1\r\n둘째 줄";
    r.m_pRequests[0].m_pSiteQuery->m_strCurDbName = "US,PTO#1";
    r.m_pRequests[1].m_pSiteQuery->m_strCurQuery = "%B1%A4%C7%D0;\\";
    r.m_pRequests[1].m_strLoginQuery = "http://paid/login?id=u&pw=a,b;c#d";
    const std::string text = FormatReservations({&reservations[0], &reservations[1]});
    const ReservationFileContent content = ParseReservations(text);
    ASSERT_FALSE(content.damaged()) << text;
    ASSERT_EQ(content.reservations.size(), 2u);
    const CReservation& back = content.reservations[1];
    EXPECT_EQ(back.m_pSiteNames, r.m_pSiteNames);
    EXPECT_EQ(back.m_pUrlTemplates, r.m_pUrlTemplates);
    for (std::size_t j = 0; j < 2; ++j) ExpectSameRequest(back.m_pRequests[j], r.m_pRequests[j]);
}

TEST(ReservationFile, AFileOfTheWindowsProgramIsReadAsCodePage949) {
    const std::string utf8 = Golden("two_reservations.sav");
    std::string korean = utf8;
    velt::text::replaceAll(korean, "laser%20printer", "레이저 프린터");
    const ReservationFileContent content = ParseReservations(velt::text::fromUtf8(korean, velt::text::Encoding::Cp949));
    ASSERT_EQ(content.reservations.size(), 2u);
    EXPECT_EQ(content.reservations[0].m_pRequests[0].m_pSiteQuery->m_strCurQuery, "레이저 프린터");
}

// A reservation keeps the database file it was made on (its job id is of
// that file), with any character a path may hold; a block without it (a
// file of an older agent) reads back without a file, and the rest of the
// block reads as before.
TEST(ReservationFile, AReservationKeepsTheDatabaseFileItWasMadeOn) {
    std::vector<CReservation> reservations = GoldenReservations();
    reservations[0].m_strDatabase = "/data/분석 파일,1;#\\.db";
    const std::string text = FormatReservations({&reservations[0], &reservations[1]});
    EXPECT_NE(text.find("DB_FILE : "), std::string::npos);
    const ReservationFileContent content = ParseReservations(text);
    ASSERT_FALSE(content.damaged()) << text;
    ASSERT_EQ(content.reservations.size(), 2u);
    EXPECT_EQ(content.reservations[0].m_strDatabase, reservations[0].m_strDatabase);
    EXPECT_EQ(content.reservations[1].m_strDatabase, "");
    for (std::size_t j = 0; j < reservations[0].m_pRequests.size(); ++j)
        ExpectSameRequest(content.reservations[0].m_pRequests[j], reservations[0].m_pRequests[j]);
    for (const CReservation& r : ParseReservations(Golden("two_reservations.sav")).reservations)
        EXPECT_EQ(r.m_strDatabase, "");
}

struct DamagedCase {
    const char* name;
    std::string from;  // replaced in the golden file...
    std::string to;    // ...by this
    std::size_t read;  // reservations read
    int skipped;
    bool stopped;
};

TEST(ReservationFile, ABlockThatDoesNotMatchItsCountsIsSkippedAndAnEmptyJobIdEndsTheReading) {
    const std::vector<DamagedCase> cases = {
        {"more names than sites", "DB_NAMES : USPTO,PAID", "DB_NAMES : USPTO,PAID,EXTRA", 1, 1, false},
        {"fewer templates", "URLTEMPLATE_NAMES : http://uspto/%%PatentNum%%,", "URLTEMPLATE_NAMES : ", 1, 1, false},
        {"fewer sections", "DB_COUNT : 2", "DB_COUNT : 3", 1, 1, false},
        {"index count above its numbers", "_INDEX_COUNT : 3", "_INDEX_COUNT : 4", 1, 1, false},
        {"patent numbers below their count", "_DETAIL_PN_COUNT : 2", "_DETAIL_PN_COUNT : 1", 1, 1, false},
        {"eleven field texts", "__SEARCH_FIELD : ,2,rotor", "__SEARCH_FIELD : 2,rotor", 1, 1, false},
        {"a time that cannot be read", "FROM_TIME : 2024:12:24:18:05", "FROM_TIME : tomorrow", 1, 1, false},
        // Fields out of range, the lowest 32-bit number among them (it used
        // to overflow, and a year that wrapped round was read as a far
        // future one).
        {"a year below the 32-bit range", "FROM_TIME : 2024:12:24:18:05", "FROM_TIME : -2147483648:12:24:18:05", 1, 1,
         false},
        {"a month below the 32-bit range", "TO_TIME : 2024:12:24:18:05", "TO_TIME : 2024:-2147483648:24:18:05", 1, 1,
         false},
        {"a five-digit year", "FROM_TIME : 2024:12:24:18:05", "FROM_TIME : 10000:12:24:18:05", 1, 1, false},
        {"minute 60", "TO_TIME : 2024:12:24:18:05", "TO_TIME : 2024:12:24:18:60", 1, 1, false},
        {"job id 0", "JOB_ID : 13", "JOB_ID : 0", 1, 1, false},
        {"first block without job id", "JOB_ID : 12", "JOB_ID : ", 0, 0, true},
        {"second block without job id", "JOB_ID : 13", "JOB_ID : ", 1, 0, true},
    };
    for (const DamagedCase& c : cases) {
        std::string text = Golden("two_reservations.sav");
        ASSERT_NE(text.find(c.from), std::string::npos) << c.name;
        text.replace(text.find(c.from), c.from.size(), c.to);
        const ReservationFileContent content = ParseReservations(text);
        EXPECT_EQ(content.reservations.size(), c.read) << c.name;
        EXPECT_EQ(content.skippedBlocks, c.skipped) << c.name;
        EXPECT_EQ(content.stoppedEarly, c.stopped) << c.name;
        EXPECT_TRUE(content.damaged()) << c.name;
    }
}

// A hand-edited file whose year is the lowest 32-bit number: that block is
// damaged, the other one is read.
TEST(ReservationFile, AFieldOutOfRangeMakesItsBlockDamaged) {
    const ReservationFileContent content = ParseReservations(Golden("year_below_32bit.sav"));
    ASSERT_EQ(content.reservations.size(), 1u);
    EXPECT_EQ(content.reservations[0].m_nJobId, 12);
    EXPECT_EQ(content.skippedBlocks, 1);
}

// --- the reservations of the agent ---------------------------------------------

class ReservationsTest : public DownloadFixture {
protected:
    void SetUp() override { SetAgentClock([this] { return m_now; }); }
    void TearDown() override { SetAgentClock({}); }

    bool Add(std::time_t start, std::int32_t jobId, const std::string& login = {}) {
        CDownloadRequest r = Request("A", CDownloadRequest::kDownloadRange, 1, 2);
        r.m_strLoginQuery = login;
        return m_reservations.AddReservation(start, start, jobId, m_subjectId, {"A"}, {Template("A")}, {r});
    }
    std::vector<std::pair<std::int32_t, std::time_t>> Listed() {
        std::vector<std::pair<std::int32_t, std::time_t>> out;
        std::int32_t number;
        std::time_t start;
        std::string summary, detail;
        for (int i = 0; m_reservations.GetReservationText(i, number, start, summary, detail); ++i)
            out.emplace_back(number, start);
        return out;
    }

    std::time_t m_now = Local(2024, 5, 1, 8, 0);
};

TEST_F(ReservationsTest, TheListIsOrderedByStartTimeTheOlderFirstAmongEquals) {
    const std::time_t nineThirty = Local(2024, 5, 1, 9, 30), nine = Local(2024, 5, 1, 9, 0);
    ASSERT_TRUE(Add(nineThirty, 11));
    ASSERT_TRUE(Add(nineThirty, 12));
    ASSERT_TRUE(Add(nine, 13));
    const auto listed = Listed();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].second, nine);
    EXPECT_EQ(listed[1].second, nineThirty);
    EXPECT_EQ(listed[2].second, nineThirty);
    EXPECT_LT(listed[1].first, listed[2].first) << "the one made first stays in front";
    m_reservations.SaveReservations();
    const std::string file = ReadAll(m_reservations.GetFilePath());
    EXPECT_LT(file.find("JOB_ID : 13"), file.find("JOB_ID : 11"));
    EXPECT_LT(file.find("JOB_ID : 11"), file.find("JOB_ID : 12"));
}

TEST_F(ReservationsTest, TextsNumbersRemovalAndRetiming) {
    ASSERT_TRUE(Add(Local(2024, 5, 1, 9, 5), NewJob()));
    std::int32_t number = -1;
    std::time_t start = 0;
    std::string summary, detail;
    ASSERT_TRUE(m_reservations.GetReservationText(0, number, start, summary, detail));
    EXPECT_EQ(summary, "주제어 \"레이저\"에서 2건");
    EXPECT_EQ(detail.substr(0, detail.find("\r\n   - DB")),
              "예약시간 : 5월1일9시5분\r\n요약    : 주제어 \"레이저\"에서 2건\r\n내려받기 내용 :");
    EXPECT_NE(detail.find("   - DB : A\r\n      검색 방법 : 일반검색\r\n      검색어 : laser printer"),
              std::string::npos)
        << detail;
    EXPECT_FALSE(m_reservations.GetReservationText(1, number, start, summary, detail)) << "past the count";

    m_reservations.SetReservationTime(number, Local(2024, 5, 2, 7, 0), Local(2024, 5, 2, 7, 0));
    EXPECT_EQ(Listed()[0].second, Local(2024, 5, 2, 7, 0));
    m_reservations.RemoveReservation(number);
    EXPECT_EQ(m_reservations.GetCount(), 0);
}

// reservation.sav holds the list as it is after every change, without
// anyone asking for a save: a crash or a power loss in between loses
// nothing.
TEST_F(ReservationsTest, TheFileFollowsEveryChangeOfTheList) {
    const auto jobIds = [&] {
        Strings ids;
        for (const CReservation& r : ParseReservations(ReadAll(m_reservations.GetFilePath())).reservations)
            ids.push_back(std::to_string(r.m_nJobId) + "@" + std::to_string(r.m_timeFrom - m_now));
        return ids;
    };
    const std::int32_t first = NewJob(), second = NewJob();
    ASSERT_TRUE(Add(m_now + 3600, first));
    EXPECT_EQ(jobIds(), (Strings{std::to_string(first) + "@3600"})) << "made";
    ASSERT_TRUE(Add(m_now + 60, second));
    EXPECT_EQ(jobIds(), (Strings{std::to_string(second) + "@60", std::to_string(first) + "@3600"}));

    const auto numbers = Listed();
    m_reservations.SetReservationTime(numbers[1].first, m_now + 120, m_now + 120);
    EXPECT_EQ(jobIds(), (Strings{std::to_string(second) + "@60", std::to_string(first) + "@120"})) << "re-timed";
    m_reservations.RemoveReservation(numbers[0].first);
    EXPECT_EQ(jobIds(), (Strings{std::to_string(first) + "@120"})) << "removed";

    // Handed to the job manager when due: gone from the file too.
    m_now += 120;
    m_reservations.CheckDue();
    WaitDone(first);
    EXPECT_EQ(m_reservations.GetCount(), 0);
    EXPECT_EQ(jobIds(), Strings{}) << "started";
    for (const auto& entry : std::filesystem::directory_iterator(m_reservations.GetFilePath().parent_path()))
        EXPECT_EQ(entry.path().filename().string().find("reservation.sav."), std::string::npos) << entry.path();
}

// The new file is synced before it takes the name, and the folder after,
// so that after a power loss the folder holds the new file under the name
// (a rename that only reached the folder's cache would be lost with it).
TEST_F(ReservationsTest, TheFileIsSyncedThenRenamedThenItsFolderSynced) {
    ASSERT_TRUE(Add(m_now + 3600, NewJob()));
    const std::filesystem::path file = std::filesystem::canonical(m_reservations.GetFilePath());
    velt::testsupport::SyncRecording recording;
    m_reservations.SaveReservations();
    const std::vector<velt::testsupport::RecordedSync> syncs = recording.recorded();
    const std::string newName = file.string() + ".part-";
    const auto newFile = std::find_if(syncs.begin(), syncs.end(),
                                      [&](const velt::testsupport::RecordedSync& s) { return s.path.rfind(newName, 0) == 0; });
    const auto folder = std::find_if(syncs.begin(), syncs.end(),
                                     [&](const velt::testsupport::RecordedSync& s) { return s.folder && s.path == file.parent_path().string(); });
    ASSERT_NE(newFile, syncs.end()) << "the new file was not synced";
    ASSERT_NE(folder, syncs.end()) << "the folder was not synced";
    EXPECT_LT(newFile - syncs.begin(), folder - syncs.begin());
    EXPECT_EQ(folder->names.count("reservation.sav"), 1u);
    EXPECT_EQ(folder->names.count(std::filesystem::path(newFile->path).filename().string()), 0u)
        << "the folder was synced before the rename";
}

// A change of the list that cannot be saved says so, with the reason, for
// every change the user makes: the file keeps the list before it (which a
// restart reads), and the list of this run goes on. Nothing was said
// before, and the reservation lived only until the agent ended.
TEST_F(ReservationsTest, AChangeThatCannotBeSavedSaysWhy) {
    const std::int32_t first = NewJob();
    ASSERT_TRUE(Add(m_now + 3600, first));
    const std::filesystem::path file = m_reservations.GetFilePath();
    const std::string saved = ReadAll(file);
    velt::testing::refuseNewFilesFor(file, ENOSPC);
    const std::string said = std::string(CReservationWnd::kNotSavedText) +
                             "\n디스크 공간이 부족합니다.\n(" + file.string() + ")";
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"added", [&] { ASSERT_TRUE(Add(m_now + 60, NewJob())); }},
        {"re-timed", [&] { m_reservations.SetReservationTime(Listed()[0].first, m_now + 120, m_now + 120); }},
        {"removed", [&] { m_reservations.RemoveReservation(Listed()[0].first); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        m_script.clearRecords();
        change();
        ASSERT_EQ(m_script.messages().size(), 1u);
        EXPECT_EQ(m_script.messages()[0].prompt, said);
        EXPECT_EQ(ReadAll(file), saved);
    }
    EXPECT_EQ(m_reservations.GetCount(), 1);
    velt::testing::refuseNewFilesFor(file, 0);
    m_script.clearRecords();
    ASSERT_TRUE(Add(m_now + 60, NewJob()));
    EXPECT_TRUE(m_script.messages().empty());
    EXPECT_EQ(ParseReservations(ReadAll(file)).reservations.size(), 2u);
}

// The end writes the list only where the file lacks a change of it (its
// save failed): an agent that changed nothing ends without writing its
// older list over the reservations another agent of the folder wrote since
// (the agent of a main program started again while it ended).
TEST_F(ReservationsTest, TheEndWritesTheListOnlyWhereTheFileLacksAChangeOfIt) {
    const std::filesystem::path file = m_reservations.GetFilePath();
    const auto another = [&] {
        auto agent = std::make_unique<CReservationWnd>();
        agent->SetFolder(m_folder.ConfigFolder());
        agent->SetJobManager(&m_manager);
        agent->OnCreate();
        return agent;
    };
    std::unique_ptr<CReservationWnd> ending = another();  // read no file: none
    ASSERT_TRUE(Add(m_now + 3600, NewJob()));
    ending.reset();
    EXPECT_EQ(ParseReservations(ReadAll(file)).reservations.size(), 1u) << "the other agent's reservation kept";

    // A change the file could not take is written at the end.
    std::unique_ptr<CReservationWnd> failing = another();
    ASSERT_EQ(failing->GetCount(), 1);
    velt::testing::refuseNewFilesFor(file, ENOSPC);
    const CDownloadRequest r = Request("A", CDownloadRequest::kDownloadRange, 1, 2);
    ASSERT_TRUE(failing->AddReservation(m_now + 60, m_now + 60, NewJob(), m_subjectId, {"A"}, {Template("A")}, {r}));
    EXPECT_EQ(ParseReservations(ReadAll(file)).reservations.size(), 1u);
    velt::testing::refuseNewFilesFor(file, 0);
    failing.reset();
    EXPECT_EQ(ParseReservations(ReadAll(file)).reservations.size(), 2u);
}

TEST_F(ReservationsTest, PatentsCountRangesAndChosenHits) {
    const std::vector<CDownloadRequest> requests = {Request("A", 3, 5, 24), Request("A", 2, 1, 4),
                                                     Request("A", 1, 0, 0, {3, 8, 15})};
    EXPECT_EQ(CReservationWnd::CountPatents(requests), 20 + 4 + 3);
}

TEST_F(ReservationsTest, DueReservationsBecomeJobsAtTheNextCheck) {
    const std::int32_t plain = NewJob();
    const std::int32_t paid = NewJob();
    const std::int32_t later = NewJob();
    ASSERT_TRUE(Add(m_now - 3600, plain));  // already past
    ASSERT_TRUE(Add(m_now + 10, paid, Host() + "/login?id=u"));
    ASSERT_TRUE(Add(m_now + 3600, later));
    m_reservations.OnTimer(CReservationWnd::kCheckTimerId);
    EXPECT_EQ(m_reservations.GetCount(), 2);
    m_now += 10;
    m_reservations.OnTimer(CReservationWnd::kCheckTimerId + 1);  // another timer: nothing
    EXPECT_EQ(m_reservations.GetCount(), 2);
    m_reservations.CheckDue();
    EXPECT_EQ(m_reservations.GetCount(), 1);
    WaitDone(plain);
    WaitDone(paid);
    // Each ran once, the paid site's job after its log-in on its own session.
    EXPECT_EQ(Targets(), (Strings{"/a/quick?page=1&q=laser%20printer", "/a/detail?pn=A001", "/a/detail?pn=A002",
                                  "/login?id=u", "/a/quick?page=1&q=laser%20printer", "/a/detail?pn=A001",
                                  "/a/detail?pn=A002"}));
}

// A reservation that has started never runs again, whatever became of the
// save of the file after its start: here the disk is full, so the file
// still lists it when the agent starts again. It ran once, its job log
// keeps what it stored (it used to be written over: inserted 5 became 0,
// with 5 duplicates), and it is gone from the list and, once the disk takes
// files again, from the file.
TEST_F(ReservationsTest, AReservationThatStartedNeverRunsAgainWhateverBecameOfTheSave) {
    const std::int32_t job = NewJob();
    CDownloadRequest five = Request("A", CDownloadRequest::kDownloadRange, 1, 5);
    ASSERT_TRUE(m_reservations.AddReservation(m_now - 60, m_now - 60, job, m_subjectId, {"A"}, {Template("A")}, {five}));
    const std::filesystem::path file = m_reservations.GetFilePath();
    velt::testing::refuseNewFilesFor(file, ENOSPC);
    m_reservations.CheckDue();
    WaitDone(job);
    ASSERT_EQ(m_script.messages().size(), 1u) << "the save that failed is told";
    EXPECT_EQ(ParseReservations(ReadAll(file)).reservations.size(), 1u) << "the file still lists it";
    const auto stored = [&] {
        return std::vector<std::int64_t>{Count("SELECT inserted_qty FROM ArcJobLog WHERE job_id = ?", {job}),
                                         Count("SELECT dup_qty_prev FROM ArcJobLog WHERE job_id = ?", {job}),
                                         Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId})};
    };
    ASSERT_EQ(stored(), (std::vector<std::int64_t>{5, 0, 5}));
    const std::size_t fetched = Targets("/a/detail").size();

    // The agent starts again on the same file.
    CReservationWnd next;
    next.SetFolder(m_folder.ConfigFolder());
    next.SetJobManager(&m_manager);
    next.LoadReservations();
    ASSERT_EQ(next.GetCount(), 1);
    velt::testing::refuseNewFilesFor(file, 0);
    next.CheckDue();
    EXPECT_EQ(next.GetCount(), 0);
    EXPECT_EQ(m_manager.m_queue.GetQueuedCount(), 0u);
    PumpUntil([] { return false; }, std::chrono::seconds(1));
    EXPECT_EQ(m_manager.m_queue.GetRunningJobId(), 0);
    EXPECT_EQ(Targets("/a/detail").size(), fetched) << "nothing fetched again";
    EXPECT_EQ(stored(), (std::vector<std::int64_t>{5, 0, 5}));
    EXPECT_TRUE(ParseReservations(ReadAll(file)).reservations.empty());
}

TEST_F(ReservationsTest, ReservationsOutliveTheAgentInItsFileReadableByItsOwnerOnly) {
    ASSERT_TRUE(Add(m_now - 60, NewJob(), Host() + "/login?id=u&pw=secret"));
    m_reservations.SaveReservations();
    struct stat st{};
    ASSERT_EQ(::stat(m_reservations.GetFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The next run reads it; the reservation whose time passed meanwhile
    // starts at the first check.
    CReservationWnd next;
    next.SetFolder(m_folder.ConfigFolder());
    next.SetJobManager(&m_manager);
    next.OnCreate();
    EXPECT_EQ(next.GetCount(), 1);
    next.CheckDue();
    EXPECT_EQ(next.GetCount(), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_state.DoneCount() == 1; }));
}

TEST_F(ReservationsTest, ADamagedFileIsKeptAndTheUserTold) {
    std::string text = Golden("two_reservations.sav");
    text.replace(text.find("DB_COUNT : 2"), 12, "DB_COUNT : 3");
    {
        std::ofstream out(m_reservations.GetFilePath(), std::ios::binary);
        out << text;
    }
    m_reservations.LoadReservations();
    EXPECT_EQ(m_reservations.GetCount(), 1);
    const auto kept = m_folder.ConfigFolder() / CReservationWnd::kDamagedFileName;
    EXPECT_EQ(ReadAll(kept), text);
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_NE(m_script.messages()[0].prompt.find(kept.string()), std::string::npos);

    // A file that reads whole says nothing.
    m_script.clearRecords();
    m_reservations.SaveReservations();
    m_reservations.LoadReservations();
    EXPECT_EQ(m_reservations.GetCount(), 1);
    EXPECT_TRUE(m_script.messages().empty());
}

// A reservation made on a file that is gone at its time is not run (its
// job id would name a job of whatever file is open): it stays in the list
// and the user is told once; back in place, the file gets its job.
TEST_F(ReservationsTest, AReservationWhoseFileIsGoneWaitsForItAndIsToldOnce) {
    const std::int32_t job = NewJob();
    const std::filesystem::path away = m_dbPath.parent_path() / "away.db";
    const std::string file = m_dbPath.string();
    CDownloadRequest two = Request("A", CDownloadRequest::kDownloadRange, 1, 2);
    ASSERT_TRUE(m_reservations.AddReservation(m_now - 60, m_now - 60, job, m_subjectId, {"A"}, {Template("A")}, {two},
                                              file));
    m_db.reset();
    std::filesystem::rename(m_dbPath, away);
    m_reservations.CheckDue();
    m_reservations.CheckDue();
    ASSERT_TRUE(PumpUntil([&] { return !m_script.messages().empty(); }));
    PumpUntil([] { return false; }, std::chrono::seconds(1));
    EXPECT_EQ(m_reservations.GetCount(), 1);
    EXPECT_EQ(m_manager.m_queue.GetQueuedCount(), 0u);
    EXPECT_TRUE(Targets().empty());
    std::string told = CReservationWnd::kFileGoneText;
    velt::text::replaceAll(told, "%%job%%", std::to_string(job));
    velt::text::replaceAll(told, "%%file%%", file);
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, told);

    std::filesystem::rename(away, m_dbPath);
    m_db.emplace(m_dbPath);
    m_reservations.CheckDue();
    WaitDone(job);
    EXPECT_EQ(m_reservations.GetCount(), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 2);
}

TEST_F(ReservationsTest, AReservationNeedsAJobId) {
    EXPECT_FALSE(Add(m_now, 0));
    EXPECT_EQ(m_reservations.GetCount(), 0);
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_EQ(m_script.messages()[0].prompt, CJobMangerWnd::kNoJobIdText);
}

TEST_F(ReservationsTest, TheWorkerAndTheUserInterfaceUseTheListAtOnce) {
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) Add(m_now + 100000 + (i % 7) * 60, 5000 + i);
        stop = true;
    });
    while (!stop) {
        m_reservations.SetReservationTime(-1, 0, 0);
        m_reservations.RemoveReservation(-1);
        m_reservations.GetCount();
    }
    worker.join();
    EXPECT_EQ(m_reservations.GetCount(), 200);
    m_reservations.SaveReservations();
    const ReservationFileContent content = ParseReservations(ReadAll(m_reservations.GetFilePath()));
    ASSERT_EQ(content.reservations.size(), 200u);
    EXPECT_TRUE(std::is_sorted(content.reservations.begin(), content.reservations.end(),
                               [](const CReservation& a, const CReservation& b) { return a.m_timeFrom < b.m_timeFrom; }));
}

}  // namespace
