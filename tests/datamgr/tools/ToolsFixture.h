#pragma once
// A subject with a child and another top-level subject; the forms of the
// tools family opened on them without a screen (Load), and a stand-in for
// the search agent's window that writes down the job ids it is sent.

#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"
#include "tests/support/DataManagerTest.h"
#include "tests/support/FormPicture.h"

#include "platform/forms/Form.h"

#include <QImage>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace velt::mgr::tools::test {

using velt::testsupport::renderForm;

class ToolsTest : public velt::testsupport::DataManagerTest {
protected:
    void SetUp() override {
        DataManagerTest::SetUp();
        subject = addSubject("주제 '가'", 1);
        child = addSubject("하위", subject);
        other = addSubject("다른 주제", 1);
    }
    void TearDown() override {
        m_agent.reset();
        DataManagerTest::TearDown();
    }

    template <class F>
    std::unique_ptr<F> open(std::int32_t subjectId) {
        auto form = std::make_unique<F>();
        form->lngSubjectId = subjectId;
        form->Load();
        return form;
    }

    // Registers the agent's window class in this process; the job ids of
    // WM_VELT_AGENT_START_JOB land in `jobsSent`.
    void startAgent() {
        std::string error;
        m_agent = velt::win::registerWindowClass(
            velt::kAgentWindowClass,
            [this](velt::win::UINT msg, velt::win::WPARAM wParam, velt::win::LPARAM) -> velt::win::LRESULT {
                if (msg == velt::WM_VELT_AGENT_START_JOB) jobsSent.push_back(static_cast<std::int64_t>(wParam));
                return 0;
            },
            &error);
        ASSERT_TRUE(m_agent) << error;
    }

    std::int32_t subject = 0;
    std::int32_t child = 0;
    std::int32_t other = 0;
    std::vector<std::int64_t> jobsSent;

private:
    std::unique_ptr<velt::win::WindowClassRegistration> m_agent;
};

}  // namespace velt::mgr::tools::test
