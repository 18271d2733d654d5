// One QApplication for the whole test program, made before the first test,
// so that message boxes, forms and windows have their GUI thread. Link the
// object library velt_test_qtapp into a test program to get it. A run with
// VELT_TEST_NO_GUI set gets none: the part of a program that checks what
// works without an application object runs that way (velt_add_test_run).
#include <QApplication>

#include <gtest/gtest.h>

namespace {

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsSet("VELT_TEST_NO_GUI")) return;
        static int argc = 1;
        static char name[] = "velt_test";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
        // Closing a test form must never end the application's loops.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace
