// The chart measures text and paints, which needs an application object; the
// tests run without a display (QT_QPA_PLATFORM=offscreen).
#include <QApplication>

#include <gtest/gtest.h>

namespace {

class ChartAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_platform_chart";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ChartAppEnvironment);

}  // namespace
