/*
 * Shows the file system as a tree that reads a folder's subfolders only when it is opened, and
 * turns tree items into paths and paths into items. Expanding an item runs Populate, and
 * collapsing it frees the children again, so item pointers below a collapsed folder become
 * invalid. Init must run first, because path building and selection compare items with the root
 * pointers it stores. The drive list and the children of the Drives root share one order. A
 * separate icon list gives file names an index into parallel key and icon lists.
 */
#include "agent/ui/CFolderTreeCtrl.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace velt::agent::ui {

namespace {

namespace fs = std::filesystem;

struct TestFolders {
    std::string desktop;
    std::string documents;
    std::vector<std::string> drives;
};
// Empty means the user's real folders and volumes are used. Init and Drives look here at each
// call, so a value set later counts from the next Init or the next reading of the drives.
std::optional<TestFolders>& TestingFolders() {
    static std::optional<TestFolders> folders;
    return folders;
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string WithoutSlash(std::string path) {
    // GetItemPath adds its own "/" behind the stored root paths: "/home/kim/" is kept as
    // "/home/kim". A lone "/" stays whole.
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// ASCII letters compared without case, everything else as it is.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    // The locale plays no part, and letters beyond ASCII are folded too: "É" equals "é".
    return QString::compare(Q(a), Q(b), Qt::CaseInsensitive) == 0;
}

const QFileIconProvider& Icons() {
    static const QFileIconProvider provider;
    return provider;
}

}  // namespace

void CFolderTreeCtrl::SetFoldersForTesting(std::string desktop, std::string documents,
                                           std::vector<std::string> drives) {
    TestingFolders() = TestFolders{std::move(desktop), std::move(documents), std::move(drives)};
}

CFolderTreeCtrl::CFolderTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Populate(item); });
    // The placeholder keeps the expand arrow, and the next expansion reads the disk afresh.
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { DeleteChildren(item, true); });
}

std::vector<std::string> CFolderTreeCtrl::Drives() {
    // The list is returned as given, so each entry must already end with "/": GetItemPath joins
    // the rest of the path directly to it.
    if (TestingFolders()) return TestingFolders()->drives;
    // The root of the file system first, then every other mounted volume.
    std::vector<std::string> drives{"/"};
    std::vector<std::string> others;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || volume.isRoot()) continue;
        std::string root = volume.rootPath().toStdString();
        if (root.empty()) continue;
        if (root.back() != '/') root += '/';
        others.push_back(root);
    }
    std::sort(others.begin(), others.end());
    // unique drops only neighbouring duplicates, so the sort has to come first.
    others.erase(std::unique(others.begin(), others.end()), others.end());
    drives.insert(drives.end(), others.begin(), others.end());
    return drives;
}

void CFolderTreeCtrl::AddPlaceholder(QTreeWidgetItem* item) {
    item->addChild(new QTreeWidgetItem(QStringList{QString()}));
}

void CFolderTreeCtrl::Init(bool bDeleteAll) {
    if (bDeleteAll) clear();
    if (TestingFolders()) {
        m_strDesktopPath = WithoutSlash(TestingFolders()->desktop);
        m_strDocumentsPath = WithoutSlash(TestingFolders()->documents);
    } else {
        m_strDesktopPath = WithoutSlash(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString());
        m_strDocumentsPath =
            WithoutSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString());
    }
    // An empty list tells SelectPath that the drives have not been read yet.
    m_szDrives.clear();
    m_hDrivesItem = new QTreeWidgetItem(QStringList{QStringLiteral("Drives")});
    m_hDrivesItem->setIcon(0, Icons().icon(QFileIconProvider::Computer));
    addTopLevelItem(m_hDrivesItem);
    AddPlaceholder(m_hDrivesItem);
    m_hDesktopItem = InsertShellItem(m_strDesktopPath, nullptr, true);
    m_hDesktopItem->setIcon(0, Icons().icon(QFileIconProvider::Desktop));
    m_hDocumentsItem = InsertShellItem(m_strDocumentsPath, nullptr, true);
}

