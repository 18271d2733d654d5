#pragma once
// How a text breaks into lines when a label lays it out (word wrap) at a
// width: for checking that a folder path is never broken inside its name
// and that no line of a message leaves a word alone on the next one.
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include <string>
#include <vector>

namespace velt::testsupport {

// Each line of `text` (split at line breaks) laid out at `width` pixels:
// the pieces it is broken into.
inline std::vector<QStringList> wrappedLines(const QString& text, const QFont& font, int width) {
    std::vector<QStringList> out;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList pieces;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            pieces << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        out.push_back(pieces);
    }
    return out;
}

// The lines of `text` that break at `width`, each as "piece | piece". A
// line that is one folder path alone may break only where it is wider than
// the whole width: nothing else can hold it.
inline std::vector<std::string> brokenLines(const QString& text, const QFont& font, int width) {
    std::vector<std::string> out;
    const QFontMetrics metrics(font);
    for (const QStringList& pieces : wrappedLines(text, font, width)) {
        if (pieces.size() <= 1) continue;
        const QString line = pieces.join(QString());
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('/')) && !trimmed.contains(QLatin1Char(' ')) &&
            metrics.horizontalAdvance(line) > width)
            continue;
        out.push_back(pieces.join(QStringLiteral(" | ")).toStdString());
    }
    return out;
}

}  // namespace velt::testsupport
