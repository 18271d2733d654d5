// Another program of the system, as far as the tests need one: finds the main
// frame by its window class and sends it messages given as "msg:wParam:lParam"
// arguments. Prints "found 0|1", then "status result" per message. An
// argument "post*N:msg:wParam:lParam" posts the message N times instead, as
// the agent posts, and prints "posted K" with the number handed over.
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const velt::win::HWND frame = velt::win::FindWindow(velt::kMainWindowClass);
    std::printf("found %d\n", frame ? 1 : 0);
    for (int i = 1; i < argc; ++i) {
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
