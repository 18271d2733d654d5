// The dialogs of the saved-file import: the folder tree and its icons, the
// file selection, the progress window, the site selection, and the import
// that the main program's request starts in a running agent.

#include "agent/ui/AgentControls.h"
#include "agent/ui/AgentWindows.h"
#include "agent/ui/CFileSelectDlg.h"
#include "agent/ui/CFolderTreeCtrl.h"
#include "agent/ui/CJobStateWnd.h"
#include "agent/ui/CMainFrame.h"
#include "agent/ui/CSiteSelectDlg.h"
#include "platform/forms/ModalDialog.h"
#include "tests/agent/SavedFileFixture.h"
#include "tests/support/FormPicture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>


namespace velt::agent::ui::test {

namespace {

using velt::agent::test::Cp949;
using velt::agent::test::PumpUntil;
using velt::agent::test::Record;
using velt::agent::test::SavedFileTest;
using velt::agent::test::WriteFile;
namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Showing the window and running the event loop first gives the layout its real sizes; before that
// the widths compared here would mean nothing. The checks are EXPECTs, so a clipped text is
// reported with the picture's name and the picture is still saved.
void SavePicture(QWidget& window, const std::string& name) {
    window.show();
    QCoreApplication::processEvents();
    for (QLabel* label : window.findChildren<QLabel*>()) {
        // Hidden labels are left out, and so are word-wrapped ones, since they may break their
        // text over several lines and need not fit it in one.
        if (label->text().isEmpty() || label->wordWrap() || !label->isVisible()) continue;
        // One pixel of slack is allowed between the width the label asks for and the width it got.
        EXPECT_LE(label->sizeHint().width(), label->width() + 1) << name << ": " << label->text().toStdString();
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty() || !button->isVisible()) continue;
        // A button's size hint includes its frame and padding, so the bare width of the text is
        // measured instead.
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width())
            << name << ": " << button->text().toStdString();
    }
    velt::testsupport::savePicture(window.grab().toImage(), name.c_str());
}

Strings Rows(const QListWidget* list) {
    Strings out;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        const QString type = item->data(CFileSelectDlg::kRoleType).toString();
        out.push_back(item->text().toStdString() +
                      (type.isEmpty() ? " " + item->data(CFileSelectDlg::kRoleSize).toString().toStdString()
                                      : " " + type.toStdString()));
    }
    return out;
}

// Joins the two columns of each top-level row, site name and description, into one string.
Strings SiteRows(const QTreeWidget* list) {
    Strings out;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        out.push_back(list->topLevelItem(row)->text(0).toStdString() + " | " +
                      list->topLevelItem(row)->text(1).toStdString());
    return out;
}

// A folder tree over a private folder: desktop and documents there, "/" the
// one drive.
class TreeFolders {
public:
    // The files are written before the tree learns of the folders. SetFoldersForTesting is static,
    // so its setting holds for trees made later too, including the one inside a CFileSelectDlg; an
    // object of this class must therefore be declared before the tree or dialog that it serves.
    TreeFolders() {
        WriteFile(root() / "Desk" / "note.txt", "n");
        WriteFile(root() / "Docs" / "Saved" / "Wips" / "a.txt", "a");
        fs::create_directories(root() / "Docs" / ".hidden");
        CFolderTreeCtrl::SetFoldersForTesting((root() / "Desk").string(), (root() / "Docs").string(), {"/"});
    }
    // Takes the private folders out of the static setting again, so that a later test does not get
    // paths of a home that is gone.
    ~TreeFolders() { CFolderTreeCtrl::SetFoldersForTesting({}, {}, {"/"}); }
    fs::path root() const { return m_home.root(); }

private:
    velt::testsupport::TestHome m_home;
};

}  // namespace

// ---------------------------------------------------------------- folder tree and icons

