/*
 * Combo boxes and line edits that turn key, focus and text events into command signals for their
 * owner. Focus and keys of an editable combo can arrive at the combo or at its inner line edit, so
 * both combo classes filter the edit's events as well as handling their own. The flat combo also
 * completes typed text from its list and paints its frame over the style's drawing, choosing the
 * look from flags its event handlers keep. The commit edit remembers a text for Escape to bring
 * back.
 */
#include "agent/ui/AgentControls.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

namespace velt::agent::ui {

namespace {

// Backtab is listed because Qt reports Shift+Tab as a key of its own.
bool IsDialogKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Tab ||
           key == Qt::Key_Backtab;
}

// The focus went to the combo's own list: it has not left the combo.
bool FocusStaysInside(const QFocusEvent* event) {
    return event->reason() == Qt::PopupFocusReason;
}

// The bottom and right lines come last, so the corners they share with the other two take the
// bottomRight colour.
void Draw3dRect(QPainter& dc, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    dc.setPen(topLeft);
    dc.drawLine(r.topLeft(), r.topRight());
    dc.drawLine(r.topLeft(), r.bottomLeft());
    dc.setPen(bottomRight);
    dc.drawLine(r.bottomLeft(), r.bottomRight());
    dc.drawLine(r.topRight(), r.bottomRight());
}

void DrawRectLine(QPainter& dc, const QRect& r, const QColor& colour) {
    Draw3dRect(dc, r, colour, colour);
}

}  // namespace

CXTFlatComboBox::CXTFlatComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // setEditable gave the combo a completer of Qt's own; without removing it, two completions
    // would work on the same text.
    setCompleter(nullptr);
    setMouseTracking(true);
    m_nThumbWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    ReadColours();
    WatchLineEdit();
}

void CXTFlatComboBox::WatchLineEdit() {
    if (QLineEdit* edit = lineEdit()) {
        edit->installEventFilter(this);
        // textEdited comes from the user's edits and not from setText, so the completion does not
        // set itself off again.
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { OnTextEdited(text); });
    }
}

void CXTFlatComboBox::ReadColours() {
    const QPalette& p = palette();
    m_clrHighlight = p.color(QPalette::Light);
    m_clrShadow = p.color(QPalette::Dark);
    m_clrFace = p.color(QPalette::Button);
}

void CXTFlatComboBox::SetAutoComplete(bool bOn) {
    m_bAutoComplete = bOn;
}

bool CXTFlatComboBox::IsMouseOver() const {
    return m_bMouseOver;
}

// Pressed wins over hot, and the focus alone keeps the frame hot when the mouse is elsewhere.
int CXTFlatComboBox::FrameState() const {
    if (m_bLButtonDown) return kPressed;
    if (IsMouseOver() || m_bHasFocus) return kHot;
    return kNormal;
}

void CXTFlatComboBox::OnTextEdited(const QString& text) {
    emit command(ID_COMBO_EDITCHANGE);
    // An empty text is a prefix of every item, so clearing the box would otherwise fill in the
    // first one.
    if (!m_bAutoComplete || m_bNoComplete || text.isEmpty()) return;
    QLineEdit* edit = lineEdit();
    // Cursor and selection are read before the text is replaced, since setText moves the cursor to
    // the end.
    const int cursor = edit->cursorPosition();
    const bool hadSelection = edit->hasSelectedText();
    const int selStart = hadSelection ? edit->selectionStart() : cursor;
    const int selLength = hadSelection ? edit->selectedText().size() : 0;
    // Case is ignored: MatchStartsWith without MatchCaseSensitive.
    const int index = findText(text, Qt::MatchStartsWith);
    if (index < 0) return;  // the typed text stays, and so does the cursor
    setCurrentIndex(index);
    const QString full = itemText(index);
    edit->setText(full);
    // With the item "Abcd", typing "ab" leaves the cursor at 2, the end of the typed text, so the
    // other branch selects the 2 characters "cd". Had "a" been typed in front of "b", the cursor
    // would be at 1, and it is put back there with nothing selected.
    if (selStart + selLength < text.size()) {
        edit->setSelection(selStart, selLength);
        if (selLength == 0) edit->setCursorPosition(selStart);
    } else {
        // The completed part is selected, so that typing replaces it.
        edit->setSelection(text.size(), full.size() - text.size());
    }
}

