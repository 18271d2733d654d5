#include "platform/forms/FileDialogs.h"

#include "platform/forms/QtTranslation.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

namespace velt::forms {

namespace {

// Icons and types of the listed files from their names: Qt's own provider
// asks the MIME database by the file's content, which opens the file.
class IconsByName final : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }

    QIcon icon(const QFileInfo& info) const override {
        if (info.isDir()) return QFileIconProvider::icon(Folder);
        const QIcon plain = QFileIconProvider::icon(File);
        const QMimeType mime = byName(info);
        if (mime.isDefault()) return plain;
        return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), plain));
    }

    QString type(const QFileInfo& info) const override {
        // A folder, a drive or a dangling link is told without reading.
        if (!info.isFile()) return QFileIconProvider::type(info);
        const QMimeType mime = byName(info);
        if (!mime.isDefault() && !mime.comment().isEmpty()) return mime.comment();
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QCoreApplication::translate("QAbstractFileIconProvider", "File")
                                : QCoreApplication::translate("QAbstractFileIconProvider", "%1 File").arg(suffix);
    }

private:
    QMimeType byName(const QFileInfo& info) const {
        return m_mimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }

    QMimeDatabase m_mimes;
};

}  // namespace

void setUpFileDialog(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // One for the process: the dialog does not own its provider, and the
    // provider keeps nothing of a dialog.
    static IconsByName* const icons = new IconsByName;
    dialog.setIconProvider(icons);
    useKoreanFileDialog(dialog);
}

}  // namespace velt::forms
