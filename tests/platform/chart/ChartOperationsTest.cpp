// The chart's operations as the views call them: what each leaves in the
// chart, and how a call the chart cannot serve is reported.
#include "ViewSequences.h"

#include "platform/chart/CChartFX1.h"
#include "platform/chart/Chart.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <functional>

using namespace velt::chart;
using namespace velt::chart::test;

namespace {

// The parts of a chart that the views' calls set.
void expectSameChart(const ChartState& a, const ChartState& b) {
    // Non-fatal checks let one run report several differences, while the two size checks further
    // down are fatal because the loops index both charts with a's counts.
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.stacked100, b.stacked100);
    // A fatal check in a helper returns from the helper alone, so the calling test goes on after a
    // size mismatch. Without the early return, b would be read at series or points it may not
    // have.
    ASSERT_EQ(a.seriesCount, b.seriesCount);
    ASSERT_EQ(a.pointCount, b.pointCount);
    for (int s = 0; s < a.seriesCount; ++s)
        for (int p = 0; p < a.pointCount; ++p) {
            // The raw value is compared because value() turns an unset point into 0, which would
            // hide the difference between a point set to 0 and one never set.
            const double va = a.rawValue(s, p);
            const double vb = b.rawValue(s, p);
            // NaN marks a point that was never set, and NaN is unequal to itself, so two unset
            // points have to be matched explicitly.
            EXPECT_TRUE(va == vb || (std::isnan(va) && std::isnan(vb))) << "series " << s << " point " << p;
        }
    EXPECT_EQ(a.pointLabels, b.pointLabels);
    EXPECT_EQ(a.seriesLegends, b.seriesLegends);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.titleColor, b.titleColor);
    // Pointers are paired rather than the axes themselves, so the loop reads both charts' axes in
    // place without copying them.
    for (auto [x, y] : {std::pair{&a.valueAxis, &b.valueAxis}, std::pair{&a.categoryAxis, &b.categoryAxis}}) {
        EXPECT_EQ(x->style, y->style);
        EXPECT_EQ(x->title, y->title);
        EXPECT_EQ(x->titleColor, y->titleColor);
        // The scale maximum gets the same NaN treatment as the values: two NaN maxima count as
        // equal, one NaN against a number does not.
        EXPECT_TRUE(x->max == y->max || (std::isnan(x->max) && std::isnan(y->max)));
        EXPECT_EQ(x->option, y->option);
    }
}

// Rows are the items and become series, columns are the years and become points. The largest
// single value is 7 and the largest running total is 4+2+0+1+7 = 14; the scale expectations of the
// cumulative test rest on these two numbers, so changing a cell means working them out again.
Matrix threeItemsFiveYears() {
    return {{"KR", "US", "JP"},
            {"1998", "1999", "2000", "2001", "2002"},
            {{1, 0, 2, 3, 1}, {4, 2, 0, 1, 7}, {0, 0, 1, 0, 2}}};
}

}  // namespace

