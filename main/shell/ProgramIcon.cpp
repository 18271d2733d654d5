/*
 * Draws the program icon in code at five pixel sizes and keeps the finished result for later
 * calls. Each size is painted afresh from the same proportions, not scaled from one picture.
 */
#include "main/shell/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace orbinal {

QIcon ProgramIcon() {
    // Built on the first call, which must come after the QApplication exists, since QPixmap needs
    // it.
    static const QIcon icon = [] {
        QIcon made;
        for (int size : {16, 24, 32, 48, 64}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x1E, 0x7A, 0x4C));
            painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
            // A root with two branches: the subject tree the program is about.
            const double u = size / 16.0;
            // Coordinates lie on a 16-unit grid: at 48 pixels u is 3, so the line is 4.2 wide.
            QPen line(Qt::white, std::max(1.0, 1.4 * u));
            painter.setPen(line);
            painter.drawLine(QPointF(5 * u, 5 * u), QPointF(5 * u, 11.5 * u));
            painter.drawLine(QPointF(5 * u, 8 * u), QPointF(9 * u, 8 * u));
            painter.drawLine(QPointF(5 * u, 11.5 * u), QPointF(9 * u, 11.5 * u));
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            // Drawn after the lines, so the boxes cover their ends.
            painter.drawRect(QRectF(3 * u, 2.5 * u, 4 * u, 3 * u));
            painter.drawRect(QRectF(9 * u, 6.5 * u, 4.5 * u, 3 * u));
            painter.drawRect(QRectF(9 * u, 10 * u, 4.5 * u, 3 * u));
            made.addPixmap(pixmap);
        }
        return made;
    }();
    return icon;
}

}  // namespace orbinal
