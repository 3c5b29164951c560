#include "TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace RunnerTest {

// The runner prints what the script left on the stack: five daily bars stepped once each.
TEST(ScriptRunner, PrintsWhatTheScriptLeftOnTheStack)
{
    QProcess runner;
    runner.start(QStringLiteral(VANTROSCRIPT_RUNNER),
                 {QStringLiteral("--scan"), QStringLiteral("--code"), QStringLiteral("ABC"),
                  VantroTest::DataPath(VANTRO_TEST_DATA, QStringLiteral("bars.csv")),
                  VantroTest::DataPath(VANTRO_TEST_DATA, QStringLiteral("scan.py"))});
    ASSERT_TRUE(runner.waitForFinished(60000));
    EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().constData();
    EXPECT_EQ(QString::fromUtf8(runner.readAllStandardOutput()),
              QStringLiteral("result ok\nint bars = 5\ndouble half = 2.5\nselected 1\ncomments ABC scanned\n"));
}

TEST(ScriptRunner, RefusesABadBarFile)
{
    QProcess runner;
    runner.start(QStringLiteral(VANTROSCRIPT_RUNNER),
                 {VantroTest::DataPath(VANTRO_TEST_DATA, QStringLiteral("scan.py")),
                  VantroTest::DataPath(VANTRO_TEST_DATA, QStringLiteral("scan.py"))});
    ASSERT_TRUE(runner.waitForFinished(60000));
    EXPECT_EQ(runner.exitCode(), 2);
    EXPECT_TRUE(runner.readAllStandardError().contains("expected date,open,high,low,close,volume"));
}

}   // namespace RunnerTest
