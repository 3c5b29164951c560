/*
 * Runs a scrolling window that shows a stack of charts over one shared time window, and answers
 * ribbon commands, drops, keys, property edits and chart events. Few of these lay anything out at
 * once: they change m_model or m_stack and set bits in the recalc mask of m_object, which also
 * asks for a paint. RecalcLayout, handed to the paint code, turns the bits into zoom, layout,
 * scroll bar and bar width work. The model keeps the period, zoom and stack settings, the stack
 * keeps the charts as a linked list, and OnInitialUpdate must have set m_chartNode before charts
 * can be made from it.
 */
#include "CVantroOHLCvView.h"
#include "ChartScriptRuns.h"

#include "ChartFactory.h"
#include "ChartKinds.h"
#include "ChartViewCommon.h"

#include "Controls/ChartCtrl.h"
#include "Controls/ChartReplay.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphAxisPeriod.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLegend.h"
#include "ObjectModel/GraphOHLCvsDSet.h"
#include "ObjectModel/VantroplotCodes.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiDate.h"
#include "DovrauiPrompt.h"
#include "DovrauiPump.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "Vantrohub.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

// One record for all views of this class: the constructor hands it to the base, and OpenViewCount
// and ActiveView read it back.
ChartViewRecord g_priceViews{.open = 0, .active = nullptr, .ribbonContext = ID_CONTEXT_CHART_OHLCv, .module = "CVantroOHLCvView"};

const QString kModuleInit = QStringLiteral("CVantroOHLCvView::OnInitialUpdate");

// The kind an add command adds: the factory's table names each kind's add id.
const ChartKindInfo* AddKind(int id)
{
    // The range is tested while the id is still signed, so a negative id never reaches the
    // unsigned cast. Null means either an id outside the add range or one the factory has no kind
    // for.
    return id >= ChartCmd::ChartAddFirst && id <= ChartCmd::ChartAddLast ? ChartFactory_KindOfAddId(unsigned(id)) : nullptr;
}

// A number typed into a ribbon edit, its base taken from the text ("0x10" is 16).
bool ParseEdit(const QString& text, unsigned& out)
{
    // On a refusal the function returns before out is written, so the caller's value stays as it
    // was.
    bool ok = false;
    // Base 0 reads the C prefixes, so a leading zero means octal: "010" gives 8, not 10.
    const qlonglong v = text.trimmed().toLongLong(&ok, 0);
    // The limits are tested in 64 bits, before the value is narrowed: 4294967295 passes, while
    // 4294967296 is refused instead of wrapping to 0.
    if (!ok || v < 0 || v > 0xFFFFFFFFLL)
        return false;
    out = unsigned(v);
    return true;
}

double Now()
{
    return DATE2Normalised(COleDateTime::GetCurrentTime());
}

} // namespace

// The view's chart object: the base's sinks and the stack's chart events.
class CVantroOHLCvView::ViewObject : public CVantroChartView::ChartViewObject
{
    QELP_DECLARE_SNKMAP()
public:
    explicit ViewObject(CVantroOHLCvView& view) : ChartViewObject(view), m_view(view) {}
    // The sinks here and below only pass the event on, so the work and the state it needs stay in
    // the view.
    int On_ChartCtrl(DovraField* field, WPARAM wParam, LPARAM lParam)
    {
        return m_view.On_ChartCtrl(field, wParam, lParam);
    }
    int On_CtrlTimelinesLoad(DovraField* f, WPARAM w, LPARAM l) { return m_view.On_CtrlTimelinesLoad(f, w, l); }
    int On_CtrlAnnouncementsLoad(DovraField* f, WPARAM w, LPARAM l)
    {
        return m_view.On_CtrlAnnouncementsLoad(f, w, l);
    }
    int On_CtrlEventsLoad(DovraField* f, WPARAM w, LPARAM l) { return m_view.On_CtrlEventsLoad(f, w, l); }
    int On_CtrlModellingLoad(DovraField* f, WPARAM w, LPARAM l) { return m_view.On_CtrlModellingLoad(f, w, l); }
    int On_CtrlDivnPaymentsLoad(DovraField* f, WPARAM w, LPARAM l) { return m_view.On_CtrlDivnPaymentsLoad(f, w, l); }
    int On_CtrlModelTrade(DovraField* f, WPARAM w, LPARAM l) { return m_view.On_CtrlModelTrade(f, w, l); }

private:
    // A reference, not a copy: the sinks must not be called once the view has gone.
    CVantroOHLCvView& m_view;
};

// The map is built on the first call and then shared by the objects of this class. It is given the
// base's map first, so a new event needs an entry here, a forwarding method above and its sink in
// the list of OnInitialUpdate.
const Qelp_SNKMAP* CVantroOHLCvView::ViewObject::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(ChartViewObject::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_ChartCtrl, &ViewObject::On_ChartCtrl),
        Qelp_SNKMAP::On(SNK_CtrlTimelinesLoad, &ViewObject::On_CtrlTimelinesLoad),
        Qelp_SNKMAP::On(SNK_CtrlAnnouncementsLoad, &ViewObject::On_CtrlAnnouncementsLoad),
        Qelp_SNKMAP::On(SNK_CtrlEventsLoad, &ViewObject::On_CtrlEventsLoad),
        Qelp_SNKMAP::On(SNK_CtrlModellingLoad, &ViewObject::On_CtrlModellingLoad),
        Qelp_SNKMAP::On(SNK_CtrlDivnPaymentsLoad, &ViewObject::On_CtrlDivnPaymentsLoad),
        Qelp_SNKMAP::On(SNK_CtrlModelTrade, &ViewObject::On_CtrlModelTrade),
    });
    return &map;
}

CVantroOHLCvView::CVantroOHLCvView(VantroMgr* workspace, QWidget* parent)
    : CVantroChartView(workspace, g_priceViews, parent)
{
    setAcceptDrops(true);
    // Drags over a scroll area land on its viewport, so the flag on the view alone would not bring
    // them here.
    viewport()->setAcceptDrops(true);
    // Only the parts are made here. The charts wait for OnInitialUpdate, when the document can
    // give its chart node.
    CreateViewParts(new ViewObject(*this));
}

// The order matters: the scripts are released while the stack and its charts still exist, then the
// base's parts are closed, and the stack is emptied before it is deleted.
CVantroOHLCvView::~CVantroOHLCvView()
{
    m_scripts.reset();
    CloseViewParts();
    m_stack->RemoveAllChartCtrl();
    delete m_stack;
}

int CVantroOHLCvView::OpenViewCount()
{
    return g_priceViews.open;
}

