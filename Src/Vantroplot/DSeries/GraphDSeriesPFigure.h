#pragma once
// GraphDSeriesPFigure: the series of the point-and-figure chart ("PFigure" type). It
// turns the closes of the shown period unit into columns of X boxes (rising) and O
// boxes (falling) by the method of its calc type (4 traditional, 5 manual, 7 percent;
// Calc/PointFigure.h), draws each box as a glyph (the first box of a month as the
// month's character), the years under the columns and the box prices along the price
// axis, and can overlay a price-by-volume histogram per box row.
//
// Axes: the time axis counts columns, the price axis boxes (GraphAxisPFigure). While
// drawing the series is the pre-transform series of both, and its Preworld/World maps
// turn dates into columns and prices into boxes for the chart's cursor and curves. The
// series' X range (ValueXmin, ValueXmax) runs from 0 to one past the last column, and
// while replay is on to one past the last column of the bars up to the replay cursor.
//
// Only the shown unit is computed; a change of the shown unit recomputes the columns
// at the next layout, paint or range query, so the columns never belong to another
// unit. The label "PFigure" (GraphLabelPFigure) is made when the series joins a pane;
// the histogram's settings ("Extent", "BrushBuy", "BrushSell") are those of the pane's
// label "PBV" (GraphLabelPBV in its point-and-figure form, made by the histogram when
// missing).
//
// The glyph font and the grid size are set by the chart (SetGridSize) before the first
// paint; a font record from the data tree is checked (type 32, 92 bytes) before use.
//
// Ownership: the pane owns the series and its labels; the series owns its items and
// histogram records. User-interface thread only. No value: -DBL_MAX (kCalcNone);
// GetLastValue of an empty series answers -DBL_MAX.
#include "Calc/PointFigure.h"
#include "DSeries/DSeriesShared.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/LegendFigures.h"

class GraphLabel;
class GraphLabelPFigure;

// One appended bar and its point-and-figure results (GraphDSet::date holds the column
// once computed, valueY the box).
struct PFigureItem : public SBarItem
{
    double column = -DBL_MAX;
    double box = -DBL_MAX;
    double boxPrice = -DBL_MAX;
    char16_t glyph = 0;
    double boxSize = -DBL_MAX;
};

// One histogram row: boxes [lowBox, highBox), up and down lengths in columns.
struct PFigurePBVItem
{
    double lowBox;
    double highBox;
    double upLength;
    double downLength;
};

// The record posted to the legend window after each paint (SNK_ChartNotn, 56 bytes): the
// last box's bar, no value in every field when the paint drew no box.
using SPFigureLastBox = SLegendBar;

class GraphDSeriesPFigure : public GraphDSeries
{
public:
    GraphDSeriesPFigure(const QString& tag, int drawStyle);
    ~GraphDSeriesPFigure() override;

    // --- Overrides --------------------------------------------------------------------------
    // Declares "DSeriesPFigure" under `under` (once), the base's settings inside it and
    // "BoxSize", "BoxPercent" (stored values win; one that is not a positive finite
    // number is replaced by the default).
    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd_Label(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    // Computes the shown unit whatever `unit` says (the argument is ignored).
    void RecalcDSetPUnits(int unit) override;
    unsigned RecalcLayout(unsigned flags) override;
    // The column of the last bar dated up to `date` (a bar stands for every day of its
    // period); before the first bar -1, past the last bar's period its column + 100.
    // While replay is on only bars dated up to its cursor count, so a later date lies
    // past them.
    double Preworld2WorldX(double date) override;
    double World2PreworldX(double column) override;
    double Preworld2WorldY(double price) override;
    double World2PreworldY(double box) override;
    void AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close, double volume) override;
    void AppendIntoOHLCv(GraphDSeries* target) override;
    // The smallest and largest box of the glyph items whose column lies in [xmin, xmax]
    // (the price axis counts boxes), while replay is on of those dated up to the replay
    // cursor only; both none when there is none.
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    void DoDraw(QPainter& g) override;
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;
    // The bar under a client x among the bars that drew a box (the drawing places them at
    // their column): between columns, the last bar of the column left of x.
    GraphDSet* Client2DSetItem(int x) override;
    // "BoxSize" / "BoxPercent" (case ignored): SetManualSize / SetPercentSize.
    double SetParam_d(const QString& name, double value) override;
    double GetParam_d(const QString& name) override;
    // "Close" or "Date" (exact case) of the last item of the list; anything else 0;
    // -DBL_MAX for an empty series.
    double GetLastValue(const QString& code) override;
    int isPFigureDataSet() override { return 1; }
    // A replay switch or cursor move bounds the X range anew.
    void OnReplayCursor() override;
    // An item's X is its column; its bar date is its own.
    double ItemBarDate(const GraphDSet& item) const override { return static_cast<const PFigureItem&>(item).ownDate; }
    // The first and last date of the shown unit's bars (the X range counts columns).
    bool BarDateRange(double& first, double& last) override;
    // The last bar of the column whose cell holds x (a column's cell spans [column,
    // column + 1)): the replay moved there shows that column whole and nothing after it.
    // Where no bar has that column, World2PreworldX.
    double World2BarDate(double x) override;

