// Saving the database under another name, and opening another database as
// the subject tree sees it: the copy becomes the current database of the
// whole system, the tree reads it, the display name stays.
#include "datamgr/core/db/Database.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectView.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/forms/Constants.h"
#include "support/FrameFixture.h"

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace orbinal::test {
namespace {

class DatabaseFilesTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        {
            // The first start makes velt21.db; a subject in it shows in the tree.
            ASSERT_TRUE(Start());
        }
        velt::db::Connection db(m_home.file("velt21.db"));
        db.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status, cnt_total, cnt_filtered) "
                   "VALUES (5, '반도체', 1, 0, 4, 4)");
        View().Reload();
    }
    CSubjectView& View() { return *Frame().m_wndLeftPane->GetView<CSubjectView>(); }
    QStringList RootChildren() {
        QStringList out;
        for (int i = 0; i < View().m_hRoot->childCount(); ++i) out << View().m_hRoot->child(i)->text(0);
        return out;
    }
    std::string Home() { return m_home.path().string(); }
};

TEST_F(DatabaseFilesTest, SaveAsRefusesAnExistingFileThenSwitchesToTheCopy) {
    const fs::path taken = m_home.path() / "taken.db";
    WriteFile(taken, "keep");
    const fs::path copy = m_home.path() / "copy.db";
    const std::string dbnBefore = ReadFile(m_home.file("DBN.dat"));
    m_script->chooseFile(taken.string());
    m_script->chooseFile(copy.string());
    View().OnSaveAs();

    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_EQ(m_script->messages()[0].prompt, "기존의 데이터베이스가 존재합니다.\n 다른 이름으로 저장하세요");
    EXPECT_EQ(m_script->messages()[0].title, "VELT 2.1");
    EXPECT_EQ(m_script->messages()[0].icon(), velt::forms::vbCritical);
    EXPECT_EQ(ReadFile(taken), "keep");
    ASSERT_EQ(m_script->fileDialogs().size(), 2u);
    EXPECT_TRUE(m_script->fileDialogs()[0].save);

    EXPECT_EQ(velt::db::findDataSource("velt2"), copy);
    EXPECT_EQ(ReadFile(m_home.file("Veltpath.dat")), copy.string());
    EXPECT_EQ(ReadFile(m_home.file("dsn.dat")), "DSN=velt2\"Description=New Access Data source\"FileType=Access\""
                                                "DataDirectory=" + Home() + "\"DBQ=" + copy.string() +
                                                    "\"MaxScanRows=20\"");
    EXPECT_EQ(ReadFile(m_home.file("DBN.dat")), dbnBefore) << "the display name stays";
    EXPECT_EQ(Frame().m_strDbName, QStringLiteral("VELT 2.1"));
    EXPECT_EQ(View().m_hRoot->text(0), QStringLiteral("VELT 2.1"));

    // The tree reads the copy: a subject added there shows, the original
    // does not change.
    {
        velt::db::Connection db(copy);
        db.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (6, '사본', 1, 2)");
    }
    View().Reload();
    EXPECT_EQ(RootChildren(), (QStringList{QStringLiteral("반도체(4/4)"), QStringLiteral("사본(0/0)")}));
    velt::db::Connection original(m_home.file("velt21.db"));
    EXPECT_EQ(original.scalar("SELECT count(*) FROM ArcSubjectTree").toInt32(), 2);
}

