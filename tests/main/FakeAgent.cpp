// A stand-in for the search agent: registers the agent's window class,
// prints "ready", then "message wParam lParam" for the first request it
// receives and ends. Ends by itself after 60 seconds without a request.
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string error;
    auto registration = velt::win::registerWindowClass(
        velt::kAgentWindowClass, [](velt::win::UINT msg, velt::win::WPARAM w, velt::win::LPARAM l) {
            std::printf("%u %lld %lld\n", unsigned(msg), static_cast<long long>(w), static_cast<long long>(l));
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return velt::win::LRESULT(0);
        }, &error);
    if (!registration) {
        std::printf("failed %s\n", error.c_str());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QTimer::singleShot(60000, qApp, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
