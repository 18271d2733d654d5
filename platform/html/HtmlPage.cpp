/*
 * Makes the path absolute against the current folder, then navigates to it.
 */
#include "platform/html/HtmlPage.h"

#include <QFileInfo>

namespace velt::html {

void HtmlPage::openFile(const QString& path) {
    navigate(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

}  // namespace velt::html
