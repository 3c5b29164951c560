/*
 * Keeps the market-replay dates (limit and cursor) and the advisor's start and stop dates of a
 * chart, and turns commands and keys into changes of them. A command handler stores the new date
 * first and then posts an action through the host. When an action arrives, On_CtrlReplay or
 * On_CtrlEAdvisor reads the stored dates again and has the host re-form its marks and repaint. The
 * two sinks decide whether actions are posted at all, and switching one on first fills in missing
 * dates from the zoom period. The free functions hold the date and key rules and touch no chart
 * state.
 */
#include "Controls/ChartReplay.h"

#include "ObjectModel/EPUnits.h"
#include "ObjectModel/GraphObject.h"
#include "ObjectModel/VantroplotCodes.h"

#include "DovrauiCommands.h"
#include "DovrauiDate.h"
#include "Qelpevent.h"

#include <QtCore/qnamespace.h>

// Replay actions of SNK_CtrlReplay and advisor actions of SNK_CtrlEAdvisor.
namespace {
// On_CtrlReplay sorts these by number: 1 has the lines rebuilt, while 3, 4, 5 and 8 only repaint.
// A new value must fall in the range that gives the reaction it needs.
enum : int {
    Replay_Limit = 1,
    Replay_Step = 3,
    Replay_Move = 4,
    Replay_Rewind = 5,
    Replay_End = 8,
};
enum : int { EAdvisor_RunStarted = 1, EAdvisor_RunEnded = 2, EAdvisor_Limits = 4 };

// A day step tries this many days before it gives up.
constexpr int kDayStepTries = 7;

bool IsWeekend(const COleDateTime& d)
{
    // GetDayOfWeek counts from 1 for Sunday to 7 for Saturday.
    const int dow = d.GetDayOfWeek();
    return dow == 1 || dow == 7;
}
}

// Fills only what is unset, and the limit goes first because the cursor is derived from it. With
// both unset and a zoom of 45000 to 45100, the limit becomes 45050 and the cursor 45052.
void Replay_OnDefaults(double& limit, double& cursor, double zoomLower, double zoomUpper)
{
    // A zoom period without dates (a chart never laid out) tells no middle.
    if (!Replay_IsSet(limit) && Replay_IsSet(zoomLower) && Replay_IsSet(zoomUpper))
        limit = (zoomLower + zoomUpper) * 0.5;
    if (!Replay_IsSet(cursor) && Replay_IsSet(limit))
        cursor = limit + 2.0;
}

void EALimits_OnDefaults(double& start, double& stop, double zoomLower, double zoomUpper)
{
    if (!Replay_IsSet(start) && !(zoomLower < start))
        start = zoomLower;
    // Also replaces a stop that is set but not after the start. With start 45050, stop 45020 and a
    // zoom of 45000 to 45100, the start stays and the stop becomes 45100.
    if (!(start < stop))
        stop = zoomUpper;
}

double Replay_StepDate(double cursor, int units, int direction)
{
    // A direction of zero counts as forward.
    const int n = direction < 0 ? -1 : 1;
    const COleDateTime from(cursor);
    COleDateTime to;
    switch (units) {
    case EPUnits_Year:
        to = COleTime_AddYears(from, n);
        break;
    case EPUnits_Quarter:
        to = COleTime_AddQuarters(from, n);
        break;
    case EPUnits_Month:
        to = COleTime_AddMonths(from, n);
        break;
    case EPUnits_Week:
        to = COleTime_AddWeeks(from, n);
        break;
    case EPUnits_Day: {
        double d = cursor;
        // From Friday 45296 a forward step tries 45297 and 45298, both weekend days, and returns
        // Monday 45299. A weekend takes at most three tries, so the bound matters only when the
        // dates turn invalid; the cursor then stays where it was.
        for (int i = 0; i < kDayStepTries; ++i) {
            d += n;
            const COleDateTime t(d);
            if (t.IsValid() && !IsWeekend(t))
                return d;
        }
        return cursor;
    }
    default:
        return cursor;
    }
    return to.IsValid() ? double(to) : cursor;
}

