/*
 * Keeps the box's text in m_text and shows it in a Qt editor, a QLineEdit or a QTextEdit, which
 * buildEditor replaces when MultiLine changes. A user's edit travels from the editor's textChanged
 * signal to takeEditorText, which stores the text and raises Change. Text from code goes the other
 * way, through replaceText and showText, with m_showing set so that the echoing signal is ignored.
 * The multi-line editor holds each line break as one character while m_text may hold two, so
 * positions pass through toDisplay and fromDisplay.
 */
#include "platform/forms/TextBox.h"

#include <QLineEdit>
#include <QEvent>
#include <QFontMetrics>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

namespace velt::forms {

namespace {

// Refuses typing that makes a single-line text longer than the limit, while
// deleting from a text that is already longer (set from code) stays possible.
class MaxLengthValidator : public QValidator {
public:
    // Limit and current text are held by reference, so a later setMaxLength or text change counts
    // at once; both must outlive the validator's use.
    MaxLengthValidator(QObject* parent, const int& limit, const QString& current)
        : QValidator(parent), m_limit(limit), m_current(current) {}

    State validate(QString& input, int& /*position*/) const override {
        // With limit 5 and a current text of 8 characters, deleting down to 7 is accepted and
        // typing a ninth is refused.
        if (m_limit <= 0 || input.size() <= m_limit || input.size() <= m_current.size()) return Acceptable;
        return Invalid;
    }

private:
    const int& m_limit;
    const QString& m_current;
};

QString displayOf(const QString& text) {
    QString shown = text;
    // The pair goes first; replacing single CRs before it would turn one CR LF into two breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

// The multi-line editor: plain text only, and lines spaced so that no
// glyph reaches into the next line. Some fonts (NanumGothicCoding, which
// stands in for 굴림체) draw Hangul above their declared ascent; with the
// font's own line spacing the lines of a long text would overlap.
class MultiLineEditor : public QTextEdit {
public:
    explicit MultiLineEditor(QWidget* parent) : QTextEdit(parent) {
        setAcceptRichText(false);
        connect(this, &QTextEdit::textChanged, this, [this] { spaceNewLines(); });
    }

    // Measures a sample with tall and deep glyphs: ink 18 high at a line spacing of 15 gives 3
    // extra pixels, ink 12 gives 0. The forced pass also writes a 0, which clears the spacing left
    // by an earlier font.
    void spaceLines() {
        const QFontMetrics metrics(font());
        const int ink = metrics.tightBoundingRect(QStringLiteral("한글Ágjy|")).height();
        m_extra = std::max(0, ink - metrics.lineSpacing());
        spaceNewLines(true);
    }

protected:
    void changeEvent(QEvent* event) override {
        QTextEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange) spaceLines();
    }

private:
    static bool spaced(const QTextBlock& block, int extra) {
        const QTextBlockFormat format = block.blockFormat();
        return format.lineHeightType() == QTextBlockFormat::LineDistanceHeight && format.lineHeight() == extra;
    }

    // A block split from another keeps its spacing; a text set from code
    // (which drops every format) or pasted gets it here, in the edit step
    // that brought it, so that an undo takes both.
    void spaceNewLines(bool force = false) {
        // Applying the format raises textChanged again, which leads back here; m_spacing ends that
        // recursion.
        if (m_spacing || (m_extra <= 0 && !force)) return;
        QTextDocument* doc = document();
        // Looking only at the first and last block spares a walk through the whole text on every
        // keystroke.
        if (!force && spaced(doc->firstBlock(), m_extra) && spaced(doc->lastBlock(), m_extra)) return;
        m_spacing = true;
        QTextCursor cursor(doc);
        cursor.joinPreviousEditBlock();
        cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setLineHeight(m_extra, QTextBlockFormat::LineDistanceHeight);
        cursor.mergeBlockFormat(format);
        cursor.endEditBlock();
        m_spacing = false;
    }

    int m_extra = 0;
    bool m_spacing = false;
};

// Expects breaks as LF alone, as toPlainText gives them; an existing CR LF would gain a second CR.
QString textOfDisplay(const QString& shown) {
    QString text = shown;
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

}  // namespace

TextBox::TextBox(QWidget* parent) : Control<QWidget>(parent) {
    m_backColor = vbWindowBackground;
    m_foreColor = vbWindowText;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setFocusPolicy(Qt::StrongFocus);
    // The layout must exist by now, since buildEditor adds the editor to it.
    buildEditor(false);
}

// Null only until the constructor's buildEditor call has created the first editor.
QWidget* TextBox::editor() const {
    if (m_multi) return m_multi;
    return m_line;
}

// Text, lock, colours and alignment are restored from the members; caret, selection and undo
// history go with the old editor.
void TextBox::buildEditor(bool multiLine) {
    // Must be read before the old editor is deleted, so that focus can move to its successor.
    const bool hadFocus = editor() && editor()->hasFocus();
    delete m_line;
    delete m_multi;
    m_line = nullptr;
    m_multi = nullptr;
    QWidget* editorWidget = nullptr;
    if (multiLine) {
        auto* multi = new MultiLineEditor(this);
        m_multi = multi;
        m_multi->setTabChangesFocus(true);
        // Done before textChanged is connected: the editor is still empty, and taking its text
        // over now would wipe m_text.
        multi->spaceLines();
        connect(m_multi, &QTextEdit::textChanged, this, [this] {
            if (!m_showing) runUserHandler([this] { takeEditorText(); });
        });
        editorWidget = m_multi;
        // Changes the property itself, so ScrollBars() reads vbVertical from here on, even after a
        // return to single-line.
        if (m_scrollBars == vbSBNone) m_scrollBars = vbVertical;
        applyScrollBars();
    } else {
        m_line = new QLineEdit(this);
        m_line->setFrame(true);
        // The box is as high as the form makes it, also taller or lower than
        // one line of its font.
        m_line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        // Owned by m_line and deleted with it.
        m_line->setValidator(new MaxLengthValidator(m_line, m_maxLength, m_text));
        connect(m_line, &QLineEdit::textChanged, this, [this] {
            if (!m_showing) runUserHandler([this] { takeEditorText(); });
        });
        editorWidget = m_line;
    }
    layout()->addWidget(editorWidget);
    setFocusProxy(editorWidget);
    relayInputOf(editorWidget);
    if (m_multi)
        m_multi->setReadOnly(m_locked);
    else
        m_line->setReadOnly(m_locked);
    // A colour never applied leaves the new editor's own palette alone.
    if (m_backSet) applyBackColor(m_back);
    if (m_foreSet) applyForeColor(m_fore);
    applyAlignment();
    showText();
    if (hadFocus) editorWidget->setFocus(Qt::OtherFocusReason);
}

void TextBox::setMultiLine(bool multiLine) {
    // A rebuild without need would lose the selection and undo history.
    if (multiLine == MultiLine()) return;
    buildEditor(multiLine);
}

void TextBox::setScrollBars(int scrollBars) {
    m_scrollBars = scrollBars;
    applyScrollBars();
}

void TextBox::applyScrollBars() {
    // A single-line box just keeps the value; buildEditor applies it when the box turns
    // multi-line.
    if (!m_multi) return;
    const bool vertical = m_scrollBars == vbVertical || m_scrollBars == vbBoth;
    const bool horizontal = m_scrollBars == vbHorizontal || m_scrollBars == vbBoth;
    m_multi->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_multi->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_multi->setLineWrapMode(horizontal ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
}

void TextBox::setAlignment(int alignment) {
    m_alignment = alignment;
    applyAlignment();
}

void TextBox::applyAlignment() {
    // Values other than vbRightJustify and vbCenter fall back to left.
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (m_alignment == vbRightJustify) horizontal = Qt::AlignRight;
    if (m_alignment == vbCenter) horizontal = Qt::AlignHCenter;
    if (m_line) m_line->setAlignment(horizontal | Qt::AlignVCenter);
    if (m_multi) {
        QTextOption option = m_multi->document()->defaultTextOption();
        option.setAlignment(horizontal);
        m_multi->document()->setDefaultTextOption(option);
    }
}

std::string TextBox::Text() const {
    return m_text.toStdString();
}

void TextBox::setText(const std::string& text) {
    replaceText(QString::fromStdString(text), 0);
}

void TextBox::replaceText(const QString& text, int caret) {
    // Setting the same text leaves the caret where it is, too.
    if (text == m_text) return;
    // Stored first because showText, the caret's upper bound and the length validator all read
    // m_text; a long text from code passes the validator only because it is compared with itself.
    m_text = text;
    showText();
    setSelStart(std::clamp(caret, 0, static_cast<int>(m_text.size())));
    // Raised last, so that a handler sees the new text and caret.
    emit Change();
}

void TextBox::showText() {
    m_showing = true;
    if (m_line) {
        // An editor that already shows the text is left alone, as setting it again would reset its
        // caret and undo history.
        if (m_line->text() != m_text) m_line->setText(m_text);
    } else if (m_multi) {
        const QString shown = displayOf(m_text);
        if (m_multi->toPlainText() != shown) m_multi->setPlainText(shown);
    }
    m_showing = false;
}

void TextBox::takeEditorText() {
    if (m_line) {
        const QString now = m_line->text();
        if (now == m_text) return;
        m_text = now;
    } else {
        const QString shown = m_multi->toPlainText();
        // A mere format change, such as new line spacing, also signals textChanged and ends here
        // without a Change.
        if (shown == displayOf(m_text)) return;  // keeps breaks set from code as they were
        // After an edit every break becomes CR LF: "a\nb" set from code, with c typed at the end,
        // is stored as "a\r\nbc".
        m_text = textOfDisplay(shown);
    }
    emit Change();
}

void TextBox::vbTypeCharacter(int keyAscii) {
    // Read-only mode stops the user's keys in the Qt editors but not the insert calls below, so
    // the lock is checked here.
    if (m_locked) return;
    const char32_t code = static_cast<char32_t>(keyAscii);
    // A code point above 65535 becomes two QChars, and counts as two in SelStart. The insertion
    // then reaches m_text through textChanged, like any other edit.
    const QString typed = QString::fromUcs4(&code, 1);
    if (m_line)
        m_line->insert(typed);
    else if (m_multi)
        m_multi->insertPlainText(keyAscii == 13 ? QStringLiteral("\n") : typed);
}

void TextBox::setLocked(bool locked) {
    m_locked = locked;
    if (m_line) m_line->setReadOnly(locked);
    if (m_multi) m_multi->setReadOnly(locked);
}

void TextBox::setMaxLength(int length) {
    m_maxLength = std::max(0, length);
}

// In "a\r\nb" position 3 gives 2. Position 2, between CR and LF, also gives 2, just after the
// break.
int TextBox::toDisplay(int position) const {
    int shown = 0;
    for (int i = 0; i < position && i < m_text.size(); ++i) {
        if (m_text[i] == QLatin1Char('\r') && i + 1 < m_text.size() && m_text[i + 1] == QLatin1Char('\n')) ++i;
        ++shown;
    }
    return shown;
}

// In "a\r\nb" position 2 gives 3. The result never falls between CR and LF, so a SelStart set to 2
// there reads back as 3.
int TextBox::fromDisplay(int position) const {
    int i = 0;
    for (int shown = 0; shown < position && i < m_text.size(); ++shown) {
        if (m_text[i] == QLatin1Char('\r') && i + 1 < m_text.size() && m_text[i + 1] == QLatin1Char('\n')) ++i;
        ++i;
    }
    return i;
}

int TextBox::SelStart() const {
    // The cursor may stand at either end of a selection, so the selection's own start is used;
    // without a selection that would be -1.
    if (m_line) return m_line->hasSelectedText() ? m_line->selectionStart() : m_line->cursorPosition();
    const QTextCursor cursor = m_multi->textCursor();
    return fromDisplay(cursor.selectionStart());
}

int TextBox::SelLength() const {
    if (m_line) return m_line->selectionLength();
    const QTextCursor cursor = m_multi->textCursor();
    // Both ends are converted before subtracting, as a selected CR LF is one character in the
    // editor but two in Text.
    return fromDisplay(cursor.selectionEnd()) - fromDisplay(cursor.selectionStart());
}

// Moving the caret drops the selection, so SelStart has to be set before SelLength. A start past
// the end is cut to the end.
void TextBox::setSelStart(int start) {
    if (start < 0) throw FormsError(kErrInvalidValue, "invalid property value: SelStart");
    start = std::min(start, static_cast<int>(m_text.size()));
    if (m_line) {
        m_line->setCursorPosition(start);
        return;
    }
    QTextCursor cursor = m_multi->textCursor();
    cursor.setPosition(toDisplay(start));
    m_multi->setTextCursor(cursor);
}

void TextBox::setSelLength(int length) {
    if (length < 0) throw FormsError(kErrInvalidValue, "invalid property value: SelLength");
    const int start = SelStart();
    const int end = std::min(start + length, static_cast<int>(m_text.size()));
    if (m_line) {
        m_line->setSelection(start, end - start);
        return;
    }
    QTextCursor cursor = m_multi->textCursor();
    cursor.setPosition(toDisplay(start));
    // The anchor stays at the start and the caret goes to the end. An end inside a CR LF takes in
    // the whole break.
    cursor.setPosition(toDisplay(end), QTextCursor::KeepAnchor);
    m_multi->setTextCursor(cursor);
}

std::string TextBox::SelText() const {
    // Cut from m_text rather than the editor, so breaks come back as they were stored.
    return m_text.mid(SelStart(), SelLength()).toStdString();
}

void TextBox::setSelText(const std::string& text) {
    const int start = SelStart();
    const int length = SelLength();
    const QString inserted = QString::fromStdString(text);
    // Replacing 2 characters from position 1 of "abcd" with "X" gives "aXd", with the caret at 2.
    const QString next = m_text.left(start) + inserted + m_text.mid(start + length);
    if (next == m_text) return;
    replaceText(next, start + static_cast<int>(inserted.size()));
}

void TextBox::applyBackColor(const QColor& color) {
    m_back = color;
    // Tells buildEditor to colour the next editor as well.
    m_backSet = true;
    QWidget* target = editor();
    QPalette palette = target->palette();
    palette.setColor(QPalette::Base, color);
    target->setPalette(palette);
}

void TextBox::applyForeColor(const QColor& color) {
    m_fore = color;
    m_foreSet = true;
    QWidget* target = editor();
    QPalette palette = target->palette();
    palette.setColor(QPalette::Text, color);
    target->setPalette(palette);
}

}  // namespace velt::forms