CVantroOHLCvView* CVantroOHLCvView::ActiveView()
{
    // The cast holds because g_priceViews is local to this source and only this class's
    // constructor passes it on. With no active view the result is null.
    return static_cast<CVantroOHLCvView*>(g_priceViews.active.data());
}

int CVantroOHLCvView::referenceHeight(ChartCtrl* chart) const
{
    // RecalcScrollSizes and layoutCharts both take heights from here, so the scroll range and the
    // placed charts agree. A chart that asks for 5 pixels counts as 20, one that asks for 5000 as
    // 1000.
    return std::clamp(chart->ReferenceHeight(), 20, 1000);
}

// The plot width is known only after layoutCharts has run. Until then the zoom is measured against
// the whole client width.
int CVantroOHLCvView::barsWidth() const
{
    // The bars are drawn across the plot, not the margins beside it.
    return m_plotWidth > 0 ? m_plotWidth : clientWidth();
}

int CVantroOHLCvView::clientWidth() const
{
    return viewport()->width();
}

int CVantroOHLCvView::clientHeight() const
{
    return viewport()->height();
}

void CVantroOHLCvView::OnInitialUpdate()
{
    m_updating = true;
    Qelpevent_Guard(kModuleInit, [&] {
        m_object->RegisterTarget(m_stack, QELP_REGID);
        CreateChartSinks({SNK_ChartCtrl, SNK_CtrlTimelinesLoad, SNK_CtrlAnnouncementsLoad, SNK_CtrlEventsLoad,
                          SNK_CtrlModellingLoad, SNK_CtrlDivnPaymentsLoad, SNK_CtrlModelTrade, SNK_DSeriesRecalc});

        m_chartNode = m_doc.Node();
        // The return leaves only the lambda: m_updating is still cleared and the viewport still
        // repainted below.
        if (!m_chartNode)
            return;
        // The model must be bound first, because its view state node, stack type and period are
        // read from here on. The id counter used for the chart node is the one CreateChartCtrl
        // later lends to the factory, so the numbers run on.
        m_model.Bind(m_chartNode);
        m_model.SetDateLimits(OpenChartNode(kModuleInit, m_model.ViewStateNode(), m_nextId++));
        // Done before the children are listed, so that the list below is taken from the node as
        // this call leaves it.
        ChartFactory_KeepOnePriceChart(m_chartNode);
        // The children are listed before a chart is made, because CreateChartCtrl hands the same
        // node to the factory and the loop must not depend on its count or order holding still.
        std::vector<DovraField> children;
        for (int i = 0; i < m_chartNode.GetCount(); ++i)
            children.push_back(m_chartNode.Child(i));
        for (const DovraField& child : children) {
            const ChartChildKind kind = ChartFactory_ChildKind(child);
            // An empty keyword marks a child that is not a chart, such as another kind of item
            // kept under the node.
            if (kind.keyword.isEmpty())
                continue;
            if (ChartCtrl* chart = CreateChartCtrl(kind.keyword, kind.name))
                m_stack->AddTailChartCtrl(chart);
        }

        WatchChartNode();
        SetStackType(m_model.StackType());
        // The charts made above have not yet been given the stored unit. Setting the model's own
        // value again passes it to each of them and applies the zoom for it.
        SetPeriodUnits(m_model.PeriodUnits());
        RecalcScrollSizes();
        SetRecalcMask(ChartRecalc::Usual | ChartRecalc::Stack, 0);
    });
    m_updating = false;
    viewport()->update();
}

std::vector<ChartCtrl*> CVantroOHLCvView::ViewCharts(bool shownOnly) const
{
    // The stack's shown list leaves out hidden charts, while the walk below follows the links and
    // takes hidden ones too.
    if (shownOnly)
        return m_stack->GetShownCharts();
    std::vector<ChartCtrl*> charts;
    for (ChartCtrl* c = m_stack->GetHeadChartCtrl(); c; c = c->GetNextChart())
        charts.push_back(c);
    return charts;
}

// The new chart is not yet in the stack: the caller tests for null and then adds it with
// AddTailChartCtrl. The context lends the factory the addresses of m_nextId and m_priceChart, so
// it can advance the counter and set the price chart.
ChartCtrl* CVantroOHLCvView::CreateChartCtrl(const QString& keyword, const QString& itemText)
{
    ChartFactoryContext ctx;
    ctx.owner = m_object;
    ctx.target = m_object;
    ctx.chartNode = m_chartNode;
    ctx.parent = viewport();
    ctx.nextId = &m_nextId;
    ctx.periodUnits = m_model.PeriodUnits();
    ctx.priceChart = &m_priceChart;
    ChartCtrl* chart = ChartFactory_CreateChartCtrl(ctx, keyword, itemText);
    // A chart window paints every pixel of itself: the view below needs no repaint.
    if (QWidget* w = chart ? chart->GetChartWindow() : nullptr)
        w->setAttribute(Qt::WA_OpaquePaintEvent);
    JoinModes(chart);
    return chart;
}

// Setting bits asks for a paint, and the paint leads to RecalcLayout; clearing bits asks for none.
// Code that already runs inside the recalculation calls m_object->SetRecalcMask directly, so that
// it does not ask for a paint each time.
unsigned CVantroOHLCvView::SetRecalcMask(unsigned set, unsigned clear)
{
    const unsigned mask = m_object->SetRecalcMask(set, clear);
    if (set)
        viewport()->update();
    return mask;
}

void CVantroOHLCvView::SetPeriodUnits(int unit)
{
    // The charts and the stack are given the unit the model returns, not the one asked for, so
    // they cannot differ from the model if it settles on another.
    const int u = m_model.SetPeriodUnits(unit);
    for (ChartCtrl* c = m_stack->GetHeadChartCtrl(); c; c = c->GetNextChart())
        c->SetPUnits(u);
    m_stack->SwapPeriodUnits(u);
    SetRecalcMask(ChartRecalc::Usual, 0);
    // The window was measured for the old unit, so the same zoom type is applied again once the
    // new one is in place.
    m_model.SetZoomType(m_model.ZTypeID(), barsWidth());
}

void CVantroOHLCvView::SetStackType(unsigned id)
{
    // Compared before the new type is stored, otherwise the two would be equal and the vertical
    // scroll bit would not be set.
    if (id != m_model.StackType())
        SetRecalcMask(ChartRecalc::VScroll, 0);
    m_model.SetStackType(id);
}

