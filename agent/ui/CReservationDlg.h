#pragma once
// The reservation dialog: in new mode it makes one reservation of a prepared
// download; in list mode it shows, re-times and deletes the pending ones.

#include "agent/engine/CDownloadRequest.h"

#include <QDialog>

#include <cstdint>
#include <ctime>
#include <set>
#include <string>
#include <vector>

class QCalendarWidget;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimeEdit;

namespace velt::agent {
class CReservationWnd;
}

namespace velt::agent::ui {

class CHoverListCtrl;

class CReservationDlg : public QDialog {
public:
    // Said when "수정" or "삭제" reaches a reservation that has started
    // meanwhile (it is a download job now).
    static constexpr const char* kAlreadyStartedText =
        "선택한 예약은 이미 시작되어 내려받기 작업이 되었습니다.\n"
        "작업은 \"작업 현황 보기\"에서 보거나 취소할 수 있습니다.";
    // How often the list is compared with the reservations.
    static constexpr int kListCheckMs = 1000;

    static constexpr int IDC_HEADER = 1094;
    static constexpr int IDC_CALENDAR = 1087;
    static constexpr int IDC_TIME = 1089;
    static constexpr int IDC_LIST = 1092;
    static constexpr int IDC_RESERVE = 1037;
    static constexpr int IDC_MODIFY = 1038;
    static constexpr int IDC_DELETE = 1036;

    // List mode.
    explicit CReservationDlg(CReservationWnd& reservations, QWidget* parent = nullptr);
    // New mode, for a download that has its job id already, of the database
    // file `strDatabase` (empty: the file registered now).
    CReservationDlg(CReservationWnd& reservations, std::int32_t nJobId, std::int32_t nSubjectId,
                    std::vector<std::string> siteNames, std::vector<std::string> urlTemplates,
                    std::vector<CDownloadRequest> requests, QWidget* parent = nullptr,
                    const std::string& strDatabase = {});

    bool IsNewMode() const { return m_bNewMode; }

    // Refills the list from the reservations: per row the reservation's
    // number (hidden), its time (string 201) and its summary; no row is
    // selected.
    void FillList();
    // The list follows the reservations: refilled when they changed since
    // it was filled (one started, another window made or removed one), the
    // selected rows that are still there staying selected. Run every
    // kListCheckMs while the dialog is open.
    void OnListCheck();
    // The calendar's day with the picker's time, when it lies after now.
    bool GetChosenTime(std::time_t& time) const;
    // The patents the prepared download is to bring.
    std::int32_t CountPatents() const;

    // "예약": a time in the past is refused with 206; in new mode the one
    // reservation is made and the dialog goes to list mode.
    void OnReserve();
    // "삭제": every selected row's reservation goes; one that has started
    // meanwhile is said (kAlreadyStartedText).
    void OnDelete();
    // "수정": the first selected row's reservation gets the chosen time; one
    // that has started meanwhile is said (kAlreadyStartedText).
    void OnModify();
    // A double-click on a row shows its detail.
    void OnDoubleClick(int nRow);
    // Any change of the selection: "수정" is enabled exactly with one row.
    void OnItemChanged();
    // "닫기" and the close box save the reservations and close; Escape
    // closes without saving.
    void OnClose();

    // The chosen moment, for tests and for the opening (the present).
    void SetChosenTime(std::time_t time);

    QLabel* m_staticHeader = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QTimeEdit* m_timePicker = nullptr;
    CHoverListCtrl* m_list = nullptr;
    QPushButton* m_btnReserve = nullptr;
    QPushButton* m_btnModify = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QPushButton* m_btnClose = nullptr;
    // The detail text of each listed row.
    std::vector<std::string> m_astrDetail;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    // FillList with the rows of these reservation numbers selected.
    void FillList(const std::set<std::int32_t>& selected);
    void OnInitDialog();
    void ShowTimeRefused();

    CReservationWnd& m_reservations;
    bool m_bNewMode = false;
    std::int32_t m_nJobId = 0;
    std::int32_t m_nSubjectId = 0;
    std::vector<std::string> m_siteNames;
    std::vector<std::string> m_urlTemplates;
    std::vector<CDownloadRequest> m_requests;
    std::string m_strDatabase;  // new mode: the file the job id belongs to
    bool m_bClosing = false;
    std::uint64_t m_nShownRevision = 0;
};

}  // namespace velt::agent::ui
