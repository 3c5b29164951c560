// The price chart window on a real product store and workspace: first update
// on fixture nodes, the stack commands, adding charts, state kept in the node,
// links, drops and the first paint. Indicator kinds are test-registered pane
// charts; the price chart is the real price chart window the view registers.
#include "CVantroOHLCvView.h"
#include "PumpSettled.h"
#include "ScriptRunEnd.h"
#include "ChartFactory.h"
#include "ChartScriptRuns.h"
#include "ChartViewReport.h"
#include "ChartPaneCtrl.h"

#include "../ZQStore/ZQStoreTestSupport.h"

#include "DSeries/GraphDSeriesOHLCv.h"
#include "Controls/ChartCtrl.h"
#include "Controls/ChartOHLCCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLegend.h"
#include "ObjectModel/GraphOHLCvsDSet.h"
#include "ObjectModel/VantroplotCodes.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiDate.h"
#include "DovrauiMessage.h"
#include "DovrauiPump.h"
#include "DovrauiPrompt.h"
#include "DovrauiWeb.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "Vantrohub.h"
#include "WSScriptMaps.h"
#include "WSWorkspace.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <memory>

using namespace ZQTest;

namespace {

// Collects the page requests the link buttons post.
// Page requests the opener posts, recorded while the object lives: it is the
// thread-message target, with the request's message number set.
class PageRequests : public QObject
{
public:
    QStringList urls;
    PageRequests()
    {
        Vantro_SetThreadMessageTarget(this);
        g_uiWM_PostHtmlURL = WM_APP + 271;
    }
    ~PageRequests() override
    {
        g_uiWM_PostHtmlURL = m_previousMessage;
        Vantro_SetThreadMessageTarget(m_previousTarget);
    }
    bool event(QEvent* e) override
    {
        if (e->type() != VantroMessageEvent::Type())
            return QObject::event(e);
        auto* m = static_cast<VantroMessageEvent*>(e);
        if (m->message() == g_uiWM_PostHtmlURL)
            if (std::unique_ptr<QString> url = Vantro_TakeHtmlURL(m->wParam()))
                urls << *url;
        return true;
    }

private:
    QObject* m_previousTarget = Vantro_ThreadMessageTarget();
    UINT m_previousMessage = g_uiWM_PostHtmlURL;
};

// Records the broadcasts it is registered for.
class Broadcasts : public QObject
{
public:
    QList<QPair<WPARAM, LPARAM>> received;
    bool event(QEvent* e) override
    {
        if (e->type() != VantroMessageEvent::Type())
            return QObject::event(e);
        auto* m = static_cast<VantroMessageEvent*>(e);
        received.push_back({m->wParam(), m->lParam()});
        return true;
    }
};

// An advisor map "M" (its file in `dir`) whose map "Charts" maps `dir`; null when
// the file cannot be made.
std::unique_ptr<VantroMgr> AdvisorMap(const QString& dir)
{
    std::unique_ptr<VantroMgr> map(VantroMgr::Factory(dir + QStringLiteral("/M.Vdeskpye"), VantroMgr::ModeCreate));
    if (!map)
        return map;
    map->GetRoot().r_name().c_name(QStringLiteral("M"));
    map->GetRoot().r_Attr().DeclareItem(QStringLiteral("$WSAdvisors"));
    map->GetRoot().DeclareItem(QStringLiteral("Charts"), DovraData(dir)).r_Attr().DeclareItem(QStringLiteral("$EAMap"));
    return map;
}

// The program's maps as one mapped folder (scripts known by their file only),
// installed for the scope.
class MappedFolder : public WSAdvisorMaps
{
public:
    explicit MappedFolder(const QString& dir) : m_dir(dir), m_previous(WS_SetAdvisorMaps(this)) {}
    ~MappedFolder() override { WS_SetAdvisorMaps(m_previous); }
    std::optional<WSMappedScript> FindScript(const QString&, QString& why) const override
    {
        why.clear();
        return std::nullopt;
    }
    QStringList MappedDirs() const override { return {m_dir}; }

private:
    QString m_dir;
    WSAdvisorMaps* m_previous;
};

class PriceView : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The factory as the view finds it in a program whose indicator windows are not
        // registered: the view registers its own kinds, the test the Volume chart.
        for (const ChartKindInfo& k : ChartFactory_Kinds())
            ChartFactory_Unregister(QString::fromLatin1(k.keyword));
        // Weekdays from 2019-01-01 to 2020-12-31.
        COleDateTime d(2019, 1, 1, 0, 0, 0);
        for (int i = 0; i < 731; ++i, d = COleTime_AddDays(d, 1))
            if (d.GetDayOfWeek() != 1 && d.GetDayOfWeek() != 7)
                AddBar(m_set, d.GetYear(), d.GetMonth(), d.GetDay(), 100.0 + (i % 20));
        m_set.r_Attr().DeclareItem(QStringLiteral("StockName")).r_data() = QStringLiteral("Alpha Beta Co");
        ASSERT_TRUE(m_wsDir.isValid());
        m_ws.reset(VantroMgr::Factory(m_wsDir.filePath(QStringLiteral("w.Vdeskws")), VantroMgr::ModeCreate));
        ASSERT_TRUE(m_ws);
        m_chart = m_ws->GetRoot().DeclareItem(QStringLiteral("ABC chart"));
        m_chart.r_Attr().DeclareItem(QStringLiteral("$Charts"));
        m_chart.r_Attr().DeclareItem(QStringLiteral("DataSetPath")).r_data() = QStringLiteral("Prices\\Land1\\XYZ\\ABC");
        ChartKindHooks volume;
        volume.construct = [](const QString& name) -> ChartCtrl* { return new ChartPaneCtrl(name, QStringLiteral("Volume")); };
        volume.series = [](const QString& tag, int, int) -> GraphDSeries* { return new GraphDSeriesOHLCv(tag, DrawStyleOHLCv_e(2)); };
        ChartFactory_Register(QStringLiteral("Volume"), volume);
    }
    void TearDown() override
    {
        m_view.reset();
        EXPECT_TRUE(ChartScriptTest::WaitForNoScriptRun());
        ChartFactory_Unregister(QStringLiteral("Volume"));
    }
    CVantroOHLCvView* Open()
    {
        m_view.reset();
        QWidget* w = ChartViews_OpenPriceView(m_ws.get(), DocOpenPath(WPARAM(m_ws.get()), LPARAM(m_chart.GetQelpos())));
        m_view.reset(static_cast<CVantroOHLCvView*>(w));
        if (m_view) {
            m_view->resize(1000, 700);
            m_view->grab();   // the first complete paint
        }
        return m_view.get();
    }
    QStringList ChildNames() const
    {
        QStringList names;
        for (int i = 0; i < m_chart.GetCount(); ++i)
            names << m_chart.Child(i).GetName();
        return names;
    }
    ChartCtrl* ChartNamed(const QString& name) const
    {
        for (ChartCtrl* c = m_view->Stack().GetHeadChartCtrl(); c; c = c->GetNextChart())
            if (c->GetUniqueTag() == name)
                return c;
        return nullptr;
    }
    // A stack request as a chart posts it: with the chart's opaque id.
    void Ask(const QString& item, ChartCtrl* chart) { AskWith(item, chart ? WPARAM(chart->GetHandle()) : 0); }
    void AskWith(const QString& item, WPARAM id)
    {
        DovraField field(QStringLiteral("ChartCtrl"));
        field.DeclareItem(item);
        m_view->On_ChartCtrl(&field, id, 0);
    }

    QTemporaryDir m_wsDir;
    std::unique_ptr<VantroMgr> m_ws;
    DovraField m_chart;
    std::unique_ptr<CVantroOHLCvView> m_view;
};

} // namespace

