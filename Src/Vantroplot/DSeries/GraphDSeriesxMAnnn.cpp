/*
 * Keeps simple and exponential moving averages of the price as overlay series, one per period, and
 * a manager per kind that makes, shows, hides and restores them in a pane. The manager creates an
 * overlay, copies the price series' bars into it and attaches it to the pane, where the overlay
 * gets the label that holds its period and pen. Appended closes gather in one column per unit
 * (codes 1..5), a recalculation turns a column into averages, and drawing and the Y range read
 * those. The columns must stay in step with the unit's items; a difference in size makes the next
 * recalculation gather them again.
 */
#include "DSeries/GraphDSeriesxMAnnn.h"

#include "CQelpropertiesWnd.h"
#include "Calc/MovingAverages.h"
#include "DSeries/DSeriesShared.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "DovrauiText.h"
#include "Labels/GraphLabelMAverages.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <climits>

namespace GraphDSeriesxMAnnn_detail {

// Reduces a calc type to one of the two kinds: whatever is not CalcTypeMAnnn_EMA counts as simple,
// so later comparisons of kinds need no third case.
int kindOf(int kind)
{
    return kind == CalcTypeMAnnn_EMA ? CalcTypeMAnnn_EMA : CalcTypeMAnnn_SMA;
}

// Finds the menu command of a period by searching the table. A period outside it, such as 30, has
// no command and gives 0.
unsigned commandOf(int kind, unsigned period)
{
    for (const SMAnnnPeriod& p : MAnnn_Periods())
        if (p.period == period)
            return kind == CalcTypeMAnnn_EMA ? p.emaCommand : p.smaCommand;
    return 0;
}

}   // namespace GraphDSeriesxMAnnn_detail

using namespace GraphDSeriesxMAnnn_detail;

// Puts a checkable item for each table period into `menu`, in front of the anchor action of the
// kind. Returns 0 without touching the menu when the menu is null or has no such anchor, 1
// otherwise.
int MAnnn_AddPeriodItems(QMenu* menu, int kind, QObject* owner)
{
    if (!menu)
        return 0;
    const unsigned anchorId = kind == CalcTypeMAnnn_EMA ? ID_EMAAnchor : ID_SMAAnchor;
    QAction* anchor = nullptr;
    for (QAction* a : menu->actions())
        if (VantroAction_Id(a) == anchorId)
            anchor = a;
    if (!anchor)
        return 0;
    for (const SMAnnnPeriod& p : MAnnn_Periods()) {
        auto* a = new QAction(MAnnn_Tag(kind, p.period), menu);
        a->setCheckable(true);
        a->setChecked(true);
        VantroAction_Bind(a, kind == CalcTypeMAnnn_EMA ? p.emaCommand : p.smaCommand, owner);
        // Each item goes directly before the anchor, so the items end up in table order: 5, 10, 20
        // and so on up to 200.
        menu->insertAction(anchor, a);
    }
    // Inserted last, the separator lands between the periods and the anchor.
    QAction* separator = new QAction(menu);
    separator->setSeparator(true);
    menu->insertAction(anchor, separator);
    return 1;
}

// The table ties each period to its two commands. Menu building, the command handler and commandOf
// all walk it, so a new period needs a row here and both command ids.
const std::vector<SMAnnnPeriod>& MAnnn_Periods()
{
    static const std::vector<SMAnnnPeriod> table = {
        {5, ID_SMA005, ID_EMA005},    {10, ID_SMA010, ID_EMA010}, {20, ID_SMA020, ID_EMA020},
        {40, ID_SMA040, ID_EMA040},   {50, ID_SMA050, ID_EMA050}, {100, ID_SMA100, ID_EMA100},
        {200, ID_SMA200, ID_EMA200},
    };
    return table;
}

// The tag names the overlay in the pane and, after "DSeries", its stored item. The period is
// padded to three digits: 20 gives "SMA020", 200 gives "SMA200". SelectOverlay and recreate depend
// on this exact form.
QString MAnnn_Tag(int kind, unsigned period)
{
    return QString::asprintf(kindOf(kind) == CalcTypeMAnnn_EMA ? "EMA%03u" : "SMA%03u", period);
}

// --- GraphDSeriesxMAnnn --------------------------------------------------------------------------

