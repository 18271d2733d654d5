#include "main/shell/SingleInstance.h"

#include "main/shell/ShellDialogs.h"
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QThread>

namespace orbinal {

QString InstanceLock::FileName() {
    return QStringLiteral("Orbinal.lock");
}

InstanceLock::InstanceLock(const QString& workDir) {
    auto lock = std::make_unique<QLockFile>(QDir(workDir).filePath(FileName()));
    // Held for as long as the program runs: never stale by age, only once
    // its program is gone.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return;
    }
    m_heldByAnother = lock->error() == QLockFile::LockFailedError;
}

InstanceLock::~InstanceLock() = default;

void HandOverToRunningProgram(std::chrono::milliseconds wait) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (const velt::win::HWND frame = velt::win::FindWindow(velt::kMainWindowClass)) {
            const velt::win::SendResult answer =
                velt::win::SendMessageTimeout(frame, velt::WM_VELT_MAIN_ACTIVATE, 0, 0, std::chrono::seconds(10));
            if (answer.ok()) return;
        }
        if (waited.elapsed() >= wait.count()) break;
        QThread::msleep(100);
    }
    MessageBox(QStringLiteral("VELT 2가 이미 실행 중입니다.\n실행 중인 VELT 2의 창을 사용하십시오."), kAppTitle);
}

}  // namespace orbinal
