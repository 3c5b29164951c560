#pragma once
// GraphDSeriesOverlay: what every overlay series of the price pane shares (bands,
// channels, stops, clouds and the moving-average overlays built on it), driven by the
// class's SOverlayTraits:
// - class item: its item under the chart's node (items of older names take its name
//   first), the base's "DSeries" inside it, and the indicator's reference links with
//   our default addresses where they are empty;
// - label: found in the pane by tag, or made (settings bound under the class item,
//   attached to the pane) at the start of each calculation; drawing and answers only
//   look it up (without it nothing is drawn and GetParam_i answers 0);
// - feeding: one item per bar (OverlayItem: the bar's own date and prices), the unit
//   code by the overlay rule (codes 1..5 stay their units), the X range widened; the
//   high, low and close of each unit also kept as contiguous columns in step with the
//   per-unit view, and the computed fields written into columns of their own
//   (Field(item, k)), so that a calculation is kernels over arrays;
// - drawing: the points of the current unit (client x -1 first, then the bar centre of
//   each item drawn at its own date; items outside the view range or after the replay
//   date are passed over without breaking a line), lines broken by values of none,
//   band fills as ONE polygon per run of items with both edges valid and the same brush
//   (never one polygon per segment), anti-aliased, pens from the label's records; each
//   drawn value goes into its legend slot;
// - read-out box: the date, the traits' value lines, the cursor's Y;
// - the template property page of the indicator panes with the class's word;
// - show and hide: the series' labels follow, showing marks it for calculation.
//
// A subclass gives its traits, computes one unit into the columns (compute) and draws
// (drawOverlay). Ownership as every series (the pane holds it); labels live in the pane.
// No value: kCalcNone (-DBL_MAX) in fields and double answers, INT_MIN for an unknown
// int answer. User-interface thread only.
#include "Calc/CalcNone.h"
#include "DSeries/ColumnRoad.h"
#include "DSeries/IndicatorBars.h"
#include "DSeries/IndicatorDesc.h"
#include "DSeries/IndicatorInputColumns.h"
#include "Labels/GraphLabelIndicator.h"

#include <QBrush>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

// One bar of an overlay: the bar's own date and prices; the computed fields live in the
// series' columns.
struct OverlayItemBase : public GraphDSet, public SIndicatorBar
{
};
using OverlayItem = OverlayItemBase;

// The per-unit columns of an overlay: high, low and close kept in step with the
// per-unit view (IndicatorInputColumns), and `fields` result columns per unit written
// by the kernels. A unit whose inputs start again (or fall out of step) drops its
// results: they belonged to other items. No value: kCalcNone, also for an item of a
// unit not calculated yet.
class OverlayColumns
{
public:
    explicit OverlayColumns(size_t fields);
    // After AppendItem of an overlay item.
    void Appended(const GraphDSet& item, const SIndicatorBar& bar);
    // The unit's inputs in step with `items`, its results sized (new places none);
    // the item count (0 for a unit code outside 1..5).
    size_t Prepare(int unit, const GraphDSetUnitView<OverlayItemBase>& items);
    const double* High(int unit) const { return m_in[index(unit)][0]; }
    const double* Low(int unit) const { return m_in[index(unit)][1]; }
    const double* Close(int unit) const { return m_in[index(unit)][2]; }
    double* Out(int unit, size_t field) { return m_out[index(unit)][field].data(); }
    void ClearOut(int unit);
    double Value(const GraphDSet* item, size_t field) const;

private:
    static size_t index(int unit) { return unit >= 1 && unit <= 5 ? size_t(unit) : 0; }
    IndicatorInputColumns<3, 0> m_inputs;
    std::array<const double*, 3> m_in[6] = {};
    std::vector<std::vector<double>> m_out[6];
    size_t m_fields;
};

