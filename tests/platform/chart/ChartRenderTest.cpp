// The painted chart: a few pixels of each kind, the window, and the exported
// picture file.
#include "ViewSequences.h"

#include "platform/chart/CChartFX1.h"
#include "platform/chart/Chart.h"
#include "platform/chart/ChartLayout.h"
#include "platform/chart/ChartPainter.h"
#include "platform/chart/PictureFile.h"
#include "tests/support/AnotherUsersLink.h"
#include "tests/support/AsAnotherUser.h"
#include "tests/support/PrivateMount.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <cmath>
#include <filesystem>
#include <numbers>

using namespace velt::chart;
using namespace velt::chart::test;

namespace {

// Exports come out at this size until setExportSize() says otherwise, so a picture rendered at it
// can be compared with an exported file pixel by pixel.
const QSize kPicture(Chart::kDefaultExportWidth, Chart::kDefaultExportHeight);

// Each of red, green and blue may differ by up to the tolerance, inclusive; alpha is ignored. With
// the default 3, a channel of 200 matches 197 to 203. Negated, the check is met as soon as one
// channel lies further off than the tolerance.
bool near(QRgb a, const QColor& b, int tolerance = 3) {
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Used in failure messages only. qRed() and its siblings give 0 to 255, so the text is seven
// characters plus the terminator and fits the buffer.
std::string rgb(QRgb c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", qRed(c), qGreen(c), qBlue(c));
    return buf;
}

// The pixel that covers a layout point: pixel n spans n up to n + 1, so 10.7 belongs to pixel 10.
// Rounding would pick 11, which can miss a thin line or a narrow shape.
QPoint at(const QPointF& p) {
    return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

std::shared_ptr<Chart> rankingChart() {
    auto chart = Chart::create();
    fillRanking(*chart, {{"대한민국", "미국", "일본"}, {12, 7, 3}}, "국가", "국가분석(랭)");
    return chart;
}

}  // namespace

TEST(ChartRender, BarsArePaintedInTheirColourUpToTheirHeight) {
    const Matrix m{{"KR", "US"}, {"1999", "2000", "2001"}, {{3, 6, 2}, {5, 1, 4}}};
    auto chart = Chart::create();
    fillTimeSeries(*chart, m, false, "국가분석(시)");
    // The layout and the image must come from the same state and size; the layout then tells at
    // which pixels of the image to look.
    const ChartLayout L = layoutChart(chart->state(), QSizeF(kPicture));
    const QImage image = renderChart(chart->state(), kPicture);
    // Two series of three points make six bars. This stops the test when the list is empty, since
    // the loop below would then check nothing and pass.
    ASSERT_EQ(L.bars.size(), 6u);
    for (const BarShape& b : L.bars) {
        SCOPED_TRACE("series " + std::to_string(b.series) + " point " + std::to_string(b.point));
        const QRgb inside = image.pixel(at(b.rect.center()));
        EXPECT_TRUE(near(inside, b.color)) << rgb(inside);
        // Just above the bar the plot is empty again (the scale tops the
        // largest value by 5, so there is room).
        const QPoint above = at(QPointF(b.rect.center().x(), b.rect.top() - 4));
        // The wide tolerance makes this check stricter, not looser: some channel must be more than
        // 40 away from the bar's colour, so a faint spill of the bar fails too.
        EXPECT_FALSE(near(image.pixel(above), b.color, 40)) << rgb(image.pixel(above));
    }
    // The title is drawn: dark pixels in its box.
    int dark = 0;
    // toAlignedRect() rounds outwards, so no part of the title box is cut off. QRect's bottom()
    // and right() are the last row and column inside it, hence the <= in the loops.
    const QRect title = L.titleRect.toAlignedRect();
    for (int y = title.top(); y <= title.bottom(); ++y)
        for (int x = title.left(); x <= title.right(); ++x) dark += qGray(image.pixel(x, y)) < 100;
    // A lower bound, because the exact number of dark pixels depends on the font.
    EXPECT_GT(dark, 30);
}

TEST(ChartRender, PieSlicesArePaintedInTheirColours) {
    auto chart = Chart::create();
    chart->LoadDesign({ChartKind::Pie, false, QString()});
    fillShare(*chart, {{"삼성", "엘지", "현대", "기타"}, {45, 30, 15, 10}}, "출원인분석(점)");
    const ChartLayout L = layoutChart(chart->state(), QSizeF(kPicture));
    const QImage image = renderChart(chart->state(), kPicture);
    ASSERT_EQ(L.slices.size(), 4u);
    for (const PieSlice& s : L.slices) {
        SCOPED_TRACE(s.point);
        // Halfway out along the middle of the slice, clear of its percent text.
        const double mid = (s.startDeg + s.spanDeg / 2 - 90) * std::numbers::pi / 180;
        // Slice angles run clockwise from twelve o'clock, while cos and sin with y pointing down
        // run clockwise from three o'clock; hence the 90 taken off above. A slice starting at 0
        // and holding 45 of 100 spans 162 degrees: its middle is 81, which becomes -9, a point to
        // the right of the centre and slightly above it.
        const QPointF p = L.pieCenter + QPointF(std::cos(mid), std::sin(mid)) * (L.pieRadius * 0.35);
        EXPECT_TRUE(near(image.pixel(at(p)), s.color)) << rgb(image.pixel(at(p)));
    }
    // Outside the circle, left of it, is background.
    EXPECT_EQ(image.pixel(at(L.pieCenter - QPointF(L.pieRadius + 6, 0))), qRgb(255, 255, 255));
}

TEST(ChartRender, RadarDrawsItsSpokesAndMarksEachValue) {
    auto chart = Chart::create();
    chart->LoadDesign({ChartKind::Radar, false, QString()});
    fillRadar(*chart, {{"출원인"}, {"1998", "1999", "2000", "2001", "2002"}, {{4, 2, 5, 1, 3}}}, false,
              "출원인_연도(레)");
    const ChartLayout L = layoutChart(chart->state(), QSizeF(kPicture));
    const QImage image = renderChart(chart->state(), kPicture);
    // Five years give five spokes, and the single row of values gives one polygon.
    ASSERT_EQ(L.spokes.size(), 5u);
    ASSERT_EQ(L.radarPolygons.size(), 1u);
    for (const RadarSpoke& sp : L.spokes) {
        // Near the outer end every spoke is drawn (grey, not background).
        // A thin slanted line: the darkest pixel around the point.
        const QPoint p = at(L.radarCenter + (sp.end - L.radarCenter) * 0.97);
        // Starts at white and keeps the minimum over the 3 by 3 pixels around the point, so it
        // doesn't matter which of them the line falls on.
        int darkest = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) darkest = std::min(darkest, qGray(image.pixel(p + QPoint(dx, dy))));
        EXPECT_LT(darkest, 170) << "spoke " << sp.point;
    }
    for (const QPointF& vertex : L.radarPolygons[0].polygon) {
        // The tolerance is ten times the default, so a vertex pixel partly blended with its
        // surroundings still counts as marked.
        EXPECT_TRUE(near(image.pixel(at(vertex)), L.radarPolygons[0].color, 30)) << rgb(image.pixel(at(vertex)));
    }
}

TEST(ChartRender, WindowPaintsWhatTheExportDraws) {
    CChartFX1 window;
    window.resize(520, 300);
    fillRanking(*window.GetChart(), {{"대한민국", "미국", "일본"}, {12, 7, 3}}, "국가", "국가분석(랭)");
    // QImage's == compares the pixel format as well as the pixels, so both images are brought to
    // one format first.
    const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = window.grabChart().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(painted.size(), QSize(520, 300));
    EXPECT_EQ(painted, drawn);
    // The rendered image is compared without a conversion, so renderChart() must itself return
    // Format_RGB32.
    EXPECT_EQ(renderChart(window.GetChart()->state(), QSize(520, 300)), drawn);
}

TEST(ChartRender, ExportWritesABitmapOrPngByExtension) {
    struct Case {
        const char* file;
        const char* format;
    };
    // The extension is matched without regard to case, a name without one gets a bitmap, and a
    // name with Hangul and a space must work as well.
    const Case cases[] = {
        {"33957.bmp", "bmp"}, {"그림 33957.bmp", "bmp"}, {"chart.png", "png"},
        {"chart.PNG", "png"}, {"no-extension", "bmp"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto chart = rankingChart();
    // Rendered once, before the display switch is touched; each file must equal it although it is
    // exported while the switch is 0.
    const QImage expected = renderChart(chart->state(), kPicture);
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.file);
        const QString path = dir.filePath(QString::fromUtf8(tc.file));
        chart->SetDisplaySwitch(0);
        ASSERT_EQ(chart->ExportPicture(1, path), ChartStatus::Ok) << chart->LastErrorText().toStdString();
        chart->SetDisplaySwitch(1);

        QImageReader reader(path);
        // Makes the reader ignore the extension and look at the bytes, so a PNG saved under a .bmp
        // name would be noticed.
        reader.setDecideFormatFromContent(true);
        // Has to be asked before read(): once the image has been read, format() may come back
        // empty.
        EXPECT_EQ(reader.format(), QByteArray(tc.format));
        const QImage read = reader.read();
        ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(read.size(), kPicture);
        // Both formats are lossless here, so the pixels must match exactly, with no tolerance.
        EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), expected);
    }
}

