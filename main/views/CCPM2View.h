#pragma once
// The claim point map (CHT040): each patent with its applicants, title,
// claims and review comment, one table row per patent on the page "cpm.html".
// The table's five columns are read by position.

#include "main/views/CReportHtmlView.h"

#include <QStringList>

class CCPM2View : public orbinal::views::CReportHtmlView {
    Q_OBJECT
public:
    CCPM2View(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);

    // The page of the rows (five values each) under the five page captions.
    static QByteArray BuildHtmlPage(const QStringList& captions, const std::vector<std::vector<QString>>& rows);

protected:
    void LoadAndWritePages() override;
};
