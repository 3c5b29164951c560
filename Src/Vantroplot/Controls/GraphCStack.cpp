/*
 * Runs a group of chart controls as one unit: calls made on the stack are passed along its chain
 * of charts to their panes and data series. Chain walks start from the head reached through
 * m_anchor, while m_shown is a derived list that is refreshed by a reorder after charts are added
 * or dropped. The shared bars are latched into the panes already present and into those of charts
 * added later. Script variables live in two maps apart from the charts, and must be declared
 * before they are read or set. A script's request for a new chart goes out through a sink, and the
 * result is found by searching the chain again.
 */
#include "Controls/GraphCStack.h"

#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphOHLCvsDSet.h"

#include "DovrauiPump.h"
#include "DovrauiText.h"
#include "Qelpevent.h"
#include "Vantrohub.h"

#include <QThread>
#include <algorithm>
#include <QWidget>

namespace GraphCStack_detail {

// A chart without a window of its own is repainted through its parent window instead.
void invalidateChart(ChartCtrl* chart)
{
    if (QWidget* w = chart->GetChartWindow())
        w->update();
    else
        chart->InvalidateParentWnd();
}

// Callers dereference their iterator right after this call without another test, so it must leave
// by the throw. A return from a noreturn function would be undefined behaviour. A missing name "n"
// gives "Integer variable [n] has not been declared".
[[noreturn]] void undeclared(const char* module, const char* kind, const QString& name)
{
    Qelpevent::MakeEvent(1)
        .Module_(QString::fromLatin1(module))
        .Message(QStringLiteral("%1 variable [%2] has not been declared").arg(QString::fromLatin1(kind), name))
        .Throw(true);
}

}   // namespace GraphCStack_detail

const Qelp_SNKMAP* GraphCStack::QelpeerSnkMap()
{
    // The stack answers no sink code.
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {});
    return &map;
}

GraphCStack::GraphCStack(GraphObject& owner)
{
    m_parentObject = &owner;
    SetObjectType(QStringLiteral("CStack"));
}

GraphCStack::~GraphCStack()
{
    // The charts go first, while the stack's reference still holds the bars that were latched into
    // their panes.
    RemoveAllChartCtrl();
    if (m_bars)
        m_bars->Release();
    m_bars = nullptr;
    // An id of 0 means none was recorded; the validity test skips a registration that has already
    // ended.
    if (m_sinkRegistration && VantroSinkIsValid(m_sinkRegistration))
        CancelTargetSinkRegistration(m_sinkRegistration, 0);
    if (m_sinkTarget && VantroSinkIsValid(m_sinkTarget))
        CloseTargetSink(m_sinkTarget);
    if (m_sinkRegistration2 && VantroSinkIsValid(m_sinkRegistration2))
        CancelTargetSinkRegistration(m_sinkRegistration2, 0);
}

template <class F>
void GraphCStack::forEachSeries(bool shownOnly, F&& f) const
{
    for (ChartCtrl* c = GetHeadChartCtrl(); c; c = c->GetNextChart()) {
        // The chart's state is asked for at each call here, not taken from m_shown.
        if (shownOnly && !c->IsObjectEoD())
            continue;
        GraphForm* form = c->GetGraphForm();
        if (!form)
            continue;
        int pos = form->EnumDSeries();
        // GetNextDSeries moves pos on before f runs, so the callback works on a series the cursor
        // has already passed. The loop ends when pos becomes 0.
        while (pos)
            f(c, form->GetNextDSeries(pos));
    }
}

QString GraphCStack::CategoryType() const
{
    // A new stack has kind 3 and category 0, so it answers "Unknown" until the category is set to
    // 1.
    return (m_kind == 2 || m_kind == 3) && m_category == 1 ? QStringLiteral("OHLC") : QStringLiteral("Unknown");
}

