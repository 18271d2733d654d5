#pragma once
// The gist pages (CHT043): every patent of the subject on a page of its own,
// "pal0.html", "pal1.html", ... in the order of the application numbers
// (column E), each a form-like table of its title, kind, applicants,
// inventors, numbers and dates, classifications, importance, priorities,
// family, review comment, abstract and claims, linked to the first, previous,
// next and last page so that the user leafs through them in the browser.
// Saving writes the whole set under a name the user chooses.

#include "main/views/CReportHtmlView.h"

#include <QStringList>

#include <functional>

class CPatentAbs2View : public orbinal::views::CReportHtmlView {
    Q_OBJECT
public:
    static constexpr int kColumns = 18;

    CPatentAbs2View(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);

    // The name of page i: "pal" + i + ".html".
    static QString PageFile(int i);
    // The link target of page i as written after "href=".
    using LinkTarget = std::function<QByteArray(int i)>;
    // The view's links: " pal" + i + ".html" (after "href=", a blank, no quotes).
    static QByteArray PageLink(int i);
    // The fixed parts shared by every page: `name` is the analysis's name in
    // the text table, `captions` the 18 captions.
    static std::vector<QByteArray> FixedParts(const QString& name, const QStringList& captions);
    // Page i of n from the fixed parts and the 18 values of its patent.
    static QByteArray BuildPage(const std::vector<QByteArray>& fixed, int i, int n, const std::vector<QString>& row,
                                const LinkTarget& link = &PageLink);
    // The same, appended to `page`.
    static void AppendPage(QByteArray& page, const std::vector<QByteArray>& fixed, int i, int n,
                           const std::vector<QString>& row, const LinkTarget& link);
    // The page shown when the subject has no patent.
    static QByteArray NoDataPage(const std::vector<QByteArray>& fixed, const QString& message);
    // The files of a saved set: the chosen path without its extension.
    static QString SaveBase(const QString& chosenPath);

    int PageCount() const { return int(m_rows.size()); }

public slots:
    // Writes the pages as base + i + ".html" (base: the chosen path without
    // its extension), linked to each other by those names.
    void OnSaveHtml() override;

protected:
    void LoadAndWritePages() override;

private:
    QStringList Captions() const;
    // The rows of CHT043 in the order of column E.
    std::vector<std::vector<QString>> ReadRows();

    std::vector<std::vector<QString>> m_rows;  // in page order
    std::vector<QByteArray> m_fixed;
};
