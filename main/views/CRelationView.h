#pragma once
// The citation relation of one patent (CHT028): the chosen patent in the
// middle, the patents citing it in the left list (1081), the patents it cites
// in the right list (1082). A patent of the subject is black and a double
// click re-centres the relation on it: the data manager rebuilds CHT028
// around that patent for the subject the view was opened for, and the view
// reads the table again. Patents outside the subject are red and do nothing.
//
// The view keeps its own connection and record set on CHT028 for its whole
// life (the frame opens none for this chart) and one snapshot, replaced on
// every reload: the nine captions, then a row per related patent, with an
// empty time stamp (no picture). Its report page lists each column's values
// in one data row and has no review section; it has no review and no
// message-window command.

#include "main/shell/DataManagerCalls.h"
#include "main/views/CChartFormView.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CCHT028Set;
class CColorListBox;
class QLabel;
class QLineEdit;

namespace velt::db {
class Connection;
}

class CRelationView : public orbinal::views::CChartFormView {
    Q_OBJECT
    // The frame leaves these commands off for this view.
    Q_CLASSINFO("VeltCommandsOff", "OnSaveReview() OnMessageWindow()")
public:
    CRelationView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
    ~CRelationView() override;

    struct Entry {
        QString number, applicants, ipc, state;
    };

    CColorListBox* m_lstCited = nullptr;   // 1082
    CColorListBox* m_lstCiting = nullptr;  // 1081
    std::vector<Entry> m_ppCiting;
    std::vector<Entry> m_ppCited;
    std::array<QString, 3> m_astrPatent;  // the chosen patent: number, applicants, IPC
    int m_nCiting = 0;
    int m_nCited = 0;
    QString m_strSelected;  // the item last double-clicked

    // How the re-centring reaches the data manager (tests record it).
    std::function<void(orbinal::ChartMenuCall&)> m_callChartMenu;

public slots:
    void OnDblclkCitingList();
    void OnDblclkCitedList();

protected:
    void LoadChartData() override;
    void FillView() override;
    QByteArray BuildReportPage(const CChartSnapshot& snapshot, const QString& review) override;

private:
    void CountChartRows();
    void ReadRows();
    void BuildSnapshot();
    void FillCitingList();
    void FillCitedList();
    void FillList(CColorListBox* list, const std::vector<Entry>& entries);
    void ShowChosenPatent();
    void OnDblclkList(CColorListBox* list, const std::vector<Entry>& entries);
    void RecentreOnPatent();
    void ReloadRelation();
    // Opens the record set on the view's own connection; false after a message.
    bool OpenSet();

    std::unique_ptr<velt::db::Connection> m_db;
    std::unique_ptr<CCHT028Set> m_pSet;
    bool m_bSetFailed = false;
    QLineEdit* m_editChosen = nullptr;   // 1083
    QLineEdit* m_editName = nullptr;     // 1084
    QLineEdit* m_editCiting = nullptr;   // 1025
    QLineEdit* m_editCited = nullptr;    // 1026
};
