#include "platform/forms/Form.h"

#include "platform/forms/FormsError.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Testing.h"
#include "platform/forms/TimerControl.h"
#include "platform/forms/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QResizeEvent>
#include <QWindow>

namespace velt::forms {

Form::Form() : QWidget(nullptr, Qt::Window) {
    initialiseFormsRuntime();
    setFont(defaultFormFont());
    applyWindowFlags();
    // The size of a new form of the original runtime.
    applySize(twipsToPixels(4800), twipsToPixels(3600));
    m_widthTwips = 4800;
    m_heightTwips = 3600;
    m_sizePixels = size();
}

Form::~Form() {
    if (m_modalLoop) m_modalLoop->quit();
}

void Form::Show(int modal, QWidget* owner) {
    if (!onGuiThread())
        throw FormsError(kErrInvalidCall, "a form is shown on the GUI thread only (see runOnGuiThread)");
    if (modal == vbModal && m_loaded && isVisible())
        throw FormsError(kErrAlreadyShown, "form already displayed; cannot show it modally");
    // The program's end has begun: nobody answers the form any more, and its
    // modal run would hold the end for good. It stays unshown, as a form
    // closed unanswered. The end may also begin while the form loads, in
    // the events its preparation lets through (a progress bar's), so it is
    // asked again once the form is loaded.
    const auto endBegun = [modal] { return modal == vbModal && boxesRefusedFromNow() && !testing::scriptActive(); };
    if (endBegun()) return;
    loadIfNeeded();
    if (endBegun()) return;

    if (modal != vbModal) {
        show();
        raise();
        activateWindow();
        return;
    }

    if (testing::scriptActive()) {
        show();
        raise();
        activateWindow();
        testing::detail::scriptedModalShow(*this, Caption());
        return;
    }

    if (!owner) owner = QApplication::activeModalWidget();
    if (!owner) owner = QApplication::activeWindow();
    if (owner && owner->window() != this) {
        create();
        QWindow* ownerWindow = owner->window()->windowHandle();
        if (windowHandle() && ownerWindow) windowHandle()->setTransientParent(ownerWindow);
    }
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    if (m_loaded && isVisible()) {
        QEventLoop loop;
        m_modalLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_modalLoop = nullptr;
    }
    if (isHidden()) setWindowModality(Qt::NonModal);
}

void Form::Load() {
    loadIfNeeded();
}

void Form::loadIfNeeded() {
    if (m_loaded) return;
    if (!m_initialized) {
        m_initialized = true;
        Form_Initialize();
    }
    m_loaded = true;
    m_loading = true;
    m_unloadedWhileLoading = false;
    try {
        Form_Load();
    } catch (...) {
        m_loading = false;
        m_loaded = false;
        hide();
        throw;
    }
    m_loading = false;
    if (m_unloadedWhileLoading || !m_loaded) {
        m_loaded = false;
        throw FormsError(kErrUnloadedWhileLoading, "the form unloaded itself while it was loading");
    }
}

bool Form::Unload() {
    return unloadWith(vbFormCode);
}

bool Form::unloadWith(int unloadMode) {
    if (!m_loaded) return true;
    int cancel = 0;
    Form_QueryUnload(cancel, unloadMode);
    if (cancel) return false;
    Form_Unload(cancel);
    if (cancel) return false;
    m_loaded = false;
    if (m_loading) m_unloadedWhileLoading = true;
    // An unloaded form's timers stop, as its window is gone.
    for (TimerControl* timer : findChildren<TimerControl*>()) timer->setEnabled(false);
    // A shown window closes as its close box closes it, so that a program
    // whose last window was unloaded by code ends as well (the close event
    // finds the form unloaded and lets the window go).
    if (isWindow() && isVisible() && unloadMode != vbFormControlMenu)
        close();
    else
        hide();
    if (isHidden()) setWindowModality(Qt::NonModal);
    endModal();
    if (m_deleteOnUnload) deleteLater();
    return true;
}

void Form::Hide() {
    hide();
    endModal();
}

void Form::endModal() {
    if (m_modalLoop) m_modalLoop->quit();
}

void Form::closeEvent(QCloseEvent* event) {
    if (!m_loaded) {
        event->accept();
        return;
    }
    runUserHandler([&] { unloadWith(vbFormControlMenu); });
    // A cancelled or failed unload keeps the window, as it keeps the form.
    if (m_loaded)
        event->ignore();
    else
        event->accept();
}

void Form::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_loaded) runUserHandler([&] { Form_Resize(); });
}

