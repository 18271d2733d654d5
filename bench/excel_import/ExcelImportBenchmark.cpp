// Import of a workbook in the exchange layout against a baseline.
//
// A generated subject tree of three levels (a top-level subject, 5 children,
// 4 grandchildren each) holds 50,000 patents: each one a row of a
// grandchild, of its parent and of the top-level subject (150,000 rows). A
// workbook of 20,000 patents in the exchange layout (abstract about 1 KB,
// claims about 5 KB; 500 numbers the target grandchild holds, 1,500 that
// other grandchildren hold, the rest new) is written as a spreadsheet
// program saves it (strings in the shared table).
//
// Timed: what the import dialog's OK does after the policy is stored, the
// workbook read and staged (ImportExcelSheet) and merged
// (MergeTempIntoSubject) in one unit of writes. Baseline, in the same run
// and on a copy of the same starting database: what an analyst could write
// without the project's merge, with the same rows made in memory
// beforehand: one transaction that inserts them with bound parameters into
// a table of their own and then, in plain statements, replaces every copy
// of those numbers in the top-level subject's tree by the incoming record
// (the database's policy "NEW") and gives the target and its ancestors each
// a copy. Each phase runs in a new process of its own on a fresh copy of
// the starting database, so its time and peak memory are its own; then the
// patents of the two databases are compared, subject by subject.
//
// The pair runs `runs` times, each from fresh copies, and the figures are
// printed as min/median/max, the import's and the baseline's split into
// their calls and steps; then one more import with its statements traced
// (SQLite's statement trace) shows where each call's time goes.
//
// Usage: bench_excel_import [folder] [runs]   folder for the files
// (default: a fresh folder under /tmp, removed afterwards); runs 3 by
// default.

#include "bench/support/BenchSupport.h"
#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/merge/StagedBatchMerge.h"
#include "datamgr/core/merge/StagingColumns.h"
#include "datamgr/exchange/ExcelHandler.h"
#include "datamgr/exchange/ExchangeSheet.h"
#include "platform/db/Compaction.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/xlsx/WorkbookWriter.h"

#include <minizip/unzip.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using velt::db::Connection;
using velt::db::Params;
using velt::db::Variant;

