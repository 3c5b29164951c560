/*
 * Shows a chart node's bars as point-and-figure columns on one cell grid and scrolls by moving a
 * window of columns and boxes rather than pixels. The series computes the columns, the model keeps
 * unit, box style, value limits and window, and the chart axes and scroll bars are set from the
 * model. After a change the value limits must be brought up to date first; RecalcZoom then counts
 * the visible cells, sizes the bars, settles the window and lays the charts out. Scrolling, ribbon
 * edits, font changes and replay moves all end there. A reload deletes the charts and builds them
 * again.
 */
#include "CVantroPFigureView.h"
#include "ChartScriptRuns.h"

#include "ChartViewCommon.h"
#include "ChartZoom.h"
#include "PFigureGrid.h"

#include "Controls/ChartPFigureCtrl.h"
#include "Controls/GraphCStack.h"
#include "DSeries/GraphDSeriesPFigure.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLegend.h"
#include "ObjectModel/GraphOHLCvsDSet.h"
#include "ObjectModel/VantroplotCodes.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiClipboard.h"
#include "DovrauiDC.h"
#include "DovrauiMessage.h"
#include "DovrauiModal.h"
#include "DovrauiPump.h"
#include "DovrauiRecords.h"
#include "Qelpevent.h"
#include "Vantroscript.h"
#include "VantroMgr.h"
#include "Vantrohub.h"
#include "DovraPrintf.h"

#include <QImage>
#include <cfloat>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace CVantroPFigureView_detail {

// One record for all views of this class: the constructor hands it to the base, and OpenViewCount
// and ActiveView read it.
ChartViewRecord g_pfigureViews{.open = 0, .active = nullptr, .ribbonContext = ID_CONTEXT_CHART_PFigure, .module = "CPFigureChartView"};

const QString kPFigureInitModule = QStringLiteral("CPFigureChartView::OnInitialUpdate");
// These tags name the axes when a series is attached, and syncWindow finds the axes again by the
// same tags, so both uses must agree.
const QString kPFigureTimeAxis = QStringLiteral("PFigure");
const QString kPFigurePriceAxis = QStringLiteral("Price");

// The scroll code a Qt scroll bar's action stands for (-1: none).
int ScrollCodeOf(int action)
{
    // Both scroll bars share these codes, so LineUp also stands for one step to the left. Actions
    // without a code give -1, which onScrollAction drops.
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return PFigureGrid::LineUp;
    case QAbstractSlider::SliderSingleStepAdd: return PFigureGrid::LineDown;
    case QAbstractSlider::SliderPageStepSub: return PFigureGrid::PageUp;
    case QAbstractSlider::SliderPageStepAdd: return PFigureGrid::PageDown;
    case QAbstractSlider::SliderMove: return PFigureGrid::ThumbTrack;
    case QAbstractSlider::SliderToMinimum: return PFigureGrid::Top;
    case QAbstractSlider::SliderToMaximum: return PFigureGrid::Bottom;
    default: return -1;
    }
}

} // namespace CVantroPFigureView_detail

using namespace CVantroPFigureView_detail;

// The view's chart object: the base's sinks and the point-and-figure menu's.
class CVantroPFigureView::ViewObject : public CVantroChartView::ChartViewObject
{
    QELP_DECLARE_SNKMAP()
public:
    explicit ViewObject(CVantroPFigureView& view) : ChartViewObject(view), m_view(view) {}
    int On_CtrlPFigure(DovraField* f, WPARAM w, LPARAM l) { return m_view.On_CtrlPFigure(f, w, l); }

private:
    CVantroPFigureView& m_view;
};

const Qelp_SNKMAP* CVantroPFigureView::ViewObject::QelpeerSnkMap()
{
    // Chained to the base's map, so the base's sinks stay reachable and only the menu's sink is
    // added. The map is static and shared by all view objects of this class.
    static const Qelp_SNKMAP map(ChartViewObject::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_CtrlPFigure, &ViewObject::On_CtrlPFigure),
    });
    return &map;
}

CVantroPFigureView::CVantroPFigureView(VantroMgr* workspace, QWidget* parent)
    : CVantroChartView(workspace, g_pfigureViews, parent)
{
    CreateViewParts(new ViewObject(*this));
    // Qt emits actionTriggered after it has moved the slider position but before the bar's value
    // follows, so the handler sees both the old value and the requested position.
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { onScrollAction(Qt::Horizontal, action); });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { onScrollAction(Qt::Vertical, action); });
}

