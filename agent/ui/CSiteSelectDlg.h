#pragma once
// The choice of the service whose saved files are to be imported (the
// saved-file sites, mode 0, or the agency's own site, mode 1): OK runs the
// file selection and then the import into the subject.

#include "agent/ui/AgentWindows.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QPushButton;
class QTreeWidget;

namespace velt::agent::ui {

class CSiteSelectDlg : public QDialog, public ISiteSelectDlg {
public:
    static constexpr int IDC_SITE_LIST = 1071;
    // The one row that stands for every WIPS form.
    static constexpr const char* kWipsRow = "WIPS";
    static constexpr const char* kWipsDescription = "Worldwide Intellectual Property Search";

    explicit CSiteSelectDlg(int nMode, QWidget* parent = nullptr);

    // ISiteSelectDlg: keeps the subject (the import takes its own job id).
    void SetTarget(std::int32_t nJobId, std::int32_t nSubjectId) override;
    void ShowRaised() override;

    // The rows: sites that read a saved detail page but search nothing
    // (ParseDetailPatent without ParsePatentList); mode 0 without "ZUNO" and
    // with the WIPS forms as one last row, mode 1 only "ZUNO".
    void FillSiteList();
    // OK and a double click: the file selection, then the import; the
    // dialog hides in every case (nothing selected: nothing happens).
    void OnOK();

    int m_nMode;
    std::int32_t m_nSubjectId = 0;
    std::string m_strSiteName;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;

private:
    bool m_bShownOnce = false;
};

}  // namespace velt::agent::ui