TEST(ChartRender, ExportUsesTheUtf8PathOfAByteString) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // toStdString() gives UTF-8, so the whole path is UTF-8 bytes. Taken in another encoding, the
    // Hangul would end up as a different file name and the lookup below would fail.
    const std::string path = dir.path().toStdString() + "/차트 그림.bmp";
    ASSERT_EQ(rankingChart()->ExportPicture(1, path), ChartStatus::Ok);
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(path.c_str())));
}

TEST(ChartRender, ExportReplacesAnEarlierPictureWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("111123.bmp"));
    {
        // The inner scope closes the file, so its bytes are written out before the export begins.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(2'000'000, 'x'));  // larger than the picture
    }
    auto chart = rankingChart();
    ASSERT_EQ(chart->ExportPicture(1, path), ChartStatus::Ok);
    // The old bytes are not an image, so a picture that loads here can only have come from the
    // export.
    QImage read(path);
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), renderChart(chart->state(), kPicture));
}

TEST(ChartRender, ExportThatCannotWriteReportsItAndLeavesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("missing-folder/33957.bmp"));
    auto chart = rankingChart();
    EXPECT_EQ(chart->ExportPicture(1, path), ChartStatus::WriteFailed);
    EXPECT_EQ(chart->LastError(), ChartStatus::WriteFailed);
    EXPECT_TRUE(chart->LastErrorText().contains(path));
    EXPECT_FALSE(QFile::exists(path));
    // Nothing at all may appear in the temporary folder: the missing folder is not created and no
    // partly written file stays behind.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(ChartRender, ExportSizeCanBeChosen) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto chart = rankingChart();
    chart->setExportSize(QSize(1200, 700));
    const QString path = dir.filePath(QStringLiteral("large.png"));
    ASSERT_EQ(chart->ExportPicture(1, path), ChartStatus::Ok);
    EXPECT_EQ(QImage(path).size(), QSize(1200, 700));
    // A default QSize is invalid (-1 by -1) and brings the default export size back.
    chart->setExportSize(QSize());
    EXPECT_EQ(chart->exportSize(), kPicture);
}