CVantroPFigureView::~CVantroPFigureView()
{
    // The script runs end first, then the base's parts, while the charts still exist. The view
    // deletes the charts itself; the stack goes last.
    m_scripts.reset();
    CloseViewParts();
    for (ChartPFigureCtrl* chart : m_charts)
        delete chart;
    m_charts.clear();
    delete m_stack;
}

int CVantroPFigureView::OpenViewCount()
{
    return g_pfigureViews.open;
}

CVantroPFigureView* CVantroPFigureView::ActiveView()
{
    // The cast holds because only this class passes this record to the base.
    return static_cast<CVantroPFigureView*>(g_pfigureViews.active.data());
}

void CVantroPFigureView::OnInitialUpdate()
{
    Qelpevent_Guard(kPFigureInitModule, [&] {
        CreateChartSinks({SNK_CtrlPFigure});
        m_object->RegisterTarget(m_stack, QELP_REGID);

        m_chartNode = m_doc.Node();
        // Leaves only the guarded block: the view stays open without charts and the viewport is
        // still repainted.
        if (!m_chartNode || !m_workspace)
            return;
        m_model.Bind(m_chartNode);
        m_legendId = m_nextId++;
        buildCharts(OpenChartNode(kPFigureInitModule, m_model.ViewStateNode(), m_legendId));
        WatchChartNode();
        // Needs the charts built above: without one, SetBoxStyle only stores the format id and
        // computes neither limits nor scroll ranges.
        SetPeriodUnits(m_model.PeriodUnits());
        LayoutStack();
        // The grid size must be known before RecalcZoom, which divides the viewport into cells of
        // that size.
        RecalcGridSize();
        RecalcZoom();
        postCommand(PFigureCmd::Properties);
    });
    viewport()->update();
}

// Builds one chart with one series for each view-list child named as a chart, ignoring case, and
// skips other children. m_chart and m_series end up naming the last pair built; style, limits and
// ribbon edits go through these two. `bars` may be null, in which case the charts are built
// without data.
void CVantroPFigureView::buildCharts(GraphOHLCvsDSet* bars)
{
    DovraField state = m_model.ViewStateNode();
    const DovraField list = m_chartNode.DeclareItem(PFigureKey::ViewList);
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list.Child(i).GetName().compare(PFigureKey::Chart, Qt::CaseInsensitive) != 0)
            continue;
        auto* chart = new ChartPFigureCtrl(PFigureKey::Chart);
        m_charts.push_back(chart);
        m_chart = chart;
        m_object->RegisterTarget(chart, QELP_REGID);
        chart->CreateGridProps(m_object, state);
        // The 200 by 200 rectangle is only a start; LayoutStack gives the chart its place.
        chart->Create(ChartCtrl::Style_Child | ChartCtrl::Style_Visible, RECT{0, 0, 200, 200}, viewport(), m_nextChartId++);
        // Qt then no longer clears the background before a paint, so the chart window has to fill
        // its whole area itself.
        if (QWidget* w = chart->GetChartWindow())
            w->setAttribute(Qt::WA_OpaquePaintEvent);
        auto* series = new GraphDSeriesPFigure(kPFigurePriceAxis, 1);
        m_series = series;
        series->CreateGridProps(m_object, chart->r_GridProps());
        chart->AttachDSeries(series, kPFigureTimeAxis, kPFigurePriceAxis);
        // Through the pane, as every chart takes them: under replay it loads them as
        // they stood at the cursor's end.
        if (GraphForm* form = chart->GetGraphForm(); form && bars)
            form->LatchOHLCvsDSet(bars);
        series->RecalcDSet(0, 1);
        // Gives up the creating reference; from here the attached chart keeps the series alive.
        // m_series is a plain pointer and must be cleared whenever the charts are deleted, as
        // ReloadBars does.
        series->Release();
        // The stored count reaches the columns (the series starts with 3).
        if (series->GetReversals() != m_model.Reversals())
            series->SetReversals(m_model.Reversals());
        chart->EoDShades(1, kPFigureTimeAxis, kPFigurePriceAxis);
        chart->SetPUnits(m_model.PeriodUnits());
        // A chart built anew (the data set changed) stops at the replay cursor and
        // inspects as the charts before it did.
        JoinModes(chart);
    }
}

