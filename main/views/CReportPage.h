#pragma once
// The analysis report page of the chart and grid views ("HTML로 저장"): a
// header with the product name and the title, the chart picture (views that
// keep one), the snapshot's cells as a table, and the filter, condition and
// review sections. The page is built part by part in memory, as UTF-8 with
// line feeds only, and written whole or not at all.
//
// Every value (title, cells, section names, filter, condition, review, the
// picture's name) is HTML-escaped; only the page's own markup and the
// "&nbsp;" written for empty cells stay markup. A view whose cells are
// markup of its own (lists joined by "<br>") escapes its values itself and
// adds the row with AddRowHtml.
//
// Plain data and files, no widgets; UI thread or any other.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

class CChartSnapshot;

namespace orbinal::views {

// Escapes "&", "<" and ">" (and, with `attribute`, the double quote), so the
// text shows as written and never runs as markup.
QString HtmlEscape(const QString& text, bool attribute = false);
// A value as a page shows it: escaped, and with line feeds only (a text typed
// or stored elsewhere may end its lines with carriage returns).
QString PageValue(const QString& text);

class CReportPage {
public:
    // The forms of the page.
    enum Form {
        kWithPicture,  // the chart picture first: sections "1." chart, "2.Data", "3." to "5."
        kBlankCells,   // no picture, empty cells written as "&nbsp;": "1.Data", "2." to "4."
        kPlain,        // no picture, cells as they are: "1.Data", "2." to "4."
    };

    // The names of the sections, from the frame's text table: "차트",
    // "필터링 정보", "조건 정보", "검토의견".
    struct Sections {
        QString chart, filter, condition, review;
    };

    // The size a page gives a picture whose own size is not known: that of
    // the ranking and time-series charts' forms.
    static constexpr QSize kPictureSize{690, 386};

    CReportPage(Form form, Sections sections);

    // The parts, in the page's order.
    void AddHead(const QString& title);
    // The picture part: <timestamp>.bmp beside the page (kWithPicture only),
    // shown at `size`, the picture's own size where it is known (a browser
    // stretches a picture to the size the page gives it).
    void AddPicture(const QString& timestamp, QSize size = kPictureSize);
    void AddTableStart();
    // One row of texts (escaped; kBlankCells writes "&nbsp;" for an empty one).
    void AddRow(const std::vector<QString>& cells);
    // One row whose cells are markup already (the caller escaped its values).
    void AddRowHtml(const QStringList& htmlCells);
    void AddFilter(const QString& filter);
    void AddCondition(const QString& condition);
    void AddReview(const QString& review);
    void AddEnd();

    // The page so far, UTF-8.
    const QByteArray& Bytes() const { return m_page; }

    // The whole page of a snapshot: its title, timestamp (the picture's name),
    // cells, filter and condition texts, and the view's review text.
    static QByteArray OfSnapshot(const CChartSnapshot& snapshot, const QString& review, Form form,
                                 const Sections& sections, QSize pictureSize = kPictureSize);

    // Writes a page whole or not at all: an earlier file of that name stays
    // until the new one is complete. Empty when written, else the reason (a
    // Korean sentence, then the file on a line of its own).
    static QString WriteFile(const QString& path, const QByteArray& page);

private:
    void Append(const QString& text);
    // The number of a section: the picture form counts the chart section too.
    QString Number(int sectionWithoutPicture) const;

    Form m_form;
    Sections m_sections;
    QByteArray m_page;
};

}  // namespace orbinal::views