std::string Form::Caption() const {
    return windowTitle().toStdString();
}
void Form::setCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

int Form::Left() const {
    return pixelsToTwips(pos().x());
}
int Form::Top() const {
    return pixelsToTwips(pos().y());
}

int Form::Width() const {
    if (size() == m_sizePixels) return m_widthTwips;
    return pixelsToTwips(width());
}

int Form::Height() const {
    if (size() == m_sizePixels) return m_heightTwips;
    return pixelsToTwips(height());
}

void Form::setLeft(int twips) {
    Move(twips);
}
void Form::setTop(int twips) {
    Move(kKeep, twips);
}
void Form::setWidth(int twips) {
    Move(kKeep, kKeep, twips);
}
void Form::setHeight(int twips) {
    Move(kKeep, kKeep, kKeep, twips);
}

void Form::Move(int left, int top, int width, int height) {
    const int newWidth = width == kKeep ? Width() : width;
    const int newHeight = height == kKeep ? Height() : height;
    if (newWidth < 0 || newHeight < 0)
        throw FormsError(kErrInvalidValue, "invalid property value: negative width or height");
    if (left != kKeep || top != kKeep) {
        const int x = left == kKeep ? pos().x() : twipsToPixels(left);
        const int y = top == kKeep ? pos().y() : twipsToPixels(top);
        move(x, y);
    }
    if (width != kKeep || height != kKeep) {
        const QSize before = size();
        applySize(twipsToPixels(newWidth), twipsToPixels(newHeight));
        m_widthTwips = newWidth;
        m_heightTwips = newHeight;
        m_sizePixels = size();
        // A hidden window gets no resize event until it is shown; the form
        // still hears of the new size at once, as during its Load.
        if (m_loaded && !isVisible() && size() != before) Form_Resize();
    }
}

void Form::applySize(int widthPixels, int heightPixels) {
    if (m_borderStyle == vbSizable || m_borderStyle == vbBSNone) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(widthPixels, heightPixels);
    } else {
        setFixedSize(widthPixels, heightPixels);
    }
}

void Form::setBorderStyle(int style) {
    m_borderStyle = style;
    if (style == vbFixedDialog) {
        m_minButton = false;
        m_maxButton = false;
    }
    applyWindowFlags();
    applySize(width(), height());
}

void Form::setMinButton(bool on) {
    m_minButton = on;
    applyWindowFlags();
}

void Form::setMaxButton(bool on) {
    m_maxButton = on;
    applyWindowFlags();
}

void Form::setControlBox(bool on) {
    m_controlBox = on;
    applyWindowFlags();
}

void Form::setShowInTaskbar(bool on) {
    m_showInTaskbar = on;
    applyWindowFlags();
}

void Form::applyWindowFlags() {
    const bool wasVisible = isVisible();
    Qt::WindowFlags flags = m_showInTaskbar ? Qt::Window : Qt::Dialog;
    if (m_borderStyle == vbBSNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (m_controlBox) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (m_minButton) flags |= Qt::WindowMinimizeButtonHint;
            if (m_maxButton && m_borderStyle == vbSizable) flags |= Qt::WindowMaximizeButtonHint;
        }
    }
    if (windowFlags() != flags) {
        setWindowFlags(flags);
        if (wasVisible) show();
    }
}

}  // namespace velt::forms
