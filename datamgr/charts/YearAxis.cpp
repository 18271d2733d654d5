/*
 * Runs the year part of a chart dialog: a box for the kind of year, two boxes for the range, and
 * the list of years with their patent counts. A change of kind refills the range boxes and then
 * the list, while a change of either end refills the list alone. The refills go through the
 * dialog's refillWith, and the list's query reads its range from the boxes, so they must be filled
 * first. The dialog and the year list are held by reference and must outlive this object.
 */
#include "datamgr/charts/YearAxis.h"

#include "datamgr/charts/ChartDialogFrame.h"
#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/YearRangePicker.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"

namespace velt::mgr::charts {

YearAxis::YearAxis(ChartDialogFrame& dialog, const TwipsRect& frame, ChartItemList& yearList)
    : m_dialog(dialog), m_years(yearList) {
    Frame3 = new velt::forms::Frame(&dialog);
    Frame3->Move(frame.left, frame.top, frame.width, frame.height);
    Label5 = new velt::forms::Label(Frame3);
    Label5->Move(120, 315, 975, 255);
    cboYrType = new velt::forms::ComboBox(Frame3, velt::forms::vbComboDropdownList);
    cboYrType->Move(1200, 240, 1935, 300);
    Label6 = new velt::forms::Label(Frame3);
    Label6->Move(120, 750, 855, 255);
    cboYrFrom = new velt::forms::ComboBox(Frame3, velt::forms::vbComboDropdownList);
    cboYrFrom->Move(1200, 705, 735, 300);
    Label4 = new velt::forms::Label(Frame3);
    Label4->Move(2085, 795, 255, 135);
    cboYrTo = new velt::forms::ComboBox(Frame3, velt::forms::vbComboDropdownList);
    cboYrTo->Move(2400, 705, 735, 300);
    // The year boxes are as narrow as the form makes them (735 twips): a
    // slimmer padding and arrow leave room for the four digits of a year.
    for (velt::forms::ComboBox* box : {cboYrFrom, cboYrTo})
        box->setStyleSheet(QStringLiteral("QComboBox { padding: 0px 0px 0px 3px; } "
                                          "QComboBox::drop-down { width: 13px; }"));

    // The dialog is the context object, so Qt drops these connections when it is destroyed. The
    // lambdas capture `this`, so this object has to exist for as long as the boxes can send
    // clicks.
    QObject::connect(cboYrType, &velt::forms::ComboBox::Click, &dialog,
                     [this] { velt::forms::runUserHandler([this] { cboYrType_Click(); }); });
    QObject::connect(cboYrFrom, &velt::forms::ComboBox::Click, &dialog,
                     [this] { velt::forms::runUserHandler([this] { cboYrFrom_Click(); }); });
    QObject::connect(cboYrTo, &velt::forms::ComboBox::Click, &dialog,
                     [this] { velt::forms::runUserHandler([this] { cboYrTo_Click(); }); });
}

void YearAxis::setCaptions() {
    Frame3->setCaption(LoadResString(1195));
    Label5->setCaption(LoadResString(1196));
    Label6->setCaption(LoadResString(1197));
    Label4->setCaption("~");
    // Cleared first so that setting the captions again does not list the kinds twice.
    cboYrType->Clear();
    for (const std::string& kind : yearKindTexts()) cboYrType->AddItem(kind);
    cboYrFrom->Clear();
}

void YearAxis::restore() {
    restoreYearBoxes({cboYrType, cboYrFrom, cboYrTo}, m_dialog.sumTable(), m_dialog.lngSubjectId);
}

void YearAxis::FillYearRange() {
    fillYearBoxes({cboYrType, cboYrFrom, cboYrTo}, m_dialog.lngSubjectId);
}

void YearAxis::FillYearItems() {
    // The list is emptied before the choices are checked, so an incomplete choice shows no years
    // instead of those of the previous one.
    m_years.clear(false);
    const std::optional<std::string> column = yearColumn();
    if (!column || cboYrFrom->ListIndex() == -1 || cboYrTo->ListIndex() == -1) return;
    // The year is worked out in the inner SELECT, so that the outer one can filter, group and sort
    // by the plain name y.
    const std::string year = yearOf("b." + *column);
    // Kept while the working tables are unchanged, as the code list is.
    readRowsKept("SELECT y, count(*) FROM (SELECT " + year +
                     " AS y FROM SubjectAppl a, ApplInfo b WHERE a.subject_id = ? AND a.filter_flag = 1 "
                     "AND a.appl_num = b.appl_num) WHERE y BETWEEN ? AND ? GROUP BY y ORDER BY y",
                 {m_dialog.lngSubjectId, cboYrFrom->Text(), cboYrTo->Text()},
                 [&](const std::vector<velt::db::Variant>& row) {
                     const std::string y = row[0].toString();
                     m_years.addItem(y, y, row[1].toString());
                 });
    // Comes after the read because ticks can be put back only on items that are in the list.
    m_years.restoreTicks(m_dialog.sumTable(), m_dialog.lngSubjectId);
}

void YearAxis::cboYrType_Click() {
    if (m_dialog.intLoading == 1) return;
    // The order matters: FillYearItems takes the first and last year from the boxes that
    // FillYearRange has just filled for the new kind.
    m_dialog.refillWith([this] {
        FillYearRange();
        FillYearItems();
    });
}

void YearAxis::cboYrFrom_Click() {
    // Without a choice in the other box there is no range yet to compare or to count.
    if (cboYrTo->ListIndex() == -1) return;
    if (reversed()) {
        ChartDialogFrame::ShowMessage(LoadResString(1205));
        return;
    }
    m_dialog.refillWith([this] { FillYearItems(); });
}

void YearAxis::cboYrTo_Click() {
    if (cboYrFrom->ListIndex() == -1) return;
    // A reversed range brings up the message and leaves the list as it was, so it still shows the
    // years of the last range that was accepted.
    if (reversed()) {
        ChartDialogFrame::ShowMessage(LoadResString(1205));
        return;
    }
    if (m_dialog.intLoading == 1) return;
    m_dialog.refillWith([this] { FillYearItems(); });
}

std::optional<std::string> YearAxis::problem() const {
    // The kind is judged before the years, so a missing kind is reported first.
    if (!yearColumn()) return SelectionMessage(1196);
    return yearBoxesProblem({cboYrType, cboYrFrom, cboYrTo});
}

std::optional<std::string> YearAxis::yearColumn() const {
    return yearColumnOfKind(cboYrType->Text());
}

YearRange YearAxis::range() const {
    return {cboYrType->Text(), cboYrFrom->Text(), cboYrTo->Text()};
}

bool YearAxis::reversed() const {
    // Compared as text, which agrees with the order of the numbers for years of four digits. Equal
    // years are not reversed, so a range of a single year passes.
    return cboYrFrom->Text() > cboYrTo->Text();
}

}  // namespace velt::mgr::charts
