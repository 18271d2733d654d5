// The import of files saved from other patent services: the file finder, the
// cutting of each service's form into records, and the import job.

#include "agent/engine/CFileImportJob.h"
#include "agent/engine/CFileList.h"
#include "agent/engine/CPatentDBAdapter.h"
#include "platform/forms/Constants.h"
#include "tests/agent/SavedFileFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace velt::agent::test {

namespace {

// Keeps only the file names, so that the expected lists do not depend on where the test home lies.
Strings Names(const Strings& paths) {
    Strings names;
    for (const std::string& path : paths) names.push_back(fs::path(path).filename().string());
    return names;
}

}  // namespace

// ---------------------------------------------------------------- file finder

TEST(FileFinder, FoldersGiveTheirMatchingFilesBySizeWithTheirSubfoldersFirst) {
    velt::testsupport::TestHome home;
    const fs::path root = home.root() / "chosen";
    // The sizes are chosen so that order by size differs from order by name, and so that "c.txt"
    // of the subfolder (20) falls between the files of the folder itself (10 and 30).
    WriteFile(root / "a.txt", std::string(30, 'a'));
    WriteFile(root / "b.txt", std::string(10, 'b'));
    WriteFile(root / "sub" / "c.txt", std::string(20, 'c'));
    WriteFile(root / "d.htm", std::string(5, 'd'));
    WriteFile(root / ".hidden.txt", std::string(1, 'h'));
    WriteFile(root / "README", std::string(40, 'r'));

    // The files of the folder and its subfolder end up in one list by size: 10, 20, 30.
    EXPECT_EQ(Names(CFileImportJob::CollectFiles({root.string()}, "*.txt")), (Strings{"b.txt", "c.txt", "a.txt"}));
    EXPECT_EQ(Names(CFileImportJob::CollectFiles({root.string()}, "*.*")),
              (Strings{"d.htm", "b.txt", "c.txt", "a.txt", "README"}))
        << "*.* takes names without an extension too; names beginning with . never";
    EXPECT_EQ(Names(CFileImportJob::CollectFiles({root.string()}, "*.TXT")), (Strings{"b.txt", "c.txt", "a.txt"}))
        << "case ignored";

    // A chosen file is appended; a folder chosen after it inserts its files
    // by size before the first record that is not smaller.
    const Strings mixed =
        Names(CFileImportJob::CollectFiles({(root / "d.htm").string(), (root / "missing").string(), (root / "sub").string()},
                                           "*.txt"));
    // The pattern applies to what is found in folders, not to a file chosen by itself, so "d.htm"
    // stays. The missing path adds nothing and raises no error. "c.txt" (20) finds no record that
    // is as large and goes to the end.
    EXPECT_EQ(mixed, (Strings{"d.htm", "c.txt"}));
    // "README" (40) is already in the list when the folder is read, and each file found is
    // smaller, so all of them are inserted before it.
    const Strings big = Names(CFileImportJob::CollectFiles({(root / "README").string(), root.string()}, "*.txt"));
    EXPECT_EQ(big, (Strings{"b.txt", "c.txt", "a.txt", "README"}));

    // Only the subfolders' matching files, or nothing without subfolders.
    CFileList only;
    // The result is the number of records added. No ".xml" file exists yet, in the folder or below
    // it.
    EXPECT_EQ(only.AddFolder(root.string() + "/", "*.xml", true, CFileList::kSizeAscending, false), 0);
    WriteFile(root / "sub" / "e.xml", "e");
    // The match lies only in "sub", so the count of 1 shows that a folder without a match of its
    // own is still searched downwards.
    EXPECT_EQ(only.AddFolder(root.string() + "/", "*.xml", true, CFileList::kSizeAscending, false), 1);
    CFileList flat;
    // With the third argument false the subfolder is not entered, and "e.xml" is not found.
    EXPECT_EQ(flat.AddFolder(root.string() + "/", "*.xml", false, CFileList::kSizeAscending, false), 0);
    CFileList none;
    // A folder that does not exist gives 0 like an empty one.
    EXPECT_EQ(none.AddFolder((root / "nowhere").string() + "/", "*.*", true, 2, false), 0);
}