// A ranking becomes one series with a point for each item. The scale maximum is the largest count
// plus 5, here 12 + 5 = 17.
TEST(ChartOperations, RankingFillLeavesPointsLabelsAndScale) {
    auto chart = Chart::create();
    fillRanking(*chart, {{"대한민국", "미국", "일본"}, {12, 7, 3}}, "국가", "국가분석(랭)");
    // This refers to the chart's live state, so it shows whatever the chart holds at the moment of
    // each check.
    const ChartState& st = chart->state();

    // A successful call clears the error, so Ok here speaks for the last call of the fill; the
    // checks below show what the earlier calls left behind.
    EXPECT_EQ(chart->LastError(), ChartStatus::Ok) << chart->LastErrorText().toStdString();
    EXPECT_FALSE(chart->isOpen());
    ASSERT_EQ(st.seriesCount, 1);
    ASSERT_EQ(st.pointCount, 3);
    EXPECT_EQ(st.value(0, 0), 12);
    EXPECT_EQ(st.value(0, 1), 7);
    EXPECT_EQ(st.value(0, 2), 3);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into further macro arguments. The one-element list below has no comma and does without them.
    EXPECT_EQ(st.pointLabels,
              (std::vector<QString>{QStringLiteral("대한민국"), QStringLiteral("미국"), QStringLiteral("일본")}));
    EXPECT_EQ(st.seriesLegends, std::vector<QString>{QStringLiteral("건수")});
    EXPECT_EQ(st.title, QStringLiteral("국가분석(랭)"));
    EXPECT_EQ(st.titleColor, QColor(Qt::black));
    EXPECT_EQ(st.titleStyle, 272);
    EXPECT_EQ(st.chartOption, 50);
    EXPECT_EQ(st.valueAxis.max, 17);
    EXPECT_EQ(st.valueAxis.option, 0);
    // Only the grid bit is tested, so the style may carry other bits as well.
    EXPECT_TRUE(st.valueAxis.style & kAxisStyleGrid);
    EXPECT_EQ(st.valueAxis.title, QStringLiteral("국가"));
    EXPECT_EQ(st.valueAxis.titleColor, QColor(0, 0, 255));
    EXPECT_EQ(st.categoryAxis.title, QStringLiteral("건수"));
    EXPECT_EQ(st.categoryAxis.titleColor, QColor(255, 0, 0));
}

// The lowest byte is red, the next green and the third blue, the reverse of the usual RRGGBB
// reading: 0x123456 gives red 0x56, green 0x34 and blue 0x12. Title and axis title take the same
// number and must arrive at the same colour.
TEST(ChartOperations, WindowsColourValuesAreBlueGreenRed) {
    struct Case {
        std::uint32_t bgr;
        QColor expected;
    };
    const Case cases[] = {
        {0xFF0000, QColor(0, 0, 255)},
        {0x0000FF, QColor(255, 0, 0)},
        {0x00FF00, QColor(0, 255, 0)},
        {0x000000, QColor(0, 0, 0)},
        {0x123456, QColor(0x56, 0x34, 0x12)},
        {0xFF123456, QColor(0x56, 0x34, 0x12)},  // the top byte is not part of the colour
    };
    for (const Case& c : cases) {
        auto chart = Chart::create();
        chart->SetTitleColor(2, c.bgr);
        // GetAxis hands out an axis object whose setters write through to the chart, which is why
        // the change can be read from the chart's state afterwards.
        chart->GetAxis(2).SetAxisTitleColor(c.bgr);
        EXPECT_EQ(chart->state().titleColor, c.expected) << std::hex << c.bgr;
        EXPECT_EQ(chart->state().categoryAxis.titleColor, c.expected) << std::hex << c.bgr;
    }
}

// The same text goes in as std::string, char literal, QString and std::string_view. The narrow
// ones must be decoded as UTF-8: the eight syllables take three bytes each, so reading byte by
// byte would give 24 characters instead of 8.
TEST(ChartOperations, TextsArriveTheSameFromEveryStringType) {
    auto chart = Chart::create();
    chart->OpenValues(1, 3, 3);
    // Labels and legends are accepted after closing, because their valid indexes come from the
    // sizes last opened and not from the chart being open.
    chart->CloseValues(1);
    const std::string utf8 = "삼성전자주식회사";
    chart->SetPointLabel(0, utf8);
    chart->SetPointLabel(1, "삼성전자주식회사");
    chart->SetPointLabel(2, QStringLiteral("삼성전자주식회사"));
    chart->SetSeriesLegend(0, std::string_view(utf8));
    for (const QString& label : chart->state().pointLabels) {
        EXPECT_EQ(label, QStringLiteral("삼성전자주식회사"));
    }
    EXPECT_EQ(chart->state().seriesLegends[0], QStringLiteral("삼성전자주식회사"));
}

