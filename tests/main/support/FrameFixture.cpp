/*
 * Runs the main program inside the test process, with its dialogs scripted and its launches
 * recorded. SetUp puts the script and recorder in place, Start then builds the application and its
 * frame, and TearDown removes the application before the helpers. A DatabaseRecord taken before an
 * action can be compared with one taken after it. SelectNewSubject and Frame need a successful
 * Start first, because they reach through the application to its main window.
 */
#include "FrameFixture.h"

#include "datamgr/core/global/ModuleState.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectView.h"
#include "main/views/ViewClasses.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "shared/Velt2MgrInterfaces.h"

namespace orbinal::test {

namespace {
std::optional<std::string> FileContent(const std::filesystem::path& file) {
    // A missing file gives nullopt but an empty one gives an empty string, a difference that
    // ReadFile alone does not report.
    if (!std::filesystem::exists(file) || std::filesystem::is_directory(file)) return std::nullopt;
    return ReadFile(file);
}
}  // namespace

std::ostream& operator<<(std::ostream& out, const DatabaseRecord& r) {
    const auto show = [&out](const char* name, const std::optional<std::string>& v) {
        out << name << "=" << (v ? "\"" + *v + "\"" : std::string("(missing)")) << " ";
    };
    show("Veltpath.dat", r.veltpath);
    show("dsn.dat", r.dsn);
    show("DBN.dat", r.dbn);
    return out << "velt2=" << (r.velt2 ? r.velt2->string() : std::string("(none)")) << " name=" << r.dbName;
}

DatabaseRecord FrameFixture::CurrentDatabaseRecord() {
    DatabaseRecord r;
    r.veltpath = FileContent(m_home.file("Veltpath.dat"));
    r.dsn = FileContent(m_home.file("dsn.dat"));
    r.dbn = FileContent(m_home.file("DBN.dat"));
    r.velt2 = velt::db::findDataSource("velt2");
    // Without a running frame the name stays empty, so a record can also be taken before Start or
    // after Close.
    if (m_app && m_app->m_pMainWnd) r.dbName = m_app->m_pMainWnd->m_strDbName.toStdString();
    return r;
}

QTreeWidgetItem* FrameFixture::SelectNewSubject(int subjectId, const std::string& name) {
    {
        // The block closes this connection before the view reloads the tree.
        velt::db::Connection db(velt::db::dataSourcePath("velt2"));
        db.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status, cnt_total, cnt_filtered) "
                   "VALUES (?, ?, 1, 0, 5, 3)",
                   {subjectId, name});
    }
    CSubjectView* view = Frame().m_wndLeftPane->GetView<CSubjectView>();
    view->Reload();
    QTreeWidgetItem* item = view->ItemOfRow(view->FindRowBySubjectId(subjectId));
    if (item) view->setCurrentItem(item);
    return item;
}

void FrameFixture::SetUp() {
    EnsureQApplication();
    Velt2Mgr_Register();
    m_script = std::make_unique<velt::forms::testing::Script>();
    m_launches = std::make_unique<LaunchRecorder>();
}

void FrameFixture::TearDown() {
    // The application goes first, while the recorder and the script it may still use exist.
    m_app.reset();
    // The data manager lives in this process: the next test starts without
    // this test's connection.
    velt::mgr::resetModuleState();
    m_launches.reset();
    m_script.reset();
}

bool FrameFixture::Start() {
    m_app = std::make_unique<COrbinalApp>();
    return m_app->InitInstance(&orbinal::views::ViewClassOfIndex, false);
}

void FrameFixture::Close() {
    if (m_app && m_app->m_pMainWnd) m_app->m_pMainWnd->close();
    m_app.reset();
}

}  // namespace orbinal::test