TEST(FileFinder, OrdersOfInsertionAndTheStopFlag) {
    // Builds a record from path and size alone, so the orders are tested without files on disk.
    const auto record = [](const std::string& path, std::uint64_t size) {
        CFileRecord r;
        r.m_strPath = path;
        r.m_nSize = size;
        return r;
    };
    const auto paths = [](const CFileList& list) {
        Strings out;
        for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetAt(i).m_strPath);
        return out;
    };
    struct Case {
        int order;
        Strings expected;
    };
    // Order 2 traced: "y" (10) goes before "x" (10), the first record that is not smaller; "z"
    // (30) finds none and goes to the end. Order 3 puts the largest first and also the later of
    // two equals first. Orders 0 and 1 append. Orders 4 and 5 do not go by size: 4 keeps "x"
    // before "y" and 5 is its reverse.
    for (const Case& c : {Case{2, {"y", "x", "z"}}, Case{3, {"z", "y", "x"}}, Case{4, {"x", "y", "z"}},
                          Case{5, {"z", "y", "x"}}, Case{0, {"x", "y", "z"}}, Case{1, {"x", "y", "z"}}}) {
        CFileList list;
        list.AddSorted(record("x", 10), c.order);
        list.AddSorted(record("y", 10), c.order);  // equal sizes: the later one first
        list.AddSorted(record("z", 30), c.order);
        EXPECT_EQ(paths(list), c.expected) << "order " << c.order;
    }

    velt::testsupport::TestHome home;
    const fs::path root = home.root() / "stop";
    WriteFile(root / "one" / "a.txt", "a");
    WriteFile(root / "two" / "b.txt", "b");
    WriteFile(root / "c.txt", "c");
    // The flag is already set when the walk begins, so nothing may be added although three files
    // match.
    std::atomic<bool> stop{true};
    CFileList list;
    EXPECT_EQ(list.AddFolder(root.string() + "/", "*.*", true, 2, false, &stop), 0)
        << "stopped in the first subfolder: no file pass anywhere";
    std::atomic<std::int32_t> counter{0};
    CFileList folders;
    // The fifth argument makes folders count as records too: three files and two folders give 5.
    // The counter, which may be read while the walk is running, must reach the same number.
    EXPECT_EQ(folders.AddFolder(root.string() + "/", "*.*", true, 0, true, nullptr, &counter), 5);
    EXPECT_EQ(counter.load(), 5);
    // Order 0 appends, so the first record shows what the walk took first: a folder.
    EXPECT_TRUE(folders.GetAt(0).IsDirectory());
}

TEST(FileFinder, PatternsMatchAsTheFileDialogsGiveThem) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    for (const Case& c : {Case{"a.txt", "*.txt", true}, Case{"A.TXT", "*.txt", true}, Case{"a.txt", "*.*", true},
                          Case{"README", "*.*", true}, Case{"a.txt.bak", "*.txt", false},
                          Case{"특허.txt", "??.txt", true}, Case{"특허.txt", "?.txt", false},
                          Case{"wips_1.txt", "wips*", true}, Case{"x", "", false}})
        EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

// ---------------------------------------------------------------- forms of the services


