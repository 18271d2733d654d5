/*
 * Shows the waiting reservations and lets the user delete them, move one to another time or, when
 * opened with download requests, add one new reservation. CReservationWnd keeps the data; the
 * dialog has only list rows made from it, rebuilt by FillList after its own changes and by a timer
 * when the revision number shows a change made elsewhere. Deleting and retiming go by the
 * reservation number in each row, not by the row's position. The close button and the close box
 * both end in OnClose, which saves the reservations.
 */
#include "agent/ui/CReservationDlg.h"

#include "agent/engine/AgentClock.h"
#include "agent/engine/AgentStrings.h"
#include "agent/engine/CPatentDBAdapter.h"
#include "agent/engine/CReservationWnd.h"
#include "agent/ui/AgentUi.h"
#include "agent/ui/CTextViewDlg.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/ModalDialog.h"
#include "platform/forms/MsgBox.h"
#include "platform/text/Replace.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDateTime>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>

namespace velt::agent::ui {

CReservationDlg::CReservationDlg(CReservationWnd& reservations, QWidget* parent)
    : QDialog(parent), m_reservations(reservations) {
    Build();
    OnInitDialog();
}

// The names, templates and requests are kept until OnReserve hands them to AddReservation. An
// empty strDatabase is replaced by the current database here, so a later change of the current one
// does not redirect the reservation.
CReservationDlg::CReservationDlg(CReservationWnd& reservations, std::int32_t nJobId, std::int32_t nSubjectId,
                                 std::vector<std::string> siteNames, std::vector<std::string> urlTemplates,
                                 std::vector<CDownloadRequest> requests, QWidget* parent,
                                 const std::string& strDatabase)
    : QDialog(parent),
      m_reservations(reservations),
      m_bNewMode(true),
      m_nJobId(nJobId),
      m_nSubjectId(nSubjectId),
      m_siteNames(std::move(siteNames)),
      m_urlTemplates(std::move(urlTemplates)),
      m_requests(std::move(requests)),
      m_strDatabase(strDatabase.empty() ? CPatentDBAdapter::CurrentDatabase() : strDatabase) {
    Build();
    OnInitDialog();
}

// Makes and connects the controls; OnInitDialog then fills them, so it has to run second. The font
// is set before DialogUnits is made from it, because the sizes and positions below are scaled by
// that font.
void CReservationDlg::Build() {
    setFont(AgentDialogFont());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const DialogUnits du(font());
    setFixedSize(du.size(355, 197));

    m_staticHeader = new QLabel(this);
    m_staticHeader->setObjectName(QStringLiteral("1094"));
    m_staticHeader->setGeometry(du.rect(7, 7, 341, 12));

    auto* group = new QGroupBox(ResText(200), this);
    group->setObjectName(QStringLiteral("1095"));
    group->setGeometry(du.rect(7, 22, 150, 150));
    m_calendar = new QCalendarWidget(group);
    m_calendar->setObjectName(QStringLiteral("1087"));
    m_calendar->setGeometry(du.rect(5, 14, 140, 108));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    m_timePicker = new QTimeEdit(group);
    m_timePicker->setObjectName(QStringLiteral("1089"));
    // The day and the time read in Korean (오전/오후) whatever the process's locale.
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    m_calendar->setLocale(korean);
    m_timePicker->setLocale(korean);
    m_timePicker->setDisplayFormat(QStringLiteral("AP h:mm:ss"));
    m_timePicker->setGeometry(du.rect(5, 128, 80, 14));

    auto* listLabel = new QLabel(ResText(199), this);
    listLabel->setObjectName(QStringLiteral("1093"));
    listLabel->setGeometry(du.rect(163, 24, 185, 9));
    m_list = new CHoverListCtrl(this);
    m_list->setObjectName(QStringLiteral("1092"));
    m_list->setGeometry(du.rect(163, 35, 185, 137));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({QString(), ResText(197), ResText(198)});
    m_list->header()->setStretchLastSection(false);
    // Column 0 holds the reservation number that OnDelete, OnModify and OnListCheck read back, so
    // it is hidden but must stay filled.
    m_list->setColumnHidden(0, true);
    m_list->setColumnWidth(1, 120);
    m_list->setColumnWidth(2, 250);

    m_btnReserve = new QPushButton(this);
    m_btnReserve->setObjectName(QStringLiteral("1037"));
    m_btnReserve->setGeometry(du.rect(7, 178, 50, 14));
    m_btnModify = new QPushButton(this);
    m_btnModify->setObjectName(QStringLiteral("1038"));
    m_btnModify->setGeometry(du.rect(61, 178, 50, 14));
    m_btnDelete = new QPushButton(this);
    m_btnDelete->setObjectName(QStringLiteral("1036"));
    m_btnDelete->setGeometry(du.rect(115, 178, 50, 14));
    m_btnClose = new QPushButton(this);
    m_btnClose->setGeometry(du.rect(298, 178, 50, 14));
    m_btnClose->setDefault(true);

    // Makes a slot that runs f inside runUserHandler. The inner lambda copies f, since the
    // parameter is gone by the time of a click.
    auto run = [](auto f) { return [f] { velt::forms::runUserHandler(f); }; };
    connect(m_btnReserve, &QPushButton::clicked, this, run([this] { OnReserve(); }));
    connect(m_btnModify, &QPushButton::clicked, this, run([this] { OnModify(); }));
    connect(m_btnDelete, &QPushButton::clicked, this, run([this] { OnDelete(); }));
    connect(m_btnClose, &QPushButton::clicked, this, run([this] { OnClose(); }));
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnItemChanged(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        velt::forms::runUserHandler([&] { OnDoubleClick(m_list->indexOfTopLevelItem(item)); });
    });
    // The list's hover reports are answered and change nothing.

