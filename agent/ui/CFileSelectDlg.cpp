/*
 * Lets the user pick files to import from a folder tree and a filtered list, and shows the
 * progress of an import. Tree, double click and pattern lead to ListFolder, which sets m_strFolder
 * and rebuilds the list; it expects the folder with its closing slash, since paths are made by
 * putting a row's text straight after it. The choice is handed over in m_pSelectedFiles once OnOK
 * has accepted. The progress dialog takes its updates through runOnGuiThread and marks a cancel in
 * a flag.
 */
#include "agent/ui/CFileSelectDlg.h"

#include "agent/engine/AgentStrings.h"
#include "agent/engine/CFileList.h"
#include "agent/ui/AgentControls.h"
#include "agent/ui/AgentUi.h"
#include "agent/ui/CMainFrame.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/MsgBox.h"
#include "platform/text/Replace.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

namespace velt::agent::ui {

namespace {

namespace fs = std::filesystem;

// An empty folder stays empty, as a slash alone would mean the root; "/data" becomes "/data/", and
// a path that has its slash is left as it is.
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

CFileSelectDlg::CFileSelectDlg(std::string strFolder, QWidget* parent)
    : QDialog(parent), m_strFolder(std::move(strFolder)) {
    setFont(AgentDialogFont());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const DialogUnits du(font());
    setFixedSize(du.size(373, 259));

    m_staticFolder = new QLabel(this);
    m_staticFolder->setObjectName(QStringLiteral("1080"));
    m_staticFolder->setGeometry(du.rect(7, 7, 359, 9));
    m_tree = new CFolderTreeCtrl(this);
    m_tree->setObjectName(QStringLiteral("1079"));
    m_tree->setGeometry(du.rect(7, 19, 130, 197));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("1078"));
    m_list->setGeometry(du.rect(141, 19, 225, 197));
    m_list->setViewMode(QListView::ListMode);
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* patternLabel = new QLabel(ResText(180), this);
    patternLabel->setObjectName(QStringLiteral("1081"));
    patternLabel->setGeometry(du.rect(7, 224, 40, 9));
    m_editPattern = new CCommitEdit(this);
    m_editPattern->setObjectName(QStringLiteral("1045"));
    m_editPattern->setGeometry(du.rect(48, 222, 130, 13));
    m_btnApply = new QPushButton(ResText(190), this);
    m_btnApply->setObjectName(QStringLiteral("1036"));
    m_btnApply->setGeometry(du.rect(182, 222, 40, 14));
    m_btnApply->setFlat(true);
    // Keeps Enter with the OK button: an auto-default button would take over as the default while
    // it has the focus.
    m_btnApply->setAutoDefault(false);
    m_btnOK = new QPushButton(ResText(174), this);
    m_btnOK->setGeometry(du.rect(262, 239, 50, 14));
    m_btnOK->setFlat(true);
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(ResText(144), this);
    m_btnCancel->setGeometry(du.rect(316, 239, 50, 14));
    m_btnCancel->setFlat(true);
    m_btnCancel->setAutoDefault(false);
    setWindowTitle(ResText(182));