void CVantroPFigureView::SetPeriodUnits(int unit)
{
    // The charts get the unit the model returns, which need not be the one asked for.
    const int u = m_model.SetPeriodUnits(unit);
    for (ChartPFigureCtrl* chart : m_charts)
        chart->SetPUnits(u);
    // Another unit means other columns, so the current style is applied again to renew the value
    // limits and scroll ranges. Callers still have to run RecalcZoom to move the window.
    SetBoxStyle(m_model.FormatID());
}

void CVantroPFigureView::SetBoxStyle(unsigned id)
{
    // Without a chart there is nothing to compute; the stored id is applied when SetPeriodUnits
    // runs after the charts are built.
    if (!m_chart) {
        m_model.StoreFormatID(id);
        return;
    }
    // A pending trend line belongs to the old columns.
    if (m_toolKind) {
        m_toolKind = 0;
        for (ChartPFigureCtrl* chart : m_charts)
            chart->DToolItemEoD(0);
    }
    const PFigureGrid::BoxStyle& style = PFigureGrid::StyleOf(id);
    m_chart->SetChartStyle(style.method);
    // Stores the id of the style that StyleOf found, not the id passed in, so the model and the
    // chart's method agree.
    m_model.SetBoxStyle(style.id);
    // The limits come first because the scroll ranges are worked out from the limits in the model.
    RecalcValueLimits();
    RecalcScrollSizes();
}

// The cell size follows from the height of an "X" in the chart font and serves for both columns
// and boxes. Callers run RecalcZoom afterwards, since another cell size changes how many cells
// fit.
void CVantroPFigureView::RecalcGridSize()
{
    LOGFONTcrx font = m_model.Font();
    // Any rotation is removed from this local copy, so the letter is measured, and later drawn,
    // upright; the stored font is not touched.
    font.font.lfEscapement = 0;
    font.font.lfOrientation = 0;
    // A one-pixel image is enough of a paint device to measure text without a window.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter dc(&probe);
    dc.setFont(LOGFONTW_ToQFont(font.font));
    m_gridSize = PFigureGrid::GridSize(CDC_GetStringRect(&dc, QStringLiteral("X")).height());
    dc.end();
    // Every chart draws on the same grid.
    for (ChartPFigureCtrl* chart : m_charts)
        chart->SetGridSize(unsigned(m_gridSize), font.font);
    RecalcVisibleCells();
    RecalcValueLimits();
}

void CVantroPFigureView::RecalcVisibleCells()
{
    m_model.SetVisibleCells(PFigureGrid::VisibleCells(viewport()->width(), m_gridSize),
                            PFigureGrid::VisibleCells(viewport()->height(), m_gridSize));
}

void CVantroPFigureView::RecalcValueLimits()
{
    // Without a series the model keeps the limits it has.
    if (!m_series)
        return;
    // The columns of the shown unit and style, computed now if they are pending.
    m_series->RecalcDSet(0, 1);
    m_series->RecalcLayout(0);
    // The columns and boxes the series shows: under replay those of the bars up to the
    // cursor, so that neither the windows nor the scroll ranges reach one drawn after it.
    double low = -DBL_MAX, high = -DBL_MAX;
    // The x limits are column numbers, low and high are box values. Both start at -DBL_MAX, which
    // remains as "no value" if the range holds no box.
    m_series->SummariseLimitsX(m_series->ValueXmin(), m_series->ValueXmax(), low, high);
    m_model.SetValueLimits(m_series->ValueXmin(), m_series->ValueXmax(), low, high);
}

void CVantroPFigureView::OnReplayMoved()
{
    if (!m_series)
        return;
    // The series bound their columns and boxes to the bars up to the cursor; the value
    // limits, the window of columns and the scroll ranges follow, so that neither a window
    // nor a scroll reaches a later column or box (a window that follows the end ends at
    // the last column shown). The box axis stays the charts' own fit of the boxes shown.
    RecalcValueLimits();
    // Passing false skips the sync of the box window; only the column window is settled again.
    RecalcZoom(false);
}

