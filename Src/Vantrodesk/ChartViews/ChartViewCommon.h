#pragma once
// What the chart windows (price and point-and-figure) do alike: read the data
// set's stock details for the legend heading, lay the legend and the charts
// out with shared plot margins, close their window when the workspace deletes
// their node, and close the document window they sit in.
//
// User-interface thread; no state of its own. "No value": details of a
// document without a data-set node are empty texts.
#include "ChartZoom.h"
#include "DovraField.h"

#include <QRect>
#include <QString>
#include <array>
#include <functional>
#include <utility>
#include <vector>

class ChartCtrl;
class CWSChartsDoc;
class GraphCStack;
class GraphLegend;
class QEvent;
class QWidget;
class VantroMgr;

// The data-set links the link buttons open, in button order.
inline constexpr std::array<const char*, 6> kChartLinkKeys{
    "StockHPageURL", "StockWikiURL", "StockBlog1URL", "StockBlog2URL", "StockStat1URL", "StockStat2URL"};

struct ChartStockDetails {
    bool found = false;   // the data-set node could be read
    QString code, exchange, name;
    std::array<QString, 6> links;
};

// The stock details of the document's data set, read with their defaults and
// never declared (opening a chart writes nothing into the product store). A
// data set that cannot be read leaves the texts empty and clears the thread's
// last error (the bar-set failure was reported already).
ChartStockDetails ChartViews_ReadStockDetails(CWSChartsDoc& doc);
// The legend heading: code, exchange, name, the chart node's "Description"
// and its "CopyrightStamp" when its "Check" is set.
void ChartViews_FillHeading(GraphLegend* legend, const DovraField& chartNode, const ChartStockDetails& details);
// The stock code and name the view's scripts read from its stack.
void ChartViews_ResetStackStock(GraphCStack& stack, const ChartStockDetails& details);
// A change notice of the workspace: true when `e` is one (the caller is done
// with it); the view's window is closed when the notice deletes its node.
bool ChartViews_OnTrigger(QEvent* e, VantroMgr* workspace, const DovraField& node, QWidget* view);
// Closes the document window that holds the view (the view itself without one) for
// good: what it shows is gone (Vantro_DropViewWindow).
void ChartViews_CloseWindow(QWidget* view);

// A chart's pane in viewport coordinates (empty without a pane).
QRect ChartViews_ChartRect(ChartCtrl* chart, QWidget* viewport);
// The legend across the top at its own height (at most the client's); returns
// that height (0 without a legend).
int ChartViews_PlaceLegend(GraphLegend* legend, int width, int height);
// Moves every shown chart to its place in the layout (raised by the vertical
// scroll offset), each synchronised to the margins found so far; with
// `onlyChanged` a chart already in place is left alone. Returns the widest
// left and right plot margins (at least 10).
std::pair<int, int> ChartViews_PlaceCharts(const std::vector<ChartCtrl*>& shown, const ChartZoom::StackLayout& layout,
                                           int width, int vOffset, bool onlyChanged, QWidget* viewport);
// The legend and every chart, shown or not, take the same plot margins.
void ChartViews_SyncMargins(const std::vector<ChartCtrl*>& charts, GraphLegend* legend, int left, int right);

// Where the charts' menu prompts go (the main window's status bar); empty: nowhere.
void ChartViews_SetStatusHook(std::function<void(const QString& text)> hook);
// Called once in the process, after the first paint of any chart view that drew
// its data (the start-up trace's end); empty: nothing.
void ChartViews_SetFirstDataPaintHook(std::function<void()> hook);
// Runs and clears that hook (the views call it after a paint that drew data).
void ChartViews_FirstDataPainted();
// Lays the shown charts out for their current scales; when the widest value axes
// (at least 10) no longer give every shown plot the same left and right margins,
// syncs all charts to them, so one date lies at one x in every pane. Returns
// whether it synced.
bool ChartViews_AlignMargins(const std::vector<ChartCtrl*>& shown, const std::vector<ChartCtrl*>& all,
                             GraphLegend* legend);
