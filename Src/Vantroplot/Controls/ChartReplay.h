#pragma once
// Market replay and expert-advisor limits of one chart window.
//
// The four shared dates live in "MarketReplay" under the root's globals (one set for
// every chart of a view): the replay limit and cursor, the advisor start and stop, all
// in the framework's day numbers; 0.01 or less counts as not set. ChartReplay binds
// them, keeps the chart's replay and advisor modes (the sink ids the view handed over,
// 0 = off), runs the replay and advisor commands and answers the two notifications.
// Everything it needs of the chart goes through ChartReplayHost, so the logic is tested
// without a window.
//
// Ownership: the chart owns its ChartReplay and outlives it; the host reference is
// never null. Threads: user-interface thread only (like the chart's sink handlers).
// Errors: the Limit, Move and advisor commands report what the host throws (for
// example a click that maps to no date) under their module names and change nothing.
#include "Dovrabase.h"

#include <vector>

class VantroCommandMap;
class VantroCmdUI;

// What the replay logic takes from its chart.
class ChartReplayHost
{
public:
    virtual ~ChartReplayHost() = default;
    // The chart's zoom period as dates.
    virtual void ReplayZoomPeriod(double& lower, double& upper) const = 0;
    // The chart's period units (EPUnits; 0 when none are set).
    virtual int ReplayPUnits() const = 0;
    // Date range of the main series' bars; false when it holds no data.
    virtual bool ReplayMainRange(double& lower, double& upper) const = 0;
    // Date under the last right-click (in a chart whose X is not the date, that of the
    // bars drawn there); throws an error event when there is none.
    virtual double ReplayContextDate() const = 0;
    // SNK_CtrlReplay (action, 0) on `sink`; SNK_CtrlReplayPlay (request, 0) on the chart
    // sink, ReplayPlay_Start or ReplayPlay_Stop: the view switches replay on or off.
    virtual void PostReplayAction(unsigned sink, int action) = 0;
    virtual void PostReplayPlay(int request) = 0;
    // SNK_CtrlEAdvisor (action, 0), no field, on `sink`.
    virtual void PostEAdvisorAction(unsigned sink, int action) = 0;
    // SNK_ChartCtrl with "EADrop": the view drops the chart without asking.
    virtual void PostEADrop() = 0;
    // Posts a command to the chart window itself.
    virtual void PostSelfCommand(unsigned id) = 0;
    // The pane's replay cursor and advisor limits.
    virtual void FormReplayCursor(unsigned sink, double cursor) = 0;
    virtual void FormLimitEA(double start, double stop) = 0;
    // The lines to show changed (Lines()); the chart redraws their strips.
    virtual void ReplayLinesChanged() = 0;
    // Full repaint of the chart.
    virtual void ReplayRepaint() = 0;
    // The chart's object flags; clears lock bits on the chart and on every series of
    // its pane.
    virtual int ReplayChartFlags() const = 0;
    virtual void ClearEALockBits(int clear) = 0;
};

// A date counts as set above this.
inline constexpr double kReplayDateUnset = 0.01;
inline bool Replay_IsSet(double date) { return date > kReplayDateUnset; }

// Defaults when replay is switched on: an unset limit becomes the middle of the zoom
// period, an unset cursor the limit plus two days. A zoom period without dates (a
// hidden chart, never laid out) sets no limit, and without a limit no cursor is set:
// the shared dates wait for a chart that shows its dates.
void Replay_OnDefaults(double& limit, double& cursor, double zoomLower, double zoomUpper);
// Defaults when the advisor limits are switched on: an unset start that the zoom period's
// lower date is not below becomes that date; a start not below the stop moves the stop
// to the zoom period's upper date.
void EALimits_OnDefaults(double& start, double& stop, double zoomLower, double zoomUpper);
// One replay step of `units` (EPUnits) forwards (direction > 0) or backwards. A day step
// skips Saturdays, Sundays and dates the calendar cannot hold, trying at most seven days;
// when none fits, or the units are 0 or unknown, or the result is no valid date, the
// cursor stays.
double Replay_StepDate(double cursor, int units, int direction);
// "Step (Year)" .. "Step (Day)"; empty for other units.
QString Replay_StepText(int units);
// The command a released key posts while replay is on (Qt key codes: Right steps, Left
// steps back, Home rewinds, End ends); 0 for any other key or while replay is off.
unsigned Replay_KeyCommand(bool replayOn, int qtKey);

