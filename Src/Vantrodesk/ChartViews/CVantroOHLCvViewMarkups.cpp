// The price view's markups: the loads of its charts' Markups menu (ChartMarkupsLoad.h;
// the trade positions and shade sets both views take are the base's) and the
// modelled trade at a clicked bar.
#include "CVantroOHLCvView.h"
#include "ChartMarkupsLoad.h"

#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"

#include "DovrauiPump.h"
#include "ModelTradeDialog.h"
#include "Qelpevent.h"
#include "Vantrohub.h"
#include "WSWorkspace.h"

#include <cfloat>

// The five load sinks differ only in the kind constant they pass on. The chart is looked up from
// its id when the sink runs, and the loader's result becomes the sink's result.
int CVantroOHLCvView::On_CtrlTimelinesLoad(DovraField*, WPARAM wParam, LPARAM)
{
    return ChartViews_LoadMarkupSet(this, ChartCtrl::FromHandle(int(wParam)), kTimelinesLoad, StockCode());
}

int CVantroOHLCvView::On_CtrlAnnouncementsLoad(DovraField*, WPARAM wParam, LPARAM)
{
    return ChartViews_LoadMarkupSet(this, ChartCtrl::FromHandle(int(wParam)), kAnnouncementsLoad, StockCode());
}

int CVantroOHLCvView::On_CtrlEventsLoad(DovraField*, WPARAM wParam, LPARAM)
{
    return ChartViews_LoadMarkupSet(this, ChartCtrl::FromHandle(int(wParam)), kEventsLoad, StockCode());
}

int CVantroOHLCvView::On_CtrlModellingLoad(DovraField*, WPARAM wParam, LPARAM)
{
    return ChartViews_LoadMarkupSet(this, ChartCtrl::FromHandle(int(wParam)), kModelsLoad, StockCode());
}

int CVantroOHLCvView::On_CtrlDivnPaymentsLoad(DovraField*, WPARAM wParam, LPARAM)
{
    return ChartViews_LoadMarkupSet(this, ChartCtrl::FromHandle(int(wParam)), kDivnsLoad, StockCode());
}

int CVantroOHLCvView::On_CtrlModelTrade(DovraField* field, WPARAM wParam, LPARAM)
{
    // A call from another thread is handed over through the context swap, so nothing below, the
    // dialog included, runs outside the user-interface thread.
    if (!QelpeerTarget::QelpeerContext(VantroUIThreadID()))
        return QelpeerTarget::QelpeerContextSwap(nullptr, QELP_MSG_UITHREAD);
    ChartCtrl* chart = ChartCtrl::FromHandle(int(wParam));
    if (!chart)
        return 1;
    Qelpevent_Guard(QStringLiteral("CVantroOHLCvView::On_CtrlModelTrade"), [&] {
        double date = 0.0;
        double price = 0.0;
        const DovraField x = field ? field->SelectItem(QStringLiteral("CPointx")) : DovraField();
        GraphForm* pane = m_priceChart ? m_priceChart->GetGraphForm() : nullptr;
        // The bar comes from the price chart's pane, even when another chart was clicked. Without
        // a pane, a "Price" series, a point or a bar under it, date and price stay 0.0 and the
        // dialog still opens.
        if (GraphDSeries* series = pane ? pane->SelectDSeries(QStringLiteral("Price")) : nullptr; series && x)
            if (const GraphDSet* bar = series->Client2DSetItem(x.r_data().c_int())) {
                date = bar->date;
                // -DBL_MAX marks a bar without a value; the dialog then gets 0.0 as its price.
                price = bar->valueY == -DBL_MAX ? 0.0 : bar->valueY;
            }
        // The group belongs to the clicked chart, although date and price were read from the price
        // chart.
        DovraField group = chart->r_GridProps().DeclareItem(QStringLiteral("MarkupModels"));
        group.r_Attr().DeclareItem(QStringLiteral("$MarkupModels"), DovraData(0));
        CWSModelTradeDlg dlg(&group, nullptr, this);
        dlg.m_nMode = 1;
        dlg.m_pLstDStores = &g_lstDStores();
        dlg.SetNewTrade(m_stockCode, m_stockName, date, price);
        // Registered before DoModal, which returns only once the dialog has been closed.
        m_object->RegisterTarget(&dlg, QELP_REGID);
        dlg.DoModal();
    });
    return 1;
}
