#pragma once
// The file dialog of the programs (CommonDialog): Qt's own, dressed the same
// way wherever a program shows one.

class QFileDialog;

namespace velt::forms {

// Makes `dialog` the programs' file dialog: Qt's own dialog, never the
// desktop's, listing each file by its name only, in Korean
// (useKoreanFileDialog). A program keeps its database file open through
// SQLite, which holds locks on it; on Linux, closing any descriptor of a
// file drops every lock the process holds on that file, so a dialog that
// opens each listed file to read its first bytes (Qt's type column and
// icons do, and the desktop's dialog may) would take the program's locks
// off its own database whenever it lists that folder. The type column says
// what the name's extension says ("SQLite3 database", "db 파일").
void setUpFileDialog(QFileDialog& dialog);

}  // namespace velt::forms