TEST(FolderTree, RootsPopulateOnExpandCollapseFreesAndPathsAreFoundIgnoringCase) {
    TreeFolders folders;
    CFolderTreeCtrl tree;
    tree.Init(true);
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_EQ(tree.topLevelItem(0)->text(0).toStdString(), "Drives");
    EXPECT_EQ(tree.topLevelItem(1)->text(0).toStdString(), "Desk");
    EXPECT_EQ(tree.topLevelItem(2)->text(0).toStdString(), "Docs");
    // Each root starts with one child without text. It lets the root be expanded before its folder
    // has been read.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(tree.topLevelItem(i)->childCount(), 1) << "a placeholder";
        EXPECT_TRUE(tree.topLevelItem(i)->child(0)->text(0).isEmpty());
    }
    EXPECT_EQ(tree.GetPathOfItem(tree.topLevelItem(0)), "");
    EXPECT_EQ(tree.GetPathOfItem(tree.topLevelItem(2)), (folders.root() / "Docs").string() + "/");
    EXPECT_EQ(tree.GetPathOfItem(tree.topLevelItem(2)->child(0)), "") << "the placeholder has no path";

    // Expanding reads the subfolders (names beginning with "." are not shown).
    tree.topLevelItem(2)->setExpanded(true);
    // "Docs" holds "Saved" and ".hidden"; the single child is "Saved", which has also taken the
    // place of the placeholder.
    ASSERT_EQ(tree.topLevelItem(2)->childCount(), 1);
    QTreeWidgetItem* saved = tree.topLevelItem(2)->child(0);
    EXPECT_EQ(saved->text(0).toStdString(), "Saved");
    EXPECT_EQ(tree.GetItemPath(saved), (folders.root() / "Docs" / "Saved").string() + "/");
    tree.topLevelItem(2)->setExpanded(false);
    ASSERT_EQ(tree.topLevelItem(2)->childCount(), 1);
    EXPECT_TRUE(tree.topLevelItem(2)->child(0)->text(0).isEmpty()) << "collapsing frees the children";

    // A path through the drive "/", components compared without case.
    std::string upper = (folders.root() / "Docs" / "SAVED" / "wips").string();
    // "Docs" was collapsed just above, so the selection has to read the folders again on its way
    // down. The closing slash is accepted as well.
    ASSERT_TRUE(tree.SelectPath(upper + "/"));
    QTreeWidgetItem* selected = tree.currentItem();
    ASSERT_NE(selected, nullptr);
    // The item carries the name as it is on disk, "Wips", not as it was typed.
    EXPECT_EQ(selected->text(0).toStdString(), "Wips");
    EXPECT_EQ(tree.GetPathOfItem(selected), (folders.root() / "Docs" / "Saved" / "Wips").string())
        << "a folder without subfolders ends without a slash";
    // A last component that does not exist makes the whole selection fail.
    EXPECT_FALSE(tree.SelectPath((folders.root() / "Docs" / "nowhere").string()));
}

TEST(FolderTree, TheIconListKeepsOneEntryPerLowerCasedName) {
    CShellIconList icons;
    icons.Create();
    // Create already fills two entries, "*" at 0 and "." at 1, which is why the first file name
    // asked for gets index 2.
    EXPECT_EQ(icons.FindIcon("*"), 0);
    EXPECT_EQ(icons.FindIcon("."), 1);
    EXPECT_EQ(icons.FindIcon("a.txt"), -1);
    // FindIcon only looks a name up and gives -1 when it is not there; GetIconIndex adds the
    // missing name. The second spelling must find the same entry rather than add a third icon.
    const int first = icons.GetIconIndex("Report.TXT");
    EXPECT_EQ(first, 2);
    EXPECT_EQ(icons.GetIconIndex("report.txt"), first);
    EXPECT_EQ(icons.FindIcon("REPORT.txt"), first);
    // Keys and images are parallel lists: an index from one is used in the other, so they must
    // grow together.
    EXPECT_EQ(icons.m_astrKeys.size(), icons.m_SmallImages.size());
    EXPECT_FALSE(icons.SmallIcon(first).isNull());
}

