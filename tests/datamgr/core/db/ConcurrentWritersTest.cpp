// Several programs writing one analysis database at once, each in a process
// of its own (tests/datamgr/ConcurrentWriter.cpp): the agent storing hits, the
// main program opening the core-patent chart, a merge of two subjects and the
// record editor's Save All, all started together. Each one either succeeds
// or reports its failure; the file stays sound and holds exactly what the
// writers that succeeded wrote, and nothing of the others.

#include "datamgr/charts/MakeChart029.h"
#include "datamgr/core/global/ModuleState.h"
#include "tests/support/DataManagerTest.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using velt::db::Variant;
namespace ts = velt::testsupport;

namespace velt::mgr::test {
namespace {

constexpr int kHits = 300;
constexpr const char* kNewTitle = "동시에 고친 제목";

struct Writer {
    std::string name;
    QStringList args;
    std::unique_ptr<QProcess> process;
    std::vector<std::string> lines;
};

class ConcurrentWritersTest : public ts::DataManagerTest {
protected:
    void SetUp() override {
        DataManagerTest::SetUp();
        const std::int32_t work = addSubject("동시 작업");
        target = addSubject("병합 대상", work);
        source = addSubject("병합 원본", work);
        edited = addSubject("편집 주제", work);
        const std::int32_t charts = addSubject("차트");
        cited = addSubject("핵심 특허", charts);
        job = addJob(charts);

        db().begin();
        for (int i = 0; i < 200; ++i) addPatent(target, work, number("T-", i), {{"title", "대상 " + number("", i)}});
        // A quarter of the source's patents are the target's already.
        for (int i = 150; i < 200; ++i) addPatent(source, work, number("T-", i), {{"title", "원본"}});
        for (int i = 0; i < 450; ++i) addPatent(source, work, number("M-", i), {{"title", "원본 " + number("", i)}});
        for (int i = 0; i < 50; ++i) addPatent(edited, work, number("E-", i), {{"title", "편집 전 " + number("", i)}});
        // Each patent cites the one before it and the one at half its number.
        for (int i = 0; i < 300; ++i) {
            const std::string cites = i == 0 ? "" : number("C-", i - 1) + "|" + number("C-", i / 2);
            addPatent(cited, charts, number("C-", i),
                      {{"title", "인용 " + number("", i)}, {"citations", cites}, {"assignees", "출원인 " +
                                                                                              std::to_string(i % 7)}});
        }
        db().commit();
        targetBefore = numbersOf(target);
        sourceBefore = contentOf(source);
        citedBefore = contentOf(cited);
    }

    static std::string number(const std::string& prefix, int i) {
        std::string digits = std::to_string(i);
        return prefix + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
    }
    std::set<std::string> numbersOf(std::int32_t subject) {
        std::set<std::string> out;
        for (const ts::Row& row : rows("SELECT appl_num FROM ApplMain WHERE subject_id = ?", {subject}))
            out.insert(row[0].toString());
        return out;
    }
    std::string contentOf(std::int32_t subject) {
        return ts::describe(
            rows("SELECT appl_num, title, citations, assignees, filter_flag FROM ApplMain WHERE subject_id = ? "
                 "ORDER BY appl_num",
                 {subject}));
    }

    void start(Writer& w) {
        w.process = std::make_unique<QProcess>();
        w.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        w.process->start(QString::fromUtf8(DM_CONCURRENT_WRITER), w.args);
    }
    // The next line of a writer's output; empty when it ended or took too long.
    static std::string nextLine(Writer& w) {
        while (!w.process->canReadLine()) {
            if (w.process->state() == QProcess::NotRunning && w.process->bytesAvailable() == 0) return {};
            if (!w.process->waitForReadyRead(60000) && !w.process->canReadLine()) return {};
        }
        return w.process->readLine().trimmed().toStdString();
    }