// Turns the model's limits and visible cells into pixel ranges for both bars. It needs current
// limits and cell counts, which is why RecalcZoom calls it after RecalcVisibleCells.
void CVantroPFigureView::RecalcScrollSizes()
{
    const int w = viewport()->width(), h = viewport()->height();
    const int htotal = PFigureGrid::ScrollTotal(m_model.LastX() - m_model.FirstX(), m_model.VisibleColumns(), w);
    const int vtotal = PFigureGrid::ScrollTotal(m_model.HighY() - m_model.LowY(), m_model.VisibleRows(), h);
    // Sizing the bars moves no window: the window moves the bars (SyncPeriodScroll).
    QScrollBar* hb = horizontalScrollBar();
    QScrollBar* vb = verticalScrollBar();
    const QSignalBlocker blockH(hb);
    const QSignalBlocker blockV(vb);
    // The range is what does not fit: a total of 1500 pixels in a viewport 600 wide gives 0 to 900
    // with a page of 600. A total of 600 or less gives 0 to 0, so there is nothing to scroll.
    hb->setRange(0, std::max(0, htotal - w));
    // Page and single steps are kept at 1 or more, even for a viewport or a cell size of zero.
    hb->setPageStep(std::max(1, w));
    hb->setSingleStep(std::max(1, m_gridSize));
    vb->setRange(0, std::max(0, vtotal - h));
    vb->setPageStep(std::max(1, h));
    vb->setSingleStep(std::max(1, m_gridSize));
}

void CVantroPFigureView::SyncPeriodScroll()
{
    syncWindow(Qt::Horizontal);
}

void CVantroPFigureView::SyncRangeScroll()
{
    syncWindow(Qt::Vertical);
}

// Brings one direction into line: the model settles its window, the matching axis of each chart
// takes the window as its view limits, and the scroll bar is placed to suit. The bar is a result
// here, never the source.
void CVantroPFigureView::syncWindow(Qt::Orientation orientation)
{
    if (!m_series)
        return;
    const bool h = orientation == Qt::Horizontal;
    if (h) {
        m_model.SyncPeriod();
    } else {
        // While the window follows the end, the rows are chosen to show the boxes of the visible
        // columns. The column window must therefore be settled first, so RecalcZoom syncs the
        // period before the range.
        if (m_model.FollowsEnd()) {
            double low = -DBL_MAX, high = -DBL_MAX;
            m_series->SummariseLimitsX(m_model.ZoomPeriodMin(), m_model.PeriodEnd(), low, high);
            // Columns without any box leave both values at -DBL_MAX, and the row window stays
            // where it was.
            if (low != -DBL_MAX && high != -DBL_MAX)
                m_model.ShowBoxes(low, high);
        }
        m_model.SyncRange();
    }
    const double start = h ? m_model.ZoomPeriodMin() : m_model.ZoomPRangeMin();
    const double end = h ? m_model.PeriodEnd() : m_model.RangeEnd();
    const double first = h ? m_model.FirstX() : m_model.LowY();
    const double span = (h ? m_model.LastX() : m_model.HighY()) - first;
    const QString& tag = h ? kPFigureTimeAxis : kPFigurePriceAxis;
    for (ChartPFigureCtrl* chart : m_charts)
        if (GraphForm* form = chart->GetGraphForm())
            if (GraphAxis* axis = form->SelectAxis(tag)) {
                axis->SetViewLimitMin(start);
                axis->SetViewLimitMax(end);
                axis->RecalcLayout(8);
            }
    // The bar moves only if the data fills the window: with a span of 40 columns and 60 visible it
    // is left alone, with a span of 60 it is placed.
    if (span >= (h ? m_model.VisibleColumns() : m_model.VisibleRows())) {
        QScrollBar* bar = h ? horizontalScrollBar() : verticalScrollBar();
        const QSignalBlocker block(bar);
        bar->setValue(PFigureGrid::ScrollPosition(bar->minimum(), bar->maximum(), start, first, span));
    }
}

// Carries the model's window to everything that shows it. The order matters: visible cells, then
// scroll ranges, then the window, and only then the charts, which read the settled window.
void CVantroPFigureView::RecalcZoom(bool boxWindow)
{
    // A call that comes back in while the charts are laid out returns at once; AlignStackMargins
    // tests the same flag.
    if (m_inZoom)
        return;
    m_inZoom = true;
    RecalcVisibleCells();
    RecalcScrollSizes();
    SyncPeriodScroll();
    if (boxWindow)
        SyncRangeScroll();
    for (ChartPFigureCtrl* chart : m_charts) {
        chart->SetZoomPeriod(m_model.ZoomPeriodMin(), m_model.PeriodEnd(), m_model.ZoomPRangeMin(), m_model.RangeEnd());
        chart->RecalcLayout(16);
        chart->InvalidateChart();
    }
    // A new range can widen the value labels: the charts and the legend keep one
    // plot left and right edge, as the price view's stack does.
    const std::vector<ChartCtrl*> charts(m_charts.begin(), m_charts.end());
    ChartViews_AlignMargins(charts, charts, m_legend);
    if (m_legend)
        m_legend->update();
    viewport()->update();
    m_inZoom = false;
}

