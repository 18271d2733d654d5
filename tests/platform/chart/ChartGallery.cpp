// Writes one picture of each chart kind, filled as the views fill them, for a
// developer to look at: chart_gallery [folder] (default: chart-gallery in the
// build folder).
#include "ViewSequences.h"

#include "platform/chart/CChartFX1.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

using namespace velt::chart;
using namespace velt::chart::test;

namespace {

// Rows are applicants and columns are years: values[0][7] = 14 is the first applicant's count for
// 2002. Each value row has to stay as long as the list of years.
Matrix applicantsByYear() {
    return {
        {"삼성전자주식회사", "엘지전자 주식회사", "현대자동차주식회사", "한국전자통신연구원"},
        {"1995", "1996", "1997", "1998", "1999", "2000", "2001", "2002"},
        {{3, 5, 8, 6, 9, 12, 10, 14}, {1, 2, 4, 7, 5, 8, 9, 11}, {0, 1, 1, 3, 2, 4, 6, 5}, {2, 0, 3, 1, 4, 2, 3, 6}}};
}

// Reports a failed export on stdout and through the result instead of stopping, so main can go on
// with the remaining pictures.
bool write(const std::shared_ptr<Chart>& chart, const QString& folder, const char* name) {
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    // The switch goes to 0 for the export and back to 1 whatever the outcome, so a chart that is
    // refilled and written a second time starts from the same state.
    chart->SetDisplaySwitch(0);
    const bool ok = chart->ExportPicture(1, path) == ChartStatus::Ok;
    chart->SetDisplaySwitch(1);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt needs its application object before fonts are used, so it stands before the first chart.
    QApplication app(argc, argv);
    // The argument arrives in the local 8-bit encoding and is decoded as such, which keeps
    // non-ASCII folder names intact.
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VELT_BINARY_DIR "/chart-gallery");
    // mkpath creates missing parents as well and succeeds when the folder is already there, so
    // repeated runs write into the same place.
    QDir().mkpath(folder);
    bool ok = true;

