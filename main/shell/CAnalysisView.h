#pragma once
// The tree of analyses in the second tab of the left pane: under a root
// labelled with the selected subject, the categories of the catalogue and
// their analyses. A double-click on an analysis (or "PM분석") asks the data
// manager to prepare the chart for the subject (its condition dialog or
// builder); when it reports the chart done, the frame opens the chart's
// record set, creates the chart's view and closes the set. The view also
// offers the previous chart and the value chart. UI thread only.

#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CEVPropertySheet;
class CMainFrame;
class QMenu;

class CAnalysisView : public QTreeWidget {
    Q_OBJECT
public:
    enum Command {
        ID_OPEN_DATABASE = 32802,
        ID_PREV_CHART = 32808,
        ID_PM_ANALYSIS = 32811,
        ID_WIZARD = 32832,
        ID_VALUE_PROGRAM = 32833,
        ID_FILTER = 32837,
        ID_ZAFI = 32839,
    };

    explicit CAnalysisView(QWidget* parent = nullptr);
    ~CAnalysisView() override;

    // Rebuilds the whole tree; the root takes the frame's subject label. The
    // groups that were open stay open when the frame's subject is the one
    // the tree was last built for.
    void BuildTree();

    // The analysis index of a title (the frame's chart names 0-45), -1 when
    // none (the root, a category, an empty text).
    int AnalysisIndexOf(const QString& title) const;

    // Requests the analysis titled m_strSelText and opens its view when the
    // data manager reports it done (exactly 1).
    void OnPmAnalysis();
    // One chart request (chart menu 0) for the current subject, or once for
    // m_nShowSubjectId; the four returned texts go to the frame whatever the
    // result; m_bRequestOk says whether the chart is done.
    void RunChartMgr(const QString& chartId);
    // The previous chart of the selected analysis (chart menu 3).
    void OnPrevChart();
    bool OnUpdatePrevChart() const;
    // The value program's chart (CHT100, template 40, no record set).
    void OpenValueChart();
    // The subject tree's filtering command, from this tree's popup menu.
    void OnFilter();
    void OnOpenDatabase();
    void OnDblClick();
    // Replaces the wizard (if any) by a new one on its first page, shown
    // modeless.
    void OpenWizard();

    // A right click at a point in viewport coordinates: selects the item
    // there; on an item, sub-menu 4 ("필 터 링") for the root, else sub-menu 3
    // ("이전차트").
    void OnRClick(const QPoint& pos);
    QMenu* CreateContextMenu(int index, QWidget* parent);
    void OnCommand(int id);
    // How a popup menu is shown; tests replace it.
    std::function<QAction*(QMenu& menu, const QPoint& globalPos)> m_trackPopup;

    CMainFrame* m_pMainFrame = nullptr;
    QString m_strSelText;
    bool m_bUseCurrentSubject = true;
    bool m_bRequestOk = false;
    QTreeWidgetItem* m_hRoot = nullptr;
    std::unique_ptr<CEVPropertySheet> m_pWizard;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnSelChanged();
    // The frame's subject when the tree was last built.
    std::optional<std::int32_t> m_builtForSubject;
    // Opens the record set and the view of index i, then closes the set.
    void OpenChart(int i, std::int32_t subjectId);
    // After a refused request: a subject deleted elsewhere leaves the
    // subject tree (CSubjectView::DropSubjectIfGone).
    void DropSubjectIfGone(std::int32_t subjectId);
};
