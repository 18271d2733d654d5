#include "platform/forms/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

namespace velt::forms {

namespace {
Q_LOGGING_CATEGORY(lcTranslation, "velt.forms.translation")
}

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
    if (!QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

}  // namespace velt::forms
