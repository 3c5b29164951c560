/*
 * Helpers for waiting and for child processes: one polling loop serves the event loop between
 * checks, the other only sleeps, and two functions start a copy of the running program and gather
 * its output. StartChildTest comes first on a QProcess, then ReadUntil fills a buffer the caller
 * keeps from call to call.
 */
#include "TestSupport.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace VantroTest {

QString DataPath(const char* testDataDir, const QString& name)
{
    return QDir(QString::fromUtf8(testDataDir)).filePath(name);
}

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        // The condition is asked once more at the deadline, so one that came true during the last
        // pause still counts.
        if (t.elapsed() > timeoutMs)
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return pred();
        QThread::msleep(1);
    }
    return true;
}

bool StartChildTest(QProcess& child, const QString& test, const QList<QPair<QString, QString>>& env)
{
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : env)
        all.insert(name, value);
    child.setProcessEnvironment(all);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
    return child.waitForStarted(10000);
}

bool ReadUntil(QProcess& child, QByteArray& out, const QByteArray& text, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        out += child.readAllStandardOutput();
        // The search comes before the exit check, so text printed by a child that has since ended
        // is still found.
        if (out.contains(text))
            return true;
        if (t.elapsed() > timeoutMs || child.state() != QProcess::Running)
            return false;
        child.waitForReadyRead(100);
    }
}

} // namespace VantroTest
