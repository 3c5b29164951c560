#pragma once
// The chart window's side of market replay and the advisor limits: ChartReplay (the
// window-free logic) driven through this host, which reads the chart's zoom, units, main
// series and last right-click, posts on the chart's sinks, and places the limit and
// cursor lines (ChartCtrl::SetOverlayLine) at the x of their dates.
//
// Owned by its ChartCtrl and destroyed with it; user-interface thread only.
#include "Controls/ChartReplay.h"

class ChartCtrl;

class ChartReplayLink : public ChartReplayHost
{
public:
    // Binds the replay and advisor commands into the chart's command map.
    explicit ChartReplayLink(ChartCtrl& chart);
    ChartReplay& Replay() { return m_replay; }

    void ReplayZoomPeriod(double& lower, double& upper) const override;
    int ReplayPUnits() const override;
    bool ReplayMainRange(double& lower, double& upper) const override;
    double ReplayContextDate() const override;
    void PostReplayAction(unsigned sink, int action) override;
    void PostReplayPlay(int request) override;
    void PostEAdvisorAction(unsigned sink, int action) override;
    void PostEADrop() override;
    void PostSelfCommand(unsigned id) override;
    void FormReplayCursor(unsigned sink, double cursor) override;
    void FormLimitEA(double start, double stop) override;
    void ReplayLinesChanged() override;
    void ReplayRepaint() override;
    int ReplayChartFlags() const override;
    void ClearEALockBits(int clear) override;

private:
    ChartCtrl& m_chart;
    ChartReplay m_replay;
};