TEST_F(SavedFileTest, WipsKindsChooseTheFormAndEveryRecordEndsWithThreeLineBreaks) {
    // Several kinds share a form, and similar ones can part: "JP" is read as WIPS_PAJ, "JT" as
    // WIPS_JPN. A kind that is not known, or an empty one, gives an empty site name.
    struct Kind {
        const char* kind;
        const char* site;
    };
    for (const Kind& k : {Kind{"IFD", "WIPS_EPA"}, Kind{"WO", "WIPS_EPA"}, Kind{"EUTS", "WIPS_EPA"},
                          Kind{"XEUX", "WIPS_EPA"}, Kind{"OTTS", "WIPS_KOR"}, Kind{"KR", "WIPS_KOR"},
                          Kind{"APP", "WIPS_KOR"}, Kind{"USTS", "WIPS_US"}, Kind{"AUS", "WIPS_US"},
                          Kind{"JTTS", "WIPS_PAJ"}, Kind{"JATS", "WIPS_PAJ"}, Kind{"JP", "WIPS_PAJ"},
                          Kind{"JT", "WIPS_JPN"}, Kind{"CN", ""}, Kind{"", ""}})
        EXPECT_EQ(CSearchEngine::ChooseWipsSite(k.kind), k.site) << k.kind;

    // The blank after "JTTS" must not become part of the kind, or no form would be found for it.
    const std::string kindLine = "DB종류                   : JTTS \r\n";
    // The first record ends with exactly three line breaks, the others with four, as Record closes
    // with one of its own. Neither may yield an additional record.
    const std::string text = kindLine + Record("JP1") + "[WIPS_PAJ]paj[/]\r\n\r\n\r\n" + Record("JP2") +
                             "\r\n\r\n\r\n" + Record("JP3") + "\r\n\r\n\r\n";
    EXPECT_EQ(Import("WIPS", File("wips.txt", Cp949(text))), 3);
    EXPECT_EQ(Column("appl_num"), (Strings{"JP1", "JP2", "JP3"}));
    // Only the fixture rule of WIPS_PAJ cuts its value from the "[WIPS_PAJ]" marker, so "paj" in
    // this column proves which form was chosen.
    EXPECT_EQ(Column("patent_class"), (Strings{"paj", "", ""})) << "read as WIPS_PAJ";

    // No kind line: not a WIPS file, and no message here.
    EXPECT_EQ(Import("WIPS", File("plain.txt", Cp949(Record("X1") + "\r\n\r\n\r\n"))), -1);
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_F(SavedFileTest, TheLastWipsRecordWithoutItsMarkerIsReadAndControlPiecesArePassedOver) {
    const std::string kindLine = "DB종류                   :KR\r\n";
    // A piece beginning with a control character is passed over, the
    // reading goes on; the tail after the last marker is the last record.
    const std::string text = kindLine + "[출원번호]K1[/]\r\n\r\n\r\n" + "\x01junk\n\n\n" + Record("K2") +
                             "\r\n\r\n" + Record("K3");
    EXPECT_EQ(Import("WIPS", File("wips.txt", Cp949(text))), 3);
    EXPECT_EQ(Column("appl_num"), (Strings{"K1", "K2", "K3"}));

    // A tail of fewer than 10 non-blank characters is no record.
    m_job = NewJob();
    // The tail "short" has 5 non-blank characters, so only "K4" counts. A form named directly, as
    // here, needs no kind line.
    EXPECT_EQ(Import("WIPS_KOR", File("short.txt", Cp949(Record("K4") + "\r\n\r\n\r\n  short \r\n"))), 1);
}

TEST_F(SavedFileTest, KistiFilesAreUtf8AndCutAtTheirSeparatorLines) {
    const std::string sep = "\n======================\n";
    // Written as UTF-8, without Cp949(). The heading before the first separator carries the marks
    // by which the file is known and is not a record itself, so three pieces count.
    const std::string text = "KISTI 검색 결과 DN :  3\n" + sep + Record("KI1", "첫 째\r\n제목  입니다") + sep +
                             Record("KI2") + sep + Record("KI3");
    EXPECT_EQ(Import("KISTI", File("kisti.txt", text)), 3);
    EXPECT_EQ(Column("appl_num"), (Strings{"KI1", "KI2", "KI3"}));
    EXPECT_EQ(Column("title")[0], "첫 째 제목 입니다") << "line breaks and double blanks tidied";

    // A file without the KISTI marks is refused with string 186.
    EXPECT_EQ(Import("KISTI", File("other.txt", Record("KI9"))), -1);
    // The size is an ASSERT because the lines below index the first prompt.
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_NE(Prompts()[0].find("KISTI 특허 자료가 아닐 수 있습니다."), std::string::npos);
    EXPECT_NE(Prompts()[0].find("other.txt"), std::string::npos);
}

TEST_F(SavedFileTest, PeldomSkipsItsHeaderAndShortPiecesAndCleansEachRecord) {
    // The text is cut at "무르텐". What stands before the first one is the header and is dropped,
    // even though it holds a whole record with the number "HEAD". The piece "짧음" is too short to
    // be a record, and the tags around "P1" are removed.
    const std::string text = "PELDOM 헤더 " + Record("HEAD") + "무르텐<b>" + Record("P1") + "</b>무르텐짧음" +
                             "무르텐" + Record("P2");
    EXPECT_EQ(Import("PELDOM", File("peldom.htm", Cp949(text))), 2);
    EXPECT_EQ(Column("appl_num"), (Strings{"P1", "P2"}));

    // Only "자피원": records begin there.
    m_job = NewJob();
    EXPECT_EQ(Import("PELDOM", File("jp.htm", Cp949("자피원" + Record("J1") + "자피원" + Record("J2")))), 2);
    // With neither of the two separators the file is refused with -1.
    EXPECT_EQ(Import("PELDOM", File("none.htm", Cp949(Record("J3")))), -1);
}

TEST_F(SavedFileTest, PatolisRecordsBeginAtTheirMarkerInShiftJis) {
    const std::string marker = " ＊＊検索回答[";
    // The words before the first marker are no record: two markers give two records.
    const std::string text = "前書き" + marker + "1]\r\n" + JpRecord("PA1") + marker + "2]\r\n" + JpRecord("PA2");
    const std::string sjis = velt::text::fromUtf8(text, velt::text::Encoding::Cp932);
    // Makes sure that the conversion produced the marker in the bytes expected in the file, so
    // that a wrong count below cannot come from the test's own text.
    ASSERT_NE(sjis.find("\x20\x81\x96\x81\x96\x8C\x9F\x8D\xF5\x89\xF1\x93\x9A\x5B"), std::string::npos);
    EXPECT_EQ(Import("PATOLIS", File("patolis.txt", sjis)), 2);
    EXPECT_EQ(Column("appl_num"), (Strings{"PA1", "PA2"}));

    // A file without a marker is read to its end and gives 0 with a message, unlike PELDOM, which
    // answers a missing separator with -1.
    EXPECT_EQ(Import("PATOLIS", File("nomarker.txt", JpRecord("PA3"))), 0);
    EXPECT_EQ(Prompts(), Strings{"파일에서 파싱된 데이터가 없습니다."});
}

TEST_F(SavedFileTest, ZunoTakesItsNumberFromTheFileNameAndIsOneRecord) {
    // The text holds no application number. The import puts one before it, in a tag made from the
    // file name up to the full stop: "1020050012345.xml" gives "1020050012345", which the
    // fixture's ZUNO rule then cuts out.
    const std::string text = "<!DOCTYPE ZUNO>\r\n[명칭]<i>조노</i>   제목[/]";
    EXPECT_EQ(Import("ZUNO", File("1020050012345.xml", Cp949(text))), 1);
    EXPECT_EQ(Column("appl_num"), Strings{"1020050012345"});
    // The tags "<i>" are gone but the three blanks remain, whereas the KISTI title above has its
    // blanks reduced to one.
    EXPECT_EQ(Column("title"), Strings{"조노   제목"}) << "cleaned, not tidied";
    EXPECT_EQ(Column("rv1"), Strings{"1"}) << "the last text of a ZUNO record";

    // No full stop: an empty tag, so a record without application number,
    // which is no patent.
    m_job = NewJob();
    // Starts at -1 so that the 1 expected below, and equally a 0, must have been written by the
    // import.
    int skipped = -1;
    EXPECT_EQ(m_engine.ImportFile(m_job, "ZUNO", File("noextension", Cp949(text)), true, &skipped), 0);
    EXPECT_EQ(skipped, 1);
    EXPECT_TRUE(Column("appl_num").empty());
    EXPECT_EQ(Import("ZUNO", File("wrong.xml", Cp949(Record("Z1")))), -1);
    // Both messages in the order of the calls: the first from the record without number, which
    // left nothing to store, the second from the file that was refused.
    EXPECT_EQ(Prompts(), (Strings{"파일에서 파싱된 데이터가 없습니다.",
                                  "파일 \"" + (m_folder.ConfigFolder() / "saved" / "wrong.xml").string() +
                                      "\"는 ZUNO 특허 자료가 아닐 수 있습니다.\n확인하고 다시 선택하십시오."}));
}

TEST_F(SavedFileTest, SinteuksilJpoTextAndUnknownForms) {
    // "신특실": a record ends at each line break; the last may lack one.
    const std::string line = "[출원번호]S1[/][명칭]하나[/]\r\n[출원번호]S2[/][명칭]둘[/]\r\n[출원번호]S3[/][명칭]셋[/]";
    EXPECT_EQ(Import("신특실", File("s.txt", Cp949(line))), 3);
    EXPECT_EQ(Column("appl_num"), (Strings{"S1", "S2", "S3"}));

    m_job = NewJob();
    // The form is read in its own code page, EUC-JP, and the title is compared in UTF-8, as it is
    // stored.
    const std::string jpo = velt::text::fromUtf8(JpRecord("JP9", "特許の名称"), velt::text::Encoding::EucJp);
    EXPECT_EQ(Import("JPO_TEXT", File("jpo.txt", jpo)), 1);
    EXPECT_EQ(Column("title"), Strings{"特許の名称"});

    // Clears the earlier messages, so that Prompts() below holds only those of the next three
    // imports.
    m_script.clearRecords();
    EXPECT_EQ(Import("OTHER", File("o.txt", Cp949(Record("O1")))), 0) << "no cutting rule";
    EXPECT_EQ(Import("MISSING", File("m.txt", Cp949(Record("M1")))), 0) << "not in the site list";
    EXPECT_EQ(Import("OTHER", (m_folder.ConfigFolder() / "absent.txt").string()), 0) << "cannot be opened";
    // Three imports return 0 but only two messages are left: one of them gives up without telling
    // the user.
    EXPECT_EQ(Prompts(), (Strings{"파일에서 파싱된 데이터가 없습니다.", "파일에서 파싱된 데이터가 없습니다."}));
}

TEST_F(SavedFileTest, BytesOutsideTheCodePageAreReadAsReplacementsAndNamed) {
    // The two bytes are added after the conversion, since Cp949() would not produce them. Each
    // becomes a replacement character of its own, so the title ends in two.
    const std::string text = Cp949("[출원번호]B1[/][명칭]깨진") + "\xFF\xFF" + "[/]\r\n";
    // Unreadable bytes do not cost the record: it is stored, and the message names the file and
    // the code page.
    EXPECT_EQ(Import("신특실", File("broken.txt", text)), 1);
    EXPECT_EQ(Column("title"), Strings{"깨진\xEF\xBF\xBD\xEF\xBF\xBD"});
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_NE(Prompts()[0].find("broken.txt"), std::string::npos);
    EXPECT_NE(Prompts()[0].find("CP949"), std::string::npos);
}

// Records that are no patent: a blank last line is no record at all; a
// record whose application number holds no digit other than 0 is not handed
// to the data manager and is counted as skipped.
TEST_F(SavedFileTest, RecordsWithoutApplicationNumberAreSkippedAndCounted) {
    // "stored" is compared with the return value, "skipped" with the count handed back through the
    // pointer, and "numbers" with the rows in the order they were stored.
    struct Case {
        const char* name;
        std::string site;
        std::string bytes;
        int stored;
        int skipped;
        Strings numbers;
    };
    const std::string sep = "\n======================\n";
    // In the second case the empty number and "000-0000" hold no digit from 1 to 9 and are
    // skipped, while "S0001" has its 1 and is kept. In the first the blank last line counts
    // neither as stored nor as skipped.
    const std::vector<Case> cases = {
        {"신특실 with an empty last line", "신특실",
         Cp949("[출원번호]S1[/][명칭]하나[/]\r\n[출원번호]S2[/][명칭]둘[/]\r\n\r\n"), 2, 0, {"S1", "S2"}},
        {"신특실 with records without number", "신특실",
         Cp949("[출원번호]S1[/][명칭]하나[/]\r\n[출원번호][/][명칭]번호 없음[/]\r\n"
               "[출원번호]000-0000[/][명칭]영[/]\r\n[출원번호]S0001[/][명칭]넷[/]\r\n"),
         2, 2, {"S1", "S0001"}},
        // A KISTI file saved in CP949 instead of UTF-8: its marks are ASCII,
        // its Korean markers are not read, so no record has a number.
        {"KISTI saved in CP949", "KISTI", Cp949("KISTI 검색 결과 DN :  2\n" + sep + Record("KI1") + sep + Record("KI2")),
         0, 2, {}},
        {"WIPS records, one blank", "WIPS_KOR",
         Cp949(Record("K1") + "\r\n\r\n\r\n" + Record("") + "\r\n\r\n\r\n" + Record("K3") + "\r\n\r\n\r\n"), 2, 1,
         {"K1", "K3"}},
    };
    for (const Case& c : cases) {
        // A new job for each case keeps the rows apart, because Column reads only the rows of
        // m_job. The file name can be the same each time, as WriteFile replaces the old content.
        m_job = NewJob();
        int skipped = -1;
        EXPECT_EQ(m_engine.ImportFile(m_job, c.site, File("case.txt", c.bytes), true, &skipped), c.stored) << c.name;
        EXPECT_EQ(skipped, c.skipped) << c.name;
        EXPECT_EQ(Column("appl_num"), c.numbers) << c.name;
    }
}

// ---------------------------------------------------------------- the job

class RecordingProgress : public IImportProgress {
public:
    // Keeps each call as one line such as "2/4 2b.txt", with the current file before the total, so
    // that a test compares the whole course of an import, the analysis included.
    void ShowProgress(int nTotal, int nCurrent, const std::string& strPath) override {
        steps.push_back(std::to_string(nCurrent) + "/" + std::to_string(nTotal) + " " +
                        fs::path(strPath).filename().string());
    }
    void ShowAnalysing() override { steps.push_back("analysing"); }
    // A negative cancelAfter never cancels. Otherwise the answer turns true once more than that
    // many steps are recorded: with 0 it is false before the first ShowProgress and true after it
    // (1 > 0).
    bool IsCancelled() override { return cancelAfter >= 0 && static_cast<int>(steps.size()) > cancelAfter; }
    Strings steps;
    int cancelAfter = -1;
};

TEST_F(SavedFileTest, TheJobAsksOnceAboutFilesOfAnotherFormAndTellsTheMainProgram) {
    const std::string a = File("1a.txt", Cp949("자피원" + Record("A1")));
    const std::string b = File("2b.txt", Cp949(Record("B1")));  // not PELDOM
    const std::string c = File("3c.txt", Cp949("자피원" + Record("C1") + "자피원" + Record("C2")));
    const std::string d = File("4d.txt", Cp949(Record("D1")));  // not PELDOM either
    RecordingProgress progress;
    // Answers for one refused file: OK to the notice, then Yes to the question whether to go on.
    // There are none for a second one, as the job must not ask again.
    m_script.answers({velt::forms::vbOK, velt::forms::vbYes});
    CFileImportJob job(0, m_subjectId, "PELDOM", {a, b, c, d}, "*.*", &progress, m_engine);
    job.Run();
    // The files give 1, 0, 2 and 0 records; the refused ones add nothing, and their -1 must not be
    // taken off the sum.
    EXPECT_EQ(job.m_nPatentCount, 3);
    // Refused files still take their turn in the progress, and the analysis comes once, after the
    // last file.
    EXPECT_EQ(progress.steps, (Strings{"1/4 1a.txt", "2/4 2b.txt", "3/4 3c.txt", "4/4 4d.txt", "analysing"}));
    const Strings prompts = Prompts();
    ASSERT_EQ(prompts.size(), 2u) << "the pair once, nothing for the fourth file";
    EXPECT_NE(prompts[0].find("2b.txt\"는 PELDOM 특허 자료가 아닐 수 있습니다.\n확인하고 다시 선택하십시오."),
              std::string::npos);
    EXPECT_EQ(prompts[1], "계속 하시겠습니까?");
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 3);
    EXPECT_EQ(m_db->scalar("SELECT job_desc FROM ArcJobLog WHERE job_id = ?", {job.m_nImportJobId}).toString(),
              "PELDOM");
    // The message to the main program arrives through the event loop, so it has to be pumped for.
    // The list is then compared whole: one message and no other.
    ASSERT_TRUE(PumpUntil([&] { return m_main.Count() == 1; }));
    EXPECT_EQ(m_main.Messages(), std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_DONE});
}