// ---------------------------------------------------------------- file selection

TEST(FileSelectDialog, FoldersFirstFilesByPatternAndOkGivesTheChosenPaths) {
    TreeFolders folders;
    // Records the message box that OnOK brings up further down, so that its text can be compared.
    velt::forms::testing::Script script;
    const fs::path shown = folders.root() / "pick";
    WriteFile(shown / "b.txt", std::string(12, 'b'));
    WriteFile(shown / "a.htm", std::string(3, 'a'));
    WriteFile(shown / ".secret.txt", "s");
    WriteFile(shown / "폴더" / "c.txt", "c");
    fs::create_directories(shown / ".cache");

    CFileSelectDlg dialog(shown.string());  // no trailing slash
    EXPECT_EQ(dialog.windowTitle().toStdString(), "파일 선택");
    EXPECT_EQ(dialog.m_strFolder, shown.string() + "/");
    EXPECT_EQ(dialog.m_staticFolder->text().toStdString(), shown.string() + "/");
    // The list shows the folder before the files, although its name would sort after theirs, and
    // leaves out ".secret.txt" and ".cache". The numbers are the lengths written above.
    EXPECT_EQ(Rows(dialog.m_list), (Strings{"폴더 Folder", "a.htm 3", "b.txt 12"}));
    ASSERT_NE(dialog.m_tree->currentItem(), nullptr);
    EXPECT_EQ(dialog.m_tree->currentItem()->text(0).toStdString(), "pick");

    // The pattern applies with Enter; folders are never filtered.
    dialog.show();
    dialog.m_editPattern->setFocus();
    // Selecting the whole text makes the typed keys replace the old pattern instead of adding to
    // it.
    dialog.m_editPattern->selectAll();
    QTest::keyClicks(dialog.m_editPattern, QStringLiteral("*.TXT"));
    QTest::keyClick(dialog.m_editPattern, Qt::Key_Return);
    EXPECT_EQ(dialog.m_strFilter, "*.TXT");
    EXPECT_EQ(Rows(dialog.m_list), (Strings{"폴더 Folder", "b.txt 12"}));
    EXPECT_TRUE(dialog.isVisible()) << "Enter in the pattern is no OK";
    SavePicture(dialog, "file_select");

    // OK with nothing chosen says so and stays.
    dialog.OnOK();
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.messages()[0].prompt, "선택된 파일이나 폴더가 없습니다.");
    EXPECT_TRUE(dialog.isVisible());

    // Set to another value first, so that the check after OK proves that the dialog wrote the
    // shown folder here.
    g_strFileImportFolderPath = "/elsewhere";
    dialog.m_list->item(0)->setSelected(true);
    dialog.m_list->item(1)->setSelected(true);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // A chosen folder comes back without a closing slash, while m_strFolder keeps one.
    EXPECT_EQ(dialog.m_pSelectedFiles, (Strings{(shown / "폴더").string(), (shown / "b.txt").string()}));
    EXPECT_EQ(g_strFileImportFolderPath, shown.string() + "/");

    // A double click on a folder opens it.
    CFileSelectDlg again(shown.string() + "/");
    again.OnDoubleClick(again.m_list->item(0));
    EXPECT_EQ(again.m_strFolder, (shown / "폴더").string() + "/");
    EXPECT_EQ(Rows(again.m_list), Strings{"c.txt 1"});
}

