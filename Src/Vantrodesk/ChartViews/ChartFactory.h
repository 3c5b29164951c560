#pragma once
// The chart factory of the chart views: one keyword registry and the one
// operation that builds a chart of a stack from a keyword and an item text.
//
// The table of kinds is fixed here (keywords, the add command of each, the
// series tag with its calculation type and draw style and where the extra
// settings apply, the naming rule); what builds a kind's chart window and its
// series is registered by the library that provides them (ChartFactory_Register).
// A kind nobody registered builds nothing: CreateChartCtrl gives null, the
// caller skips the item and leaves its child in the chart node as it is, and
// the kind's add command stays disabled.
//
// Ownership: the chart returned belongs to the caller (one reference) until it
// is appended to a stack. Threads: user-interface thread (the registry is
// filled at start-up, before the first view). "No value": null chart, null kind.
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "DovraField.h"
#include "ObjectModel/GraphObject.h"

class ChartCtrl;
class GraphDSeries;
class QelpeerTarget;
class QWidget;

// Where a kind's draw style (or calculation type) is applied to its series.
enum class ChartStyleAt { None, BeforeProps, BeforeAttach, AfterAttach };

struct ChartKindInfo {
    const char* keyword;     // the type keyword ("OHLCv", "RSI", ...)
    const char* alias;       // an older keyword accepted for it, or null
    bool namedByKeyword;     // the chart is always named by its keyword ("WmR", "STDEV")
    unsigned addId;          // add command (0: the price chart, which has none)
    const char* seriesTag;   // null: no series and no result series (Shades, Markups)
    int calcType;            // -1: the series takes none
    int drawStyle;
    ChartStyleAt styleAt;
    int style;               // the extra draw style
    bool calcBeforeProps;    // SetCalcType(calcType) before the series' properties
};

// Every kind of a price chart stack, in add-command order after the price chart.
const std::vector<ChartKindInfo>& ChartFactory_Kinds();
// The kind of a keyword or alias (ignoring case); null when none.
const ChartKindInfo* ChartFactory_FindKind(const QString& keyword);
// The kind whose add command is `id`; null when none.
const ChartKindInfo* ChartFactory_KindOfAddId(unsigned id);

// What a library registers for a kind.
struct ChartKindHooks {
    // The chart control carrying `name` (no window yet).
    std::function<ChartCtrl*(const QString& name)> construct;
    // The kind's series (tag, calculation type or -1, draw style), one reference.
    std::function<GraphDSeries*(const QString& tag, int calcType, int drawStyle)> series;
    // The hidden expert-advisor result series ("CTA"), one reference; null hook:
    // the chart gets none.
    std::function<GraphDSeries*()> resultSeries;
};
// Registers (or replaces) the hooks of a keyword of the table; false for a
// keyword outside it.
bool ChartFactory_Register(const QString& keyword, ChartKindHooks hooks);
void ChartFactory_Unregister(const QString& keyword);
bool ChartFactory_IsRegistered(const QString& keyword);

// A chart-node child's keyword and chart name: a child named by a keyword
// (an older one included) gives that keyword and its value as the name; a
// child whose name is no keyword ("RSI-01", from an add command) takes the
// keyword from its value and keeps its own name. Empty keyword: neither is one.
struct ChartChildKind {
    QString keyword;
    QString name;
};
ChartChildKind ChartFactory_ChildKind(const DovraField& child);

// Keeps the first child named "OHLC" or "OHLCv" (ignoring case) and deletes
// every later one. Returns how many were deleted.
int ChartFactory_KeepOnePriceChart(const DovraField& chartNode);

// What the view hands the factory.
struct ChartFactoryContext {
    GraphObject* owner = nullptr;      // the view's chart object (owner of the properties)
    QelpeerTarget* target = nullptr;   // the view's target (charts register under it)
    DovraField chartNode;              // the workspace chart node
    QWidget* parent = nullptr;         // the view's window; none: the charts get no window
    unsigned* nextId = nullptr;        // the view's control-id counter
    int periodUnits = 5;
    ChartCtrl** priceChart = nullptr;   // receives the price chart
};

// Builds the chart of a keyword named by the item text (CreateChartCtrl), in
// the order the chart windows rely on: construction, registration under the
// view, properties under the chart node, the window (a child of the view),
// the series attached through the chart, the shades, the add command, the
// hidden result series, the period unit. Null
// for a keyword outside the table or not registered. A failure while building
// deletes the chart and raises to the caller.
ChartCtrl* ChartFactory_CreateChartCtrl(ChartFactoryContext& context, const QString& keyword,
                                            const QString& itemText);

// Window rectangles the charts are created with; the view lays them out later.
inline const RECT kChartRect{0, 0, 150, 80};
inline const RECT kPriceChartRect{0, 0, 300, 300};
