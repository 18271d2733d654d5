#pragma once
// A stand-in for the main program's frame: registers the window class
// VELT2_MAIN_ in the test process and writes down every message it gets.
// Unless a test answers otherwise it takes every saved evaluation named for
// a value chart (answers 1) and answers 0 to the rest.

#include "platform/win/Messages.h"
#include "shared/RequestFile.h"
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
    // What a request of the value program carries below its file's tag:
    // the analysis index, the place of an evaluation, the subject.
    std::int64_t index() const {
        return msg == velt::WM_VELT_MAIN_VALUE_CHART_EVALUATION ? std::int64_t(velt::valueIn(wParam))
                                                                : std::int64_t(wParam);
    }
    std::int64_t subject() const { return std::int32_t(velt::valueIn(std::uint64_t(lParam))); }
    // The tag of the file the request names.
    std::uint32_t fileTag() const {
        return velt::databaseFileTagIn(msg == velt::WM_VELT_MAIN_VALUE_CHART_EVALUATION ? std::uint64_t(wParam)
                                                                                        : std::uint64_t(lParam));
    }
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
                if (answer) return answer(received.back());
                return msg == velt::WM_VELT_MAIN_VALUE_CHART_EVALUATION ? 1 : 0;
            },
            &error);
        EXPECT_TRUE(m_registration) << error;
    }
    std::vector<ReceivedMessage> received;
    // Runs inside the handler, while the sender waits.
    std::function<void()> onMessage;
    // The handler's answer (without it: 1 to an evaluation named, else 0).
    std::function<velt::win::LRESULT(const ReceivedMessage&)> answer;

private:
    std::unique_ptr<velt::win::WindowClassRegistration> m_registration;
};

}  // namespace valuetest