// Every call the chart cannot serve returns its error, leaves a text the
// caller can read, and changes nothing.
TEST(ChartOperations, CallsOutsideWhatWasOpenedAreRefused) {
    // Wrapping the calls in std::function lets chart and axis calls with different arguments share
    // one table and one set of checks.
    struct Case {
        const char* name;
        std::function<ChartStatus(Chart&)> call;
        ChartStatus expected;
    };
    // The chart under test has 2 series and 3 points, so series 2 and point 3 are the first
    // indexes past the end. A bad index, title or axis number gives OutOfRange, and a bad kind,
    // size, number, format or path gives BadArgument. The oversized request asks for 10^12 values,
    // more than a 32-bit int can count, and must be refused like a negative size.
    const Case cases[] = {
        {"SetValue series -1", [](Chart& c) { return c.SetValue(-1, 0, 5); }, ChartStatus::OutOfRange},
        {"SetValue series past the last", [](Chart& c) { return c.SetValue(2, 0, 5); }, ChartStatus::OutOfRange},
        {"SetValue point -1", [](Chart& c) { return c.SetValue(0, -1, 5); }, ChartStatus::OutOfRange},
        {"SetValue point past the last", [](Chart& c) { return c.SetValue(0, 3, 5); }, ChartStatus::OutOfRange},
        {"SetPointLabel past the last", [](Chart& c) { return c.SetPointLabel(3, "x"); }, ChartStatus::OutOfRange},
        {"SetPointLabel -1", [](Chart& c) { return c.SetPointLabel(-1, "x"); }, ChartStatus::OutOfRange},
        {"SetSeriesLegend past the last", [](Chart& c) { return c.SetSeriesLegend(2, "x"); }, ChartStatus::OutOfRange},
        {"SetTitleText of title 0", [](Chart& c) { return c.SetTitleText(0, "x"); }, ChartStatus::OutOfRange},
        {"SetTitleStyle of title 3", [](Chart& c) { return c.SetTitleStyle(3, 272); }, ChartStatus::OutOfRange},
        {"SetTitleColor of title 1", [](Chart& c) { return c.SetTitleColor(1, 0xFF); }, ChartStatus::OutOfRange},
        {"axis 1", [](Chart& c) { return c.GetAxis(1).SetAxisTitle("x"); }, ChartStatus::OutOfRange},
        {"axis 7 max", [](Chart& c) { return c.GetAxis(7).SetAxisMax(3); }, ChartStatus::OutOfRange},
        {"axis -1 style", [](Chart& c) { return c.GetAxis(-1).SetAxisStyle(2); }, ChartStatus::OutOfRange},
        {"OpenValues of kind 2", [](Chart& c) { return c.OpenValues(2, 1, 1); }, ChartStatus::BadArgument},
        {"OpenValues of -1 series", [](Chart& c) { return c.OpenValues(1, -1, 3); }, ChartStatus::BadArgument},
        {"OpenValues of -3 points", [](Chart& c) { return c.OpenValues(1, 2, -3); }, ChartStatus::BadArgument},
        {"OpenValues far too large", [](Chart& c) { return c.OpenValues(1, 1'000'000, 1'000'000); },
         ChartStatus::BadArgument},
        {"CloseValues of kind 0", [](Chart& c) { return c.CloseValues(0); }, ChartStatus::BadArgument},
        {"SetChartKind 99", [](Chart& c) { return c.SetChartKind(99); }, ChartStatus::BadArgument},
        {"SetAxisMax NaN", [](Chart& c) { return c.GetAxis(0).SetAxisMax(std::nan("")); }, ChartStatus::BadArgument},
        {"SetAxisMax infinite", [](Chart& c) { return c.GetAxis(0).SetAxisMax(HUGE_VAL); }, ChartStatus::BadArgument},
        {"SetAxisOption -1", [](Chart& c) { return c.GetAxis(0).SetAxisOption(-1); }, ChartStatus::BadArgument},
        {"ExportPicture format 2", [](Chart& c) { return c.ExportPicture(2, "/tmp/x.bmp"); }, ChartStatus::BadArgument},
        {"ExportPicture without path", [](Chart& c) { return c.ExportPicture(1, ""); }, ChartStatus::BadArgument},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Left open, so that SetValue is refused for its index and not for
        // the missing OpenValues.
        auto chart = Chart::create();
        // The table's index cases depend on exactly these sizes. If opening failed, the refusals
        // below would come from a chart with no series or points, so the test stops here.
        ASSERT_EQ(chart->OpenValues(1, 2, 3), ChartStatus::Ok);
        // Values, a label, a legend, a title and a scale maximum are filled in first, so that a
        // refused call that resets one of them shows up as a difference.
        chart->SetValue(0, 0, 1);
        chart->SetValue(1, 2, 4);
        chart->SetPointLabel(0, "A");
        chart->SetSeriesLegend(1, "S");
        chart->SetTitleText(2, "T");
        chart->GetAxis(0).SetAxisMax(9);
        // This has to be a copy. A reference would follow the chart, and the comparison after the
        // call would set the state against itself.
        const ChartState before = chart->state();

        EXPECT_EQ(tc.call(*chart), tc.expected);
        EXPECT_EQ(chart->LastError(), tc.expected);
        EXPECT_FALSE(chart->LastErrorText().isEmpty());
        expectSameChart(chart->state(), before);
        // A refused call must not end the open phase either, which matters most for the
        // CloseValues and OpenValues cases.
        EXPECT_TRUE(chart->isOpen());
    }
}

