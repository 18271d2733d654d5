// The merge of one subject of another database file, V20 layout against V21.
//
// A V20 source holds 60,000 patents in three subjects of 20,000 (SubjectAppl,
// ApplInfo with an abstract of about 1 KB, two assignees, two inventors, two
// IPC codes, a family, a citation and a priority each); a V21 source holds
// the chosen subject's 20,000 patents as ApplMain rows with the same values.
// The analysis database has a subject that holds 2,000 of those numbers.
//
// Timed on a fresh copy of the analysis database each: the preview (the
// information dialog's counting) and what OK does (the reader of the layout,
// then staging and merging in one unit of writes), for the V20 source and,
// as the baseline, for the V21 source. Prints the times, their ratio (goal:
// at most 4) and the peak memory of the process.
//
// Usage: bench_file_merge [folder]   (default: a fresh folder under /tmp,
// removed afterwards).

#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/merge/StagedBatchMerge.h"
#include "datamgr/exchange/SourceReaders.h"
#include "datamgr/exchange/frmMergeInfoFile.h"
#include "platform/db/Compaction.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/forms/Constants.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using velt::db::Connection;
using velt::db::Variant;

namespace {

// The numbers of a subject and the held numbers depend on these values together. The target gets
// every tenth number of the chosen subject, so kHeldByTarget * 10 must not exceed kPerSubject
// (here 2,000 * 10 = 20,000), or some held numbers would lie outside the source subject.
constexpr int kSubjects = 3;
constexpr int kPerSubject = 20000;
constexpr int kHeldByTarget = 2000;
// Generators turn this id back into a zero-based subject index with kChosen - 2, here 1. Both
// sources store the chosen subject under this same id, so runMerge can use it for either layout.
constexpr std::int32_t kChosen = 3;  // subject ids 2..4 in the V20 source; the second is chosen

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Reads one "Key:  value kB" line of the process status. The rfind from position 0 is a prefix
// test, and atol skips the blanks and stops at the unit. Returns -1 if the key is absent, which
// the division by 1024 in main turns into 0 MB.
long statusKilobytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    return -1;
}

// Gives each subject its own block of kPerSubject numbers, so no number is in two subjects. Index
// 1 runs from KR10-2020000 to KR10-2039999. V20, V21 and the target's held rows all call this, and
// that is what makes their numbers match.
std::string number(int subjectIndex, int i) {
    return "KR10-" + std::to_string(2000000 + subjectIndex * kPerSubject + i);
}

// The limit counts bytes, not characters. Whole phrases are appended, so the text ends a little
// past 1000 bytes and no multi-byte character is cut in half.
std::string abstractOf(int n) {
    std::string text;
    while (text.size() < 1000) text += "반도체 기판 위에 형성된 산화막 layer " + std::to_string(n) + " ";
    return text;
}

// Builds the V20 tables by hand. The patent tables carry no subject id: SubjectAppl links a number
// to its subject, and the detail tables hang on appl_num with one row per value. makeV21 stores
// the same values joined in a single row.
void makeV20(const fs::path& file) {
    Connection conn(file);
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
        "INSERT INTO ArcSubjectTree VALUES (1, 'root', 0, NULL, NULL);");
    // One transaction spans all the inserts below: 11 rows a patent, so 660,000 for the 60,000
    // patents. Leaving the function by an exception skips the commit.
    velt::db::Transaction tx(conn);
    for (int s = 0; s < kSubjects; ++s) {
        // Ids start at 2 because the root row above has id 1. Total and filtered counts are equal
        // since all patents are inserted with filter_flag 1.
        conn.execute("INSERT INTO ArcSubjectTree VALUES (?, ?, 1, ?, ?)",
                     {s + 2, "주제 " + std::to_string(s), kPerSubject, kPerSubject});
        for (int i = 0; i < kPerSubject; ++i) {
            const std::string n = number(s, i);
            conn.execute("INSERT INTO SubjectAppl VALUES (?, ?, 1, 'V1', 'I1', NULL, NULL, NULL, NULL)", {s + 2, n});
            conn.execute(
                "INSERT INTO ApplInfo (appl_num, appl_country, appl_date, patent_class, title, public_num, abstract)"
                " VALUES (?, 'KR', '2001-02-03', '11', ?, ?, ?)",
                {n, "제목 " + n, "KR10-P" + n, abstractOf(i)});
            // The order of these pairs matters for a like-for-like comparison: makeV21 writes the
            // same values in the same order, separated by "|".
            for (const char* a : {"삼성전자", "LG화학"})
                conn.execute("INSERT INTO ApplAssignee VALUES (?, ?, 'KR')", {n, std::string(a)});
            for (const char* a : {"홍길동", "KIM"})
                conn.execute("INSERT INTO ApplInventor VALUES (?, ?, 'KR')", {n, std::string(a)});
            for (const char* a : {"H01L-021/00", "G11C-011/40"})
                conn.execute("INSERT INTO ApplIpc VALUES (?, ?)", {n, std::string(a)});
            conn.execute("INSERT INTO ApplFamily VALUES (?, ?)", {n, "US" + n});
            conn.execute("INSERT INTO ApplCitation VALUES (?, ?)", {n, "JP" + n});
            conn.execute("INSERT INTO ApplPriority VALUES (?, ?, '2000-01-01')", {n, "JP-P" + n});
        }
    }
    tx.commit();
}

