#pragma once
// Qt's own texts in Korean: the buttons and labels of Qt's file dialogs, the
// standard buttons of its message boxes, the context menus of its edit
// fields. Every program calls loadQtKoreanTranslation() once, right after
// creating its QApplication and before it shows any window.

class QFileDialog;

namespace velt::forms {

// Installs Qt's Korean translation (qt_ko from Qt's translations folder,
// Debian package qt6-translations-l10n) into the application. Idempotent.
// False, with Qt's English texts left in place, when there is no application
// object or the translation is not installed.
bool loadQtKoreanTranslation();

// Qt's own file dialog (not the desktop's) in Korean beyond what Qt's
// catalogue holds: its modification dates in the Korean format, whatever
// the desktop's locale, and a size that shows its columns whole. The texts of
// the type column ("Folder", "html File") come from loadQtKoreanTranslation.
void useKoreanFileDialog(QFileDialog& dialog);

}  // namespace velt::forms