    auto* check = new QTimer(this);
    // Reservations can change while the dialog is open, for instance when one starts, so the list
    // is checked at intervals. The timer is the dialog's child and goes with it.
    check->setInterval(kListCheckMs);
    connect(check, &QTimer::timeout, this, [this] { OnListCheck(); });
    check->start();
}

void CReservationDlg::OnInitDialog() {
    setWindowTitle(ResText(192));
    m_btnReserve->setText(ResText(193));
    m_btnModify->setText(ResText(208));
    m_btnDelete->setText(ResText(207));
    m_btnClose->setText(ResText(177));
    m_btnModify->setEnabled(false);
    // The present moment is only a starting point: GetChosenTime refuses it, so the user has to
    // pick a later one.
    SetChosenTime(AgentNow());
    FillList();
    if (m_bNewMode) {
        m_btnReserve->setEnabled(true);
        std::string header = LoadResString(195);
        // The subject of the job id in the file the job id belongs to.
        const JobFile file(m_strDatabase);
        // file has to stay alive across this call, since the name is looked up in the database it
        // selects.
        velt::text::replaceAll(header, "%%sujbect%%", g_dbAdapter.GetSubjectName(m_nJobId));
        velt::text::replaceAll(header, "%%count%%", std::to_string(CountPatents()));
        m_staticHeader->setText(Qs(header));
    } else {
        m_btnReserve->setEnabled(false);
        m_staticHeader->setText(ResText(209));
    }
}

std::int32_t CReservationDlg::CountPatents() const {
    return CReservationWnd::CountPatents(m_requests);
}

void CReservationDlg::FillList() {
    FillList({});
}

void CReservationDlg::FillList(const std::set<std::int32_t>& selected) {
    // Taken first: a change while the rows are read is seen at the next check.
    m_nShownRevision = m_reservations.GetRevision();
    m_list->clear();
    m_astrDetail.clear();
    const int count = m_reservations.GetCount();
    for (int i = 0; i < count; ++i) {
        std::int32_t number = 0;
        std::time_t time = 0;
        std::string summary;
        std::string detail;
        // An entry without text adds neither a row nor a detail, which keeps both in step: if the
        // second of three fails, row 1 and m_astrDetail[1] both belong to the third.
        if (!m_reservations.GetReservationText(i, number, time, summary, detail)) continue;
        auto* item = new QTreeWidgetItem;
        item->setText(0, QString::number(number));
        item->setText(1, Qs(CReservationWnd::FormatTimeText(time)));
        item->setText(2, Qs(summary));
        m_list->addTopLevelItem(item);
        // Comes after addTopLevelItem, because an item outside a tree widget cannot be selected.
        item->setSelected(selected.count(number) > 0);
        m_astrDetail.push_back(std::move(detail));
    }
    // Called directly too, so the buttons are right even when the rebuild causes no selection
    // signal.
    OnItemChanged();
}

// An unchanged revision leaves the rows alone, so the ticks do not disturb the user's selection.
// Rows are matched by number because their positions can shift when others go.
void CReservationDlg::OnListCheck() {
    if (m_reservations.GetRevision() == m_nShownRevision) return;
    // The user's selection stays on the rows that are still there.
    std::set<std::int32_t> selected;
    for (const QTreeWidgetItem* item : m_list->selectedItems())
        selected.insert(static_cast<std::int32_t>(item->text(0).toLongLong()));
    FillList(selected);
}

