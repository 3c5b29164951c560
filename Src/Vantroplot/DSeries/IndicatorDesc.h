#pragma once
// SIndicatorDesc: what an indicator series answers and shows, as data, one static row
// per kind: its names (type, stored class item and an older name of it, label), the
// script answers (parameters read through the label, values by name from the result
// columns), the view's Y range, the cursor read-out and the letter of MapDate2value.
// A kind keeps its kernel call and its drawing in code; the helpers below give the
// answers every kind gives the same way, reading results through the series' own
// column accessor `value(item, column)`.
//
// No value: kCalcNone (-DBL_MAX) in columns and answers; INT_MIN for an int answer.
// Rows are static and immutable. User-interface thread only.
#include "Calc/CalcNone.h"
#include "DSeries/IndicatorFamily.h"
#include "DSeries/IndicatorRangeTable.h"
#include "DSeries/ReadoutBox.h"
#include "Labels/GraphLabelIndicator.h"
#include "ObjectModel/GraphDSeries.h"
#include "DovraPrintf.h"

#include <QStringList>
#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

// A column no series keeps: its value is always none.
inline constexpr size_t kIndicatorNoColumn = size_t(-1);
// The main line less the signal line, for the read-out and the Y range of the series
// that draw it as a histogram (none unless both have a value; none where a series does
// not answer it).
inline constexpr size_t kIndicatorDifference = size_t(-2);

// The value of kIndicatorDifference: line less signal, none unless both have a value.
inline double IndicatorDesc_Difference(double line, double signal)
{
    return Calc_Has(line) && Calc_Has(signal) ? line - signal : kCalcNone;
}

// A GetParam_i / GetParam_d name and the label key it reads: a period (kept within its
// edit range, at least 1) or a level (a double, truncated for the int answer).
struct SIndicatorParam
{
    const char* name;
    const char* key;
    bool level = false;
};

// A GetValue_d name (case ignored) and the result column it reads.
struct SIndicatorValue
{
    const char* name;
    size_t column;
};

// A read-out line after the date line: `format` with the column's value, `bare` when it
// is none.
struct SIndicatorReadout
{
    const char* format;
    const char* bare;
    size_t column;
};

// A line the series draws: a result column with the label's pen (its legend slot is its
// place in the list).
struct SIndicatorLine
{
    size_t column;
    const char* penKey;
};

struct SIndicatorDesc
{
    const char* type;                        // type name (m_typeName), property headings
    const char* classItem;                   // the series' stored item
    const char* olderItem = nullptr;         // an older name of it, renamed when found
    const SIndicatorLabelDesc& (*label)() = nullptr;
    std::vector<SIndicatorParam> params = {};
    bool zeroWithoutLabel = true;            // every GetParam_i answers 0 while the label is missing
    std::vector<SIndicatorValue> values = {};
    char letter = 'M';                       // MapDate2value code of the main column
    size_t mainColumn = 0;
    // The view's Y range: the valid values of these columns over the items in view (only
    // items where `rangeGate` has a value count); no columns: fixedMin .. fixedMax.
    std::vector<size_t> rangeColumns = {};
    size_t rangeGate = kIndicatorNoColumn;
    double fixedMin = kCalcNone;
    double fixedMax = kCalcNone;
    std::vector<SIndicatorReadout> readout = {};
    const char* cursorFormat = nullptr;      // last read-out line: the value at the cursor's height
    std::vector<SIndicatorLine> lines = {};
    bool centred = true;                     // lines at the bar's centre (BarCenterOS), else at its date
    bool allWhenUnset = true;                // view range unset: every item drawn (else none)
    // The template property page (DSeries_LatchTemplatePage) of this word with its own
    // period and pen keys; no word: the series' own page.
    const char* pageWord = nullptr;
    const char* pagePeriodKey = nullptr;
    const char* pagePenKey = nullptr;
};

// The parameter `name` of the descriptor through `label` (0 without one); nothing when
// the descriptor does not know the name.
std::optional<double> IndicatorDesc_Param(const SIndicatorDesc& desc, GraphLabelIndicator* label, const QString& name);

// GetParam_i of a descriptor series: its parameters, 0 for any name while the label is
// missing (zeroWithoutLabel), else `base()`.
template <class Base>
int IndicatorDesc_ParamInt(const SIndicatorDesc& desc, GraphLabelIndicator* label, const QString& name, Base base)
{
    if (!label && desc.zeroWithoutLabel)
        return 0;
    if (const std::optional<double> v = IndicatorDesc_Param(desc, label, name))
        return int(*v);
    return base();
}

// The column of a value name, or nothing.
std::optional<size_t> IndicatorDesc_ValueColumn(const std::vector<SIndicatorValue>& values, const QString& name);
inline std::optional<size_t> IndicatorDesc_ValueColumn(const SIndicatorDesc& desc, const QString& name)
{
    return IndicatorDesc_ValueColumn(desc.values, name);
}

// The read-out lines of an item: the date, the descriptor's lines, the cursor line.
template <class Value>
QStringList IndicatorDesc_Readout(const SIndicatorDesc& desc, const GraphDSet* item, double cursorY, Value value)
{
    QStringList lines = {DSeries_ReadoutDate(item->date)};
    for (const SIndicatorReadout& r : desc.readout)
        lines.append(DSeries_ReadoutLine(r.format, r.bare, value(item, r.column)));
    if (desc.cursorFormat)
        lines.append(DSeries_ReadoutHeight(desc.cursorFormat, cursorY));
    return lines;
}

