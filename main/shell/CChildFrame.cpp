/*
 * An MDI child window that is shown maximised and, once its own close has been accepted, closes
 * the view inside it as well.
 */
#include "main/shell/CChildFrame.h"

#include <QCloseEvent>

CChildFrame::CChildFrame(QWidget* parent)
    : QMdiSubWindow(parent, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
}

void CChildFrame::ActivateFrame() {
    showMaximized();
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted() && widget()) widget()->close();
}