GraphDSeriesxMAnnn::GraphDSeriesxMAnnn(unsigned period, CalcTypeMAnnn_e kind)
    : GraphDSeries(QStringLiteral("aMAnnn"), kind, 0, 0), m_period(period), m_kind(kindOf(kind))
{
    // The type name is shared by all periods of a kind, while the tag carries the period and so
    // tells the overlays of one pane apart.
    m_typeName = m_kind == CalcTypeMAnnn_EMA ? QStringLiteral("EMAnnn") : QStringLiteral("SMAnnn");
    m_tag = MAnnn_Tag(m_kind, period);
    SetasOverlay(1);
}

GraphDSeriesxMAnnn::~GraphDSeriesxMAnnn() = default;

// Declares the overlay's stored item, for example "DSeriesSMA020" with the period as its value,
// which is what ChartxMAnnnMgr::recreate later reads back. The item is declared once; a repeated
// call goes straight to the base's settings.
DovraField GraphDSeriesxMAnnn::CreateGridProps(GraphObject* parent, DovraField& under)
{
    if (!m_item) {
        m_item = under.DeclareItem(QStringLiteral("DSeries") + m_tag, DovraData(m_period), 0);
        m_item.SetPermissions(4, 0);
        m_item.Delete(QStringLiteral("MAnnn"));
        // The show flag is stored so that a later session recreates only shown overlays.
        m_item.BindItem(QStringLiteral("EoD"), m_flags, 0);
    }
    DovraField result = GraphDSeries::CreateGridProps(parent, m_item);
    DSeries_DeleteObsoleteStyles(m_item);
    // The label needs both the pane and the stored item, and either may come last. Trying here
    // covers an overlay that was already in its pane before it had an item.
    OnAttach2Form();
    return result;
}

// Makes the label once pane and item are both there; an existing label is left alone, so repeated
// calls do no harm.
void GraphDSeriesxMAnnn::OnAttach2Form()
{
    if (!m_form || !m_item || SelectLabel())
        return;
    auto* label = new GraphLabelxMAnnn(this, m_unit, m_period);
    label->CreateGridProps(this, m_item);
    m_form->AttachLabel(label);
    // The reference from `new` is given up here; the label is used further on, so the pane's hold
    // from AttachLabel is what keeps it alive.
    label->Release();
    // A period given to the constructor overrides the label's own. With period 0 the label's
    // period is kept, and m_period takes it over below.
    if (m_period != 0)
        label->SetPeriods(m_period);
    m_period = label->Periods();
}

int GraphDSeriesxMAnnn::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    return GraphDSeries::UpdateGridProps(edited, flags);
}

// Looks the label up in the pane by tag and owner on each call instead of storing a pointer. Null
// without a pane or before the label is made, so callers have to check.
GraphLabelxMAnnn* GraphDSeriesxMAnnn::SelectLabel() const
{
    return m_form ? dynamic_cast<GraphLabelxMAnnn*>(m_form->SelectLabel(m_tag, this)) : nullptr;
}

int GraphDSeriesxMAnnn::ObjectEoD(int on)
{
    // Only this overlay's own label follows it: the other averages keep theirs.
    if (m_form)
        for (GraphLabel* label : OwnLabels())
            label->ObjectEoD(on);
    return GraphDSeries::ObjectEoD(on);
}

CMFCPropertyGridProperty* GraphDSeriesxMAnnn::LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group)
{
    return DSeries_LatchMAverages(wnd, group, m_item);
}

CMFCPropertyGridProperty* GraphDSeriesxMAnnn::LatchWithQelpropsWnd_MAnnn(const QString& name, CQelpropertiesWnd* wnd,
                                                                        CMFCPropertyGridProperty* group)
{
    return DSeries_LatchMAnnn(name, wnd, group, m_item);
}

// Adds a bar and keeps the close column of its unit parallel to the unit's items, so that a
// recalculation can run over plain arrays. Day bars with a weekend or invalid date are dropped
// before an item is made.
void GraphDSeriesxMAnnn::AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close,
                                     double volume)
{
    if (unit == u'D' && GraphDSeries_IsWeekendOrInvalid(date))
        return;
    SMAnnnItem* item = NewItem<SMAnnnItem>();
    item->SetBar(date, GraphDSeries_UnitCodeOverlay(unit), open, high, low, close, volume);
    AppendItem(item);
    const int u = item->unit;
    // The per-unit columns are used for codes 1..5; a bar of another unit is kept as an item but
    // feeds no column.
    if (u < 1 || u > 5)
        return;
    std::vector<double>& column = m_closes[u];
    // A remade bar replaces a close and must not lengthen the column. If its index lies beyond the
    // column, the column is emptied, which forces a fresh gathering.
    if (Remaking()) {   // a replay step's remade bar: its close into its place
        if (size_t(item->unitIndex) < column.size())
            column[size_t(item->unitIndex)] = close;
        else
            column.clear();
        return;
    }
    if (item->unitIndex == 0) {   // a new fill: the columns start again
        column.clear();
        m_averages[u].clear();
        m_averagedFrom[u] = 0;
    }
    // The close belongs at the end only if the column holds exactly the items before it. With 3
    // closes and an item of index 4, one is missing, so the column is emptied; it then stays empty
    // for the following bars until a recalculation fills it from the items.
    if (column.size() == size_t(item->unitIndex))
        column.push_back(close);
    else
        column.clear();   // out of step: gathered again at the next recalculation
}

