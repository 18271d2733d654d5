// Saving the current database under another name: a verified copy of the
// live file, which then becomes the current database of the whole system.
// The display name (the tree's root, DBN.dat) stays that of the database
// that was open.
#include "main/shell/CSubjectView.h"
#include "main/shell/MainFrame.h"
#include "main/shell/ShellDialogs.h"
#include "main/shell/ShellStrings.h"
#include "platform/db/Compaction.h"
#include "platform/db/DbError.h"
#include "platform/db/ErrorSentence.h"
#include "platform/forms/Constants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void CSubjectView::OnSaveAs() {
    if (!m_pMainFrame) return;
    QString destination;
    for (;;) {
        const std::optional<QString> chosen =
            orbinal::AskSaveFileName(QStringLiteral("db File(*.db)|*.db"), QStringLiteral("db"), m_pMainFrame->m_strWorkDir);
        if (!chosen) return;
        destination = QFileInfo(*chosen).absoluteFilePath();
        if (!QFileInfo::exists(destination)) break;
        orbinal::MessageBox(m_pMainFrame->TextAt(122), QStringLiteral("VELT 2.1"), velt::forms::vbCritical);
    }

    // The current database as the working folder records it.
    QString source;
    const QString record = QDir(m_pMainFrame->m_strWorkDir).filePath(QStringLiteral("Veltpath.dat"));
    {
        QFile file(record);
        if (file.open(QIODevice::ReadWrite)) {
            if (file.size() < 2) return;
            source = QString::fromUtf8(file.readAll());
        }
    }
    if (source.isEmpty()) {
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_DATABASE_NOT_RECORDED, record), QStringLiteral("VELT 2.1"));
        return;
    }
    // A consistent copy of the live file (other programs may be writing),
    // checked before it takes its name; a failed copy leaves no file. The
    // file is only read: this is how a file that can only be read here
    // becomes one the user may change. The reason, in Korean, follows the
    // sentence on its own line; the database's own words go to the log.
    try {
        velt::db::copyDatabaseTo(source.toStdString(), destination.toStdString());
    } catch (const std::exception& e) {
        qWarning("save as %s: %s", qUtf8Printable(destination), e.what());
        orbinal::MessageBox(
            orbinal::ShellString(orbinal::IDS_CANNOT_COPY_DATABASE, QString::fromStdString(velt::db::koreanReason(e))),
            QStringLiteral("VELT 2.1"));
        return;
    }
    // Registers velt2 for the copy, then writes Veltpath.dat and dsn.dat
    // together (DBN.dat and the display name stay); on a failure all of them
    // stay as they were and the copy is left for the user.
    if (!m_pMainFrame->SwitchDatabase(destination, nullptr, CMainFrame::SwitchedTo::ACopy)) return;
    activateWindow();
    ReopenTreeSet();
    m_nRevealRow = m_nSelRow;
    Reload();
}
