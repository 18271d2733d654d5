#include "platform/win/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <mutex>
#include <optional>

namespace velt::win {

namespace {

std::mutex gHookMutex;
LaunchHook gHook;

std::optional<bool> runHook(const LaunchRequest& request) {
    LaunchHook hook;
    {
        std::lock_guard lock(gHookMutex);
        hook = gHook;
    }
    if (!hook) return std::nullopt;
    return hook(request);
}

QString toQ(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The URL to open, or empty when the text names nothing we may open.
std::optional<QUrl> urlToOpen(const std::string& fileOrUrl) {
    const QString text = toQ(fileOrUrl);
    if (text.isEmpty()) return std::nullopt;
    static const QRegularExpression schemePattern(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch match = schemePattern.match(text);
    if (match.hasMatch()) {
        const QString scheme = match.captured(1).toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
            // Tolerant, as a browser's address bar: a blank becomes %20.
            QUrl url(text, QUrl::TolerantMode);
            if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
            return url;
        }
        if (scheme == QLatin1String("file")) {
            QUrl url(text, QUrl::StrictMode);
            if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
            QFileInfo file(url.toLocalFile());
            if (!file.exists()) return std::nullopt;
            return QUrl::fromLocalFile(file.absoluteFilePath());
        }
        return std::nullopt;
    }
    QFileInfo file(text);
    if (!file.exists()) return std::nullopt;
    return QUrl::fromLocalFile(file.absoluteFilePath());
}

}  // namespace

LaunchHook setLaunchHook(LaunchHook hook) {
    std::lock_guard lock(gHookMutex);
    std::swap(gHook, hook);
    return hook;
}

bool startProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder) {
    if (program.empty()) return false;
    LaunchRequest request;
    request.kind = LaunchRequest::Kind::Program;
    request.program = program;
    request.arguments = arguments;
    request.workingFolder = workingFolder;
    if (std::optional<bool> hooked = runHook(request)) return *hooked;

    QStringList args;
    for (const std::string& argument : arguments) args << toQ(argument);
    return QProcess::startDetached(toQ(program), args, toQ(workingFolder));
}

bool openWithDefaultProgram(const std::string& fileOrUrl) {
    std::optional<QUrl> url = urlToOpen(fileOrUrl);
    if (!url) return false;
    LaunchRequest request;
    request.kind = LaunchRequest::Kind::Open;
    request.url = url->toString(QUrl::FullyEncoded).toStdString();
    if (std::optional<bool> hooked = runHook(request)) return *hooked;

    // The desktop services belong to the GUI application; without one there is
    // nothing to ask.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    return QDesktopServices::openUrl(*url);
}

bool openWithDefaultProgram(const std::string& fileOrUrl, std::function<void()> failedLater) {
    std::optional<QUrl> url = urlToOpen(fileOrUrl);
    if (!url) return false;
    LaunchRequest request;
    request.kind = LaunchRequest::Kind::Open;
    request.url = url->toString(QUrl::FullyEncoded).toStdString();
    if (std::optional<bool> hooked = runHook(request)) return *hooked;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;

    // The desktop services start the opener detached and take its start for
    // success; it is started here instead, as they would, and its end is
    // heard. A desktop without xdg-open is left to the desktop services.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return QDesktopServices::openUrl(*url);
    // Not owned by anything: the process object goes when the opener ends. An
    // opener that waits for the browser it started outlives the program.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url->toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(process, &QProcess::finished, process,
                     [process, failedLater](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if ((status != QProcess::NormalExit || exitCode != 0) && failedLater) failedLater();
                     });
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    return true;
}

}  // namespace velt::win