// Copies this overlay's bars into `target` and sets it to the same unit. Null and the series
// itself are ignored.
void GraphDSeriesxMAnnn::AppendIntoOHLCv(GraphDSeries* target)
{
    if (!target || target == this)
        return;
    DSeries_AppendBarsInto<SMAnnnItem>(*this, *target);
    target->SetPUnits(m_unit);
}

void GraphDSeriesxMAnnn::RecalcDSetPUnits(int unit)
{
    RecalcDSet_SMA(unit);
}

// Recalculates the averages of a unit from item `from` on, resuming from the states stored per
// item by the previous run. The label's period is used when there is a label, else m_period.
// `from` is a hint: it falls back to 0 when the stored data cannot support it.
void GraphDSeriesxMAnnn::RecalcDSet_SMAFrom(int unit, size_t from)
{
    GraphLabelxMAnnn* label = SelectLabel();
    const int n = label ? int(label->Periods()) : int(m_period);
    if (unit < 1 || unit > 5)
        return;
    const GraphDSetUnitView<SMAnnnItem> items = UnitItems<SMAnnnItem>(unit);
    std::vector<double>& closes = m_closes[unit];
    std::vector<double>& averages = m_averages[unit];
    const bool ema = m_kind == CalcTypeMAnnn_EMA;
    const size_t kept = ema ? m_emaStates[unit].size() : m_smaStates[unit].size();
    // Resuming needs closes, averages and states for each item, all made with the same period.
    // After a change from 20 to 50 the states of 20 are useless, so the unit is calculated from
    // its first item.
    if (closes.size() != items.size() || averages.size() != items.size() || kept != items.size()
        || m_statesPeriod[unit] != n || n < 1)
        from = 0;
    if (closes.size() != items.size()) {
        closes.resize(items.size());
        for (size_t i = 0; i < items.size(); ++i)
            closes[i] = items[i]->close;
    }
    averages.resize(items.size());
    // Holds the lowest index recalculated since viewRange last looked: runs from 90 and then from
    // 95 leave 90. Storing the latest index instead would leave items 90 to 94 stale in the Y
    // range.
    m_averagedFrom[unit] = std::min(m_averagedFrom[unit], from);
    // Zero marks the states as unusable until a branch below has refilled them. The day and
    // no-period branches leave it so, and since 0 never equals a period of 1 or more, their next
    // run starts at item 0.
    m_statesPeriod[unit] = 0;
    // Without a usable period every average becomes -DBL_MAX, which drawing and the Y range treat
    // as no value.
    if (n < 1) {
        std::fill(averages.begin(), averages.end(), -DBL_MAX);
    } else if (unit == EPUnits_Day) {
        // Days are only ever appended: no state kept.
        if (ema)
            Calc_EMASeeded(closes.data(), closes.size(), n, CalcSkip::NotPositive, averages.data());
        else
            Calc_SMA(closes.data(), closes.size(), n, CalcSkip::NotPositive, averages.data());
    } else if (ema) {
        m_emaStates[unit].resize(items.size());
        Calc_EMASeededResumable(closes.data(), closes.size(), n, CalcSkip::NotPositive, from,
                                m_emaStates[unit].data(), averages.data());
        m_statesPeriod[unit] = n;
    } else {
        m_smaStates[unit].resize(items.size());
        Calc_SMAResumable(closes.data(), closes.size(), n, CalcSkip::NotPositive, from, m_smaStates[unit].data(),
                          averages.data());
        m_statesPeriod[unit] = n;
    }
}

// The base draws first, then the label's old state is cleared before the line pass writes new
// legend values. Without a label there is no pen, and no line is drawn.
void GraphDSeriesxMAnnn::DoDraw(QPainter& g)
{
    GraphDSeries::DoDraw(g);
    GraphLabelxMAnnn* label = SelectLabel();
    if (!label)
        return;
    label->ClearState();
    DoDraw_SMA(g, label);
}

