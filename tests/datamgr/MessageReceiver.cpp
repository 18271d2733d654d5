// A stand-in for the main program's frame or the agent's window in another
// process: registers the window class given as its argument and writes every
// message it receives as "msg wParam" (wParam read as signed) on stdout, one
// line each, before it answers. WM_CLOSE (16) ends it. Writes "ready" once
// the class is registered.
#include "platform/win/Messages.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string windowClass = argc > 1 ? argv[1] : "VELT2_MAIN_";
    std::string error;
    auto registration = velt::win::registerWindowClass(
        windowClass,
        [](velt::win::UINT msg, velt::win::WPARAM wParam, velt::win::LPARAM) -> velt::win::LRESULT {
            if (msg == 16) {
                QCoreApplication::quit();
                return 0;
            }
            std::printf("%u %lld\n", msg, static_cast<long long>(static_cast<std::intptr_t>(wParam)));
            std::fflush(stdout);
            return 0;
        },
        &error);
    if (!registration) {
        std::printf("error %s\n", error.c_str());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