TEST_F(PriceView, FirstUpdateKeepsOnePriceChildAndLeavesUnknownChildren)
{
    m_chart.r_Desc().PushBack(QStringLiteral("OHLCv"));
    m_chart.r_Desc().PushBack(QStringLiteral("OHLC"));
    m_chart.r_Desc().PushBack(QStringLiteral("RSI-01"), DovraData(QStringLiteral("RSI")));
    m_chart.r_Desc().PushBack(QStringLiteral("ohlcv"));
    m_chart.r_Desc().PushBack(QStringLiteral("Volume-01"), DovraData(QStringLiteral("Volume")));
    m_chart.r_Desc().PushBack(QStringLiteral("ShadeList"));
    DovraField legacy = m_chart.r_Attr().DeclareItem(QStringLiteral("COHLCvChartView"));
    legacy.r_Attr().DeclareItem(QStringLiteral("PeriodUnits"), DovraData(int(7)));
    QelpeventCapture capture;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(capture.Count(), 0u);
    // The duplicates and the shade list went; RSI (no chart registered) stays as it was.
    EXPECT_EQ(ChildNames(), (QStringList{"OHLCv", "RSI-01", "Volume-01"}));
    EXPECT_EQ(m_chart.SelectItem(QStringLiteral("RSI-01")).r_data().c_wstr(), QStringLiteral("RSI"));
    // The suffixed Volume child was reopened under its own name.
    ASSERT_NE(ChartNamed(QStringLiteral("Volume-01")), nullptr);
    EXPECT_NE(m_view->PriceChart(), nullptr);
    EXPECT_EQ(m_view->Stack().GetShownCharts().size(), 2u);
    // Legend 20001, charts 20002 and 20003.
    EXPECT_EQ(m_view->Legend()->GetCtrlID(), 20001u);
    EXPECT_EQ(m_view->NextControlId(), 20004u);
    // Legacy state moved and the unit 7 read as Week.
    EXPECT_TRUE(m_chart.r_Attr().Exists(QStringLiteral("CVantroOHLCvView")));
    EXPECT_EQ(m_view->Model().PeriodUnits(), 4);
    EXPECT_EQ(m_chart.r_data().c_wstr(), QStringLiteral("Prices\\Land1\\XYZ\\ABC"));
    EXPECT_EQ(m_view->Legend()->Code(), QStringLiteral("ABC"));
    EXPECT_EQ(m_view->Legend()->StockName(), QStringLiteral("Alpha Beta Co"));
    EXPECT_EQ(m_view->windowTitle(), QStringLiteral("ABC chart"));
    // The price chart carries the advisor result series, hidden.
    GraphDSeries* cta = m_view->PriceChart()->GetGraphForm()->SelectDSeries(QStringLiteral("CTA"));
    ASSERT_NE(cta, nullptr);
    EXPECT_EQ(cta->IsObjectEoD(), 0);
}

TEST_F(PriceView, AMissingStoreLeavesTheWindowOpenAndEmptyWithOneReport)
{
    m_chart.r_Attr().SelectItem(QStringLiteral("DataSetPath")).r_data() = QStringLiteral("Gone\\Land1\\XYZ\\ABC");
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    QelpeventCapture capture;
    ASSERT_NE(Open(), nullptr);
    ASSERT_GE(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetMessage(), QStringLiteral("Requested Datastore or service[Gone] not loaded"));
    EXPECT_EQ(m_view->Stack().GetOHLCvsDSet(), nullptr);
    EXPECT_TRUE(m_view->Legend()->Code().isEmpty());
    EXPECT_EQ(m_view->Stack().GetShownCharts().size(), 1u);
}

TEST_F(PriceView, APathNamingAMarketIsAMissingDataSetSaidOnceAndNoWindowOpens)
{
    m_chart.r_Attr().SelectItem(QStringLiteral("DataSetPath")).r_data() = QStringLiteral("Prices\\Land1\\XYZ");
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    QelpeventCapture capture;
    EXPECT_EQ(Open(), nullptr);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetMessage(),
              QStringLiteral("Prices\\Land1\\XYZ\nDataset [Prices\\Land1\\XYZ] does not exist in Datastore[Prices]"));
}

TEST_F(PriceView, AutomaticZoomShowsTheBarsThatFitAndPaintsCandles)
{
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(m_view->Model().ZAuto());
    EXPECT_EQ(m_view->Model().PeriodUnits(), 5);
    const QList<QRect> rects = m_view->ChartRects();
    ASSERT_EQ(rects.size(), 1);
    EXPECT_GT(m_view->PlotWidth(), 0);
    // Bars of 5 + 1 pixels across the plot, five trading days a week: the window
    // spans (plot width / 6) / 5 whole weeks of calendar days, ending on the last day (a
    // window moved back to end after the last bar keeps that length to the second).
    const int weeks = (m_view->PlotWidth() / 6) / 5;
    EXPECT_NEAR(m_view->Model().ZPmax() - m_view->Model().ZPmin(), weeks * 7 + 86399.0 / 86400.0, 2.0 / 86400.0);
    // Something is drawn inside the chart below the legend.
    const QImage image = m_view->viewport()->grab().toImage();
    const QRgb background = image.pixel(rects[0].center().x(), rects[0].top() + 2);
    int drawn = 0;
    for (int x = rects[0].left(); x < rects[0].right(); x += 2)
        for (int y = rects[0].top(); y < rects[0].bottom(); y += 2)
            drawn += image.pixel(x, y) != background;
    EXPECT_GT(drawn, 100);
    bool codeDrawn = false;
    for (const GraphLegend::DrawnText& t : m_view->Legend()->LastDrawnTexts())
        codeDrawn |= t.text.contains(QStringLiteral("ABC"));
    EXPECT_TRUE(codeDrawn);
}

