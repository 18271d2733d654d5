// One QApplication for the whole test program, made before the first test.
#include <QApplication>

#include <gtest/gtest.h>

namespace {

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_platform_forms";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
        // Closing a test form must never end the application's loops.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace
