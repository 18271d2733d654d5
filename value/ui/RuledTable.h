#pragma once
// The ruling of the criteria table in the evaluation frame: the heading band
// with its two levels, a line under every criterion and every group, and the
// column bands. It only draws: it lies below the table's controls and lets
// the mouse through. Places are twips from the frame's top-left corner.

#include <QWidget>

#include <vector>

namespace velt::value {

class RuledTable : public QWidget {
public:
    struct Line {
        int x1, y1, x2, y2;  // twips
    };

    explicit RuledTable(QWidget* frame);

    // The lines drawn and the shaded heading band, in twips (for tests).
    const std::vector<Line>& lines() const { return m_lines; }
    QRect headingBand() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Line> m_lines;
};

}  // namespace velt::value