    {
        auto c = Chart::create();
        fillRanking(*c, {{"KR", "US", "JP", "DE", "EP", "CN", "FR", "GB"}, {42, 31, 27, 12, 9, 7, 3, 1}}, "국가",
                    "국가분석(랭)");
        // &= evaluates write() whatever ok already holds; a short-circuiting && would skip the
        // later pictures after one failure.
        ok &= write(c, folder, "01-ranking-bars.png");
    }
    {
        auto c = Chart::create();
        fillRanking(*c,
                    {{"삼성전자주식회사", "엘지전자 주식회사", "현대자동차주식회사", "한국전자통신연구원",
                      "INTERNATIONAL BUSINESS MACHINES CORPORATION", "마쓰시타 덴끼 산교 가부시끼가이샤",
                      "주식회사 하이닉스반도체", "한국과학기술원", "에스케이텔레콤 주식회사", "NEC CORPORATION",
                      "소니 가부시끼 가이샤", "주식회사 포스코", "대우전자주식회사", "(주)케이티", "기타"},
                     {38, 33, 25, 22, 19, 17, 15, 14, 11, 9, 8, 6, 4, 2, 1}},
                    "출원인", "출원인분석(랭)");
        ok &= write(c, folder, "02-ranking-long-labels.png");
    }
    {
        auto c = Chart::create();
        // The design names the chart kind and goes in before the data, the same order the layout
        // tests use.
        c->LoadDesign({ChartKind::Pie, false, QStringLiteral("출원인별 점유율 분석")});
        fillShare(*c, {{"삼성전자주식회사", "엘지전자 주식회사", "현대자동차주식회사", "기타"}, {45, 30, 15, 10}},
                  "출원인분석(점)");
        ok &= write(c, folder, "03-share-pie.png");
    }
    {
        auto c = Chart::create();
        c->LoadDesign({ChartKind::Bar, true, QStringLiteral("세부기술 점유율 분석")});
        // Three main classes by eight subclasses, each subclass counted under one main class. H01L
        // has 12 + 7 + 5 = 24, so its segments come to 50, 29.2 and 20.8 percent.
        fillNanoShare(*c, {"H01L", "H04N", "G06F"},
                      {"H01L 21", "H01L 27", "H01L 29", "H04N 5", "H04N 7", "G06F 3", "G06F 12", "G06F 17"},
                      {{12, 7, 5, 0, 0, 0, 0, 0}, {0, 0, 0, 9, 4, 0, 0, 0}, {0, 0, 0, 0, 0, 6, 3, 8}},
                      "세부기술분석(점)");
        ok &= write(c, folder, "04-share-stacked100.png");
    }
    {
        auto c = Chart::create();
        fillTimeSeries(*c, applicantsByYear(), false, "출원인분석(시)");
        ok &= write(c, folder, "05-timeseries-bars.png");
        // Bars and areas are drawn on one chart object, so the first fill is cleared before the
        // second goes in.
        clearForRefill(*c);
        fillTimeSeries(*c, applicantsByYear(), true, "출원인분석(시)");
        ok &= write(c, folder, "06-timeseries-areas.png");
    }
    {
        auto c = Chart::create();
        c->LoadDesign({ChartKind::Radar, false, QString()});
        Matrix m = applicantsByYear();
        fillRadar(*c, m, false, "출원인_연도(레)");
        ok &= write(c, folder, "07-radar.png");
        clearForRefill(*c);
        // Swapping turns the rows into spokes: 4 spokes with 8 polygons in place of 8 spokes with
        // 4.
        fillRadar(*c, m, true, "출원인_연도(레)");
        ok &= write(c, folder, "08-radar-swapped.png");
    }
    {
        auto c = Chart::create();
        fillValueChart(*c, {{"10-2001-0012345", "10-2002-0054321"},
                            {"권리성", "기술성", "시장성", "사업성", "경제성"},
                            {{3.5, 4.2, 2.8, 3.9, 4.6}, {2.1, 3.3, 4.8, 2.7, 3.0}}});
        ok &= write(c, folder, "09-value-chart.png");
    }
    {
        auto c = Chart::create();
        c->LoadDesign({ChartKind::Bar, false, QStringLiteral("저촉가능성 예측 - 기술 구성 요소")});
        fillConflict(*c, {{" 0%  ~  20%", "21% ~  40%", "41% ~  60%", "61% ~  80%", "81% ~ 100%"}, {14, 9, 6, 3, 1}});
        ok &= write(c, folder, "10-conflict.png");
    }
    {
        auto c = Chart::create();
        // No count is above 0, so no bar has a height and the scale cannot be taken from one.
        fillRanking(*c, {{"KR", "US", "JP"}, {0, 0, 0}}, "국가", "국가분석(랭) 모두 0");
        ok &= write(c, folder, "11-edge-all-zero.png");
    }
    {
        auto c = Chart::create();
        fillRanking(*c, {{"대한민국"}, {7}}, "국가", "국가분석(랭) 한 항목");
        ok &= write(c, folder, "12-edge-single-point.png");
    }
    {
        auto c = Chart::create();
        c->SetTitleText(2, "음수 값");
        fillValueChart(*c, {{"A", "B"}, {"권리성", "기술성", "시장성"}, {{3, -2, 1.5}, {-1, 2.5, 0}}});
        // Set after the fill, so this title is the one in the picture and not the text given
        // before it.
        c->SetTitleText(2, "음수 값이 있는 차트");
        ok &= write(c, folder, "13-edge-negative.png");
    }
    {
        auto c = Chart::create();
        Matrix m;
        // Forty series over fifteen years, 600 values, to crowd both the bars and the legend.
        for (int i = 0; i < 40; ++i) m.rowHeads.push_back("출원인 " + std::to_string(i + 1) + " 주식회사");
        for (int y = 1990; y < 2005; ++y) m.colHeads.push_back(std::to_string(y));
        for (int i = 0; i < 40; ++i) {
            m.values.emplace_back();
            // Here y is a column index, not a year as in the loop above. The remainder gives
            // repeatable counts from 0 to 10: i = 1, y = 2 gives 13 % 11 = 2.
            for (int y = 0; y < 15; ++y) m.values.back().push_back((i * 7 + y * 3) % 11);
        }
        fillTimeSeries(*c, m, false, "출원인분석(시) 많은 계열");
        ok &= write(c, folder, "14-edge-many-series.png");
    }
    {
        auto c = Chart::create();
        c->LoadDesign({ChartKind::Pie, false, QStringLiteral("빈 파이")});
        // The only item counts 0, so there is no total to take shares of.
        fillShare(*c, {{""}, {0}}, "출원인분석(점) 빈 표");
        ok &= write(c, folder, "15-edge-empty-pie.png");
    }
    {
        auto c = Chart::create();
        c->LoadDesign({ChartKind::Radar, false, QString()});
        fillRadar(*c, {{}, {}, {}}, false, "출원인_연도(레) 빈 표");
        ok &= write(c, folder, "16-edge-empty-radar.png");
    }
    {
        auto c = Chart::create();
        fillRanking(*c, {{"KR", "US", "JP", "DE", "EP", "CN", "FR", "GB"}, {42, 31, 27, 12, 9, 7, 3, 1}}, "국가",
                    "국가분석(랭)");
        c->setExportSize(QSize(1200, 700));
        ok &= write(c, folder, "17-ranking-large.png");
        // QSize() is Qt's invalid size, passed so that 1200 by 700 does not carry over to the next
        // picture.
        c->setExportSize(QSize());
        // Goes through the same export call as the PNG files; only the suffix of the name differs.
        ok &= write(c, folder, "18-ranking.bmp");
    }
    {
        auto c = Chart::create();
        c->LoadDesign({ChartKind::Radar, false, QString()});
        // Both value rows exist from the start because the loop below indexes them; the column
        // heads are added together with the values so the lengths stay equal.
        Matrix m{{"삼성전자주식회사", "엘지전자 주식회사"}, {}, {{}, {}}};
        for (int p = 0; p < 30; ++p) {
            m.colHeads.push_back("H01L " + std::to_string(21 + p));
            m.values[0].push_back(p % 5 + 2);
            m.values[1].push_back((p * 3) % 7);
        }
        fillRadar(*c, m, false, "출원인_기술(레) 많은 축");
        ok &= write(c, folder, "19-radar-many-spokes.png");
    }
    // One failed picture is enough for a non-zero exit code.
    return ok ? 0 : 1;
}