TEST_F(PriceView, ThePriceChartIsAChildWindowWhoseCandlesAreSpacedByBarSizeAndGap)
{
    // A year of candles on a random walk (fixed seed), each with short wicks
    // above and below its body: the report finds a candle by its wick.
    DovraField candles = m_store->NewOHLCvs(m_market);
    ASSERT_TRUE(m_store->Rename(candles, QStringLiteral("CDL"), nullptr));
    COleDateTime d(2020, 1, 1, 0, 0, 0);
    quint32 seed = 12345;
    double close = 100.0;
    for (int i = 0; i < 366; ++i, d = COleTime_AddDays(d, 1)) {
        if (d.GetDayOfWeek() == 1 || d.GetDayOfWeek() == 7)
            continue;
        seed = seed * 1103515245u + 12345u;
        StoredBar bar;
        bar.nDate = d.GetYear() * 10000 + d.GetMonth() * 100 + d.GetDay();
        bar.dOpen = close;
        close *= 1.0 + 0.04 * (double((seed >> 16) & 0x7fff) / 32767.0 - 0.5);
        bar.dClose = close;
        bar.dHigh = std::max(bar.dOpen, bar.dClose) + 0.3;
        bar.dLow = std::min(bar.dOpen, bar.dClose) - 0.3;
        bar.dVolume = 1000;
        candles.DeclareItem(QString::asprintf("Y%04d", d.GetYear()))
            .DeclareItem(QString::asprintf("M%02d", d.GetMonth()))
            .DeclareItem(QString::asprintf("D%02d", d.GetDay()))
            .r_data() = DovraData(StoredBar_Encode(bar), DovraType_Bars);
    }
    m_chart.r_Attr().SelectItem(QStringLiteral("DataSetPath")).r_data() = QStringLiteral("Prices\\Land1\\XYZ\\CDL");
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    ASSERT_NE(Open(), nullptr);
    auto* price = dynamic_cast<ChartOHLCCtrl*>(m_view->PriceChart());
    ASSERT_NE(price, nullptr);
    ASSERT_NE(price->GetChartWindow(), nullptr);
    EXPECT_EQ(price->GetChartWindow()->parentWidget(), m_view->viewport());
    // The window fills the client below the legend.
    const QRect r = m_view->ChartRect(price);
    EXPECT_EQ(r.top(), m_view->Legend()->height());
    EXPECT_EQ(r.width(), m_view->viewport()->width());
    EXPECT_EQ(r.bottom(), m_view->viewport()->height() - 1);
    // Read off the window's own paint: the default bar size 5 and gap 1 put
    // neighbouring candles 6 pixels apart (a pixel either way for rounding, as
    // the whole-program check allows), all inside the plot.
    m_view->grab();
    const QImage shot = m_view->viewport()->grab().toImage();
    const QString report = ChartViews_Report(m_view->ReportFacts(), shot);
    QHash<QString, QString> v;
    for (const QString& line : report.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        v.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    EXPECT_EQ(v.value(QStringLiteral("code")), QStringLiteral("CDL"));
    EXPECT_GE(v.value(QStringLiteral("candles")).toInt(), 20) << qPrintable(report);
    EXPECT_NEAR(v.value(QStringLiteral("spacing")).toInt(), 6, 1) << qPrintable(report);
    const QStringList plot = v.value(QStringLiteral("plot")).split(QLatin1Char(','));
    ASSERT_EQ(plot.size(), 4);
    EXPECT_GE(v.value(QStringLiteral("firstink")).toInt(), plot[0].toInt());
    EXPECT_LE(v.value(QStringLiteral("lastink")).toInt(), plot[2].toInt());
    EXPECT_GT(v.value(QStringLiteral("leftink")).toInt(), 0);
}

TEST_F(PriceView, UnitZoomBarsAndStackTypeAreKeptInTheNodeAcrossReopen)
{
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(m_view->OnCommand(32825));       // weekly
    EXPECT_TRUE(m_view->OnCommand(32833));       // one year
    EXPECT_TRUE(m_view->OnBarSize(QStringLiteral("0x9")));
    EXPECT_FALSE(m_view->OnBarSize(QStringLiteral("100")));
    EXPECT_TRUE(m_view->OnBarGap(QStringLiteral("0")));
    // The edits show the stored values in decimal.
    EXPECT_EQ(m_view->CommandText(ChartCmd::BarSize), QStringLiteral("9"));
    EXPECT_EQ(m_view->CommandText(ChartCmd::BarGap), QStringLiteral("0"));
    EXPECT_TRUE(m_view->OnCommand(33002));       // fixed height
    m_view->grab();
    const double zpMin = m_view->Model().ZPmin();
    m_view.reset();

    ASSERT_NE(Open(), nullptr);
    ChartViewModel& m = m_view->Model();
    EXPECT_EQ(m.PeriodUnits(), 4);
    EXPECT_EQ(m.ZTypeID(), 32833u);
    EXPECT_FALSE(m.ZAuto());
    EXPECT_EQ(m.ZPeriod(), 365.0);
    EXPECT_EQ(m.ZPmin(), zpMin);
    EXPECT_EQ(m.BarSize(), 9u);
    EXPECT_EQ(m.BarGap(), 0u);
    EXPECT_EQ(m.StackType(), 33002u);
    bool enabled = false, checked = false;
    EXPECT_TRUE(m_view->OnUpdateCommand(32825, enabled, checked));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(m_view->OnUpdateCommand(32833, enabled, checked));
    EXPECT_TRUE(checked);
}

// The keys a focused scroll bar answers move the window, pressed where the user's focus
// is after a click: in the chart window.
TEST_F(PriceView, HomeEndAndPageKeysMoveTheWindowAsTheScrollBarDoes)
{
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    ASSERT_NE(Open(), nullptr);
    ChartViewModel& m = m_view->Model();
    EXPECT_TRUE(m_view->OnCommand(32831));   // a window much shorter than the data
    m_view->grab();
    QWidget* chart = m_view->PriceChart()->GetChartWindow();
    ASSERT_NE(chart, nullptr);
    auto press = [&](int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &e);
        m_view->grab();
        return e.isAccepted();
    };
    const double first = m.FirstDate(5), last = m.LastDate(5);
    ASSERT_LT(m.ZPeriod(), last - first);
    ASSERT_TRUE(press(Qt::Key_Home));
    EXPECT_EQ(m.ZPmin(), first);
    ASSERT_TRUE(press(Qt::Key_PageDown));
    const double paged = m.ZPmin();
    EXPECT_GT(paged, first);
    ASSERT_TRUE(press(Qt::Key_End));
    EXPECT_GT(m.ZPmin(), paged);
    EXPECT_GE(m.ZPmax(), last);   // the last bar in the window
    ASSERT_TRUE(press(Qt::Key_PageUp));
    EXPECT_LT(m.ZPmin(), m.ZPmax() - m.ZPeriod() + 1.0);
    EXPECT_LT(m.ZPmax(), last);
    // A line to the left steps one weekday back.
    const double before = m.ZPmin();
    ASSERT_TRUE(press(Qt::Key_Left));
    EXPECT_LT(m.ZPmin(), before);
    EXPECT_GE(m.ZPmin(), before - 3.0);
}

TEST_F(PriceView, CorruptStoredValuesNeitherHangNorCrash)
{
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    DovraField state = m_chart.r_Attr().DeclareItem(QStringLiteral("CVantroOHLCvView"));
    state.DeclareItem(QStringLiteral("BarSize"), DovraData(0u));
    state.DeclareItem(QStringLiteral("BarGap"), DovraData(0u));
    state.DeclareItem(QStringLiteral("DaysinWeek"), DovraData(0u));
    DovraField day = state.r_Attr().DeclareItem(QStringLiteral("VantroChartView")).r_Attr()
                         .DeclareItem(QStringLiteral("PeriodUnits"), DovraData(int(5))).r_Attr().DeclareItem(QStringLiteral("Day"));
    day.DeclareItem(QStringLiteral("ZPmin"), DovraData(1e300));
    day.DeclareItem(QStringLiteral("ZPeriod"), DovraData(-40.0));
    day.DeclareItem(QStringLiteral("ZAuto"), DovraData(int(0)));
    day.DeclareItem(QStringLiteral("ZTypeID"), DovraData(32831u));
    ASSERT_NE(Open(), nullptr);
    const ChartViewModel& m = m_view->Model();
    EXPECT_EQ(m.BarSize(), 1u);
    EXPECT_EQ(m.DaysinWeek(), 1u);
    // The window lies in the data: 2019-01-01 (43466) .. 2020-12-31 (44196).
    EXPECT_GE(m.ZPmin(), 43466);
    EXPECT_LE(m.ZPmin(), 44196);
    EXPECT_EQ(m.ZPmax(), m.ZPmin() + 90);
}