// Values can be written only between OpenValues and CloseValues. Labels and legends depend on the
// counts instead, so on a new chart, which has none, even index 0 is OutOfRange rather than
// NotOpen.
TEST(ChartOperations, ValuesNeedOpenValuesFirst) {
    auto chart = Chart::create();
    EXPECT_EQ(chart->SetValue(0, 0, 1), ChartStatus::NotOpen);
    EXPECT_EQ(chart->CloseValues(1), ChartStatus::NotOpen);
    EXPECT_EQ(chart->SetPointLabel(0, "x"), ChartStatus::OutOfRange);
    EXPECT_EQ(chart->SetSeriesLegend(0, "x"), ChartStatus::OutOfRange);

    ASSERT_EQ(chart->OpenValues(1, 1, 2), ChartStatus::Ok);
    ASSERT_EQ(chart->SetValue(0, 1, 3), ChartStatus::Ok);
    ASSERT_EQ(chart->CloseValues(1), ChartStatus::Ok);
    // Closing ends the writing phase although the sizes remain, and a second close is refused in
    // the same way as one without an open.
    EXPECT_EQ(chart->SetValue(0, 0, 1), ChartStatus::NotOpen);
    EXPECT_EQ(chart->CloseValues(1), ChartStatus::NotOpen);
    // Point 0 was only addressed after closing, so NaN here also proves that the refused SetValue
    // wrote nothing.
    EXPECT_TRUE(std::isnan(chart->state().rawValue(0, 0)));
    EXPECT_EQ(chart->state().value(0, 0), 0);  // a value never set draws as 0
    EXPECT_EQ(chart->state().value(0, 1), 3);
}

// The first call has to fail, otherwise there would be no error code and text for the second one
// to clear. Kind number 3 is then stored as Area.
TEST(ChartOperations, SuccessfulCallClearsTheLastError) {
    auto chart = Chart::create();
    ASSERT_EQ(chart->SetChartKind(42), ChartStatus::BadArgument);
    ASSERT_FALSE(chart->LastErrorText().isEmpty());
    EXPECT_EQ(chart->SetChartKind(3), ChartStatus::Ok);
    EXPECT_EQ(chart->LastError(), ChartStatus::Ok);
    EXPECT_TRUE(chart->LastErrorText().isEmpty());
    EXPECT_EQ(chart->state().kind, ChartKind::Area);
}