TEST(ImportProgressDialog, ProgressAndTheAnalysingDots) {
    CImportProgressDlg dialog;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "파일 변환 작업 현황");
    EXPECT_FALSE(dialog.m_btnHidden->isVisible());
    // The total comes first in the call but last in the text: 12 and 3 are shown as "3/전체(12)".
    dialog.ShowProgress(12, 3, "/data/특허/wips_1.txt");
    EXPECT_EQ(dialog.m_editFile->text().toStdString(), "/data/특허/wips_1.txt");
    EXPECT_EQ(dialog.m_staticStatus->text().toStdString(), "현재 진행 상황 :  3/전체(12)");
    SavePicture(dialog, "import_progress");

    // One more dot at each call over the program's run, five states.
    std::vector<std::size_t> dots;
    // Six calls go through the five states and back to the first. The state outlives a dialog, so
    // the start is not known and the checks compare with dots[0]: if it were 3, the next would be
    // 4, 0, 1, 2 and then 3 again.
    for (int i = 0; i < 6; ++i) {
        dialog.ShowAnalysing();
        const std::string text = dialog.m_editFile->text().toStdString();
        // The fixed text ends in two dots of its own, and only what follows them is counted. The
        // ASSERT keeps the subtraction below from wrapping around if the text were shorter.
        ASSERT_EQ(text.rfind("분석중..", 0), 0u);
        dots.push_back(text.size() - std::string("분석중..").size());
    }
    EXPECT_EQ(dots[5], dots[0]);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(dots[static_cast<std::size_t>(i)], (dots[0] + i) % 5);

    EXPECT_FALSE(dialog.IsCancelled());
    dialog.show();
    dialog.m_btnCancel->click();
    // Cancel both sets the flag that a running import asks for and hides the window.
    EXPECT_TRUE(dialog.IsCancelled());
    EXPECT_FALSE(dialog.isVisible());
}

// ---------------------------------------------------------------- site selection and the import

TEST_F(SavedFileTest, SiteSelectionListsTheSavedFileFormsByMode) {
    // Mode 0 lists the saved-file forms and mode 1 only ZUNO. The fixture adds its WIPS forms
    // first, yet they appear as the last row.
    CSiteSelectDlg files(0);
    EXPECT_EQ(files.windowTitle().toStdString(), "DB 선택");
    EXPECT_EQ(files.m_list->headerItem()->text(1).toStdString(), "설명");
    EXPECT_EQ(SiteRows(files.m_list), (Strings{"KISTI | KISTI", "PELDOM | PELDOM", "신특실 | 신특실", "OTHER | OTHER",
                                               "PATOLIS | PATOLIS", "JPO_TEXT | JPO_TEXT",
                                               "WIPS | Worldwide Intellectual Property Search"}))
        << "the WIPS forms as one last row, no ZUNO, no site that searches";
    SavePicture(files, "site_select");
    CSiteSelectDlg zuno(1);
    EXPECT_EQ(SiteRows(zuno.m_list), Strings{"ZUNO | ZUNO"});

    // OK without a row does nothing; a cancelled file selection imports
    // nothing and hides the dialog.
    files.show();
    files.OnOK();
    EXPECT_TRUE(files.isVisible());
    EXPECT_TRUE(m_script.dialogRuns().empty());
    files.m_list->topLevelItem(1)->setSelected(true);
    // The file selection is run modally inside OnOK, so its handler must be in place before the
    // call.
    m_script.onDialogRun([](QDialog& d) { d.reject(); });
    files.OnOK();
    EXPECT_EQ(m_script.dialogRuns(), Strings{"파일 선택"});
    EXPECT_FALSE(files.isVisible());
    // The chosen site is stored even though the file selection was cancelled.
    EXPECT_EQ(files.m_strSiteName, "PELDOM");
}