TEST_F(PriceView, HideDropAndShuffleActOnTheStackAndTheNode)
{
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    m_chart.DeclareItem(QStringLiteral("Volume"));
    ASSERT_NE(Open(), nullptr);
    ChartCtrl* volume = ChartNamed(QStringLiteral("Volume"));
    ASSERT_NE(volume, nullptr);

    Ask(QStringLiteral("ShuffleUp"), volume);
    EXPECT_EQ(m_view->Stack().GetHeadChartCtrl(), volume);
    EXPECT_EQ(ChildNames(), (QStringList{"Volume", "OHLCv"}));

    Ask(QStringLiteral("Hide"), volume);
    EXPECT_EQ(m_view->Stack().GetShownCharts().size(), 1u);
    // The add command shows the hidden chart again instead of building one.
    m_view->OnCommand(32956);
    EXPECT_EQ(m_view->Stack().GetShownCharts().size(), 2u);
    EXPECT_EQ(ChildNames(), (QStringList{"Volume", "OHLCv"}));

    VantroScriptedPrompt prompt;
    VantroPrompt* previous = Vantro_SetPrompt(&prompt);
    prompt.AnswerMessage(IDCANCEL);
    Ask(QStringLiteral("Drop"), volume);
    EXPECT_EQ(ChartNamed(QStringLiteral("Volume")), volume);
    prompt.AnswerMessage(IDYES);
    Ask(QStringLiteral("Drop"), volume);
    Vantro_SetPrompt(previous);
    EXPECT_EQ(ChartNamed(QStringLiteral("Volume")), nullptr);
    EXPECT_EQ(ChildNames(), QStringList{"OHLCv"});
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));

    // An id that is no chart of the stack is ignored.
    AskWith(QStringLiteral("Hide"), 0x1234);
    EXPECT_EQ(m_view->Stack().GetShownCharts().size(), 1u);
}

TEST_F(PriceView, AddingAChartTakesFreeNamesUpToThree)
{
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    m_chart.DeclareItem(QStringLiteral("Volume"));
    ASSERT_NE(Open(), nullptr);
    // The Volume chart in the stack is shown: each add builds a new one.
    ChartCtrl* first = ChartNamed(QStringLiteral("Volume"));
    first->SetKey(0);   // so the shown one is not found as the hidden twin
    m_view->OnChartAdd(32956);
    m_view->OnChartAdd(32956);
    EXPECT_EQ(ChildNames(), (QStringList{"OHLCv", "Volume", "Volume-01", "Volume-02"}));
    QelpeventCapture capture;
    m_view->OnChartAdd(32956);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetMessage(), QStringLiteral("Attempt to exceed 3 Volume items in chart stack"));
    EXPECT_EQ(capture.Events()[0].GetAdvice(), QStringList{QStringLiteral("Sequence abandoned")});
    bool enabled = true, checked = false;
    m_view->OnUpdateCommand(32953, enabled, checked);   // RSI: nobody registered it
    EXPECT_FALSE(enabled);
    m_view->OnUpdateCommand(32956, enabled, checked);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(checked);
}

TEST_F(PriceView, CreateChartRequestBuildsAnAdvisorLockedChart)
{
    m_chart.DeclareItem(QStringLiteral("Volume"));
    ASSERT_NE(Open(), nullptr);
    DovraField field(QStringLiteral("ChartCtrl"));
    field.DeclareItem(QStringLiteral("CreateChartCtrl"), DovraData(QStringLiteral("ohlc")));
    m_view->On_ChartCtrl(&field, 0, 0);
    ChartCtrl* price = ChartNamed(QStringLiteral("OHLCv"));
    ASSERT_NE(price, nullptr);
    EXPECT_TRUE(price->IsLocked(EALock_Created));
}

TEST_F(PriceView, StackItemsHaveARangeOfTheirOwn)
{
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    m_chart.DeclareItem(QStringLiteral("Volume"));
    ASSERT_NE(Open(), nullptr);
    bool enabled = false, checked = false;
    // The menu button keeps its id; the items start after it.
    ASSERT_TRUE(m_view->OnUpdateCommand(ChartCmd::StackItems, enabled, checked));
    EXPECT_TRUE(enabled);
    m_view->OnUpdateCommand(ChartCmd::StackItemFirst + 1, enabled, checked);
    EXPECT_TRUE(enabled && checked);
    m_view->OnCommand(ChartCmd::StackItemFirst + 1);
    EXPECT_EQ(m_view->Stack().GetShownCharts().size(), 1u);
    m_view->OnUpdateCommand(ChartCmd::StackItemFirst + 1, enabled, checked);
    EXPECT_FALSE(checked);
    m_view->OnUpdateCommand(ChartCmd::StackItemFirst + 2, enabled, checked);
    EXPECT_FALSE(enabled);
}

TEST_F(PriceView, LinkButtonsPostWebAddressesOnlyWithTheCodeEncoded)
{
    PageRequests requests;
    m_set.r_Attr().DeclareItem(QStringLiteral("StockBlog1URL")).r_data() = QStringLiteral("https://news.example.com/q?s=<stockcode>");
    m_set.r_Attr().DeclareItem(QStringLiteral("StockHPageURL")).r_data() = QStringLiteral("file:///etc/passwd");
    m_set.r_Attr().DeclareItem(QStringLiteral("StockWikiURL")).r_data() = QStringLiteral("https://wiki.example.org/<stockcode>");
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    QelpeventCapture capture;
    ASSERT_NE(Open(), nullptr);
    m_view->OnCommand(ChartCmd::UrlBlog1);
    m_view->OnCommand(ChartCmd::UrlHome);    // refused by the opener: not a web address
    m_view->OnCommand(ChartCmd::UrlWiki);    // this link takes no code
    QCoreApplication::sendPostedEvents(&requests);
    // The opener posts the address in its encoded form.
    EXPECT_EQ(requests.urls, (QStringList{"https://news.example.com/q?s=ABC", "https://wiki.example.org/%3Cstockcode%3E"}));
    EXPECT_EQ(capture.Count(), 1u);
    bool enabled = true, checked = false;
    m_view->OnUpdateCommand(ChartCmd::UrlBlog2, enabled, checked);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(m_view->CommandText(ChartCmd::UrlBlog2), QStringLiteral("Webref #2"));
    EXPECT_EQ(m_view->CommandText(ChartCmd::UrlBlog1), QStringLiteral("news.example.com"));

    // A code that is no plain word cannot change the address around it.
    ASSERT_TRUE(m_store->Rename(m_set, QStringLiteral("A B&x=1"), nullptr));
    m_chart.r_Attr().SelectItem(QStringLiteral("DataSetPath")).r_data() = QStringLiteral("Prices\\Land1\\XYZ\\A B&x=1");
    ASSERT_NE(Open(), nullptr);
    requests.urls.clear();
    m_view->OnCommand(ChartCmd::UrlBlog1);
    QCoreApplication::sendPostedEvents(&requests);
    EXPECT_EQ(requests.urls, QStringList{"https://news.example.com/q?s=A%20B%26x%3D1"});
}

