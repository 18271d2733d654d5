#pragma once
// Where an analysis view's form puts its controls, in the dialog units of the
// form's template, and the one conversion of dialog units to pixels.

#include <QRect>
#include <QSize>
#include <QString>

namespace orbinal::views {

// Control ids of the analysis forms; each control's object name is its id
// ("1025"), so tests and the views find them by the template's numbers.
enum FormControlId : int {
    kIdChartControl = 1012,    // the charting control
    kIdReview = 1025,          // review comment, multi-line
    kIdChartArea = 1070,       // the chart area of the views that draw themselves
    kIdDataList = 1071,        // the list of the drawn charts' numbers
    kIdCondition = 1073,       // condition text, read-only
    kIdFilter = 1074,          // filter text, read-only (charts and drawn views)
    kIdGrid = 1074,            // the grid of the grid views
    kIdGridFilter = 1075,      // filter text of the grid views
    kIdReviewLabel = 1085,     // "검토의견:"
    kIdFilterLabel = 1086,     // "필터링 정보:"
    kIdConditionLabel = 1087,  // "검색식 정보:"
    kIdCaption = 1089,         // the chart's name, centred above the chart or grid
};

// One form: every rectangle in dialog units. An empty rectangle leaves the
// control out.
struct FormLayout {
    QSize size;            // the whole form
    QString caption;       // 1089 as the template stores it (replaced at opening)
    QRect captionRect;     // 1089
    QRect area;            // the chart (1012 or 1070) or the grid (1074)
    QRect list;            // 1071
    QRect reviewLabel;     // 1085
    QRect review;          // 1025
    QRect filterLabel;     // 1086
    QRect conditionLabel;  // 1087
    QRect filter;          // the filter text
    int filterId = kIdFilter;
    QRect condition;  // 1073
    // Texts 1085, 1086 and 1087 keep when their form fixes them (no text of
    // the frame reaches them); empty: the frame's texts.
    QString fixedReviewLabel;
    QString fixedFilterLabel;
    QString fixedConditionLabel;
};

// Dialog units of the forms' font ("System" 10) to pixels: two pixels per
// unit across and down, so a chart area of 345 x 193 units gives the
// 690 x 386 pixels at which the report page shows its picture.
inline constexpr int kPixelsPerDialogUnit = 2;
constexpr int DialogUnitsToPixels(int units) {
    return units * kPixelsPerDialogUnit;
}
inline QRect DialogUnitsToPixels(const QRect& units) {
    return {DialogUnitsToPixels(units.x()), DialogUnitsToPixels(units.y()), DialogUnitsToPixels(units.width()),
            DialogUnitsToPixels(units.height())};
}
inline QSize DialogUnitsToPixels(const QSize& units) {
    return {DialogUnitsToPixels(units.width()), DialogUnitsToPixels(units.height())};
}

}  // namespace orbinal::views