TEST(ChartRender, AreasAndStackedSegmentsArePaintedInTheirColours) {
    {
        SCOPED_TRACE("running totals of one series");
        auto chart = Chart::create();
        chart->SetChartKind(3);
        // Each value is set between OpenValues() and CloseValues(). The line checked below runs
        // from point 1 to point 2, that is from 5 to 9.
        chart->OpenValues(1, 1, 4);
        const double totals[] = {2, 5, 9, 10};
        for (int p = 0; p < 4; ++p) chart->SetValue(0, p, totals[p]);
        chart->CloseValues(1);
        const ChartLayout L = layoutChart(chart->state(), QSizeF(kPicture));
        const QImage image = renderChart(chart->state(), kPicture);
        ASSERT_EQ(L.areas.size(), 1u);
        // Between two points, halfway down to the zero line: the area's colour
        // laid over the white plot.
        const QPointF mid = (L.areas[0].line[1] + L.areas[0].line[2]) / 2;
        // The middle of the line stands at the value 7, so halfway down to zero is about 3.5, well
        // inside the area.
        const QPointF p(mid.x(), (mid.y() + L.zeroPos) / 2);
        const QColor c = seriesColor(0);
        // Must match the opacity with which the painter fills areas. Over white, a channel of 0
        // becomes about 45 and one of 100 becomes 127; the casts cut off fractions, which the
        // tolerance of 4 absorbs.
        const double alpha = 210.0 / 255.0;
        const QColor blended(static_cast<int>(c.red() * alpha + 255 * (1 - alpha)),
                             static_cast<int>(c.green() * alpha + 255 * (1 - alpha)),
                             static_cast<int>(c.blue() * alpha + 255 * (1 - alpha)));
        EXPECT_TRUE(near(image.pixel(at(p)), blended, 4)) << rgb(image.pixel(at(p)));
        // Above the line the plot stays empty.
        const QPoint above = at(QPointF(mid.x(), mid.y() - 20));
        EXPECT_EQ(image.pixel(above), qRgb(255, 255, 255)) << rgb(image.pixel(above));
    }
    {
        SCOPED_TRACE("bars stacked to 100 %");
        auto chart = Chart::create();
        chart->LoadDesign({ChartKind::Bar, true, QString()});
        fillNanoShare(*chart, {"ALL"}, {"A", "B", "C"}, {{2, 1, 1}}, "세부기술분석(점)");
        const ChartLayout L = layoutChart(chart->state(), QSizeF(kPicture));
        const QImage image = renderChart(chart->state(), kPicture);
        ASSERT_EQ(L.bars.size(), 3u);
        for (const BarShape& b : L.bars)
            EXPECT_TRUE(near(image.pixel(at(b.rect.center())), seriesColor(b.series))) << b.series;
        // A holds 2 of 2 + 1 + 1, so its segment takes half the plot's height; the margin covers
        // floating-point rounding only.
        EXPECT_NEAR(L.bars[0].rect.height(), L.plotRect.height() / 2, 1e-6);
    }
}