TEST_F(PriceView, ALinkButtonWhoseAddressIsRefusedIsOffSaysWhyAndReportsItsAddress)
{
    PageRequests requests;
    struct Link {
        const char* name;
        int id;
        const char* key;
        const char* address;
        const char* opens;   // the page asked for; null: refused
        const char* shown;   // the address as the refusal names it
        const char* text;    // the button's text
    };
    const Link links[] = {
        {"wiki_scheme_without_colon", ChartCmd::UrlWiki, "StockWikiURL", "http//example.com", nullptr,
         "http//example.com", "Wikipedia"},
        {"home_password", ChartCmd::UrlHome, "StockHPageURL", "http://ann:secret@example.com/", nullptr,
         "http://ann:***@example.com/", "Home Page"},
        {"blog1_code_in_bare_host", ChartCmd::UrlBlog1, "StockBlog1URL", "news.example.com/q?s=<stockcode>",
         "http://news.example.com/q?s=ABC", nullptr, "news.example.com"},
        {"blog2_code_after_mangled_scheme", ChartCmd::UrlBlog2, "StockBlog2URL", "https//x.example/<stockcode>", nullptr,
         "https//x.example/ABC", "Webref #2"},
    };
    for (const Link& l : links)
        m_set.r_Attr().DeclareItem(QString::fromLatin1(l.key)).r_data() = QString::fromLatin1(l.address);
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    ASSERT_NE(Open(), nullptr);
    for (const Link& l : links) {
        SCOPED_TRACE(l.name);
        bool enabled = !l.opens, checked = false;
        ASSERT_TRUE(m_view->OnUpdateCommand(l.id, enabled, checked));
        EXPECT_EQ(enabled, l.opens != nullptr);
        EXPECT_EQ(m_view->CommandText(l.id), QString::fromLatin1(l.text));
        QString tip;
        ASSERT_TRUE(m_view->CommandTip(l.id, tip));
        QelpeventCapture capture;
        requests.urls.clear();
        m_view->OnCommand(l.id);   // the command road, the button drawn off or not
        QCoreApplication::sendPostedEvents(&requests);
        if (l.opens) {
            EXPECT_EQ(tip, QStringLiteral("news.example.com/q?s=ABC")) << "the tip is the address, its code put in";
            EXPECT_EQ(requests.urls, QStringList{QString::fromLatin1(l.opens)});
            EXPECT_EQ(capture.Count(), 0u);
        } else {
            const QString shown = QString::fromLatin1(l.shown);
            EXPECT_TRUE(tip.startsWith(QStringLiteral("Web address refused: "))) << tip.toStdString();
            EXPECT_TRUE(tip.endsWith(u'\n' + shown)) << tip.toStdString();
            EXPECT_EQ(requests.urls, QStringList());
            ASSERT_EQ(capture.Count(), 1u);
            const QString text = capture.Events().front().Text();
            EXPECT_TRUE(text.contains(shown)) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("secret"))) << text.toStdString();
        }
    }
}

TEST_F(PriceView, ADataSetPathIsTakenOnlyByATemplateChart)
{
    DovraField other = m_store->NewOHLCvs(m_market);
    ASSERT_TRUE(m_store->Rename(other, QStringLiteral("XYZ2"), nullptr));
    AddBar(other, 2020, 6, 1, 5.0);
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    ASSERT_NE(Open(), nullptr);
    EXPECT_FALSE(m_view->DropDataSetPath(QStringLiteral("Prices\\Land1\\XYZ\\XYZ2")));
    EXPECT_EQ(m_view->Legend()->Code(), QStringLiteral("ABC"));

    m_chart.r_Attr().DeclareItem(QStringLiteral("$Template"));
    EXPECT_TRUE(m_view->DropDataSetPath(QStringLiteral("Prices\\Land1\\XYZ\\XYZ2")));
    EXPECT_EQ(m_chart.r_Attr().SelectItem(QStringLiteral("DataSetPath")).r_data().c_wstr(),
              QStringLiteral("Prices\\Land1\\XYZ\\XYZ2"));
    EXPECT_EQ(m_view->Legend()->Code(), QStringLiteral("XYZ2"));
    ASSERT_NE(m_view->Stack().GetOHLCvsDSet(), nullptr);
    int days = 0;
    for (const OHLCvsDSet& b : m_view->Stack().GetOHLCvsDSet()->GetOHLCvsDataset())
        days += b.unit == u'D';
    EXPECT_EQ(days, 1);
    QMimeData mime;
    mime.setText(QStringLiteral("x"));
    QelpeventCapture capture;
    EXPECT_FALSE(m_view->DropDataSetPath(QStringLiteral("two\nlines")));
    EXPECT_EQ(capture.Count(), 1u);
}

TEST_F(PriceView, DeletingTheNodeClosesTheWindow)
{
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    ASSERT_NE(Open(), nullptr);
    m_view->show();
    ASSERT_TRUE(m_view->isVisible());
    m_ws->TriggerDELETE(m_chart);
    QCoreApplication::sendPostedEvents(m_view.get());
    EXPECT_FALSE(m_view->isVisible());
}

TEST_F(PriceView, ModeCommandsSwitchTheChartsAndEscapeEndsThem)
{
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    ASSERT_NE(Open(), nullptr);
    ChartCtrl* price = m_view->PriceChart();
    ASSERT_NE(price, nullptr);
    EXPECT_FALSE(m_view->OnEscape());   // nothing on: the key goes on
    m_view->OnCommand(ChartCmd::Inspect);
    m_view->OnCommand(ChartCmd::ToolLimits);
    VantroTest::PumpSettled();
    bool enabled = false, checked = false;
    ASSERT_TRUE(m_view->OnUpdateCommand(ChartCmd::Inspect, enabled, checked));
    EXPECT_TRUE(enabled && checked);
    EXPECT_TRUE(m_view->ModeOn(ChartCmd::ToolLimits));
    EXPECT_FALSE(m_view->ModeOn(ChartCmd::Replay));
    // The charts took the view's sink as the sink of both modes.
    EXPECT_NE(price->GetInspectSink(), 0u);
    EXPECT_NE(price->GetDToolSink(), 0u);

    // Pressed in the chart window: the chart leaves the key to the view.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(price->GetChartWindow(), &escape);
    EXPECT_TRUE(escape.isAccepted());
    VantroTest::PumpSettled();
    EXPECT_FALSE(m_view->ModeOn(ChartCmd::Inspect));
    EXPECT_FALSE(m_view->ModeOn(ChartCmd::ToolLimits));
    EXPECT_EQ(price->GetInspectSink(), 0u);
    EXPECT_EQ(price->GetDToolSink(), 0u);
    EXPECT_FALSE(m_view->OnEscape());
}

TEST_F(PriceView, ChartNoticesSetTheModesAndUnknownChartIdsAreIgnored)
{
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    ASSERT_NE(Open(), nullptr);
    ChartCtrl* price = m_view->PriceChart();
    ASSERT_NE(price, nullptr);
    struct Row {
        const char* name;
        WPARAM subType;
        LPARAM param;
        int mode;
        bool on;
    } rows[] = {
        {"advisor limits on", 3, 77, ChartCmd::EAdvisorLimits, true},
        {"advisor limits off", 3, 0, ChartCmd::EAdvisorLimits, false},
        {"curve adjustment on", 4, 77, ChartCmd::CurveLimits, true},
        {"tool edit on", 6, 77, ChartCmd::ToolLimits, true},
        {"tool edit off", 6, 0, ChartCmd::ToolLimits, false},
        {"inspection ignored", 1, 77, ChartCmd::Inspect, false},
        {"unknown chart id", 7, 0x7777, ChartCmd::ToolLimits, false},
    };
    for (const Row& r : rows) {
        m_view->On_CtrlChart(nullptr, r.subType, r.param);
        EXPECT_EQ(m_view->ModeOn(r.mode), r.on) << r.name;
    }
    // A chart that adopts its selected tool: the view turns edit mode on and the
    // chart joins it on the view's sink.
    m_view->On_CtrlChart(nullptr, 7, LPARAM(price->GetHandle()));
    EXPECT_TRUE(m_view->ModeOn(ChartCmd::ToolLimits));
    VantroTest::PumpSettled();
    EXPECT_NE(price->GetDToolSink(), 0u);
}

