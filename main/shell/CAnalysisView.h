#pragma once
// The tree of analyses in the second tab of the left pane: under a root
// labelled with the selected subject, the categories of the catalogue and
// their analyses. The chart requests behind a double-click follow with the
// chart-request work.

#include <QTreeWidget>

class CMainFrame;

class CAnalysisView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CAnalysisView(QWidget* parent = nullptr);

    // Rebuilds the whole tree; the root takes the frame's subject label.
    void BuildTree();

    CMainFrame* m_pMainFrame = nullptr;
    QString m_strSelText;
    bool m_bUseCurrentSubject = true;
    QTreeWidgetItem* m_hRoot = nullptr;

private:
    void OnSelChanged();
};
