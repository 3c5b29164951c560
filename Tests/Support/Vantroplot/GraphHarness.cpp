/*
 * Runs a chart stack off screen and paints it into an image, and makes the bars and panes such a
 * stack needs. Painting lays the stack out first, because the panes share one pair of side margins
 * that depends on what the axes of all of them need. Charts enter either directly through AddChart
 * or by a sink message that the factory answers; both paths bind the chart to the data tree and
 * put it in the stack.
 */
#include "Vantroplot/GraphHarness.h"

#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphAxisLog10.h"
#include "ObjectModel/GraphAxisPeriod.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLegend.h"

#include "DovrauiDC.h"
#include "DovrauiPump.h"
#include "StoreExtract.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

const Qelp_SNKMAP* GraphHarness::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(GraphObject::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_ChartCtrl, &GraphHarness::On_ChartCtrl),
    });
    return &map;
}

GraphHarness::GraphHarness(int width, int height)
    : m_width(width), m_height(height), m_tree(QStringLiteral("Chart"))
{
    SetObjectType(QStringLiteral("View"));
    CreateGridProps(nullptr, m_tree);
    m_chartList = m_tree.DeclareItem(QStringLiteral("ChartCtrl"));
    m_stack = new GraphCStack(*this);
    m_stack->r_Category() = 1;
    m_sink = CreateTargetSink(QStringLiteral("ChartCtrl_Sink"));
    RegisterWithTargetSink(m_sink, SNK_ChartCtrl);
    RegisterTarget(m_stack, QELP_REGID);
}

GraphHarness::~GraphHarness()
{
    // The charts are child windows of the host. Were the host to go first, Qt would delete those
    // children and the stack would then delete them a second time.
    delete m_legend;
    delete m_stack;
    m_host.reset();
}

QWidget* GraphHarness::HostWindow()
{
    // Made late, so that a harness without charts can live without the QApplication a QWidget
    // needs.
    if (!m_host)
        m_host = std::make_unique<QWidget>();
    return m_host.get();
}

int GraphHarness::On_ChartCtrl(DovraField* field, WPARAM, LPARAM)
{
    if (!field)
        return 0;
    // One message may carry several requests, handled in order with names compared without case. A
    // name that is neither request is passed over, and so is a creation while no factory is set.
    for (int i = 0; i < field->GetCount(); ++i) {
        DovraField child = field->Child(i);
        if (child.GetName().compare(QStringLiteral("RecalcLayout"), Qt::CaseInsensitive) == 0) {
            m_stack->ReorderChartCtrl();
            continue;
        }
        if (child.GetName().compare(QStringLiteral("CreateChartCtrl"), Qt::CaseInsensitive) != 0 || !m_factory)
            continue;
        if (ChartCtrl* chart = m_factory(child.r_data().c_wstr())) {
            AddChart(chart);
            chart->SetEALocks(EALock_Created, 0);
        }
    }
    return 1;
}

void GraphHarness::Resize(int width, int height)
{
    m_width = width;
    m_height = height;
}

void GraphHarness::LatchBars(GraphOHLCvsDSet* bars)
{
    // The release comes after latching, so the bars are still alive while the stack takes them up;
    // null is passed on and merely not released.
    m_stack->LatchOHLCvsDSet(bars);
    if (bars)
        bars->Release();
}

GraphLegend* GraphHarness::SetLegend(GraphLegend* legend)
{
    delete m_legend;
    m_legend = legend;
    if (!legend)
        return nullptr;
    RegisterTarget(legend, QELP_REGID);
    legend->CreateGridProps(this, m_tree);
    legend->Create(0, RECT{0, 0, m_width, 40}, nullptr, 1);
    legend->RecalcLayout(0);
    return legend;
}

ChartCtrl* GraphHarness::AddChart(ChartCtrl* chart)
{
    if (!chart)
        return nullptr;
    if (!chart->r_GridProps()) {
        DovraField item = m_chartList.DeclareItem(chart->GetUniqueTag());
        RegisterTarget(chart, QELP_REGID);
        chart->CreateGridProps(this, item);
    }
    // The harness has no zoom bar: every paint shows all the bars of the unit.
    chart->SetAutoZoom(true);
    m_stack->AddTailChartCtrl(chart);
    return chart;
}

QPair<int, int> GraphHarness::Layout()
{
    // Two passes: the first measures how deep a side margin the panes need, the second imposes the
    // largest on all of them.
    const std::vector<ChartCtrl*>& shown = m_stack->GetShownCharts();
    const int n = int(shown.size());
    int top = 0;
    if (m_legend) {
        m_legend->RecalcLayout(0);
        // Capped at the image height, so the space left for the charts does not go below zero.
        top = std::min(m_legend->ReferenceHeight(), m_height);
        m_legend->setGeometry(0, 0, m_width, top);
        m_legend->SetSize(RECT{0, 0, m_width, top});
    }
    if (n == 0)
        return {0, 0};
    const int h = (m_height - top) / n;
    int left = 0, right = 0;
    for (int i = 0; i < n; ++i) {
        GraphForm* form = shown[size_t(i)]->GetGraphForm();
        if (!form)
            continue;
        // Integer division leaves a remainder, which goes to the last chart. With 720 pixels, a
        // legend of 40 and three charts, h is 226: the tops are 40, 266 and 492, and the last
        // chart runs to 720, 228 high.
        form->SetClientRect(RECT{0, top + i * h, m_width, i == n - 1 ? m_height : top + (i + 1) * h});
        shown[size_t(i)]->PrepareLayout();
        // What the side axes need themselves, whatever the last synchronisation imposed.
        if (GraphAxis* axis = form->SelectAxis(GraphSide_Left))
            left = std::max(left, axis->GetMarginDepth());
        if (GraphAxis* axis = form->SelectAxis(GraphSide_Right))
            right = std::max(right, axis->GetMarginDepth());
    }
    // Every pane of the stack gets the widest margins, so their plots line up.
    for (ChartCtrl* c : shown)
        if (GraphForm* form = c->GetGraphForm()) {
            form->SynchroniseStack(left, 0, right, 0);
            form->RecalcLayout(0);
        }
    if (m_legend)
        m_legend->SetMargins(left, 0, right, 0);
    return {left, right};
}