    // --- Own members -----------------------------------------------------------------------------
    unsigned SetGridSize(unsigned size, const LOGFONTW& font);
    // The same with the font as a data-tree value: a value that is not a 92-byte record
    // is refused with an error event and nothing is stored (returns false).
    bool SetGridSizeData(unsigned size, const DovraData& font);
    unsigned SetReversals(unsigned n);
    unsigned GetReversals() const { return m_reversals; }
    double SetManualSize(double size);
    double GetManualSize() const { return m_boxSize.c_double(); }
    double SetPercentSize(double percent);
    double GetPercentSize() const { return m_boxPercent.c_double(); }
    unsigned GetGridSize() const { return m_gridSize; }
    const LOGFONTW& GetGlyphFont() const { return m_glyphFont; }
    void SetPricebyVolume(int on) { m_pricebyVolume = on; }
    int GetPricebyVolume() const { return m_pricebyVolume; }

    void RecalcDSet_Traditional(GraphLabelPFigure* label);
    void RecalcDSet_Manual(GraphLabelPFigure* label);
    void RecalcDSet_Percent(GraphLabelPFigure* label);
    void RecalcDSet_PricebyVolume(GraphLabelPFigure* label);
    PFigureItem* DoDraw_Boxes(QPainter& g, GraphLabelPFigure* label);
    // The heading's day: the last bar in the columns shown (up to the replay cursor),
    // at or after the one that drew `lastBox`.
    double lastShownBarDate(const PFigureItem* lastBox);
    // The first and last bar date of the bars whose column lies in [c0, c1]; false (both
    // untouched) when there is none.
    bool ColumnDates(double c0, double c1, double& first, double& last);
    void DoDraw_PricebyVolume(QPainter& g, GraphLabelPFigure* label);

    GraphLabelPFigure* SelectLabelPFigure() const;
    const std::vector<PFigurePBVItem>& PBVItems() const { return m_pbvItems; }
    const SPFigureLastBox& LastBoxRecord() const { return m_lastBox; }
    double LowestClose() const { return m_lowClose; }
    double HighestClose() const { return m_highClose; }
    // The unit the columns were last computed for (INT_MIN: none yet).
    int ComputedUnit() const { return m_computedUnit; }
    // The boxing of the current settings.
    PFigureBoxing Boxing(int method) const;

private:
    void OnAttach2Form() override;
    void makeLabel();
    GraphLabel* pbvLabel(bool make);
    void computeColumns(int method);
    // Recomputes when the shown unit is not the one computed.
    void followUnit();
    // The X range's upper end: one past the last column shown (boundColumns); left as
    // it is while the items hold no computed columns (the next computation bounds it).
    void boundColumns();
    void syncLabelSizes();

    DovraField m_pfProps;
    bool m_pfPropsOwn = false;
    DovraData m_boxSize;
    DovraData m_boxPercent;
    int m_pricebyVolume = 0;
    double m_pbvX0 = 0.0;
    double m_pbvX1 = 0.0;
    double m_pbvReplay = -DBL_MAX;   // the replay date it was binned for (-DBL_MAX: replay off)
    std::vector<PFigurePBVItem> m_pbvItems;
    LOGFONTW m_glyphFont{};
    unsigned m_gridSize = 0;
    unsigned m_reversals = 3;
    double m_lowClose = -DBL_MAX;
    double m_highClose = -DBL_MAX;
    SPFigureLastBox m_lastBox;
    int m_computedUnit = INT_MIN;
    double m_columnsEnd = -DBL_MAX;   // one past the last column of every bar (last computation)
    // The unit whose items' columns the last computation set, and the items' stamp then.
    int m_columnsUnit = INT_MIN;
    uint64_t m_columnsStamp = 0;
};
