#pragma once
// The sample advisor map beside the sample workspace: a map file
// "SampleAdvisors.Vdeskpye" whose one map, "Sample scripts", maps the folder
// "SampleScripts" next to it (a path relative to the map file, resolved when the
// map is read), holding a scan script and a chart script of ours. The sample
// workspace lists the map and has a scan node "Sample scan" over one sample
// market with that scan script.
//
// Threads: any one thread; no state. "No value": false with a last error event.
#include <QByteArray>
#include <QString>

namespace WSAdvisorSample {
inline const QString MapFile = QStringLiteral("SampleAdvisors.Vdeskpye");
inline const QString MapRoot = QStringLiteral("SampleAdvisors");
inline const QString MapName = QStringLiteral("Sample scripts");
inline const QString Folder = QStringLiteral("SampleScripts");
inline const QString ScanScript = QStringLiteral("Mean20over50.pys");
inline const QString ChartScript = QStringLiteral("Means20and50.pya");
inline const QString ScanNode = QStringLiteral("Sample scan");
// The market the sample scan walks (a store path, root name first).
inline const QString ScanFolder = QStringLiteral("SampleStore\\Avalon\\Kestrel Exchange");
// The scan script's path in the map, as the scan node stores it.
inline QString ScanScriptPath() { return MapRoot + u'\\' + MapName + u'\\' + ScanScript; }
} // namespace WSAdvisorSample

// The scripts' texts.
QByteArray WS_SampleScanScript();
QByteArray WS_SampleChartScript();

// Writes the map file and its scripts folder beside the workspace file. With
// keepExisting a map already there is kept as it is (and its scripts too).
bool WS_WriteAdvisorSample(const QString& workspacePath, bool keepExisting);
