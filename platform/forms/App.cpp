/*
 * Keeps one title for the process behind a mutex and, while none has been set, works out a default
 * on each call.
 */
#include "platform/forms/App.h"

#include <QCoreApplication>

#include <cerrno>
#include <mutex>
#include <optional>

namespace velt::forms {

AppObject App;

namespace {
std::mutex g_mutex;
std::optional<std::string> g_title;
}  // namespace

std::string AppObject::Title() const {
    {
        std::lock_guard lock(g_mutex);
        // A title set to the empty string still counts as set and stops the search for a default.
        if (g_title) return *g_title;
    }
    if (QCoreApplication::instance()) {
        const QString name = QCoreApplication::applicationName();
        if (!name.isEmpty()) return name.toStdString();
    }
    return program_invocation_short_name ? program_invocation_short_name : "";
}

void AppObject::setTitle(const std::string& title) {
    std::lock_guard lock(g_mutex);
    g_title = title;
}

}  // namespace velt::forms