// An import whose analysis fails (any error of the analysis: here the
// database refuses the job's counts) keeps its records in the database file
// and says so, to the user and to the main program; the next pass of the
// agent stores them with the import's description.
TEST_F(SavedFileTest, AnImportWhoseAnalysisFailsKeepsItsRecordsInTheFileAndSaysSo) {
    // The adapter is global and still knows the failed job. Clearing it in a destructor covers the
    // early return of a failing ASSERT too, so later tests do not meet this job.
    struct Forget {
        ~Forget() { g_dbAdapter.ForgetOpenJobs(); }
    } forget;
    const std::string a = File("1a.txt", Cp949("자피원" + Record("A1") + "자피원" + Record("A2")));
    // Each UPDATE of collected_qty is aborted. Storing the records does not touch that column, so
    // the import itself goes through and only the analysis fails. The text raised is the one the
    // user is told about as lack of disk space.
    m_db->execute(
        "CREATE TRIGGER faulty_job BEFORE UPDATE OF collected_qty ON ArcJobLog "
        "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    RecordingProgress progress;
    CFileImportJob job(0, m_subjectId, "PELDOM", {a}, "*.*", &progress, m_engine);
    job.Run();
    EXPECT_EQ(job.m_nPatentCount, 2);
    // The analysis leaves nothing half done: no patent has reached ApplMain, and both records are
    // still in AgtSearchResult, where the next pass finds them.
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM AgtSearchResult WHERE job_id = ?", {job.m_nImportJobId}), 2);
    EXPECT_EQ(Prompts(), Strings{CPatentDBAdapter::KeptText("디스크 공간이 부족합니다.")})
        << "the one reason that was true";
    ASSERT_TRUE(PumpUntil([&] { return m_main.Count() == 1; }));
    // The main program gets this message instead of WM_VELT_MAIN_JOB_DONE, not in addition to it.
    EXPECT_EQ(m_main.Messages(), std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_KEPT});

    // With the trigger gone the counts can be written. The pass returns the number of jobs it
    // analysed, here 1, and not the number of records.
    m_db->execute("DROP TRIGGER faulty_job");
    EXPECT_EQ(g_dbAdapter.AnalysePendingJobs(), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 2);
    EXPECT_EQ(m_db->scalar("SELECT job_desc FROM ArcJobLog WHERE job_id = ?", {job.m_nImportJobId}).toString(),
              "PELDOM");
    // A job that has been analysed must leave the pending table, or the next pass would take it up
    // again.
    EXPECT_EQ(Count("SELECT count(*) FROM AgtPendingAnalysis"), 0);
    EXPECT_EQ(Prompts().size(), 1u) << "the pass says nothing";
}

