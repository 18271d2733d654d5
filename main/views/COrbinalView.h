#pragma once
// The ranking of nations (CHT001). Its Excel export shows the chart as it is
// drawn at that moment: the picture is written again first. It alone prints:
// the print commands (print, print without asking, preview) put its chart as
// the view shows it on the page.

#include "main/views/CRankingView.h"

class QPainter;
class QPrinter;

class COrbinalView : public orbinal::views::CRankingView {
    Q_OBJECT
public:
    COrbinalView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);

    // Draws the chart as shown, as large as fits into `page` with its
    // proportions kept, centred at the top.
    void PrintChart(QPainter& painter, const QRect& page) const;
    // Prints the chart on `printer` (a PDF file in tests); false when the
    // printer cannot be started.
    bool PrintTo(QPrinter& printer) const;
    // PrintTo, telling the user which printer or file could not be started.
    bool PrintOrSay(QPrinter& printer) const;

public slots:
    void OnSaveExcel() override;
    // 57607: the print dialog, then the printer chosen.
    void OnFilePrint();
    // 57608: the default printer without asking.
    void OnFilePrintDirect();
    // 57609: the print preview.
    void OnFilePrintPreview();
};
