#pragma once
// A stand-in for the main program's frame: registers the window class
// VELT2_MAIN_ in the test process and writes down every message it gets.

#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace valuetest {

struct ReceivedMessage {
    velt::win::UINT msg;
    velt::win::WPARAM wParam;
    velt::win::LPARAM lParam;
};

class MainReceiver {
public:
    MainReceiver() {
        std::string error;
        m_registration = velt::win::registerWindowClass(
            velt::kMainWindowClass,
            [this](velt::win::UINT msg, velt::win::WPARAM w, velt::win::LPARAM l) -> velt::win::LRESULT {
                received.push_back({msg, w, l});
                if (onMessage) onMessage();
                return answer ? answer(received.back()) : 0;
            },
            &error);
        EXPECT_TRUE(m_registration) << error;
    }
    std::vector<ReceivedMessage> received;
    // Runs inside the handler, while the sender waits.
    std::function<void()> onMessage;
    // The handler's answer (0 without it).
    std::function<velt::win::LRESULT(const ReceivedMessage&)> answer;

private:
    std::unique_ptr<velt::win::WindowClassRegistration> m_registration;
};

}  // namespace valuetest
