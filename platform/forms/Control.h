#pragma once
// What every control of a form shares, mixed over the Qt widget that draws
// it: place and size in twips, the Visible/Enabled/Tag/ToolTipText
// properties, SetFocus and ZOrder, colours, and the translation of Qt's
// focus and key events into the GotFocus, LostFocus, KeyDown and KeyPress
// events of form code.
//
// Threads: controls live on the GUI thread only.
//
// Event rules kept here:
//  - GotFocus/LostFocus fire when the focus moves between controls (by the
//    mouse, Tab or SetFocus), not when the whole window is activated or
//    deactivated (another window, a message box) nor for a drop-down popup.
//  - KeyDown(KeyCode, Shift) then KeyPress(KeyAscii) for a key that types a
//    character. KeyAscii set to 0 drops the key; set to another code, that
//    character is typed instead. KeyCode changed in KeyDown has no effect.
//    KeyPress fires also while the control is Locked, and before the key
//    reaches the control. Text composed through an input method (Hangul)
//    arrives without KeyDown/KeyPress; Change still fires.
//  - Handlers run by user input must not let exceptions escape into Qt; what
//    escapes is reported (reportHandlerError) and the form goes on.

#include "platform/forms/Constants.h"
#include "platform/forms/FormsError.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Twips.h"
#include "platform/forms/VbKeys.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velt::forms {

// Forwards the input events of an inner widget (the editor inside a text
// box) to the control that owns it.
class InputRelay : public QObject {
public:
    InputRelay(QObject* parent, std::function<bool(QEvent*)> handler)
        : QObject(parent), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return m_handler(event) || QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QEvent*)> m_handler;
};

template <class W>
class Control : public W {
public:
    explicit Control(QWidget* parent = nullptr) : W(parent) {}
    // For widgets with an orientation (scroll bars).
    Control(Qt::Orientation orientation, QWidget* parent) : W(orientation, parent) {}
    // The inner widgets outlive this part of the control (the widget base
    // destroys them later, and a focused one then loses the focus): their
    // events must no longer reach the control's handlers.
    ~Control() override {
        for (const QPointer<InputRelay>& relay : m_relays) delete relay.data();
    }
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Place and size in twips, relative to the container. A value set from
    // code reads back exactly as long as the widget keeps the pixels it
    // gave; after the widget was moved or sized otherwise, the pixels count.
    int Left() const { return twipsGeometry().left(); }
    int Top() const { return twipsGeometry().top(); }
    int Width() const { return twipsGeometry().width(); }
    int Height() const { return twipsGeometry().height(); }
    void setLeft(int twips) { Move(twips); }
    void setTop(int twips) { Move(kKeep, twips); }
    void setWidth(int twips) { Move(kKeep, kKeep, twips); }
    void setHeight(int twips) { Move(kKeep, kKeep, kKeep, twips); }

    // Move left, top, width, height (twips); kKeep keeps a value. A negative
    // width or height is refused (FormsError 380), as the original runtime
    // refuses it.
    void Move(int left, int top = kKeep, int width = kKeep, int height = kKeep) {
        const QRect now = twipsGeometry();
        const QRect next(left == kKeep ? now.left() : left, top == kKeep ? now.top() : top,
                         width == kKeep ? now.width() : width, height == kKeep ? now.height() : height);
        if (next.width() < 0 || next.height() < 0)
            throw FormsError(kErrInvalidValue, "invalid property value: negative width or height");
        m_twips = next;
        m_pixels = QRect(twipsToPixels(next.left()), twipsToPixels(next.top()), twipsToPixels(next.width()),
                         twipsToPixels(next.height()));
        m_twipsValid = true;
        this->setGeometry(m_pixels);
    }

    // The control's own Visible flag: true even while its form is hidden.
    bool Visible() const { return this->isWindow() ? this->isVisible() : this->isVisibleTo(this->parentWidget()); }
    // The control's own Enabled flag (not its container's).
    bool Enabled() const { return !this->testAttribute(Qt::WA_ForceDisabled); }

    // Gives the focus to the control (GotFocus and the other control's
    // LostFocus follow while the window is active).
    void SetFocus() { this->setFocus(Qt::OtherFocusReason); }

    // 0 brings the control in front of its siblings, 1 sends it to the back.
    void ZOrder(int position = 0) {
        if (position == 0)
            this->raise();
        else
            this->lower();
    }

