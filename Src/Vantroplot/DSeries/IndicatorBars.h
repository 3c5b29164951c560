#pragma once
// The bar an indicator item keeps of what it was fed (its own date copy and the prices),
// and the answers every indicator series gives from it. Items derive from their series'
// record and from SIndicatorBar. No value: -DBL_MAX. User-interface thread only.
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"

struct SIndicatorBar
{
    DATE ownDate = 0.0;
    double open = -DBL_MAX;
    double close = -DBL_MAX;
    double high = -DBL_MAX;
    double low = -DBL_MAX;
    double volume = -DBL_MAX;
};

// Sets an item's date (both copies), unit code and prices.
template <class Item>
Item* IndicatorBar_Set(Item* item, DATE date, int unitCode, double open, double high, double low, double close,
                       double volume)
{
    item->date = date;
    item->unit = static_cast<signed char>(unitCode);
    item->ownDate = date;
    item->open = open;
    item->high = high;
    item->low = low;
    item->close = close;
    item->volume = volume;
    return item;
}

// A fresh item (the series' NewItem) set to the bar (unit by the pane rule); the caller appends it.
template <class Item>
Item* IndicatorBar_Make(Item* fresh, DATE date, char16_t unit, double open, double high, double low, double close,
                        double volume)
{
    return IndicatorBar_Set(fresh, date, GraphDSeries_UnitCode(unit), open, high, low, close, volume);
}

// GetLastValue of the newest item: empty code or 'C' its close, 'D' its date, other 0.0;
// no item -DBL_MAX.
inline double IndicatorBar_LastValue(const SIndicatorBar* item, const QString& code)
{
    if (!item)
        return -DBL_MAX;
    if (code.isEmpty() || code.startsWith(QLatin1Char('C')))
        return item->close;
    return code.startsWith(QLatin1Char('D')) ? item->ownDate : 0.0;
}

// MapDate2value of the item at a date: empty code or `letter` its `value`, 'D' its date,
// other 0.0; no item -DBL_MAX.
inline double IndicatorBar_MapValue(const SIndicatorBar* item, const QString& code, QChar letter, double value)
{
    if (!item)
        return -DBL_MAX;
    if (code.isEmpty() || code.startsWith(letter))
        return value;
    return code.startsWith(QLatin1Char('D')) ? item->ownDate : 0.0;
}

// When a label is made, for every indicator series: once the series is in a pane with
// its class item bound (OnAttach2Form, or CreateGridProps when the binding comes after
// the join); a calculation only looks its label up. A label the pane already holds (the
// same kind's, restored) is looked up, not made again.
//
// The pane's label of that name, or a new one made by `make` (settings bound under
// `item`, attached to the pane, which then holds the only reference); null without a
// pane, or while `item` is void (nothing made: its settings would have no home).
template <class Label, class Make>
Label* IndicatorLabel_FindOrMake(GraphForm* form, const QString& name, GraphDSeries* owner, DovraField& item, Make make)
{
    if (!form)
        return nullptr;
    if (auto* found = dynamic_cast<Label*>(form->SelectLabel(name)))
        return found;
    if (!item)
        return nullptr;
    Label* label = make();
    label->CreateGridProps(owner, item);
    form->AttachLabel(label);
    label->Release();
    return label;
}
