// Writes the gist pages (CHT043, one page per patent) and a field list of ten
// fields (CHT045 over ApplMainTemp) of a generated 20,000-patent subject
// (abstract about 1 KB, claims about 5 KB), each against a baseline in the
// same run that reads the same rows with one query and writes their values
// unformatted to one file. Prints both times, the ratio (goal at most 4) and
// the peak memory of each view beyond the snapshot it hands the frame,
// against the bytes it wrote (goal below twice those bytes).
// Runs headless: QT_QPA_PLATFORM defaults to offscreen; no browser starts.

#include "main/shell/CChartSnapshot.h"
#include "main/views/CField2View.h"
#include "main/views/CPatentAbs2View.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/Recordset.h"
#include "support/MainTestSupport.h"
#include "support/TestViewContext.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The subject's size; a first argument sets another (for profiling).
int kPatents = 20000;
constexpr int kGistIndex = 42;
constexpr int kFieldIndex = 44;
const char* const kFields[10] = {"appl_num", "appl_date",   "title",    "assignees",      "inventors",
                                 "ipc",      "abstract",    "claim_scope", "families", "review_comment"};

std::string Text(int patent, std::size_t bytes, const char* word) {
    std::string out;
    const std::string piece = std::string(word) + " 반도체 소자의 제조 방법 " + std::to_string(patent) + " <a&b>, ";
    while (out.size() < bytes) out += piece;
    return out;
}

void Generate(const std::filesystem::path& file) {
    velt::db::Connection db(file, velt::db::OpenMode::CreateIfMissing);
    db.executeScript(
        "CREATE TABLE CHT043 (a TEXT, b TEXT, c TEXT, d TEXT, e TEXT, f TEXT, g TEXT, h TEXT, i TEXT, j TEXT,"
        " k TEXT, l TEXT, m TEXT, n TEXT, o TEXT, p TEXT, q TEXT, r TEXT);"
        "CREATE TABLE CHT045 (A TEXT, B TEXT);"
        "CREATE TABLE ApplMainTemp (seq INTEGER, appl_num TEXT, appl_date TEXT, title TEXT, assignees TEXT,"
        " inventors TEXT, ipc TEXT, abstract TEXT, claim_scope TEXT, families TEXT, review_comment TEXT,"
        " filter_flag INTEGER);");
    velt::db::Transaction work(db);
    for (const char* field : kFields) db.execute("INSERT INTO CHT045 VALUES (?, ?)", {std::string(field), std::string(field)});
    for (int p = 0; p < kPatents; ++p) {
        // Rows in another order than the application numbers.
        const int n = (p * 7919) % kPatents;
        const std::string num = "10-2001-" + std::to_string(1000000 + n);
        const std::string title = Text(n, 80, "제목");
        const std::string abstract = Text(n, 1000, "초록");
        const std::string claims = Text(n, 5000, "청구항");
        db.execute("INSERT INTO CHT043 VALUES (?, '특허', '삼성전자 주식회사', '홍길동; 김철수', ?, ?, '', ?, "
                   "'H01L 21/00', 'A01', 'A', 'US 09/123', NULL, 'US5000000', '검토', ?, ?, NULL)",
                   {title, num + "(20010101)", "10-2002-" + std::to_string(n) + "(20020101)",
                    "10-" + std::to_string(n) + "(20030101)", abstract, claims});
        db.execute("INSERT INTO ApplMainTemp VALUES (?, ?, '20010101', ?, '삼성전자 주식회사', '홍길동; 김철수', "
                   "'H01L 21/00', ?, ?, 'US5000000', '검토', 1)",
                   {p, num, title, abstract, claims});
    }
    work.commit();
}

// Peak resident memory since the last reset, and the resident memory now, in bytes.
long long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + std::strlen(key));
    return -1;
}
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

qint64 FolderBytes(const QString& folder) {
    qint64 bytes = 0;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) bytes += info.size();
    return bytes;
}

std::size_t SnapshotBytes(const CChartSnapshot& s) {
    std::size_t bytes = 0;
    for (const auto& row : s.m_ppCells)
        for (const QString& cell : row) bytes += std::size_t(cell.size()) * 2;
    return bytes;
}