class ChartReplay
{
public:
    // Pens of the lines (settings items "ReplayPen0", "ReplayPen1", "EAdvisorPen0").
    enum Pen : int { Pen_Limit = 0, Pen_Cursor = 1, Pen_Advisor = 2 };
    struct Line
    {
        double date;
        Pen pen;
    };

    explicit ChartReplay(ChartReplayHost& host);

    // Declares "MarketReplay" with "Limit", "Cursor", "StartEA", "StopEA" (0.0, stored
    // values kept) under `globals` and binds the four dates to them.
    void CreateGridProps(const DovraField& globals);

    double GetReplayLimit() const { return m_limit.c_double(); }
    double GetReplayCursor() const { return m_cursor.c_double(); }
    double GetStartEA() const { return m_startEA.c_double(); }
    double GetStopEA() const { return m_stopEA.c_double(); }
    void SetReplayLimit(double d) { m_limit = d; }
    void SetReplayCursor(double d) { m_cursor = d; }
    void SetStartEA(double d) { m_startEA = d; }
    void SetStopEA(double d) { m_stopEA = d; }

    unsigned ReplaySink() const { return m_replaySink; }
    unsigned AdvisorSink() const { return m_advisorSink; }
    bool IsReplayOn() const { return m_replaySink != 0; }
    bool IsAdvisorOn() const { return m_advisorSink != 0; }

    // Mode switches (SNK_CtrlChart sub-types 2 and 3; the caller manages subscriptions).
    void SetReplaySink(unsigned sink);
    void SetAdvisorSink(unsigned sink);

    // Notifications; both return 1.
    int On_CtrlReplay(int action);
    int On_CtrlEAdvisor(int action);

    // The lines to draw over the chart: limit and cursor while replay is on, start and
    // stop while the advisor limits are on.
    std::vector<Line> Lines() const;

    // Commands and their update handlers. Play asks the view to switch replay on, Stop
    // to switch it off (the cursor stays, so Play takes the replay up there again).
    // Rewind and End take the cursor to the limit and are offered only while it is
    // elsewhere; with replay off that sets where the next Play begins. Move is offered
    // only where the date under the click is not the cursor's.
    void OnMarketReplayLimit();
    void OnMarketReplayPlay();
    void OnMarketReplayStep();
    void OnMarketReplayBack();
    void OnMarketReplayMove();
    void OnMarketReplayRewind();
    void OnMarketReplayEnd();
    void OnMarketReplayStop();
    void OnEAdvisorLimitStart();
    void OnEAdvisorLimitStop();
    void OnUpdateCommand(VantroCmdUI& ui) const;
    // Binds every replay and advisor command id of the code table to the handlers above.
    void BindCommands(VantroCommandMap& map);

    // Key release: posts the key's command while replay is on; true when one was posted.
    bool OnKeyRelease(int qtKey);

    // Clears the advisor locks: a chart an advisor run created (0x100) asks the view to
    // drop it, then every series and the chart clear 0x080 and 0x200 (0x100 stays).
    void ClearEALocks();

private:
    void Step(int direction);
    void PostReplay(int action);

    ChartReplayHost& m_host;
    DovraData m_limit{0.0};
    DovraData m_cursor{0.0};
    DovraData m_startEA{0.0};
    DovraData m_stopEA{0.0};
    unsigned m_replaySink = 0;
    unsigned m_advisorSink = 0;
};