// Joins the averages of the visible items with straight segments and records each placed item's
// client x on the way. Without both axes nothing can be placed, so the client x values are reset
// to INT_MIN.
void GraphDSeriesxMAnnn::DoDraw_SMA(QPainter& g, GraphLabelxMAnnn* label)
{
    if (!m_axisX || !m_axisY || !label) {
        ResetClientX(INT_MIN);
        return;
    }
    const double vmin = m_axisX->GetViewLimitMin();
    const double vmax = m_axisX->GetViewLimitMax();
    // The date limits apply only if the axis has both; -DBL_MAX stands for a limit that is not
    // set.
    const bool limited = vmin > -DBL_MAX && vmax > -DBL_MAX;
    const GraphDSetUnitView<SMAnnnItem> run = BeginPlacing<SMAnnnItem>(vmin, vmax);
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(LOGPEN_ToQPen(label->Pen()));
    const int centre = BarCenterOS();
    bool havePrevious = false;
    QPoint previous;
    for (SMAnnnItem* item : run) {
        if (!GraphDSeries_IsValidDate(item->ownDate))
            continue;
        if (limited && (item->ownDate < vmin || item->ownDate > vmax))
            continue;
        // During a replay, items later than the replay date stay hidden. Like the other date
        // checks, this leaves `previous` alone, so a skipped item does not itself break the line.
        if (m_replayOn && item->ownDate > m_replayDate)
            continue;
        const int x = m_axisX->Axis2devX(item->ownDate, 0) + centre;
        // Set before the average is checked, so an item at the start of the series that has no
        // average yet still gets its position.
        item->clientX = x;
        const double average = Average(item);
        if (average <= -DBL_MAX) {
            havePrevious = false;   // an item without average breaks the line
            continue;
        }
        const QPoint point(x, m_axisY->Axis2devY(average, 0));
        if (havePrevious)
            g.drawLine(previous, point);
        previous = point;
        havePrevious = true;
        // Overwritten at each point, so the legend ends up with the average of the last item
        // drawn.
        label->SetLegendValue(0, average);
    }
    g.restore();
}

// Brings the cached dates and extremes of the current unit up to date, redoing only the changed
// tail where it can. Returns true if all dates are valid and never decrease, which the binary
// searches in SummariseLimitsX require; on false the caller has to walk the items.
bool GraphDSeriesxMAnnn::viewRange(const GraphDSetUnitView<SMAnnnItem>& items)
{
    ViewRange& v = m_viewRange;
    const size_t n = items.size();
    const int u = m_unit;
    if (u < 1 || u > 5 || n == 0 || m_averages[u].size() != n) {
        // Forgetting the cached unit makes the next usable call rebuild everything from item 0.
        v.unit = -1;
        return false;
    }
    size_t from = 0;
    // The cache can be continued only for the same unit, item count and first item; otherwise all
    // is rebuilt. The earlier of the first recalculated average and the first changed item decides
    // where the tail starts.
    if (v.unit == u && v.count == n && v.first == items[0])
        from = std::min(m_averagedFrom[u], UnitChangedFrom(u, v.stamp));
    // The recalculated stretch is now accounted for. The next recalculation lowers the mark again
    // through std::min.
    m_averagedFrom[u] = SIZE_MAX;
    v.stamp = UnitStamp(u);
    // Nothing changed since the last call, so the cached order check still answers.
    if (from >= n)
        return v.inOrder == n;
    const std::vector<double>& averages = m_averages[u];
    v.dates.resize(n);
    v.tail.resize(n - from);
    for (size_t i = from; i < n; ++i) {
        const double date = items[i]->ownDate;
        v.dates[i] = date;
        // Items without a valid date or average go in as kCalcNone; they are the same ones the
        // walk in SummariseLimitsX passes over. tail[0] belongs to item `from`, not to item 0.
        v.tail[i - from] = GraphDSeries_IsValidDate(date) && averages[i] > -DBL_MAX ? averages[i] : kCalcNone;
    }
    // inOrder counts the leading items whose dates are valid and do not fall. With dates 3, 5, 4
    // it stops at 2. If it stopped at 40 and the tail starts at 90, the break at 40 still stands
    // and no recount is needed.
    if (from == 0 || v.inOrder >= from) {   // the order broke, if it did, no earlier than `from`
        v.inOrder = from;
        while (v.inOrder < n && GraphDSeries_IsValidDate(v.dates[v.inOrder])
               && (v.inOrder == 0 || !(v.dates[v.inOrder] < v.dates[v.inOrder - 1])))
            ++v.inOrder;
    }
    if (from == 0)
        v.extremes.Build(v.tail.data(), v.tail.data(), n);
    else
        v.extremes.ReplaceTail(from, v.tail.data(), v.tail.data());
    v.unit = u;
    v.count = n;
    v.first = items[0];
    return v.inOrder == n;
}

