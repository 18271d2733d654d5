#include "main/shell/CSubjectView.h"

#include "main/shell/CProgressStatusBar.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/MainFrame.h"
#include "main/shell/ShellDialogs.h"
#include "main/shell/ShellStrings.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DbError.h"
#include "platform/db/ErrorSentence.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <set>
#include <unordered_map>

namespace {

// A folder picture of 16 x 16 pixels, closed or open, in one colour.
QIcon FolderIcon(const QColor& colour, bool open) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(170), 1));
    p.setBrush(colour.darker(115));
    p.drawRect(QRectF(1.5, 3.5, 6, 3));   // the tab
    p.drawRect(QRectF(1.5, 4.5, 13, 9));  // the back
    p.setBrush(colour);
    if (open) {
        QPainterPath front;
        front.moveTo(1.5, 13.5);
        front.lineTo(4.5, 7.5);
        front.lineTo(15.0, 7.5);
        front.lineTo(12.5, 13.5);
        front.closeSubpath();
        p.drawPath(front);
    } else {
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
    }
    return QIcon(pixmap);
}

// The nine images: the database, then closed and open folders of the
// statuses 0 (holds patents), 1, 2 (holds none) and 3.
const std::vector<QIcon>& SubjectImages() {
    static const std::vector<QIcon> images = [] {
        std::vector<QIcon> out{QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon)};
        for (const QColor& c : {QColor(0xF2, 0xC1, 0x4E), QColor(0x7F, 0xB2, 0x4C), QColor(0xB8, 0xB8, 0xB8),
                                QColor(0x5B, 0x8F, 0xD6)}) {
            out.push_back(FolderIcon(c, false));
            out.push_back(FolderIcon(c, true));
        }
        return out;
    }();
    return images;
}

QIcon Image(int index) {
    const std::vector<QIcon>& images = SubjectImages();
    if (index < 0 || index >= int(images.size())) return {};
    return images[size_t(index)];
}

}  // namespace

CSubjectView::CSubjectView(QWidget* parent) : QTreeWidget(parent), m_pMainFrame(g_pMainFrame) {
    setObjectName(QStringLiteral("CSubjectView"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setIconSize(QSize(16, 16));
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { OnSelChanged(); });
    // Open folders while selected: a subject shows image status + 2 then.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
        for (QTreeWidgetItem* item : {before, now}) {
            const int row = FindRowByItem(item);
            if (row < 2 || item == m_hRoot) continue;
            item->setIcon(0, Image(m_pRows[size_t(row)].status + (item == now ? 2 : 1)));
        }
    });

    // The first tree: no progress shown. A database that cannot be read shows
    // the root alone; the frame has told the user about its database.
    m_pRows.resize(1);
    m_phItems.resize(1);
    QString error;
    const bool opened = OpenTreeSet(&error);
    const QString name = m_pMainFrame ? m_pMainFrame->m_strDbName : QString();
    m_hRoot = InsertRoot(name.isEmpty() ? QStringLiteral("VELT 2") : name);
    if (opened && ReadRows()) BuildTree();
    setCurrentItem(m_hRoot);
    m_hRoot->setExpanded(true);
}

CSubjectView::~CSubjectView() {
    if (m_pTreeSet) m_pTreeSet->Close();
}

