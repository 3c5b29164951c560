#pragma once
// The traded volume and the reported short positions of the price bars, each in a pane
// of its own; the volume also as an overlay of the price chart on a "Volume" axis.
//
// GraphDSeriesVolume: draw style 1 a line, 2 bars, 3 opposing bars (a bar traded down
// below zero); with its label's "Shorts" on it also draws the shorts. It hands its bars
// on to the series of its pane (AppendIntoOHLCv: the on-balance volume overlay), with
// the flags each bar brought. Its Y range runs from 0 (style 3: from -max) to the
// largest volume in view; none .. none when no item qualifies.
// GraphDSeriesShorts: style 1 the short positions, 2 their change as bars, 3 the change
// as opposing bars, 4 the share of the total (flags / 1000) as a line.
//
// Both take bars only through AppendOHLCvs; the inputs are kept as per-unit columns.
// The volume's Y range comes from its columns: a recalculation reads each unit's volumes
// once, and the range of any span in view (the zoom's question) is answered from a
// highest/lowest table over the shown unit's volumes, made at the first question after
// a change of the items (a walk only when the unit's dates are not valid and in order).
// After a replay step remade the items of a coarse unit from one on, both go on from
// there: the recalculation keeps the range's walk after every item and resumes it, the
// table is brought up to date over the changed tail.
// Labels: GraphLabelVolume ("Volume", priority 100 when the series makes it; "Shorts").
// No value: -DBL_MAX. User-interface thread only.
#include "DSeries/IndicatorBars.h"
#include "DSeries/IndicatorInputColumns.h"
#include "Calc/RangeExtremes.h"
#include "Calc/VolumeFlow.h"

class GraphLabelVolume;

enum DrawStyleVolume_e : int { DrawStyleVolume_Line = 1, DrawStyleVolume_Bars = 2, DrawStyleVolume_OppBars = 3 };
enum DrawStyleShorts_e : int {
    DrawStyleShorts_Total = 1,
    DrawStyleShorts_Bars = 2,
    DrawStyleShorts_OppBars = 3,
    DrawStyleShorts_PoTotal = 4
};

// What the volume and shorts series share: their class item ("DSeries" + the word),
// their label of that name shown and hidden with them, the page heading, the answers
// without parameters, and an append that widens the X range either way.
class GraphDSeriesBarsBase : public GraphDSeries
{
public:
    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override;
    int ObjectEoD(int on) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    int GetValue_i(const QString& name, int unit, int offset) override;
    // INT_MIN with the label in the pane, 0 without.
    int GetParam_i(const QString& name) override;
    GraphLabelVolume* SelectLabel() const;

protected:
    GraphDSeriesBarsBase(const QString& tag, int draw, const char* word);
    // The label (the volume's with priority 100), made when the series joins its pane
    // (IndicatorLabel_FindOrMake's rule).
    void OnAttach2Form() override;
    // Appends the item; the first sets both ends of the X range, later ones widen it
    // either way; `value` above the working maximum (or the first) becomes it.
    void appendBar(GraphDSet* item, DATE date, double value);

    DovraField m_classItem;
    QString m_word;
};

struct VolumeItem : public GraphDSet, public SIndicatorBar
{
    double shorts = -DBL_MAX;
    double flags = 0.0;   // as the bar brought them
};

class GraphDSeriesVolume : public GraphDSeriesBarsBase
{
public:
    GraphDSeriesVolume(const QString& tag, DrawStyleVolume_e draw);
    ~GraphDSeriesVolume() override;

    void RecalcDSetPUnits(int unit) override;
    // After a replay step: the unit's range goes on from the first remade item.
    size_t RecalcDSetPUnitsFrom(int unit, size_t from) override;
    // Codes 1..5 are kept as units (the price series feeds the overlay so).
    void AppendOHLCvs(DATE date, char16_t unit, double open, double high, double low, double close, double volume,
                      double shorts, int flags) override;
    void AppendIntoOHLCv(GraphDSeries* target) override;
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    void DoDraw(QPainter& g) override;
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;
    double GetValue_d(const QString& name, int unit, int offset) override;

    double DoDraw_Bars(QPainter& g, GraphLabelVolume* label, bool opposing);
    double DoDraw_Lines(QPainter& g, GraphLabelVolume* label);

protected:
    bool RemakesBarsInPlace() const override { return true; }
    void OnBarsRemade(bool before, unsigned units) override;

private:
    // The unit's range over the whole X range, the walk resumed at item `from` (0: whole).
    size_t recalcFrom(int unit, size_t from);   // answers as RecalcDSetPUnitsFrom
    // Lowest and highest volume of the unit's items dated xmin .. xmax (none .. none
    // when no item qualifies), as the walk over the items gives them.
    void volumeRange(int unit, double xmin, double xmax, double& lo, double& hi);

    IndicatorInputColumns<2, 0> m_columns;   // inputs date, volume
    Calc_RangeExtremes m_extremes[6];        // over each unit's volumes, made when asked
    bool m_extremesStale[6] = {true, true, true, true, true, true};
    // The first item whose volume a replay step changed since the table was made
    // (SIZE_MAX: none): the table is brought up to date from there.
    size_t m_extremesFrom[6] = {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX};
    bool m_datesInOrder[6] = {};
    // The walk of the unit's range over the X range it was made for: its extremes after
    // each item.
    struct RunningRange
    {
        std::vector<CalcRunningRange> values;
        double xmin = 0.0, xmax = 0.0;
    };
    RunningRange m_running[6];
};

struct ShortsItem : public GraphDSet, public SIndicatorBar
{
    double shorts = -DBL_MAX;
    double poTotal = 0.0;   // the bar's flags / 1000 (its change: the series' column)
};

class GraphDSeriesShorts : public GraphDSeriesBarsBase
{
public:
    GraphDSeriesShorts(const QString& tag, DrawStyleShorts_e draw);
    ~GraphDSeriesShorts() override;

    void RecalcDSetPUnits(int unit) override;
    void AppendOHLCvs(DATE date, char16_t unit, double open, double high, double low, double close, double volume,
                      double shorts, int flags) override;
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    void DoDraw(QPainter& g) override;
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;
    // "Total", "Volume", "OppVolume", "PoTotal" for styles 1..4, else "Unknown".
    QString GetDrawType_s() override;
    double GetValue_d(const QString& name, int unit, int offset) override;
    // The changes of the current unit again.
    virtual void RecalcDSet_Deltas();

    // The change of an item (0 before a calculation).
    double Change(const GraphDSet* item) const { return m_columns.Value(item, 0) > -DBL_MAX ? m_columns.Value(item, 0) : 0.0; }

private:
    void recalcChanges(int unit);
    IndicatorInputColumns<2, 1> m_columns;   // inputs close, shorts; result the change
};