void CVantroPFigureView::AlignStackMargins()
{
    if (m_inZoom)
        return;
    // The layout helpers take base-class pointers, and a vector of derived pointers does not
    // convert, hence the copy. It owns nothing.
    const std::vector<ChartCtrl*> charts(m_charts.begin(), m_charts.end());
    // A false result ends here without a repaint. Since a chart's own repaint can ask for this
    // alignment, repainting regardless could go round without end.
    if (!ChartViews_AlignMargins(charts, charts, m_legend))
        return;
    for (ChartCtrl* chart : charts)
        chart->InvalidateChart();
    if (m_legend)
        m_legend->update();
    viewport()->update();
}

void CVantroPFigureView::LayoutStack()
{
    const int width = viewport()->width(), height = viewport()->height();
    // The legend is placed first because its height is taken from what the charts share.
    const int legendHeight = ChartViews_PlaceLegend(m_legend, width, height);
    const std::vector<ChartCtrl*> charts(m_charts.begin(), m_charts.end());
    std::vector<ChartZoom::StackChart> stack;
    // Keeps one chart from vanishing or crowding out the others: a reference height of 5 counts as
    // 20, one of 1500 as 1000.
    for (ChartCtrl* chart : charts)
        stack.push_back({std::clamp(chart->ReferenceHeight(), 20, 1000), true});
    // The charts share the client below the legend by their reference heights.
    const ChartZoom::StackLayout layout =
        ChartZoom::LayoutStack(stack, height, legendHeight, ChartZoom::StackNoScroll, unsigned(height));
    // The left and right margins found while placing the charts are then given to the charts and
    // the legend alike.
    const auto [left, right] = ChartViews_PlaceCharts(charts, layout, width, 0, false, viewport());
    ChartViews_SyncMargins(charts, m_legend, left, right);
}

QRect CVantroPFigureView::PlotRect(ChartPFigureCtrl* chart) const
{
    GraphForm* form = chart ? chart->GetGraphForm() : nullptr;
    if (!form)
        return QRect();
    // The pane less its axis margins.
    auto depth = [form](int side) {
        // A side without an axis takes no margin.
        const GraphAxis* a = form->SelectAxis(side);
        return a ? a->GetMarginDepth() : 0;
    };
    // adjusted() adds to each edge, so the right and bottom depths go in negative. A chart 500
    // wide with axes 40 deep on the left and 60 on the right leaves a plot 400 wide, starting 40
    // in.
    return ChartViews_ChartRect(chart, viewport())
        .adjusted(depth(GraphSide_Left), depth(GraphSide_Top), -depth(GraphSide_Right), -depth(GraphSide_Bottom));
}

int CVantroPFigureView::ShownBoxes() const
{
    if (!m_series)
        return 0;
    int shown = 0;
    // Both ends count: for a window from 10 to 19, boxes in columns 10 and 19 are included. The
    // row window is not looked at, so boxes scrolled out above or below still count.
    const double first = m_model.ZoomPeriodMin(), last = m_model.PeriodEnd();
    for (const GraphDSet* item : m_series->GetGraphDSet()) {
        const auto* box = static_cast<const PFigureItem*>(item);
        // The condition adds 1 or 0; an item without a glyph is not a box.
        shown += box->glyph && box->column >= first && box->column <= last;
    }
    return shown;
}

void CVantroPFigureView::onScrollAction(Qt::Orientation orientation, int action)
{
    const int code = ScrollCodeOf(action);
    if (code < 0)
        return;
    QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    // The slider position goes along as the track value, which a drag needs because the bar's
    // value is still the old one.
    scrollWindow(orientation, code, bar->sliderPosition());
}

void CVantroPFigureView::OnHScroll(int code, int track)
{
    scrollWindow(Qt::Horizontal, code, track);
}

void CVantroPFigureView::OnVScroll(int code, int track)
{
    scrollWindow(Qt::Vertical, code, track);
}

