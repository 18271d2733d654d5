// The working folder's files (Veltpath.dat, dsn.dat, DBN.dat), the data
// source "velt2" and the open-database command.
#include "main/shell/CChildFrame.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectView.h"
#include "main/shell/DataManagerCalls.h"
#include "main/shell/MainFrame.h"
#include "main/shell/ShellDialogs.h"
#include "main/shell/ShellStrings.h"
#include "platform/base/FileWriting.h"
#include "platform/db/Compaction.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DbError.h"
#include "platform/win/Messages.h"
#include "shared/RequestFile.h"
#include "shared/WindowMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

const QString kPathFile = QStringLiteral("Veltpath.dat");
const QString kDsnFile = QStringLiteral("dsn.dat");
const QString kDbnFile = QStringLiteral("DBN.dat");
const QString kDefaultDatabase = QStringLiteral("velt21.db");
const QString kDataSourceName = QStringLiteral("velt2");
// Ends every pair of the data-source record in dsn.dat.
constexpr char16_t kPairEnd = u'"';

std::filesystem::path PathOf(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

void ReportFileError(const velt::FileFailure& failure) {
    orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_WRITE_FILE, QString::fromStdString(failure.reason())),
                        orbinal::kAppTitle);
}

// Writes the text as the whole content of the file; reports a failure.
bool WriteWholeFile(const QString& path, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    if (const velt::FileFailure failure =
            velt::writeFileWhole(PathOf(path), std::string_view(bytes.constData(), std::size_t(bytes.size())))) {
        ReportFileError(failure);
        return false;
    }
    return true;
}

// Reads the whole file; the error number of the step that failed, 0 when
// read (a folder in the file's place fails with EISDIR).
int ReadWhole(const QString& path, QByteArray* bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes->append(buffer, qsizetype(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    ::close(fd);
    return error;
}

struct FileUpdate {
    QString file;
    QByteArray bytes;
};

// Gives several files of the working folder their new contents together:
// every new content is first written beside its file and forced to the
// disk, and only when all of them are written are they renamed into place,
// one rename each. When any step fails, every file is left, or put back, as
// it was (missing files stay missing), no new file remains, and *failed
// names the file that could not be written.
bool ReplaceFilesTogether(const std::vector<FileUpdate>& updates, velt::FileFailure* failed) {
    std::vector<std::unique_ptr<velt::FileWriter>> staged;
    for (const FileUpdate& u : updates) {
        auto writer = std::make_unique<velt::FileWriter>(PathOf(u.file));
        writer->write(std::string_view(u.bytes.constData(), std::size_t(u.bytes.size())));
        if (const velt::FileFailure failure = writer->finish()) {
            // The writers made so far remove their new files as they go.
            *failed = failure;
            return false;
        }
        staged.push_back(std::move(writer));
    }
    // What the files hold now, to put back after a failed rename.
    struct Before {
        bool existed = false;
        QByteArray bytes;
    };
    std::vector<Before> before;
    for (const FileUpdate& u : updates) {
        Before b;
        if (QFileInfo::exists(u.file)) {
            b.existed = true;
            if (const int error = ReadWhole(u.file, &b.bytes)) {
                *failed = {error, PathOf(u.file)};
                return false;
            }
        }
        before.push_back(std::move(b));
    }
    for (std::size_t i = 0; i < updates.size(); ++i) {
        const velt::FileFailure failure = staged[i]->commit();
        if (!failure) continue;
        for (std::size_t j = 0; j < i; ++j) {
            if (!before[j].existed) {
                QFile::remove(updates[j].file);
                continue;
            }
            velt::writeFileWhole(PathOf(updates[j].file),
                                 std::string_view(before[j].bytes.constData(), std::size_t(before[j].bytes.size())));
        }
        *failed = failure;
        return false;
    }
    return true;
}

// Opens the file for reading, creating it empty when it is missing.
bool OpenCreating(QFile& file) {
    return file.open(QIODevice::ReadWrite);
}

QString JoinPairs(const std::vector<QString>& pairs) {
    QString text;
    for (const QString& p : pairs) text += p + kPairEnd;
    return text;
}

}  // namespace

void CMainFrame::SaveDatabasePath(const QString& path) {
    WriteWholeFile(QDir(m_strWorkDir).filePath(kPathFile), path);
}

void CMainFrame::ReadDatabaseFiles() {
    const QDir work(m_strWorkDir);
    QString path;
    {
        QFile file(work.filePath(kPathFile));
        if (OpenCreating(file)) {
            if (file.size() < 2) return;  // a first start
            path = QString::fromUtf8(file.readAll());
        }
    }
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        orbinal::MessageBox(TextAt(119), orbinal::kAppTitle);
        m_nDbState = kDatabaseMissing;
        return;
    }
    QString attributes;
    {
        QFile file(work.filePath(kDsnFile));
        if (OpenCreating(file)) {
            // Registered anew for velt21.db, although Veltpath.dat names another file.
            if (file.size() < 2) return;
            attributes = QString::fromUtf8(file.readAll());
        }
    }
    m_pszDsnAttributes.clear();
    for (const QString& pair : attributes.split(kPairEnd, Qt::SkipEmptyParts)) m_pszDsnAttributes.push_back(pair);
    m_nDbState = kFromDsnFile;
    QFile names(work.filePath(kDbnFile));
    if (OpenCreating(names)) m_strDbName = QString::fromUtf8(names.readAll());
}