    std::int32_t target = 0, source = 0, edited = 0, cited = 0, job = 0;
    std::set<std::string> targetBefore;
    std::string sourceBefore, citedBefore;
};

TEST_F(ConcurrentWritersTest, EachWriterSucceedsOrSaysSoAndTheFileHoldsExactlyWhatSucceeded) {
    closeTestConnection();
    std::vector<Writer> writers;
    const auto args = [](std::initializer_list<QString> list) { return QStringList(list); };
    writers.push_back({"hits",
                       args({QStringLiteral("hits"), QString::number(job), QString::number(kHits), QStringLiteral("H-")}),
                       nullptr,
                       {}});
    writers.push_back(
        {"chart", args({QStringLiteral("chart"), QString::number(cited), QStringLiteral("CHT029")}), nullptr, {}});
    writers.push_back(
        {"merge", args({QStringLiteral("merge"), QString::number(target), QStringLiteral("병합 원본")}), nullptr, {}});
    writers.push_back({"saveall",
                       args({QStringLiteral("saveall"), QString::number(edited), QString::fromUtf8(kNewTitle)}),
                       nullptr,
                       {}});
    for (Writer& w : writers) start(w);
    // Every writer has prepared its work (the dialogs are open, the edit
    // made) before any of them writes.
    for (Writer& w : writers) {
        for (std::string line = nextLine(w); line != "ready"; line = nextLine(w)) {
            ASSERT_FALSE(line.empty()) << w.name << " did not get ready";
            w.lines.push_back(line);
        }
    }
    for (Writer& w : writers) {
        w.process->write("go\n");
        w.process->closeWriteChannel();
    }
    for (Writer& w : writers) {
        for (std::string line = nextLine(w); !line.empty(); line = nextLine(w)) w.lines.push_back(line);
        if (w.process->state() != QProcess::NotRunning) {
            ASSERT_TRUE(w.process->waitForFinished(120000)) << w.name;
        }
        std::ostringstream said;
        for (const std::string& line : w.lines) said << "\n  " << line;
        ASSERT_EQ(w.process->exitStatus(), QProcess::NormalExit) << w.name << said.str();
        ASSERT_EQ(w.process->exitCode(), 0) << w.name << said.str();
    }
    // What each one reported. A failure is told: the hit's message, or a
    // box of the chart, the merge or Save All.
    std::set<std::string> hitsStored;
    int hitsReported = 0;
    std::map<std::string, bool> succeeded;
    std::string editedNumber;
    for (const Writer& w : writers) {
        bool boxShown = false;
        for (const std::string& line : w.lines) {
            std::istringstream words(line);
            std::string first, second, third, reason;
            words >> first >> second >> third;
            std::getline(words, reason);
            if (first == "hit") {
                ++hitsReported;
                if (third == "ok") {
                    hitsStored.insert(second);
                } else {
                    EXPECT_NE(reason.find("Error in InsertSearchResult"), std::string::npos) << line;
                }
            } else if (first == w.name) {
                succeeded[w.name] = second == "ok";
                if (second != "ok") {
                    EXPECT_TRUE(boxShown) << w.name << " failed without saying why";
                }
            } else if (first == "edited") {
                editedNumber = second;
            } else if (first == "box") {
                boxShown = true;
            }
        }
    }
    EXPECT_EQ(hitsReported, kHits);
    for (const char* name : {"chart", "merge", "saveall"}) EXPECT_EQ(succeeded.count(name), 1u) << name << " said nothing";
    ASSERT_FALSE(editedNumber.empty());
    std::printf("[ outcome  ] %zu of %d hits stored; chart %s, merge %s, Save All %s\n", hitsStored.size(), kHits,
                succeeded["chart"] ? "built" : "failed", succeeded["merge"] ? "done" : "failed",
                succeeded["saveall"] ? "done" : "failed");

    EXPECT_EQ(value("PRAGMA integrity_check"), Variant("ok"));

    // The hits: exactly those stored, each once.
    std::multiset<std::string> hits;
    for (const ts::Row& row : rows("SELECT appl_num FROM AgtSearchResult WHERE job_id = ?", {job}))
        hits.insert(row[0].toString());
    EXPECT_EQ(hits, std::multiset<std::string>(hitsStored.begin(), hitsStored.end()));

    // The merge: the target holds its own and the source's patents, each
    // once; or what it held.
    std::set<std::string> expectedTarget = targetBefore;
    if (succeeded["merge"])
        for (int i = 0; i < 450; ++i) expectedTarget.insert(number("M-", i));
    EXPECT_EQ(numbersOf(target), expectedTarget);
    EXPECT_EQ(count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {target}),
              static_cast<std::int64_t>(expectedTarget.size()));
    EXPECT_EQ(contentOf(source), sourceBefore) << "the merge only reads its source";

    // Save All: the edited record's new title, every other record as it was.
    for (int i = 0; i < 50; ++i) {
        const std::string num = number("E-", i);
        const std::string title =
            num == editedNumber && succeeded["saveall"] ? kNewTitle : "편집 전 " + number("", i);
        EXPECT_EQ(rows("SELECT DISTINCT title FROM ApplMain WHERE appl_num = ?", {num}), (ts::Rows{{title}})) << num;
    }

    // The chart: what the core-patent chart of the subject is, built again
    // now that nobody else writes; or no chart at all.
    EXPECT_EQ(contentOf(cited), citedBefore);
    const ts::Rows chart = rows("SELECT patent_num, ref_num, ref_app FROM CHT029 ORDER BY rowid");
    if (succeeded["chart"]) {
        EXPECT_FALSE(chart.empty());
        ASSERT_EQ(velt::mgr::charts::MakeChart029(cited), 1);
        EXPECT_EQ(rows("SELECT patent_num, ref_num, ref_app FROM CHT029 ORDER BY rowid"), chart);
    } else {
        EXPECT_TRUE(chart.empty()) << ts::describe(chart);
    }
}

}  // namespace
}  // namespace velt::mgr::test
