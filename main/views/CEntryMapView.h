#pragma once
// The entry maps of nations, inventors, applicants and technologies
// (CHT017 to CHT020), one design in two map types chosen in the chart's
// condition dialog and returned with the chart ("A" exactly: the new-entry
// map, one line per entry with a triangle at the entry's year; anything
// else: the entry-period map, one line per item with a circle at every year
// in which it has patents and a red stroke joining successive years). A
// two-column list of the same rows sits below the map.

#include "main/views/CChartFormView.h"

#include <QString>

#include <vector>

class QTreeView;

namespace orbinal::views {

class ChartDrawing;
class ChartAreaWidget;

class CEntryMapView : public CChartFormView {
    Q_OBJECT
public:
    // What the four views differ in.
    struct Kind {
        QString chartId;       // "CHT017" ...: the review comment's chart
        int itemCaption;       // text-table position of the list's item column
        QString itemHeading;   // heading of an entry-period snapshot: "Nation" ...
    };

    // The new-entry map: one entry per '1' cell of the year-by-item table.
    struct Entries {
        std::vector<QString> names;  // m_astrEntryName
        std::vector<int> years;      // m_anEntryYear
        int minYear = 1000000;       // m_nMinYear
        int maxYear = 0;             // m_nMaxYear
    };
    // The entry-period map: one row per (item, year) of the table.
    struct Periods {
        std::vector<QString> rowItems;  // m_astrRowItem
        std::vector<int> rowYears;      // m_anRowYear
        std::vector<QString> items;     // m_astrItem without its closing ""
        std::vector<int> rowPlace;      // each row's item place
        int minYear = 1000000;          // m_nMinYearB
        int maxYear = 0;                // m_nMaxYearB
    };

    bool IsNewEntryMap() const { return m_bNewEntry; }
    const Entries& EntryData() const { return m_entries; }
    const Periods& PeriodData() const { return m_periods; }
    QTreeView* List() const { return m_listData; }
    ChartAreaWidget* ChartArea() const { return m_wndChartArea; }

    // The entries of a year-by-item cell table (items in row 0, years in
    // column 0), by row number and then column number.
    static Entries LoadEntries(const ChartCells& cells);
    // The distinct items in order of first appearance and each row's place
    // among them (texts compared exactly).
    static void CollectItemsB(Periods& periods);
    // Record the maps; the result is each line's logical y by place.
    static std::vector<int> DrawChartA(ChartDrawing& drawing, const Entries& entries);
    static std::vector<int> DrawChartB(ChartDrawing& drawing, const Periods& periods);

protected:
    CEntryMapView(ViewContext& context, int nIndex, Kind kind, FormLayout form, QWidget* parent);
    void PrepareView() override;
    void LoadChartData() override;
    void FillView() override;

private:
    void LoadChartDataA();
    void LoadChartDataB();

    Kind m_kind;
    bool m_bNewEntry = false;  // m_strChartType == "A"
    Entries m_entries;
    Periods m_periods;
    std::vector<int> m_anPosY;  // the lines' logical y of the last drawing
    ChartAreaWidget* m_wndChartArea = nullptr;
    QTreeView* m_listData = nullptr;
};

// The form of the entry maps: template 178 (nations), from which the others
// differ by the given units.
FormLayout EntryMapForm(const QString& caption, QSize size, int areaWidth, int listWidth, int captionTop,
                        int lowerShift);

}  // namespace orbinal::views
