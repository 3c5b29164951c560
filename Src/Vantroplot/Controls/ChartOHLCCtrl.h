#pragma once
// ChartOHLCCtrl: the price chart of a chart stack (type keyword "OHLCv"). One pane "OHLCv"
// with the time axis "Period" (bottom), the logarithmic "Price" axis (left), a plain "Top"
// axis and the hidden "Volume" axis (right, shown with the volume overlay); the shades
// set "Private", the tool set "DTools", the curve set "DCurves", the chart's markups, and
// the overlays of the registry in PriceOverlays.h, which this window hosts.
//
// Built by a view in this order: constructor; RegisterTarget under the view;
// CreateGridProps(view, view props); Create(style, rect, parent, id); the "Price" series
// (GraphDSeriesOHLCv) bound with CreateGridProps(chart, r_GridProps()); AttachDSeries(
// series, "Period", "Price"); the view drops its series reference; EoDShades(1, "Period",
// "Price"). Create posts the commands that switch the stored overlays on again; they run
// when the thread next dispatches its messages, after the price series is attached.
//
// Ownership: the chart owns its pane (ChartCtrl) and its overlay managers; the pane owns
// the overlay series. Threads: user-interface thread only. No value: a chart node not yet
// bound is void; a missing "Price" series makes every overlay and draw-style command a
// no-op.
#include "Controls/ChartCtrl.h"
#include "Controls/PriceOverlays.h"

#include <QUuid>
#include <memory>

class QContextMenuEvent;
class QMenu;

class ChartOHLCCtrl : public ChartCtrl, public PriceOverlayHost
{
    QELP_DECLARE_SNKMAP()

public:
    explicit ChartOHLCCtrl(const QString& name);
    ~ChartOHLCCtrl() override;

    // The chart node under `node` (an item named by the chart's tag, value "OHLCv"), the
    // overlay switches with their legacy migrations, the base's settings and the
    // reference addresses. Returns the chart node.
    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;
    DovraField& r_GridProps() override { return m_chartItem; }
    // "HomePage", "Blog1" and "Blog2": an http or https address (or empty) is stored; any
    // other is refused with an error event and the stored address written back. Else the
    // base's keys.
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    // The window (a failure is reported and the pane is still built), "RefHeight" kept,
    // the pane with its axes, shades, tool and curve sets, the overlays' commands posted
    // and the markups restored. False when the window could not be made.
    bool Create(unsigned style, const RECT& rect, QWidget* parent, unsigned id) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    // Recalculate a present "PBV" and "PBS" first (their bins follow period and units).
    int SetZoomPeriod(double lower, double upper) override;
    int SetPUnits(int units) override;
    // A registered overlay by its script name, else the base's lookup.
    GraphDSeries* CreateEASeries(const QString& name) override;

    void Create_SyncOverlays() { m_overlays.Create_SyncOverlays(); }
    PriceOverlays& Overlays() { return m_overlays; }
    const QUuid& GetPageId() const { return m_pageId; }

    // Draw-style commands (the price label's menu) and their update.
    void OnPriceChartsStyle(unsigned id);
    void OnUpdatePriceChartsStyle(VantroCmdUI& ui);
    // The inspection cursor on or off for the stack.
    void OnLabelInspect();
    // The price chart's property page.
    void OnPriceChartsProperties();

    // Property edits (SNK_Properties): the price chart's page goes to the chart, then the
    // pane, then the "Price" series; the context label's page to that label; any other
    // list to the base. Re-delivered on the user-interface thread when called elsewhere.
    int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam);

    // The context menu at a screen point ((-1, -1), a keyboard request, shows none): the
    // hit tests of the point become the selections and the first popup that applies is
    // prepared and tracked. Returns that popup (null: none); it stays valid until the next
    // context menu.
    QMenu* OnContextMenu(const QPoint& screenPoint) override;
    // A left-button release: the hit tests of the point become the selections and the
    // property pane shows the first one's page (the price chart's page inside the plot,
    // else it is emptied). Nothing without a property pane.
    void HitTestLButtonUp(const QPoint& point) override;

    // --- PriceOverlayHost --------------------------------------------------------------
    GraphForm* OverlayPane() const override { return GetGraphForm(); }
    GraphObject* OverlayOwner() override { return this; }
    QObject* OverlayWindow() override { return this; }
    DovraField OverlayChartNode() const override { return m_chartItem; }
    void AttachOverlay(GraphDSeries* series, const QString& yAxis) override;
    void OverlayVolumeShown(int on) override;
    void OverlayRelayout() override;
    void PostOverlayCommand(unsigned id) override;
    void PumpOverlayMessages() override;

protected:

private:
    void RecalcPriceBins();
    GraphDSeries* PriceSeries() const;
    // The hit tests of a click in the price chart's order, kept as the selections.
    void HitTestAll(const QPoint& client, int mode);
    QMenu* ChoosePopup(const QPoint& client, QPoint& at);
    void RememberRefURLs();

    DovraField m_chartItem;
    PriceOverlays m_overlays;
    QUuid m_pageId;
    QUuid m_spareId;   // kept with the chart's identifiers; read by nothing
    // The reference addresses last accepted, written back over a refused edit.
    QString m_refURLs[3];
};