void CVantroPFigureView::scrollWindow(Qt::Orientation orientation, int code, int track)
{
    const bool h = orientation == Qt::Horizontal;
    QScrollBar* b = h ? horizontalScrollBar() : verticalScrollBar();
    // A snapshot of the bar before anything moves, since the calls below change its range and
    // value.
    const PFigureGrid::ScrollBar bar{b->minimum(), b->maximum(), b->value(), b->pageStep(), track};
    if (h)
        m_model.SetZoomPeriodMin(PFigureGrid::ScrollStart(code, m_model.ZoomPeriodMin(), bar, m_model.FirstX(),
                                                          m_model.LastX(), m_model.VisibleColumns()));
    else
        m_model.SetZoomPRangeMin(PFigureGrid::ScrollStart(code, m_model.ZoomPRangeMin(), bar, m_model.LowY(),
                                                          m_model.HighY(), m_model.VisibleRows()));
    // Settles the scrolled direction at once; RecalcZoom repeats the sync after sizing the bars
    // and updates the charts.
    syncWindow(orientation);
    RecalcZoom();
}

void CVantroPFigureView::OnMouseWheel(int delta)
{
    // The wheel moves only the box window; the columns shown stay the same.
    m_model.SetZoomPRangeMin(PFigureGrid::WheelStart(m_model.ZoomPRangeMin(), delta));
    SyncRangeScroll();
    RecalcZoom();
}

void CVantroPFigureView::scrollContentsBy(int, int)
{
    // The windows move through the scroll actions (OnHScroll, OnVScroll); the
    // charts are not scrolled as pixels.
}

void CVantroPFigureView::wheelEvent(QWheelEvent* e)
{
    // Qt gives the angle in eighths of a degree, usually 120 per wheel notch. The horizontal part
    // is not used.
    OnMouseWheel(e->angleDelta().y());
    // Accepted, so that the event is not passed on to the parent widget.
    e->accept();
}

void CVantroPFigureView::paintEvent(QPaintEvent*)
{
    PaintCharts();
    ReportAfterPaint(m_series != nullptr);
}

void CVantroPFigureView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    Qelpevent_Guard(QStringLiteral("CPFigureChartView::OnSize"), [&] {
        // A resize can arrive before the first update has set the chart node, or with an empty
        // viewport; there is nothing to lay out then.
        if (viewport()->width() <= 0 || viewport()->height() <= 0 || !m_chartNode)
            return;
        LayoutStack();
        // Without a range of columns only the stack is laid out; the window is recalculated once
        // the last column lies beyond the first.
        if (m_model.LastX() > m_model.FirstX()) {
            RecalcValueLimits();
            RecalcScrollSizes();
            RecalcZoom();
        }
    });
}

// --- Commands ---------------------------------------------------------------------------------------

bool CVantroPFigureView::isCommandTarget() const
{
    // The frame offers commands to the last active view of every kind; the
    // price chart's ribbon shares ids with this one, so only the window the
    // user is in takes them.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return !sub->mdiArea() || sub->mdiArea()->activeSubWindow() == sub;
    // A view outside any MDI subwindow has no other window to share its command ids with and takes
    // them all.
    return true;
}

void CVantroPFigureView::OnBoxStyle(int id)
{
    // The command ids of the three styles are also their format ids; OnUpdateCommand compares them
    // in the same way.
    SetBoxStyle(unsigned(id));
    LayoutStack();
    RecalcZoom();
}

void CVantroPFigureView::OnDataPeriod(int id)
{
    Qelpevent_Guard(QStringLiteral("CPFigureChartView::OnDataPeriod"), [&] {
        // The period commands are consecutive and units count from 1, so PeriodFirst gives unit 1
        // and PeriodFirst + 2 gives unit 3.
        SetPeriodUnits(id - PFigureCmd::PeriodFirst + 1);
        LayoutStack();
        RecalcZoom();
    });
    m_scripts->ReRun();   // only after a run the user started here
}

bool CVantroPFigureView::OnReversals(const QString& text)
{
    const std::optional<unsigned> n = PFigureGrid::ParseReversals(text);
    // Text that does not parse, or a count the model refuses, leaves the chart as it was.
    if (!n || !m_model.SetReversals(*n))
        return false;
    // Without a series the count stays in the model, and buildCharts hands it to the next series.
    if (m_series) {
        m_series->SetReversals(*n);
        m_model.FollowEnd();   // other reversals, other columns
        RecalcValueLimits();
    }
    RecalcZoom();
    return true;
}