// Sets the ranges only; placing the horizontal thumb is the work of syncScrollBar, which must come
// afterwards because it reads the new maximum.
void CVantroOHLCvView::RecalcScrollSizes()
{
    const int unit = m_model.PeriodUnits();
    const int hsize = ChartZoom::HorzScrollSize(unit, clientWidth(), m_model.ZPeriod(), m_model.FirstDate(unit), m_model.LastDate(unit));
    QScrollBar* h = horizontalScrollBar();
    // Sizing the bars moves no window: the window moves the bars (SyncScrollPos).
    const QSignalBlocker blockH(h);
    const QSignalBlocker blockV(verticalScrollBar());
    h->setRange(0, std::max(0, hsize - clientWidth()));
    h->setPageStep(std::max(1, clientWidth()));
    h->setSingleStep(std::max(1, clientWidth() / 100));
    // Starting from the client height makes the vertical range 0 for a stack type that does not
    // scroll. A dynamic stack of three charts of 300 with a legend of 20 is 920 high, so in a
    // client height of 600 the maximum is 320.
    int vsize = clientHeight();
    const int legend = m_legend ? m_legend->ReferenceHeight() : 0;
    switch (m_model.StackType()) {
    case ChartZoom::StackFixed: vsize = int(m_model.StackHeight()) + legend; break;
    case ChartZoom::StackDynamic: {
        int sum = 0;
        for (ChartCtrl* c : m_stack->GetShownCharts())
            sum += referenceHeight(c);
        vsize = sum + legend;
        break;
    }
    default: break;
    }
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, vsize - clientHeight()));
    v->setPageStep(std::max(1, clientHeight()));
}

void CVantroOHLCvView::syncScrollBar()
{
    QScrollBar* h = horizontalScrollBar();
    // The model turns the start of its window into a thumb position. A negative position means the
    // thumb stays where it is.
    const ChartZoom::ScrollSync s = m_model.SyncScroll(h->maximum(), Now());
    if (s.position >= 0) {
        // With signals on, setting the thumb would come back through scrollContentsBy and move the
        // window that the thumb is meant to follow.
        const QSignalBlocker block(h);
        h->setValue(s.position);
    }
}

void CVantroOHLCvView::LayoutStack()
{
    // The bit is cleared before the work, so a request made while the charts are being placed
    // stays pending for the next recalculation.
    m_object->SetRecalcMask(0, ChartRecalc::Stack);
    layoutCharts(false);
}

QList<QRect> CVantroOHLCvView::ChartRects() const
{
    QList<QRect> out;
    // Hidden charts and charts without a graph form give no rectangle, so the list can be shorter
    // than the stack and its indexes are not stack positions.
    for (ChartCtrl* c : m_stack->GetShownCharts())
        if (c->GetGraphForm())
            out.push_back(ChartRect(c));
    return out;
}

QRect CVantroOHLCvView::ChartRect(ChartCtrl* chart) const
{
    return ChartViews_ChartRect(chart, viewport());
}

std::vector<ChartCtrl*> CVantroOHLCvView::allCharts() const
{
    std::vector<ChartCtrl*> all;
    for (ChartCtrl* c = m_stack->GetHeadChartCtrl(); c; c = c->GetNextChart())
        all.push_back(c);
    return all;
}

// The legend is placed first because its height is needed to share out the rest. With onlyChanged
// false the whole stack is placed again, as after a change of order or of the vertical offset.
void CVantroOHLCvView::layoutCharts(bool onlyChanged)
{
    const int width = clientWidth();
    const int legendHeight = ChartViews_PlaceLegend(m_legend, width, clientHeight());
    const std::vector<ChartCtrl*>& shown = m_stack->GetShownCharts();
    std::vector<ChartZoom::StackChart> charts;
    // The order of this list follows the shown charts, and ChartViews_PlaceCharts takes both
    // together, so the two must stay in step.
    for (ChartCtrl* c : shown)
        charts.push_back({referenceHeight(c), true});
    const ChartZoom::StackLayout layout =
        ChartZoom::LayoutStack(charts, clientHeight(), legendHeight, m_model.StackType(), m_model.StackHeight());
    const auto [left, right] = ChartViews_PlaceCharts(shown, layout, width, m_vOffset, onlyChanged, viewport());
    // Kept for barsWidth and applyBarGeometry: with a width of 1000 and margins of 10 and 60 the
    // bars have 930 pixels.
    m_plotWidth = width - right - left;
    // Hidden charts get the margins as well, so one that is shown again lines up with the others.
    ChartViews_SyncMargins(allCharts(), m_legend, left, right);
}

void CVantroOHLCvView::applyZoomToCharts()
{
    // The bit is set only for a chart whose SetZoomPeriod returns true. It goes to the object
    // directly because this also runs within RecalcLayout, where the next pass picks it up.
    for (ChartCtrl* c : m_stack->GetShownCharts())
        if (c->SetZoomPeriod(m_model.ZPmin(), m_model.ZPmax()))
            m_object->SetRecalcMask(ChartRecalc::Charts, 0);
}

void CVantroOHLCvView::applyBarGeometry()
{
    // The sizes come from m_plotWidth, so this has to run again whenever a layout changes the
    // margins. It covers hidden charts too, which then need nothing special when they are shown.
    const ChartZoom::BarGeometry g = m_model.BarGeometry(m_plotWidth);
    for (ChartCtrl* c = m_stack->GetHeadChartCtrl(); c; c = c->GetNextChart()) {
        GraphForm* form = c->GetGraphForm();
        if (!form)
            continue;
        int pos = form->EnumDSeries();
        // The call to GetNextDSeries moves pos on, and 0 ends the walk, so a form without series
        // skips the loop.
        while (pos) {
            GraphDSeries* s = form->GetNextDSeries(pos);
            s->BarSize() = unsigned(g.width);
            s->BarGap() = unsigned(g.gap);
        }
        int a = form->EnumAxis();
        // GetNextAxis must be called for every axis, whatever its type, since the call itself
        // moves the walk on; only period axes then take the number of days in a week.
        while (a)
            if (auto* period = dynamic_cast<GraphAxisPeriod*>(form->GetNextAxis(a)))
                period->DaysinWeek() = m_model.DaysinWeek();
    }
}

