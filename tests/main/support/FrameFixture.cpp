#include "FrameFixture.h"

#include "main/views/ViewClasses.h"
#include "shared/Velt2MgrInterfaces.h"

namespace orbinal::test {

void FrameFixture::SetUp() {
    EnsureQApplication();
    Velt2Mgr_Register();
    m_script = std::make_unique<velt::forms::testing::Script>();
    m_launches = std::make_unique<LaunchRecorder>();
}

void FrameFixture::TearDown() {
    m_app.reset();
    m_launches.reset();
    m_script.reset();
}

bool FrameFixture::Start() {
    m_app = std::make_unique<COrbinalApp>();
    return m_app->InitInstance(&orbinal::views::ViewClassOfIndex, false);
}

void FrameFixture::Close() {
    if (m_app && m_app->m_pMainWnd) m_app->m_pMainWnd->close();
    m_app.reset();
}

}  // namespace orbinal::test