QString Replay_StepText(int units)
{
    // The empty text tells OnUpdateCommand to leave the menu caption as it is.
    if (units < EPUnits_Year || units > EPUnits_Day)
        return QString();
    return QStringLiteral("Step (%1)").arg(EPUnits_Name(units));
}

unsigned Replay_KeyCommand(bool replayOn, int qtKey)
{
    if (!replayOn)
        return 0;
    switch (qtKey) {
    case Qt::Key_Right:
        return ID_ReplayStep;
    case Qt::Key_Left:
        return ID_ReplayBack;
    case Qt::Key_Home:
        return ID_ReplayRewind;
    case Qt::Key_End:
        return ID_ReplayEnd;
    default:
        // Zero means the key is not a replay key, and OnKeyRelease then reports it as unhandled.
        return 0;
    }
}

ChartReplay::ChartReplay(ChartReplayHost& host) : m_host(host) {}

void ChartReplay::CreateGridProps(const DovraField& globals)
{
    if (!globals)
        return;
    DovraField replay = globals.DeclareItem(QStringLiteral("MarketReplay"));
    replay.BindItem(QStringLiteral("Limit"), m_limit);
    replay.BindItem(QStringLiteral("Cursor"), m_cursor);
    replay.BindItem(QStringLiteral("StartEA"), m_startEA);
    replay.BindItem(QStringLiteral("StopEA"), m_stopEA);
}

// A non-zero sink completes the dates before the host is told, so the cursor is formed from the
// filled values. A zero sink skips that step and leaves the stored dates alone.
void ChartReplay::SetReplaySink(unsigned sink)
{
    m_replaySink = sink;
    if (sink) {
        double lower = 0.0, upper = 0.0;
        m_host.ReplayZoomPeriod(lower, upper);
        double limit = GetReplayLimit(), cursor = GetReplayCursor();
        Replay_OnDefaults(limit, cursor, lower, upper);
        m_limit = limit;
        m_cursor = cursor;
    }
    m_host.FormReplayCursor(sink, GetReplayCursor());
    m_host.ReplayLinesChanged();
    m_host.ReplayRepaint();
}

void ChartReplay::SetAdvisorSink(unsigned sink)
{
    m_advisorSink = sink;
    if (sink) {
        double lower = 0.0, upper = 0.0;
        m_host.ReplayZoomPeriod(lower, upper);
        double start = GetStartEA(), stop = GetStopEA();
        EALimits_OnDefaults(start, stop, lower, upper);
        m_startEA = start;
        m_stopEA = stop;
    }
    m_host.FormLimitEA(GetStartEA(), GetStopEA());
    m_host.ReplayLinesChanged();
    m_host.ReplayRepaint();
}

int ChartReplay::On_CtrlReplay(int action)
{
    // The cursor comes from the stored date, not from the message, so a handler has to store its
    // date before it posts.
    m_host.FormReplayCursor(m_replaySink, GetReplayCursor());
    if (action == 1 || action == 2)
        m_host.ReplayLinesChanged();
    else if (action >= 3 && action <= 8)
        m_host.ReplayRepaint();
    return 1;
}

int ChartReplay::On_CtrlEAdvisor(int action)
{
    m_host.FormLimitEA(GetStartEA(), GetStopEA());
    // Other actions still refresh the limits above but cause no redraw.
    if (action == EAdvisor_RunStarted || action == EAdvisor_RunEnded || action == EAdvisor_Limits) {
        m_host.ReplayLinesChanged();
        m_host.ReplayRepaint();
    }
    return 1;
}