// The job's summary names every file with records that were no patent;
// the counts stored and analysed are the patents of the files.
TEST_F(SavedFileTest, TheJobSumsUpTheSkippedRecordsOfEachFile) {
    const std::string a = File("1a.txt", Cp949("[출원번호]S1[/][명칭]하나[/]\r\n[출원번호][/][명칭]없음[/]\r\n"
                                               "[출원번호]S2[/][명칭]둘[/]\r\n\r\n"));
    // "0000000" has only zeros and "-" has no digit at all, so both records are skipped and the
    // file gives no patent.
    const std::string b = File("2b.txt", Cp949("[출원번호]0000000[/][명칭]영[/]\r\n[출원번호]-[/][명칭]줄[/]\r\n"));
    const std::string c = File("3c.txt", Cp949("[출원번호]S3[/][명칭]셋[/]\r\n"));
    RecordingProgress progress;
    CFileImportJob job(0, m_subjectId, "신특실", {a, b, c}, "*.*", &progress, m_engine);
    job.Run();
    EXPECT_EQ(job.m_nPatentCount, 3);
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 3);
    // The skipped records are in neither count: 2 + 0 + 1 patents are analysed, and the same 3
    // stands in the job's log.
    EXPECT_EQ(Count("SELECT collected_qty FROM ArcJobLog WHERE job_id = ?", {job.m_nImportJobId}), 3);
    // The first message comes while the second file is read, as nothing of it could be stored. The
    // summary follows at the end and leaves out the third file, which had nothing skipped.
    EXPECT_EQ(Prompts(), (Strings{"파일에서 파싱된 데이터가 없습니다.",
                                  "출원번호가 없어 특허로 볼 수 없는 레코드는 가져오지 않았습니다.\n" + a +
                                      " : 1건 건너뜀\n" + b + " : 2건 건너뜀"}));

    // Beyond fifteen files the rest is one line.
    std::vector<std::pair<std::string, int>> many;
    // The "%d" in each name must come out unchanged, which it would not if a name were used as a
    // format string. The i-th file has i skipped records, so each line can be told by its number.
    for (int i = 1; i <= 17; ++i) many.emplace_back("f" + std::to_string(i) + "%d.txt", i);
    const std::string summary = CFileImportJob::SkippedSummary(many);
    // Of 17 files the first 15 are named, and the last line counts the remaining 17 - 15 = 2.
    EXPECT_NE(summary.find("\nf15%d.txt : 15건 건너뜀\n그 밖의 파일 2개"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("f16"), std::string::npos);
}