int CVantroOHLCvView::RecalcLayout()
{
    // A handler called from the passes below can come back here. It returns at once, and the bits
    // it has set are met by the next pass.
    if (m_inRecalc)
        return 0;
    m_inRecalc = true;
    // Remembered now because the mask is empty by the end, when it decides whether the charts must
    // be redrawn. A mask of 1 or 0 counts as no work, here and in the loops.
    const bool pending = m_object->GetRecalcMask() > 1;
    // Bounded: a handler may ask for more work, done in the next pass; the margins'
    // alignment may ask for one round more.
    for (int round = 0; round < 2 && m_object->GetRecalcMask() > 1; ++round) {
    for (int pass = 0; pass < 6 && m_object->GetRecalcMask() > 1; ++pass) {
        const unsigned mask = m_object->GetRecalcMask();
        // Cleared before the work starts, so that bits set during this pass are kept apart and
        // seen by the next one. Clearing at the end would lose them.
        m_object->SetRecalcMask(0, 0xFFFFFFFFu);
        // The steps run in the order they depend on each other: date limits first, then bars and
        // zoom, which are fitted within them, then layout, and last the scroll bars.
        if (mask & ChartRecalc::Limits)
            m_model.SetDateLimits(m_stack->GetOHLCvsDSet());
        if (mask & ChartRecalc::Bars)
            applyBarGeometry();
        if (mask & ChartRecalc::Zoom) {
            switch (m_model.ZTypeID()) {
            case ChartZoom::ID_ZOOM_AUTO: m_model.AutoZoom(barsWidth()); break;
            case ChartZoom::ID_ZOOM_WHOLEPERIOD: m_model.ZoomWholePeriod(); break;
            default: m_model.ReapplyZoom(); break;
            }
            applyZoomToCharts();
        }
        if (mask & (ChartRecalc::Stack | ChartRecalc::Charts | ChartRecalc::Window | ChartRecalc::Focus)) {
            // The old width is kept to see whether the layout changed it.
            const int plotWidth = m_plotWidth;
            layoutCharts(!(mask & ChartRecalc::Stack));
            // The automatic zoom fits the bars to the plot: a new width asks for it again,
            // and the window it gives is brought inside the data and the scroll bar sized
            // for it, as after every zoom (a wider plot at the end keeps the last bar at the
            // right edge instead of showing empty time after it).
            if (m_plotWidth != plotWidth && m_model.ZAuto())
                m_object->SetRecalcMask(ChartRecalc::Zoom | ChartRecalc::Bars | ChartRecalc::Window, 0);
        }
        if (mask & (ChartRecalc::Window | ChartRecalc::Focus)) {
            RecalcScrollSizes();
            syncScrollBar();
            // Applied again in this branch because a scroll, key step or replay move changes the
            // window without setting the zoom bit.
            applyZoomToCharts();
            if (m_legend)
                m_legend->update();
        }
        if (mask & ChartRecalc::ScrollPos)
            syncScrollBar();
        // Repeated here because the zoom, the window or the plot width may have changed since the
        // call at the top of the pass.
        if (mask & (ChartRecalc::Bars | ChartRecalc::Zoom | ChartRecalc::Window))
            applyBarGeometry();
        // Runs after the window and bar sizes are settled, so that the charts prepare with the
        // final values of this pass.
        if (mask & (ChartRecalc::Charts | ChartRecalc::Window | ChartRecalc::Zoom))
            for (ChartCtrl* c : m_stack->GetShownCharts())
                c->PrepareLayout();
    }
    // Drops whatever is left after the last pass, so a handler that keeps asking cannot hold the
    // loop. Only the margin check below can then start the second round.
    m_object->SetRecalcMask(0, 0xFFFFFFFFu);
    // A new scale can widen one pane's value labels: the stack's margins follow. The
    // plot then narrows, and the bars and the window are fitted to it again, or the
    // last bar would stand past the plot's right edge.
    if (pending && ChartViews_AlignMargins(m_stack->GetShownCharts(), allCharts(), m_legend) && m_priceChart)
        if (GraphForm* form = m_priceChart->GetGraphForm()) {
            const RECT& plot = form->GetClientRectGraph();
            // If the aligned plot measures 910 where the layout gave 930, the width becomes 910
            // and the three bits start round two, which fits the zoom and bars to 910. An empty
            // rectangle is passed over, so the width cannot become 0 or negative here.
            if (plot.right - plot.left != m_plotWidth && plot.right > plot.left) {
                m_plotWidth = plot.right - plot.left;
                m_object->SetRecalcMask(ChartRecalc::Zoom | ChartRecalc::Bars | ChartRecalc::Window, 0);
            }
        }
    }
    // Bits set by the margin check of the second round end here, which bounds the work at two
    // rounds of six passes.
    m_object->SetRecalcMask(0, 0xFFFFFFFFu);
    m_inRecalc = false;
    // The chart windows keep the image of their last paint: after a change
    // they draw again.
    if (pending) {
        for (ChartCtrl* c : m_stack->GetShownCharts())
            c->InvalidateChart();
        if (m_legend)
            m_legend->update();
    }
    return 0;
}

void CVantroOHLCvView::AlignStackMargins()
{
    // A hidden or empty window is not laid out. Its bits stay in the mask, so the work is done at
    // a later paint.
    if (isVisible() && clientWidth() > 0 && clientHeight() > 0)
        RecalcLayout();
}

void CVantroOHLCvView::paintEvent(QPaintEvent*)
{
    // Pending bits become work here: RecalcLayout is handed over for the painting to call. With
    // nothing pending it does no layout and redraws no chart.
    PaintCharts([this] { RecalcLayout(); });
    ReportAfterPaint(m_stack->GetOHLCvsDSet() != nullptr);
}

void CVantroOHLCvView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    Qelpevent_Guard(QStringLiteral("CVantroOHLCvView::OnSize"), [&] {
        // Resize events can arrive before OnInitialUpdate has found the chart node, and there is
        // then nothing to size. Later ones set the scroll ranges at once and leave the placing of
        // the charts to the paint.
        if (width() > 0 && height() > 0 && m_chartNode) {
            RecalcScrollSizes();
            SetRecalcMask(ChartRecalc::Usual | ChartRecalc::Stack, 0);
        }
    });
}

void CVantroOHLCvView::scrollContentsBy(int, int dy)
{
    if (dy) {
        // The offset is read from the bar instead of being summed from dy, so it cannot drift. The
        // stack bit makes the layout place every shown chart, as all of them move.
        m_vOffset = verticalScrollBar()->value();
        SetRecalcMask(ChartRecalc::Stack | ChartRecalc::VScroll, 0);
        return;
    }
    // Horizontal: the window start follows the thumb.
    QScrollBar* h = horizontalScrollBar();
    // During a recalculation the bars follow the window, so a scroll reported then must not move
    // the window in turn.
    if (m_inRecalc)
        return;
    m_model.ScrollTo(h->value(), h->maximum());
    // ScrollTo sets the start; adding the period gives the end, so scrolling keeps the window's
    // length: a start of 100 with a period of 30 ends at 130.
    m_model.SetZPmax(m_model.ZPmin() + m_model.ZPeriod());
    applyZoomToCharts();
    SetRecalcMask(ChartRecalc::Window | ChartRecalc::Charts, 0);
}

void CVantroOHLCvView::SettleScrollBars()
{
    // Does the pending layout now instead of at the next paint, so that code about to read the
    // scroll bars, such as wheelEvent, finds ranges that match the current window.
    if (!m_inRecalc && m_object->GetRecalcMask() > 1 && isVisible() && clientWidth() > 0 && clientHeight() > 0)
        RecalcLayout();
}

void CVantroOHLCvView::ShowReplayCursor()
{
    // An unset cursor needs nothing: the charts then place it inside the window.
    const double cursor = m_priceChart ? m_priceChart->Replay().GetReplayCursor() : 0.0;
    if (!Replay_IsSet(cursor))
        return;
    // The charts and the scroll bar are touched only when ShowUpTo reports true; otherwise the
    // window stays as it is.
    if (m_model.ShowUpTo(m_stack->GetOHLCvsDSet(), cursor)) {
        applyZoomToCharts();
        SetRecalcMask(ChartRecalc::Window | ChartRecalc::ScrollPos, 0);
    }
}

void CVantroOHLCvView::wheelEvent(QWheelEvent* e)
{
    SettleScrollBars();
    QScrollBar* h = horizontalScrollBar();
    // A stack that can scroll vertically takes the wheel; only without a vertical range does it
    // move along the time axis.
    if (verticalScrollBar()->maximum() > 0) {
        QAbstractScrollArea::wheelEvent(e);
        return;
    }
    if (h->maximum() <= 0)
        return;
    // One wheel notch is 120 units. With a step of 10 and the thumb at 500, a notch away from the
    // user gives 490 and one towards the user 510. Signals are left on, so setValue reaches
    // scrollContentsBy and moves the window.
    h->setValue(std::clamp(h->value() - e->angleDelta().y() / 120 * h->singleStep(), 0, h->maximum()));
    e->accept();
}

void CVantroOHLCvView::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        m_model.LineStep(e->key() == Qt::Key_Left ? -1 : 1);
        m_model.SetZPmax(m_model.ZPmin() + m_model.ZPeriod());
        // The charts are not zoomed here: the window bit makes RecalcLayout size the bars, move
        // the thumb and hand the new period to the charts.
        SetRecalcMask(ChartRecalc::Window | ChartRecalc::ScrollPos, 0);
        e->accept();
        return;
    default: CVantroChartView::keyPressEvent(e);
    }
}

bool CVantroOHLCvView::acceptsDrop(const QMimeData* mime) const
{
    if (mime && (mime->hasFormat(QString::fromLatin1(ScriptDrop::kPyw)) || mime->hasFormat(QString::fromLatin1(ScriptDrop::kPya))))
        return true;
    // Plain text is taken as a data set path, which makes sense only for a chart node with the
    // template attribute. A script, accepted above, does not need one.
    return mime && mime->hasText() && m_chartNode && m_chartNode.r_Attr().Exists(QStringLiteral("$Template"));
}

void CVantroOHLCvView::dragEnterEvent(QDragEnterEvent* e)
{
    dragMoveEvent(e);
}

void CVantroOHLCvView::dragMoveEvent(QDragMoveEvent* e)
{
    if (acceptsDrop(e->mimeData())) {
        // Copy is set explicitly, because a source that offers a move could otherwise delete its
        // item after the drop.
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else
        e->ignore();
}

void CVantroOHLCvView::dropEvent(QDropEvent* e)
{
    if (!acceptsDrop(e->mimeData())) {
        e->ignore();
        return;
    }
    // A script of the Python Experts pane (".pyw" before ".pya") becomes the local
    // script and runs.
    for (const char* format : {ScriptDrop::kPyw, ScriptDrop::kPya})
        if (e->mimeData()->hasFormat(QString::fromLatin1(format))) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
            RunRequested({.source = ChartScriptRequest::Source::Drop,
                          .text = ChartScriptRuns::DroppedPath(e->mimeData()->data(QString::fromLatin1(format)))});
            return;
        }
    // Qt hands the text with its length; nothing reads past it.
    if (DropDataSetPath(e->mimeData()->text())) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    }
}

bool CVantroOHLCvView::DropDataSetPath(const QString& text)
{
    const QString path = text.trimmed();
    // Tested again although acceptsDrop has done so, since this method can be called without a
    // drag.
    if (!m_chartNode || !m_chartNode.r_Attr().Exists(QStringLiteral("$Template")))
        return false;
    return Qelpevent_Guard(QStringLiteral("CVantroChartView::OnDrop"), [&] {
        // A store path, resolved in the attached store's tree, never a file path.
        if (path.isEmpty() || path.contains(QLatin1Char('\n')) || path.size() > 4096)
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(QStringLiteral("CVantroChartView::OnDrop"))
                .Message(QStringLiteral("Dropped text is not a data set path"))
                .Throw();
        // Reached only with a usable path: empty text, several lines or more than 4096 characters
        // throw above, before the present binding is touched.
        rebindDataSet(path);
    });
}

void CVantroOHLCvView::ReloadBars()
{
    Qelpevent_Guard(QStringLiteral("CVantroChartView::OnRefresh"), [&] {
        // Stays null if the factory throws. The stack and the date limits are then given null as
        // well, so that they do not go on with the previous bars.
        GraphOHLCvsDSet* bars = nullptr;
        std::optional<Qelpevent> e = Qelpevent_Capture(QStringLiteral("CVantroChartView::OnRefresh"),
                                                       [&] { bars = m_doc.OHLCvsDSetFactory(true); });
        m_stack->LatchOHLCvsDSet(bars);
        m_model.SetDateLimits(bars);
        SetRecalcMask(ChartRecalc::Limits | ChartRecalc::Usual, 0);
        // The captured error is thrown only now, after the stack, the model and the mask agree
        // with each other, so the guard reports it without leaving the view half updated.
        if (e)
            e->Throw();
    });
}

bool CVantroOHLCvView::viewportEvent(QEvent* e)
{
    return CVantroChartView::viewportEvent(e);
}

bool CVantroOHLCvView::OnAppOHLCvsPost2Chart(WPARAM wParam, LPARAM lParam)
{
    // The pane names its data set by store and position; the chart keeps its path.
    auto* store = reinterpret_cast<VantroMgr*>(wParam);
    Qelpevent_Guard(QStringLiteral("CVantroChartView::OnAppOHLCvsPost2Chart"), [&] {
        DovraField item = store ? store->Qelpos2Object(Qelpos(lParam)) : DovraField();
        if (!item)
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(QStringLiteral("CVantroChartView::OnAppOHLCvsPost2Chart"))
                .Message(QStringLiteral("The posted data set is not in its store"))
                .Throw();
        rebindDataSet(Dovra_GetPath(item));
    });
    return true;
}

