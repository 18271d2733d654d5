// The value program as a program: it ends when its last window closes, by
// the window's own "닫기" button as by the title bar's close box.

#include "tests/value/ValueFixture.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace valuetest {
namespace {

class ProgramEndTest : public ValueTest {};

TEST_F(ProgramEndTest, TheCloseButtonEndsTheProgram) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VALUE_CLOSER));
    env.insert(QStringLiteral("VELT_TEST_PRESS_CLOSE"), QStringLiteral("1"));
    // A sanitizer build wants its run-time first among the libraries.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + QStringLiteral(":")) +
                                                   QStringLiteral("verify_asan_link_order=0"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(VALUE_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool ended = program.waitForFinished(30000);
    if (!ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    ASSERT_TRUE(ended) << "the value program still ran without a window after its 닫기 button";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
}  // namespace valuetest
