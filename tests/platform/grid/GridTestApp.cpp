#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

namespace {

// The widget tests need one application object for the whole run. Korean
// heads are drawn in NanumGothic, the font the programs use on Linux.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_platform_grid";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
        QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
    }
    void TearDown() override { delete m_app; }

private:
    QApplication* m_app = nullptr;
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