// The chart shrinks from 2 series by 3 points to 1 by 2. Label A at index 0 survives, index 1 was
// never set and stays empty, and C at index 2 falls away, as does the legend of series 1.
TEST(ChartOperations, ReopeningForgetsValuesAndKeepsLabelsThatStillFit) {
    auto chart = Chart::create();
    chart->OpenValues(1, 2, 3);
    chart->SetValue(0, 0, 5);
    chart->CloseValues(1);
    chart->SetPointLabel(0, "A");
    chart->SetPointLabel(2, "C");
    chart->SetSeriesLegend(1, "S2");

    ASSERT_EQ(chart->OpenValues(1, 1, 2), ChartStatus::Ok);
    chart->CloseValues(1);
    const ChartState& st = chart->state();
    // The 5 written before reopening is gone although series 0, point 0 still exists: values
    // restart as unset, unlike the labels.
    EXPECT_TRUE(std::isnan(st.rawValue(0, 0)));
    EXPECT_EQ(st.pointLabels, (std::vector<QString>{QStringLiteral("A"), QString()}));
    EXPECT_EQ(st.seriesLegends, std::vector<QString>{QString()});
    // The index that was valid under the first opening is now past the end, so the range follows
    // the latest OpenValues.
    EXPECT_EQ(chart->SetPointLabel(2, "C"), ChartStatus::OutOfRange);
}

// A view that holds no chart (the handle is empty or was released) gets an
// error back from every call instead of crashing.
TEST(ChartOperations, EmptyHandleAnswersEveryCallWithNoChart) {
    // Expected results are left out of the table because there is just one, NoChart. The NaN entry
    // shows that the missing chart is reported ahead of a bad argument: on a real chart the same
    // call gives BadArgument.
    const std::vector<std::pair<const char*, std::function<ChartStatus(Chart&)>>> calls = {
        {"OpenValues", [](Chart& c) { return c.OpenValues(1, 1, 1); }},
        {"SetValue", [](Chart& c) { return c.SetValue(0, 0, 1); }},
        {"CloseValues", [](Chart& c) { return c.CloseValues(1); }},
        {"SetPointLabel", [](Chart& c) { return c.SetPointLabel(0, "x"); }},
        {"SetSeriesLegend", [](Chart& c) { return c.SetSeriesLegend(0, "x"); }},
        {"SetTitleText", [](Chart& c) { return c.SetTitleText(2, "x"); }},
        {"SetTitleStyle", [](Chart& c) { return c.SetTitleStyle(2, 272); }},
        {"SetTitleColor", [](Chart& c) { return c.SetTitleColor(2, 0); }},
        {"SetChartKind", [](Chart& c) { return c.SetChartKind(2); }},
        {"SetChartOption", [](Chart& c) { return c.SetChartOption(50); }},
        {"SetIndexedOption", [](Chart& c) { return c.SetIndexedOption(4, 25); }},
        {"ClearChart", [](Chart& c) { return c.ClearChart(8); }},
        {"SetDisplaySwitch", [](Chart& c) { return c.SetDisplaySwitch(1); }},
        {"ExportPicture", [](Chart& c) { return c.ExportPicture(1, "/tmp/never-written.bmp"); }},
        {"SetAxisStyle", [](Chart& c) { return c.GetAxis(0).SetAxisStyle(2); }},
        {"SetAxisTitle", [](Chart& c) { return c.GetAxis(0).SetAxisTitle("x"); }},
        {"SetAxisTitleColor", [](Chart& c) { return c.GetAxis(2).SetAxisTitleColor(0xFF); }},
        {"SetAxisMax", [](Chart& c) { return c.GetAxis(0).SetAxisMax(5); }},
        {"SetAxisMax NaN", [](Chart& c) { return c.GetAxis(0).SetAxisMax(std::nan("")); }},
        {"SetAxisOption", [](Chart& c) { return c.GetAxis(0).SetAxisOption(0); }},
        {"LoadDesign", [](Chart& c) { return c.LoadDesign({}); }},
    };
    // There are two ways to an empty handle: one that never held a chart, and one that held a
    // chart and let it go. Both must behave alike.
    ChartPtr never;
    ChartPtr released(Chart::create());
    released.Release();
    for (ChartPtr* handle : {&never, &released}) {
        EXPECT_FALSE(*handle);
        for (const auto& [name, call] : calls) {
            SCOPED_TRACE(name);
            // The first star reaches the ChartPtr and the second is the handle's own dereference,
            // which yields a usable Chart even when the handle is empty. That is what lets a view
            // call through it without testing it first.
            EXPECT_EQ(call(**handle), ChartStatus::NoChart);
            EXPECT_EQ((*handle)->LastError(), ChartStatus::NoChart);
            EXPECT_FALSE((*handle)->LastErrorText().isEmpty());
        }
        // This getter returns a style and has no room for a status, so without a chart it answers
        // 0.
        EXPECT_EQ((*handle)->GetAxis(0).GetAxisStyle(), 0);
    }
}