GraphOHLCvsDSet* GraphCStack::LatchOHLCvsDSet(GraphOHLCvsDSet* set)
{
    // The stack's own reference is switched before the panes are told. A null set is passed on to
    // the panes too.
    GraphObject_Assign(m_bars, set);
    const GraphOHLCvsDSet::LatchPass pass(set);   // a pane may copy another's series
    for (ChartCtrl* c = GetHeadChartCtrl(); c; c = c->GetNextChart())
        if (GraphForm* form = c->GetGraphForm())
            form->LatchOHLCvsDSet(set);
    return set;
}

void GraphCStack::ResetStock(DovraField& field)
{
    m_stockCode = field.GetName();
    m_stockName = field.r_Attr().DeclareItem(QStringLiteral("StockName"), DovraData(QString())).r_data().c_wstr();
}

ChartCtrl* GraphCStack::GetHeadChartCtrl() const
{
    return m_anchor ? m_anchor->GetHeadChart() : nullptr;
}

ChartCtrl* GraphCStack::GetTailChartCtrl() const
{
    return m_anchor ? m_anchor->GetTailChart() : nullptr;
}

ChartCtrl* GraphCStack::AddTailChartCtrl(ChartCtrl* chart)
{
    if (!chart)
        return m_anchor;
    // The first chart becomes the anchor and needs no link. Later ones go behind the current tail,
    // which is looked up before the new chart joins the chain.
    if (!m_anchor)
        m_anchor = chart;
    else
        chart->LinkAfter(GetTailChartCtrl());
    chart->SetStack(this);
    ReorderChartCtrl();
    if (m_bars)
        if (GraphForm* form = chart->GetGraphForm())
            form->LatchOHLCvsDSet(m_bars);
    if (m_parentObject)
        m_parentObject->SetRecalcMask(GRM_Client, 0);
    return m_anchor;
}

ChartCtrl* GraphCStack::FindNextChartCtrl(ChartCtrl* chart, unsigned key) const
{
    // The search starts behind the given chart, so passing the last hit back in finds the next
    // chart with the same key. With null it starts at the head, which is tested as well.
    for (ChartCtrl* c = chart ? chart->GetNextChart() : GetHeadChartCtrl(); c; c = c->GetNextChart())
        if (c->GetKey() == key)
            return c;
    return nullptr;
}

ChartCtrl* GraphCStack::FindChartCtrl(const QString& tag) const
{
    for (ChartCtrl* c = GetHeadChartCtrl(); c; c = c->GetNextChart())
        if (c->GetUniqueTag() == tag)
            return c;
    return nullptr;
}

GraphForm* GraphCStack::FindGraphForm_(const QString& tag)
{
    ChartCtrl* c = FindChartCtrl(tag);
    return c ? c->GetGraphForm() : nullptr;
}

ChartCtrl* GraphCStack::DropChartCtrl(ChartCtrl* chart, DovraField& node)
{
    bool member = false;
    // The pointer is only compared, not followed, until it is found in the chain; null therefore
    // ends here too.
    for (ChartCtrl* c = GetHeadChartCtrl(); c && !member; c = c->GetNextChart())
        member = c == chart;
    if (!member)
        return nullptr;   // not one of this stack's charts: nothing to delete
    // The saved item is the child of `node` holding the chart's settings.
    DovraField kept;
    // Climbs from the chart's own node to the ancestor directly below `node`. With node > A > B
    // and B as the chart's node, A is kept and later dropped with all it holds. This must happen
    // before the delete, because the path starts from the chart.
    for (DovraField item = chart->r_GridProps(); item && node; item = item.GetParent())
        if (item.GetParent() == node) {
            kept = item;
            break;
        }
    delete chart;   // the chart takes itself out of the chain and the lists
    if (kept)
        kept.Drop();
    ReorderChartCtrl();
    if (m_parentObject)
        m_parentObject->SetRecalcMask(GRM_Client, 0);
    return nullptr;
}

void GraphCStack::RemoveAllChartCtrl()
{
    ChartCtrl* c = GetHeadChartCtrl();
    // Anchor and shown list are emptied before the first delete, so nothing in the stack refers to
    // a chart that is going.
    m_anchor = nullptr;
    m_shown.clear();
    while (c) {
        // The successor is read before the delete, since the link is stored in the chart itself.
        ChartCtrl* next = c->GetNextChart();
        c->SetStack(nullptr);
        delete c;
        c = next;
    }
}

