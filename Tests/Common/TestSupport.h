#pragma once
// Small helpers shared by the tests of every library.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QProcess;

namespace VantroTest {

// Path of a file under the calling test directory's data/ folder.
QString DataPath(const char* testDataDir, const QString& name);

// Runs the Qt event loop until pred() holds or timeoutMs passes; returns pred().
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 5000);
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
