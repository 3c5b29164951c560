/*
 * Holds small helpers that several series call: the buy and sell signal menu commands, the removal
 * of obsolete style items and the moving-average headings of the property page. The two menu
 * functions share the ids ID_BuySignals and ID_SellSignals. DSeries_LatchMAverages builds its
 * headings by calling DSeries_LatchMAnnn for each child of the averages item.
 */
#include "DSeries/DSeriesShared.h"

#include "CQelpropertiesWnd.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"

void DSeries_OnSignalsCommand(GraphDSeries& series, unsigned id)
{
    if (id == ID_BuySignals)
        series.SetBuySignals(!series.GetBuySignals());
    else if (id == ID_SellSignals)
        series.SetSellSignals(!series.GetSellSignals());
    else
        return;
    // Reached only after a switch was flipped, since other ids return above. A series without a
    // form still changes its setting and simply has nothing to repaint.
    if (GraphForm* form = series.GetForm())
        form->InvalidateParentWnd();
}

void DSeries_OnUpdateSignalsCommand(GraphDSeries& series, VantroCmdUI& ui)
{
    if (ui.m_nID != ID_BuySignals && ui.m_nID != ID_SellSignals)
        return;
    ui.Enable(true);
    ui.SetCheck((ui.m_nID == ID_BuySignals ? series.GetBuySignals() : series.GetSellSignals()) ? 1 : 0);
}

void DSeries_DeleteObsoleteStyles(const DovraField& item)
{
    for (const char* obsolete : {"DSeriesOHLC", "DSeriesHL", "DSeriesCandles", "DSeriesLine", "DSeriesBars", "DSeriesPercent"})
        item.Delete(QString::fromLatin1(obsolete));
}

CMFCPropertyGridProperty* DSeries_LatchMAverages(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group,
                                                 const DovraField& averages)
{
    if (!wnd)
        return nullptr;
    CMFCPropertyGridProperty* result = wnd->AddGroup_HEADING(
        group, QStringLiteral("OHLCv Data Series"), QStringLiteral("Open, High, Low, Close & volume data series display management"));
    CMFCPropertyGridProperty* heading = wnd->AddGroup_HEADING(
        group, QStringLiteral("Moving Averages"), QStringLiteral("Moving average data series display management"));
    // Child names are passed on, and DSeries_LatchMAnnn looks each one up again in `averages`. A
    // child named EMA gets the heading "EMA Data Series".
    for (int i = 0; i < averages.GetCount(); ++i)
        DSeries_LatchMAnnn(averages.Child(i).GetName(), wnd, heading, averages);
    return result;
}

CMFCPropertyGridProperty* DSeries_LatchMAnnn(const QString& name, CQelpropertiesWnd* wnd,
                                             CMFCPropertyGridProperty* group, const DovraField& averages)
{
    if (!wnd || !averages.Exists(name))
        return nullptr;
    return wnd->AddGroup_HEADING(group, QStringLiteral("%1 Data Series").arg(name),
                                 QStringLiteral("Moving average data series display management"));
}
