#pragma once
// Test equipment of the indicator panes: the daily bar file of the fixture, its
// per-unit replay as the shared bar set feeds every series, a catalog of the indicator
// series (how each is built and which fields of its items are compared), and an
// indicator chart for the harness.
//
// Bar file: a header line "date,open,high,low,close,volume,shorts", then one daily bar
// per line, date as YYYY-MM-DD; an empty price is missing. Errors name the file and line.
// Unit file (the replay): "unit,date,open,high,low,close,volume,shorts", one bar per line
// in replay order, unit as the items' code (1 year .. 5 day), missing values empty.
#include "Vantroplot/GraphHarness.h"

#include <QString>
#include <array>
#include <map>
#include <vector>

class ChartCtrl;
class GraphDSeries;
class GraphDSet;
class GraphForm;

bool IndicatorFixture_ReadDaily(const QString& path, std::vector<SHarnessBar>& days, QString& error);
bool IndicatorFixture_WriteUnits(const GraphOHLCvsDSet& bars, const QString& path, QString& error);

// One compared field of an indicator's items: read from the item, or (`ofSeries`, when
// `value` is null) from the series that keeps its results in columns.
struct SIndicatorField
{
    const char* name;
    double (*value)(const GraphDSet* item);
    // In place of `value` for series that keep their values in columns: the field of
    // that name of the item, asked of the series.
    double (*named)(GraphDSeries& series, const GraphDSet* item, const char* field) = nullptr;
};

// An indicator as the chart factory builds it: series tag (also the Y axis' tag and the
// reference's indicator name), calc type and draw style, and its fields. With
// `signalLine` the fields "SignalEMA" and "SignalSMA" are computed as well, with the
// line switched on in the one form and then the other.
struct SIndicatorEntry
{
    const char* name;
    GraphDSeries* (*make)();
    std::vector<SIndicatorField> fields;
    bool signalLine = false;
    // Settings of the entry's own (null: none), given to the series in its pane before
    // the first calculation.
    void (*configure)(GraphDSeries& series) = nullptr;
};

const std::vector<SIndicatorEntry>& IndicatorCatalog();
const SIndicatorEntry* IndicatorCatalog_Find(const QString& name);

// The chart of one indicator: "Period" axis below, a linear axis tagged as the
// indicator at the left, the series attached on both; unit Day.
ChartCtrl* IndicatorFixture_MakeChart(const SIndicatorEntry& entry);

// Field values per unit (index = unit code 1..5), in the unit's item order, with the
// items' dates.
struct SIndicatorValues
{
    std::map<QString, std::array<std::vector<double>, 6>> fields;
    std::array<std::vector<double>, 6> dates;
};
// Recalculates the chart's series (all five units) and gathers every field.
SIndicatorValues IndicatorFixture_Values(const SIndicatorEntry& entry, GraphDSeries& series);