std::vector<ChartReplay::Line> ChartReplay::Lines() const
{
    // The order is limit, cursor, start, stop, and the result is empty when both modes are off.
    // The two advisor lines share one pen.
    std::vector<Line> lines;
    if (IsReplayOn()) {
        lines.push_back({GetReplayLimit(), Pen_Limit});
        lines.push_back({GetReplayCursor(), Pen_Cursor});
    }
    if (IsAdvisorOn()) {
        lines.push_back({GetStartEA(), Pen_Advisor});
        lines.push_back({GetStopEA(), Pen_Advisor});
    }
    return lines;
}

void ChartReplay::PostReplay(int action)
{
    // Without a sink nothing is posted, yet the date the caller has just stored is kept.
    if (m_replaySink)
        m_host.PostReplayAction(m_replaySink, action);
}

void ChartReplay::OnMarketReplayLimit()
{
    Qelpevent_Guard("ChartCtrl::OnMarketReplayLimit", [&] {
        // The date is read once before either member changes, so a failed lookup leaves both limit
        // and cursor untouched.
        const double date = m_host.ReplayContextDate();
        m_limit = date;
        m_cursor = date;
        PostReplay(Replay_Limit);
    });
}

void ChartReplay::OnMarketReplayPlay() { m_host.PostReplayPlay(ReplayPlay_Start); }

void ChartReplay::Step(int direction)
{
    // The step length follows the host's current period units, so the same command moves a day on
    // one chart and a month on another.
    m_cursor = Replay_StepDate(GetReplayCursor(), m_host.ReplayPUnits(), direction);
    PostReplay(Replay_Step);
}

void ChartReplay::OnMarketReplayStep() { Step(1); }
void ChartReplay::OnMarketReplayBack() { Step(-1); }

void ChartReplay::OnMarketReplayMove()
{
    Qelpevent_Guard("ChartCtrl::OnMarketReplayMove", [&] {
        m_cursor = m_host.ReplayContextDate();
        PostReplay(Replay_Move);
    });
}

void ChartReplay::OnMarketReplayRewind()
{
    m_cursor = GetReplayLimit();
    PostReplay(Replay_Rewind);
}

void ChartReplay::OnMarketReplayEnd()
{
    m_cursor = GetReplayLimit();
    PostReplay(Replay_End);
}

void ChartReplay::OnMarketReplayStop()
{
    // The replay is the view's mode: its charts leave it when the view switches it off.
    if (IsReplayOn())
        m_host.PostReplayPlay(ReplayPlay_Stop);
}

void ChartReplay::OnEAdvisorLimitStart()
{
    Qelpevent_Guard("ChartCtrl::OnEAdvisorLimitStart", [&] {
        m_startEA = m_host.ReplayContextDate();
        // The new start is kept even when no advisor is listening; only the notice depends on the
        // sink.
        if (m_advisorSink)
            m_host.PostEAdvisorAction(m_advisorSink, EAdvisor_Limits);
    });
}

void ChartReplay::OnEAdvisorLimitStop()
{
    Qelpevent_Guard("ChartCtrl::OnEAdvisorLimitStop", [&] {
        m_stopEA = m_host.ReplayContextDate();
        if (m_advisorSink)
            m_host.PostEAdvisorAction(m_advisorSink, EAdvisor_Limits);
    });
}

