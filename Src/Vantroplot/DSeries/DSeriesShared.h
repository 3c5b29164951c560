#pragma once
// What several series of this floor share: the bar values an overlay item keeps, the
// clean-up of obsolete per-style items and the "Moving Averages" headings of a price
// series' property page. User-interface thread only.
#include "ObjectModel/GraphDSeries.h"

#include <algorithm>
#include <vector>

// The prices of one appended bar; -DBL_MAX where the bar has none.
struct SBarItem : public GraphDSet
{
    DATE ownDate = 0.0;
    double open = -DBL_MAX;
    double close = -DBL_MAX;
    double high = -DBL_MAX;
    double low = -DBL_MAX;
    double volume = -DBL_MAX;

    void SetBar(DATE d, int unitCode, double o, double h, double l, double c, double v)
    {
        date = d;
        ownDate = d;
        unit = static_cast<signed char>(unitCode);
        open = o;
        high = h;
        low = l;
        close = c;
        volume = v;
    }
};

// Appends every item of `source` (items of type T carrying the bar fields) into `target`
// as bars of their own unit.
template <class T>
void DSeries_AppendBarsInto(const GraphDSeries& source, GraphDSeries& target)
{
    for (GraphDSet* base : source.GetGraphDSet()) {
        const auto* item = static_cast<const T*>(base);
        target.AppendOHLCv(item->ownDate, char16_t(uint8_t(item->unit)), item->open, item->high, item->low,
                           item->close, item->volume);
    }
}

// "Buy Signals" and "Sell Signals" (the labels' menus of the series with crossings):
// each switches the series' circles of its kind and repaints the pane's window; other
// ids change nothing. The update handler enables and checks the two, leaves others.
// The crossings of one unit (Calc_Crossovers: bos +1 up, -1 down, fraction `where` of the
// step from item i - 1 to i, value `at`) as buy and sell signals, dated between the two bars.
// `date(i)` answers the own date of item i.
template <class Date>
void DSeries_AppendCrossingsAt(int unit, Date date, const int* bos, const double* where, const double* at, size_t n,
                               std::vector<STradeSignal>& buy, std::vector<STradeSignal>& sell)
{
    for (size_t i = 1; i < n; ++i) {
        if (!bos[i])
            continue;
        const double p = date(i - 1), q = date(i);
        const STradeSignal s{unit, (p + q) * 0.5, p + where[i] * (q - p), at[i]};
        (bos[i] > 0 ? buy : sell).push_back(s);
    }
}
template <class Item>
void DSeries_AppendCrossings(int unit, const GraphDSetUnitView<Item>& items, const int* bos, const double* where,
                             const double* at, size_t n, std::vector<STradeSignal>& buy,
                             std::vector<STradeSignal>& sell)
{
    DSeries_AppendCrossingsAt(unit, [&items](size_t i) { return items[i]->ownDate; }, bos, where, at,
                              std::min(n, items.size()), buy, sell);
}
// The same with the items' own dates as a column of n.
inline void DSeries_AppendCrossings(int unit, const double* dates, const int* bos, const double* where,
                                    const double* at, size_t n, std::vector<STradeSignal>& buy,
                                    std::vector<STradeSignal>& sell)
{
    DSeries_AppendCrossingsAt(unit, [dates](size_t i) { return dates[i]; }, bos, where, at, n, buy, sell);
}

void DSeries_OnSignalsCommand(GraphDSeries& series, unsigned id);
void DSeries_OnUpdateSignalsCommand(GraphDSeries& series, VantroCmdUI& ui);

// Deletes the per-style child items an older layout kept under a series' item.
void DSeries_DeleteObsoleteStyles(const DovraField& item);

// The headings "OHLCv Data Series" (returned) and "Moving Averages" under `group`, and
// one "%s Data Series" heading per child of `averages` under the latter.
CMFCPropertyGridProperty* DSeries_LatchMAverages(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group,
                                                 const DovraField& averages);
// The heading of one child `name` of `averages`; null when there is none.
CMFCPropertyGridProperty* DSeries_LatchMAnnn(const QString& name, CQelpropertiesWnd* wnd,
                                             CMFCPropertyGridProperty* group, const DovraField& averages);
