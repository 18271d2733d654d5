#pragma once
// Window handles of the library: 32-bit numbers that name widgets of this
// process, as the progress bar's parent window and its own window are passed
// around as Longs. A handle stays valid while its widget lives; a destroyed
// widget's handle names nothing. Numbers are never reused within a process.
// Thread-safe; the widgets themselves are used on the GUI thread only.

#include <cstdint>

class QWidget;

namespace velt::mgr {

// The handle of a widget (the same one each time); 0 for a null widget.
std::int32_t windowHandleOf(QWidget* widget);

// The widget of a handle, or null when the handle is unknown or its widget
// is gone.
QWidget* widgetOfHandle(std::int32_t handle);

// A fresh handle that names no widget (a progress bar kept without a screen).
std::int32_t allocateWindowHandle();

// The main program's frame window when it lives in this process: the
// top-level widget whose object name is the main window class
// ("VELT2_MAIN_"); null otherwise. GUI thread only.
QWidget* mainWindowWidget();

}  // namespace velt::mgr
