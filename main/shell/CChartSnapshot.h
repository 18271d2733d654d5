#pragma once
// One analysis result kept by the main frame while its view is open: a matrix
// of texts (caption row first), an optional extra row of labels, the filter
// and condition texts, the title and the base name of the chart's picture.
// Views write it while they load their data; the Excel export and the HTML
// reports read it. Plain data, no widgets.

#include <QString>

class QDateTime;

#include <vector>

class CChartSnapshot {
public:
    // nRows counts the caption row; the cells are allocated empty when both
    // counts are above 0, the extra row when nExtra is above 0.
    CChartSnapshot(int nRows, int nCols, int nExtra, const QString& strTitle, const QString& strTimestamp);

    QString GetTitle() const { return m_strTitle; }
    QString GetTimestamp() const { return m_strTimestamp; }
    int GetRowCount() const { return m_nRows; }
    int GetColCount() const { return m_nCols; }
    int GetKind() const { return m_nKind; }
    int GetExtraCount() const { return m_nExtra; }

    // The base name of a new chart picture in the folder `chartDir`: the
    // local month, day, hour, minute and second of now, two digits each
    // (3 May 14:05:09 gives "0503140509"), followed by "_2", "_3", ... when
    // that name is taken: given out before by this program (two views opened
    // in the same second) or used by a picture lying in the folder. A
    // producer with a picture calls it once, saves the picture as
    // <chartDir>/<name>.bmp and gives the same name to its snapshot.
    static QString MakeTimestamp(const QString& chartDir);
    // The same at a given moment.
    static QString MakeTimestamp(const QString& chartDir, const QDateTime& now);

    // Layouts in a workbook.
    static constexpr int kMatrix = 0;
    static constexpr int kList = 1;

    int m_nRows;
    int m_nCols;
    int m_nExtra;
    int m_nKind = kMatrix;  // set by the producer right after construction
    QString m_strFilterInfo;
    QString m_strConditionInfo;
    std::vector<std::vector<QString>> m_ppCells;  // m_nRows rows of m_nCols texts
    std::vector<QString> m_pExtra;                // m_nExtra labels
    QString m_strTimestamp;                       // picture: <chart folder>/<timestamp>.bmp; empty: none
    QString m_strTitle;                           // chart name "(" subject name ")"

    // The view whose result this is; the frame uses it to remove the snapshot
    // of the view that closes and to export the active view's result.
    const void* m_pOwner = nullptr;
};