namespace {

constexpr int kChildren = 5;
constexpr int kGrandchildrenEach = 4;
constexpr int kTreePatents = 50000;
constexpr int kSheetRows = 20000;
constexpr int kHeldByTarget = 500;
constexpr int kHeldElsewhere = 1500;

struct Tree {
    std::int32_t top = 0;
    std::vector<std::int32_t> leaves;
    std::vector<std::int32_t> parentOfLeaf;
};

class TextMaker {
public:
    explicit TextMaker(unsigned seed) : m_rng(seed) {}
    std::string words(std::size_t bytes) {
        static const char* kWords[] = {"반도체",    "layer",   "기판",     "electrode", "전지", "cell", "방법",
                                       "apparatus", "wherein", "포함하는", "oxide",     "film", "신호", "circuit",
                                       "메모리",    "device",  "제어",     "unit",      "the",  "a"};
        std::string out;
        out.reserve(bytes + 16);
        while (out.size() < bytes) {
            out += kWords[m_rng() % 20];
            out += ' ';
        }
        out.pop_back();
        return out;
    }

private:
    std::mt19937 m_rng;
};

std::string number(int i) {
    return "KR10" + std::to_string(2000000 + i);
}

std::string date(int year, int i) {
    return std::to_string(year) + "-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 9);
}

// One patent as the exchange sheet holds it: column -> text.
std::map<std::string, std::string> patent(int i, TextMaker& t) {
    const int year = 1990 + i % 15;
    std::map<std::string, std::string> p;
    p["appl_num"] = number(i);
    p["appl_date"] = date(year, i);
    p["reg_num"] = i % 3 == 0 ? "KR10" + std::to_string(5000000 + i) : "";
    p["reg_date"] = i % 3 == 0 ? date(year + 3, i) : "";
    p["patent_class"] = i % 3 == 0 ? "등록특허" : "공개특허";
    p["public_num"] = "KR10" + std::to_string(3000000 + i);
    p["public_date"] = date(year + 1, i);
    p["anno_num"] = i % 4 == 0 ? "KR10" + std::to_string(4000000 + i) : "";
    p["anno_date"] = i % 4 == 0 ? date(year + 2, i) : "";
    p["priority_nums"] = "JP" + std::to_string(100000 + i) + "|US" + std::to_string(200000 + i);
    p["priority_dates"] = date(year - 1, i) + "|" + date(year - 1, i + 1);
    p["assignees"] = "삼성전자 주식회사|Example Research Institute";
    p["assignees_country"] = "KR|KR";
    p["inventors"] = "김철수|이영희|박민준|최지원|정현우";
    p["ipc"] = "H01L-021/316|H01L-029/078|G11C-011/034";
    p["uscodes"] = "438/151|257/E21";
    p["title"] = t.words(80);
    p["abstract"] = t.words(1000);
    p["claim_scope"] = t.words(5000);
    p["keyword"] = "메모리|셀";
    p["review_comment"] = i % 5 == 0 ? "검토 완료" : "";
    p["citations"] = "US5123456|JP2001-123456|KR1999-0012345";
    p["families"] = "US" + std::to_string(6000000 + i) + "|JP" + std::to_string(7000000 + i);
    p["code_importance"] = "A";
    p["code_tech"] = "T" + std::to_string(i % 9);
    p["code_value"] = "V1";
    p["drawing_file"] = "";
    return p;
}

void generateTree(const fs::path& file, Tree& tree) {
    Connection db(file);
    velt::db::Transaction tx(db);
    auto subject = [&](const std::string& name, std::int32_t parent) {
        db.execute("INSERT INTO ArcSubjectTree(subject_name,parent,status,reg_date) VALUES(?,?,2,Now())",
                   {name, parent});
        return static_cast<std::int32_t>(db.lastInsertId());
    };
    tree.top = subject("Top", 1);
    for (int c = 0; c < kChildren; ++c) {
        const std::int32_t child = subject("Child " + std::to_string(c), tree.top);
        for (int g = 0; g < kGrandchildrenEach; ++g) {
            tree.leaves.push_back(subject("Leaf " + std::to_string(c) + "." + std::to_string(g), child));
            tree.parentOfLeaf.push_back(child);
        }
    }
    std::string columns = "root_id,subject_id,filter_flag";
    std::string marks = "?,?,1";
    for (const auto& c : velt::mgr::exchange::kExchangeColumns) {
        columns += std::string(",") + c.column;
        marks += ",?";
    }
    const std::string insert = "INSERT INTO ApplMain(" + columns + ") VALUES(" + marks + ")";
    TextMaker text(7);
    for (int i = 0; i < kTreePatents; ++i) {
        auto p = patent(i, text);
        p["patent_class"] = i % 3 == 0 ? "21" : "11";
        const std::size_t leaf = static_cast<std::size_t>(i) % tree.leaves.size();
        for (std::int32_t holder : {tree.top, tree.parentOfLeaf[leaf], tree.leaves[leaf]}) {
            Params values = {tree.top, holder};
            for (const auto& c : velt::mgr::exchange::kExchangeColumns) {
                const std::string& v = p[c.column];
                values.push_back(v.empty() ? Variant::null() : Variant(v));
            }
            db.execute(insert, values);
        }
    }
    tx.commit();
}

// The numbers of the sheet: some the target holds, some other grandchildren
// hold, the rest new.
std::vector<int> sheetPatents(std::size_t targetLeaf) {
    const std::size_t leaves = kChildren * kGrandchildrenEach;
    std::vector<int> ids;
    int held = 0, elsewhere = 0;
    for (int i = 0; i < kTreePatents && (held < kHeldByTarget || elsewhere < kHeldElsewhere); ++i) {
        const bool ofTarget = static_cast<std::size_t>(i) % leaves == targetLeaf;
        if (ofTarget && held < kHeldByTarget) {
            ids.push_back(i);
            ++held;
        } else if (!ofTarget && elsewhere < kHeldElsewhere) {
            ids.push_back(i);
            ++elsewhere;
        }
    }
    for (int i = 0; ids.size() < static_cast<std::size_t>(kSheetRows); ++i) ids.push_back(500000 + i);
    return ids;
}

void writeWorkbook(const fs::path& path, const std::vector<int>& ids) {
    using namespace velt::mgr::exchange;
    velt::xlsx::WorkbookWriter writer(path.string());
    const auto sheet = writer.addSheet(kExchangeSheetName);
    writer.writeString(sheet, 0, 0, kRowNumberCaption);
    for (std::size_t c = 0; c < kExchangeColumns.size(); ++c)
        writer.writeString(sheet, 0, int(c) + 1, velt::mgr::LoadResString(kExchangeColumns[c].captionId));
    TextMaker text(11);
    int row = 0;
    for (int id : ids) {
        auto p = patent(id, text);
        ++row;
        writer.writeString(sheet, row, 0, std::to_string(row));
        for (std::size_t c = 0; c < kExchangeColumns.size(); ++c) {
            const std::string& v = p[kExchangeColumns[c].column];
            if (!v.empty()) writer.writeString(sheet, row, int(c) + 1, v);
        }
    }
    if (!writer.close()) {
        std::fprintf(stderr, "cannot write the workbook: %s\n", writer.lastError().c_str());
        std::exit(2);
    }
}

// The bytes of every part of the zip, uncompressed.
double uncompressedBytes(const fs::path& path) {
    unzFile zip = unzOpen(path.c_str());
    double total = 0;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        unz_file_info info;
        unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
        total += static_cast<double>(info.uncompressed_size);
    }
    unzClose(zip);
    return total;
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

long statusKilobytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    return -1;
}