// DoDrawLegend of a descriptor series: the base's legend, then at the item under the
// cursor (if any) the read-out box of IndicatorDesc_Readout.
template <class Value>
QPoint IndicatorDesc_DrawLegend(GraphDSeries& series, QPainter& g, QPoint* at, QSize* size, const SIndicatorDesc& desc,
                                Value value)
{
    const QPoint point = series.GraphDSeries::DoDrawLegend(g, at, size);
    const GraphDSet* item = series.Client2DSetItem(point.x());
    if (!item)
        return point;
    return DSeries_DrawReadout(series, g, point,
                               IndicatorDesc_Readout(desc, item, series.Client2valueY(point.y()), value));
}

// One item's part of IndicatorColumns_Range: where the gate (if any) has a value, each
// valid value of `columns` widens ymin .. ymax (none .. none until one does).
template <class Columns, class Value>
void IndicatorColumns_Take(const GraphDSet* item, const Columns& columns, size_t gate, double& ymin, double& ymax,
                           Value& value)
{
    if (gate != kIndicatorNoColumn && !Calc_Has(value(item, gate)))
        return;
    for (size_t c : columns) {
        const double v = value(item, c);
        if (!Calc_Has(v))
            continue;
        ymin = Calc_Has(ymin) ? std::min(ymin, v) : v;
        ymax = Calc_Has(ymax) ? std::max(ymax, v) : v;
    }
}

// The walk of IndicatorColumns_Range passes over an item that is undated or before `from`.
inline auto IndicatorColumns_PassedOver(double from)
{
    return [from](const GraphDSet* item) { return !GraphDSeries_IsValidDate(item->date) || item->date < from; };
}

// The range of the valid values of `columns` over `items` (in date order) dated from..to
// (items without a usable date passed over; the walk stops after `to`); with a `gate`
// column, only items where it has a value count. Both ends none when nothing counts.
// A per-unit view whose dates are in order starts at the first counting item found by
// binary search and reads only the items in view; its answer is the walk's.
template <class Items, class Columns, class Value>
void IndicatorColumns_Range(const Items& items, const Columns& columns, size_t gate, double from, double to,
                            double& ymin, double& ymax, Value value)
{
    ymin = ymax = kCalcNone;
    // With dates in order, the items passed over are exactly those before the first
    // that is not.
    const auto passedOver = IndicatorColumns_PassedOver(from);
    size_t first = 0;
    if constexpr (requires { items.WalkStart(passedOver); })
        first = items.WalkStart(passedOver);
    for (size_t i = first; i < items.size(); ++i) {
        const GraphDSet* item = items[i];
        if (passedOver(item))
            continue;
        if (item->date > to)
            break;
        IndicatorColumns_Take(item, columns, gate, ymin, ymax, value);
    }
}

// IndicatorColumns_Range over the unit's items of `series`, answered from `table`
// (built over the whole unit after a change, over the changed tail after a replay step) when the unit's dates are in order: the
// run in view is found by binary search at both ends. Its answer is the walk's.
template <class Columns, class Value>
void IndicatorColumns_Range(IndicatorRangeTable& table, const GraphDSeries& series, int unit, const Columns& columns,
                            size_t gate, double from, double to, double& ymin, double& ymax, Value value)
{
    const auto items = series.UnitItems(unit);
    if (!items.datesInOrder()) {
        IndicatorColumns_Range(items, columns, gate, from, to, ymin, ymax, value);
        return;
    }
    const auto passedOver = IndicatorColumns_PassedOver(from);
    const size_t first = items.WalkStart(passedOver);
    // The walk stops at the first item it does not pass over that lies after `to`.
    const size_t last = items.WalkStart([&](const GraphDSet* item) { return passedOver(item) || !(item->date > to); });
    const IndicatorRangeTable::Table& t =
        table.For(
            series.UnitStamp(unit), unit, items.size(), columns, gate,
            [&](uint64_t since) { return series.UnitChangedFrom(unit, since); },
            [&](size_t from, double* lows, double* highs) {
                for (size_t i = from; i < items.size(); ++i)
                    IndicatorColumns_Take(items[i], columns, gate, lows[i - from], highs[i - from], value);
            });
    if (IndicatorRangeTable::Answer(t, first, last, ymin, ymax))
        return;
    ymin = ymax = kCalcNone;
    for (size_t i = first; i < last; ++i)
        IndicatorColumns_Take(items[i], columns, gate, ymin, ymax, value);
}

// The view's Y range of the descriptor: its fixed range, or its columns' range.
template <class Items, class Value>
void IndicatorDesc_Range(const SIndicatorDesc& desc, const Items& items, double from, double to, double& ymin,
                         double& ymax, Value value)
{
    if (desc.rangeColumns.empty()) {
        ymin = desc.fixedMin;
        ymax = desc.fixedMax;
        return;
    }
    IndicatorColumns_Range(items, desc.rangeColumns, desc.rangeGate, from, to, ymin, ymax, value);
}

// The same over the unit's items of `series`, answered from `table`.
template <class Value>
void IndicatorDesc_Range(const SIndicatorDesc& desc, IndicatorRangeTable& table, const GraphDSeries& series, int unit,
                         double from, double to, double& ymin, double& ymax, Value value)
{
    if (desc.rangeColumns.empty()) {
        ymin = desc.fixedMin;
        ymax = desc.fixedMax;
        return;
    }
    IndicatorColumns_Range(table, series, unit, desc.rangeColumns, desc.rangeGate, from, to, ymin, ymax, value);
}