// The overlay's part of the indicator descriptor: its answers use the descriptor's rows
// (a level parameter reads the double setting within its range, truncated toward zero).
struct SOverlayTraits
{
    using Value = SIndicatorValue;
    using Param = SIndicatorParam;
    using Readout = SIndicatorReadout;
    const char* typeName;                  // GetDSeriesType
    const char* classItem;                 // the class item's name
    std::vector<const char*> olderItems;   // older names that take the class item's name
    const char* refWord;                   // indicator word of the reference links
    const char* wikiKey;                   // the links' wiki entry ("Wiki")
    const char* wikiDefault;               // its default address
    const char* videoDefault;              // default of "UTube1"; null: none
    const char* pageWord;                  // the template page's word, period and pen keys
    const char* pagePeriodKey;
    const char* pagePenKey;
    const char* pageTitle;                 // the page's first heading when it is not the word's; null
    const char* pageDescription;
    const SIndicatorLabelDesc& (*label)(); // the main label's descriptor (tag = its name)
    std::vector<Value> values;
    std::vector<Param> params;
    std::vector<Readout> readout;
    // The view's Y range: the lowest of `rangeLow` .. the highest of `rangeHigh` over the
    // current unit's items in view (visibleRange); kIndicatorNoColumn: the series' own.
    size_t rangeLow = kIndicatorNoColumn;
    size_t rangeHigh = kIndicatorNoColumn;
};

// The traits' label entry of a series whose label is a settings-table label (not a
// GraphLabelIndicator): only its name is looked up through it.
template <const char* Name>
const SIndicatorLabelDesc& DSeries_TableLabelName()
{
    static const SIndicatorLabelDesc d{Name, 0, "", []() -> const SGraphSettings& {
                                           static const SGraphSettings none;
                                           return none;
                                       }, {}};
    return d;
}

// The current unit's items as a pass draws them: device x of each and whether it is
// drawn (inside the view range, usable date, not after the replay date).
struct SOverlayPoints
{
    std::vector<int> x;
    std::vector<char> shown;
    DSeriesColumnRuns runs;   // the shown items by pixel column, in order
    size_t size() const { return x.size(); }
    // Moves every shown point by dx pixels.
    void Shift(int dx);
};

// A band between two lines: both edges drawn with their pens (upper / lower legend
// slots; -1 none) where both are valid, the area between filled with brush
// `brushes[brushOf(i)]` (brushOf null: brush 0), filled alternate.
struct SOverlayBand
{
    const double* upper;
    const double* lower;
    LOGPEN upperPen;
    LOGPEN lowerPen;
    QBrush brushes[2];
    std::function<int(size_t)> brushOf;
    int upperSlot = -1;
    int lowerSlot = -1;
};

class GraphDSeriesOverlay : public GraphDSeries
{
public:
    // `fields`: the number of computed columns.
    GraphDSeriesOverlay(const QString& tag, int calcType, int drawStyle, size_t fields);

    // The class item, the base inside it, the reference links.
    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    // The traits' Y range (rangeLow .. rangeHigh); without one the base's.
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    // A new calc type may want labels of its own: made at once while in a pane.
    int SetCalcType(int type) override
    {
        const int result = GraphDSeries::SetCalcType(type);
        if (m_form)
            makeLabels();
        return result;
    }
    // The series' labels follow; the shown flag; showing marks it for calculation.
    int ObjectEoD(int on) override;
    // The template page of the class's word.
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    // The main label looked up; the unit's columns in step; compute(unit).
    void RecalcDSetPUnits(int unit) override;
    void AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close,
                     double volume) override;
    void AppendIntoOHLCv(GraphDSeries* target) override;
    // Without the main label nothing; else its legend values cleared (unless it keeps
    // them), the base steps (read-out reset, clip) and drawOverlay.
    void DoDraw(QPainter& g) override;
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;
    double GetValue_d(const QString& name, int unit, int offset) override;
    int GetParam_i(const QString& name) override;
    // Newest item of the current unit: empty or 'C' its close, 'D' its date, other 0.0;
    // none when the unit has no item.
    double GetLastValue(const QString& code) override;

    // The read-out's lines for the cursor at `at`: the date of the item under it
    // (Client2DSetItem), the traits' value lines, "Y: %.2f" of the cursor's height;
    // empty without an item.
    QStringList ReadoutLines(const QPoint& at);
    // The read-out of one value: the date of the item under `at` and "H: %f" of the
    // field (bare "M:"), with no "Y:" line; empty without an item. DrawValueReadout is
    // DoDrawLegend with that box.
    QStringList ValueReadoutLines(const QPoint& at, size_t field);
    QPoint DrawValueReadout(QPainter& g, QPoint* at, QSize* size, size_t field);
    double Field(const GraphDSet* item, size_t field) const { return m_columns.Value(item, field); }
    // The current unit's column of a field (its items in order); null for a unit code
    // outside 1..5.
    const double* ShownColumn(size_t field);
    DovraField& ClassItem() { return m_item; }
    // The pane's label of that tag owned by this series (the main label's by default),
    // or null.
    GraphLabelIndicator* SelectLabel(const QString& tag = QString()) const;

