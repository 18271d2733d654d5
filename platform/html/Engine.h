#pragma once

class QWidget;

namespace velt::html {

class CookieStore;

// Readies the browser engine of this process. Call it at the very start of
// main(), before the QApplication is made; HtmlView calls it again (it does
// nothing the second time) for a program that forgot, which is in time for
// everything but the shared GL contexts.
// - As root, Chromium refuses to start with its sandbox on, so the sandbox is
//   turned off (QTWEBENGINE_DISABLE_SANDBOX=1) unless that variable is set.
// - Chromium's own background traffic (component updates and the like) is
//   turned off; the browser only fetches what a page asks for.
// - Without a display (QT_QPA_PLATFORM=offscreen, as in tests) pages are drawn
//   in software.
// - GL contexts are shared, as the engine needs.
// Flags already in QTWEBENGINE_CHROMIUM_FLAGS are kept.
void prepareEngine();

// Readies a top-level window that will show pages (HtmlView) in child
// windows opened later. Pages are drawn through the graphics surface of
// their window: the first page view added to a window already on screen
// makes the toolkit destroy and make anew the window's native window, which
// drops its maximised state and its place. A window readied before it is
// shown is made with that surface from the start. Without a display
// (offscreen) pages are drawn in software and nothing is done. GUI thread.
void readyWindowForPages(QWidget* window);

// The cookie store of the one browser profile that every HtmlView uses. The
// profile keeps everything in memory: cookies last as long as the program.
// Needs the QApplication; GUI thread only.
CookieStore& browserCookies();

// Keeps the browser's cookies and platform/net's jar in step both ways from
// now on (CookieJarSync), for the rest of the program; calling it again does
// nothing. For programs whose own requests carry on a session opened in the
// browser, or the other way round. GUI thread only.
void shareCookiesWithJar();

}  // namespace velt::html
