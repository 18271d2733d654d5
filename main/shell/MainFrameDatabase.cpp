// The working folder's files (Veltpath.dat, dsn.dat, DBN.dat), the data
// source "velt2" and the open-database command.
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectView.h"
#include "main/shell/DataManagerCalls.h"
#include "main/shell/MainFrame.h"
#include "main/shell/ShellDialogs.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kPathFile = QStringLiteral("Veltpath.dat");
const QString kDsnFile = QStringLiteral("dsn.dat");
const QString kDbnFile = QStringLiteral("DBN.dat");
const QString kDefaultDatabase = QStringLiteral("velt21.db");
const QString kDataSourceName = QStringLiteral("velt2");
// Ends every pair of the data-source record in dsn.dat.
constexpr char16_t kPairEnd = u'"';

void ReportFileError(const QFile& file) {
    orbinal::MessageBox(file.fileName() + QStringLiteral(": ") + file.errorString(), orbinal::kAppTitle);
}

// Writes the text as the whole content of the file; reports a failure.
bool WriteWholeFile(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ReportFileError(file);
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        ReportFileError(file);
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
    if (name.isEmpty() || file.isEmpty()) return false;
    try {
        velt::db::registerDataSource(name.toStdString(), file.toStdString());
    } catch (const velt::db::DbError&) {
        return false;
    }
    return true;
}

void CMainFrame::RegisterFirstStart() {
    const QString path = QDir(m_strWorkDir).filePath(kDefaultDatabase);
    SaveDatabasePath(path);
    const std::vector<QString> attributes = MakeDsnAttributes(path);
    m_strDbName = QStringLiteral("VELT 2.1");
    if (!QFileInfo::exists(path)) {
        QString error;
        if (!orbinal::CreateNewDatabase(path, &error)) orbinal::MessageBox(error, orbinal::kAppTitle);
    }
    if (!ConfigDataSource(attributes)) orbinal::MessageBox(QStringLiteral("ODBC Config Error"), orbinal::kAppTitle);
    WriteWholeFile(QDir(m_strWorkDir).filePath(kDsnFile), JoinPairs(attributes));
}

void CMainFrame::OnOpenDatabase() {
    // The dialog starts in the working folder, where the databases are kept.
    const std::optional<QString> chosen =
        orbinal::AskOpenFileName(QStringLiteral("db File(*.db)|*.db"), QString(), m_strWorkDir);
    if (!chosen) return;
    const QString path = QFileInfo(*chosen).absoluteFilePath();
    const QString title = QFileInfo(path).completeBaseName();

    if (orbinal::CheckDatabaseVersion(path) == orbinal::DatabaseVersion::Other) {
        orbinal::MessageBox(QStringLiteral("MDB 버전이 맞지 않습니다.\n주제병합->기존DB 메뉴를 선택하여 현재 DB로 "
                                           "병합하십시요.\n"),
                            QStringLiteral("VELT 2"));
        return;
    }

    m_strDbName = title;
    SaveDatabasePath(path);
    const std::vector<QString> attributes = MakeDsnAttributes(path);
    if (!ConfigDataSource(attributes)) {
        orbinal::MessageBox(QStringLiteral("ODBC Config Error"), orbinal::kAppTitle);
    } else {
        m_pszDsnAttributes = attributes;
        WriteWholeFile(QDir(m_strWorkDir).filePath(kDsnFile), JoinPairs(attributes));
        WriteWholeFile(QDir(m_strWorkDir).filePath(kDbnFile), title);
    }
    if (m_bCreating) return;

    CSubjectView* subjects = m_wndLeftPane ? m_wndLeftPane->GetView<CSubjectView>() : nullptr;
    if (!subjects) return;
    activateWindow();
    orbinal::MessageBox(TextAt(95), QStringLiteral("VELT 2"));
    subjects->m_nRevealRow = subjects->m_nSelRow;
    subjects->Reload();
    subjects->update();
}
