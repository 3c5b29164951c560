/*
 * Reads a document's stock details into a plain struct, which then fills both the legend heading
 * and the stack's stock field. For layout, PlaceCharts and AlignMargins measure the value axes of
 * the shown charts and settle on one left and one right margin, starting at 10 and growing to the
 * deepest axis. AlignMargins passes the pair on to SyncMargins itself, while PlaceCharts returns
 * it to its caller. The first-paint hook is the one piece of state held here between calls.
 */
#include "ChartViewCommon.h"
#include "Controls/GraphCStack.h"

#include "CVantroView.h"
#include "CWSChartsDoc.h"

#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLegend.h"

#include "DovrauiMessage.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"

#include <QMdiSubWindow>
#include <algorithm>
#include <utility>

ChartStockDetails ChartViews_ReadStockDetails(CWSChartsDoc& doc)
{
    ChartStockDetails d;
    const DovraField dataset = doc.GetOHLCvsDSet_r();
    if (!dataset) {
        // The failed read may have left an error event or none, so it is tested first. Cancel
        // needs the event and therefore runs before the clear.
        if (GetQelpevent()) {
            GetQelpevent()->Cancel();
            ClearQelpevent();
        }
        return d;
    }
    const DovraAttr a = dataset.r_Attr();
    // The default stands in for a missing item alone: an item that exists with an empty text stays
    // empty. Without "ExchangeCode" the heading shows "Exchange".
    auto text = [&a](const QString& key, const QString& def) {
        const DovraField item = a.SelectItem(key);
        return item ? item.r_data().c_wstr() : def;
    };
    d.found = true;
    d.code = dataset.GetName();
    d.exchange = text(QStringLiteral("ExchangeCode"), QStringLiteral("Exchange"));
    d.name = text(QStringLiteral("StockName"), QStringLiteral("<Stock Name>"));
    // Slot i takes the key at i, so the links keep the order of the buttons. Both arrays must have
    // the same length, as the loop is bounded by the links and indexes the keys.
    for (size_t i = 0; i < d.links.size(); ++i)
        d.links[i] = text(QString::fromLatin1(kChartLinkKeys[i]), QString());
    return d;
}

void ChartViews_FillHeading(GraphLegend* legend, const DovraField& chartNode, const ChartStockDetails& details)
{
    if (!legend)
        return;
    legend->Code() = details.code;
    legend->Exchange() = details.exchange;
    legend->StockName() = details.name;
    const DovraAttr chart = chartNode.r_Attr();
    legend->ChartDescription() = chart.Exists(QStringLiteral("Description"))
        ? chart.SelectItem(QStringLiteral("Description")).r_data().c_wstr() : QString();
    const DovraField stamp = chart.SelectItem(QStringLiteral("CopyrightStamp"));
    // The stamp's text is the item's own value and "Check" sits beneath it. An absent or unchecked
    // stamp writes an empty text, which also wipes a stamp the legend showed before.
    legend->CopyrightStamp() =
        stamp && stamp.r_Attr().SelectItem(QStringLiteral("Check")).r_data().c_int() != 0 ? stamp.r_data().c_wstr() : QString();
    legend->update();
}

bool ChartViews_OnTrigger(QEvent* e, VantroMgr* workspace, const DovraField& node, QWidget* view)
{
    if (e->type() != DovraTriggerEvent::Type())
        return false;
    auto* t = static_cast<DovraTriggerEvent*>(e);
    // The notice must come from this workspace and carry the position of this node. A null node is
    // ruled out before its position is asked for. Notices about other nodes are still answered
    // with true below.
    if (t->message() == WM_APP_TRIGDELETE && t->mgr() == workspace && node && t->position() == node.GetQelpos())
        ChartViews_CloseWindow(view);
    return true;
}

void ChartViews_CloseWindow(QWidget* view)
{
    Vantro_DropViewWindow(view);
}

QRect ChartViews_ChartRect(ChartCtrl* chart, QWidget* viewport)
{
    GraphForm* form = chart ? chart->GetGraphForm() : nullptr;
    if (!form)
        return QRect();
    // A chart window's pane lies in the window's own coordinates.
    const QRect r = form->GetObjectRect().ToQRect();
    QWidget* w = chart->GetChartWindow();
    // With a window of its own the pane is shifted by that window's place: a pane at y 0 in a
    // window at y 120 gives 120. The viewport must be an ancestor of the window for mapTo. Without
    // a window the rectangle is already in viewport coordinates.
    return w ? r.translated(w->mapTo(viewport, QPoint(0, 0))) : r;
}

