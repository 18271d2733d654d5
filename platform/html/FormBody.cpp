#include "platform/html/FormBody.h"

#include "platform/text/Convert.h"
#include "platform/text/UrlCoding.h"
#include "platform/text/Utf8.h"

#include <string>

namespace velt::html {
namespace {

std::optional<text::Encoding> writableEncoding(const QString& label) {
    auto encoding = text::encodingFromLabel(label.trimmed().toStdString());
    if (encoding == text::Encoding::Utf16LE) return text::Encoding::Utf8;
    return encoding;
}

// Every line break (CR LF, CR alone, LF alone) as CR LF.
QString normalizeLineBreaks(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\r') {
            out += u"\r\n";
            if (i + 1 < value.size() && value[i + 1] == u'\n') ++i;
        } else if (c == u'\n') {
            out += u"\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// The text in `encoding`; characters it cannot hold become decimal
// character references.
std::string encodeText(const QString& value, text::Encoding encoding) {
    const QByteArray utf8 = value.toUtf8();
    std::string_view rest(utf8.constData(), static_cast<size_t>(utf8.size()));
    if (encoding == text::Encoding::Utf8) return std::string(rest);
    std::string out;
    while (!rest.empty()) {
        try {
            out += text::fromUtf8(rest, encoding);
            break;
        } catch (const text::TextError& error) {
            const size_t at = error.offset();
            if (at > 0) out += text::fromUtf8(rest.substr(0, at), encoding);
            const text::Utf8Step step = text::readUtf8(rest, at);
            // QString::toUtf8 writes well-formed UTF-8, so this is a character
            // the encoding lacks; anything else stands as U+FFFD.
            const char32_t codePoint = step.status == text::Utf8Step::Status::Ok ? step.codePoint : U'\uFFFD';
            out += "&#" + std::to_string(static_cast<unsigned long>(codePoint)) + ";";
            rest.remove_prefix(at + step.length);
        }
    }
    return out;
}

std::string encodeField(const QString& value, text::Encoding encoding) {
    text::UrlEncodeOptions options;
    options.keep = "*-._";
    options.space = text::SpaceEncoding::Plus;
    return text::urlEncode(encodeText(normalizeLineBreaks(value), encoding), options);
}

}  // namespace

text::Encoding formEncoding(const QStringList& acceptCharsets, const QString& documentCharset) {
    for (const QString& label : acceptCharsets)
        if (auto encoding = writableEncoding(label)) return *encoding;
    return writableEncoding(documentCharset).value_or(text::Encoding::Utf8);
}

QByteArray encodeFormBody(const std::vector<FormEntry>& entries, text::Encoding encoding) {
    std::string body;
    for (const FormEntry& entry : entries) {
        if (!body.empty()) body += '&';
        body += encodeField(entry.name, encoding);
        body += '=';
        body += encodeField(entry.value, encoding);
    }
    return QByteArray::fromStdString(body);
}

}  // namespace velt::html
