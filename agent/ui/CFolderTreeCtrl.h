#pragma once
// The folder tree of the file selection (roots "Drives", the desktop and the
// documents folder; a folder's subfolders read when it is expanded) and the
// icons of file names for its file list.

#include <QIcon>
#include <QStringList>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace velt::agent::ui {

// Paths use "/"; the path of a folder that has children (or its placeholder)
// ends with "/", the path of a folder without any child does not.
class CFolderTreeCtrl : public QTreeWidget {
public:
    explicit CFolderTreeCtrl(QWidget* parent = nullptr);

    // Builds the three roots, each with a placeholder child; bDeleteAll
    // removes every item first. The drives are "/" and the mounted volumes.
    void Init(bool bDeleteAll);
    // Opens the tree down to the folder and selects it (a selection change
    // follows); false, the selection unchanged, when a component is not
    // found. Components are compared without regard to letter case.
    bool SelectPath(const std::string& strPath);
    // "" for a placeholder, else GetItemPath.
    std::string GetPathOfItem(QTreeWidgetItem* item) const;
    std::string GetItemPath(QTreeWidgetItem* item, std::string strTail = {}) const;

    // Reads the item's subfolders (for the Drives root: the drives).
    void Populate(QTreeWidgetItem* item);
    // Removes the item's children; with a placeholder, adds one empty child.
    void DeleteChildren(QTreeWidgetItem* item, bool bWithPlaceholder);

    QTreeWidgetItem* m_hDesktopItem = nullptr;
    std::string m_strDesktopPath;
    QTreeWidgetItem* m_hDrivesItem = nullptr;
    // The drives as the last population of the Drives root found them, each
    // ending with "/".
    std::vector<std::string> m_szDrives;
    QTreeWidgetItem* m_hDocumentsItem = nullptr;
    std::string m_strDocumentsPath;

    // Where the desktop and documents roots point and which drives there are
    // (tests set them; by default the user's folders and the mounted volumes).
    static void SetFoldersForTesting(std::string desktop, std::string documents, std::vector<std::string> drives);

private:
    QTreeWidgetItem* InsertShellItem(const std::string& strPath, QTreeWidgetItem* parent, bool bPlaceholder);
    QTreeWidgetItem* FindChild(QTreeWidgetItem* item, const std::string& component) const;
    static void AddPlaceholder(QTreeWidgetItem* item);
    static std::vector<std::string> Drives();
};

// Icons of file names for the file list, small and large, one entry per
// lower-cased name (index 0 "*": any file; index 1 ".": a folder).
class CShellIconList {
public:
    virtual ~CShellIconList() = default;
    void Create();
    // The index whose key is the lower-cased key, or -1.
    int FindIcon(const std::string& strKey) const;
    // The index of the name's icon, added on first use (by the name's type;
    // the file need not exist).
    int GetIconIndex(const std::string& strFileName);
    QIcon SmallIcon(int index) const { return m_SmallImages.value(index); }
    QIcon LargeIcon(int index) const { return m_LargeImages.value(index); }

    std::vector<std::string> m_astrKeys;
    QList<QIcon> m_SmallImages;
    QList<QIcon> m_LargeImages;
};

}  // namespace velt::agent::ui