void CVantroOHLCvView::rebindDataSet(const QString& path)
{
    // The path must be bound before ReloadBars, which has the document build its bars anew.
    BindDataSetPath(path);
    UpdateStockDetails();
    ReloadBars();
    SetRecalcMask(ChartRecalc::Focus | ChartRecalc::Limits | ChartRecalc::VScroll | ChartRecalc::ScrollPos |
                      ChartRecalc::Stack | ChartRecalc::Pending,
                  0);
}

void CVantroOHLCvView::closeWindow()
{
    ChartViews_CloseWindow(this);
}

// The chart node item a chart was built from: the chart keeps its own settings in an
// attribute item of it.
DovraField CVantroOHLCvView::chartNodeItem(ChartCtrl* chart)
{
    DovraField props = chart->r_Props();
    // An empty result is handed back as it is, so callers test the item before using it.
    return props && props.IsAttribute() ? props.GetParent() : props;
}

// Each child of the field is one command, known by its name in any letter case, and wParam tells
// which chart it concerns. Commands that need a chart are passed over when none is found.
int CVantroOHLCvView::On_ChartCtrl(DovraField* field, WPARAM wParam, LPARAM)
{
    if (!field)
        return 1;
    Qelpevent_Guard(QStringLiteral("CVantroOHLCvView::On_ChartCtrl"), [&] {
        DovraField items = *field;
        for (int i = 0; i < items.GetCount(); ++i) {
            const DovraField item = items.Child(i);
            const QString name = item.GetName().toLower();
            // Looked up again for each command, because an earlier one in the same event may have
            // dropped the chart.
            ChartCtrl* chart = chartOfParam(wParam);
            if ((name == QLatin1String("shuffleup") || name == QLatin1String("shuffledown")) && chart) {
                // The neighbour is the nearest shown chart, so hidden charts in between do not
                // make a move look as if nothing happened.
                ChartCtrl* other =
                    name == QLatin1String("shuffleup") ? chart->ShownNeighbourAbove() : chart->ShownNeighbourBelow();
                if (other) {
                    chart->SwapChart(other);
                    m_stack->ReorderChartCtrl();
                    // The stored items are swapped too. OnInitialUpdate builds the stack in node
                    // order, so without this the old order would return when the document is
                    // opened again.
                    DovraField mine = chartNodeItem(chart);
                    DovraField theirs = chartNodeItem(other);
                    if (mine && theirs)
                        Dovra_Swap(mine, theirs);
                }
            } else if ((name == QLatin1String("drop") || name == QLatin1String("eadrop")) && chart) {
                const DovraField props = chartNodeItem(chart);
                const bool ask = name == QLatin1String("drop");
                // Only "drop" asks; "eadrop" removes without a question. Any answer but Yes leaves
                // the chart alone and goes on to the next command.
                if (ask
                    && Vantro_MessageBox(QStringLiteral("Are you sure you wish permanently remove item from chart stack?\n"
                                                        "Alternatively use the Hide menu option and recover item later"),
                                         props.GetName(), MB_YESNOCANCEL | MB_ICONQUESTION, this)
                        != IDYES)
                    continue;
                // The workspace is told while the chart and its item are still in place; the stack
                // drops them afterwards.
                if (m_workspace && props)
                    m_workspace->TriggerDELETE(props);
                // Cleared before the chart goes, because RecalcLayout and ShowReplayCursor follow
                // this pointer whenever it is not null.
                if (chart == m_priceChart)
                    m_priceChart = nullptr;
                m_stack->DropChartCtrl(chart, m_chartNode);
            } else if (name == QLatin1String("hide") && chart) {
                // Hiding only clears the chart's shown state and its window. The chart stays in
                // the stack, where OnChartAdd or OnStackItem can bring it back.
                chart->ObjectEoD(0);
                if (QWidget* w = chart->GetChartWindow()) {
                    w->hide();
                    w->setEnabled(false);
                }
                m_stack->ReorderChartCtrl();
            } else if (name == QLatin1String("recalclayout")) {
                m_stack->ReorderChartCtrl();
            } else if (name == QLatin1String("createchartctrl")) {
                const QString keyword = item.r_data().c_wstr();
                // The keyword serves as both the kind and the item name.
                if (ChartCtrl* created = CreateChartCtrl(keyword, keyword)) {
                    m_stack->AddTailChartCtrl(created);
                    created->SetEALocks(EALock_Created, 0);
                }
            }
            RecalcScrollSizes();
            SetRecalcMask(ChartRecalc::Usual | ChartRecalc::Stack, 0);
        }
    });
    return 1;
}

int CVantroOHLCvView::On_VantroProperties(DovraField* edited, WPARAM, LPARAM)
{
    if (!edited)
        return 0;
    // The edited item is recognised by name alone. Other names change nothing in the model but
    // still get a repaint and the result 1.
    const QString name = edited->GetName();
    const DovraData& value = edited->r_data();
    if (name == QLatin1String("StackHeight")) {
        m_model.SetStackHeight(value.c_uint());
        RecalcScrollSizes();
        syncScrollBar();
    } else if (name == QLatin1String("StackTypeID")) {
        SetStackType(value.c_uint());
    } else if (name == QLatin1String("DaysinWeek")) {
        m_model.SetDaysinWeek(value.c_uint());
        SetRecalcMask(ChartRecalc::Usual, 0);
    }
    viewport()->update();
    return 1;
}

int CVantroOHLCvView::StackItemCount() const
{
    int n = 0;
    // Hidden charts count too, so this can exceed the number of charts on screen.
    for (ChartCtrl* c = m_stack->GetHeadChartCtrl(); c; c = c->GetNextChart())
        ++n;
    return n;
}

void CVantroOHLCvView::OnChartAdd(int id)
{
    Qelpevent_Guard(QStringLiteral("CVantroOHLCvView::OnChartAdd"), [&] {
        const ChartKindInfo* kind = AddKind(id);
        const QString keyword = kind ? QString::fromLatin1(kind->keyword) : QString();
        if (!kind || !ChartFactory_IsRegistered(keyword))
            return;
        // A hidden chart of the same kind is brought back before a new one is made, so its
        // settings are kept. The first one from the head of the stack is taken.
        ChartCtrl* hidden = nullptr;
        for (ChartCtrl* c = m_stack->GetHeadChartCtrl(); c && !hidden; c = c->GetNextChart())
            if (c->GetKey() == kind->addId && !c->IsObjectEoD())
                hidden = c;
        if (hidden) {
            hidden->ObjectEoD(1);
            if (QWidget* w = hidden->GetChartWindow()) {
                w->show();
                w->setEnabled(true);
            }
            m_stack->ReorderChartCtrl();
        } else {
            QString name = keyword;
            // The first chart takes the plain keyword, the second gets "-01" and the third "-02".
            // When "-02" is taken as well, n is 3 and the error is thrown, which gives the limit
            // of three named in the message.
            for (int n = 1; m_chartNode.Exists(name); ++n) {
                if (n > 2)
                    Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                        .Module_(QStringLiteral("CVantroOHLCvView::OnChartAdd"))
                        .Message(QStringLiteral("Attempt to exceed %1 %2 items in chart stack").arg(3).arg(keyword))
                        .Advice(QStringLiteral("Sequence abandoned"))
                        .Throw();
                name = QString::asprintf("%s-%02i", qPrintable(keyword), n);
            }
            if (ChartCtrl* chart = CreateChartCtrl(keyword, name)) {
                m_stack->AddTailChartCtrl(chart);
                // The workspace hears of the insertion only after the chart has been made and
                // added, so a failed creation announces nothing.
                if (m_workspace)
                    m_workspace->TriggerINSERT(m_chartNode);
                m_stack->ReorderChartCtrl();
            }
        }
        RecalcScrollSizes();
        SetRecalcMask(ChartRecalc::Usual | ChartRecalc::Stack, 0);
    });
}