void CMainFrame::RemoveInterruptedSaveAs() {
    velt::db::removeInterruptedSaveAs();
}

std::vector<QString> CMainFrame::MakeDsnAttributes(const QString& databasePath) {
    const QFileInfo info(databasePath);
    return {
        QStringLiteral("DSN=") + kDataSourceName, QStringLiteral("Description=New Access Data source"),
        QStringLiteral("FileType=Access"),        QStringLiteral("DataDirectory=") + info.path(),
        QStringLiteral("DBQ=") + databasePath,    QStringLiteral("MaxScanRows=20"),
    };
}

bool CMainFrame::ConfigDataSource(const std::vector<QString>& attributes) {
    QString name, file;
    for (const QString& pair : attributes) {
        const qsizetype eq = pair.indexOf(u'=');
        if (eq < 0) continue;
        const QString key = pair.left(eq);
        if (key.compare(QStringLiteral("DSN"), Qt::CaseInsensitive) == 0)
            name = pair.mid(eq + 1);
        else if (key.compare(QStringLiteral("DBQ"), Qt::CaseInsensitive) == 0)
            file = pair.mid(eq + 1);
    }
    // Only the record of dsn.dat can lack them: the others are made here.
    QString why;
    if (name.isEmpty() || file.isEmpty()) {
        why = QStringLiteral("dsn.dat에 데이터베이스 파일이 기록되어 있지 않습니다.\n(") +
              QDir(m_strWorkDir).filePath(kDsnFile) + u')';
    } else {
        try {
            velt::db::registerDataSource(name.toStdString(), file.toStdString());
            return true;
        } catch (const velt::db::DbError& e) {
            // The registry's reason names the file that could not be written
            // (the database itself, where its name cannot be registered).
            const QString reason = QString::fromStdString(e.what());
            why = reason.contains(file) ? reason : file + u'\n' + reason;
        }
    }
    orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_REGISTER_DATABASE, why), orbinal::kAppTitle);
    return false;
}

void CMainFrame::RegisterFirstStart() {
    const QString path = QDir(m_strWorkDir).filePath(kDefaultDatabase);
    SaveDatabasePath(path);
    const std::vector<QString> attributes = MakeDsnAttributes(path);
    m_strDbName = QStringLiteral("VELT 2.1");
    if (!QFileInfo::exists(path)) {
        QString error;
        if (!orbinal::CreateNewDatabase(path, &error))
            orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_CREATE_DATABASE, path), orbinal::kAppTitle);
    }
    ConfigDataSource(attributes);
    WriteWholeFile(QDir(m_strWorkDir).filePath(kDsnFile), JoinPairs(attributes));
    // The next start reads the display name from DBN.dat: written now, the
    // root keeps the name it shows on this first start.
    WriteWholeFile(QDir(m_strWorkDir).filePath(kDbnFile), m_strDbName);
}

bool CMainFrame::CheckDatabaseFile(const QString& path) {
    switch (orbinal::CheckDatabaseVersion(path)) {
        case orbinal::DatabaseVersion::Current:
            return true;
        case orbinal::DatabaseVersion::Other:
            orbinal::MessageBox(QStringLiteral("MDB 버전이 맞지 않습니다.\n주제병합->기존DB 메뉴를 선택하여 현재 DB로 "
                                               "병합하십시요.\n"),
                                QStringLiteral("VELT 2"));
            return false;
        case orbinal::DatabaseVersion::Unchecked:
            // The data manager could not be asked; its message was shown. A
            // file that was not checked is never switched to.
            return false;
    }
    return false;
}

