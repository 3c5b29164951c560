/*
 * Builds a small set of sample advisor files next to a workspace: two Python scripts held here as
 * raw string literals, and a map file that points at their folder. WS_WriteAdvisorSample drives it
 * all, writing the scripts first and then building and saving the map. A failed step ends the run
 * with false, and files already written stay on disk. The two script getters give the same bytes
 * that are written out.
 */
#include "WSAdvisorSample.h"

#include "Qelpevent.h"
#include "VantroMgr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {

// Selection by two means of the daily closes, walked bar by bar as a scan does;
// the row of a selected stock shows what the script found.
const char kScanScript[] = R"(# Sample scan: selects a stock whose mean close over the last 20 days is above
# its mean close over the last 50 days (a rising short-term trend). Its row shows
# the last close (the price series' column), for how many days in a row the
# 20-day mean has been above the 50-day one (the CTA column) and both means.
import QzRoot, QzScanner, QzChart, QzSeries

DAY = 5
h = QzRoot.CScannerOpen('this')
QzScanner.Prerequisites(h, 'OHLCv')
chart = QzScanner.ChartOpen(h, 'OHLCv')
price = QzChart.DSeriesOpen(chart, 'OHLC')
cta = QzChart.DSeriesOpen(chart, 'CTA')
QzScanner.Rewind(h)
closes = []
days_above = 0
while QzScanner.Step(h, DAY, 1):
    close = QzSeries.GetValue_d(price, 'Close', DAY, 0)
    if close is None:
        continue
    closes.append(close)
    if len(closes) >= 50 and sum(closes[-20:]) / 20 > sum(closes[-50:]) / 50:
        days_above += 1
    else:
        days_above = 0
if closes:
    QzSeries.Setenvar_s(price, 'Summary', '%.2f' % closes[-1])
if len(closes) >= 50:
    mean20 = sum(closes[-20:]) / 20
    mean50 = sum(closes[-50:]) / 50
    QzScanner.Setenvar_s(h, 'Comments', 'mean close of 20 days %.2f, of 50 days %.2f' % (mean20, mean50))
    if mean20 > mean50:
        QzSeries.Setenvar_s(cta, 'Summary', 'up %d days' % days_above)
        QzScanner.ES_Selected(h, 1)
)";

// With 20 to 49 closes only the 20-day mean is printed; the tag needs both means, so at least 50
// closes.
const char kChartScript[] = R"(# Sample chart script: prints the chart's mean close over the last 20 and the
# last 50 days (print() writes to the Debug tab of the Output pane, where a
# failing run's error is shown too), tags the price chart at the replay cursor
# with which of the two is above, and shows the Bollinger bands beside them.
import QzRoot, QzStack, QzChart, QzDraw, QzSeries

DAY = 5
h = QzRoot.StackOpen('this')
chart = QzStack.ChartOpen(h, 'OHLCv')
price = QzChart.DSeriesOpen(chart, 'OHLC')
QzStack.Rewind(h)
closes = []
while QzStack.Step(h, DAY, 1):
    close = QzSeries.GetValue_d(price, 'Close', DAY, 0)
    if close is not None:
        closes.append(close)
means = {}
for n in (20, 50):
    if len(closes) >= n:
        means[n] = sum(closes[-n:]) / n
        print('%s: mean close of the last %d days %.4f' % (QzStack.StockCode(h), n, means[n]))
if len(means) == 2:
    QzDraw.Tag('OHLCv', 'Means', 'Mean20 %s Mean50' % ('above' if means[20] > means[50] else 'below'))
QzChart.Prerequisites(chart, 'BB')
)";

// Records the message as the last error event. Callers return its result as their own, so what
// SetLast gives back has to convert to false.
bool Fail(const QString& message)
{
    return Qelpevent::MakeEvent(Qelpevent::QelpeventError)
        .Module_(QStringLiteral("WS_WriteAdvisorSample"))
        .Message(message)
        .SetLast();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write counts as a failure too. Without the Text flag the line ends go out exactly as
    // they stand in the literals.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return Fail(QStringLiteral("Cannot write [%1]").arg(path));
    return true;
}

} // namespace

QByteArray WS_SampleScanScript()
{
    return QByteArray(kScanScript);
}

QByteArray WS_SampleChartScript()
{
    return QByteArray(kChartScript);
}

bool WS_WriteAdvisorSample(const QString& workspacePath, bool keepExisting)
{
    using namespace WSAdvisorSample;
    const QDir dir = QFileInfo(workspacePath).absoluteDir();
    const QString mapPath = dir.filePath(MapFile);
    // Only the map file is tested, not the scripts. A run that fails on a script returns before
    // the map is created, so a later call with keepExisting still tries again.
    if (keepExisting && QFileInfo::exists(mapPath))
        return true;
    // mkpath also succeeds when the folder already exists, so a rewrite passes through here.
    if (!dir.mkpath(Folder))
        return Fail(QStringLiteral("Cannot make the folder [%1]").arg(dir.filePath(Folder)));
    // WriteFile has already recorded the error, and a failure on the scan script skips the chart
    // script.
    if (!WriteFile(dir.filePath(Folder + u'/' + ScanScript), WS_SampleScanScript()) ||
        !WriteFile(dir.filePath(Folder + u'/' + ChartScript), WS_SampleChartScript()))
        return false;
    std::unique_ptr<VantroMgr> map(VantroMgr::Factory(mapPath, VantroMgr::ModeCreateKind, VantroMgr::KindSingleFile, 0));
    // No event is added here, unlike the failures above that go through Fail.
    if (!map)
        return false;
    DovraField root = map->GetRoot();
    // This name and MapName below are the first parts of ScanScriptPath, SampleAdvisors\Sample
    // scripts\Mean20over50.pys, so they must change together.
    root.r_name().c_name(MapRoot);
    root.r_Attr().DeclareItem(QStringLiteral("$WSAdvisors"));
    // Description is declared on the item that DeclareItem returns, so it sits under Config and
    // not beside it.
    root.r_Attr().DeclareItem(QStringLiteral("Config"), DovraData(0))
        .r_Attr().DeclareItem(QStringLiteral("Description"), DovraData(QStringLiteral("Sample advisor map")));
    // The map's folder is relative: the map file and its scripts travel together.
    DovraField item = root.r_Desc().PushBack(MapName, DovraData(Folder));
    const DovraAttr attrs = item.r_Attr();
    attrs.DeclareItem(QStringLiteral("$EAMap"));
    attrs.DeclareItem(QStringLiteral("$Folder"));
    attrs.DeclareItem(QStringLiteral("Description"), DovraData(QStringLiteral("Sample scan and chart scripts")));
    // The same relative folder as the item's own value above; keep the two equal.
    attrs.DeclareItem(QStringLiteral("MappeDirectory"), DovraData(Folder));
    return map->Save();
}
