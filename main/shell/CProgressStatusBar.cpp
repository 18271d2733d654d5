#include "main/shell/CProgressStatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

const QString CProgressStatusBar::kIdleText = QStringLiteral("준비");

CProgressStatusBar::CProgressStatusBar(QWidget* parent) : QStatusBar(parent) {
    m_pane0 = new QWidget(this);
    auto* layout = new QHBoxLayout(m_pane0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_paneText = new QLabel(kIdleText, m_pane0);
    layout->addWidget(m_paneText, 1);
    addWidget(m_pane0, 1);
    // No lock-key indicators (CAP, NUM, SCRL): the state of those keys cannot
    // be read on every desktop the program runs on, and an indicator that does
    // not follow its key misleads.
}

void CProgressStatusBar::BeginProgress(int nStep) {
    m_nPos = 0;
    m_nStep = nStep;
    delete m_wndProgress;
    m_wndProgress = new QProgressBar(m_pane0);
    m_wndProgress->setObjectName(QStringLiteral("progress108"));
    m_wndProgress->setTextVisible(false);
    // The text keeps the left third of the pane, the bar fills the rest.
    static_cast<QHBoxLayout*>(m_pane0->layout())->addWidget(m_wndProgress, 2);
    m_wndProgress->show();
    SetPaneText(0, QStringLiteral("데이터베이스 읽는중"));
    repaint();
    m_wndProgress->setRange(0, 100);
    m_wndProgress->setValue(0);
}

void CProgressStatusBar::AdvanceProgress() {
    m_nPos += m_nStep;
    if (m_wndProgress) m_wndProgress->setValue(m_nPos);
}

void CProgressStatusBar::EndProgress() {
    if (!m_wndProgress) return;
    m_wndProgress->setValue(0);
    delete m_wndProgress;
    m_wndProgress = nullptr;
}

void CProgressStatusBar::SetPaneText(int nPane, const QString& text) {
    if (nPane == 0) m_paneText->setText(text);
}

QString CProgressStatusBar::GetPaneText(int nPane) const {
    return nPane == 0 ? m_paneText->text() : QString();
}