TEST_F(DatabaseFilesTest, SaveAsWhileAnotherConnectionWritesGivesASoundCopy) {
    // Another program commits subjects one after another during the copy.
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        velt::db::Connection db(m_home.file("velt21.db"));
        for (int id = 100; !stop && id < 100000; ++id) {
            db.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (?, '작성', 1, 2)",
                       {id});
            ++written;
        }
    });
    while (written < 20) std::this_thread::yield();
    const fs::path copy = m_home.path() / "live.db";
    m_script->chooseFile(copy.string());
    View().OnSaveAs();
    stop = true;
    writer.join();
    EXPECT_TRUE(m_script->messages().empty());
    ASSERT_TRUE(fs::exists(copy));
    velt::db::Connection db(copy);
    EXPECT_EQ(db.scalar("PRAGMA integrity_check").toString(), "ok");
    const int copied = db.scalar("SELECT count(*) FROM ArcSubjectTree WHERE subject_id >= 100").toInt32();
    EXPECT_GE(copied, 20);
    EXPECT_LE(copied, written.load());
    // One consistent state: the ids copied run without a gap.
    EXPECT_EQ(db.scalar("SELECT max(subject_id) - 99 FROM ArcSubjectTree").toInt32(), copied);
    EXPECT_EQ(velt::db::findDataSource("velt2"), copy);
    EXPECT_EQ(View().m_hRoot->text(0), QStringLiteral("VELT 2.1"));
}

TEST_F(DatabaseFilesTest, SaveAsEndsQuietlyOrSaysWhyAndChangesNothing) {
    const DatabaseRecord before = CurrentDatabaseRecord();
    const std::string veltpath = ReadFile(m_home.file("Veltpath.dat"));
    const fs::path copy = m_home.path() / "copy.db";

    // A record of one byte: nothing to copy, nothing said.
    WriteFile(m_home.file("Veltpath.dat"), "x");
    m_script->chooseFile(copy.string());
    View().OnSaveAs();
    EXPECT_TRUE(m_script->messages().empty());
    EXPECT_FALSE(fs::exists(copy));

    // A recorded file that is gone: the copy fails, says so and leaves no file.
    WriteFile(m_home.file("Veltpath.dat"), (m_home.path() / "gone.db").string());
    m_script->chooseFile(copy.string());
    View().OnSaveAs();
    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_EQ(m_script->messages()[0].title, "VELT 2.1");
    // Why in Korean, with the file's path and no English words.
    EXPECT_EQ(m_script->messages()[0].prompt, "데이터베이스를 복사할 수 없습니다.\n파일이나 폴더가 없습니다.\n(" +
                                                  (m_home.path() / "gone.db").string() + ")");
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(copy.string() + "__"));

    // Cancel: nothing.
    WriteFile(m_home.file("Veltpath.dat"), veltpath);
    m_script->cancelFileDialog();
    View().OnSaveAs();
    EXPECT_EQ(CurrentDatabaseRecord(), before);
}

// A name of exactly `bytes` bytes ending in ".db": Korean syllables (three
// bytes each), padded with ASCII letters.
std::string KoreanName(std::size_t bytes) {
    std::string name;
    while (name.size() + 3 + 3 <= bytes) name += "분";
    while (name.size() + 3 < bytes) name += 'a';
    return name + ".db";
}

// Names as long as the file dialog gives: one the copy can carry with its
// log beside it (250 bytes) is saved and becomes the current database; one
// that cannot (255 bytes) is refused before anything is written, the box
// saying that the name is too long, by how much, and which name.
TEST_F(DatabaseFilesTest, SaveAsOfALongNameSavesOrSaysByHowMuchItIsTooLong) {
    const DatabaseRecord before = CurrentDatabaseRecord();
    const auto filesBeside = [&] {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(m_home.path()))
            if (e.path().filename().string().rfind("분분", 0) == 0) names.insert(e.path().filename().string());
        return names;
    };
    const fs::path refused = m_home.path() / KoreanName(255);
    m_script->chooseFile(refused.string());
    View().OnSaveAs();
    ASSERT_EQ(m_script->messages().size(), 1u);
    EXPECT_EQ(m_script->messages()[0].prompt,
              "데이터베이스를 복사할 수 없습니다.\n파일 이름이 너무 깁니다.\n고른 이름은 255바이트인데 이 폴더에서는 "
              "251바이트까지 쓸 수 있어 4바이트 깁니다.\n(데이터베이스 옆의 로그 파일은 이름이 더 깁니다. 한글은 한 "
              "글자가 3바이트입니다.)\n(" +
                  refused.string() + ")");
    EXPECT_EQ(CurrentDatabaseRecord(), before);
    EXPECT_EQ(filesBeside(), std::set<std::string>{});

    const fs::path saved = m_home.path() / KoreanName(250);
    m_script->chooseFile(saved.string());
    View().OnSaveAs();
    EXPECT_EQ(m_script->messages().size(), 1u) << "nothing more said";
    EXPECT_EQ(velt::db::findDataSource("velt2"), saved);
    EXPECT_EQ(ReadFile(m_home.file("Veltpath.dat")), saved.string());
    EXPECT_EQ(RootChildren(), QStringList{QStringLiteral("반도체(4/4)")});
    {
        velt::db::Connection db(saved);
        db.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (6, '사본', 1, 2)");
    }
    View().Reload();
    EXPECT_EQ(RootChildren(), (QStringList{QStringLiteral("반도체(4/4)"), QStringLiteral("사본(0/0)")}))
        << "the program reads what was written beside the long name";
    // The copy, and the log and its index the program keeps beside it.
    for (const std::string& name : filesBeside()) EXPECT_EQ(name.rfind(saved.filename().string(), 0), 0u) << name;
}

