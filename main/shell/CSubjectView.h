#pragma once
// The subject tree in the first tab of the left pane: the subjects of the
// current analysis database under a root item that stands for the database
// (subject 1), each shown as "name(filtered/total)". Selecting an item makes
// its subject the main program's current subject (the frame's m_nSubjectId,
// m_strSubjectLabel, m_strSubjectName). A right click opens the tree's
// context menu; its commands (SubjectCommands.cpp) hand the work to the data
// manager or the search agent and read the tree again after a change.
//
// The view reads ArcSubjectTree through CTreeSet on a connection of its own.
// UI thread only.

#include "main/shell/CTreeSet.h"

#include <QDateTime>
#include <QTreeWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CMainFrame;
class QDialog;
class QMenu;

// One row of ArcSubjectTree as the tree keeps it.
struct SubjectRow {
    std::int32_t subject_id = 0;
    QString subject_name;
    std::int32_t cnt_total = 0;
    std::int32_t cnt_filtered = 0;
    std::int32_t parent = 0;
    std::int32_t status = 0;
    QDateTime reg_date;
};

class CSubjectView : public QTreeWidget {
    Q_OBJECT
public:
    // Commands of the subject tree (context menu 132 and the main menu).
    enum Command {
        ID_SUBJECT_ADD = 32771,
        ID_SUBJECT_DELETE = 32772,
        ID_SUBJECT_CHANGE = 32774,
        ID_SUBJECT_INFO = 32775,
        ID_DM_HELP = 32776,
        ID_DM_HELP2 = 32788,
        ID_FREE_SITE = 32790,
        ID_PAID_SITE = 32791,
        ID_FILE_IMPORT = 32792,
        ID_PROPERTIES = 32800,
        ID_BATCH_EDIT = 32801,
        ID_OPEN_DATABASE = 32802,
        ID_MERGE_FILE2 = 32803,
        ID_FILTERING = 32804,
        ID_CODES = 32805,
        ID_REP_NAMES = 32806,
        ID_RECORD_EDIT = 32825,
        ID_SAVE_DATABASE_AS = 32826,
        ID_OPTIONS = 32827,
        ID_EXCEL_EXPORT = 32828,
        ID_EXCEL_IMPORT = 32829,
        ID_MERGE_SUBJECT = 32830,
        ID_MERGE_FILE = 32831,
        ID_WIZARD = 32832,
        ID_VALUE_PROGRAM = 32833,
        ID_ZUNO_IMPORT = 32834,
        ID_ZUNO_JOB = 32835,
        ID_ZAFI = 32839,
    };
    // Images: the database, then closed and open folders in four colours.
    static constexpr int kImageCount = 9;

    explicit CSubjectView(QWidget* parent = nullptr);
    ~CSubjectView() override;

    // ---- the tree ----
    // Reads the rows again, rebuilds the tree, expands down to m_nRevealRow.
    void Reload();
    // Reads every row of the table; on a reload with progress in the status
    // bar. False (rows unchanged, the reason told) when the table cannot be
    // read.
    bool ReadRows();
    // Rebuilds the items from the rows: the root, then every subject under its
    // parent in row order. A row whose parent is not shown is not shown.
    void BuildTree();
    // Opens the view's connection and record set again on the file the data
    // source names now (after another database became current). While a read
    // is walking the set (an event handled inside it), the set and its
    // connection stay until the read is over, and the next read opens them
    // anew.
    void ReopenTreeSet();
    // Expands the items from the root down to row r; nothing outside 1..n.
    void ExpandToRow(int r);
    // A request for the subject was refused: when the subject is no longer
    // in the file (another program deleted it), the tree is read again, so
    // that it and the subjects below it leave the tree, and the root is
    // selected. True when the subject was gone; false when it is there, is
    // the database itself, or the file cannot be asked.
    bool DropSubjectIfGone(std::int32_t subjectId);
    // Row of an item or of a subject id; -1 when none.
    int FindRowByItem(const QTreeWidgetItem* item) const;
    int FindRowBySubjectId(std::int32_t subjectId) const;
    // "name(filtered/total)".
    static QString ItemText(const SubjectRow& row);
    // The item of row i (null outside 1..n or when the row is not shown).
    QTreeWidgetItem* ItemOfRow(int i) const;
    const SubjectRow& Row(int i) const { return m_pRows.at(size_t(i)); }