protected:
    virtual const SOverlayTraits& traits() const = 0;
    // Computes one unit (1..5) into the columns; `label` is the main label (null only
    // without a pane).
    virtual void compute(int unit, GraphLabelIndicator* label) = 0;
    // Draws with the main label found.
    virtual void drawOverlay(QPainter& g, GraphLabelIndicator& label) = 0;
    // A new main label (not yet bound).
    virtual GraphLabelIndicator* makeLabel() { return new GraphLabelIndicator(this, traits().label()); }

    // The pane's label of that tag, or one made by `make` (bound under the class item,
    // attached); null without a pane or while the class item is unbound.
    GraphLabelIndicator* labelForCalc(const QString& tag, const std::function<GraphLabelIndicator*()>& make);
    // The series' labels, made when it joins its pane with its class item bound (the
    // rule of IndicatorLabel_FindOrMake); a calculation only looks them up. The main
    // label by default; an overlay with labels of its own makes those instead.
    virtual void makeLabels() { labelForCalc(QString(), [this] { return makeLabel(); }); }
    void OnAttach2Form() override { makeLabels(); }
    // A period of the label within its edit range (at least 1); the default without one.
    int period(GraphLabelIndicator* label, const char* key) const;
    // A double of the label within its edit range, if any; the default without one.
    double number(GraphLabelIndicator* label, const char* key) const;
    // The unit's input columns (high, low, close) in step; outputs sized.
    GraphDSetUnitView<OverlayItem> prepare(int unit);

    // Points of the current unit's items; `shift` moves each date (null: none) and with
    // `own` the drawn items get their client x (every item of the unit gets -1 first).
    // `allWhenUnset`: an unset view range draws every item, else none. An item dated
    // after the replay date is never drawn, at a shifted date neither: what it shows
    // is not known before its own bar.
    SOverlayPoints points(const std::function<double(double)>& shift, bool own, bool allWhenUnset = true);
    // How many of the unit's items (in date order) replay leaves: those up to the
    // replay date while it is on, else all.
    size_t replayShown(int unit) const;
    // A line over the points: runs of valid values as polylines.
    void drawLine(QPainter& g, GraphLabelIndicator& label, const SOverlayPoints& pts, const double* values,
                  const LOGPEN& pen, int slot);
    // The same for a label of any kind: `drawn` gets the last drawn value (null: none);
    // `smooth` false draws it without anti-aliasing (plain pixel lines), as does a pane
    // of more bars than pixel columns. With a `window` the values outside it and the
    // nones are passed over; only items before `count` are drawn.
    void drawLine(QPainter& g, const SOverlayPoints& pts, const double* values, const LOGPEN& pen,
                  const std::function<void(double)>& drawn, bool smooth = true, const SValueWindow* window = nullptr,
                  size_t count = SIZE_MAX);
    // A band (see SOverlayBand).
    void drawBand(QPainter& g, GraphLabelIndicator& label, const SOverlayPoints& pts, const SOverlayBand& band);
    // The same for a label of any kind: `drawn` gets the last drawn pair (upper, lower)
    // (null: none); the band's slots are not used.
    void drawBand(QPainter& g, const SOverlayPoints& pts, const SOverlayBand& band,
                  const std::function<void(double, double)>& drawn);
    // Y range of the current unit's items dated from..to (those without a usable date
    // passed over unless `anyDate`; the walk ends after `to`): the lowest of `lowField` and
    // the highest of `highField`; each none when nothing counts.
    void visibleRange(size_t lowField, size_t highField, double from, double to, double& ymin, double& ymax,
                      bool anyDate = false) const;

    // The pane's label of class L (a settings-table label made from the series) named
    // `name` and owned by this series; with `make` one is made (bound under the class
    // item, attached) when there is none. Null without a pane.
    template <class L>
    L* tableLabel(const QString& name, bool make)
    {
        if (!m_form)
            return nullptr;
        if (auto* found = dynamic_cast<L*>(m_form->SelectLabel(name, this)))
            return found;
        if (!make || !m_item)
            return nullptr;
        auto* label = new L(this);
        label->CreateGridProps(this, m_item);
        m_form->AttachLabel(label);
        label->Release();
        return label;
    }

    OverlayColumns m_columns;
    DovraField m_item;
};

// The brush of a label's brush record: its colour with the record's alpha (or `alpha`
// when given), solid.
QBrush DSeries_OverlayBrush(const LOGBRUSHcrx& record, int alpha = -1);