// The chart handle and the axis are taken while the window lives and used after it is gone. Both
// must notice the loss by themselves, since nothing here resets them.
TEST(ChartOperations, ChartOfADestroyedWindowAnswersNoChart) {
    // Allocated by hand so that the window can be destroyed in the middle of the test while the
    // handles stay in scope.
    auto* window = new CChartFX1;
    ChartPtr chart = window->GetChart();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->OpenValues(1, 1, 1), ChartStatus::Ok);
    // The axis is fetched before the deletion on purpose: fetching it afterwards would not show
    // how an axis object already held by a caller behaves.
    ChartAxis axis = chart->GetAxis(0);
    delete window;

    EXPECT_EQ(chart->SetValue(0, 0, 1), ChartStatus::NoChart);
    EXPECT_EQ(axis.SetAxisMax(3), ChartStatus::NoChart);
    EXPECT_TRUE(chart->LastErrorText().contains(QStringLiteral("destroyed")));
}

// Flags are bits that can be combined: 384 is 256 + 128 and clears scale and titles together. A
// bit the chart does not know is accepted with Ok and changes nothing checked here.
TEST(ChartOperations, ClearChartFlagsClearWhatTheyName) {
    struct Case {
        const char* name;
        long flags;
        std::function<void(const ChartState&)> check;
    };
    const Case cases[] = {
        {"8 values", 8,
         [](const ChartState& st) {
             // Clearing the values drops the series and points themselves, and the point labels go
             // with them, yet the scale maximum of 17 stays until the axis flags are used.
             EXPECT_EQ(st.seriesCount, 0);
             EXPECT_EQ(st.pointCount, 0);
             EXPECT_TRUE(st.pointLabels.empty());
             EXPECT_EQ(st.valueAxis.max, 17);
         }},
        {"64 point labels", 64,
         [](const ChartState& st) {
             EXPECT_EQ(st.pointCount, 3);
             EXPECT_EQ(st.value(0, 0), 12);
             // The texts are emptied but the three slots remain, because the points still exist.
             // Legends behave the same way under 512, with one slot for the one series.
             EXPECT_EQ(st.pointLabels, std::vector<QString>(3));
             EXPECT_EQ(st.seriesLegends[0], QStringLiteral("건수"));
         }},
        {"512 legends", 512,
         [](const ChartState& st) {
             EXPECT_EQ(st.seriesLegends, std::vector<QString>(1));
             EXPECT_EQ(st.pointLabels[0], QStringLiteral("KR"));
         }},
        {"384 axis scale and titles", 384,
         [](const ChartState& st) {
             // The axis returns to its unset state: no maximum, option -1, no title and black as
             // the title colour. The values are untouched.
             EXPECT_FALSE(st.valueAxis.hasMax());
             EXPECT_EQ(st.valueAxis.option, -1);
             EXPECT_TRUE(st.valueAxis.title.isEmpty());
             EXPECT_TRUE(st.categoryAxis.title.isEmpty());
             EXPECT_EQ(st.valueAxis.titleColor, QColor(Qt::black));
             EXPECT_EQ(st.value(0, 1), 7);
         }},
        {"unknown bit 1", 1,
         [](const ChartState& st) {
             EXPECT_EQ(st.pointCount, 3);
             EXPECT_EQ(st.valueAxis.max, 17);
             EXPECT_EQ(st.valueAxis.title, QStringLiteral("국가"));
         }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto chart = Chart::create();
        // The design goes in before the fill, which sets a title of its own, so the title checked
        // at the end is the fill's and not the design's. The fill leaves the kind alone, so Pie
        // has to survive both the fill and the clear.
        chart->LoadDesign({ChartKind::Pie, false, QStringLiteral("설계 제목")});
        fillRanking(*chart, {{"KR", "US", "JP"}, {12, 7, 3}}, "국가", "국가분석(랭)");
        EXPECT_EQ(chart->ClearChart(tc.flags), ChartStatus::Ok);
        tc.check(chart->state());
        // The design and the title are not the chart's data.
        EXPECT_EQ(chart->state().kind, ChartKind::Pie);
        EXPECT_EQ(chart->state().title, QStringLiteral("국가분석(랭)"));
    }
}

// The plain fill gives bars and the cumulative one an area chart. Toggling back must restore the
// kind, the values and the scale, with nothing of the running totals left over.
TEST(ChartOperations, CumulativeToggleDrawsRunningTotalsAndReturnsToTheFirstChart) {
    auto chart = Chart::create();
    const Matrix data = threeItemsFiveYears();
    // The fill returns the scale maximum it worked out: the largest single value 7, plus 5.
    EXPECT_EQ(fillTimeSeries(*chart, data, false, "국가분석(시)"), 12);
    // Copied, because the same chart is cleared and refilled below and compared with this first
    // state at the end.
    const ChartState opened = chart->state();
    EXPECT_EQ(opened.kind, ChartKind::Bar);

    clearForRefill(*chart);
    EXPECT_EQ(chart->state().seriesCount, 0);
    EXPECT_EQ(fillTimeSeries(*chart, data, true, "국가분석(시)"), 19);  // largest total 14, + 5
    const ChartState& cumulative = chart->state();
    EXPECT_EQ(cumulative.kind, ChartKind::Area);
    ASSERT_EQ(cumulative.seriesCount, 3);
    ASSERT_EQ(cumulative.pointCount, 5);
    // Sums run along each item's own years and do not carry over to the next item. For the second
    // row, 4, 2, 0, 1, 7 becomes 4, 6, 6, 7, 14.
    const double expected[3][5] = {{1, 1, 3, 6, 7}, {4, 6, 6, 7, 14}, {0, 0, 1, 1, 3}};
    for (int s = 0; s < 3; ++s)
        for (int p = 0; p < 5; ++p) {
            EXPECT_EQ(cumulative.value(s, p), expected[s][p]) << s << "," << p;
        }
    EXPECT_EQ(cumulative.valueAxis.max, 19);
    EXPECT_EQ(cumulative.valueAxis.title, QStringLiteral("Number of Appliance"));
    EXPECT_EQ(cumulative.categoryAxis.title, QStringLiteral("Year"));
    EXPECT_EQ(cumulative.title, QStringLiteral("국가분석(시)"));  // not set again, kept
    EXPECT_TRUE(chart->displayOn());

    clearForRefill(*chart);
    fillTimeSeries(*chart, data, false, "국가분석(시)");
    expectSameChart(chart->state(), opened);
}

// The kind comes from the design, and the fill keeps it in both directions. Swapping turns 2
// series of 3 points into 3 series of 2 points, with row and column names trading places as
// legends and labels.
TEST(ChartOperations, RadarSwapExchangesSeriesAndPointsAndSwapsBack) {
    auto chart = Chart::create();
    chart->LoadDesign({ChartKind::Radar, false, QString()});
    const Matrix data{{"R1", "R2"}, {"C1", "C2", "C3"}, {{1, 2, 3}, {4, 5, 6}}};
    fillRadar(*chart, data, false, "출원인_연도(레)");
    // Kept as a copy, since it serves twice after the chart has been refilled: as the source for
    // the transposed values and as the state to return to.
    const ChartState table = chart->state();
    EXPECT_EQ(table.seriesCount, 2);
    EXPECT_EQ(table.pointCount, 3);
    // The largest cell is 6, so the unswapped scale leaves 1 above it, while the swapped one
    // further down ends at 11 and leaves 5.
    EXPECT_EQ(table.valueAxis.max, 7);

    clearForRefill(*chart);
    fillRadar(*chart, data, true, "출원인_연도(레)");
    const ChartState& swapped = chart->state();
    EXPECT_EQ(swapped.kind, ChartKind::Radar);
    ASSERT_EQ(swapped.seriesCount, 3);
    ASSERT_EQ(swapped.pointCount, 2);
    EXPECT_EQ(swapped.seriesLegends,
              (std::vector<QString>{QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")}));
    EXPECT_EQ(swapped.pointLabels, (std::vector<QString>{QStringLiteral("R1"), QStringLiteral("R2")}));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            // The indexes are exchanged: the table's series 1, point 0 holds 4, and the swapped
            // chart must show that 4 at series 0, point 1.
            EXPECT_EQ(swapped.value(c, r), table.value(r, c));
        }
    EXPECT_EQ(swapped.valueAxis.max, 11);
    EXPECT_EQ(swapped.valueAxis.option, -1);  // the swap sets no option after the clear

    clearForRefill(*chart);
    fillRadar(*chart, data, false, "출원인_연도(레)");
    // This comparison includes the axis maximum and option, so the unswapped fill has to put back
    // both after the swap changed them.
    expectSameChart(chart->state(), table);
}

// Changes made while the display is off are gathered into a single repaint when it is switched on;
// after that a change repaints at once.
TEST(ChartOperations, DisplaySwitchHoldsBackRepaintsUntilSwitchedOn) {
    auto chart = Chart::create();
    int repaints = 0;
    chart->setChangedCallback([&] { ++repaints; });

    chart->SetDisplaySwitch(0);
    // The count restarts here so that a notification from the switch-off itself, if one came, does
    // not disturb the numbers below.
    repaints = 0;
    fillRanking(*chart, {{"KR"}, {3}}, "국가", "국가분석(랭)");
    EXPECT_EQ(repaints, 0);
    // The ranking fill does not switch the display on by itself, so the caller has to do it.
    EXPECT_FALSE(chart->displayOn());
    chart->SetDisplaySwitch(1);
    // The whole fill made many changes, yet exactly one repaint follows.
    EXPECT_EQ(repaints, 1);
    chart->SetTitleText(2, "다른 제목");
    EXPECT_EQ(repaints, 2);
}

// Indexed options are stored under their own index, so 4 and 14 stay separate entries although
// both hold 25.
TEST(ChartOperations, OptionsGivenByNumberAreKept) {
    auto chart = Chart::create();
    EXPECT_EQ(chart->SetChartOption(50), ChartStatus::Ok);
    EXPECT_EQ(chart->SetIndexedOption(4, 25), ChartStatus::Ok);
    EXPECT_EQ(chart->SetIndexedOption(14, 25), ChartStatus::Ok);
    EXPECT_EQ(chart->SetTitleStyle(2, 272), ChartStatus::Ok);
    EXPECT_EQ(chart->state().chartOption, 50);
    EXPECT_EQ(chart->state().indexedOptions, (std::map<long, long>{{4, 25}, {14, 25}}));
    EXPECT_EQ(chart->state().titleStyle, 272);
}

// The design passed to the constructor is already in the chart when the first handle is taken,
// without a LoadDesign call by the view.
TEST(ChartOperations, WindowTakesItsFormsDesign) {
    CChartFX1 window({ChartKind::Bar, true, QStringLiteral("세부기술 점유율 분석")});
    ChartPtr chart = window.GetChart();
    EXPECT_EQ(chart->state().kind, ChartKind::Bar);
    EXPECT_TRUE(chart->state().stacked100);
    EXPECT_EQ(chart->state().title, QStringLiteral("세부기술 점유율 분석"));
    // Two handles of one window are the same chart.
    EXPECT_EQ(window.GetChart().get(), chart.get());
}
