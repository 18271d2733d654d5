/*
 * Sets up a ranking view and adds printing of its chart. Each print command creates its own
 * high-resolution printer and ends in PrintTo, which opens a painter on it and lets PrintChart
 * draw a single page. The dialog and direct commands go through PrintOrSay, so a failure reaches
 * the user as a message; the preview calls PrintTo itself and ignores the result.
 */
#include "main/views/COrbinalView.h"

#include "main/shell/ShellDialogs.h"
#include "main/shell/ShellStrings.h"
#include "main/views/ViewTexts.h"
#include "platform/chart/CChartFX1.h"
#include "platform/forms/ModalDialog.h"

#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

COrbinalView::COrbinalView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent)
    : CRankingView(context, nIndex, QStringLiteral("CHT001"),
                   {QSize(363, 295), QRect(7, 7, 349, 193), QRect(7, 203, 97, 8), QRect(7, 213, 349, 28),
                    QRect(7, 244, 130, 11), QRect(184, 244, 148, 11), QRect(7, 255, 168, 33),
                    QRect(182, 255, 174, 33)},
                   orbinal::views::text::kNation, parent) {}

void COrbinalView::OnSaveExcel() {
    WriteChartPicture();
    CRankingView::OnSaveExcel();
}

void COrbinalView::PrintChart(QPainter& painter, const QRect& page) const {
    // A chart with an empty size has no proportions to keep, so its size hint is used then.
    const QSize chartSize = m_wndChart->size().isEmpty() ? m_wndChart->sizeHint() : m_wndChart->size();
    // A 400 x 200 chart on a 3000 x 1000 page becomes 2000 x 1000, and the target below then
    // starts 500 from the page's left edge.
    const QSize fitted = chartSize.scaled(page.size(), Qt::KeepAspectRatio);
    // Drawn at a resolution that suits the page, not the screen's pixels.
    const QImage chart = m_wndChart->grabChart(fitted);
    const QRect target(page.x() + (page.width() - fitted.width()) / 2, page.y(), fitted.width(), fitted.height());
    painter.drawImage(target, chart);
}

bool COrbinalView::PrintTo(QPrinter& printer) const {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    PrintChart(painter, painter.viewport());
    // The painter is ended here and not left to its destructor, so that a failure while finishing
    // the job also reaches the caller.
    return painter.end();
}

bool COrbinalView::PrintOrSay(QPrinter& printer) const {
    if (PrintTo(printer)) return true;
    // An output file name is set when printing goes to a file; the message then names that file,
    // otherwise the printer.
    const QString target = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_PRINT, target), orbinal::kAppTitle);
    return false;
}

void COrbinalView::OnFilePrint() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // Cancelling the dialog leaves without printing and without a message.
    if (velt::forms::RunModal(dialog) != QDialog::Accepted) return;
    PrintOrSay(printer);
}

void COrbinalView::OnFilePrintDirect() {
    QPrinter printer(QPrinter::HighResolution);
    PrintOrSay(printer);
}

void COrbinalView::OnFilePrintPreview() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    // The preview can ask for the page more than once, and each request draws it afresh on the
    // printer passed in. Both the preview and the printer are locals, so the preview has to run
    // modally to its end before this method returns.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { PrintTo(*p); });
    velt::forms::RunModal(preview);
}
