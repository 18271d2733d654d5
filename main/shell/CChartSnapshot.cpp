/*
 * Sizes the text grid of one analysis result and picks a base name for its chart picture that
 * neither an earlier call nor a file on disk has taken.
 */
#include "main/shell/CChartSnapshot.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <set>

CChartSnapshot::CChartSnapshot(int nRows, int nCols, int nExtra, const QString& strTitle, const QString& strTimestamp)
    : m_nRows(nRows), m_nCols(nCols), m_nExtra(nExtra), m_strTimestamp(strTimestamp), m_strTitle(strTitle) {
    // With a count of 0 or less the vector stays empty, but the count members still hold the
    // number passed in.
    if (nRows > 0 && nCols > 0) m_ppCells.assign(size_t(nRows), std::vector<QString>(size_t(nCols)));
    if (nExtra > 0) m_pExtra.assign(size_t(nExtra), QString());
}

QString CChartSnapshot::MakeTimestamp(const QString& chartDir) {
    return MakeTimestamp(chartDir, QDateTime::currentDateTime());
}

QString CChartSnapshot::MakeTimestamp(const QString& chartDir, const QDateTime& now) {
    // Names given out in this run, by folder: the picture of a name given out
    // a moment ago may not be written yet.
    static std::set<QString> givenOut;
    const QString base = now.toString(QStringLiteral("MMddHHmmss"));
    const QDir folder(chartDir);
    QString name = base;
    for (int n = 2;; ++n) {
        const QString picture = folder.filePath(name + QStringLiteral(".bmp"));
        if (!givenOut.count(picture) && !QFileInfo::exists(picture)) {
            givenOut.insert(picture);
            return name;
        }
        // With 0503140509.bmp on disk, the first call returns 0503140509_2 and the next in that
        // second 0503140509_3.
        name = base + u'_' + QString::number(n);
    }
}