TEST_F(DatabaseFilesTest, OpeningAnotherDatabaseRebuildsTheTreeFromItUnderItsTitle) {
    const fs::path other = m_home.path() / "a.b.db";
    velt::mgr::CreateAnalysisDatabase(other);
    {
        velt::db::Connection db(other);
        db.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (3, '다른 DB', 1, 2)");
    }
    m_script->chooseFile(other.string());
    View().OnOpenDatabase();
    EXPECT_EQ(ReadFile(m_home.file("DBN.dat")), "a.b");
    EXPECT_EQ(View().m_hRoot->text(0), QStringLiteral("a.b"));
    EXPECT_EQ(RootChildren(), QStringList{QStringLiteral("다른 DB(0/0)")});
    EXPECT_EQ(View().currentItem(), View().m_hRoot);
    EXPECT_TRUE(View().m_hRoot->isExpanded());
}

// Another database becomes current while the tree's set is being read (an
// event handled inside the read): the set and its connection stay until the
// read is over, and the next read shows the new file.
TEST_F(DatabaseFilesTest, AReopenDuringAReadWaitsForTheNextRead) {
    const fs::path other = m_home.path() / "other.db";
    velt::mgr::CreateAnalysisDatabase(other);
    {
        velt::db::Connection db(other);
        db.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (3, '다른 DB', 1, 2)");
    }
    {
        const velt::db::ConnectionUse reading(*View().m_database);
        velt::db::registerDataSource("velt2", other);
        View().ReopenTreeSet();
        EXPECT_EQ(&reading.connection(), View().m_database.get());
    }
    View().Reload();
    EXPECT_EQ(RootChildren(), QStringList{QStringLiteral("다른 DB(0/0)")});
}

TEST_F(DatabaseFilesTest, AnAccessFileIsRefusedWithTheVersionMessage) {
    const fs::path sample = fs::path(VELT_MDB_FIXTURES_DIR) / "nwind.mdb";
    if (!fs::exists(sample)) GTEST_SKIP() << "no sample Access file in " << VELT_MDB_FIXTURES_DIR;
    const fs::path mdb = m_home.path() / "nwind.mdb";
    fs::copy_file(sample, mdb);
    const DatabaseRecord before = CurrentDatabaseRecord();
    const std::string bytes = ReadFile(mdb);
    m_script->chooseFile(mdb.string());
    View().OnOpenDatabase();
    ASSERT_FALSE(m_script->messages().empty());
    EXPECT_EQ(m_script->messages().back().prompt,
              "MDB 버전이 맞지 않습니다.\n주제병합->기존DB 메뉴를 선택하여 현재 DB로 병합하십시요.\n");
    EXPECT_EQ(CurrentDatabaseRecord(), before);
    EXPECT_EQ(ReadFile(mdb), bytes);
    EXPECT_EQ(RootChildren(), QStringList{QStringLiteral("반도체(4/4)")});
}

}  // namespace
}  // namespace orbinal::test