bool CVantroPFigureView::OnEditManualBoxSize(const QString& text)
{
    const double size = PFigureGrid::ParseSize(text);
    // A box above the highest close would hold the whole history.
    if (!m_series || !std::isfinite(size) || !(size > 0.0) || size > m_series->HighestClose())
        return false;
    // Setting the size does not switch to the manual style: below, the style in force is applied
    // again to renew the limits.
    m_series->SetManualSize(size);
    m_model.FollowEnd();   // the old window's columns and boxes are gone
    SetBoxStyle(m_model.FormatID());
    LayoutStack();
    RecalcZoom();
    return true;
}

bool CVantroPFigureView::OnEditPercentBoxSize(const QString& text)
{
    const double value = PFigureGrid::ParseSize(text);
    bool outside = false;
    // The size set below is the result of ClampPercent, while the report quotes the value as
    // typed.
    const double percent = PFigureGrid::ClampPercent(value, &outside);
    if (outside) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("CPFigureChartView::OnEditPercentBoxSize"))
            .Message("Percentage %f outside of range (1.0 to 10.0)", value)
            .Advice("Percentages less than 1.0 produce exceptionally large charts")
            .Advice("Percentages greater than 10.0 filter out far to much detail")
            .Cancel();
    }
    if (m_series) {
        m_series->SetPercentSize(percent);
        m_model.FollowEnd();
        SetBoxStyle(m_model.FormatID());
        LayoutStack();
        RecalcZoom();
    }
    return true;
}

bool CVantroPFigureView::OnCommandEdit(int id, const QString& text)
{
    if (!isCommandTarget())
        return false;
    switch (id) {
    case PFigureCmd::Reversals: return OnReversals(text);
    case PFigureCmd::BoxSize: return OnEditManualBoxSize(text);
    case PFigureCmd::PercentSize: return OnEditPercentBoxSize(text);
    default: return false;
    }
}

QString CVantroPFigureView::CommandText(int id) const
{
    if (!isCommandTarget())
        return QString();
    switch (id) {
    case PFigureCmd::Reversals: return QString::asprintf("%i", int(m_model.Reversals()));
    // The box sizes live in the series, so without one the edit stays empty; the reversal count
    // comes from the model and can be shown regardless.
    case PFigureCmd::BoxSize: return m_series ? CString_Printf("%.2f", m_series->GetManualSize()) : QString();
    case PFigureCmd::PercentSize: return m_series ? CString_Printf("%.2f", m_series->GetPercentSize()) : QString();
    default: return CVantroChartView::CommandText(id);
    }
}

void CVantroPFigureView::ReloadBars()
{
    // The view is rebuilt on the bars read anew: its charts are deleted, so not while
    // one of them (or the view) runs a popup or dialog; then once that has been left.
    if (Vantro_ModalLoopUnder(this)) {
        // The deferred call runs this method from the start, so it tests for a modal loop again.
        Vantro_AfterModalLoops(this, QStringLiteral("ReloadBars"), [this] { ReloadBars(); });
        return;
    }
    Qelpevent_Guard(QStringLiteral("CVantroChartView::OnRefresh"), [&] {
        m_doc.DropCache();
        for (ChartPFigureCtrl* chart : m_charts)
            delete chart;
        m_charts.clear();
        // Both pointers refer to objects that went with the charts and must not be used until
        // buildCharts sets them again.
        m_chart = nullptr;
        m_series = nullptr;
        GraphOHLCvsDSet* bars = nullptr;
        // A failed read is kept rather than thrown here, so the view is still rebuilt, with null
        // bars, and stays usable. The failure is thrown at the end for the outer guard to handle.
        std::optional<Qelpevent> e = Qelpevent_Capture(QStringLiteral("CVantroChartView::OnRefresh"),
                                                       [&] { bars = m_doc.OHLCvsDSetFactory(true); });
        // Numbering starts again, so every reload gives its charts the same ids.
        m_nextChartId = 20001;
        m_stack->LatchOHLCvsDSet(bars);
        buildCharts(bars);
        // Qt does not show a child window by itself when it is created under a parent that is
        // already visible.
        for (ChartPFigureCtrl* chart : m_charts)
            if (QWidget* w = chart->GetChartWindow())
                w->show();
        // The same order as in the first update: unit and style, layout, cell size, then the
        // window.
        SetPeriodUnits(m_model.PeriodUnits());
        LayoutStack();
        RecalcGridSize();
        RecalcZoom();
        if (e)
            e->Throw();
    });
}

