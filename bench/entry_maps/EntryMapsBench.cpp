// Opens the inventors' entry-period map (CHT018B) on a generated chart of
// 20,000 inventors and 100,000 rows (five years each, in ascending years) and
// paints it once more into an image of the chart area's size. The opening
// (read of the frame's set, distinct items, snapshot, list, the picture's
// first drawing) plus that paint is timed against a baseline in the same run
// that reads the same rows with one query into memory. Prints both times
// (best of three), the ratio (goal at most 10) and the peak memory.
// Also printed, outside the timing: checksums of the painted picture and of
// the list's texts, so that two builds can be compared for the same result.
// Runs headless: QT_QPA_PLATFORM defaults to offscreen.

#include "main/views/CEntNewIAView.h"
#include "main/views/ChartDrawing.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "support/MainTestSupport.h"
#include "support/TestViewContext.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QTreeView>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kInventors = 20000;
constexpr int kYearsEach = 5;
constexpr int kCht018Index = 17;

void WriteChart(const std::filesystem::path& file) {
    velt::db::Connection db(file, velt::db::OpenMode::CreateIfMissing);
    db.execute("CREATE TABLE CHT018B (Item TEXT, YearB TEXT)");
    velt::db::Transaction work(db);
    for (int i = 0; i < kInventors; ++i) {
        const std::string name = "발명자 " + std::to_string(i);
        const int first = 1985 + i % 20;
        for (int k = 0; k < kYearsEach; ++k)
            db.execute("INSERT INTO CHT018B (Item, YearB) VALUES (?, ?)",
                       {name, std::to_string(first + k + (k == 3 ? 1 : 0))});
    }
    work.commit();
}

double Baseline(const std::filesystem::path& file) {
    QElapsedTimer timer;
    timer.start();
    velt::db::Connection db(file, velt::db::OpenMode::MustExist);
    velt::db::Recordset query(db, "SELECT Item, YearB FROM CHT018B");
    std::vector<std::pair<QString, QString>> rows;
    for (; !query.eof(); query.moveNext())
        rows.emplace_back(QString::fromStdString(query[0].toString()), QString::fromStdString(query[1].toString()));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (rows.size() != std::size_t(kInventors * kYearsEach)) std::printf("baseline read %zu rows!\n", rows.size());
    return ms;
}

// What the opening showed: checksums of the picture's pixels and of the
// list's texts (row by row, a tab between columns).
struct Shown {
    QByteArray picture, list;
};

QByteArray PictureChecksum(const QImage& image) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)),
                                    qsizetype(image.width()) * 4));
    return hash.result().toHex().left(16);
}

QByteArray ListChecksum(const QTreeView* list) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const QAbstractItemModel* model = list->model();
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            hash.addData((model->index(r, c).data().toString() + (c + 1 < model->columnCount() ? u'\t' : u'\n'))
                             .toUtf8());
    return hash.result().toHex().left(16);
}

double OpenAndPaint(orbinal::test::TestViewContext& context, const std::filesystem::path& file, Shown& shown) {
    QElapsedTimer timer;
    timer.start();
    context.OpenSet(kCht018Index, file);
    std::unique_ptr<CEntNewIAView> view(orbinal::views::CreateChartView<CEntNewIAView>(context, kCht018Index));
    context.CloseSet();
    QImage image(view->ChartArea()->size(), QImage::Format_RGB32);
    view->ChartArea()->render(&image);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (view->PeriodData().items.size() != std::size_t(kInventors))
        std::printf("view found %zu items!\n", view->PeriodData().items.size());
    shown = {PictureChecksum(image), ListChecksum(view->List())};
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    orbinal::test::TempVeltHome home;
    const std::filesystem::path file = home.file("cht018.db");
    WriteChart(file);

    orbinal::test::TestViewContext context;
    context.chartName = QStringLiteral("발명자별 진입분석");
    context.tableSel = QStringLiteral("B");
    context.chartDir = QString::fromStdString(home.file("Ch").string());
    QDir().mkpath(context.chartDir);  // the pictures are written there

    double base = 1e300, view = 1e300;
    Shown shown;
    for (int round = 0; round < 3; ++round) {
        base = std::min(base, Baseline(file));
        Shown now;
        view = std::min(view, OpenAndPaint(context, file, now));
        if (round > 0 && (now.picture != shown.picture || now.list != shown.list))
            std::printf("round %d showed another picture or list!\n", round + 1);
        shown = now;
    }
    const double ratio = view / base;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("CHT018B, %d inventors, %d rows\n", kInventors, kInventors * kYearsEach);
    std::printf("  one query into memory:         %8.1f ms\n", base);
    std::printf("  opening CEntNewIAView + paint: %8.1f ms\n", view);
    std::printf("  picture %s, list %s (checksums)\n", shown.picture.constData(), shown.list.constData());
    std::printf("ratio %.2f (goal at most 10) %s, peak memory %.1f MiB\n", ratio, ratio <= 10.0 ? "OK" : "TOO SLOW",
                double(usage.ru_maxrss) / 1024.0);
    return 0;
}