bool CSubjectView::OpenTreeSet(QString* error) {
    if (m_database && m_database->inUse()) {
        m_bReopenPending = true;
        if (error) *error = QStringLiteral("The subject list is being read.");
        return false;
    }
    m_bReopenPending = false;
    // The set goes before the connection it reads from.
    m_pTreeSet.reset();
    m_database.reset();
    try {
        m_database =
            std::make_unique<velt::db::Connection>(velt::db::dataSourcePath("velt2"), velt::db::OpenMode::MustExist);
        m_pTreeSet = std::make_unique<CTreeSet>(m_database.get());
        m_pTreeSet->Open();
    } catch (const std::exception& e) {
        m_pTreeSet.reset();
        m_database.reset();
        if (error) *error = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

void CSubjectView::ReopenTreeSet() {
    QString error;
    OpenTreeSet(&error);  // a failure is told by the next ReadRows
}

bool CSubjectView::ReadRows() {
    const bool reload = m_nRowCount > 0 || m_phItems.size() > 1;
    CProgressStatusBar* status = m_pMainFrame ? m_pMainFrame->m_wndStatusBar : nullptr;
    std::vector<SubjectRow> rows(1);
    try {
        if (!m_pTreeSet || m_bReopenPending) {
            QString error;
            if (!OpenTreeSet(&error)) throw velt::db::DbError(error.toStdString());
        }
        // The walk works with the set's connection: a reopen asked for
        // meanwhile waits for the next read.
        const velt::db::ConnectionUse use(*m_database);
        // The data manager commits on its own connection; SQLite shows those
        // rows at once, so no pause comes before the read.
        m_pTreeSet->Requery();
        int count = 0;
        if (!m_pTreeSet->IsBOF()) m_pTreeSet->MoveFirst();
        for (; !m_pTreeSet->IsEOF(); m_pTreeSet->MoveNext()) ++count;
        if (reload && status) {
            status->BeginProgress(100 / (count + 1));
            status->SetPaneText(0, QStringLiteral("데이터베이스 읽는 중"));
        }
        if (!m_pTreeSet->IsBOF()) m_pTreeSet->MoveFirst();
        if (reload && status) status->AdvanceProgress();
        rows.reserve(size_t(count) + 1);
        for (; !m_pTreeSet->IsEOF(); m_pTreeSet->MoveNext()) {
            SubjectRow r;
            r.subject_id = m_pTreeSet->m_subject_id;
            r.subject_name = m_pTreeSet->m_subject_name;
            r.cnt_total = m_pTreeSet->m_cnt_total;
            r.cnt_filtered = m_pTreeSet->m_cnt_filtered;
            r.parent = m_pTreeSet->m_parent;
            r.status = m_pTreeSet->m_status;
            r.reg_date = m_pTreeSet->m_reg_date;
            rows.push_back(std::move(r));
            if (reload && status) status->AdvanceProgress();
        }
    } catch (const std::exception& e) {
        if (reload && status) status->EndProgress();
        // Why in Korean; the database's own words go to the log.
        qWarning("subject tree: %s", e.what());
        orbinal::MessageBox(
            orbinal::ShellString(orbinal::IDS_CANNOT_READ_SUBJECTS, QString::fromStdString(velt::db::koreanReason(e))),
            orbinal::kAppTitle);
        return false;
    }
    if (reload && status) status->EndProgress();
    m_pRows = std::move(rows);
    m_nRowCount = int(m_pRows.size()) - 1;
    return true;
}

QTreeWidgetItem* CSubjectView::InsertRoot(const QString& text) {
    auto* root = new QTreeWidgetItem(this, QStringList{text});
    root->setIcon(0, Image(0));
    return root;
}

QTreeWidgetItem* CSubjectView::InsertItem(QTreeWidgetItem* parent, const SubjectRow& row) {
    auto* item = new QTreeWidgetItem(parent, QStringList{ItemText(row)});
    item->setIcon(0, Image(row.status + 1));
    return item;
}

QString CSubjectView::ItemText(const SubjectRow& row) {
    return row.subject_name + u'(' + QString::number(row.cnt_filtered) + u'/' + QString::number(row.cnt_total) + u')';
}

void CSubjectView::BuildTree() {
    CProgressStatusBar* status = m_pMainFrame ? m_pMainFrame->m_wndStatusBar : nullptr;
    const bool reload = m_phItems.size() > 1 || topLevelItemCount() > 1 || (m_hRoot && m_hRoot->childCount() > 0);
    // The pane shows this tree (not while the pane is still adding it).
    if (reload && m_pMainFrame && m_pMainFrame->m_wndLeftPane && m_pMainFrame->m_wndLeftPane->GetTabCount() > 0)
        m_pMainFrame->m_wndLeftPane->SetActiveTab(0);
    const int n = m_nRowCount;
    if (reload) {
        // The old items stand for the rows read before: forget them before
        // they go, so that the handlers of the selection change the clearing
        // sends look none of them up among the rows just read.
        m_phItems.assign(1, nullptr);
        clear();  // the selection goes with the items
        m_hRoot = InsertRoot(m_pMainFrame ? m_pMainFrame->m_strDbName : QString());
        if (status) status->BeginProgress(100 / (n + 1));
    }
    m_phItems.assign(size_t(n) + 1, nullptr);
    if (n >= 1) m_phItems[1] = m_hRoot;  // row 1 is subject 1, the database itself
    if (reload && status) status->SetPaneText(0, QStringLiteral("트리작성 중"));

    // Each row goes under its parent's item, found through a map of the rows
    // placed so far. Rows come in ascending id and a parent always has a
    // smaller id than its children, so one pass places every row whose
    // parent is shown; a row whose parent is missing (or not shown) stays out
    // with its descendants. Top-level subjects (parent 1) hang under the root
    // whatever the root row holds.
    std::unordered_map<std::int32_t, int> rowOfId;
    rowOfId.reserve(size_t(n));
    if (n >= 1) rowOfId.emplace(m_pRows[1].subject_id, 1);
    for (int i = 2; i <= n; ++i) {
        const SubjectRow& row = m_pRows[size_t(i)];
        QTreeWidgetItem* parentItem = nullptr;
        if (row.parent == 1) {
            parentItem = m_hRoot;
        } else if (auto it = rowOfId.find(row.parent); it != rowOfId.end()) {
            parentItem = m_phItems[size_t(it->second)];
        }
        if (parentItem) {
            m_phItems[size_t(i)] = InsertItem(parentItem, row);
            if (reload && status) status->AdvanceProgress();
        }
        rowOfId.emplace(row.subject_id, i);
    }
    if (reload && status) status->EndProgress();
}

void CSubjectView::Reload() {
    if (m_bReading) return;
    m_bReading = true;
    // The subjects the user opened stay open: reading the tree again (a
    // job's end, a command) rebuilds the items, not the user's view of them.
    std::set<std::int32_t> expanded;
    for (int i = 1; i < int(m_phItems.size()) && i <= m_nRowCount; ++i)
        if (m_phItems[size_t(i)] && m_phItems[size_t(i)]->isExpanded()) expanded.insert(m_pRows[size_t(i)].subject_id);
    if (ReadRows()) {
        BuildTree();
        for (int i = 1; i < int(m_phItems.size()) && i <= m_nRowCount; ++i)
            if (m_phItems[size_t(i)] && expanded.count(m_pRows[size_t(i)].subject_id))
                m_phItems[size_t(i)]->setExpanded(true);
        ExpandToRow(m_nRevealRow);
    }
    m_bReading = false;
    // The status bar says what goes on now: the reading and building are over.
    if (CProgressStatusBar* status = m_pMainFrame ? m_pMainFrame->m_wndStatusBar : nullptr)
        status->SetPaneText(0, CProgressStatusBar::kIdleText);
    viewport()->update();
}

bool CSubjectView::DropSubjectIfGone(std::int32_t subjectId) {
    if (subjectId == 1 || m_bReading) return false;
    try {
        if (!m_database || m_bReopenPending) {
            QString error;
            if (!OpenTreeSet(&error)) return false;
        }
        const velt::db::ConnectionUse use(*m_database);
        if (m_database->scalar("SELECT count(*) FROM ArcSubjectTree WHERE subject_id = ?", {subjectId}).toInt64() > 0)
            return false;
    } catch (const std::exception&) {
        return false;  // not known to be gone: the tree stays as it is
    }
    Reload();
    if (m_hRoot) {
        setCurrentItem(m_hRoot);
        m_hRoot->setExpanded(true);
    }
    return true;
}

QTreeWidgetItem* CSubjectView::ItemOfRow(int i) const {
    if (i < 1 || i >= int(m_phItems.size())) return nullptr;
    return m_phItems[size_t(i)];
}

void CSubjectView::ExpandToRow(int r) {
    // Walk up to the root first, then expand downwards. A chain longer than
    // the rows (a loop of parents) ends the walk.
    std::vector<int> chain;
    while (r >= 1 && r <= m_nRowCount && int(chain.size()) <= m_nRowCount) {
        chain.push_back(r);
        const SubjectRow& row = m_pRows[size_t(r)];
        if (row.subject_id == 1) break;
        r = FindRowBySubjectId(row.parent);
        if (r < 0) break;
    }
    if (chain.empty()) return;
    if (m_pRows[size_t(chain.back())].subject_id == 1) {
        if (m_hRoot) m_hRoot->setExpanded(true);
        chain.pop_back();
    } else if (r < 0) {
        // The walk met a parent that is not among the rows: revealing stops
        // there, as the rows above it are unknown.
        return;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (QTreeWidgetItem* item = ItemOfRow(*it)) item->setExpanded(true);
}

int CSubjectView::FindRowByItem(const QTreeWidgetItem* item) const {
    if (!item) return -1;
    for (int i = 1; i < int(m_phItems.size()); ++i)
        if (m_phItems[size_t(i)] == item) return i;
    return -1;
}

int CSubjectView::FindRowBySubjectId(std::int32_t subjectId) const {
    for (int i = 1; i <= m_nRowCount; ++i)
        if (m_pRows[size_t(i)].subject_id == subjectId) return i;
    return -1;
}

void CSubjectView::OnSelChanged() {
    QTreeWidgetItem* item = currentItem();
    m_strSelText = item ? item->text(0) : QString();
    m_nSelRow = FindRowByItem(item);
    // The root is known by its item, not by its text: the display name may be
    // empty, "VELT 2" stands in for it, and a subject's label may equal it.
    m_bSubjectSelected = !IsRootSelected();
    if (m_nSelRow == -1 || !m_pMainFrame) return;
    // The name is the text before the first "(" (a name that holds "(" is
    // cut there); a text that starts with it leaves the name as it was.
    const qsizetype open = m_strSelText.indexOf(u'(');
    if (open > 0) m_pMainFrame->m_strSubjectName = m_strSelText.left(open);
    m_pMainFrame->m_strSubjectLabel = m_strSelText;
    m_pMainFrame->m_nSubjectId = m_pRows[size_t(m_nSelRow)].subject_id;
    m_pMainFrame->m_bRootSubject = IsRootSelected();
    m_pMainFrame->UpdateCommandUI();
}

int CSubjectView::ContextMenuIndexOf(const QTreeWidgetItem* item) const {
    if (item && item == m_hRoot) return 2;
    return item && item->childCount() > 0 ? 0 : 1;
}

void CSubjectView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        OnRClick(event->position().toPoint());
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CSubjectView::contextMenuEvent(QContextMenuEvent* event) {
    // The right click has shown its menu already.
    event->accept();
}

void CSubjectView::OnRClick(const QPoint& pos) {
    QTreeWidgetItem* item = itemAt(pos);
    setCurrentItem(item);  // empty space clears the selection
    if (!item) clearSelection();
    // Only a click on an item's picture or text opens a menu; a click on its
    // expand button or beside the tree selects and stops.
    if (!item || !visualItemRect(item).contains(pos)) {
        viewport()->update();
        return;
    }
    std::unique_ptr<QMenu> menu(CreateContextMenu(ContextMenuIndexOf(item), this));
    const QPoint global = viewport()->mapToGlobal(pos);
    QAction* chosen = m_trackPopup ? m_trackPopup(*menu, global) : menu->exec(global);
    if (chosen && chosen->isEnabled() && chosen->data().isValid()) OnCommand(chosen->data().toInt());
    viewport()->update();
}

QMenu* CSubjectView::CreateContextMenu(int index, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("menu132_%1").arg(index));
    auto item = [this](QMenu* m, const QString& text, int id) {
        QAction* a = m->addAction(text);
        a->setObjectName(QStringLiteral("command%1").arg(id));
        a->setData(id);
        a->setEnabled(IsCommandEnabled(id));
    };
    if (index == 2) {
        item(menu, QStringLiteral("주제추가"), ID_SUBJECT_ADD);
        menu->addSeparator();
        item(menu, QStringLiteral("등록정보"), ID_PROPERTIES);
        return menu;
    }
    QMenu* add = menu->addMenu(QStringLiteral("데이터추가"));
    item(add, QStringLiteral("무료사이트"), ID_FREE_SITE);
    item(add, QStringLiteral("유료사이트"), ID_PAID_SITE);
    item(add, QStringLiteral("파일"), ID_FILE_IMPORT);
    menu->addSeparator();
    QMenu* data = menu->addMenu(QStringLiteral("데이터관리"));
    item(data, QStringLiteral("일괄편집"), ID_BATCH_EDIT);
    item(data, QStringLiteral("개별편집"), ID_RECORD_EDIT);
    item(data, QStringLiteral("필 터 링"), ID_FILTERING);
    menu->addSeparator();
    QMenu* subjects = menu->addMenu(QStringLiteral("주제관리"));
    item(subjects, QStringLiteral("주제추가"), ID_SUBJECT_ADD);
    item(subjects, QStringLiteral("주제삭제"), ID_SUBJECT_DELETE);
    item(subjects, QStringLiteral("주제변경"), ID_SUBJECT_CHANGE);
    item(subjects, QStringLiteral("주제정보"), ID_SUBJECT_INFO);
    QMenu* merge = menu->addMenu(QStringLiteral("주제병합"));
    item(merge, QStringLiteral("현재 DB"), ID_MERGE_SUBJECT);
    item(merge, QStringLiteral("기존 DB"), ID_MERGE_FILE);
    menu->addSeparator();
    item(menu, QStringLiteral("코드관리"), ID_CODES);
    item(menu, QStringLiteral("대표명화"), ID_REP_NAMES);
    menu->addSeparator();
    QMenu* excel = menu->addMenu(QStringLiteral("EXCEL"));
    item(excel, QStringLiteral("보내기(&E)"), ID_EXCEL_EXPORT);
    item(excel, QStringLiteral("불러오기(&I)"), ID_EXCEL_IMPORT);
    return menu;
}

bool CSubjectView::IsCommandEnabled(int id) const {
    const bool subjectLabel = m_pMainFrame && m_pMainFrame->OnUpdateSubjectOnly();
    switch (id) {
        case ID_SUBJECT_ADD:
        case ID_DM_HELP:
        case ID_DM_HELP2:
        case ID_OPTIONS:
        case ID_SAVE_DATABASE_AS:
            return true;
        case ID_OPEN_DATABASE:
            return m_bOpenDbEnabled;
        case ID_FREE_SITE:
        case ID_PAID_SITE:
        case ID_FILE_IMPORT:
        case ID_SUBJECT_DELETE:
        case ID_SUBJECT_CHANGE:
        case ID_BATCH_EDIT:
        case ID_MERGE_FILE2:
        case ID_FILTERING:
        case ID_CODES:
        case ID_REP_NAMES:
        case ID_RECORD_EDIT:
        case ID_EXCEL_EXPORT:
        case ID_EXCEL_IMPORT:
        case ID_MERGE_SUBJECT:
        case ID_MERGE_FILE:
        case ID_ZUNO_IMPORT:
        case ID_ZUNO_JOB:
            return m_bSubjectSelected;
        case ID_SUBJECT_INFO:
        case ID_WIZARD:
        case ID_VALUE_PROGRAM:
        case ID_ZAFI:
            return subjectLabel;
        default:
            return false;  // no handler (등록정보)
    }
}
