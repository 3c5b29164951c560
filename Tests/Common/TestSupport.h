#pragma once
// Small helpers shared by the tests of every library.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

class QProcess;

// A failed check shows a QString (and a list of them) as its text, not as its bytes.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace VantroTest {

// Path of a file under the calling test directory's data/ folder.
QString DataPath(const char* testDataDir, const QString& name);

// Runs the Qt event loop until pred() holds or timeoutMs passes; returns pred().
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 5000);
// How long the *_SOON checks wait for an effect: long, as it only bounds a failure; a
// loaded machine may take many seconds for what takes milliseconds when idle.
constexpr int kSoonMs = 30000;

// Waits until pred() holds or timeoutMs passes without running the event loop, so
// nothing posted to this thread is delivered meanwhile; returns pred().
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Starts this test program again as another process that runs only `test`
// (a DISABLED_ test: "Suite.DISABLED_Name"), with `env` added to this
// process's environment. True once it runs.
bool StartChildTest(QProcess& child, const QString& test, const QList<QPair<QString, QString>>& env);
// Adds the child's output to `out` until `out` holds `text`, the child has
// ended, or timeoutMs passed; returns whether `out` holds `text`.
bool ReadUntil(QProcess& child, QByteArray& out, const QByteArray& text, int timeoutMs = 60000);

} // namespace VantroTest

// Checks of an effect the program brings about in its own time (a posted message, a
// paint, another thread's work): the event loop runs until the condition holds, at most
// VantroTest::kSoonMs, then the ordinary gtest check runs, so a failure shows the values
// last seen. The arguments are evaluated again on every turn of the loop.
#define EXPECT_SOON_EQ(a, b)                                                                                          \
    do {                                                                                                              \
        VantroTest::PumpUntil([&] { return bool((a) == (b)); }, VantroTest::kSoonMs);                                  \
        EXPECT_EQ(a, b);                                                                                              \
    } while (0)
#define ASSERT_SOON_EQ(a, b)                                                                                          \
    do {                                                                                                              \
        VantroTest::PumpUntil([&] { return bool((a) == (b)); }, VantroTest::kSoonMs);                                  \
        ASSERT_EQ(a, b);                                                                                              \
    } while (0)
#define EXPECT_SOON_TRUE(c)                                                                                           \
    do {                                                                                                              \
        VantroTest::PumpUntil([&] { return bool(c); }, VantroTest::kSoonMs);                                          \
        EXPECT_TRUE(c);                                                                                               \
    } while (0)
#define ASSERT_SOON_TRUE(c)                                                                                           \
    do {                                                                                                              \
        VantroTest::PumpUntil([&] { return bool(c); }, VantroTest::kSoonMs);                                          \
        ASSERT_TRUE(c);                                                                                               \
    } while (0)
#define EXPECT_SOON_FALSE(c) EXPECT_SOON_TRUE(!(c))
#define ASSERT_SOON_FALSE(c) ASSERT_SOON_TRUE(!(c))
