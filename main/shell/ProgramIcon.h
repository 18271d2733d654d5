#pragma once
// The main program's icon, drawn once: a white tree of three subjects on a
// green square. The application's window icon, so that the frame, every
// analysis window and the menu bar of a maximised one carry it.

#include <QIcon>

namespace orbinal {

QIcon ProgramIcon();

}  // namespace orbinal
