#include "DSeries/DSeriesShared.h"

#include "CQelpropertiesWnd.h"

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
