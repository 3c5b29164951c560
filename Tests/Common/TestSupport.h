#pragma once
// Small helpers shared by the tests of every library.
#include <QByteArray>
#include <QString>
#include <functional>

namespace VantroTest {

// Path of a file under the calling test directory's data/ folder.
QString DataPath(const char* testDataDir, const QString& name);

// Runs the Qt event loop until pred() holds or timeoutMs passes; returns pred().
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

} // namespace VantroTest