bool CMainFrame::SwitchDatabase(const QString& path, const QString* displayName, SwitchedTo switchedTo) {
    std::optional<std::filesystem::path> previous;
    try {
        previous = velt::db::findDataSource(kDataSourceName.toStdString());
    } catch (const velt::db::DbError&) {
        // The registration below fails on the same registry and says so.
    }
    const std::vector<QString> attributes = MakeDsnAttributes(path);
    if (!ConfigDataSource(attributes)) return false;
    const QDir work(m_strWorkDir);
    std::vector<FileUpdate> updates{
        {work.filePath(kPathFile), path.toUtf8()},
        {work.filePath(kDsnFile), JoinPairs(attributes).toUtf8()},
    };
    if (displayName) updates.push_back({work.filePath(kDbnFile), displayName->toUtf8()});
    velt::FileFailure failed;
    if (!ReplaceFilesTogether(updates, &failed)) {
        // The data source goes back to the file it named, so that the files,
        // the data source and this program agree on the current database.
        try {
            if (previous)
                velt::db::registerDataSource(kDataSourceName.toStdString(), *previous);
            else
                velt::db::removeDataSource(kDataSourceName.toStdString());
        } catch (const velt::db::DbError&) {
        }
        ReportFileError(failed);
        return false;
    }
    m_pszDsnAttributes = attributes;
    if (displayName) m_strDbName = *displayName;
    if (previous) FollowSwitch(QString::fromStdString(previous->string()), path, switchedTo);
    return true;
}

QString CMainFrame::CurrentDatabaseFile() {
    try {
        if (const std::optional<std::filesystem::path> file = velt::db::findDataSource(kDataSourceName.toStdString()))
            return QString::fromStdString(file->string());
    } catch (const velt::db::DbError&) {
    }
    return {};
}

void CMainFrame::FollowSwitch(const QString& left, const QString& now, SwitchedTo switchedTo) {
    const std::filesystem::path leftFile = left.toStdString();
    const std::filesystem::path nowFile = now.toStdString();
    if (velt::sameDatabaseFile(leftFile, nowFile)) return;
    if (switchedTo == SwitchedTo::ACopy && m_pMdiClient) {
        for (QMdiSubWindow* window : m_pMdiClient->subWindowList()) {
            auto* child = qobject_cast<CChildFrame*>(window);
            if (child && velt::sameDatabaseFile(child->m_strDatabaseFile.toStdString(), leftFile))
                child->m_strDatabaseFile = now;
        }
    }
    const unsigned kind = switchedTo == SwitchedTo::ACopy ? velt::kSwitchedToACopy : velt::kSwitchedToAnotherFile;
    const auto wParam = static_cast<velt::win::WPARAM>(velt::withDatabaseFileTag(kind, velt::databaseFileTag(nowFile)));
    const auto lParam = static_cast<velt::win::LPARAM>(velt::databaseFileTag(leftFile));
    for (int n = 1; n <= velt::kValueWindowClasses; ++n)
        if (const velt::win::HWND value = velt::win::FindWindow(velt::valueWindowClass(n)))
            velt::win::PostMessage(value, velt::WM_VELT_VALUE_DATABASE_SWITCHED, wParam, lParam);
}

void CMainFrame::OnOpenDatabase() {
    // The dialog starts in the working folder, where the databases are kept.
    const std::optional<QString> chosen =
        orbinal::AskOpenFileName(QStringLiteral("db File(*.db)|*.db"), QString(), m_strWorkDir);
    if (!chosen) return;
    const QString path = QFileInfo(*chosen).absoluteFilePath();
    const QString title = QFileInfo(path).completeBaseName();
    if (!CheckDatabaseFile(path) || !SwitchDatabase(path, &title, SwitchedTo::AnotherFile)) return;
    if (m_bCreating) return;

    CSubjectView* subjects = m_wndLeftPane ? m_wndLeftPane->GetView<CSubjectView>() : nullptr;
    if (!subjects) return;
    activateWindow();
    orbinal::MessageBox(TextAt(95), QStringLiteral("VELT 2"));
    subjects->ReopenTreeSet();
    subjects->m_nRevealRow = subjects->m_nSelRow;
    subjects->Reload();
    if (subjects->m_hRoot) {
        subjects->setCurrentItem(subjects->m_hRoot);
        subjects->m_hRoot->setExpanded(true);
    }
    subjects->viewport()->update();
}
