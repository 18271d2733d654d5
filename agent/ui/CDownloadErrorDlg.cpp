/*
 * Asks what to do about failed hits and gives an answer itself when the time runs out. The
 * constructor fills in the texts and starts the timer, so the dialog is ready to run once built.
 * OK, the close box and the timeout end in OnOK, Escape in OnCancel; m_bEnded lets only the first
 * of them set the result, which the caller reads with GetResult.
 */
#include "agent/ui/CDownloadErrorDlg.h"

#include "agent/engine/AgentStrings.h"
#include "agent/ui/AgentUi.h"
#include "platform/text/Replace.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace velt::agent::ui {

CDownloadErrorDlg::CDownloadErrorDlg(const std::string& strSubject, int nTotal, int nFailed, QWidget* parent)
    : QDialog(parent), m_strSubject(strSubject), m_nTotal(nTotal), m_nFailed(nFailed) {
    setFont(AgentDialogFont());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const DialogUnits du(font());
    setFixedSize(du.size(195, 103));

    m_staticMessage = new QLabel(this);
    m_staticMessage->setObjectName(QStringLiteral("1096"));
    m_staticMessage->setGeometry(du.rect(7, 7, 104, 69));
    m_staticMessage->setWordWrap(true);
    m_staticMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* group = new QGroupBox(this);
    group->setGeometry(du.rect(120, 7, 68, 62));
    m_radioIgnore = new QRadioButton(group);
    m_radioIgnore->setObjectName(QStringLiteral("1097"));
    m_radioRetry = new QRadioButton(group);
    m_radioRetry->setObjectName(QStringLiteral("1098"));
    m_radioReserve = new QRadioButton(group);
    m_radioReserve->setObjectName(QStringLiteral("1099"));
    // Positions are relative to the group box; sharing that parent is also what makes the three
    // buttons exclude one another.
    m_radioIgnore->setGeometry(du.rect(8, 8, 55, 12));
    m_radioRetry->setGeometry(du.rect(8, 26, 55, 12));
    m_radioReserve->setGeometry(du.rect(8, 44, 55, 12));

    m_btnOK = new QPushButton(this);
    m_btnOK->setGeometry(du.rect(129, 78, 50, 16));
    m_btnOK->setDefault(true);
    m_btnOK->setAutoDefault(true);

    m_staticElapsed = new QLabel(this);
    m_staticElapsed->setObjectName(QStringLiteral("1101"));
    m_staticElapsed->setGeometry(du.rect(7, 86, 110, 10));

    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });

    // Opening.
    m_nSeconds = 1;
    setWindowTitle(ResText(210));
    std::string message = LoadResString(211);
    velt::text::replaceAll(message, "%%sujbect%%", m_strSubject);
    velt::text::replaceAll(message, "%%total%%", std::to_string(m_nTotal));
    velt::text::replaceAll(message, "%%fail%%", std::to_string(m_nFailed));
    m_staticMessage->setText(Qs(message));
    m_radioIgnore->setText(ResText(212));
    m_radioRetry->setText(ResText(213));
    m_radioReserve->setText(ResText(214));
    m_radioIgnore->setChecked(true);
    m_btnOK->setText(ResText(174));
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    m_timer->start();
}

void CDownloadErrorDlg::OnTimer() {
    // The count starts at 1 and is shown before it is raised: tick 1 shows 1, tick 59 shows 59 and
    // leaves 60, and tick 60 ends the dialog without a new text.
    if (m_nSeconds >= kTimeoutTicks) {
        m_timer->stop();
        m_bTimedOut = true;
        // Posted, as the user's OK would come.
        QMetaObject::invokeMethod(this, [this] { OnOK(); }, Qt::QueuedConnection);
        return;
    }
    std::string text = LoadResString(132);
    velt::text::replaceAll(text, "%%second%%", std::to_string(m_nSeconds));
    m_staticElapsed->setText(Qs(text));
    ++m_nSeconds;
}

void CDownloadErrorDlg::OnOK() {
    if (m_bEnded) return;
    m_bEnded = true;
    // Looked at first, because "ignore" is checked from the start and would otherwise be the
    // answer of a dialog that nobody touched.
    if (m_bTimedOut)
        m_nResult = kTimedOut;
    else if (m_radioIgnore->isChecked())
        m_nResult = kIgnore;
    else if (m_radioRetry->isChecked())
        m_nResult = kRetry;
    else if (m_radioReserve->isChecked())
        m_nResult = kReserve;
    else
        m_nResult = kIgnore;
    m_timer->stop();
    done(QDialog::Accepted);
}

void CDownloadErrorDlg::OnCancel() {
    // An Escape that comes between the timeout and its posted OnOK wins: the answer is "ignore",
    // and the late call returns at once.
    if (m_bEnded) return;
    m_bEnded = true;
    m_nResult = kIgnore;
    m_timer->stop();
    // Named with its class, since this class's own reject() leads back here, where m_bEnded would
    // return before the dialog closed.
    QDialog::reject();
}

void CDownloadErrorDlg::reject() {
    OnCancel();
}

// Without this override QDialog would turn the close into reject(), and so into "ignore". The
// event is refused because OnOK closes the dialog by done().
void CDownloadErrorDlg::closeEvent(QCloseEvent* event) {
    // The close box answers as OK does.
    event->ignore();
    OnOK();
}

}  // namespace velt::agent::ui