// Writes the chosen subject alone, with the numbers and texts that makeV20 gives to index 1. A
// value changed in one generator has to be changed in the other too, or the two timings no longer
// compare the same data.
void makeV21(const fs::path& file) {
    velt::mgr::CreateAnalysisDatabase(file);
    Connection conn(file);
    velt::db::Transaction tx(conn);
    conn.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status, reg_date, cnt_total, "
                 "cnt_filtered) VALUES (?, '주제 1', 1, 2, Now(), ?, ?)",
                 {kChosen, kPerSubject, kPerSubject});
    for (int i = 0; i < kPerSubject; ++i) {
        const std::string n = number(kChosen - 2, i);
        // Multiple values share a column, separated by "|", and the country lists run parallel to
        // the name lists: the second entry of assignees_country belongs to the second assignee.
        conn.execute(
            "INSERT INTO ApplMain (root_id, subject_id, appl_num, appl_country, appl_date, patent_class, title, "
            "public_num, abstract, assignees, assignees_country, inventors, inventors_country, ipc, families, "
            "citations, priority_nums, priority_dates, code_value, code_importance, filter_flag) VALUES (?, ?, ?, "
            "'KR', '2001-02-03', '11', ?, ?, ?, '삼성전자|LG화학', 'KR|KR', '홍길동|KIM', 'KR|KR', "
            "'H01L-021/00|G11C-011/40', ?, ?, ?, '2000-01-01', 'V1', 'I1', 1)",
            {kChosen, kChosen, n, "제목 " + n, "KR10-P" + n, abstractOf(i), "US" + n, "JP" + n, "JP-P" + n});
    }
    tx.commit();
}

// A time of -1 means that the phase was not reached or not finished. main relies on this to leave
// out the ratios after a failure.
struct Timing {
    double preview = -1;
    double ok = -1;
    std::string error;
};