void GraphCStack::ForgetChartCtrl(ChartCtrl* chart)
{
    if (!chart)
        return;
    // Needs the chart still linked, as its neighbours supply the new anchor. In A-B-C, losing
    // anchor A gives B, and losing anchor C gives B; a lone chart leaves null.
    if (chart == m_anchor)
        m_anchor = chart->GetNextChart() ? chart->GetNextChart() : chart->GetPrevChart();
    m_shown.erase(std::remove(m_shown.begin(), m_shown.end(), chart), m_shown.end());
    chart->SetStack(nullptr);
    if (m_parentObject)
        m_parentObject->SetRecalcMask(GRM_Client, 0);
}

int GraphCStack::ReorderChartCtrl()
{
    return ChartCtrl_Reorder(m_shown, m_anchor);
}

void GraphCStack::SwapPeriodUnits(int unit)
{
    m_pUnits = unit;
    // Only charts in the shown list receive the unit.
    for (ChartCtrl* c : m_shown)
        c->SetPUnits(unit);
}

void GraphCStack::DSeriesEoD(const QString& pattern, int on)
{
    forEachSeries(false, [&](ChartCtrl*, GraphDSeries* s) {
        if (CString_Wildcard(s->GetTag(), pattern))
            s->ObjectEoD(on);
    });
    for (ChartCtrl* c = GetHeadChartCtrl(); c; c = c->GetNextChart())
        GraphCStack_detail::invalidateChart(c);
}

void GraphCStack::ClearEALocks()
{
    for (ChartCtrl* c = GetHeadChartCtrl(); c; c = c->GetNextChart()) {
        c->ClearEALocks();
        if (GraphForm* form = c->GetGraphForm()) {
            int pos = form->EnumDSeries();
            while (pos)
                form->GetNextDSeries(pos)->ClearEALocks();
        }
        GraphCStack_detail::invalidateChart(c);
    }
}

void GraphCStack::ClearEnvironmentals()
{
    m_environment.clear();
    // Every summary a script may set: a text of the last stock never reaches the next.
    for (ChartCtrl* c = GetHeadChartCtrl(); c; c = c->GetNextChart()) {
        c->r_Environment().clear();
        if (GraphForm* form = c->GetGraphForm())
            for (int pos = form->EnumDSeries(); pos;)
                if (GraphDSeries* s = form->GetNextDSeries(pos))
                    s->r_Summary().clear();
    }
}

ChartCtrl* GraphCStack::CreateEAChartCtrl(const QString& name)
{
    // Null here means the tag is taken, not that the request failed.
    if (FindChartCtrl(name))
        return nullptr;
    // The sink id is kept once found; while it is 0, each call looks it up again.
    if (!m_chartCtrlSink) {
        m_chartCtrlSink = LookupTargetSink(QStringLiteral("ChartCtrl_Sink"));
        if (!m_chartCtrlSink)
            m_chartCtrlSink = VantroSinkLookup(QStringLiteral("ChartCtrl_Sink"));
    }
    DovraField request(QStringLiteral("ChartCtrl"));
    request.DeclareItem(QStringLiteral("CreateChartCtrl"), DovraData(name));
    // The view finds the stack again by its script handle, never by an address.
    if (m_chartCtrlSink && PostQelpeerSnc(m_chartCtrlSink, SNK_ChartCtrl, request, WPARAM(GetHandle()), 0) > 0) {
        // This blocks the user-interface thread for 50 ms and then handles messages, so other
        // handlers may run before the call returns. The chart is searched for afterwards by tag,
        // as the post itself returns no chart.
        QThread::msleep(50);
        RunMsgPump2Completion();
    }
    return FindChartCtrl(name);
}

int GraphCStack::Rewind()
{
    forEachSeries(true, [](ChartCtrl*, GraphDSeries* s) { s->CA_Step(0, 0); });
    return 0;
}

