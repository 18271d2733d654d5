// Opens the applicant-by-year matrix view (CHT035) on a generated chart of a
// 100,000-patent subject: one table row per patent, 20 year columns, one
// heading column. The view's opening (read of the frame's set, snapshot,
// grid fill and merging) is timed against a baseline in the same run that
// reads the same rows with one query into memory. Prints both times (best of
// three), the ratio (goal at most 8) and the peak memory against the size of
// one copy of the matrix's texts.
// Runs headless: QT_QPA_PLATFORM defaults to offscreen.

#include "main/views/CAppYearView.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "support/MainTestSupport.h"
#include "support/TestViewContext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPatents = 100000;
constexpr int kYears = 20;
constexpr int kApplicants = 2000;
constexpr int kCht035Index = 34;

// The chart as the builder writes it: row 0 the heads ("출원인" and the
// years), then per patent its applicant in column 0 and its application
// number in its year's column. Patents come grouped by applicant.
std::size_t WriteChart(const std::filesystem::path& file) {
    velt::db::Connection db(file, velt::db::OpenMode::CreateIfMissing);
    db.execute("CREATE TABLE CHT035 (row INTEGER, col INTEGER, val TEXT)");
    velt::db::Transaction work(db);
    std::size_t textBytes = 0;
    auto put = [&](int row, int col, const std::string& val) {
        db.execute("INSERT INTO CHT035 (row, col, val) VALUES (?, ?, ?)", {row, col, val});
        textBytes += val.size();
    };
    put(0, 0, "출원인");
    for (int y = 1; y <= kYears; ++y) put(0, y, std::to_string(1989 + y));
    for (int p = 1; p <= kPatents; ++p) {
        const int applicant = (p - 1) * kApplicants / kPatents;
        put(p, 0, "출원인 주식회사 " + std::to_string(applicant));
        const int year = 1 + (p * 7) % kYears;
        put(p, year, "10-" + std::to_string(1989 + year) + "-" + std::to_string(1000000 + p));
    }
    work.commit();
    return textBytes;
}

double Baseline(const std::filesystem::path& file) {
    QElapsedTimer timer;
    timer.start();
    velt::db::Connection db(file, velt::db::OpenMode::MustExist);
    velt::db::Recordset query(db, "SELECT row, col, val FROM CHT035");
    struct Cell {
        int row, col;
        QString val;
    };
    std::vector<Cell> cells;
    for (; !query.eof(); query.moveNext())
        cells.push_back({query[0].toInt32(), query[1].toInt32(), QString::fromStdString(query[2].toString())});
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (cells.size() != std::size_t(2 * kPatents + kYears + 1)) std::printf("baseline read %zu cells!\n", cells.size());
    return ms;
}

double OpenView(orbinal::test::TestViewContext& context, const std::filesystem::path& file) {
    QElapsedTimer timer;
    timer.start();
    context.OpenSet(kCht035Index, file);
    std::unique_ptr<CAppYearView> view(orbinal::views::CreateChartView<CAppYearView>(context, kCht035Index));
    context.CloseSet();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (view->m_nRowCount != kPatents + 1 || view->m_nColCount != kYears + 1)
        std::printf("view read %d x %d!\n", view->m_nRowCount, view->m_nColCount);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    orbinal::test::TempVeltHome home;
    const std::filesystem::path file = home.file("cht035.db");
    const std::size_t textBytes = WriteChart(file);

    orbinal::test::TestViewContext context;
    context.chartName = QStringLiteral("출원인_연도(매)");
    context.tableSel = QStringLiteral("1");
    context.chartDir = QString::fromStdString(home.file("Ch").string());

    double base = 1e300, view = 1e300;
    for (int round = 0; round < 3; ++round) {
        base = std::min(base, Baseline(file));
        view = std::min(view, OpenView(context, file));
    }
    const double ratio = view / base;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("CHT035, %d patents x %d years, one heading column\n", kPatents, kYears);
    std::printf("  one query into memory:   %8.1f ms\n", base);
    std::printf("  opening CAppYearView:    %8.1f ms\n", view);
    std::printf("ratio %.2f (goal at most 8) %s, peak memory %.1f MiB (cell texts %.1f MiB as UTF-8)\n", ratio,
                ratio <= 8.0 ? "OK" : "TOO SLOW", double(usage.ru_maxrss) / 1024.0, double(textBytes) / 1048576.0);
    return 0;
}