TEST_F(PriceView, ToolAndCurveButtonsStayPendingUntilPressedAgain)
{
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    ASSERT_NE(Open(), nullptr);
    bool enabled = false, checked = false;
    m_view->OnCommand(33201);   // Line
    EXPECT_EQ(m_view->PendingTool(), 1u);
    ASSERT_TRUE(m_view->OnUpdateCommand(33201, enabled, checked));
    EXPECT_TRUE(checked);
    m_view->OnCommand(33203);   // Flag replaces it
    EXPECT_EQ(m_view->PendingTool(), 4096u);
    m_view->OnUpdateCommand(33201, enabled, checked);
    EXPECT_FALSE(checked);
    m_view->OnCommand(33203);
    EXPECT_EQ(m_view->PendingTool(), 0u);
    m_view->OnCommand(33259);   // LPPL bubble
    EXPECT_EQ(m_view->PendingCurve(), 16u);
    EXPECT_EQ(m_view->PendingTool(), 0u);
    // A chart that ends a placement clears the pending kind; Escape ends one too.
    m_view->On_DCurveItem(nullptr, 0, 0);
    EXPECT_EQ(m_view->PendingCurve(), 0u);
    m_view->On_DToolItem(nullptr, 1, 64);
    EXPECT_EQ(m_view->PendingTool(), 64u);
    EXPECT_TRUE(m_view->OnEscape());
    VantroTest::PumpSettled();
    EXPECT_EQ(m_view->PendingTool(), 0u);
}

TEST_F(PriceView, StackItemMenuListsTheChartsByTagInStackOrder)
{
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    m_chart.DeclareItem(QStringLiteral("Volume"));
    ASSERT_NE(Open(), nullptr);
    const QList<QPair<int, QString>> items = m_view->StackItemMenu();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], qMakePair(ChartCmd::StackItemFirst, QStringLiteral("OHLCv")));
    EXPECT_EQ(items[1], qMakePair(ChartCmd::StackItemFirst + 1, QStringLiteral("Volume")));
}

// The frame's menu buttons and edits reach the view through its command menus and
// edits: "Add 2 Stack" lists the 34 add keywords by name, "EoD Stack Items" the
// stack, and the bar edits take what the handlers take.
TEST_F(PriceView, RibbonMenusAndEditsOfTheView)
{
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    m_chart.DeclareItem(QStringLiteral("Volume"));
    ASSERT_NE(Open(), nullptr);
    const QList<QPair<int, QString>> adds = m_view->CommandMenu(ChartCmd::AddChart);
    ASSERT_EQ(adds.size(), 34);
    EXPECT_EQ(adds.front(), qMakePair(32942, QStringLiteral("ADX")));
    EXPECT_EQ(adds[1], qMakePair(32940, QStringLiteral("Aroon")));
    EXPECT_TRUE(adds.contains(qMakePair(32953, QStringLiteral("RSI"))));
    EXPECT_TRUE(adds.contains(qMakePair(32973, QStringLiteral("PPO"))));
    EXPECT_EQ(adds.back(), qMakePair(32958, QStringLiteral("WmR")));
    for (int i = 1; i < adds.size(); ++i)
        EXPECT_LT(QString::compare(adds[i - 1].second, adds[i].second, Qt::CaseInsensitive), 0) << i;
    EXPECT_EQ(m_view->CommandMenu(ChartCmd::StackItems), m_view->StackItemMenu());
    EXPECT_TRUE(m_view->CommandMenu(ChartCmd::BarSize).isEmpty());

    bool enabled = false, checked = true;
    EXPECT_TRUE(m_view->OnUpdateCommand(ChartCmd::BarGap, enabled, checked));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(m_view->OnCommandEdit(ChartCmd::BarSize, QStringLiteral("12")));
    EXPECT_FALSE(m_view->OnCommandEdit(ChartCmd::BarGap, QStringLiteral("100")));
    EXPECT_FALSE(m_view->OnCommandEdit(ChartCmd::AddChart, QStringLiteral("1")));
    EXPECT_EQ(m_view->CommandText(ChartCmd::BarSize), QStringLiteral("12"));
    EXPECT_EQ(m_view->Model().BarSize(), 12u);
}

TEST_F(PriceView, ThePropertiesCommandShowsTheViewsListOnce)
{
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    ASSERT_NE(Open(), nullptr);
    CQelpropertiesWnd pane;
    CQelpropertiesWnd* previous = CQelpropertiesWnd::GetDefaultWnd();
    CQelpropertiesWnd::SetDefaultWnd(&pane);
    EXPECT_TRUE(m_view->OnCommand(ChartCmd::Properties));
    EXPECT_TRUE(pane.IsPropList(m_view->PropertiesGuid()));
    EXPECT_EQ(pane.GetComboTag(), QStringLiteral("OHLCvs Category"));
    for (const char* title : {"OHLCvs Chart Stack", "Days in Week", "Stack Type", "Fixed Size",
                              "Active Expert Advisor Scripts", "Local Script", "Global Script"})
        EXPECT_NE(pane.FindRow(QString::fromLatin1(title)), nullptr) << title;
    // An edit of the list reaches the view's stored values.
    DovraField edit(QStringLiteral("DaysinWeek"), DovraData(7u));
    EXPECT_EQ(m_view->On_VantroProperties(&edit, 0, 0), 1);
    EXPECT_EQ(m_view->Model().DaysinWeek(), 7u);
    CQelpropertiesWnd::SetDefaultWnd(previous);
}

TEST_F(PriceView, ActivationMarksTheChartNodeInTheExplorer)
{
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    ASSERT_NE(Open(), nullptr);
    Broadcasts explorer;
    CWnd_BCastRegister(&explorer, WM_APP_BOLDACTIVEITEM);
    m_view->OnActivateView(false);
    m_view->OnActivateView(true);
    EXPECT_EQ(CVantroOHLCvView::ActiveView(), m_view.get());
    ASSERT_EQ(explorer.received.size(), 1);
    EXPECT_EQ(explorer.received[0].first, WPARAM(m_ws.get()));
    EXPECT_EQ(Qelpos(explorer.received[0].second), m_chart.GetQelpos());
    // Staying active broadcasts nothing more.
    m_view->OnActivateView(true);
    EXPECT_EQ(explorer.received.size(), 1);
    CWnd_BCastCancel(&explorer);
}