// A file passed over shows no box: a garbage file chosen as WIPS gets the
// question about a file of another kind only (not the one about its bytes
// as well), and after "예" a later such file shows nothing at all.
TEST_F(SavedFileTest, AFilePassedOverShowsNoBox) {
    const std::string garbage = File("1garbage.txt", std::string("\x89PNG\r\n\x1A\n\xFF\xFE\xFD garbage"));
    const std::string wips =
        File("2wips.txt", Cp949("DB종류                   :KR\r\n" + Record("K1") + "\r\n\r\n\r\n"));
    const std::string more = File("3garbage.txt", std::string("\xFF\xFF\xFF\xFF\xFF\xFF"));
    // The first file uses up both answers; the third, refused as well, must not ask for another.
    m_script.answers({velt::forms::vbOK, velt::forms::vbYes});
    // The progress may be null; the job then runs without reporting any.
    CFileImportJob job(0, m_subjectId, "WIPS", {garbage, wips, more}, "*.*", nullptr, m_engine);
    job.Run();
    EXPECT_EQ(job.m_nPatentCount, 1);
    const Strings prompts = Prompts();
    ASSERT_EQ(prompts.size(), 2u) << (prompts.empty() ? "" : prompts[0]);
    EXPECT_EQ(prompts[0], "파일 \"" + garbage + "\"는 WIPS 특허 자료가 아닐 수 있습니다.\n확인하고 다시 선택하십시오.");
    EXPECT_EQ(prompts[1], "계속 하시겠습니까?");

    // A file that is imported still names its bytes that are no character.
    m_script.clearRecords();
    // The byte is added after the conversion and stands within the record, before the line breaks
    // that end it. The kind line makes the file acceptable, so this time the message is about its
    // bytes.
    const std::string broken =
        File("4broken.txt", Cp949("DB종류                   :KR\r\n" + Record("K2")) + "\xFF\r\n\r\n\r\n");
    CFileImportJob second(0, m_subjectId, "WIPS", {broken}, "*.*", nullptr, m_engine);
    second.Run();
    EXPECT_EQ(second.m_nPatentCount, 1);
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_NE(Prompts()[0].find("4broken.txt"), std::string::npos);
}

