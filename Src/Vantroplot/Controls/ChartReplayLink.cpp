/*
 * Connects the chart window to the replay logic: questions from ChartReplay are answered from the
 * chart's pane, axis and main series, and its requests go out as posts on sinks or as calls on the
 * pane. Control runs both ways, since the chart's command map calls into m_replay, which calls
 * back through the host methods here. No replay state is kept on this side; ReplayLinesChanged
 * asks m_replay for its lines afresh.
 */
#include "Controls/ChartReplayLink.h"

#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"

#include "DovrauiCommands.h"
#include "Qelpevent.h"


ChartReplayLink::ChartReplayLink(ChartCtrl& chart) : m_chart(chart), m_replay(*this)
{
    // Bound in the body, when m_chart and m_replay both exist, because the handlers reach the
    // chart through this object.
    m_replay.BindCommands(chart.CommandMap());
}

void ChartReplayLink::ReplayZoomPeriod(double& lower, double& upper) const
{
    m_chart.ZoomDates(lower, upper);
}

int ChartReplayLink::ReplayPUnits() const { return m_chart.GetPUnits(); }

bool ChartReplayLink::ReplayMainRange(double& lower, double& upper) const
{
    GraphDSeries* main = m_chart.GetMainSeries();
    return main && main->BarDateRange(lower, upper);
}

double ChartReplayLink::ReplayContextDate() const
{
    GraphForm* pane = m_chart.GetGraphForm();
    GraphAxis* axis = pane ? pane->SelectAxis(GraphSide_Bottom) : nullptr;
    const QPoint click = m_chart.GetLastRClick();
    // A missing pane leaves the axis null, so both cases end here with the throw. An x of 0 is a
    // valid click; only a negative x counts as none.
    if (!axis || click.x() < 0)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError).Message("No date under the last right-click").Throw();
    // The axis gives a world value, which the main series turns into the date of a bar. Without a
    // main series the axis value itself is returned as the date.
    double date = axis->Device2worldX(click.x());
    if (GraphDSeries* main = m_chart.GetMainSeries())
        date = main->World2BarDate(date);
    return date;
}

void ChartReplayLink::PostReplayAction(unsigned sink, int action)
{
    m_chart.PostQelpeerSnc(sink, SNK_CtrlReplay, WPARAM(action), 0);
}

void ChartReplayLink::PostReplayPlay(int request)
{
    // With no chart sink (0) the request is dropped silently.
    if (m_chart.GetChartCtrlSink())
        m_chart.PostQelpeerSnc(m_chart.GetChartCtrlSink(), SNK_CtrlReplayPlay, WPARAM(request), 0);
}

void ChartReplayLink::PostEAdvisorAction(unsigned sink, int action)
{
    m_chart.PostQelpeerSnc(sink, SNK_CtrlEAdvisor, WPARAM(action), 0);
}

void ChartReplayLink::PostEADrop() { m_chart.PostStackRequest(QStringLiteral("EADrop")); }

void ChartReplayLink::PostSelfCommand(unsigned id) { Vantro_PostCommand(&m_chart, id); }

void ChartReplayLink::FormReplayCursor(unsigned sink, double cursor)
{
    if (GraphForm* pane = m_chart.GetGraphForm())
        pane->SetReplayCursor(int(sink), cursor);
}

void ChartReplayLink::FormLimitEA(double start, double stop)
{
    if (GraphForm* pane = m_chart.GetGraphForm())
        pane->SetLimitEA(start, stop);
}

void ChartReplayLink::ReplayLinesChanged()
{
    // -1 stands for no line. Every slot is passed on at the end, so a line that is no longer
    // listed loses its old position.
    int x[ChartLine_Count] = {-1, -1, -1, -1};
    GraphDSeries* main = m_chart.GetMainSeries();
    GraphForm* pane = m_chart.GetGraphForm();
    if (main && pane) {
        const RECT graph = pane->GetClientRectGraph();
        int advisor = 0;
        for (const ChartReplay::Line& line : m_replay.Lines()) {
            const int px = main->World2devX(main->Preworld2WorldX(line.date));
            switch (line.pen) {
            case ChartReplay::Pen_Limit:
                x[ChartLine_ReplayLimit] = px;
                break;
            case ChartReplay::Pen_Cursor:
                x[ChartLine_ReplayCursor] = px;
                break;
            case ChartReplay::Pen_Advisor:
                // Advisor lines only inside the graph rectangle (edges included).
                if (px >= graph.left && px <= graph.right)
                    x[advisor == 0 ? ChartLine_EAStart : ChartLine_EAStop] = px;
                // Counted even when the line lies outside, so that the stop keeps its own slot.
                // With a graph from 50 to 650, a start at 20 and a stop at 300, EAStart stays -1
                // and EAStop becomes 300. This relies on Lines() listing the start first.
                ++advisor;
                break;
            }
        }
    }
    for (int i = 0; i < ChartLine_Count; ++i)
        m_chart.SetOverlayLine(EChartLine(i), x[i]);
}

void ChartReplayLink::ReplayRepaint() { m_chart.InvalidateChart(); }

int ChartReplayLink::ReplayChartFlags() const { return m_chart.GetFlags(); }

void ChartReplayLink::ClearEALockBits(int clear)
{
    // Position 0 ends the walk over the series. Without a pane only the chart's own bits are
    // cleared.
    if (GraphForm* pane = m_chart.GetGraphForm())
        for (int pos = pane->EnumDSeries(); pos;)
            pane->GetNextDSeries(pos)->SetEALocks(0, clear);
    m_chart.SetEALocks(0, clear);
}