int GraphCStack::QzPyw_FastForward()
{
    forEachSeries(true, [](ChartCtrl*, GraphDSeries* s) { s->QzPyw_FastForward(3); });
    return 0;
}

int GraphCStack::Step(int unit, int count)
{
    int result = 0;
    // Hidden charts are stepped as well, unlike in Rewind. The results are combined bit by bit: 1
    // and 2 give 3, and without any series the answer is 0.
    forEachSeries(false, [&](ChartCtrl*, GraphDSeries* s) { result |= s->CA_Step(unit, count); });
    return result;
}

int GraphCStack::EA_SetShadeBars(int unit, int offset, unsigned type, int value)
{
    // Goes by m_shown, so a chart missing from the last reorder's list is not reached.
    for (ChartCtrl* c : m_shown)
        if (GraphForm* form = c->GetGraphForm())
            form->EA_SetShadeBars(unit, offset, type, value);
    return 0;
}

int GraphCStack::EA_ClearShadeBar(int key)
{
    for (ChartCtrl* c : m_shown)
        if (GraphForm* form = c->GetGraphForm())
            form->EA_ClearShadeBar(key);
    return 0;
}

int GraphCStack::CA_MaskShadeBars(int unit, unsigned mask)
{
    for (ChartCtrl* c : m_shown)
        if (GraphForm* form = c->GetGraphForm())
            form->CA_MaskShadeBars(unit, mask);
    return 0;
}

int GraphCStack::Declvar_i(const QString& name, int value, int overwrite)
{
    // emplace leaves an existing entry alone. If "n" holds 3, declaring it with 5 returns 3
    // without overwrite and 5 with it. Doubles have their own map, so the same name can exist once
    // in each.
    auto [it, inserted] = m_varsInt.emplace(name, value);
    if (!inserted && overwrite)
        it->second = value;
    return it->second;
}

double GraphCStack::Declvar_d(const QString& name, double value, int overwrite)
{
    auto [it, inserted] = m_varsDouble.emplace(name, value);
    if (!inserted && overwrite)
        it->second = value;
    return it->second;
}

int GraphCStack::Getvar_i(const QString& name) const
{
    auto it = m_varsInt.find(name);
    if (it == m_varsInt.end())
        GraphCStack_detail::undeclared("GraphCStack::Getvar_i", "Integer", name);
    return it->second;
}

double GraphCStack::Getvar_d(const QString& name) const
{
    auto it = m_varsDouble.find(name);
    if (it == m_varsDouble.end())
        GraphCStack_detail::undeclared("GraphCStack::Getvar_d", "Double", name);
    return it->second;
}

int GraphCStack::Setvar_i(const QString& name, int value)
{
    auto it = m_varsInt.find(name);
    if (it == m_varsInt.end())
        GraphCStack_detail::undeclared("GraphCStack::Setvar_i", "Integer", name);
    // Changes an existing entry only; a misspelt name raises the error instead of creating a
    // variable.
    return it->second = value;
}

double GraphCStack::Setvar_d(const QString& name, double value)
{
    auto it = m_varsDouble.find(name);
    if (it == m_varsDouble.end())
        GraphCStack_detail::undeclared("GraphCStack::Setvar_d", "Double", name);
    return it->second = value;
}

int GraphCStack::ClearAllvars()
{
    // Counted before the maps are emptied: 2 integers and 3 doubles return 5.
    const int count = int(m_varsInt.size() + m_varsDouble.size());
    m_varsInt.clear();
    m_varsDouble.clear();
    return count;
}

ChartCtrl* GraphCStack::Handle2Chart(int handle)
{
    // The checked cast turns both a null lookup and an object of another class into null.
    return dynamic_cast<ChartCtrl*>(GraphObject_FromHandle(handle));
}

GraphDSeries* GraphCStack::Handle2DSeries(int handle)
{
    return dynamic_cast<GraphDSeries*>(GraphObject_FromHandle(handle));
}
