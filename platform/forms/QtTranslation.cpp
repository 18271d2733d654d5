#include "platform/forms/QtTranslation.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

namespace velt::forms {

namespace {
Q_LOGGING_CATEGORY(lcTranslation, "velt.forms.translation")

// The texts of the file dialog's type column, which Qt's Korean catalogue
// lacks (Qt 6 moved them to a context of their own). Asked after Qt's
// catalogue, so that a later catalogue that has them wins.
class FileTypeTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (!context || !sourceText || qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        static const struct {
            const char* source;
            const char* korean;
        } texts[] = {
            {"Folder", "폴더"},   {"File Folder", "파일 폴더"}, {"%1 File", "%1 파일"},
            {"File", "파일"},     {"Drive", "드라이브"},        {"Shortcut", "바로 가기"},
            {"Alias", "별칭"},
        };
        for (const auto& t : texts)
            if (qstrcmp(sourceText, t.source) == 0) return QString::fromUtf8(t.korean);
        return {};
    }
};

// Modification dates in the Korean format; every other value as the file
// system model gives it.
class KoreanDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    static constexpr int kDateColumn = 3;
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && index.column() == kDateColumn) {
            if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel()))
                return QLocale(QLocale::Korean, QLocale::SouthKorea)
                    .toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};
}  // namespace

bool loadQtKoreanTranslation() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    // Owned by the application, so that it lives exactly as long.
    static QTranslator* installed = nullptr;
    if (installed && installed->parent() == app) return true;

    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(app);
    // qt_ko gathers the catalogues of the Qt modules; qtbase_ko alone holds
    // what the widgets need.
    if (!translator->load(QStringLiteral("qt_ko"), folder) && !translator->load(QStringLiteral("qtbase_ko"), folder)) {
        qCWarning(lcTranslation) << "Qt's Korean translation is not installed in" << folder;
        delete translator;
        return false;
    }
    // Translators are asked newest first: the file types are installed
    // first, so that Qt's catalogue is asked before them.
    QCoreApplication::installTranslator(new FileTypeTexts(app));
    if (!QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

void useKoreanFileDialog(QFileDialog& dialog) {
    // Only Qt's own dialog takes the model (the desktop's dialog follows the
    // desktop's locale).
    if (!dialog.proxyModel()) dialog.setProxyModel(new KoreanDates(&dialog));
    // The Korean dates are wider than the column Qt sizes for its own.
    if (auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        files->header()->setSectionResizeMode(KoreanDates::kDateColumn, QHeaderView::ResizeToContents);
    // Wide enough for the name, size, type and date columns side by side.
    dialog.resize(dialog.size().expandedTo(QSize(760, 460)));
}

}  // namespace velt::forms