    connect(m_btnApply, &QPushButton::clicked, this, [this] { OnApply(); });
    // Enter in the pattern box applies the pattern and no more; CCommitEdit keeps the key from the
    // dialog, so OK is not pressed by it.
    connect(m_editPattern, &CCommitEdit::command, this, [this](int id) {
        if (id == ID_EDIT_COMMIT) OnApply();
    });
    connect(m_btnOK, &QPushButton::clicked, this, [this] { velt::forms::runUserHandler([&] { OnOK(); }); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { OnDoubleClick(item); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { OnTreeSelChanged(); });

    // Opening.
    m_IconList.Create();
    m_tree->Init(true);
    m_strFolder = WithSlash(m_strFolder);
    ListFolder(m_strFolder);
    m_tree->SelectPath(m_strFolder);
    m_editPattern->setText(QString::fromStdString(m_strFilter));
    m_editPattern->m_strCommitted = m_editPattern->text();
}

void CFileSelectDlg::ListFolder(const std::string& strFolder) {
    // Callers may pass m_strFolder itself; assigning a string to itself leaves it unchanged.
    m_strFolder = strFolder;
    m_list->clear();
    m_staticFolder->setText(QString::fromStdString(m_strFolder));

    std::vector<std::pair<std::string, std::uint64_t>> folders, files;
    // A folder that cannot be read lists nothing.
    std::error_code ec;
    // An error set by hand makes the loop below start with an end iterator, so an empty path is
    // not opened.
    if (m_strFolder.empty()) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    for (fs::directory_iterator it = ec ? fs::directory_iterator()
                                        : fs::directory_iterator(fs::path(m_strFolder),
                                                                 fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        std::error_code entryError;
        if (it->is_directory(entryError)) {
            // Folders skip the pattern, so that the user can still go down into them under a
            // narrow one; their 0 just fills the pair.
            folders.emplace_back(name, 0);
        } else if (MatchesFilePattern(name, m_strFilter)) {
            const std::uint64_t size = it->file_size(entryError);
            // A file whose size cannot be read stays in the list, with size 0.
            files.emplace_back(name, entryError ? 0 : size);
        }
    }
    // Pairs compare by name first, byte by byte, so "B" (66) comes before "a" (97). Two separate
    // lists keep the folders above the files.
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    for (const auto& [name, size] : folders) {
        auto* item = new QListWidgetItem(m_IconList.SmallIcon(m_IconList.FindIcon(".")), QString::fromStdString(name));
        // Only folder rows carry this mark. OnDoubleClick tells them apart by it, a file row
        // giving an empty string.
        item->setData(kRoleType, QStringLiteral("Folder"));
        m_list->addItem(item);
    }
    for (const auto& [name, size] : files) {
        auto* item = new QListWidgetItem(m_IconList.SmallIcon(m_IconList.GetIconIndex(name)), QString::fromStdString(name));
        item->setData(kRoleSize, QString::number(size));
        m_list->addItem(item);
    }
}

void CFileSelectDlg::OnApply() {
    m_strFilter = m_editPattern->text().toStdString();
    // Escape in the box now returns to the applied pattern, also when the button applied it, which
    // commits nothing by itself.
    m_editPattern->m_strCommitted = m_editPattern->text();
    ListFolder(m_strFolder);
}

void CFileSelectDlg::OnDoubleClick(QListWidgetItem* item) {
    std::string folder = m_strFolder;
    if (item && item->data(kRoleType).toString() == QStringLiteral("Folder")) {
        folder = m_strFolder + item->text().toStdString() + "/";
        // Stops the tree's change signal, which could list the folder through OnTreeSelChanged
        // and, by clearing the list, delete the clicked item; the one listing follows below.
        const QSignalBlocker quiet(m_tree);
        m_tree->SelectPath(folder);
    }
    ListFolder(folder);
}

void CFileSelectDlg::OnTreeSelChanged() {
    std::string path = m_tree->GetPathOfItem(m_tree->currentItem());
    m_strFolder = path;
    if (path.empty()) return;
    ListFolder(WithSlash(path));
}

void CFileSelectDlg::OnOK() {
    std::vector<std::string> chosen;
    // Goes through the rows from the top, so the paths come in list order, not in the order of the
    // clicks.
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->isSelected()) chosen.push_back(m_strFolder + m_list->item(row)->text().toStdString());
    // With nothing selected the dialog stays open, and neither the earlier choice nor the
    // remembered import folder is changed.
    if (chosen.empty()) {
        velt::forms::MsgBox(LoadResString(179));
        return;
    }
    m_pSelectedFiles = std::move(chosen);
    g_strFileImportFolderPath = m_strFolder;
    accept();
}

CImportProgressDlg::CImportProgressDlg(QWidget* parent) : QDialog(parent) {
    setFont(AgentDialogFont());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    const DialogUnits du(font());
    setFixedSize(du.size(251, 73));
    m_editFile = new QLineEdit(this);
    m_editFile->setObjectName(QStringLiteral("1085"));
    m_editFile->setGeometry(du.rect(7, 9, 237, 13));
    m_editFile->setAlignment(Qt::AlignCenter);
    m_editFile->setReadOnly(true);
    m_staticStatus = new QLabel(this);
    m_staticStatus->setObjectName(QStringLiteral("1056"));
    m_staticStatus->setGeometry(du.rect(7, 30, 237, 9));
    m_staticStatus->setAlignment(Qt::AlignCenter);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setGeometry(du.rect(100, 52, 50, 14));
    m_btnHidden = new QPushButton(QStringLiteral("Button1"), this);
    m_btnHidden->setGeometry(du.rect(194, 52, 50, 14));
    m_btnHidden->hide();
    setWindowTitle(ResText(189));
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void CImportProgressDlg::ShowProgress(int nTotal, int nCurrent, const std::string& strPath) {
    velt::forms::runOnGuiThread([&] {
        m_editFile->setText(QString::fromStdString(strPath));
        // Shows the start of a path too long for the box; after setText the cursor would stand at
        // the end.
        m_editFile->setCursorPosition(0);
        std::string status = LoadResString(188);
        velt::text::replaceAll(status, "%%total%%", std::to_string(nTotal));
        velt::text::replaceAll(status, "%%curcount%%", std::to_string(nCurrent));
        m_staticStatus->setText(QString::fromStdString(status));
    });
}

void CImportProgressDlg::ShowAnalysing() {
    static int s_nCalls = 0;  // over the program's run, all dialogs
    velt::forms::runOnGuiThread([&] {
        // Successive calls give 0, 1, 2, 3, 4 dots and then 0 again, so the text seems to move.
        // The counter is touched only in here, on the user-interface thread, and needs no lock.
        const std::string text = LoadResString(145) + std::string(static_cast<std::size_t>(s_nCalls % 5), '.');
        ++s_nCalls;
        m_editFile->setText(QString::fromStdString(text));
    });
}

// Does not call QDialog::reject(), so the dialog is hidden without a result being set here, and
// the object can go on taking ShowProgress calls.
void CImportProgressDlg::reject() {
    // The window goes; the import stops after the file it reads.
    m_bCancelled = true;
    hide();
}

// Refuses the close and does what Cancel does, so the import learns of it by the same flag.
void CImportProgressDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    reject();
}

}  // namespace velt::agent::ui