ChartCtrl* CVantroOHLCvView::stackItem(int id) const
{
    // An id is a position counted from the head: StackItemFirst + 2 is the third chart. It holds
    // only until the stack changes order, so ids should not be kept. A position past the end gives
    // null.
    int index = id - ChartCmd::StackItemFirst;
    if (index < 0 || id > ChartCmd::StackItemLast)
        return nullptr;
    ChartCtrl* c = m_stack->GetHeadChartCtrl();
    for (; c && index > 0; c = c->GetNextChart())
        --index;
    return c;
}

QList<QPair<int, QString>> CVantroOHLCvView::StackItemMenu() const
{
    QList<QPair<int, QString>> items;
    // The numbering runs from the head with hidden charts included, and must stay the same as the
    // count in stackItem, or a menu entry would switch the wrong chart.
    int id = ChartCmd::StackItemFirst;
    for (ChartCtrl* c = m_stack->GetHeadChartCtrl(); c && id <= ChartCmd::StackItemLast; c = c->GetNextChart())
        items.push_back({id++, c->GetUniqueTag()});
    return items;
}

void CVantroOHLCvView::OnStackItem(int id)
{
    ChartCtrl* c = stackItem(id);
    if (!c)
        return;
    // The command is a switch: on holds the state to change to, and the chart's flag and its
    // window are both set from it so that they stay equal.
    const int on = c->IsObjectEoD() ? 0 : 1;
    c->ObjectEoD(on);
    if (QWidget* w = c->GetChartWindow()) {
        w->setVisible(on);
        w->setEnabled(on);
    }
    m_stack->ReorderChartCtrl();
    RecalcScrollSizes();
    SetRecalcMask(ChartRecalc::Usual | ChartRecalc::Stack, 0);
}

bool CVantroOHLCvView::OnBarSize(const QString& text)
{
    return OnBarEdit(ChartCmd::BarSize, text);
}

bool CVantroOHLCvView::OnBarGap(const QString& text)
{
    return OnBarEdit(ChartCmd::BarGap, text);
}

bool CVantroOHLCvView::OnBarEdit(int id, const QString& text)
{
    const bool size = id == ChartCmd::BarSize;
    unsigned v = 0;
    const bool parsed = ParseEdit(text, v);
    // The value in force (the field shown again after a refusal) changes nothing.
    if (parsed && v == (size ? m_model.BarSize() : m_model.BarGap()))
        return true;
    // The setter runs only for text that parsed, and its false result means the model refused the
    // value, so unreadable and refused input share one message.
    if (!parsed || !(size ? m_model.SetBarSize(v) : m_model.SetBarGap(v))) {
        // Reported before the ribbon's field goes back to the value in force, so the
        // user learns why the typed value did not take.
        const QString what = size ? QStringLiteral("Bar size") : QStringLiteral("Bar gap");
        // The event ends in Cancel instead of Throw, so control comes back and the caller gets
        // false. CommandText reads the model, so the advice shows the value still in force.
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("CVantroOHLCvView::") + (size ? QStringLiteral("OnBarSize") : QStringLiteral("OnBarGap")))
            .Message(QStringLiteral("%1 \"%2\" is not a whole number from %3 to %4")
                         .arg(what, text.trimmed())
                         .arg(size ? ChartViewLimits::BarSizeMin : ChartViewLimits::BarGapMin)
                         .arg(size ? ChartViewLimits::BarSizeMax : ChartViewLimits::BarGapMax))
            .Advice(QStringLiteral("The chart keeps %1 %2").arg(what.toLower(), CommandText(id)))
            .Cancel(true);
        return false;
    }
    SetRecalcMask(ChartRecalc::Usual, 0);
    return true;
}

bool CVantroOHLCvView::OnCommandEdit(int id, const QString& text)
{
    if (id == ChartCmd::BarSize)
        return OnBarSize(text);
    if (id == ChartCmd::BarGap)
        return OnBarGap(text);
    return false;
}

QList<QPair<int, QString>> CVantroOHLCvView::CommandMenu(int id) const
{
    QList<QPair<int, QString>> items;
    if (id == ChartCmd::AddChart) {
        // The add ids may have gaps; those the factory has no kind for give no entry.
        for (int add = ChartCmd::ChartAddFirst; add <= ChartCmd::ChartAddLast; ++add)
            if (const ChartKindInfo* kind = AddKind(add))
                items.push_back({add, QString::fromLatin1(kind->keyword)});
        // By name, so that an indicator is found where the reader looks for it.
        std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
            return QString::compare(a.second, b.second, Qt::CaseInsensitive) < 0;
        });
    } else if (id == ChartCmd::StackItems) {
        items = StackItemMenu();
    }
    return items;
}

QString CVantroOHLCvView::CommandText(int id) const
{
    if (id == ChartCmd::BarSize || id == ChartCmd::BarGap)
        return QString::asprintf("%i", int(id == ChartCmd::BarSize ? m_model.BarSize() : m_model.BarGap()));
    return CVantroChartView::CommandText(id);
}