// Every picture, whatever the image's own format, is a bitmap of 24 bits per
// pixel without a colour table: the file header, the information header and
// the pixel rows from offset 54, bottom row first.
TEST(PictureFile, EveryImageBecomesA24BitBitmapWithRowsAtOffset54) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A width of 7 gives rows of 21 bytes, not a multiple of 4, so wrong row padding would show in
    // the size and offsets below.
    QImage rgb(7, 3, QImage::Format_RGB32);
    rgb.fill(Qt::white);
    rgb.setPixel(0, 0, qRgb(255, 0, 0));  // top left
    QImage indexed = rgb.convertToFormat(QImage::Format_Indexed8);
    QImage alpha = rgb.convertToFormat(QImage::Format_ARGB32);
    // One mostly transparent pixel, so the image really uses its alpha channel and still has to
    // come out at 24 bits.
    alpha.setPixel(6, 2, qRgba(0, 0, 255, 40));
    const std::pair<const char*, QImage> cases[] = {{"rgb", rgb}, {"indexed", indexed}, {"alpha", alpha}};
    for (const auto& [name, image] : cases) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".bmp"));
        // An empty string means success; otherwise WritePictureFile() returns the reason.
        ASSERT_EQ(WritePictureFile(image, path), QString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bmp = file.readAll();
        // Reads a little-endian 32-bit number. The cast to quint8 comes first because char may be
        // signed, and a byte of 0x80 or more would otherwise spread its sign into the higher
        // bytes. The file size of 126 is stored as 7E 00 00 00.
        auto u32 = [&](int at) {
            return quint32(quint8(bmp[at])) | quint32(quint8(bmp[at + 1])) << 8 | quint32(quint8(bmp[at + 2])) << 16 |
                   quint32(quint8(bmp[at + 3])) << 24;
        };
        const int rowBytes = (7 * 3 + 3) / 4 * 4;  // 21 bytes padded to 24
        // 54 + 24 * 3 = 126 bytes; a colour table would make the file longer.
        ASSERT_EQ(bmp.size(), 54 + rowBytes * 3);
        EXPECT_EQ(bmp.left(2), QByteArray("BM"));
        EXPECT_EQ(u32(2), quint32(bmp.size()));
        // The pixels start right after the file header of 14 bytes and the information header of
        // 40.
        EXPECT_EQ(u32(10), 54u);
        EXPECT_EQ(u32(14), 40u);
        EXPECT_EQ(u32(18), 7u);
        // A positive height means the bottom row comes first; rows stored from the top would need
        // a negative one.
        EXPECT_EQ(u32(22), 3u);
        EXPECT_EQ(quint8(bmp[28]), 24);
        // Zero means the pixel rows are not compressed.
        EXPECT_EQ(u32(30), 0u);
        // The top-left red pixel is in the last row of the file (blue, green, red).
        const int topRow = 54 + rowBytes * 2;
        // The top row starts at 54 + 48 = 102, so the red pixel's blue byte is at 102 and its red
        // byte at 104.
        EXPECT_EQ(quint8(bmp[topRow]), 0);
        EXPECT_EQ(quint8(bmp[topRow + 2]), 255);
    }
    // A null image must give a reason and must not leave an empty file behind.
    EXPECT_FALSE(WritePictureFile(QImage(), dir.filePath(QStringLiteral("none.bmp"))).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.bmp"))));
}

