// A small program that registers a window class and answers the messages of
// TestWindowMessages.h. Usage: win_test_window <className> [<controlName>]
// It prints "ready" once registered, or "failed <reason>" and exits with 2.
// With a control name it registers that class too, with the same procedure,
// so that a test can still reach this program after another one has taken
// over <className>.

#include "TestWindowMessages.h"
#include "platform/win/Messages.h"

#include <QCoreApplication>

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

using namespace velt::win;
using namespace velt::win::test;

namespace {
void say(const std::string& line) {
    std::cout << line << std::endl;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    QCoreApplication app(argc, argv);
    LPARAM kept = 0;
    std::unique_ptr<WindowClassRegistration> registration;
    std::unique_ptr<WindowClassRegistration> control;
    std::string error;
    const WindowProc procedure = [&](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        switch (msg) {
            case kAdd:
                return static_cast<LRESULT>(wParam) + lParam;
            case kRemember:
                kept = lParam;
                say("remembered " + std::to_string(lParam));
                return 0;
            case kRecall:
                return kept;
            case kBlock: {
                kept = lParam;
                say("blocking");
                std::string line;
                std::getline(std::cin, line);
                return 7;
            }
            case kHang:
                say("hanging");
                for (;;) ::pause();
            case kQuit:
                QCoreApplication::quit();
                return 99;
            case kUnregister:
                registration.reset();
                say("unregistered");
                return 5;
        }
        return -1;
    };
    registration = registerWindowClass(argv[1], procedure, &error);
    if (registration && argc > 2) control = registerWindowClass(argv[2], procedure, &error);
    if (!registration || (argc > 2 && !control)) {
        say("failed " + error);
        return 2;
    }
    say("ready");
    int rc = app.exec();
    registration.reset();
    control.reset();
    return rc;
}