// Runs one preview and one merge. The merge is committed into analysisCopy, so a second run needs
// a new copy. The reset on entry drops module state left by the run before, including one that
// returned early, and the data source is registered before the database is asked for.
Timing runMerge(const fs::path& analysisCopy, const fs::path& source, std::int32_t target, bool v20) {
    Timing t;
    velt::mgr::resetModuleState();
    velt::db::registerDataSource(velt::mgr::kDataSourceName, analysisCopy.string());
    velt::mgr::EnsureDatabase();
    // A returned value is the reason for a failure; an empty result means the source is open.
    // Opening happens before the clock starts and counts in neither time.
    if (const auto reason = velt::mgr::OpenDatabaseFile(source.string())) {
        t.error = *reason;
        return t;
    }
    auto start = std::chrono::steady_clock::now();
    {
        velt::mgr::exchange::frmMergeInfoFile info;
        // Mind the names: lngSubjectId takes the subject of the analysis database, which is the
        // local target, while lngSubjectIdTarget takes the subject of the source file.
        info.lngSubjectId = target;
        info.strSubjectName = "대상";
        info.lngSubjectIdTarget = kChosen;
        info.strSubjectNameTarget = "주제 1";
        // Modeless, so that Show returns and the run goes on without anyone closing the dialog.
        info.Show(velt::forms::vbModeless);
        // A caption still equal to the control's own name shows that no count was written to it.
        // The error is noted, but the merge below is still run and timed.
        if (info.lblAfter->Caption() == "lblAfter") t.error = "the preview failed";
        info.Unload();
    }
    // Read after the block has closed, so the preview time includes building, unloading and
    // destroying the dialog.
    t.preview = seconds(std::chrono::steady_clock::now() - start);

    start = std::chrono::steady_clock::now();
    velt::mgr::exchange::SourceBatch batch;
    velt::mgr::exchange::ReadOutcome read;
    // V20 takes two steps, and the second runs only if the first succeeded, so read keeps the
    // first error. Both branches fill the same kind of batch, which lets the code after them serve
    // either layout.
    if (v20) {
        read = velt::mgr::exchange::BuildAllSubjectAppl("All", kChosen);
        if (read) read = velt::mgr::exchange::CopyAllSubjectApplToTemp(batch);
    } else {
        read = velt::mgr::exchange::CopySourceSubjectToTemp("All", kChosen, batch);
    }
    if (!read) {
        t.error = read.error;
        return t;
    }
    {
        // Staging and merging share this scope, and staging comes first because the merge works on
        // the staged rows. A failed merge returns before commit() and leaves t.ok at -1.
        velt::mgr::WorkScope tx(velt::mgr::intake::connection());
        velt::mgr::exchange::StageSourceBatch(target, batch);
        const auto merged = velt::mgr::MergeTempIntoSubject("OUTER", target, kChosen, "Merge", source.string());
        if (!merged) {
            t.error = merged.error;
            return t;
        }
        tx.commit();
    }
    t.ok = seconds(std::chrono::steady_clock::now() - start);
    // The count comes after the clock is read and is not part of the OK time.
    const Variant held = velt::mgr::intake::scalar("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {target});
    std::printf("  the subject holds %s patents after the merge\n", held.toString().c_str());
    velt::mgr::resetModuleState();
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fs::path folder;
    bool removeFolder = false;
    if (argc > 1) {
        folder = argv[1];
        fs::create_directories(folder);
    } else {
        std::string pattern = (fs::temp_directory_path() / "velt-bench-merge-XXXXXX").string();
        // mkdtemp replaces the X characters inside the string's own buffer, so pattern holds the
        // real folder name afterwards.
        if (!mkdtemp(pattern.data())) return 2;
        folder = pattern;
        removeFolder = true;
    }
    fs::create_directories(folder / "home");
    fs::create_directories(folder / "run");
    fs::permissions(folder / "run", fs::perms::owner_all, fs::perm_options::replace);
    // Set before the first velt call below, overriding values from the caller's environment, so
    // the run works inside its own folder.
    setenv("VELT_HOME", (folder / "home").c_str(), 1);
    setenv("VELT_RUNTIME_DIR", (folder / "run").c_str(), 1);

    const fs::path analysis = folder / "velt21.db";
    const fs::path v20 = folder / "v20.db";
    const fs::path v21 = folder / "v21.db";
    // Clears the databases of an earlier run in a folder named by the caller. Removing a file that
    // does not exist is no error.
    for (const fs::path& f : {analysis, v20, v21, folder / "a20.db", folder / "a21.db"}) fs::remove(f);

    std::printf("generating the sources (%d patents in V20, %d in V21) ...\n", kSubjects * kPerSubject, kPerSubject);
    std::fflush(stdout);
    const auto genStart = std::chrono::steady_clock::now();
    velt::mgr::CreateAnalysisDatabase(analysis);
    std::int32_t target = 0;
    {
        Connection conn(analysis);
        conn.execute("INSERT INTO ArcSubjectTree (subject_name, parent, status, reg_date) VALUES ('대상', 1, 2, Now())");
        // Must be read before the ApplMain inserts, which would change the last insert id of this
        // connection.
        target = static_cast<std::int32_t>(conn.lastInsertId());
        velt::db::Transaction tx(conn);
        // Steps of ten spread the overlap over the whole subject: KR10-2020000, KR10-2020010 and
        // so on up to KR10-2039990.
        for (int i = 0; i < kHeldByTarget; ++i)
            conn.execute("INSERT INTO ApplMain (root_id, subject_id, appl_num, title, filter_flag) VALUES (?, ?, ?, "
                         "'저장된 제목', 1)",
                         {target, target, number(kChosen - 2, i * 10)});
        tx.commit();
    }
    makeV20(v20);
    makeV21(v21);
    // Copied after the target rows are committed and their connection is closed. Both copies
    // therefore hold the same target id and the same 2,000 patents.
    velt::db::copyDatabaseTo(analysis, folder / "a20.db");
    velt::db::copyDatabaseTo(analysis, folder / "a21.db");
    std::printf("generated in %.1f s: V20 %.0f MB, V21 %.0f MB\n", seconds(std::chrono::steady_clock::now() - genStart),
                double(fs::file_size(v20)) / 1e6, double(fs::file_size(v21)) / 1e6);
    std::fflush(stdout);

    const Timing a = runMerge(folder / "a20.db", v20, target, true);
    std::printf("V20: preview %.2f s, OK %.2f s %s\n", a.preview, a.ok, a.error.c_str());
    const Timing b = runMerge(folder / "a21.db", v21, target, false);
    std::printf("V21 (baseline): preview %.2f s, OK %.2f s %s\n", b.preview, b.ok, b.error.c_str());
    // The last figure is the ratio of the sums, not the mean of the two ratios. With 1 s and 6 s
    // against 1 s and 2 s it is 7 / 3, or 2.33.
    if (a.ok > 0 && b.ok > 0)
        std::printf("V20 against V21: preview ratio %.2f, OK ratio %.2f, both %.2f (goal: at most 4)\n",
                    a.preview / b.preview, a.ok / b.ok, (a.preview + a.ok) / (b.preview + b.ok));
    // VmHWM is the high-water mark of resident memory, so this one figure covers both runs
    // together.
    std::printf("peak memory (resident, whole process, generation included): %ld MB\n",
                statusKilobytes("VmHWM") / 1024);
    if (removeFolder) fs::remove_all(folder);
    return 0;
}