// Another user of a folder others may write puts a link named as the chart
// picture, pointing at one of the analyst's own files: the picture takes
// the link's place, and the analyst's file keeps its bytes and mode.
// Before, the picture went through the link into the analyst's file.
TEST(PictureFile, AnotherUsersLinkAtThePicturesNameIsReplacedNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's link needs root, who acts as nobody";
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time apart; anything left under the same
    // name is cleared first.
    const fs::path top = fs::temp_directory_path() / ("velt_picture_" + std::to_string(::getpid()));
    fs::remove_all(top);
    fs::create_directories(top / "shared");
    fs::create_directories(top / "own");
    fs::permissions(top, fs::perms(0755));
    // Set explicitly, because the umask may have narrowed the mode with which the folders were
    // created.
    fs::permissions(top / "shared", fs::perms(0777));
    if (const std::string why = velt::testsupport::folderOutOfAnotherUsersReach((top / "shared").string());
        !why.empty()) {
        // GTEST_SKIP() returns from the test at once, so the folders must be removed before it.
        fs::remove_all(top);
        GTEST_SKIP() << why;
    }
    fs::permissions(top / "own", fs::perms(0700));
    const fs::path secret = top / "own" / "secret.png";
    {
        QFile file(QString::fromStdString(secret.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the analyst's own");
    }
    fs::permissions(secret, fs::perms(0600));
    const fs::path picture = top / "shared" / "chart.png";
    ASSERT_EQ(velt::testsupport::swapForLinkAsAnotherUser(picture, secret), "");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    EXPECT_EQ(WritePictureFile(image, QString::fromStdString(picture.string())), QString());
    QFile file(QString::fromStdString(secret.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the analyst's own"));
    EXPECT_EQ(fs::status(secret).permissions(), fs::perms(0600));
    // is_symlink() looks at the name itself and not at its target, so it tells whether the link is
    // still there.
    EXPECT_FALSE(fs::is_symlink(picture)) << "the link was followed";
    EXPECT_EQ(QImageReader(QString::fromStdString(picture.string())).size(), QSize(8, 8));
    fs::remove_all(top);
}

// A chart picture on a full disk: the reason is a Korean sentence with the
// file on a line of its own (no half-English
// "unknown error"), and the earlier picture of that name stays whole.
TEST(PictureFile, AFullDiskIsToldInKoreanAndKeepsTheEarlierPicture) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder(QFile::encodeName(dir.path()).toStdString());
    // The mount holds 64 KiB. The small picture takes 54 + 24 * 8 = 246 bytes and fits; the big
    // one needs 54 + 1200 * 300 = 360054 and cannot. The lambda reports by its return value, empty
    // for success, because ASSERT macros work only in functions returning void.
    const auto outcome = velt::testsupport::runOnPrivateMount(folder, 64 << 10, [&]() -> std::string {
        const QString path = dir.filePath(QStringLiteral("1215125549.bmp"));
        QImage small(8, 8, QImage::Format_RGB32);
        small.fill(Qt::red);
        if (!WritePictureFile(small, path).isEmpty()) return "the small picture was not written";
        const qint64 earlier = QFile(path).size();
        QImage big(400, 300, QImage::Format_RGB32);
        big.fill(Qt::blue);
        const QString reason = WritePictureFile(big, path);
        const QString expected = QStringLiteral("디스크 공간이 부족합니다.\n(%1)").arg(path);
        if (reason != expected) return "reason: " + reason.toStdString();
        if (QFile(path).size() != earlier) return "the earlier picture changed";
        // Only the earlier picture may be in the folder after the failed write.
        if (QDir(dir.path()).entryList(QDir::Files).size() != 1) return "a part file was left";
        return "";
    });
    // Where the mount cannot be set up, the test is skipped, not failed.
    if (outcome.skipped) GTEST_SKIP() << "no private mount: " << outcome.message;
    EXPECT_EQ(outcome.message, "");
}