bool CVantroOHLCvView::OnCommand(int id)
{
    using namespace ChartCmd;
    if (id >= PeriodFirst && id <= PeriodLast) {
        // The commands follow the units in order, starting at 1: PeriodFirst + 2 means unit 3.
        // OnUpdateCommand uses the same sum for its tick.
        SetPeriodUnits(id - PeriodFirst + 1);
        SetRecalcMask(ChartRecalc::Window | ChartRecalc::Bars | ChartRecalc::Charts | ChartRecalc::Zoom, 0);
        m_scripts->ReRun();   // only after a run the user started here
        return true;
    }
    if ((id >= ZoomFirst && id <= ZoomLast) || id == ID_ZOOM_AUTO) {
        unsigned type = unsigned(id);
        // The automatic zoom command is a switch: while it is on, the type held by the model is
        // asked for instead, otherwise the automatic type.
        if (id == ID_ZOOM_AUTO)
            type = m_model.ZAuto() ? m_model.ZTypeID() : unsigned(ChartZoom::ID_ZOOM_AUTO);
        m_model.SetZoomType(type, barsWidth());
        // Must follow SetZoomType, since the horizontal range is worked out from the new period.
        RecalcScrollSizes();
        SetRecalcMask(ChartRecalc::Window | ChartRecalc::Charts | ChartRecalc::Bars, 0);
        return true;
    }
    if (id >= StackTypeFirst && id <= StackTypeLast) {
        // The command ids double as the model's stack type values, so no conversion is needed here
        // or when the tick is set.
        SetStackType(unsigned(id));
        RecalcScrollSizes();
        SetRecalcMask(ChartRecalc::Usual | ChartRecalc::Stack, 0);
        return true;
    }
    if (id >= ChartAddFirst && id <= ChartAddLast) {
        OnChartAdd(id);
        return true;
    }
    if (id >= StackItemFirst && id <= StackItemLast) {
        OnStackItem(id);
        return true;
    }
    if (id == Refresh) {
        ReloadBars();
        return true;
    }
    if (id == AddChart || id == StackItems)
        return true;   // menu buttons
    if (id == Properties) {
        OnOHLCvChartProperties();
        return true;
    }
    return CVantroChartView::OnCommand(id);
}

bool CVantroOHLCvView::OnUpdateCommand(int id, bool& enabled, bool& checked)
{
    using namespace ChartCmd;
    // Both results get a default first, so each branch below sets only what differs.
    enabled = true;
    checked = false;
    if (id >= PeriodFirst && id <= PeriodLast) {
        checked = id - PeriodFirst + 1 == m_model.PeriodUnits();
        return true;
    }
    if (id >= ZoomFirst && id <= ZoomLast) {
        // While the automatic zoom is on, no fixed zoom is ticked, even though the model still
        // holds a type.
        checked = unsigned(id) == m_model.ZTypeID() && !m_model.ZAuto();
        return true;
    }
    if (id == ID_ZOOM_AUTO) {
        checked = m_model.ZAuto();
        return true;
    }
    if (id >= StackTypeFirst && id <= StackTypeLast) {
        checked = unsigned(id) == m_model.StackType();
        return true;
    }
    if (id == AddChart) {
        // Limits only whether the button can be used; OnChartAdd applies its own limit for each
        // kind.
        enabled = StackItemCount() < 99;
        return true;
    }
    if (id >= ChartAddFirst && id <= ChartAddLast) {
        const ChartKindInfo* kind = AddKind(id);
        enabled = kind && ChartFactory_IsRegistered(QString::fromLatin1(kind->keyword));
        // Ticked as soon as the stack holds a chart of this kind; the search starts at the head
        // because no previous chart is given.
        checked = kind && m_stack->FindNextChartCtrl(nullptr, kind->addId);
        return true;
    }
    if (id == StackItems) {
        enabled = StackItemCount() > 0;
        return true;
    }
    if (id >= StackItemFirst && id <= StackItemLast) {
        ChartCtrl* c = stackItem(id);
        enabled = c != nullptr;
        checked = c && c->IsObjectEoD();
        return true;
    }
    if (id == Refresh || id == Properties || id == BarSize || id == BarGap)
        return true;
    return CVantroChartView::OnUpdateCommand(id, enabled, checked);
}

void CVantroOHLCvView::OnOHLCvChartProperties()
{
    Qelpevent_Guard(QStringLiteral("CVantroOHLCvView::OnOHLCvChartProperties"), [&] {
        const DovraField state = m_model.ViewStateNode();
        CQelpropertiesWnd* wnd = OpenPropList(bool(state), QStringLiteral("OHLCvs Category"));
        // Without a property window there is nothing to fill, and the return leaves only the
        // lambda.
        if (!wnd)
            return;
        CMFCPropertyGridProperty* stack = wnd->AddGroup_HEADING(nullptr, QStringLiteral("OHLCvs Chart Stack"),
                                                                 QStringLiteral("OHLCvs category chart stack properties"));
        wnd->AddItem(stack, state.SelectItem(ChartViewKey::DaysinWeek), QStringLiteral("Days in Week"),
                     QStringLiteral("Number of observed weeks days, usually 5 or 7"));
        wnd->AddItem_ENUM(stack, state.SelectItem(ChartViewKey::StackTypeID),
                          {{QStringLiteral("No Scroll"), ChartZoom::StackNoScroll},
                           {QStringLiteral("Fixed"), ChartZoom::StackFixed},
                           {QStringLiteral("Dynamic"), ChartZoom::StackDynamic}},
                          QStringLiteral("Stack Type"), QStringLiteral("Stack scrolling type from: No Scroll, Fixed or Dynamic"));
        wnd->AddItem(stack, state.SelectItem(ChartViewKey::StackHeight), QStringLiteral("Fixed Size"),
                     QStringLiteral("Height of chart stack in pixels"));
        CMFCPropertyGridProperty* scripts = wnd->AddGroup_HEADING(
            nullptr, QStringLiteral("Active Expert Advisor Scripts"), QStringLiteral("Active local and global Expert Advisor scripts"));
        // No script runs in this view yet: the rows show the paths as stored.
        const DovraAttr chart = m_chartNode.r_Attr();
        // Tested with Exists first, so a chart without a stored script gives an empty row.
        const QString local = chart.Exists(QStringLiteral("EA1")) ? chart.SelectItem(QStringLiteral("EA1")).r_data().c_wstr() : QString();
        wnd->AddGroup(scripts, local, QStringLiteral("Local Script"),
                      QStringLiteral("Local Expert Advisor script, specific to this OHLCvs chart. Run via {LOCAL} button "
                                     "EAdvisor's panel"));
        wnd->AddGroup(scripts, QString(), QStringLiteral("Global Script"),
                      QStringLiteral("Global Expert Advisor script, common across all OHLCvs charts. Run via {GLOBAL} button "
                                     "EAdvisor's panel"));
        wnd->ExpandAll();
    });
}

QWidget* ChartViews_OpenPriceView(VantroMgr* workspace, const QString& documentPath)
{
    // The kinds must be registered before the document opens, because its charts are made through
    // the factory.
    ChartViews_RegisterKinds();
    auto view = std::make_unique<CVantroOHLCvView>(workspace);
    // On failure the unique_ptr deletes the view. On success release hands it over, and the caller
    // owns a view that has no parent.
    if (!view->OpenDocument(documentPath))
        return nullptr;
    return view.release();
}