    // ---- selection and menus ----
    void OnSelChanged();
    // A right click at a point in viewport coordinates: selects the item
    // there and shows the context menu that fits it.
    void OnRClick(const QPoint& pos);
    // Sub-menu `index` of menu 132 (0 and 1: the subject commands; 2: the
    // root), its actions enabled as the update handlers say and triggering
    // OnCommand.
    QMenu* CreateContextMenu(int index, QWidget* parent);
    // The root item (the database itself) is the selected item.
    bool IsRootSelected() const { return m_hRoot && currentItem() == m_hRoot; }
    // The sub-menu a right click on the item shows: 2 for the root, 0 for an
    // item with children, 1 for a leaf.
    int ContextMenuIndexOf(const QTreeWidgetItem* item) const;
    bool IsCommandEnabled(int id) const;
    void OnCommand(int id);
    // How a context menu is shown; tests replace it. Returns the chosen
    // action or null.
    std::function<QAction*(QMenu& menu, const QPoint& globalPos)> m_trackPopup;
    // How the commands' own dialogs (CSubjectDlg, CSubjectInfoDlg) are run;
    // tests replace it. Returns QDialog::Accepted or Rejected.
    std::function<int(QDialog& dialog)> m_execDialog;

    // ---- commands (SubjectCommands.cpp) ----
    // A data-manager dialog or command by tree-menu index (see the table there).
    void RunTreeMenu(int id);
    // Adding, deleting and renaming a subject write the file: on a file that
    // can only be read here each says so first, before its dialog or
    // question, and does nothing else.
    void OnAddSubject();
    void OnDeleteSubject();
    // Name, owner and comment of the selected subject, in CSubjectInfoDlg.
    void OnChangeSubject();
    // Asks the agent for a search or an import window for the frame's subject
    // with a new job id, starting the agent when it is missing.
    void RequestAgent(int id);
    void OnFiltering();
    void OnOpenDatabase();
    // Saves the current database under another name (SaveDatabaseAs.cpp):
    // a verified copy that becomes the current database; the display name
    // stays.
    void OnSaveAs();
    // The analysis tree's wizard, opened afresh.
    void OpenWizard();
    // How long a request waits for a started agent's window.
    static std::chrono::milliseconds s_agentStartWait;

    // ---- state ----
    bool m_bOpenDbEnabled = true;
    bool m_bSubjectSelected = true;
    CMainFrame* m_pMainFrame = nullptr;
    int m_nRevealRow = 0;
    int m_nRowCount = 0;
    // Rows at 1..m_nRowCount; index 0 holds none.
    std::vector<SubjectRow> m_pRows;
    QTreeWidgetItem* m_hRoot = nullptr;
    // Item of row i at index i (index 1 is the root item); null when not shown.
    std::vector<QTreeWidgetItem*> m_phItems;
    std::unique_ptr<velt::db::Connection> m_database;
    std::unique_ptr<CTreeSet> m_pTreeSet;
    int m_nSelRow = 0;
    QString m_strSelText = QStringLiteral("Velt 2.1");

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Opens m_database and the record set on the data source; false (the
    // view keeps no connection) when that fails. A connection in use (a read
    // walking the set) is never replaced: false, and the next read opens.
    bool OpenTreeSet(QString* error);
    QTreeWidgetItem* InsertItem(QTreeWidgetItem* parent, const SubjectRow& row);
    QTreeWidgetItem* InsertRoot(const QString& text);
    bool m_bReading = false;
    bool m_bReopenPending = false;
};