void ChartReplay::OnUpdateCommand(VantroCmdUI& ui) const
{
    double lower = 0.0, upper = 0.0;
    const bool hasData = m_host.ReplayMainRange(lower, upper);
    auto dated = [](const char* prefix, double date) {
        return QString::fromLatin1(prefix) + DATE_Format(date, QStringLiteral("%Y-%m-%d"));
    };
    switch (ui.m_nID) {
    case ID_ReplayLimit:
        ui.Enable(!IsReplayOn() && hasData);
        if (!IsReplayOn() && hasData && Replay_IsSet(GetReplayLimit()))
            ui.SetText(dated("Limit ", GetReplayLimit()));
        break;
    case ID_ReplayPlay:
        ui.Enable(!IsReplayOn());
        break;
    case ID_ReplayStep:
    case ID_ReplayBack: {
        ui.Enable(IsReplayOn());
        const QString text = Replay_StepText(m_host.ReplayPUnits());
        if (IsReplayOn() && !text.isEmpty())
            ui.SetText(text);
        break;
    }
    case ID_ReplayMove: {
        bool on = false;
        double date = 0.0;
        if (IsReplayOn() && hasData) {
            // No date under the click simply leaves the item disabled, and so does the
            // cursor's own date: the move would change nothing.
            on = !Qelpevent_Capture("ChartCtrl::OnUpdateMarketReplayMove", [&] { date = m_host.ReplayContextDate(); })
                  && date >= lower && date < upper && date != GetReplayCursor();
        }
        ui.Enable(on);
        if (on)
            ui.SetText(dated("Move ", date));
        break;
    }
    case ID_ReplayRewind:
    case ID_ReplayEnd:
        ui.Enable(GetReplayLimit() > 0.0 && GetReplayCursor() != GetReplayLimit());
        break;
    case ID_ReplayStop:
        ui.Enable(IsReplayOn());
        break;
    case ID_ReplayProperties:
        ui.Enable(false);
        break;
    case ID_EAdvisorLimitStart:
    case ID_EAdvisorLimitStop: {
        if (!hasData)
            break;
        const bool start = ui.m_nID == ID_EAdvisorLimitStart;
        const double date = start ? GetStartEA() : GetStopEA();
        ui.Enable(true);
        if (date > 0.0)
            ui.SetText(dated(start ? "Model Begin " : "Model End ", date));
        break;
    }
    default:
        break;
    }
}

void ChartReplay::BindCommands(VantroCommandMap& map)
{
    struct Binding
    {
        unsigned id;
        void (ChartReplay::*handler)();
    };
    // The table holds member pointers and no object, so one static copy serves all instances.
    static const Binding kBindings[] = {
        {ID_ReplayLimit, &ChartReplay::OnMarketReplayLimit},
        {ID_ReplayPlay, &ChartReplay::OnMarketReplayPlay},
        {ID_ReplayStep, &ChartReplay::OnMarketReplayStep},
        {ID_ReplayBack, &ChartReplay::OnMarketReplayBack},
        {ID_ReplayMove, &ChartReplay::OnMarketReplayMove},
        {ID_ReplayRewind, &ChartReplay::OnMarketReplayRewind},
        {ID_ReplayEnd, &ChartReplay::OnMarketReplayEnd},
        {ID_ReplayStop, &ChartReplay::OnMarketReplayStop},
        {ID_EAdvisorLimitStart, &ChartReplay::OnEAdvisorLimitStart},
        {ID_EAdvisorLimitStop, &ChartReplay::OnEAdvisorLimitStop},
    };
    for (const Binding& b : kBindings) {
        // The handler is copied into the lambda because b ends with the loop. The captured this
        // means the object must outlive the map's use of these entries.
        map.On(b.id, [this, h = b.handler] { (this->*h)(); });
        map.OnUpdate(b.id, [this](VantroCmdUI& ui) { OnUpdateCommand(ui); });
    }
    // The replay submenu's "Properties" has no behaviour and stays greyed.
    map.OnUpdate(ID_ReplayProperties, [this](VantroCmdUI& ui) { OnUpdateCommand(ui); });
}

bool ChartReplay::OnKeyRelease(int qtKey)
{
    const unsigned id = Replay_KeyCommand(IsReplayOn(), qtKey);
    if (!id)
        return false;
    // The key is posted as a command, so it ends in the same handler as the menu item.
    m_host.PostSelfCommand(id);
    return true;
}

void ChartReplay::ClearEALocks()
{
    // The drop is posted only for a lock marked as created, while the opened and enabled bits are
    // cleared in either case. The created bit is not cleared here.
    if (m_host.ReplayChartFlags() & EALock_Created)
        m_host.PostEADrop();
    m_host.ClearEALockBits(EALock_Opened | EALock_Enabled);
}