void GraphHarness::PaintInto(QImage& image)
{
    Layout();
    QPainter g(&image);
    for (ChartCtrl* c : m_stack->GetShownCharts()) {
        GraphForm* form = c->GetGraphForm();
        if (!form)
            continue;
        g.save();
        // Keeps a chart from drawing over its neighbours; the restore lifts the clip before the
        // next one.
        g.setClipRect(form->GetObjectRect().ToQRect());
        c->DoDraw(g);
        g.restore();
    }
    if (m_legend && m_legend->height() > 0) {
        // The price series posted its last bar to the legend while drawing.
        RunMsgPump2Completion(200);
        g.save();
        g.setClipRect(QRect(0, 0, m_width, m_legend->height()));
        m_legend->DoDraw(g);
        g.restore();
    }
}

QImage GraphHarness::Paint()
{
    QImage image = Dovraui_CreateImage(m_width, m_height, Qt::white);
    PaintInto(image);
    return image;
}

GraphOHLCvsDSet* GraphHarness::MakeBars(const std::vector<SHarnessBar>& days, bool derive)
{
    // The days become stored day records, and the store's period builder makes every
    // unit from them: the bars the real pipeline makes.
    VantroStoredBars stored;
    stored.days.reserve(days.size());
    for (const SHarnessBar& d : days) {
        SYSTEMTIME st;
        if (!VariantTimeToSystemTime(std::floor(d.date), &st))
            continue;
        // The date is packed as a decimal number: 5 March 2024 becomes 20240305.
        StoredBar bar = StoredBar_Make(st.wYear * 10000 + st.wMonth * 100 + st.wDay, d.open, d.high, d.low, d.close,
                                       d.volume);
        bar.dShorts = d.shorts;
        bar.bHasShorts = true;
        stored.days.push_back({bar.nDate, bar});
    }
    OHLCvsPeriodList periods;
    Vantrostore_BuildPeriods(stored, periods);
    if (!derive)
        periods.removeIf([](const OHLCvsPeriod& p) { return p.unit != u'D'; });
    auto* set = new GraphOHLCvsDSet(QStringLiteral("DSet"));
    set->AssignPeriods(periods);
    return set;
}

GraphForm* GraphHarness::MakePane(const QString& valueAxis)
{
    const RECT r{0, 0, 100, 100};
    auto* pane = new GraphForm(QStringLiteral("Form"), &r);
    pane->SetPUnits(EPUnits_Day);
    pane->r_MainSeriesTag() = valueAxis;
    pane->r_CurveSeriesTag() = valueAxis;

    auto* period = new GraphAxisPeriod(QStringLiteral("Period"), 7);
    period->SetStyle(0x20, 0x2000);
    period->SetAnnotations(0x3, 0);
    pane->AttachAxis(period, GraphSide_Bottom);
    auto* top = new GraphAxis(QStringLiteral("Top"));
    top->SetStyle(0, 0x3020);
    pane->AttachAxis(top, GraphSide_Top);
    auto* value = new GraphAxisLog10(valueAxis);
    value->SetStyle(0x20, 0);
    value->SetAnnotations(0x201, 0);
    value->NSDigitsMin() = std::max(value->NSDigitsMin(), 2);
    pane->AttachAxis(value, GraphSide_Left);
    auto* right = new GraphAxis(QStringLiteral("Right"));
    right->SetStyle(0, 0x3020);
    pane->AttachAxis(right, GraphSide_Right);
    return pane;
}

std::vector<SHarnessBar> GraphHarness::MakeWalk(DATE first, int count, double start, unsigned seed)
{
    std::vector<SHarnessBar> bars;
    // A negative count is taken as zero, since the cast would turn it into a huge size; the loop
    // below then yields no bars.
    bars.reserve(size_t(std::max(count, 0)));
    unsigned state = seed ? seed : 1u;
    auto next = [&state] {
        // A linear congruential step: unsigned arithmetic wraps, so a seed gives the same walk on
        // each run. The upper 24 bits make the fraction. The default seed 7 first yields about
        // 0.2388, which takes a start of 100 to a close of about 98.96.
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);   // [0, 1)
    };
    double close = start;
    DATE date = std::floor(first);
    // Counts bars, not days: a weekend advances the date without adding a bar or drawing a number,
    // so the prices do not depend on the weekday of the start.
    while (int(bars.size()) < count) {
        SYSTEMTIME st;
        if (!VariantTimeToSystemTime(date, &st))
            break;
        if (st.wDayOfWeek != 0 && st.wDayOfWeek != 6) {
            const double open = close;
            // Opens at the last close and moves by at most 2 percent, never below 1, which keeps
            // the prices fit for a logarithmic axis. A bar draws four numbers in the order close,
            // high, low, volume; another order would change the walk of a given seed.
            close = std::max(1.0, open * (1.0 + (next() - 0.5) * 0.04));
            const double high = std::max(open, close) * (1.0 + next() * 0.01);
            const double low = std::min(open, close) * (1.0 - next() * 0.01);
            bars.push_back(SHarnessBar{date, open, high, low, close, 1000.0 + std::floor(next() * 9000.0), 0.0});
        }
        date += 1.0;
    }
    return bars;
}
