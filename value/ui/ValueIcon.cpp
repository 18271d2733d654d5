/*
 * Paints the icon at 16, 32 and 48 pixels on the first call and returns that same icon afterwards.
 * QPixmap needs the GUI application to exist by that first call.
 */
#include "value/ui/ValueIcon.h"

#include <QPainter>
#include <QPixmap>

namespace velt::value {

QIcon valueProgramIcon() {
    static const QIcon icon = [] {
        QIcon made;
        for (int size : {16, 32, 48}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x1F, 0x5F, 0xA8));
            painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
            painter.setBrush(Qt::white);
            const double bar = size / 6.0;
            const double heights[3] = {0.30, 0.50, 0.72};
            for (int i = 0; i < 3; ++i) {
                const double h = heights[i] * size;
                // At size 48 a bar is 8 wide: the bars start at x 8, 20 and 32 and stand on y 40,
                // the tallest (34.56) reaching up to y 5.44.
                painter.drawRect(QRectF(bar * (1 + 1.5 * i), size - bar - h, bar, h));
            }
            made.addPixmap(pixmap);
        }
        return made;
    }();
    return icon;
}

}  // namespace velt::value