TEST_F(PriceView, TheHeadingShowsTheLastBarOfTheWindow)
{
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    ASSERT_NE(Open(), nullptr);
    VantroTest::PumpSettled();
    // The last bar inside the window: the last weekday before its end (the window ends
    // where the slot after its last bar begins). A chart opens on its latest bars, so it
    // is the data's last; before the last bar was kept inside the plot the window ended
    // a bar short of it.
    double last = std::ceil(m_view->Model().ZPmax()) - 1.0;
    while (COleDateTime(last).GetDayOfWeek() == 1 || COleDateTime(last).GetDayOfWeek() == 7)
        last -= 1.0;
    ASSERT_EQ(last, COleDateTime(2020, 12, 31, 0, 0, 0).m_dt);
    EXPECT_EQ(m_view->Legend()->GetBarValues().date, last);
    // Its close by the fixture's pattern: 100 + (days since 2019-01-01) % 20.
    const int day = int(last - COleDateTime(2019, 1, 1, 0, 0, 0).m_dt);
    EXPECT_EQ(m_view->Legend()->GetBarValues().close, 100.0 + day % 20);
    bool dated = false;
    m_view->Legend()->grab();
    for (const GraphLegend::DrawnText& t : m_view->Legend()->LastDrawnTexts())
        dated |= t.text == DATE_Format(last, QStringLiteral("%d-%b-%Y"));
    EXPECT_TRUE(dated);
}

TEST_F(PriceView, AMapsRunMessagesRunAScriptOfAnAttachedMapOnly)
{
    ASSERT_TRUE(Open());
    QTemporaryDir scripts;
    const QString marker = scripts.filePath(QStringLiteral("ran.txt"));
    WriteFile(scripts.filePath(QStringLiteral("a.pya")), "open(r'" + marker.toUtf8() + "', 'a').write('x')\n");
    const std::unique_ptr<VantroMgr> map = AdvisorMap(scripts.path());
    ASSERT_TRUE(map);
    const DovraField charts = map->GetRoot().SelectItem(QStringLiteral("Charts"));
    const DovraField script = charts.DeclareItem(QStringLiteral("a.pya"), DovraData(scripts.filePath(QStringLiteral("a.pya"))));
    script.r_Attr().DeclareItem(QStringLiteral("$Script"));
    WSAdvisorMapFiles maps([this] { return m_ws.get(); });
    WSAdvisorMaps* previous = WS_SetAdvisorMaps(&maps);
    // Put back on every way out, a failed check's too: no later test may find this
    // store attached or these maps installed once they are gone.
    const auto restore = qScopeGuard([&] {
        WS_RemoveDStore(map.get());
        WS_SetAdvisorMaps(previous);
    });
    auto idle = [&](int runs) {
        QDeadlineTimer deadline(20000);
        bool enabled = false, checked = false;
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            m_view->OnUpdateCommand(ChartScriptCmd::RunLocal, enabled, checked);
            if (ReadFile(marker).size() >= runs && enabled)
                return true;
        }
        return false;
    };
    const WPARAM mgr = WPARAM(reinterpret_cast<quintptr>(map.get()));
    // A store that is not attached names nothing.
    EXPECT_EQ(Vantro_SendMessage(m_view.get(), WM_APP_EALOCALSCRIPT, mgr, LPARAM(script.GetQelpos())), 0);
    WS_InsertDStore(map.get());
    EXPECT_EQ(Vantro_SendMessage(m_view.get(), WM_APP_EALOCALSCRIPT, mgr, LPARAM(script.GetQelpos())), 1);
    ASSERT_TRUE(idle(1));
    EXPECT_EQ(QString(m_chart.r_Attr().SelectItem(QStringLiteral("EA1")).r_data().c_wstr()), scripts.filePath(QStringLiteral("a.pya")));
    EXPECT_EQ(Vantro_SendMessage(m_view.get(), WM_APP_EAGLOBALSCRIPT, mgr, LPARAM(script.GetQelpos())), 1);
    ASSERT_TRUE(idle(2));
    // Where Run GLOBAL and the views' activation read it.
    EXPECT_EQ(WS_ConfigText(m_ws.get(), QStringLiteral("EAdvisorGlobal")), scripts.filePath(QStringLiteral("a.pya")));
    // A position that is no item of the map runs nothing.
    EXPECT_EQ(Vantro_SendMessage(m_view.get(), WM_APP_EALOCALSCRIPT, mgr, LPARAM(0x7ffffff0)), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ReadFile(marker).size(), 2);
}