QTreeWidgetItem* CFolderTreeCtrl::InsertShellItem(const std::string& strPath, QTreeWidgetItem* parent,
                                                  bool bPlaceholder) {
    const QFileInfo info(Q(strPath));
    QString name = info.fileName();
    if (name.isEmpty()) name = Q(strPath);  // "/" and other roots
    auto* item = new QTreeWidgetItem(QStringList{name});
    // A path that is not an existing directory gets the icon of the root folder.
    item->setIcon(0, Icons().icon(info.isDir() ? info : QFileInfo(QDir::rootPath())));
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    // The placeholder is added without looking for subfolders. A folder that has none loses its
    // arrow only when Populate reads it.
    if (bPlaceholder) AddPlaceholder(item);
    return item;
}

void CFolderTreeCtrl::DeleteChildren(QTreeWidgetItem* item, bool bWithPlaceholder) {
    if (!item) return;
    // takeChildren hands over ownership, so the items must be deleted here.
    const QList<QTreeWidgetItem*> children = item->takeChildren();
    qDeleteAll(children);
    if (bWithPlaceholder) AddPlaceholder(item);
}

void CFolderTreeCtrl::Populate(QTreeWidgetItem* item) {
    if (!item) return;
    // Keeps listeners from hearing of selection changes while the children are being replaced.
    const QSignalBlocker quiet(this);
    if (item == m_hDrivesItem) {
        DeleteChildren(item, false);
        // Child i must stay the drive m_szDrives[i], since GetItemPath and FindChild look drives
        // up by position.
        m_szDrives = Drives();
        for (const std::string& drive : m_szDrives) {
            QTreeWidgetItem* child = InsertShellItem(drive, item, true);
            child->setText(0, Q(drive));
        }
        return;
    }
    // Taken while the item still has children: ends with "/".
    const std::string path = GetItemPath(item);
    DeleteChildren(item, false);
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that can't be opened gives an end iterator, and a failing step sets ec and ends the
    // loop; the names found so far are still shown.
    for (fs::directory_iterator it(fs::path(path.empty() ? "/" : path), fs::directory_options::skip_permission_denied,
                                   ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Names beginning with "." are hidden folders here.
        if (name.empty() || name.front() == '.') continue;
        // A separate error code, so that one entry whose type can't be read is skipped without
        // ending the loop.
        std::error_code dirError;
        if (it->is_directory(dirError)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::string base = path;
    // A folder already without children gives a path without the final "/", such as "/home/kim",
    // which needs it before a name is joined.
    if (!base.empty() && base.back() != '/') base += '/';
    for (const std::string& name : names) InsertShellItem(base + name, item, true);
}

// Climbs to a root, putting each folder's name before strTail. For "kim" in "home" on drive "/",
// the tail grows from "kim/" to "home/kim/" and the drive makes it "/home/kim/". If "kim" has no
// children, its own call then removes the last "/", giving "/home/kim". The desktop and documents
// roots are recognised by pointer, as their labels are only folder names.
std::string CFolderTreeCtrl::GetItemPath(QTreeWidgetItem* item, std::string strTail) const {
    if (!item || item == m_hDrivesItem) return {};
    if (item->parent() == m_hDrivesItem) {
        const int index = m_hDrivesItem->indexOfChild(item);
        if (index >= 0 && index < static_cast<int>(m_szDrives.size()))
            return m_szDrives[static_cast<std::size_t>(index)] + strTail;
        if (item->childCount() == 0 && !strTail.empty()) strTail.pop_back();
        return strTail;
    }
    if (item == m_hDesktopItem) return m_strDesktopPath + "/" + strTail;
    if (item == m_hDocumentsItem) return m_strDocumentsPath + "/" + strTail;
    const std::string text = item->text(0).toStdString();
    if (!text.empty()) strTail = text + "/" + strTail;
    std::string result = GetItemPath(item->parent(), strTail);
    if (item->childCount() == 0 && !result.empty()) result.pop_back();
    return result;
}

std::string CFolderTreeCtrl::GetPathOfItem(QTreeWidgetItem* item) const {
    // A placeholder has no text. GetItemPath would add nothing for it and return its parent's path
    // without the final "/".
    if (!item || item->text(0).isEmpty()) return {};
    return GetItemPath(item);
}

QTreeWidgetItem* CFolderTreeCtrl::FindChild(QTreeWidgetItem* item, const std::string& component) const {
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if (item == m_hDrivesItem) {
            // The empty first component of "/home/kim" becomes "/" and matches that drive. A
            // component holds no slash, so a volume such as "/mnt/usb/" is reached through "/" and
            // its subfolders.
            if (i < static_cast<int>(m_szDrives.size()) &&
                SameIgnoringCase(component + "/", m_szDrives[static_cast<std::size_t>(i)]))
                return child;
        } else if (SameIgnoringCase(child->text(0).toStdString(), component)) {
            return child;
        }
    }
    return nullptr;
}

bool CFolderTreeCtrl::SelectPath(const std::string& strPath) {
    std::string path = strPath;
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    // "/home/kim" gives "", "home", "kim": the first component names the
    // drive "/".
    std::vector<std::string> components;
    std::size_t start = 0;
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
        components.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    if (start < path.size()) components.push_back(path.substr(start));

    // Expanding fires the signal that runs Populate. An item already open sends none, so unread
    // drives are read directly.
    if (!m_hDrivesItem->isExpanded())
        m_hDrivesItem->setExpanded(true);
    else if (m_szDrives.empty())
        Populate(m_hDrivesItem);
    QTreeWidgetItem* current = m_hDrivesItem;
    for (const std::string& component : components) {
        QTreeWidgetItem* child = FindChild(current, component);
        if (!child) {
            Populate(current);
            return false;
        }
        // The expansion reads the child's subfolders, which the next round searches.
        if (!child->isExpanded())
            child->setExpanded(true);
        current = child;
    }
    // An empty path has no components and selects nothing.
    if (current == m_hDrivesItem) return false;
    Populate(current);
    current->setExpanded(true);
    // Populate's signal blocker has ended by now, so listeners hear of the selection with the
    // subfolders already read.
    setCurrentItem(current);
    scrollToItem(current);
    return true;
}

// Key i and both icons i belong together, so the three lists are always changed together. Indexes
// handed out for added names no longer hold after this.
void CShellIconList::Create() {
    m_astrKeys.clear();
    m_SmallImages.clear();
    m_LargeImages.clear();
    const QIcon file = Icons().icon(QFileIconProvider::File);
    const QIcon folder = Icons().icon(QFileIconProvider::Folder);
    m_astrKeys = {"*", "."};
    m_SmallImages = {file, folder};
    m_LargeImages = {file, folder};
}

int CShellIconList::FindIcon(const std::string& strKey) const {
    const std::string key = QString::fromStdString(strKey).toLower().toStdString();
    for (std::size_t i = 0; i < m_astrKeys.size(); ++i)
        if (m_astrKeys[i] == key) return static_cast<int>(i);
    return -1;
}

int CShellIconList::GetIconIndex(const std::string& strFileName) {
    if (const int found = FindIcon(strFileName); found >= 0) return found;
    // The two fixed entries must exist before a name is added, so the first name gets index 2.
    if (m_SmallImages.isEmpty()) Create();
    // The icon of the name's type, by its extension; the file need not exist.
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(QString::fromStdString(strFileName), QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    // A theme may have neither icon; the general file icon then stands in.
    if (icon.isNull()) icon = m_SmallImages.value(0);
    // The key is the whole name, not its extension: "Report.TXT" is stored as "report.txt", and
    // "b.txt" gets an entry of its own.
    m_astrKeys.push_back(QString::fromStdString(strFileName).toLower().toStdString());
    m_SmallImages.push_back(icon);
    m_LargeImages.push_back(icon);
    return static_cast<int>(m_astrKeys.size()) - 1;
}

}  // namespace velt::agent::ui