std::string memoryFigures(long startKb) {
    return " start_kb=" + std::to_string(startKb) + " peak_kb=" + std::to_string(statusKilobytes("VmHWM"));
}

// Runs a phase in a new process of this program (its memory its own, not
// a copy of the generator's); its figures come back on its output.
std::string runPhase(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(2);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        std::vector<char*> argv;
        static char self[] = "/proc/self/exe";
        argv.push_back(self);
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(self, argv.data());
        _exit(3);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

double field(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key + "=");
    return at == std::string::npos ? -1 : std::atof(line.c_str() + at + key.size() + 1);
}

std::string counts(std::int32_t subject) {
    Variant collected = velt::mgr::intake::scalar(
        "SELECT collected_qty || ' inserted=' || inserted_qty || ' dup_prev=' || dup_qty_prev FROM ArcJobLog "
        "WHERE subject_id = ? AND job_type = 'Merge'",
        {subject});
    return "collected=" + collected.toString() + " patents=" +
           velt::mgr::intake::scalar("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {subject}).toString();
}

// The import as the dialog's OK runs it, its calls timed one after the
// other: the workbook read and staged (ImportExcelSheet), the merge
// (MergeTempIntoSubject), the commit of the unit. With `traced`, each
// call's statements are printed after the figures (StatementTimeline):
// the largest groups and the time outside any statement.
std::string importPhase(const fs::path& workbook, std::int32_t subject, bool traced) {
    velt::mgr::resetModuleState();
    velt::mgr::EnsureDatabase();
    const long startKb = statusKilobytes("VmRSS");
    std::unique_ptr<velt::bench::StatementTimeline> timeline;
    if (traced) timeline = std::make_unique<velt::bench::StatementTimeline>(velt::mgr::intake::connection());
    const double t0 = timeline ? timeline->elapsed() : 0;
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point sheet, merge;
    double t1 = 0, t2 = 0;
    {
        velt::mgr::WorkScope tx(velt::mgr::intake::connection());
        const auto staged = velt::mgr::exchange::ImportExcelSheet(subject, workbook.string());
        if (staged.result <= 0) return "FAILED import: " + staged.detail;
        sheet = std::chrono::steady_clock::now();
        if (timeline) t1 = timeline->elapsed();
        const auto merged = velt::mgr::MergeTempIntoSubject("EXCEL", subject, -1, "Merge", workbook.string());
        if (!merged) return "FAILED merge: " + merged.error;
        merge = std::chrono::steady_clock::now();
        if (timeline) t2 = timeline->elapsed();
        tx.commit();
    }
    const auto done = std::chrono::steady_clock::now();
    if (timeline) timeline->stop();
    std::string out = "import_s=" + std::to_string(seconds(done - start)) +
                      " sheet_s=" + std::to_string(seconds(sheet - start)) +
                      " merge_s=" + std::to_string(seconds(merge - sheet)) +
                      " commit_s=" + std::to_string(seconds(done - merge)) + " " + counts(subject) +
                      memoryFigures(startKb);
    velt::mgr::resetModuleState();
    if (timeline) {
        std::printf("%s\n", out.c_str());
        std::printf("  the workbook read and staged (ImportExcelSheet), %.3f s:\n", t1 - t0);
        velt::bench::printStatementGroups(*timeline, "    ", 6, t0, t1);
        std::printf("  the merge (MergeTempIntoSubject), %.3f s:\n", t2 - t1);
        velt::bench::printStatementGroups(*timeline, "    ", 8, t1, t2);
        std::printf("  the commit, %.3f s\n", seconds(done - merge));
        std::fflush(stdout);
        return {};
    }
    return out;
}

// The staged rows the reader makes of the sheet, made directly.
std::vector<Params> stagedRows(const std::vector<int>& ids, std::int32_t root, std::int32_t subject) {
    using velt::mgr::stagingColumnIndex;
    TextMaker text(11);
    std::vector<Params> rows;
    rows.reserve(ids.size());
    for (int id : ids) {
        auto p = patent(id, text);
        p["patent_class"] = id % 3 == 0 ? "21" : "11";
        Params row(velt::mgr::kStagingColumnCount, Variant::null());
        row[stagingColumnIndex("root_id")] = root;
        row[stagingColumnIndex("subject_id")] = subject;
        for (const auto& [column, v] : p)
            if (!v.empty()) row[stagingColumnIndex(column)] = Variant(v);
        for (const auto& [num, country] : {std::pair{"appl_num", "appl_country"},
                                           {"public_num", "public_country"},
                                           {"anno_num", "anno_country"},
                                           {"reg_num", "reg_country"}})
            if (!p[num].empty()) row[stagingColumnIndex(country)] = Variant(p[num].substr(0, 2));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string baselinePhase(std::int32_t root, std::int32_t subject) {
    const std::vector<Params> rows = stagedRows(sheetPatents(0), root, subject);
    Connection db(velt::db::dataSourcePath(velt::mgr::kDataSourceName));
    std::string columns;
    std::string marks;
    std::string incoming;
    for (const char* c : velt::mgr::kStagingColumns) {
        columns += std::string(columns.empty() ? "" : ",") + c;
        marks += marks.empty() ? "?" : ",?";
        if (std::string(c) != "root_id" && std::string(c) != "subject_id")
            incoming += std::string(",s.") + c;
    }
    const long startKb = statusKilobytes("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point staged, merged;
    {
        velt::db::Transaction tx(db);
        db.execute("CREATE TEMP TABLE Incoming AS SELECT " + columns + " FROM ApplMain WHERE 0");
        const std::string insert = "INSERT INTO temp.Incoming (" + columns + ") VALUES (" + marks + ")";
        for (const Params& row : rows) db.execute(insert, row);
        staged = std::chrono::steady_clock::now();
        // Every subject of the tree that holds one of the numbers keeps a
        // copy; the target and its ancestors get one.
        db.execute(
            "CREATE TEMP TABLE Holders AS WITH RECURSIVE up(id) AS (SELECT ? UNION SELECT t.parent FROM "
            "ArcSubjectTree t, up WHERE t.subject_id = up.id AND t.parent > 1) "
            "SELECT DISTINCT m.subject_id, m.appl_num FROM ApplMain m WHERE m.root_id = ? AND m.appl_num IN "
            "(SELECT appl_num FROM temp.Incoming) UNION SELECT up.id, i.appl_num FROM up, temp.Incoming i",
            {subject, root});
        db.execute("DELETE FROM ApplMain WHERE root_id = ? AND appl_num IN (SELECT appl_num FROM temp.Incoming)",
                   {root});
        db.execute("INSERT INTO ApplMain (" + columns + ",filter_flag) SELECT ?, h.subject_id" + incoming +
                       ", 1 FROM temp.Holders h, temp.Incoming s WHERE s.appl_num = h.appl_num",
                   {root});
        merged = std::chrono::steady_clock::now();
        tx.commit();
    }
    const auto done = std::chrono::steady_clock::now();
    return "baseline_s=" + std::to_string(seconds(done - start)) +
           " staged_s=" + std::to_string(seconds(staged - start)) +
           " replaced_s=" + std::to_string(seconds(merged - staged)) +
           " commit_s=" + std::to_string(seconds(done - merged)) + " patents=" +
           db.scalar("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {subject}).toString() +
           memoryFigures(startKb);
}

// The rows of ApplMain (subject, number and the incoming columns) that one
// database has and the other has not.
long long differingPatents(const fs::path& a, const fs::path& b) {
    Connection db(a);
    db.execute("ATTACH DATABASE ? AS other", {b.string()});
    std::string columns = "subject_id";
    for (const char* c : velt::mgr::kStagingColumns)
        if (std::string(c) != "root_id" && std::string(c) != "subject_id") columns += std::string(",") + c;
    const long long n = db.scalar("SELECT count(*) FROM (SELECT " + columns + " FROM main.ApplMain EXCEPT SELECT " +
                                  columns + " FROM other.ApplMain UNION ALL SELECT " + columns +
                                  " FROM other.ApplMain EXCEPT SELECT " + columns + " FROM main.ApplMain)")
                            .toInt64();
    db.execute("DETACH DATABASE other");
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    velt::bench::StatementTimeline::prepare();
    // A phase: bench_excel_import --phase import|baseline <database> <workbook> <top> <subject>
    if (argc == 7 && std::string(argv[1]) == "--phase") {
        velt::db::registerDataSource(velt::mgr::kDataSourceName, argv[3]);
        const std::int32_t top = std::atoi(argv[5]);
        const std::int32_t subject = std::atoi(argv[6]);
        std::string out;
        try {
            const std::string phase = argv[2];
            out = phase == "import"          ? importPhase(argv[4], subject, false)
                  : phase == "import-traced" ? importPhase(argv[4], subject, true)
                                             : baselinePhase(top, subject);
        } catch (const std::exception& e) {
            out = std::string("FAILED ") + e.what();
        }
        if (!out.empty()) std::printf("%s\n", out.c_str());
        return 0;
    }

    fs::path folder;
    bool removeFolder = false;
    if (argc > 1) {
        folder = argv[1];
        fs::create_directories(folder);
    } else {
        std::string pattern = (fs::temp_directory_path() / "velt-bench-excel-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return 2;
        folder = pattern;
        removeFolder = true;
    }
    fs::create_directories(folder / "home");
    fs::create_directories(folder / "run");
    fs::permissions(folder / "run", fs::perms::owner_all, fs::perm_options::replace);
    setenv("VELT_HOME", (folder / "home").c_str(), 1);
    setenv("VELT_RUNTIME_DIR", (folder / "run").c_str(), 1);

    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const fs::path file = folder / "velt21.db";
    const fs::path importDb = folder / "import.db";
    const fs::path baselineDb = folder / "baseline.db";
    const fs::path workbook = folder / "exchange.xlsx";
    for (const fs::path& f : {file, importDb, baselineDb}) fs::remove(f);
    velt::mgr::CreateAnalysisDatabase(file);

    std::printf("generating the tree (%d patents, %d rows) ...\n", kTreePatents, kTreePatents * 3);
    std::fflush(stdout);
    Tree tree;
    const auto genStart = std::chrono::steady_clock::now();
    generateTree(file, tree);
    const std::size_t targetLeaf = 0;
    const std::int32_t subject = tree.leaves[targetLeaf];
    writeWorkbook(workbook, sheetPatents(targetLeaf));
    // Both phases start from a fresh copy of the same database.
    velt::db::copyDatabaseTo(file, importDb);
    velt::db::copyDatabaseTo(file, baselineDb);
    const double workbookBytes = uncompressedBytes(workbook);
    std::printf("generated in %.1f s: database %.0f MB; workbook of %d patents, %.0f MB (%.0f MB uncompressed)\n",
                seconds(std::chrono::steady_clock::now() - genStart), double(fs::file_size(file)) / 1e6, kSheetRows,
                double(fs::file_size(workbook)) / 1e6, workbookBytes / 1e6);
    std::fflush(stdout);

    const std::string top = std::to_string(tree.top);
    const std::string target = std::to_string(subject);
    velt::bench::Runs importRuns, sheetRuns, mergeRuns, commitRuns, baselineRuns, stagedRuns, replacedRuns,
        baselineCommitRuns;
    double importPeak = 0, importStart = 0, baselinePeak = 0, baselineStart = 0;
    long long differing = 0;
    for (int run = 0; run < runs; ++run) {
        // Each run's two phases start from fresh copies of the same database.
        if (run > 0)
            for (const fs::path& f : {importDb, baselineDb}) {
                for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(f.string() + suffix);
                velt::db::copyDatabaseTo(file, f);
            }
        const std::string imported =
            runPhase({"--phase", "import", importDb.string(), workbook.string(), top, target});
        std::printf("run %d, import:   %s\n", run + 1, imported.c_str());
        std::fflush(stdout);
        const std::string baseline =
            runPhase({"--phase", "baseline", baselineDb.string(), workbook.string(), top, target});
        std::printf("run %d, baseline: %s\n", run + 1, baseline.c_str());
        std::fflush(stdout);
        if (field(imported, "import_s") <= 0 || field(baseline, "baseline_s") <= 0) return 1;
        const long long differs = differingPatents(importDb, baselineDb);
        differing = std::max(differing, differs);
        std::printf("run %d: patent rows differing between the import and the baseline: %lld%s\n", run + 1, differs,
                    differs == 0 ? "" : " (THE BASELINE DOES NOT GIVE THE SAME PATENTS)");
        importRuns.add(field(imported, "import_s"));
        sheetRuns.add(field(imported, "sheet_s"));
        mergeRuns.add(field(imported, "merge_s"));
        commitRuns.add(field(imported, "commit_s"));
        baselineRuns.add(field(baseline, "baseline_s"));
        stagedRuns.add(field(baseline, "staged_s"));
        replacedRuns.add(field(baseline, "replaced_s"));
        baselineCommitRuns.add(field(baseline, "commit_s"));
        importPeak = std::max(importPeak, field(imported, "peak_kb"));
        importStart = std::max(importStart, field(imported, "start_kb"));
        baselinePeak = std::max(baselinePeak, field(baseline, "peak_kb"));
        baselineStart = std::max(baselineStart, field(baseline, "start_kb"));
    }
    std::printf("\n%d runs, min/median/max:\n", runs);
    velt::bench::printSeconds("  baseline (plain statements)", baselineRuns);
    velt::bench::printSeconds("    its rows into a table of their own", stagedRuns);
    velt::bench::printSeconds("    the copies replaced", replacedRuns);
    velt::bench::printSeconds("    its commit", baselineCommitRuns);
    velt::bench::printRuns("  import (goal: at most 2)", importRuns, baselineRuns, 2.0);
    velt::bench::printSeconds("    the workbook read and staged (ImportExcelSheet)", sheetRuns);
    velt::bench::printSeconds("    the merge (MergeTempIntoSubject)", mergeRuns);
    velt::bench::printSeconds("    the commit", commitRuns);
    std::printf("patent rows differing between the import and the baseline, most in a run: %lld%s\n", differing,
                differing == 0 ? "" : " (THE BASELINE DOES NOT GIVE THE SAME PATENTS)");
    const double peakMb = importPeak / 1024.0;
    std::printf(
        "peak memory (resident, whole process): import %.0f MB (%.0f MB at its start), baseline %.0f MB (%.0f MB at "
        "its start, with the rows in memory); workbook %.0f MB uncompressed: import peak %.2f of it (goal: below 2)\n",
        peakMb, importStart / 1024.0, baselinePeak / 1024.0, baselineStart / 1024.0, workbookBytes / 1048576.0,
        peakMb * 1048576.0 / workbookBytes);
    // One more import, its statements traced: where each call's time goes.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(importDb.string() + suffix);
    velt::db::copyDatabaseTo(file, importDb);
    std::printf("\none more import, its statements traced (own time; one round):\n%s\n",
                runPhase({"--phase", "import-traced", importDb.string(), workbook.string(), top, target}).c_str());
    if (removeFolder) fs::remove_all(folder);
    return 0;
}
