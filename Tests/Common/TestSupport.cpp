#include "TestSupport.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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
        if (t.elapsed() > timeoutMs)
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace VantroTest