TEST_F(SavedFileTest, NoEndsTheLoopAndAnEmptyChoiceStillAnalysesAndTells) {
    const std::string a = File("1a.txt", Cp949("자피원" + Record("A1")));
    const std::string b = File("2b.txt", Cp949(Record("B1")));
    const std::string c = File("3c.txt", Cp949("자피원" + Record("C1")));
    // OK to the notice, then No to the question whether to go on.
    m_script.answers({velt::forms::vbOK, velt::forms::vbNo});
    RecordingProgress progress;
    CFileImportJob job(0, m_subjectId, "PELDOM", {a, b, c}, "*.*", &progress, m_engine);
    job.Run();
    EXPECT_EQ(job.m_nPatentCount, 1);
    // The third file is never begun after the No, but the record of the first is kept and still
    // analysed.
    EXPECT_EQ(progress.steps, (Strings{"1/3 1a.txt", "2/3 2b.txt", "analysing"}));

    // The chosen path does not exist, so the list of files is empty. The progress object is used
    // again, which is harmless because its steps have been compared already.
    CFileImportJob empty(0, m_subjectId, "PELDOM", {(m_folder.ConfigFolder() / "nothing").string()}, "*.*",
                         &progress, m_engine);
    empty.Run();
    EXPECT_EQ(empty.m_nPatentCount, 0);
    // Two jobs have run and each has sent its message, the empty one included, so the main program
    // is not left waiting.
    ASSERT_TRUE(PumpUntil([&] { return m_main.Count() == 2; }));

    // The user's cancel ends the import after the file at hand.
    RecordingProgress cancelling;
    cancelling.cancelAfter = 0;  // cancelled while the first file is read
    CFileImportJob stopped(0, m_subjectId, "PELDOM", {a, c}, "*.*", &cancelling, m_engine);
    stopped.Run();
    EXPECT_EQ(cancelling.steps, (Strings{"1/2 1a.txt", "analysing"}));
    // The cancel is seen after the first file has been read, so its record counts, and the second
    // file is not begun.
    EXPECT_EQ(stopped.m_nPatentCount, 1);
}

TEST_F(SavedFileTest, TheManagerRunsTheImportOffTheUserInterfaceThread) {
    const std::string folder = (m_folder.ConfigFolder() / "saved").string();
    File("x.txt", Cp949("자피원" + Record("X1")));
    File("sub/y.txt", Cp949("자피원" + Record("Y1")));
    File("z.htm", Cp949("자피원" + Record("Z1")));
    RecordingProgress progress;
    // The folder holds three files, and "*.txt" leaves out "z.htm" but takes the one in "sub". The
    // result is the id of the job.
    const std::int32_t job = CJobMangerWnd::AddFileImportJob(0, m_subjectId, "PELDOM", {folder}, "*.txt", &progress);
    EXPECT_GT(job, 0);
    // Two files and the analysis make three steps. They are read straight after the call and
    // without a lock, which is sound only because the call returns when the import is over.
    EXPECT_EQ(progress.steps.size(), 3u);
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 2);
}

}  // namespace velt::agent::test
