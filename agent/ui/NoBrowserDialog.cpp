/*
 * Shows a modal warning with an address that could not be opened and lets the user copy it.
 * ShowNoBrowser builds the dialog and waits until it is closed; the constructor lays out the
 * controls and selects the address, and OnCopy puts it on the clipboard without closing the box.
 */
#include "agent/ui/NoBrowserDialog.h"

#include "agent/ui/AgentUi.h"
#include "platform/forms/ModalDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace velt::agent::ui {

NoBrowserDialog::NoBrowserDialog(const std::string& url, QWidget* parent) : QDialog(parent) {
    setFont(AgentDialogFont());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromUtf8(kTitle));
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    m_text = new QLabel(QString::fromUtf8(kText), this);
    m_text->setTextFormat(Qt::PlainText);
    m_address = new QLineEdit(Qs(url), this);
    m_address->setObjectName(QStringLiteral("address"));
    // Read-only rather than disabled, so the text can still be selected and copied.
    m_address->setReadOnly(true);
    // Wide enough for a usual search address; a longer one scrolls.
    m_address->setMinimumWidth(std::min(m_address->fontMetrics().horizontalAdvance(m_address->text()) + 16, 640));
    m_btnCopy = new QPushButton(QStringLiteral("주소 복사"), this);
    m_btnOK = new QPushButton(QStringLiteral("확인"), this);
    m_btnOK->setDefault(true);
    connect(m_btnCopy, &QPushButton::clicked, this, [this] { OnCopy(); });
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(m_text);
    texts->addWidget(m_address);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnCopy);
    buttons->addWidget(m_btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The dialog keeps the size its layout asks for and cannot be resized, so the width set for
    // the address field decides how wide it is.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Selected, so that Ctrl+C copies it at once.
    m_address->selectAll();
    m_address->setFocus();
}

void NoBrowserDialog::OnCopy() {
    QApplication::clipboard()->setText(m_address->text());
    // Pressing the button moves the focus but the whole address stays marked, which shows what was
    // copied.
    m_address->selectAll();
}

void ShowNoBrowser(const std::string& url) {
    NoBrowserDialog dialog(url);
    velt::forms::RunModal(dialog);
}

}  // namespace velt::agent::ui
