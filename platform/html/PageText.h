#pragma once
// How a page the program decoded itself reaches the engine
// (HtmlPage::showPage): inline with its address as the base, or, too big for
// that, as a page file that names its address.

#include <QByteArray>
#include <QUrl>

namespace velt::html {

// The engine takes inline content as a data: address and refuses one whose
// percent-encoded form passes 2 MB.
inline constexpr qsizetype kInlineLimit = 2 * 1024 * 1024 - 64;

// True when the page can go inline (its percent-encoded size within
// kInlineLimit).
bool fitsInline(const QByteArray& utf8Html);

// The bytes of a page file that stands for `address`: a UTF-8 byte order
// mark, which outranks any charset the page declares, then the page with a
// base element naming the address put at the start of its head (after the
// head's tag, else after the doctype, else first). A base the page has of its
// own is named resolved against the address, as the page meant it.
QByteArray pageFileBytes(const QByteArray& utf8Html, const QUrl& address);

}  // namespace velt::html
