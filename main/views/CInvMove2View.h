#pragma once
// The inventor movement list (CHT046): for each chosen inventor, each
// applicant under which the inventor's patents were filed, with the span of
// application years and the number of patents, one table row each on the
// page "iml.html". Its snapshot is a grid, caption row first.

#include "main/views/CReportHtmlView.h"

#include <QStringList>

class CInvMove2View : public orbinal::views::CReportHtmlView {
    Q_OBJECT
public:
    CInvMove2View(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);

    // The page titled `name`, rows of four values.
    static QByteArray BuildHtmlPage(const QString& name, const QStringList& captions,
                                    const std::vector<std::vector<QString>>& rows);

protected:
    void LoadAndWritePages() override;
};