int ChartViews_PlaceLegend(GraphLegend* legend, int width, int height)
{
    if (!legend)
        return 0;
    legend->RecalcLayout(0);
    const int legendHeight = std::min(legend->ReferenceHeight(), height);
    legend->setGeometry(0, 0, width, legendHeight);
    legend->SetSize(RECT{0, 0, width, legendHeight});
    return legendHeight;
}

std::pair<int, int> ChartViews_PlaceCharts(const std::vector<ChartCtrl*>& shown, const ChartZoom::StackLayout& layout,
                                           int width, int vOffset, bool onlyChanged, QWidget* viewport)
{
    // The margins grow while the loop runs. With left axes 40 and then 60 deep, the first chart is
    // synchronised to 10, the second to 40, and 60 is returned. The upper charts match only after
    // a later sync with the returned pair.
    int left = 10, right = 10;
    for (size_t i = 0; i < shown.size() && i < layout.top.size(); ++i) {
        GraphForm* form = shown[i]->GetGraphForm();
        if (!form)
            continue;
        // A chart laid out at top 500 with a scroll offset of 200 lands at y 300; one scrolled out
        // above gets a negative y.
        const QRect place(0, layout.top[i] - vOffset, width, layout.height[i]);
        // A chart left in place still counts for the stack's margins.
        if (!onlyChanged || ChartViews_ChartRect(shown[i], viewport) != place) {
            form->SynchroniseStack(left, 0, right, 0);
            if (QWidget* w = shown[i]->GetChartWindow()) {
                w->setGeometry(place);
                // Inside its own window the form starts at 0,0, since the window already carries
                // the offset. The branch below has no window, so the form takes the full place.
                form->SetClientRect(RECT{0, 0, place.width(), place.height()});
            } else
                form->SetClientRect(RECT::FromQRect(place));
            shown[i]->PrepareLayout();
        }
        if (GraphAxis* a = form->SelectAxis(GraphSide_Left))
            left = std::max(left, a->GetMarginDepth());
        if (GraphAxis* a = form->SelectAxis(GraphSide_Right))
            right = std::max(right, a->GetMarginDepth());
    }
    return {left, right};
}

void ChartViews_SyncMargins(const std::vector<ChartCtrl*>& charts, GraphLegend* legend, int left, int right)
{
    if (legend)
        legend->SetMargins(left, 0, right, 0);
    for (ChartCtrl* c : charts)
        if (GraphForm* form = c->GetGraphForm()) {
            // The new margins take effect in the form's layout, so the recalculation follows them.
            // Hidden charts in the list are treated alike and need no extra pass when shown.
            form->SynchroniseStack(left, 0, right, 0);
            form->RecalcLayout(0);
        }
}

void ChartViews_SetStatusHook(std::function<void(const QString& text)> hook)
{
    ChartCtrl::SetStatusHook(std::move(hook));
}

namespace {
std::function<void()>& FirstDataPaintHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void ChartViews_SetFirstDataPaintHook(std::function<void()> hook)
{
    FirstDataPaintHook() = std::move(hook);
}

void ChartViews_FirstDataPainted()
{
    // The hook is emptied before it runs, so a hook that causes another paint is not entered a
    // second time.
    if (std::function<void()> hook = std::exchange(FirstDataPaintHook(), {}))
        hook();
}

bool ChartViews_AlignMargins(const std::vector<ChartCtrl*>& shown, const std::vector<ChartCtrl*>& all,
                             GraphLegend* legend)
{
    // Two passes are needed: the widest axes are known only after every shown chart has been laid
    // out, and only then can each plot be compared with them.
    int left = 10, right = 10;
    for (ChartCtrl* c : shown)
        if (GraphForm* form = c->GetGraphForm()) {
            c->RecalcLayout(0);
            if (GraphAxis* a = form->SelectAxis(GraphSide_Left))
                left = std::max(left, a->GetMarginDepth());
            if (GraphAxis* a = form->SelectAxis(GraphSide_Right))
                right = std::max(right, a->GetMarginDepth());
        }
    bool aligned = true;
    for (ChartCtrl* c : shown)
        if (GraphForm* form = c->GetGraphForm()) {
            // The margin in force is the gap between pane and plot. With the pane at 0, the plot
            // at 40 and a widest axis of 60, the chart is out of line. One such chart is enough to
            // sync them all.
            const RECT& outer = form->GetObjectRect();
            const RECT& plot = form->GetClientRectGraph();
            aligned = aligned && plot.left - outer.left == left && outer.right - plot.right == right;
        }
    if (aligned)
        return false;
    ChartViews_SyncMargins(all, legend, left, right);
    return true;
}

void ChartViews_ResetStackStock(GraphCStack& stack, const ChartStockDetails& details)
{
    DovraField stock(details.code);
    stock.r_Attr().DeclareItem(QStringLiteral("StockName"), DovraData(details.name));
    stack.ResetStock(stock);
}