// Gives the lowest and highest average of the items dated xmin to xmax, both included. Ordered
// dates are answered from the cache of viewRange, others by a walk over the items, in which both
// limits stay -DBL_MAX if no average falls in the range.
void GraphDSeriesxMAnnn::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    ymin = -DBL_MAX;
    ymax = -DBL_MAX;
    const auto items = UnitItems<SMAnnnItem>(m_unit);
    if (viewRange(items)) {
        // The items dated xmin..xmax: the ones the walk below takes.
        const auto begin = m_viewRange.dates.begin(), end = m_viewRange.dates.end();
        // Together the two searches give a half-open index range. For dates 1, 2, 2, 5 with xmin 2
        // and xmax 4, first is 1 and last is 3, which takes both items dated 2.
        const size_t first = size_t(std::lower_bound(begin, end, xmin) - begin);
        const size_t last = size_t(std::upper_bound(begin, end, xmax) - begin);
        ymin = m_viewRange.extremes.Min(first, last);
        ymax = m_viewRange.extremes.Max(first, last);
        return;
    }
    // Every item before the first dated from xmin on is passed over below.
    const size_t first = items.WalkStart([xmin](const SMAnnnItem* item) {
        return !GraphDSeries_IsValidDate(item->ownDate) || item->ownDate < xmin;
    });
    for (size_t i = first; i < items.size(); ++i) {
        const SMAnnnItem* item = items[i];
        const double average = Average(item);
        if (!GraphDSeries_IsValidDate(item->ownDate) || average <= -DBL_MAX)
            continue;
        if (item->ownDate < xmin)
            continue;
        if (item->ownDate > xmax)
            break;
        if (ymin <= -DBL_MAX || average < ymin)
            ymin = average;
        if (ymax <= -DBL_MAX || average > ymax)
            ymax = average;
    }
}

int GraphDSeriesxMAnnn::SetDrawStyle(int style)
{
    if (style != GetDrawStyle()) {
        GraphDSeries::SetDrawStyle(style);
        SetRecalcMask(GRM_DSet, 0);
    }
    return style;
}

// Answers to the name of its own kind, in either letter case. An exponential overlay asked for
// "SMA" gives -DBL_MAX, as does an offset that selects no item.
double GraphDSeriesxMAnnn::GetValue_d(const QString& name, int unit, int offset)
{
    const bool asked = name.compare(m_kind == CalcTypeMAnnn_EMA ? QLatin1String("EMA") : QLatin1String("SMA"),
                                    Qt::CaseInsensitive) == 0;
    if (!asked)
        return -DBL_MAX;
    const auto* item = static_cast<const SMAnnnItem*>(CA_SelectDSet(unit, offset));
    return item ? Average(item) : -DBL_MAX;
}