    std::string Tag() const { return m_tag; }
    void setTag(const std::string& tag) { m_tag = tag; }
    std::string ToolTipText() const { return this->toolTip().toStdString(); }
    void setToolTipText(const std::string& text) { this->setToolTip(QString::fromStdString(text)); }

    // Colours as 0x00BBGGRR (or a scheme colour 0x800000nn).
    long BackColor() const { return m_backColor; }
    void setBackColor(long color) {
        m_backColor = color;
        applyBackColor(colorFromOle(color));
    }
    long ForeColor() const { return m_foreColor; }
    void setForeColor(long color) {
        m_foreColor = color;
        applyForeColor(colorFromOle(color));
    }

protected:
    // The widget whose colours BackColor/ForeColor set (an inner editor may
    // take the place of the control).
    virtual void applyBackColor(const QColor& color) {
        QPalette palette = this->palette();
        palette.setColor(this->backgroundRole(), color);
        this->setPalette(palette);
        this->setAutoFillBackground(true);
    }
    virtual void applyForeColor(const QColor& color) {
        QPalette palette = this->palette();
        palette.setColor(this->foregroundRole(), color);
        this->setPalette(palette);
    }

    // Events of form code; a control that offers an event overrides its
    // hook and emits its signal.
    virtual void vbGotFocus() {}
    virtual void vbLostFocus() {}
    virtual void vbKeyDown(int& keyCode, int shift) {
        (void)keyCode;
        (void)shift;
    }
    virtual void vbKeyPress(int& keyAscii) { (void)keyAscii; }
    // KeyPress replaced the typed character by this one.
    virtual void vbTypeCharacter(int keyAscii) { (void)keyAscii; }

    bool event(QEvent* e) override {
        // A control whose input arrives through an inner widget sees that
        // widget's ignored keys a second time here; they were translated.
        if (!m_inputFromInner && translateInput(e)) return true;
        return W::event(e);
    }

    // Routes the input events of an inner widget (which has the focus in
    // the control's place) through the same rules.
    void relayInputOf(QWidget* inner) {
        m_inputFromInner = true;
        auto* relay = new InputRelay(inner, [this](QEvent* e) { return translateInput(e); });
        inner->installEventFilter(relay);
        m_relays.erase(std::remove(m_relays.begin(), m_relays.end(), nullptr), m_relays.end());
        m_relays.emplace_back(relay);
    }

    // Returns true when the event is consumed (a key dropped or replaced).
    bool translateInput(QEvent* e) {
        switch (e->type()) {
            case QEvent::FocusIn:
            case QEvent::FocusOut: {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
                if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
                if (e->type() == QEvent::FocusIn)
                    runUserHandler([&] { vbGotFocus(); });
                else
                    runUserHandler([&] { vbLostFocus(); });
                return false;
            }
            case QEvent::KeyPress: {
                const auto* key = static_cast<QKeyEvent*>(e);
                int keyCode = vbKeyCode(key->key(), key->modifiers());
                const int shift = vbShiftState(key->modifiers());
                if (keyCode != 0) runUserHandler([&] { vbKeyDown(keyCode, shift); });
                int keyAscii = vbKeyAscii(*key);
                if (keyAscii == 0) return false;
                const int typed = keyAscii;
                runUserHandler([&] { vbKeyPress(keyAscii); });
                if (keyAscii == typed) return false;
                if (keyAscii != 0) runUserHandler([&] { vbTypeCharacter(keyAscii); });
                return true;
            }
            default:
                return false;
        }
    }

    QRect twipsGeometry() const {
        const QRect pixels = this->geometry();
        if (m_twipsValid && pixels == m_pixels) return m_twips;
        return QRect(pixelsToTwips(pixels.left()), pixelsToTwips(pixels.top()), pixelsToTwips(pixels.width()),
                     pixelsToTwips(pixels.height()));
    }

    // The colours a control reports before form code sets its own.
    long m_backColor = vbButtonFace;
    long m_foreColor = vbButtonText;

private:
    bool m_inputFromInner = false;
    std::vector<QPointer<InputRelay>> m_relays;  // an inner widget deleted earlier takes its relay along
    QRect m_twips;
    QRect m_pixels;
    bool m_twipsValid = false;
    std::string m_tag;
};

}  // namespace velt::forms
