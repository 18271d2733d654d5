// Another program of the system, as far as the tests need one: finds the main
// frame by its window class and sends it messages given as "msg:wParam:lParam"
// arguments. Prints "found 0|1", then "status result" per message. An
// argument "post*N:msg:wParam:lParam" posts the message N times instead, as
// the agent posts, and prints "posted K" with the number handed over. A
// first argument "class=NAME" looks for that window class instead (the
// search agent's, say) and sends it the messages that follow.
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    int first = 1;
    std::string windowClass = velt::kMainWindowClass;
    if (argc > 1 && std::strncmp(argv[1], "class=", 6) == 0) {
        windowClass = argv[1] + 6;
        first = 2;
    }
    const velt::win::HWND frame = velt::win::FindWindow(windowClass);
    std::printf("found %d\n", frame ? 1 : 0);
    for (int i = first; i < argc; ++i) {
        unsigned msg = 0;
        long long w = 0, l = 0;
        int count = 0;
        if (std::sscanf(argv[i], "post*%d:%u:%lld:%lld", &count, &msg, &w, &l) == 4) {
            int posted = 0;
            for (int n = 0; n < count; ++n)
                if (velt::win::PostMessage(frame, msg, velt::win::WPARAM(w), velt::win::LPARAM(l))) ++posted;
            std::printf("posted %d\n", posted);
            continue;
        }
        if (std::sscanf(argv[i], "%u:%lld:%lld", &msg, &w, &l) != 3) return 2;
        const velt::win::SendResult r = velt::win::SendMessageTimeout(frame, msg, velt::win::WPARAM(w),
                                                                      velt::win::LPARAM(l), std::chrono::seconds(60));
        std::printf("%d %lld\n", int(r.status), static_cast<long long>(r.result));
    }
    std::fflush(stdout);
    return 0;
}
