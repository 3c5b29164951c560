#pragma once
// CVantroPFigureView: the point-and-figure window. It shows one point-and-figure
// node of the workspace (kind "$PFigure") as point-and-figure charts under a
// legend heading: one ChartPFigureCtrl with its GraphDSeriesPFigure "Price" per
// "PFigure" child of the node's "ViewList", fed with the bars of the node's data
// set. The view chooses the box-size style (Traditional, Percent, Manual), the
// box sizes and the reversal count (ribbon "Point Figure Charts"), sizes a grid
// of square cells from the font "FontPFigure", and shows a horizontal window of
// columns and a vertical window of boxes as wide as the whole cells that fit,
// moved by the scroll bars and the wheel and kept per period unit and per style
// in the node (PFigureViewModel). With Market Replay on, the windows and their scroll
// ranges cover only the columns and boxes of the bars up to the replay cursor, placed
// anew at every replay switch and cursor move. Every chart the view builds, at the
// first update or anew when the data set changed, takes the modes in force (JoinModes);
// while a chart or the view runs a popup or dialog the rebuild waits until it has been
// left (DovrauiModal.h). A shades chart's "Load..." and a chart's "Trade
// Positions..." on the view's sink are answered by the base (CVantroChartView).
//
// Ownership: the view owns its document, its chart object (one reference), the
// charts (deleted with the view) and the legend window; the workspace owns the
// nodes; the charts' panes own the series. Threads: user-interface thread only;
// sink calls from elsewhere are queued for it by the chart object. "No value":
// a view without a workspace, a data set or a "PFigure" child stays open and
// empty (a data-set failure is reported once); Chart() and Series() are null.
#include "CVantroChartView.h"
#include "PFigureViewModel.h"

#include "ObjectModel/VantroplotCodes.h"

#include <vector>

class ChartPFigureCtrl;
class GraphCStack;
class GraphDSeriesPFigure;
class GraphLegend;
class GraphOHLCvsDSet;
class GraphObject;
class VantroMgr;

// Command ids of the point-and-figure view: PFigureCmd in VantrodeskCodes.h.

class CVantroPFigureView : public CVantroChartView
{
    Q_OBJECT
public:
    explicit CVantroPFigureView(VantroMgr* workspace, QWidget* parent = nullptr);
    ~CVantroPFigureView() override;

    void OnInitialUpdate() override;

    // CVantroView.
    VantroTemplate Kind() const override { return VantroTemplate::PFigureChart; }
    bool OnCommand(int id) override;
    void ReloadBars() override;
    bool OnUpdateCommand(int id, bool& enabled, bool& checked) override;
    QString CommandText(int id) const override;
    bool OnCommandEdit(int id, const QString& text) override;
    // ChartReportSource: the chart's plot, visible columns and shown boxes (test
    // equipment: ChartReportViews.cpp).
    ChartReportFacts ReportFacts() override;

    PFigureViewModel& Model() { return m_model; }
    // The last chart built and its series (the commands act on them).
    ChartPFigureCtrl* Chart() const { return m_chart; }
    GraphDSeriesPFigure* Series() const { return m_series; }
    const std::vector<ChartPFigureCtrl*>& Charts() const { return m_charts; }
    int GridSize() const { return m_gridSize; }
    unsigned LegendId() const { return m_legendId; }
    // A chart's plot area in viewport coordinates (empty without a pane).
    QRect PlotRect(ChartPFigureCtrl* chart) const;
    // Boxes of the series whose column lies inside the horizontal window.
    int ShownBoxes() const;

    // Operations (also reached through the commands).
    void SetPeriodUnits(int unit);
    void SetBoxStyle(unsigned id);
    void RecalcGridSize();
    void RecalcVisibleCells();
    void RecalcValueLimits();
    void RecalcScrollSizes();
    void SyncPeriodScroll();
    void SyncRangeScroll();
    // Places the windows and hands them to the charts; without `boxWindow` the box axis
    // is left to the charts' own fit (a replay switch or move).
    void RecalcZoom(bool boxWindow = true);
    void LayoutStack();
    // The charts and the legend take the margins the charts need now.
    void AlignStackMargins() override;
    // A chart took a replay switch or a move of the replay cursor: the value limits, the
    // windows and the scroll ranges follow what the replay shows.
    void OnReplayMoved();

    // Scroll codes 0..7 (line, page, thumb, ends); `track` is the thumb position.
    void OnHScroll(int code, int track);
    void OnVScroll(int code, int track);
    // The wheel moves the vertical window by whole notches.
    void OnMouseWheel(int delta);

    // Ribbon edits: false when the text was refused (the stored value stays).
    bool OnReversals(const QString& text);
    bool OnEditManualBoxSize(const QString& text);
    // Outside 1.0 .. 10.0 reports the error event and uses the nearer bound.
    bool OnEditPercentBoxSize(const QString& text);
    void OnBoxStyle(int id);
    void OnDataPeriod(int id);
    void OnOHLCvChartProperties();

    // Sinks (through the chart object's sink map).
    int On_CtrlPFigure(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam) override;
    // A shades chart's "Load..." and "Trade Positions..." are the base's.

    // Process-wide records: open point-and-figure views and the active one.
    static int OpenViewCount();
    static CVantroPFigureView* ActiveView();
    // Stack() (the base's) holds the data set's bars and the stock the view's
    // scripts run on; the point-and-figure charts draw from their own series.

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    class ViewObject;
    void buildCharts(GraphOHLCvsDSet* bars);
    void onScrollAction(Qt::Orientation orientation, int action);
    void scrollWindow(Qt::Orientation orientation, int code, int track);
    void syncWindow(Qt::Orientation orientation);
    std::vector<ChartCtrl*> ViewCharts(bool shownOnly) const override;
    bool isCommandTarget() const;

    PFigureViewModel m_model;
    std::vector<ChartPFigureCtrl*> m_charts;
    ChartPFigureCtrl* m_chart = nullptr;
    GraphDSeriesPFigure* m_series = nullptr;
    unsigned m_legendId = 0;          // from the base's count (m_nextId)
    unsigned m_nextChartId = 20001;   // the charts' own count
    int m_gridSize = 8;
    bool m_inZoom = false;
};

// Template 4: a view-opening path makes an opened point-and-figure view.
QWidget* ChartViews_OpenPFigureView(VantroMgr* workspace, const QString& documentPath);
