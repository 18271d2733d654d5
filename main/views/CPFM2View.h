#pragma once
// The patent family map (CHT039): each patent of the subject that has family
// members, with its applicants, its family members and their countries, one
// table row per patent on the page "pfm.html".

#include "main/views/CReportHtmlView.h"

#include <QStringList>

class CPFM2View : public orbinal::views::CReportHtmlView {
    Q_OBJECT
public:
    CPFM2View(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);

    // The page of the rows (An, Bn, Cn, Dn each) under the four captions.
    static QByteArray BuildHtmlPage(const QStringList& captions, const std::vector<std::vector<QString>>& rows);

protected:
    void LoadAndWritePages() override;
};
