#pragma once
// The message boxes and file dialogs of the main program, through the forms
// runtime so that tests answer them from a script.

#include <QString>

#include <optional>

namespace orbinal {

// The caption of boxes that give none of their own: the main window's title,
// so that a box reads as the window's own.
inline const QString kAppTitle = QStringLiteral("VELT 2");

// Shows a message box (forms flags: button set + icon) and returns the answer.
int MessageBox(const QString& text, const QString& caption, int buttons = 0);

// The open dialog for one kind of file. `filter` is written "Name|*.ext";
// the dialog starts in `folder` when one is given. Empty when the user
// cancels.
std::optional<QString> AskOpenFileName(const QString& filter, const QString& title = {}, const QString& folder = {});

// The save dialog for one kind of file, with the default extension added to
// a name typed without one. It does not ask about replacing a file.
std::optional<QString> AskSaveFileName(const QString& filter, const QString& defaultExt, const QString& folder = {});

}  // namespace orbinal
