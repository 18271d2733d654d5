#pragma once
// Process-wide services of the forms runtime: set-up, fonts, the GUI thread,
// DoEvents and the reporting of errors that escape an event handler.

#include <QColor>
#include <QFont>

#include <functional>
#include <string>

namespace velt::forms {

// Prepares the runtime: registers the Korean substitutes for the font names
// the forms ask for (굴림, 굴림체, 돋움, 바탕 and their Latin names), so that
// Hangul draws with NanumGothic. Form and MsgBox call it on first use;
// programs may call it at start. Idempotent and thread-safe.
void initialiseFormsRuntime();

// The font a form asks for by name and point size. Korean names map to the
// Nanum families (굴림체 to the fixed-pitch NanumGothicCoding), with
// NanumGothic as fallback for any name. The size is set in pixels at 96 dpi
// (9 points are 12 pixels), matching the 15-twips-per-pixel layout.
QFont vbFont(const std::string& name, double points, bool bold = false);

// The font of forms that set none: 굴림 9 points.
QFont defaultFormFont();

// The height of a line of the font's letters, in pixels: the box that Hangul,
// accented capitals and descenders take together, when that is taller than
// the font's line spacing, else the spacing. NanumGothicCoding, which stands
// in for 굴림체, draws its Hangul over the whole of its 12-pixel spacing at
// 9 points, so that lines at that spacing touch; its letters' box is 14.
int lettersLineHeight(const QFont& font);

// A QApplication exists (widgets can be shown).
bool hasGui();

// The caller runs on the thread of the QApplication. False without one.
bool onGuiThread();

// Runs work on the GUI thread and waits for it: at once when called there,
// otherwise as a blocking queued call. Exceptions thrown by work are
// rethrown in the caller. Forms, message boxes and every other widget must be
// made and used on the GUI thread; a worker thread wraps such work in this
// call. The GUI thread must never wait on a thread that sits in this call
// (it would wait for itself). Throws FormsError (number 0) without a
// QApplication.
void runOnGuiThread(const std::function<void()>& work);

// Lets the calling thread's pending events run once. Does nothing without an
// application object.
void DoEvents();

// 0x00BBGGRR or a scheme colour (0x800000nn) to a QColor.
QColor colorFromOle(long color);

// An exception that escaped a handler run by a user action (click, key,
// focus, close box) cannot travel through Qt's event dispatch. It is written
// to the log and, in tests, kept by the active testing::Script.
void reportHandlerError(const std::string& what);

// Runs handler code started by a user action and reports what escapes it.
template <class F>
void runUserHandler(F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        reportHandlerError(e.what());
    } catch (...) {
        reportHandlerError("unknown exception");
    }
}

}  // namespace velt::forms
