#pragma once
// Dialog units of a font, for windows laid out as dialog templates give
// them: a quarter of the font's average character width across, an eighth
// of its height down.

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>

namespace orbinal {

struct DialogUnits {
    explicit DialogUnits(const QFont& font) {
        const QFontMetrics m(font);
        const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        baseX = double(m.horizontalAdvance(sample)) / 52.0;
        baseY = m.height();
    }
    int px(int x) const { return int(x * baseX / 4.0 + 0.5); }
    int py(int y) const { return int(y * baseY / 8.0 + 0.5); }
    QRect rect(int x, int y, int w, int h) const { return QRect(px(x), py(y), px(w), py(h)); }

    double baseX = 6;
    double baseY = 13;
};

}  // namespace orbinal
