/*
 * Counts whether a decoded page can go inline, and builds the page file for one that can't. The
 * count stops once past the limit and encodes nothing. The file keeps the page's bytes unchanged,
 * with a mark in front and one base element spliced in.
 */
#include "platform/html/PageText.h"

#include <QRegularExpression>
#include <QString>

namespace velt::html {

namespace {

bool isUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

QByteArray attributeText(const QString& text) {
    QByteArray bytes = text.toUtf8();
    // The ampersand goes first; later, it would escape the ones the other replacements add.
    bytes.replace('&', "&amp;").replace('"', "&quot;").replace('<', "&lt;").replace('>', "&gt;");
    return bytes;
}

}  // namespace

bool fitsInline(const QByteArray& utf8Html) {
    qsizetype encoded = 0;
    for (const char c : utf8Html) {
        // A page of 700,000 '<' counts 2,100,000, past the limit of 2,097,088.
        encoded += isUnreserved(c) ? 1 : 3;
        if (encoded > kInlineLimit) return false;
    }
    return true;
}

QByteArray pageFileBytes(const QByteArray& utf8Html, const QUrl& address) {
    // The tags are ASCII: a Latin-1 view finds them at their byte offsets.
    const QString page = QString::fromLatin1(utf8Html);
    QUrl base = address;
    static const QRegularExpression ownBase(QStringLiteral("<base\\s[^>]*href\\s*=\\s*[\"']?([^\"'\\s>]*)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // For /a/b.html, an own base of img/ gives /a/img/. The captured characters become the page's
    // bytes again before they are read as UTF-8.
    if (const QRegularExpressionMatch match = ownBase.match(page); match.hasMatch())
        base = address.resolved(QUrl(QString::fromUtf8(match.captured(1).toLatin1())));
    const QByteArray element = "<base href=\"" + attributeText(base.toString(QUrl::FullyEncoded)) + "\">";

    qsizetype at = 0;
    static const QRegularExpression head(QStringLiteral("<head(\\s[^>]*)?>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression doctype(QStringLiteral("<!doctype[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = head.match(page); match.hasMatch())
        at = match.capturedEnd();
    else if (const QRegularExpressionMatch type = doctype.match(page); type.hasMatch())
        at = type.capturedEnd();
    // Ours comes before the page's own base, and browsers take the first href.
    return QByteArray("\xEF\xBB\xBF") + utf8Html.left(at) + element + utf8Html.mid(at);
}

}  // namespace velt::html