TEST_F(SavedFileTest, TheMainProgramsRequestImportsIntoTheSubjectAndHoldsItsOtherRequests) {
    File("1.txt", Cp949("자피원" + Record("R1") + "자피원" + Record("R2")));
    File("2.txt", Cp949("자피원" + Record("R3")));
    const std::string folder = (m_folder.ConfigFolder() / "saved").string();

    AgentGlobals globals;
    CMainFrame frame(globals);
    std::string error;
    ASSERT_TRUE(frame.Create(&error)) << error;
    g_strFileImportFolderPath = folder;
    SetAgentSiteList(m_list.get());  // the frame loaded the working folder's own files
    // Without a delay a compaction could start as soon as it is allowed, so a count of 0 later
    // shows that it was held and not merely slow.
    frame.SetCompactDelay(std::chrono::milliseconds(0));
    int compactions = 0;
    frame.SetCompactor([&](const std::string&, const std::string&) { ++compactions; });
    frame.SetClosedHandler([] {});

    // Either mode's request leaves only its own dialog.
    frame.WindowProc(velt::WM_VELT_AGENT_ZUNO_IMPORT, 0, m_subjectId);
    EXPECT_EQ(frame.m_pFileImportDlg, nullptr);
    ASSERT_NE(frame.m_pZunoImportDlg, nullptr);
    EXPECT_EQ(SiteRows(dynamic_cast<CSiteSelectDlg*>(frame.m_pZunoImportDlg.get())->m_list), Strings{"ZUNO | ZUNO"});

    frame.WindowProc(velt::WM_VELT_AGENT_FILE_IMPORT, 0, m_subjectId);
    EXPECT_EQ(frame.m_pZunoImportDlg, nullptr);
    auto* dialog = dynamic_cast<CSiteSelectDlg*>(frame.m_pFileImportDlg.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->m_nSubjectId, m_subjectId);

    // The user picks PELDOM, then both files; while the import runs the main
    // program asks for a shutdown, which waits for the import's end.
    bool heldDuringImport = false;
    // Runs inside dialog->OnOK(). A failing ASSERT here leaves only the lambda, not the test. The
    // two files are listed because g_strFileImportFolderPath was set to their folder.
    m_script.onDialogRun([&](QDialog& d) {
        auto* files = dynamic_cast<CFileSelectDlg*>(&d);
        ASSERT_NE(files, nullptr);
        ASSERT_EQ(files->m_list->count(), 2);
        files->m_list->item(0)->setSelected(true);
        files->m_list->item(1)->setSelected(true);
        files->OnOK();
    });
    for (int row = 0; row < dialog->m_list->topLevelItemCount(); ++row)
        if (dialog->m_list->topLevelItem(row)->text(0) == QStringLiteral("PELDOM"))
            dialog->m_list->topLevelItem(row)->setSelected(true);
    QTimer watch;
    // The timer can fire only if events are handled while OnOK is at work. The flag is set before
    // the request is sent, so that a further tick cannot send it twice.
    QObject::connect(&watch, &QTimer::timeout, &frame, [&] {
        if (heldDuringImport || !frame.IsImportRunning()) return;
        heldDuringImport = true;
        frame.WindowProc(velt::WM_VELT_AGENT_SHUTDOWN, 0, 0);
    });
    watch.start(1);
    dialog->OnOK();
    // Without this check the test could pass with the shutdown never having met a running import.
    EXPECT_TRUE(heldDuringImport);
    EXPECT_FALSE(dialog->isVisible());
    // Counted right after OnOK returns: the three records, two from the first file and one from
    // the second, must be stored by then.
    EXPECT_EQ(Count("SELECT count(*) FROM ApplMain WHERE subject_id = ?", {m_subjectId}), 3);
    ASSERT_TRUE(PumpUntil([&] { return m_main.Count() == 1; }));
    EXPECT_EQ(m_main.Messages(), std::vector<velt::win::UINT>{velt::WM_VELT_MAIN_JOB_DONE});
    EXPECT_EQ(compactions, 0) << "held while the import ran";
    ASSERT_TRUE(PumpUntil([&] { return compactions == 1; })) << "run after it";
    frame.WaitForCompaction();

    // The shutdown ends the agent once its compaction is done: from then on
    // a request opens nothing.
    QCoreApplication::processEvents();
    frame.WindowProc(velt::WM_VELT_AGENT_ZUNO_IMPORT, 0, m_subjectId);
    EXPECT_EQ(frame.m_pZunoImportDlg, nullptr);
}

}  // namespace velt::agent::ui::test
