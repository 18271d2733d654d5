/*
 * Gives a Qt combo box list, choice and text operations that raise Click and Change only at chosen
 * points. m_quiet counts nested changes made by code, and the handlers of Qt's signals do nothing
 * while it is above zero. Operations that would disturb the choice save the index and text first
 * and restore them through keepChoice. setListIndex and setText emit their event themselves, once
 * the counter is back down.
 */
#include "platform/forms/ComboBox.h"

#include <QLineEdit>

namespace velt::forms {

namespace {
constexpr int kDataRole = Qt::UserRole;
}

ComboBox::ComboBox(QWidget* parent, int style) : Control<QComboBox>(parent) {
    m_backColor = vbWindowBackground;
    m_foreColor = vbWindowText;
    setFocusPolicy(Qt::StrongFocus);
    setMaxVisibleItems(8);
    // Qt sends activated for a user's choice, also when the same entry is chosen again, but not
    // for setCurrentIndex.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (m_quiet == 0) runUserHandler([this] { emit Click(); });
    });
    setStyle(style);
}

void ComboBox::setStyle(int style) {
    m_style = style;
    ++m_quiet;
    const int index = currentIndex();
    const QString text = currentText();
    const bool wasEditable = isEditable();
    setEditable(style != vbComboDropdownList);
    // Only a newly made edit field is set up; doing it again for the same field would connect
    // textEdited twice and fire Change twice per key.
    if (isEditable() && !wasEditable) setupEditor();
    keepChoice(index, text);
    --m_quiet;
}

void ComboBox::setupEditor() {
    // Without this, Enter would add the typed text to the list.
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(true);
    setCompleter(nullptr);
    // The edit field passes the focus and the keys to the combo box itself
    // (its focus proxy), so the combo's own events cover typing.
    QLineEdit* editor = lineEdit();
    // textEdited, unlike textChanged, is not sent for setText, so restoring the text below does
    // not come back here.
    connect(editor, &QLineEdit::textEdited, this, [this](const QString& typed) {
        if (m_quiet != 0) return;
        if (currentIndex() != -1) {
            // Typing leaves no entry chosen; the typed text stays.
            ++m_quiet;
            QLineEdit* field = lineEdit();
            // Dropping the index clears the field and setText puts the cursor at the end, so the
            // position is saved; otherwise typing in the middle of a text would jump to its end.
            const int cursor = field->cursorPosition();
            setCurrentIndex(-1);
            field->setText(typed);
            field->setCursorPosition(cursor);
            --m_quiet;
        }
        runUserHandler([this] { emit Change(); });
    });
}

// The index goes first because setting it rewrites the edit field; the saved text then goes over
// it.
void ComboBox::keepChoice(int index, const QString& text) {
    if (currentIndex() != index) setCurrentIndex(index);
    if (isEditable() && lineEdit()->text() != text) lineEdit()->setText(text);
}

void ComboBox::vbTypeCharacter(int keyAscii) {
    if (!isEditable()) return;
    const char32_t code = static_cast<char32_t>(keyAscii);
    lineEdit()->insert(QString::fromUcs4(&code, 1));
}

void ComboBox::checkIndex(int index, int errorNumber) const {
    if (index < 0 || index >= count()) throw FormsError(errorNumber, "invalid list index " + std::to_string(index));
}

void ComboBox::AddItem(const std::string& item, int index) {
    if (index < -1 || index > count()) throw FormsError(kErrInvalidCall, "invalid index for AddItem");
    const int at = index == -1 ? count() : index;
    ++m_quiet;
    const int chosen = currentIndex();
    const QString text = currentText();
    insertItem(at, QString::fromStdString(item), QVariant::fromValue<qlonglong>(0));
    // With entry 2 chosen, inserting at 1 or 2 moves the choice to 3, and inserting at 3 leaves
    // it. With none chosen, -1 is put back, since Qt selects the first entry added to an empty
    // list that is not editable.
    keepChoice(chosen == -1 ? -1 : (at <= chosen ? chosen + 1 : chosen), text);
    --m_quiet;
    m_newIndex = at;
}

void ComboBox::RemoveItem(int index) {
    if (index < 0 || index >= count()) throw FormsError(kErrInvalidCall, "invalid index for RemoveItem");
    ++m_quiet;
    const int chosen = currentIndex();
    const QString text = currentText();
    removeItem(index);
    // Removing the chosen entry leaves none chosen, but an edit field keeps its text. With entry 3
    // chosen, removing 1 moves the choice to 2.
    if (chosen == index)
        keepChoice(-1, isEditable() ? text : QString());
    else
        keepChoice(index < chosen ? chosen - 1 : chosen, text);
    --m_quiet;
}

void ComboBox::Clear() {
    ++m_quiet;
    clear();
    if (isEditable()) lineEdit()->clear();
    --m_quiet;
    m_newIndex = -1;
}

// Reading outside the list gives an empty text, whereas setList throws for the same index.
std::string ComboBox::List(int index) const {
    if (index < 0 || index >= count()) return {};
    return itemText(index).toStdString();
}

void ComboBox::setList(int index, const std::string& text) {
    checkIndex(index, kErrInvalidIndex);
    ++m_quiet;
    setItemText(index, QString::fromStdString(text));
    --m_quiet;
}

void ComboBox::setListIndex(int index) {
    if (index < -1 || index >= count()) throw FormsError(kErrInvalidValue, "invalid property value: ListIndex");
    if (index == currentIndex()) return;
    ++m_quiet;
    setCurrentIndex(index);
    if (index == -1 && isEditable()) lineEdit()->clear();
    --m_quiet;
    emit Click();
}

long ComboBox::ItemData(int index) const {
    checkIndex(index, kErrInvalidIndex);
    return static_cast<long>(itemData(index, kDataRole).toLongLong());
}

void ComboBox::setItemData(int index, long data) {
    checkIndex(index, kErrInvalidIndex);
    // The class's own setItemData hides Qt's, hence the qualified call.
    QComboBox::setItemData(index, QVariant::fromValue<qlonglong>(data), kDataRole);
}

std::string ComboBox::Text() const {
    if (isEditable()) return lineEdit()->text().toStdString();
    return currentText().toStdString();
}

void ComboBox::setText(const std::string& text) {
    const QString wanted = QString::fromStdString(text);
    if (!isEditable()) {
        // A list without an edit field can only take the text of an existing entry, case included;
        // choosing it raises Click, not Change.
        const int index = findText(wanted, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index < 0) throw FormsError(kErrReadOnly, "'Text' property is read-only");
        setListIndex(index);
        return;
    }
    // Both conditions are needed: when the text matches but an entry is chosen, the choice is
    // still dropped, without a Change.
    if (wanted == lineEdit()->text() && currentIndex() == -1) return;
    // Compared before the index is reset, which alters the field.
    const bool changed = wanted != lineEdit()->text();
    ++m_quiet;
    setCurrentIndex(-1);
    lineEdit()->setText(wanted);
    --m_quiet;
    if (changed) emit Change();
}

}  // namespace velt::forms