// The same messages naming a file the mapped-script rule refuses (outside every
// mapped directory, or a scan script inside one): not taken, the refusal names the
// path and points to the pane, and the loaded script, the chart's saved script and the
// workspace's global one stay as they were.
TEST_F(PriceView, AMapsRunMessageNamingARefusedFileChangesNothing)
{
    QTemporaryDir scripts, elsewhere;
    const QString marker = elsewhere.filePath(QStringLiteral("ran.txt"));
    const QByteArray text = "open(r'" + marker.toUtf8() + "', 'a').write('x')\n";
    const QString mapped = scripts.filePath(QStringLiteral("a.pya"));
    const QString outside = elsewhere.filePath(QStringLiteral("b.pya"));
    const QString scan = scripts.filePath(QStringLiteral("c.pys"));
    for (const QString& f : {mapped, outside, scan})
        WriteFile(f, text);
    m_chart.r_Attr().DeclareItem(QStringLiteral("EA1")).r_data() = mapped;
    const std::unique_ptr<VantroMgr> map = AdvisorMap(scripts.path());
    ASSERT_TRUE(map);
    const DovraField charts = map->GetRoot().SelectItem(QStringLiteral("Charts"));
    WSAdvisorMapFiles maps([this] { return m_ws.get(); });
    WSAdvisorMaps* previous = WS_SetAdvisorMaps(&maps);
    WS_InsertDStore(map.get());
    // Put back on every way out, a failed check's too (see above).
    const auto restore = qScopeGuard([&] {
        m_view.reset();
        WS_RemoveDStore(map.get());
        WS_SetAdvisorMaps(previous);
    });
    ASSERT_TRUE(Open());
    // The user's run of the stored script: loaded, ran once.
    m_view->OnCommand(ChartScriptCmd::RunLocal);
    QDeadlineTimer deadline(20000);
    while (ReadFile(marker).size() < 1 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(ReadFile(marker).size(), 1);
    ASSERT_TRUE(m_view->Scripts().IsLoaded());

    struct Refused {
        const char* name;
        QString file;
        UINT message;
    };
    const Refused cases[] = {
        {"LocalOutsideTheMaps", outside, WM_APP_EALOCALSCRIPT},
        {"GlobalOutsideTheMaps", outside, WM_APP_EAGLOBALSCRIPT},
        {"ScanScriptInsideAMap", scan, WM_APP_EALOCALSCRIPT},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        const DovraField item = charts.DeclareItem(QFileInfo(c.file).fileName() + QLatin1String(c.name), DovraData(c.file));
        QelpeventCapture capture;
        EXPECT_EQ(Vantro_SendMessage(m_view.get(), c.message, WPARAM(reinterpret_cast<quintptr>(map.get())), LPARAM(item.GetQelpos())), 0);
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_TRUE(capture.Events()[0].GetMessage().contains(c.file)) << capture.Events()[0].GetMessage().toStdString();
        EXPECT_TRUE(capture.Events()[0].GetAdvice().contains(WS_ScriptRefusalAdvice()));
        EXPECT_TRUE(m_view->Scripts().IsLoaded());
        EXPECT_EQ(m_view->Scripts().Current(), mapped);
        EXPECT_EQ(QString(m_chart.r_Attr().SelectItem(QStringLiteral("EA1")).r_data().c_wstr()), mapped);
        EXPECT_TRUE(WS_ConfigText(m_ws.get(), QStringLiteral("EAdvisorGlobal")).isEmpty());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ReadFile(marker).size(), 1);
}

// Activation reads the stored script paths again (another view may have changed them,
// or the workspace's global script): shown, never run; a loaded script stays loaded.
TEST_F(PriceView, ActivationReReadsTheStoredScriptPathsAndRunsNothing)
{
    QTemporaryDir scripts;
    const QString marker = scripts.filePath(QStringLiteral("ran.txt"));
    auto script = [&](const char* name) {
        const QString path = scripts.filePath(QString::fromLatin1(name));
        WriteFile(path, "open(r'" + marker.toUtf8() + "', 'a').write('x')\n");
        return path;
    };
    const QString first = script("first.pya"), second = script("second.pya"), global = script("global.pyw");
    const MappedFolder maps(scripts.path());
    m_chart.r_Attr().DeclareItem(QStringLiteral("EA1")).r_data() = first;
    ASSERT_TRUE(Open());
    EXPECT_EQ(m_view->Scripts().Local(), first);
    EXPECT_TRUE(m_view->Scripts().Global().isEmpty());
    auto activate = [&] {
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(m_view.get(), &in);
        QCoreApplication::processEvents();
    };
    m_chart.r_Attr().SelectItem(QStringLiteral("EA1")).r_data() = second;
    WS_Config(m_ws.get()).DeclareItem(QStringLiteral("EAdvisorGlobal"), DovraData(global), 1);
    activate();
    EXPECT_EQ(m_view->Scripts().Local(), second);
    EXPECT_EQ(m_view->Scripts().Global(), global);
    activate();   // again, with nothing changed
    EXPECT_EQ(m_view->Scripts().Local(), second);
    EXPECT_FALSE(m_view->Scripts().IsLoaded());
    EXPECT_FALSE(QFileInfo::exists(marker));

    // After the user's run the loaded script is the local one, whatever the node says.
    m_view->OnCommand(ChartScriptCmd::RunLocal);
    QDeadlineTimer deadline(20000);
    while (ReadFile(marker).size() < 1 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(ReadFile(marker).size(), 1);
    m_chart.r_Attr().SelectItem(QStringLiteral("EA1")).r_data() = first;
    activate();
    EXPECT_EQ(m_view->Scripts().Local(), second);
    EXPECT_EQ(m_view->Scripts().Current(), second);
    QCoreApplication::processEvents();
    EXPECT_EQ(ReadFile(marker).size(), 1);
    m_view.reset();
}

// A series recalculation re-runs the loaded script after the paint that carried it
// out, only after a run the user started in the view and never for the run's own
// recalculations (the script below asks for an overlay, whose first calculation
// notices the view); nothing after Cancel.
TEST_F(PriceView, ASeriesRecalculationReRunsOnlyAScriptTheUserStarted)
{
    QTemporaryDir scripts;
    const QString marker = scripts.filePath(QStringLiteral("ran.txt"));
    const QString file = scripts.filePath(QStringLiteral("bands.pya"));

    const MappedFolder maps(scripts.path());
    m_chart.r_Attr().DeclareItem(QStringLiteral("EA1")).r_data() = file;
    m_chart.DeclareItem(QStringLiteral("OHLCv"));
    ASSERT_TRUE(Open());
    m_view->resize(300, 200);   // painted many times below: kept small
    ASSERT_NE(m_view->PriceChart(), nullptr);
    WriteFile(file, "import QzRoot, QzStack, QzChart\n"
                    "open(r'" + marker.toUtf8() + "', 'a').write('x')\n"
                    "h = QzRoot.StackOpen('this')\n"
                    "QzChart.Prerequisites(QzStack.ChartOpen(h, '" + m_view->PriceChart()->GetUniqueTag().toUtf8() + "'), 'BB')\n");
    const unsigned sink = m_view->ChartObject().LookupTargetSink(QStringLiteral("ChartCtrl_Sink"));
    ASSERT_NE(sink, 0u);
    // A series' notice, as a recalculated series posts it; then the views' paints and
    // whatever they post, until no run is going for a while.
    auto recalculated = [&] { PostVantroSink(sink, SNK_DSeriesRecalc, nullptr, 1, 0); };
    auto ran = [&] { return int(ReadFile(marker).size()); };
    // Serves events and paints until `runs` runs are counted and none has gone on for
    // a while; with no run expected, for a second and a half (notices come late).
    auto settle = [&](int runs) {
        const bool waitRun = runs > ran();
        QDeadlineTimer deadline(waitRun ? 20000 : 1500);
        QElapsedTimer quiet;
        quiet.start();
        int seen = ran(), idle = 0;
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            m_view->grab();   // the view and its chart windows painted
            ++idle;
            if (m_view->Scripts().IsRunning() || ran() != seen) {
                quiet.restart();
                idle = 0;
            }
            seen = ran();
            // Some turns of paints and events after the run (a loaded machine paints slowly).
            if (waitRun && seen >= runs && quiet.elapsed() > 300 && idle >= 5)
                break;
        }
    };

    recalculated();
    settle(0);
    EXPECT_EQ(ran(), 0);

    m_view->OnCommand(ChartScriptCmd::RunLocal);
    settle(1);
    ASSERT_EQ(ran(), 1);
    // The overlay the run asked for is there, and its own calculation ran nothing more.
    ASSERT_NE(m_view->PriceChart()->GetGraphForm(), nullptr);
    EXPECT_NE(m_view->PriceChart()->GetGraphForm()->SelectDSeries(QStringLiteral("BB")), nullptr);
    settle(1);
    EXPECT_EQ(ran(), 1);

    recalculated();
    settle(2);
    EXPECT_EQ(ran(), 2);
    // Several notices before one paint: one run.
    QelpeventCapture reports;
    recalculated();
    recalculated();
    settle(3);
    settle(3);
    EXPECT_EQ(ran(), 3);
    for (const Qelpevent& e : reports.Events())
        ADD_FAILURE() << e.GetModule().toStdString() << ": " << e.GetMessage().toStdString();

    m_view->OnCommand(ChartScriptCmd::CancelRun);
    recalculated();
    settle(3);
    EXPECT_EQ(ran(), 3);
    m_view.reset();
}

// The report's box lines: each box's share of pixels unlike the plot's background,
// measured on the image (worked out by hand: a 10×4 box over a filled 10×2 band is
// half inked), a box reaching past the image measured on the part inside it (half of
// that part inked, a quarter of the whole box).
TEST(ChartReportBoxes, EachBoxGivesItsShareOfInkedPixels)
{
    QImage image(100, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 20; y < 30; ++y)
        for (int x = 10; x < 40; ++x)
            image.setPixel(x, y, qRgb(200, 255, 200));
    for (int y = 50; y < 54; ++y)
        for (int x = 95; x < 100; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    ChartReportFacts facts;
    facts.valid = true;
    facts.kind = ChartReportFacts::Kind::Price;
    facts.chart = image.rect();
    facts.plot = QRect(0, 0, 100, 60);
    facts.boxes = {{QStringLiteral("full"), QRect(12, 22, 10, 4)},
                   {QStringLiteral("half"), QRect(20, 28, 10, 4)},
                   {QStringLiteral("empty"), QRect(60, 40, 10, 4)},
                   {QStringLiteral("past the edge"), QRect(90, 50, 20, 4)}};
    QStringList boxes;
    for (const QString& line : ChartViews_Report(facts, image).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("box=")))
            boxes << line;
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("box=full,12,22,21,25,100"), QStringLiteral("box=half,20,28,29,31,50"),
                                  QStringLiteral("box=empty,60,40,69,43,0"),
                                  QStringLiteral("box=past the edge,90,50,109,53,50")}));
}
