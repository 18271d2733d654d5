/*
 * Runs a modal file dialog for form code and keeps its settings and result in the object between
 * calls. ShowOpen and ShowSave share show(), which takes the answer from an active test script,
 * counts as cancelled once the program is ending, or else runs a QFileDialog on the GUI thread.
 * The three ways meet in one optional path: a value replaces FileName, an empty one is a cancel.
 */
#include "platform/forms/CommonDialog.h"

#include "platform/forms/Constants.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/FormsError.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Testing.h"

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>
#include <QStringList>

#include <filesystem>

namespace velt::forms {

CommonDialog::CommonDialog(QObject* parent) : QObject(parent) {}

std::string CommonDialog::FileTitle() const {
    return std::filesystem::path(m_fileName).filename().string();
}

namespace {

// The patterns of a list written with ";", "," or blanks between them, in
// lower case, for comparison.
QStringList patternSet(const QString& list) {
    // Runs of separators count as one and sorting removes the order, so "*.JPG; *.png" and "*.png
    // *.jpg" compare equal.
    QStringList out = list.toLower().split(QRegularExpression(QStringLiteral("[;, ]+")), Qt::SkipEmptyParts);
    out.sort();
    return out;
}

}  // namespace

std::string CommonDialog::qtNameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    static const QRegularExpression trailingList(QStringLiteral("\\s*\\(([^()]*)\\)\\s*$"));
    // Steps over description and pattern pairs; a last description without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed();
        if (description.isEmpty() && patterns.isEmpty()) continue;
        QString patternList = patterns;
        patternList.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt shows the patterns from the last parentheses of the entry: a
        // description that names the same patterns itself ("HTML파일(*.HTML)",
        // "Excel (*.xlsx;*.xls)") would show them twice, so its own list
        // gives way to the one written once, after a blank.
        const QRegularExpressionMatch own = trailingList.match(description);
        // With the pattern "*.html", "HTML파일(*.HTML)" is cut to "HTML파일" and comes out as "HTML파일
        // (*.html)". A differing list stays in the description.
        if (own.hasMatch() && patternSet(own.captured(1)) == patternSet(patternList))
            description = description.left(own.capturedStart()).trimmed();
        const QString suffix = QStringLiteral("(") + patternList + QStringLiteral(")");
        filters << (description.isEmpty() ? suffix : description + QStringLiteral(" ") + suffix);
    }
    return filters.join(QStringLiteral(";;")).toStdString();
}

bool CommonDialog::ShowOpen() {
    return show(false);
}
bool CommonDialog::ShowSave() {
    return show(true);
}

bool CommonDialog::show(bool save) {
    testing::ShownFileDialog request{save, m_filter, m_dialogTitle, m_initDir, m_fileName, std::nullopt, m_filterIndex};
    std::optional<std::string> chosen;
    // The script is asked first, so it still answers when boxes are already refused.
    if (testing::detail::scriptedFileDialog(request)) {
        chosen = request.chosen;
        if (chosen && request.chosenFilterIndex > 0) m_filterIndex = request.chosenFilterIndex;
    } else if (boxesRefusedFromNow()) {
        // The program's end has begun: nobody chooses a file any more, and
        // the dialog's modal run would hold the end for good. As cancelled.
    } else {
        // The lambda fills locals by reference, and chosen is read right after the call, so the
        // call must not return before the dialog has ended.
        runOnGuiThread([&] {
            QWidget* owner = QApplication::activeModalWidget();
            if (!owner) owner = QApplication::activeWindow();
            QString start = QString::fromStdString(m_fileName.empty() ? m_initDir : m_fileName);
            // A relative FileName is placed under InitDir: "a.xls" with "/data" starts at
            // "/data/a.xls". An absolute one makes InitDir irrelevant.
            if (!m_fileName.empty() && !m_initDir.empty() && QFileInfo(start).isRelative())
                start = QString::fromStdString(m_initDir) + QLatin1Char('/') + start;
            QFileDialog dialog(owner, QString::fromStdString(m_dialogTitle), start);
            dialog.setFont(defaultFormFont());
            setUpFileDialog(dialog);
            dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
            if (!(save && (m_flags & cdlOFNOverwritePrompt))) dialog.setOption(QFileDialog::DontConfirmOverwrite);
            const QStringList filters =
                QString::fromStdString(qtNameFilters(m_filter)).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
            if (!filters.isEmpty()) {
                dialog.setNameFilters(filters);
                // FilterIndex counts from 1 and the list from 0, so 2 selects filters[1]; an index
                // outside the list falls back to the first entry.
                dialog.selectNameFilter(filters.value(m_filterIndex - 1, filters.first()));
            }
            if (!m_defaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(m_defaultExt));
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
                chosen = dialog.selectedFiles().first().toStdString();
                const int index = filters.indexOf(dialog.selectedNameFilter());
                // Without filters the search gives -1 and FilterIndex keeps its value.
                if (index >= 0) m_filterIndex = index + 1;
            }
        });
    }
    // FileName is assigned only past this point, so a cancel leaves it unchanged whether it
    // returns false or throws.
    if (!chosen) {
        if (m_cancelError) throw FormsError(kErrDialogCancelled, "Cancel was selected.");
        return false;
    }
    m_fileName = *chosen;
    return true;
}

}  // namespace velt::forms
