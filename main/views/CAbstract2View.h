#pragma once
// The gist map (CHT044): each patent of the subject with its applicants and
// its abstract, one table row per patent on the page "am.html", titled with
// the analysis's name. The table's three columns are read by position.

#include "main/views/CReportHtmlView.h"

#include <QStringList>

class CAbstract2View : public orbinal::views::CReportHtmlView {
    Q_OBJECT
public:
    CAbstract2View(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);

    // The page titled `name`, rows of three values (empty ones shown as "&nbsp").
    static QByteArray BuildHtmlPage(const QString& name, const QStringList& captions,
                                    const std::vector<std::vector<QString>>& rows);

protected:
    void LoadAndWritePages() override;
};