void CReservationDlg::SetChosenTime(std::time_t time) {
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(time);
    m_calendar->setSelectedDate(moment.date());
    m_timePicker->setTime(moment.time());
}

// Gives false and leaves time untouched unless the choice is a valid moment later than now: with
// AgentNow() at 1000, 1000 is refused and 1001 accepted. Fractions of a second in the picker are
// dropped.
bool CReservationDlg::GetChosenTime(std::time_t& time) const {
    const QTime picked = m_timePicker->time();
    const QDateTime chosen(m_calendar->selectedDate(), QTime(picked.hour(), picked.minute(), picked.second()));
    if (!chosen.isValid()) return false;
    const std::time_t value = static_cast<std::time_t>(chosen.toSecsSinceEpoch());
    if (value <= AgentNow()) return false;
    time = value;
    return true;
}

void CReservationDlg::ShowTimeRefused() {
    velt::forms::MsgBox(LoadResString(206), velt::forms::vbOKOnly, LoadResString(192));
}

void CReservationDlg::OnReserve() {
    std::time_t chosen = 0;
    if (!GetChosenTime(chosen)) {
        ShowTimeRefused();
        return;
    }
    if (!m_bNewMode) return;
    // On failure the dialog stays in new mode with the button enabled, so the user can try again.
    if (!m_reservations.AddReservation(chosen, chosen, m_nJobId, m_nSubjectId, m_siteNames, m_urlTemplates,
                                       m_requests, m_strDatabase))
        return;
    FillList();
    m_staticHeader->setText(ResText(202));
    m_btnReserve->setEnabled(false);
    // One reservation per new-mode dialog.
    m_bNewMode = false;
}

void CReservationDlg::OnDelete() {
    std::vector<std::int32_t> numbers;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_list->topLevelItem(row);
        if (item->isSelected()) numbers.push_back(static_cast<std::int32_t>(item->text(0).toLongLong()));
    }
    if (numbers.empty()) return;
    bool started = false;
    // Because |= does not short-circuit, each number is tried even after a failure: with 4 and 7
    // selected and 4 already started, 7 is still removed and one message follows.
    for (std::int32_t number : numbers) started |= !m_reservations.RemoveReservation(number);
    FillList();
    if (started) velt::forms::MsgBox(kAlreadyStartedText, velt::forms::vbExclamation, LoadResString(192));
}

void CReservationDlg::OnModify() {
    QTreeWidgetItem* first = nullptr;
    for (int row = 0; row < m_list->topLevelItemCount() && !first; ++row)
        if (m_list->topLevelItem(row)->isSelected()) first = m_list->topLevelItem(row);
    if (!first) return;
    const std::int32_t number = static_cast<std::int32_t>(first->text(0).toLongLong());
    std::time_t chosen = 0;
    if (!GetChosenTime(chosen)) {
        ShowTimeRefused();
        return;
    }
    const bool retimed = m_reservations.SetReservationTime(number, chosen, chosen);
    // Refilled before the message, so the current rows stand behind it. This drops the selection,
    // which disables the modify button until a row is picked again.
    FillList();
    if (!retimed) velt::forms::MsgBox(kAlreadyStartedText, velt::forms::vbExclamation, LoadResString(192));
}

void CReservationDlg::OnDoubleClick(int nRow) {
    // indexOfTopLevelItem gives -1 for an item it does not find; the upper bound protects the
    // index into m_astrDetail.
    if (nRow < 0 || nRow >= static_cast<int>(m_astrDetail.size())) return;
    CTextViewDlg dialog(m_astrDetail[static_cast<std::size_t>(nRow)]);
    velt::forms::RunModal(dialog);
}

void CReservationDlg::OnItemChanged() {
    const qsizetype selected = m_list->selectedItems().size();
    // Exactly one, as OnModify retimes only the first selected row.
    m_btnModify->setEnabled(selected == 1);
    // "삭제" deletes the selected rows: with none (an empty list above all)
    // it would do nothing.
    m_btnDelete->setEnabled(selected >= 1);
}

void CReservationDlg::OnClose() {
    // accept() may bring another close event here while it ends the dialog; the flag makes that
    // call return, so the reservations are saved once.
    if (m_bClosing) return;
    m_bClosing = true;
    m_reservations.SaveReservations();
    accept();
}

void CReservationDlg::closeEvent(QCloseEvent* event) {
    // Ignored because accept() in OnClose ends the dialog; the close box thus saves just as the
    // button does.
    event->ignore();
    OnClose();
}

}  // namespace velt::agent::ui
