/*
 * Lets the user pick the source of saved files and imports the files chosen next into one subject.
 * The constructor lays out the dialog and fills the list according to m_nMode. SetTarget stores
 * the subject and has to run before the user confirms, since OnOK passes whatever m_nSubjectId
 * holds, 0 at first. OnOK, reached from the button and from a double click, runs the file
 * selection and then the import, bracketed by the main frame's BeginImport and EndImport.
 */
#include "agent/ui/CSiteSelectDlg.h"

#include "agent/engine/AgentSiteList.h"
#include "agent/engine/CJobMangerWnd.h"
#include "agent/engine/CSearchSite.h"
#include "agent/engine/CSearchSiteList.h"
#include "agent/ui/AgentUi.h"
#include "agent/ui/CFileSelectDlg.h"
#include "agent/ui/CMainFrame.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/ModalDialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace velt::agent::ui {

CSiteSelectDlg::CSiteSelectDlg(int nMode, QWidget* parent) : QDialog(parent), m_nMode(nMode) {
    setFont(AgentDialogFont());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const DialogUnits du(font());
    setFixedSize(du.size(197, 167));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("1071"));
    m_list->setGeometry(du.rect(7, 7, 183, 132));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({QStringLiteral("DB"), ResText(154)});
    m_list->header()->setStretchLastSection(false);
    m_list->setColumnWidth(0, 80);
    m_list->setColumnWidth(1, 234);
    m_btnOK = new QPushButton(ResText(174), this);
    m_btnOK->setGeometry(du.rect(41, 146, 50, 14));
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(ResText(144), this);
    m_btnCancel->setGeometry(du.rect(105, 146, 50, 14));
    m_btnCancel->setAutoDefault(false);
    setWindowTitle(ResText(183));

    connect(m_btnOK, &QPushButton::clicked, this, [this] { velt::forms::runUserHandler([&] { OnOK(); }); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        // OnOK reads the selection rather than the clicked item, so the row is made current, and
        // with it selected, before the call.
        m_list->setCurrentItem(item);
        velt::forms::runUserHandler([&] { OnOK(); });
    });
    FillSiteList();
}

void CSiteSelectDlg::FillSiteList() {
    m_list->clear();
    const CSearchSiteList* sites = AgentSiteList();
    bool wantWips = false;
    const auto addRow = [this](const std::string& name, const std::string& description) {
        m_list->addTopLevelItem(
            new QTreeWidgetItem(QStringList{QString::fromStdString(name), QString::fromStdString(description)}));
    };
    // Without a site list the loop does not run: the list stays empty and OnOK returns at its
    // empty selection.
    for (int i = 0; sites && i < sites->GetCount(); ++i) {
        const CSearchSite* site = sites->GetAt(i);
        if (!site || !site->GetParseDetailPatent() || site->GetParsePatentList()) continue;
        const std::string& name = site->GetDbId();
        if (m_nMode == 0) {
            // The test is for a substring, so with the ids "WIPS_EPA" and "WIPS_X" both are
            // skipped here and only set the flag; after the loop a single row "WIPS" stands for
            // them. With no such site there is no such row.
            if (name.find("WIPS") != std::string::npos) {
                wantWips = true;
                continue;
            }
            if (name == "ZUNO") continue;
            addRow(name, site->GetDescription());
        } else if (name == "ZUNO") {
            addRow(name, site->GetDescription());
        }
    }
    if (wantWips && m_nMode == 0) addRow(kWipsRow, kWipsDescription);
}

void CSiteSelectDlg::SetTarget(std::int32_t /*nJobId*/, std::int32_t nSubjectId) {
    m_nSubjectId = nSubjectId;
}

void CSiteSelectDlg::ShowRaised() {
    // Only the first showing centres the dialog; later ones leave it where the user moved it, as
    // OnOK merely hides it.
    if (!m_bShownOnce) {
        m_bShownOnce = true;
        CentreOnDesktop(this);
    }
    RaiseWindow(this);
}

void CSiteSelectDlg::OnOK() {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) return;
    // Column 0 holds the site's id, or "WIPS" for the combined row, and this text goes to the
    // import as the site name. It is kept even when the file selection is then cancelled.
    m_strSiteName = selected.front()->text(0).toStdString();
    CFileSelectDlg files(g_strFileImportFolderPath);
    const int answer = velt::forms::RunModal(files);
    // Hidden before the answer is looked at, so a cancelled file selection closes this dialog too.
    hide();
    if (answer != QDialog::Accepted) return;

    // While the import runs the agent holds the main program's requests
    // (another import, a search on the same engine or the compaction at its
    // end must not run beside it).
    if (g_pMainFrame) g_pMainFrame->BeginImport();
    {
        // The inner block destroys the progress window before EndImport is called.
        CImportProgressDlg progress;
        CentreOnDesktop(&progress);
        progress.show();
        CJobMangerWnd::AddFileImportJob(0, m_nSubjectId, m_strSiteName, files.m_pSelectedFiles, files.m_strFilter,
                                        &progress);
    }
    if (g_pMainFrame) g_pMainFrame->EndImport();
}

}  // namespace velt::agent::ui