bool CVantroPFigureView::OnCommand(int id)
{
    using namespace PFigureCmd;
    if (!isCommandTarget())
        return false;
    switch (id) {
    case Traditional:
    case Percent:
    case Manual: OnBoxStyle(id); return true;
    case Properties: OnOHLCvChartProperties(); return true;
    case Refresh: ReloadBars(); return true;
    default: break;
    }
    if (id >= PeriodFirst && id <= PeriodLast) {
        OnDataPeriod(id);
        return true;
    }
    return CVantroChartView::OnCommand(id);
}

bool CVantroPFigureView::OnUpdateCommand(int id, bool& enabled, bool& checked)
{
    using namespace PFigureCmd;
    if (!isCommandTarget())
        return false;
    // Set before the switch, so each case states only what differs; the base also receives these
    // defaults for the ids it handles.
    enabled = true;
    checked = false;
    switch (id) {
    case Traditional:
    case Percent:
    case Manual: checked = m_model.FormatID() == unsigned(id); return true;
    case Reversals: return true;
    // Each size edit is open only while its own calculation type is in force, and closed without a
    // series.
    case BoxSize: enabled = m_series && m_series->GetCalcType() == PFigure_Manual; return true;
    case PercentSize: enabled = m_series && m_series->GetCalcType() == PFigure_Percent; return true;
    case Properties:
    case Refresh: return true;
    default: break;
    }
    if (id >= PeriodFirst && id <= PeriodLast) {
        checked = id - PeriodFirst + 1 == m_model.PeriodUnits();
        return true;
    }
    return CVantroChartView::OnUpdateCommand(id, enabled, checked);
}

void CVantroPFigureView::OnOHLCvChartProperties()
{
    Qelpevent_Guard(QStringLiteral("CPFigureChartView::OnOHLCvChartProperties"), [&] {
        const DovraField font = m_model.FontItem();
        CQelpropertiesWnd* wnd = OpenPropList(bool(font), QStringLiteral("PFigure Chart"));
        if (!wnd)
            return;
        CMFCPropertyGridProperty* heading = wnd->AddGroup_HEADING(nullptr, QStringLiteral("Point & Figure Chart View"),
                                                                  QStringLiteral("Workspace Point & Figure Chart properties"));
        // This is the font record that RecalcGridSize measures; an edit comes back through
        // On_VantroProperties.
        wnd->AddItem_FONTcrx(heading, font, QStringLiteral("Point & Figure Font"),
                             QStringLiteral("Font used to generate the Point & Figure chart, used to size grid"));
        wnd->ExpandAll();
    });
}

int CVantroPFigureView::On_VantroProperties(DovraField* edited, WPARAM, LPARAM)
{
    if (edited && edited->GetName().compare(PFigureKey::FontPFigure, Qt::CaseInsensitive) == 0) {
        // The pane hands the edited record; the view's own item takes it.
        if (const DovraField font = m_model.FontItem())
            font.r_data() = edited->r_data();
        // Another font changes the cell size and with it the number of cells that fit, so the
        // window is settled again.
        RecalcGridSize();
        RecalcZoom();
    }
    viewport()->update();
    return 1;
}

int CVantroPFigureView::On_CtrlPFigure(DovraField* field, WPARAM, LPARAM)
{
    if (!field)
        return 1;
    // The chart's menu names the style; the view's own command applies it. A chart
    // that took a replay switch or move asks for the window again.
    for (int i = 0; i < field->GetCount(); ++i) {
        // Each child's name is one request: a style name becomes a posted command, the replay
        // notice is handled within this call, and other names are ignored.
        const QString name = field->Child(i).GetName();
        if (const PFigureGrid::BoxStyle* style = PFigureGrid::StyleNamed(name))
            postCommand(int(style->id));
        else if (name == QLatin1String(ChartPFigureCtrl::kReplayNotice))
            Qelpevent_Guard(QStringLiteral("CPFigureChartView::OnReplayMoved"), [&] { OnReplayMoved(); });
    }
    return 1;
}

std::vector<ChartCtrl*> CVantroPFigureView::ViewCharts(bool) const
{
    // Every point-and-figure chart is shown.
    return {m_charts.begin(), m_charts.end()};
}

QWidget* ChartViews_OpenPFigureView(VantroMgr* workspace, const QString& documentPath)
{
    // The view is deleted again if the document does not open; on success the caller takes
    // ownership of a view without a parent.
    auto view = std::make_unique<CVantroPFigureView>(workspace);
    if (!view->OpenDocument(documentPath))
        return nullptr;
    return view.release();
}
