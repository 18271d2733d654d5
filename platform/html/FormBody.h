#pragma once
#include "platform/text/Encoding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace velt::html {

// One field of a submitted form as the browser lists it (a file field gives
// the file's name).
struct FormEntry {
    QString name;
    QString value;
};

// The character set a form is submitted in: the first label of the form's
// accept-charset that we can write, else the document's own; UTF-16 pages
// submit in UTF-8, as browsers do. Labels we cannot write are passed over;
// with none left the form is submitted in UTF-8.
text::Encoding formEncoding(const QStringList& acceptCharsets, const QString& documentCharset);

// The body of a form submitted as application/x-www-form-urlencoded, byte for
// byte as a browser posts it: "name=value" pairs joined by "&", line breaks
// made CR LF, each text in `encoding`, a character the encoding cannot hold
// written as "&#N;", then every byte but ASCII letters, digits and "*-._"
// percent-encoded, and blanks as "+".
QByteArray encodeFormBody(const std::vector<FormEntry>& entries, text::Encoding encoding);

}  // namespace velt::html
