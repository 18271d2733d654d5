#include "value/ui/RuledTable.h"

#include "platform/forms/Twips.h"
#include "value/ui/EvaluationLayout.h"

#include <QPaintEvent>
#include <QPainter>

namespace velt::value {

namespace {

using velt::forms::twipsToPixels;
using namespace layout;

}  // namespace

RuledTable::RuledTable(QWidget* frame) : QWidget(frame) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, twipsToPixels(kTableRight + 60), twipsToPixels(kTableBottom + 60));
    lower();

    auto h = [this](int x1, int x2, int y) { m_lines.push_back({x1, y, x2, y}); };
    auto v = [this](int x, int y1, int y2) { m_lines.push_back({x, y1, x, y2}); };

    // The frame of the table and the foot of the heading band.
    h(kTableLeft, kTableRight, kHeadTop);
    h(kTableLeft, kTableRight, kHeadBottom);
    h(kTableLeft, kTableRight, kTableBottom);
    v(kTableLeft, kHeadTop, kTableBottom);
    v(kTableRight, kHeadTop, kTableBottom);
    // Two-level heads: "구 분" over "대분류" and "소분류"; "대분류" and
    // "소분류" over "가중치" and " 평점".
    h(kTableLeft, kGradeLeft, kHeadMiddle);
    h(kWeightLeft, kLinksLeft, kHeadMiddle);
    v(kCriterionLeft, kHeadMiddle, kTableBottom);
    for (int x : {kGradeLeft, kScoreLeft, kWeightLeft, kGroupScoreLeft, kGroupWeightLeft, kLinksLeft})
        v(x, kHeadTop, kTableBottom);
    // A line under every criterion, across the bands of one criterion; the
    // group bands are ruled at group ends only.
    for (int n = 1; n < kCriterionCount; ++n) {
        const int y = rowTop(n + 1);
        bool groupEnd = false;
        for (const CriterionGroup& g : valueCriterionGroups()) groupEnd = groupEnd || g.lastCriterion == n;
        if (groupEnd) {
            h(kTableLeft, kTableRight, y);
        } else {
            h(kCriterionLeft, kGroupScoreLeft, y);
            h(kLinksLeft, kTableRight, y);
        }
    }
}

QRect RuledTable::headingBand() const {
    return QRect(kTableLeft, kHeadTop, kTableRight - kTableLeft, kHeadBottom - kHeadTop);
}

void RuledTable::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect band = headingBand();
    painter.fillRect(QRect(twipsToPixels(band.left()), twipsToPixels(band.top()), twipsToPixels(band.width()),
                           twipsToPixels(band.height())),
                     QColor(0xE4, 0xE8, 0xEE));
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    for (const Line& line : m_lines)
        painter.drawLine(twipsToPixels(line.x1), twipsToPixels(line.y1), twipsToPixels(line.x2),
                         twipsToPixels(line.y2));
}

}  // namespace velt::value