double Baseline(const std::string& sql, int columns, const std::filesystem::path& out) {
    // Each timed step starts with the memory freed before given back, as the
    // views' steps do.
    malloc_trim(0);
    QElapsedTimer timer;
    timer.start();
    velt::db::Connection db(velt::db::dataSourcePath("velt2"), velt::db::OpenMode::MustExist);
    velt::db::Recordset rs(db, sql);
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    for (; !rs.eof(); rs.moveNext())
        for (int c = 0; c < columns; ++c) {
            const velt::db::Variant& v = rs.field(c);
            if (!v.isNull()) file << v.toString();
            file << '\n';
        }
    file.close();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The least a page per patent costs on this file system: `files` files of
// `bytes` bytes each made and written (one write each, no sync) in a new
// folder, without reading or building anything.
double FileFloor(const std::filesystem::path& folder, int files, std::size_t bytes) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string page(bytes, 'x');
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < files; ++i) {
        const int fd = ::open((folder / ("pal" + std::to_string(i) + ".html")).c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) break;
        if (::write(fd, page.data(), page.size()) < 0) std::perror("floor");
        ::close(fd);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::filesystem::remove_all(folder);
    return ms;
}

struct Measure {
    double ms = 0;
    long long peakBeyond = 0;  // bytes of peak memory beyond the start and the snapshot
    qint64 written = 0;
};

template <class View>
Measure Open(orbinal::test::TestViewContext& context, const std::filesystem::path& db, int index,
             const QString& folder) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // Memory freed by the steps before goes back first, so that it is not
    // counted at the start and then reused unseen.
    malloc_trim(0);
    const long long start = StatusKb("VmRSS:") * 1024;
    ResetPeak();
    QElapsedTimer timer;
    timer.start();
    context.OpenSet(index, db);
    std::unique_ptr<View> view(orbinal::views::CreateReportView<View>(context, index));
    context.CloseSet();
    Measure m;
    m.ms = double(timer.nsecsElapsed()) / 1e6;
    const long long peak = StatusKb("VmHWM:") * 1024;
    m.peakBeyond = peak - start - (long long)SnapshotBytes(*view->Snapshot());
    m.written = FolderBytes(folder);
    return m;
}

void Report(const char* name, double baseline, const Measure& m) {
    std::printf("%s: view %.0f ms, baseline %.0f ms, ratio %.2f (goal <= 4)\n", name, m.ms, baseline,
                m.ms / baseline);
    std::printf("%s: wrote %.1f MB, peak memory beyond start and snapshot %.1f MB = %.2f x bytes written (goal < 2)\n",
                name, double(m.written) / 1e6, double(m.peakBeyond) / 1e6, double(m.peakBeyond) / double(m.written));
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (argc > 1 && std::atoi(argv[1]) > 0) kPatents = std::atoi(argv[1]);
    orbinal::views::CReportHtmlView::SetBrowserlessForTesting(true);
    orbinal::test::TempVeltHome home;
    const std::filesystem::path db = home.file("report.db");
    std::printf("generating %d patents...\n", kPatents);
    Generate(db);
    velt::db::registerDataSource("velt2", db);
    orbinal::test::TestViewContext context;
    context.chartName = QStringLiteral("분석");
    context.reportRoot = QString::fromStdString(home.path().string());

    std::string fieldSql = "select";
    for (const char* f : kFields) fieldSql += std::string(" ") + f + ",";
    fieldSql.pop_back();
    fieldSql += " from ApplMainTemp where filter_flag = 1";

    // Warm the file cache once.
    Baseline("select * from CHT043", 18, home.file("warm.txt"));
    const double gistBase = Baseline("select * from CHT043", 18, home.file("gist.txt"));
    const Measure gist = Open<CPatentAbs2View>(context, db, kGistIndex, context.reportRoot + QStringLiteral("/PAL"));
    const double fieldBase = Baseline(fieldSql, 10, home.file("fields.txt"));
    const Measure fields = Open<CField2View>(context, db, kFieldIndex, context.reportRoot + QStringLiteral("/FAL"));
    const double floor = FileFloor(home.file("floor"), kPatents, std::size_t(gist.written / kPatents));
    Report("gist pages", gistBase, gist);
    std::printf("gist pages: floor of %d page files alone %.0f ms = %.2f x baseline\n", kPatents, floor,
                floor / gistBase);
    Report("field list", fieldBase, fields);
    std::printf("both: view %.0f ms, baseline %.0f ms, ratio %.2f (goal <= 4)\n", gist.ms + fields.ms,
                gistBase + fieldBase, (gist.ms + fields.ms) / (gistBase + fieldBase));
    return 0;
}