bool CXTFlatComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit()) {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool down = event->type() == QEvent::KeyPress;
            // The filter sees the press before the edit changes its text, so the flag is up when
            // OnTextEdited runs. Without it, Backspace on a selected "cd" would leave "Ab" and
            // bring "Abcd" straight back. The releases of a held key's auto-repeat do not lower
            // the flag.
            if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
                if (down)
                    m_bNoComplete = true;
                else if (!key->isAutoRepeat())
                    m_bNoComplete = false;
            }
            // With completion on, the dialog sees none of the combo's keys.
            if (m_bAutoComplete && IsDialogKey(key->key())) {
                key->accept();
                return true;
            }
        } else if (event->type() == QEvent::ShortcutOverride && m_bAutoComplete) {
            // An accepted ShortcutOverride makes Qt deliver the key as an ordinary press instead
            // of running a shortcut; the branch above then swallows that press.
            auto* key = static_cast<QKeyEvent*>(event);
            if (IsDialogKey(key->key())) {
                key->accept();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            if (!m_bHasFocus) {
                m_bHasFocus = true;
                update();
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Focus passing to the combo itself is no departure. The flag is lowered before the
            // signal, so focusOutEvent finds it down and does not commit a second time.
            if (!FocusStaysInside(static_cast<QFocusEvent*>(event)) && m_bHasFocus && !hasFocus()) {
                m_bHasFocus = false;
                update();
                emit command(ID_COMBO_COMMIT);
            }
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CXTFlatComboBox::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    if (!m_bHasFocus) {
        m_bHasFocus = true;
        update();
    }
}

// The counterpart of the FocusOut branch in eventFilter, under the same flag. While the list is
// open the flag stays up, so the frame stays hot and nothing is committed.
void CXTFlatComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    if (FocusStaysInside(event) || !m_bHasFocus) return;
    m_bHasFocus = false;
    update();
    emit command(ID_COMBO_COMMIT);
}

void CXTFlatComboBox::enterEvent(QEnterEvent* event) {
    m_bMouseOver = true;
    m_bHot = true;
    update();
    QComboBox::enterEvent(event);
}

void CXTFlatComboBox::leaveEvent(QEvent* event) {
    m_bMouseOver = false;
    m_bHot = false;
    update();
    QComboBox::leaveEvent(event);
}

void CXTFlatComboBox::mousePressEvent(QMouseEvent* event) {
    m_bLButtonDown = true;
    update();
    QComboBox::mousePressEvent(event);
}

void CXTFlatComboBox::mouseReleaseEvent(QMouseEvent* event) {
    m_bLButtonDown = false;
    update();
    QComboBox::mouseReleaseEvent(event);
}

void CXTFlatComboBox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    // The frame colours are copies of palette entries and must be read again when the palette or
    // style changes.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) ReadColours();
}

void CXTFlatComboBox::paintEvent(QPaintEvent* event) {
    // The base class has painted by now, so the frame covers its border. In the normal state the
    // outer edge takes the face colour and does not stand out.
    QComboBox::paintEvent(event);
    QPainter dc(this);
    const int state = FrameState();
    if (state == kNormal)
        DrawFlatFrame(dc, kNormal, m_clrFace, m_clrFace);
    else
        DrawFlatFrame(dc, state == kPressed ? kPressed : kHot, m_clrShadow, m_clrHighlight);
}

