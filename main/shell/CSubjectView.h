#pragma once
// The subject tree in the first tab of the left pane. For now it shows the
// root item, labelled with the database's display name, and keeps the
// selection members that the frame and the panes read; the subjects under
// the root are read from the database by the subject-tree work that follows.

#include <QTreeWidget>

class CMainFrame;

class CSubjectView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CSubjectView(QWidget* parent = nullptr);

    // Rebuilds the tree and selects the root.
    void Reload();

    CMainFrame* m_pMainFrame = nullptr;
    QString m_strSelText;   // text of the selected item
    int m_nSelRow = -1;     // row of the selected subject, -1 for none
    int m_nRevealRow = -1;  // row to expand down to at the next reload
    QTreeWidgetItem* m_hRoot = nullptr;

private:
    void OnSelChanged();
};
