#include "main/shell/CChartSnapshot.h"

#include <QDateTime>

CChartSnapshot::CChartSnapshot(int nRows, int nCols, int nExtra, const QString& strTitle, const QString& strTimestamp)
    : m_nRows(nRows), m_nCols(nCols), m_nExtra(nExtra), m_strTimestamp(strTimestamp), m_strTitle(strTitle) {
    if (nRows > 0 && nCols > 0) m_ppCells.assign(size_t(nRows), std::vector<QString>(size_t(nCols)));
    if (nExtra > 0) m_pExtra.assign(size_t(nExtra), QString());
}

QString CChartSnapshot::MakeTimestamp() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return QString::number(d.month()) + QString::number(d.day()) + QString::number(t.hour()) +
           QString::number(t.minute()) + QString::number(t.second());
}
