#pragma once
// ChartPFigureCtrl: the point-and-figure chart (type keyword "PFigure"). One pane
// "PFigure" with the column axis "PFigure" (bottom) and the box axis "Price" (left),
// both GraphAxisPFigure, a plain "Top" and "Right" axis, the shades set "Private", the
// tool set "DTools" and the chart's markups. The one overlay is the price-by-volume
// histogram the series draws itself, switched by the stored "PricebyVolume".
//
// Built by a view in this order: constructor; RegisterTarget under the view;
// CreateGridProps(view, view props); Create(style, rect, parent, id); a
// GraphDSeriesPFigure("Price", 1) bound with CreateGridProps(chart, r_GridProps()) and
// fed; AttachDSeries(series, "PFigure", "Price"); RecalcDSet(0, 1); EoDShades(1,
// "PFigure", "Price"); SetPUnits; then SetChartStyle, SetGridSize, SetZoomPeriod. Create
// posts the price-by-volume command when the stored switch is on; it runs after the
// series is attached.
//
// The box method is the view's choice: the three box-size commands only post a field
// "PFigureCtrl" with one child ("Traditional", "Percent" or "Manual") with code
// SNK_CtrlPFigure (2828) on the view's sink; the view answers with SetChartStyle. The
// view keeps the box limits and the scroll range: once the pane has taken a replay switch
// or a move of the replay cursor, the chart posts the same field with the child "Replay",
// and the view bounds them by the boxes the replay shows.
//
// Ownership: the chart owns its pane; the pane owns the series. User-interface thread
// only. No value: a chart node not yet bound is void; without a "Price" series the
// method, grid and histogram commands store nothing.
#include "Controls/ChartCtrl.h"

#include <QUuid>
#include <memory>

class QContextMenuEvent;
class QMenu;
class GraphDSeriesPFigure;

class ChartPFigureCtrl : public ChartCtrl
{
    QELP_DECLARE_SNKMAP()

public:
    explicit ChartPFigureCtrl(const QString& name);
    ~ChartPFigureCtrl() override;

    // The chart node under `node` (an item named by the chart's tag, value "PFigure"),
    // the base's settings, then "PricebyVolume" bound to the switch.
    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;
    DovraField& r_GridProps() override { return m_chartItem; }
    // The window (a failure is reported), then the pane with its axes, shades, tools and
    // markups. False when the window could not be made (the pane is still built).
    bool Create(unsigned style, const RECT& rect, QWidget* parent, unsigned id) override;
    // "PFigure Chart": the heading "External (PFigure) Web References", then the stack group.
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;

    // Only the column range is used: 0 when it equals the stored one, else stores it and
    // answers the zoom mark's result.
    int SetZoomPeriod(double x0, double x1, double y0, double y1);
    // The zoom counts columns: the first and last date of the bars in the zoomed
    // columns (none there: of all the series' bars; no series: the zoom itself).
    void ZoomDates(double& lower, double& upper) const override;
    // Grid size and box font into the "Price" series (nothing without it); 0.
    unsigned SetGridSize(unsigned size, const LOGFONTW& font);
    // The same with the font as a data-tree value: a value that is not a 92-byte font
    // record is refused with an error event and nothing is stored. 0.
    unsigned SetGridSize(unsigned size, const DovraData& font);
    // The series' method (4, 5, 7), then a re-layout (mask 24); 0.
    unsigned SetChartStyle(int method);
    // A stored switch on: cleared and the price-by-volume command posted.
    void Create_SyncOverlays();

    // Commands.
    void OnPFigureMethod(const QString& choice);
    void OnPricebyVolume();
    void OnDropOverlay();
    void OnPFigureChartProperties();
    void OnPFigureLabelInspect();
    void OnPFigureLabelProperties();

    int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam);
    // The context menu at a screen point; returns the popup shown (null: none).
    QMenu* OnContextMenu(const QPoint& screenPoint) override;
    void HitTestLButtonUp(const QPoint& point) override;

    int GetPricebyVolumeSwitch() const { return m_pbvSwitch.c_int(); }
    const QUuid& GetPageId() const { return m_pageId; }
    GraphDSeriesPFigure* PriceSeries() const;

    // The child of the "PFigureCtrl" field that tells the view of a replay switch or move.
    static constexpr const char* kReplayNotice = "Replay";

protected:
    // The base's handling, then the view is told (kReplayNotice).
    void OnReplayMode(bool on) override;
    void OnReplayAction(int action) override;

private:
    void HitTestAll(const QPoint& client, int mode);
    // Posts a "PFigureCtrl" field with the one child `child` to the view's sink.
    void postToView(const QString& child);

    DovraField m_chartItem;
    DovraData m_pbvSwitch;
    QUuid m_pageId;
};
