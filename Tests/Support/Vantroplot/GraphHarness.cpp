#include "Vantroplot/GraphHarness.h"

#include "ObjectModel/ChartCtrlBase.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphAxisLog10.h"
#include "ObjectModel/GraphAxisPeriod.h"
#include "ObjectModel/GraphCStack.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLegend.h"

#include "DovrauiDC.h"
#include "DovrauiPump.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>

namespace GraphHarness_detail {

struct Period {
    DATE last = 0.0;
    double open = 0.0, high = 0.0, low = 0.0, close = 0.0, volume = 0.0, shorts = 0.0;
    bool used = false;
};

// Keys of the period a day belongs to, per unit: Y, Q, M, W (Sunday to Saturday).
void periodKeys(DATE date, long long keys[4])
{
    SYSTEMTIME st;
    VariantTimeToSystemTime(std::floor(date), &st);
    keys[0] = st.wYear;
    keys[1] = st.wYear * 4LL + (st.wMonth - 1) / 3;
    keys[2] = st.wYear * 12LL + (st.wMonth - 1);
    keys[3] = (long long)(std::floor(date)) - st.wDayOfWeek;
}

}   // namespace GraphHarness_detail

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
    delete m_legend;
    delete m_stack;
}

int GraphHarness::On_ChartCtrl(DovraField* field, WPARAM, LPARAM)
{
    if (!field)
        return 0;
    for (int i = 0; i < field->GetCount(); ++i) {
        DovraField child = field->Child(i);
        if (child.GetName().compare(QStringLiteral("RecalcLayout"), Qt::CaseInsensitive) == 0) {
            m_stack->ReorderChartCtrl();
            continue;
        }
        if (child.GetName().compare(QStringLiteral("CreateChartCtrl"), Qt::CaseInsensitive) != 0 || !m_factory)
            continue;
        if (ChartCtrlBase* chart = m_factory(child.r_data().c_wstr())) {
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

ChartCtrlBase* GraphHarness::AddChart(ChartCtrlBase* chart)
{
    if (!chart)
        return nullptr;
    DovraField item = m_chartList.DeclareItem(chart->GetUniqueTag());
    RegisterTarget(chart, QELP_REGID);
    chart->CreateGridProps(this, item);
    m_stack->AddTailChartCtrl(chart);
    return chart;
}

QPair<int, int> GraphHarness::Layout()
{
    const std::vector<ChartCtrlBase*>& shown = m_stack->GetShownCharts();
    const int n = int(shown.size());
    int top = 0;
    if (m_legend) {
        m_legend->RecalcLayout(0);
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
        form->SetClientRect(RECT{0, top + i * h, m_width, i == n - 1 ? m_height : top + (i + 1) * h});
        shown[size_t(i)]->PrepareLayout();
        // What the side axes need themselves, whatever the last synchronisation imposed.
        if (GraphAxis* axis = form->SelectAxis(GraphSide_Left))
            left = std::max(left, axis->GetMarginDepth());
        if (GraphAxis* axis = form->SelectAxis(GraphSide_Right))
            right = std::max(right, axis->GetMarginDepth());
    }
    // Every pane of the stack gets the widest margins, so their plots line up.
    for (ChartCtrlBase* c : shown)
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
    for (ChartCtrlBase* c : m_stack->GetShownCharts()) {
        GraphForm* form = c->GetGraphForm();
        if (!form)
            continue;
        g.save();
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
    using GraphHarness_detail::Period;
    auto* set = new GraphOHLCvsDSet(QStringLiteral("DSet"));
    set->Reserve(qsizetype(days.size() * (derive ? 1.3 : 1.0)) + 16);
    for (const SHarnessBar& d : days)
        set->AppendOHLCvsDSet(d.date, u'D', d.open, d.high, d.low, d.close, d.volume, d.shorts, 0);
    if (!derive)
        return set;
    static const char16_t letters[4] = {u'Y', u'Q', u'M', u'W'};
    for (int u = 3; u >= 0; --u) {
        Period p;
        long long key = 0;
        auto flush = [&] {
            if (p.used)
                set->AppendOHLCvsDSet(p.last, letters[u], p.open, p.high, p.low, p.close, p.volume, p.shorts, 0);
            p = Period();
        };
        for (const SHarnessBar& d : days) {
            long long keys[4];
            GraphHarness_detail::periodKeys(d.date, keys);
            if (p.used && keys[u] != key)
                flush();
            if (!p.used) {
                p.used = true;
                p.open = d.open;
                p.high = d.high;
                p.low = d.low;
                key = keys[u];
            }
            p.high = std::max(p.high, d.high);
            p.low = std::min(p.low, d.low);
            p.close = d.close;
            p.volume += d.volume;
            p.shorts = d.shorts;
            p.last = d.date;
        }
        flush();
    }
    return set;
}

ChartCtrlBase* GraphHarness::MakePriceChart(const QString& tag, int drawStyle)
{
    auto* chart = new ChartCtrlBase(tag);
    const RECT r{0, 0, 100, 100};
    auto* pane = new GraphForm(QStringLiteral("Form"), &r);
    pane->SetPUnits(EPUnits_Day);
    pane->r_MainSeriesTag() = QStringLiteral("Price");
    pane->r_CurveSeriesTag() = QStringLiteral("Price");

    auto* period = new GraphAxisPeriod(QStringLiteral("Period"), 7);
    period->SetStyle(0x20, 0x2000);
    period->SetAnnotations(0x3, 0);
    pane->AttachAxis(period, GraphSide_Bottom);
    auto* top = new GraphAxis(QStringLiteral("Top"));
    top->SetStyle(0, 0x3020);
    pane->AttachAxis(top, GraphSide_Top);
    auto* price = new GraphAxisLog10(QStringLiteral("Price"));
    price->SetStyle(0x20, 0);
    price->SetAnnotations(0x201, 0);
    price->NSDigitsMin() = std::max(price->NSDigitsMin(), 2);
    pane->AttachAxis(price, GraphSide_Left);
    auto* right = new GraphAxis(QStringLiteral("Right"));
    right->SetStyle(0, 0x3020);
    pane->AttachAxis(right, GraphSide_Right);
    chart->SetGraphForm(pane);
    chart->SetPUnits(EPUnits_Day);

    auto* series = new GraphDSeriesOHLCv(QStringLiteral("Price"), DrawStyleOHLCv_e(drawStyle));
    pane->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("Price"));
    series->Release();
    return chart;
}

std::vector<SHarnessBar> GraphHarness::MakeWalk(DATE first, int count, double start, unsigned seed)
{
    std::vector<SHarnessBar> bars;
    bars.reserve(size_t(std::max(count, 0)));
    unsigned state = seed ? seed : 1u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);   // [0, 1)
    };
    double close = start;
    DATE date = std::floor(first);
    while (int(bars.size()) < count) {
        SYSTEMTIME st;
        if (!VariantTimeToSystemTime(date, &st))
            break;
        if (st.wDayOfWeek != 0 && st.wDayOfWeek != 6) {
            const double open = close;
            close = std::max(1.0, open * (1.0 + (next() - 0.5) * 0.04));
            const double high = std::max(open, close) * (1.0 + next() * 0.01);
            const double low = std::min(open, close) * (1.0 - next() * 0.01);
            bars.push_back(SHarnessBar{date, open, high, low, close, 1000.0 + std::floor(next() * 9000.0), 0.0});
        }
        date += 1.0;
    }
    return bars;
}