void CXTFlatComboBox::DrawFlatFrame(QPainter& dc, int nState, const QColor& clrTopLeft,
                                    const QColor& clrBottomRight) {
    QRect r = rect().adjusted(0, 0, -1, -1);
    Draw3dRect(dc, r, clrTopLeft, clrBottomRight);
    r.adjust(1, 1, -1, -1);
    DrawRectLine(dc, r, isEnabled() ? m_clrFace : m_clrHighlight);
    r.adjust(1, 1, -1, -1);
    // setLeft keeps the right edge, which narrows r to the strip of the drop button. In a box 100
    // wide with a thumb width of 16, r runs from x 2 to 96 before this line and from 80 to 96
    // after it.
    r.setLeft(r.right() - m_nThumbWidth);
    DrawRectLine(dc, r, m_clrFace);
    r.adjust(1, 1, -1, -1);
    DrawRectLine(dc, r, m_clrFace);
    if (!isEnabled()) return;
    // One pixel is added above and below, so the button's edge is drawn over the top and bottom of
    // the first face-coloured rectangle.
    r.adjust(0, -1, 0, 1);
    switch (nState) {
    case kNormal:
        DrawRectLine(dc, r, m_clrHighlight);
        // The second rectangle reaches one pixel further left, which makes the left edge two
        // pixels thick.
        r.setLeft(r.left() - 1);
        DrawRectLine(dc, r, m_clrHighlight);
        break;
    case kHot:
        Draw3dRect(dc, r, m_clrHighlight, m_clrShadow);
        break;
    case kPressed:
        // Shifting by one pixel and swapping the two colours of the hot state makes the button
        // look pushed in.
        r.translate(1, 1);
        Draw3dRect(dc, r, m_clrShadow, m_clrHighlight);
        break;
    default:
        break;
    }
}

CEnterComboBox::CEnterComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    if (QLineEdit* edit = lineEdit()) edit->installEventFilter(this);
}

// Tells whether the key was reported. Both callers ignore the answer, so a reported key is not
// consumed.
bool CEnterComboBox::HandleKey(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit command(ID_COMBO_COMMIT);
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        emit command(ID_COMBO_CANCEL);
        return true;
    }
    return false;
}

bool CEnterComboBox::eventFilter(QObject* watched, QEvent* event) {
    // The keys are reported and go on to normal processing.
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) HandleKey(static_cast<QKeyEvent*>(event));
    // No flag remembers an earlier commit here: Enter followed by leaving the box sends
    // ID_COMBO_COMMIT twice.
    if (watched == lineEdit() && event->type() == QEvent::FocusOut &&
        !FocusStaysInside(static_cast<QFocusEvent*>(event)) && !hasFocus())
        emit command(ID_COMBO_COMMIT);
    return QComboBox::eventFilter(watched, event);
}

void CEnterComboBox::keyPressEvent(QKeyEvent* event) {
    // With a line edit the filter has already reported the key; one that the edit passes up to the
    // combo would be reported again.
    if (!lineEdit()) HandleKey(event);
    QComboBox::keyPressEvent(event);
}

void CEnterComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    if (!FocusStaysInside(event) && !(lineEdit() && lineEdit()->hasFocus())) emit command(ID_COMBO_COMMIT);
}

CNotifyEdit::CNotifyEdit(QWidget* parent) : QLineEdit(parent) {
    // textChanged also fires when the program sets a different text, so the owner gets
    // ID_EDIT_CHANGED for its own changes too.
    connect(this, &QLineEdit::textChanged, this, [this] { emit command(ID_EDIT_CHANGED); });
}

CCommitEdit::CCommitEdit(QWidget* parent) : QLineEdit(parent) {}

void CCommitEdit::focusInEvent(QFocusEvent* event) {
    // A text left without Enter becomes, at the next focus-in, the one that Escape restores.
    m_strCommitted = text();
    QLineEdit::focusInEvent(event);
}

bool CCommitEdit::event(QEvent* event) {
    // Enter and Escape belong to the edit, not to a shortcut of the dialog.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
            // Accepting the override brings the key to keyPressEvent as a normal press.
            key->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CCommitEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Stored before the signal, so Escape later returns to this text even if the owner's
        // handler changes the edit.
        m_strCommitted = text();
        emit command(ID_EDIT_COMMIT);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Going back sends no command of this class, and accepting the key keeps Escape from
        // closing the dialog.
        setText(m_strCommitted);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace velt::agent::ui