// Both period names are accepted whichever kind the overlay has. The failures differ: 0 without a
// label, INT_MIN for an unknown name.
int GraphDSeriesxMAnnn::GetParam_i(const QString& name)
{
    GraphLabelxMAnnn* label = SelectLabel();
    if (!label)
        return 0;
    if (name.compare(QLatin1String("SMAperiods"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("EMAperiods"), Qt::CaseInsensitive) == 0)
        return int(label->Periods());
    return INT_MIN;
}

// Reads the last item of the whole list, whatever its unit. An empty series gives -DBL_MAX, an
// unknown code 0.0.
double GraphDSeriesxMAnnn::GetLastValue(const QString& code)
{
    if (GetGraphDSet().empty())
        return -DBL_MAX;
    const auto* item = static_cast<const SMAnnnItem*>(GetGraphDSet().back());
    if (code == QLatin1String("Close"))
        return item->close;
    if (code == QLatin1String("Date"))
        return item->ownDate;
    return 0.0;
}

void GraphDSeriesxMAnnn::OnDSeriesRange(unsigned)
{
    InvalidateRootWnd();
}

void GraphDSeriesxMAnnn::OnUpdateDSeriesRange(VantroCmdUI& ui)
{
    const int flags = GetFlags();
    ui.Enable((flags & (EoD_Shown | EALock_Enabled)) && !(flags & (EALock_Created | EALock_Enabled)));
}

void GraphDSeriesxMAnnn::AddMenuItems(QMenu* menu, QObject* owner)
{
    MAnnn_AddPeriodItems(menu, m_kind, owner);
}

// --- ChartxMAnnnMgr ---------------------------------------------------------------------------------

ChartxMAnnnMgr::ChartxMAnnnMgr(GraphForm* pane, CalcTypeMAnnn_e kind) : GraphObject(), m_kind(kindOf(kind))
{
    GraphObject_Assign(m_form, pane);
}

ChartxMAnnnMgr::ChartxMAnnnMgr(const ChartxMAnnnMgr& other)
    : GraphObject(other),
      m_item(other.m_item),
      m_kind(other.m_kind),
      m_price(other.m_price),
      m_chart(other.m_chart),
      m_commandTarget(other.m_commandTarget)
{
    GraphObject_Assign(m_form, other.m_form);
}

ChartxMAnnnMgr& ChartxMAnnnMgr::operator=(const ChartxMAnnnMgr& other)
{
    if (this == &other)
        return *this;
    GraphObject::operator=(other);
    m_item = other.m_item;
    m_kind = other.m_kind;
    // Goes through SetPriceSeries, not a plain copy, so that the former price series drops this
    // manager and the new one learns of it.
    SetPriceSeries(other.m_price);
    m_chart = other.m_chart;
    m_commandTarget = other.m_commandTarget;
    GraphObject_Assign(m_form, other.m_form);
    return *this;
}

// Detaches from the price series first, so that it keeps no pointer to a destroyed manager. m_form
// is cleared before the release, so code that runs during it finds no pane here.
ChartxMAnnnMgr::~ChartxMAnnnMgr()
{
    SetPriceSeries(nullptr);
    GraphForm* form = m_form;
    m_form = nullptr;
    if (form)
        form->Release();
}

// The link runs both ways: the manager points to the price series, and a GraphDSeriesOHLCv also
// lists its managers. The old one must be detached before m_price is overwritten; null just
// detaches.
void ChartxMAnnnMgr::SetPriceSeries(GraphDSeries* price)
{
    if (auto* old = dynamic_cast<GraphDSeriesOHLCv*>(m_price))
        old->DetachMAnnnMgr(this);
    m_price = price;
    if (auto* series = dynamic_cast<GraphDSeriesOHLCv*>(m_price))
        series->AttachMAnnnMgr(this);
}

void ChartxMAnnnMgr::SetChartCtrl(GraphObject* chart, QObject* commandTarget)
{
    m_chart = chart;
    m_commandTarget = commandTarget;
}

DovraField ChartxMAnnnMgr::CreateGridProps(GraphObject* parent, DovraField& under)
{
    // The renames come before the declaration, so that settings stored under the older name are
    // carried on and not left beside a new empty item. Each manager renames both kinds.
    DovraRefactor_Rename(under, QStringLiteral("DSeriesSMA"), QStringLiteral("DSeriesMgrSMA"));
    DovraRefactor_Rename(under, QStringLiteral("DSeriesEMA"), QStringLiteral("DSeriesMgrEMA"));
    if (!m_item) {
        m_item = under.DeclareItem(m_kind == CalcTypeMAnnn_EMA ? QStringLiteral("DSeriesMgrEMA")
                                                               : QStringLiteral("DSeriesMgrSMA"));
        m_item.SetPermissions(4, 0);
        m_item.Delete(QStringLiteral("MAnnn"));
        m_item.Delete(QStringLiteral("DSeries"));
    }
    DovraField result = GraphObject::CreateGridProps(parent, m_item);
    DSeries_DeleteObsoleteStyles(m_item);
    return result;
}

int ChartxMAnnnMgr::UpdateGridProps(const DovraField& edited, unsigned)
{
    if (edited)
        edited.Print(stdout, 1, 1);
    return 0;
}

// Hands the pending mask to the caller once and clears it; a second call gives 0 unless something
// was marked in between.
unsigned ChartxMAnnnMgr::RecalcLayout(unsigned)
{
    const unsigned mask = m_recalcMask;
    m_recalcMask = 0;
    return mask;
}

int ChartxMAnnnMgr::ObjectEoD(int on)
{
    if (m_form)
        m_form->EoDLabel(on, m_kind == CalcTypeMAnnn_EMA ? QStringLiteral("EMA*") : QStringLiteral("SMA*"));
    return GraphObject::ObjectEoD(on);
}

// Recalculates the pane's overlays of this manager's kind. The pane holds other series too, so
// each entry is tested for its type and then its kind.
void ChartxMAnnnMgr::RecalcDSetPUnits(int unit)
{
    if (!m_form)
        return;
    for (const auto& e : m_form->DSeriesEntries())
        if (auto* overlay = dynamic_cast<GraphDSeriesxMAnnn*>(static_cast<GraphDSeries*>(e.object)))
            if (overlay->Kind() == m_kind)
                overlay->RecalcDSet_SMA(unit);
}

GraphDSeriesxMAnnn* ChartxMAnnnMgr::SelectOverlay(unsigned period) const
{
    return m_form ? dynamic_cast<GraphDSeriesxMAnnn*>(m_form->SelectDSeries(MAnnn_Tag(m_kind, period))) : nullptr;
}

// Makes an overlay with its stored settings and a copy of the price bars, but does not attach it.
// m_price must not be null. The caller owns the returned reference and has to release it, also
// after attaching.
GraphDSeriesxMAnnn* ChartxMAnnnMgr::makeOverlay(unsigned period, GraphObject* parent)
{
    auto* overlay = new GraphDSeriesxMAnnn(period, CalcTypeMAnnn_e(m_kind));
    overlay->CreateGridProps(parent, m_item);
    m_price->AppendIntoOHLCv(overlay);
    return overlay;
}

// Makes an overlay and attaches it to the price pane. Null without a pane or a price series;
// otherwise the caller releases the result, as OnDSeriesRange does.
GraphDSeries* ChartxMAnnnMgr::DSeriesMAnnnFactory(unsigned period)
{
    if (!m_form || !m_price)
        return nullptr;
    GraphDSeriesxMAnnn* overlay = makeOverlay(period, m_chart);
    m_form->AttachDSeries(overlay, QStringLiteral("Period"), QStringLiteral("Price"));
    return overlay;
}

void ChartxMAnnnMgr::repaint()
{
    if (m_chart)
        m_chart->InvalidateRootWnd();
    else if (m_form)
        m_form->InvalidateRootWnd();
}

// Toggles the overlay of a menu command: one that exists is hidden and removed from the pane, a
// missing one is made and shown. An id outside the kind's column of the table changes nothing but
// still repaints.
void ChartxMAnnnMgr::OnDSeriesRange(unsigned id)
{
    for (const SMAnnnPeriod& p : MAnnn_Periods()) {
        if ((m_kind == CalcTypeMAnnn_EMA ? p.emaCommand : p.smaCommand) != id)
            continue;
        if (GraphDSeriesxMAnnn* existing = SelectOverlay(p.period)) {
            // Switched off: the stored show flag goes too, or the next session would
            // bring the overlay back.
            existing->ObjectEoD(0);
            m_form->RemoveDSeries(existing->GetTag());
        } else if (GraphDSeries* overlay = DSeriesMAnnnFactory(p.period)) {
            // OnUpdateDSeriesRange finds the overlay by this id, so without it the menu item would
            // not show its check.
            overlay->SetObjectID(id);
            overlay->ObjectEoD(1);
            overlay->Release();
        }
        break;
    }
    repaint();
}

// The check mark tells that an overlay with this command id is in the pane, even if hidden. A
// series of another type with the same id is disregarded.
void ChartxMAnnnMgr::OnUpdateDSeriesRange(VantroCmdUI& ui)
{
    GraphDSeries* series = m_form ? m_form->SelectDSeries(unsigned(ui.m_nID)) : nullptr;
    if (series && !dynamic_cast<GraphDSeriesxMAnnn*>(series))
        series = nullptr;
    ui.Enable(IsObjectEoD() != 0);
    ui.SetCheck(0);
    if (series) {
        ui.SetCheck(1);
        // This comes after the general Enable above, so a locked overlay overrules it and disables
        // the item.
        if (series->GetFlags() & (EALock_Opened | EALock_Created | EALock_Enabled))
            ui.Enable(false);
    }
}

int ChartxMAnnnMgr::AddMenuItems(QMenu* menu)
{
    return MAnnn_AddPeriodItems(menu, m_kind, m_commandTarget);
}

// Shows the average of a period, making the overlay if the pane has none. A period of 0 or less
// switches on all labels of the kind instead and makes no overlay.
void ChartxMAnnnMgr::EnableMovingAverage(int period, int)
{
    if (!m_form)
        return;
    if (period <= 0) {
        m_form->EoDLabel(1, m_kind == CalcTypeMAnnn_EMA ? QStringLiteral("EMA*") : QStringLiteral("SMA*"));
        return;
    }
    if (GraphDSeriesxMAnnn* existing = SelectOverlay(unsigned(period))) {
        existing->ObjectEoD(1);
        return;
    }
    if (!m_price)
        return;
    GraphDSeriesxMAnnn* overlay = makeOverlay(unsigned(period), this);
    m_form->AttachDSeries(overlay, QStringLiteral("Period"), QStringLiteral("Price"));
    // For a period outside the table the id is 0, so the overlay has no menu item of its own.
    overlay->SetObjectID(commandOf(m_kind, unsigned(period)));
    overlay->ObjectEoD(1);
    overlay->Release();
}

// Hides the overlay but leaves it in the pane, unlike the menu command, so a later
// EnableMovingAverage finds it again with its bars. A period of 0 or less switches off all labels
// of the kind.
void ChartxMAnnnMgr::DisableMovingAverage(int period)
{
    if (!m_form)
        return;
    if (period <= 0) {
        m_form->EoDLabel(0, m_kind == CalcTypeMAnnn_EMA ? QStringLiteral("EMA*") : QStringLiteral("SMA*"));
        return;
    }
    if (GraphDSeriesxMAnnn* overlay = SelectOverlay(unsigned(period)))
        overlay->ObjectEoD(0);
}

// Returns the shown and enabled bits themselves, not 0 or 1; callers should test for nonzero. A
// missing overlay or a period below 1 gives 0.
int ChartxMAnnnMgr::GetMAverState(int period) const
{
    if (period <= 0)
        return 0;
    const GraphDSeriesxMAnnn* overlay = SelectOverlay(unsigned(period));
    return overlay ? overlay->GetFlags() & (EoD_Shown | EALock_Enabled) : 0;
}

// Toggles the average a label belongs to, judged by the label's own flags. The result 0 means the
// label is of another type or kind and was not handled.
int ChartxMAnnnMgr::MAnnnEoD(GraphLabel* label)
{
    auto* ma = dynamic_cast<GraphLabelxMAnnn*>(label);
    if (!ma || ma->Kind() != m_kind)
        return 0;
    if (ma->GetFlags() & (EoD_Shown | EALock_Enabled))
        DisableMovingAverage(int(ma->Periods()));
    else
        EnableMovingAverage(int(ma->Periods()), 1);
    return 1;
}

// Rebuilds the overlays from the items stored under the manager, deletes malformed ones and
// attaches those that were shown.
void ChartxMAnnnMgr::recreate()
{
    if (!m_item)
        return;
    m_item.SetPermissions(4, 0);
    const QString prefix = m_kind == CalcTypeMAnnn_EMA ? QStringLiteral("DSeriesEMA") : QStringLiteral("DSeriesSMA");
    const QRegularExpression taken(QStringLiteral("^") + prefix + QStringLiteral("[0-9]+$"),
                                   QRegularExpression::CaseInsensitiveOption);
    // The names are collected first, because deleting items while counting through the children
    // would shift the remaining indices.
    QStringList names;
    for (int i = 0; i < m_item.GetCount(); ++i)
        names << m_item.Child(i).GetName();
    for (const QString& name : names) {
        if (!taken.match(name).hasMatch())
            continue;
        const DovraData value = m_item.SelectItem(name).r_data();
        unsigned period = 0;
        if (value.c_type() == DovraType_UInt)
            period = value.c_uint();
        else if (value.c_type() == DovraType_Int && value.c_int() > 0)
            period = unsigned(value.c_int());
        // Name and value must agree exactly. "DSeriesSMA20" with the value 20 is deleted, since
        // the tag of 20 yields "DSeriesSMA020". A value that is neither an unsigned nor a positive
        // signed integer leaves the period at 0 and is deleted too.
        if (period < 1 || period > 999 || name != QStringLiteral("DSeries") + MAnnn_Tag(m_kind, period)) {
            m_item.Delete(name);
            continue;
        }
        // Tested after the clean-up, so malformed items are removed even while there is no pane or
        // price series to build overlays with.
        if (!m_form || !m_price)
            continue;
        // The overlay has to be made before the decision, as its show flag is bound to the stored
        // item in its CreateGridProps.
        GraphDSeriesxMAnnn* overlay = makeOverlay(period, m_chart);
        if (overlay->GetFlags() & (EoD_Shown | EALock_Enabled)) {
            overlay->SetObjectID(commandOf(m_kind, period));
            m_form->AttachDSeries(overlay, QStringLiteral("Period"), QStringLiteral("Price"));
        }
        overlay->Release();   // an overlay left out of the pane goes here
    }
}
