#pragma once
// The choice of saved files and folders for an import (folder tree, file
// list, file pattern), and the window that shows how the import goes.

#include "agent/engine/CFileImportJob.h"
#include "agent/ui/CFolderTreeCtrl.h"

#include <QDialog>

#include <atomic>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace velt::agent::ui {

class CCommitEdit;

class CFileSelectDlg : public QDialog {
public:
    static constexpr int IDC_FOLDER_LABEL = 1080;
    static constexpr int IDC_FOLDER_TREE = 1079;
    static constexpr int IDC_FILE_LIST = 1078;
    static constexpr int IDC_PATTERN_LABEL = 1081;
    static constexpr int IDC_PATTERN = 1045;
    static constexpr int IDC_APPLY = 1036;
    // The columns of a row (the list shows the name).
    static constexpr int kRoleSize = Qt::UserRole + 1;
    static constexpr int kRoleType = Qt::UserRole + 2;

    // `strFolder`: the folder shown first (the remembered import folder).
    explicit CFileSelectDlg(std::string strFolder, QWidget* parent = nullptr);

    // Lists the folder: its subfolders first ("Folder"), then its files that
    // match the pattern with their sizes; names beginning with "." never.
    void ListFolder(const std::string& strFolder);
    // "적용" and Enter in the pattern: the pattern in the edit applies.
    void OnApply();
    // A double click on a row: a folder opens, a file lists the folder again.
    void OnDoubleClick(QListWidgetItem* item);
    // A new folder chosen in the tree.
    void OnTreeSelChanged();
    // OK: the chosen rows (179 when none) become the result and the folder
    // the remembered import folder.
    void OnOK();

    std::vector<std::string> m_pSelectedFiles;
    std::string m_strFolder;
    std::string m_strFilter = "*.*";

    CShellIconList m_IconList;
    QLabel* m_staticFolder = nullptr;
    CFolderTreeCtrl* m_tree = nullptr;
    QListWidget* m_list = nullptr;
    CCommitEdit* m_editPattern = nullptr;
    QPushButton* m_btnApply = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
};

// "파일 변환 작업 현황": the file being read and how far the import is. The
// import calls it from its own thread; each call is carried onto the
// user-interface thread. Cancel closes the window and stops the import after
// the file at hand.
class CImportProgressDlg : public QDialog, public IImportProgress {
public:
    static constexpr int IDC_FILE = 1085;
    static constexpr int IDC_STATUS = 1056;

    explicit CImportProgressDlg(QWidget* parent = nullptr);

    void ShowProgress(int nTotal, int nCurrent, const std::string& strPath) override;
    // "분석중.." with 0 to 4 dots: one more at each call over the program's run.
    void ShowAnalysing() override;
    bool IsCancelled() override { return m_bCancelled; }

    QLineEdit* m_editFile = nullptr;
    QLabel* m_staticStatus = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnHidden = nullptr;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::atomic<bool> m_bCancelled{false};
};

}  // namespace velt::agent::ui
