#pragma once
// The overlays of several moving averages of the closes over the price pane, on
// GraphDSeriesOverlay (OverlayBase.h):
//   GraphDSeriesMMA      ("MMA", class item "DSeriesMMA", older "GraphDSeriesMMA"): a
//                        short-term and a long-term group of averages, their periods the
//                        lists "ShortTerm" and "LongTerm" of the settings-table label
//                        GraphLabelMMA ("MMA"), drawn with "PenShort" and "PenLong";
//   GraphDSeriesRainbow  ("Rainbow", class item "DSeriesRainbow", older
//                        "GraphDSeriesRainbow"): the averages from "PeriodsMin" to
//                        "PeriodsMax" of GraphLabelRainbow ("Rainbow"), growing by
//                        "PeriodsInc", each drawn in a solid pen of width 1 whose colour
//                        is graded from "ColorGradMin" to "ColorGradMax" (plain lines,
//                        not anti-aliased).
// Both read "MAType" (0 simple, 1 exponential). Every average is one kernel run over the
// unit's contiguous closes (Calc_SMA, or the seeded Calc_EMASeeded of the price chart's
// EMA overlay, so equal periods give equal lines in both), skipping closes not above 0;
// an item gets the average's point at its date, none where the average has none. The
// list of averages is rebuilt from the label at each calculation of a unit and kept per
// unit, so each unit holds its own averages and a change of the shown unit draws that
// unit's at once. Drawing: each average a line over the items in view whose value lies
// within the Y axis' scaled limits (items passed over do not break it), reduced to a
// few points per pixel column. No read-out box and no Y range of their own.
//
// Ownership as every series (the pane holds it and its label). No value: kCalcNone.
// User-interface thread only.
#include "DSeries/OverlayBase.h"

enum DrawStyleMMA_e : int { DrawStyleMMA_Lines = 8 };
enum DrawStyleRainbow_e : int { DrawStyleRainbow_Lines = 8 };

class GraphLabelMMA;
class GraphLabelRainbow;

// One average of a unit: its group (MMA 0 short-term, 1 long-term; Rainbow 0), periods,
// pen and one value per item of the unit.
struct SOverlayAverage
{
    int group = 0;
    int periods = 1;
    LOGPEN pen{};
    std::vector<double> values;
};

class GraphDSeriesAverageSet : public GraphDSeriesOverlay
{
public:
    GraphDSeriesAverageSet(const QString& tag, int drawStyle);

    // The label found or made, then the unit's averages rebuilt.
    void RecalcDSetPUnits(int unit) override;
    // Without the label nothing; else the current unit's averages in list order.
    void DoDraw(QPainter& g) override;
    // The base's read-out step only (no box); answers (10, 10).
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;
    // None for both.
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    // The plain series' answer: no int parameters.
    int GetParam_i(const QString& name) override { return GraphDSeries::GetParam_i(name); }

    // The averages of a unit (1..5) as last built; empty otherwise.
    const std::vector<SOverlayAverage>& Averages(int unit) const;
    // The value of an item in average `index` of its unit; none when there is none.
    double AverageValue(const GraphDSet* item, size_t index) const;

protected:
    void makeLabels() override;
    struct SAverageSpec
    {
        int group;
        int periods;
        LOGPEN pen;
    };
    // Finds (or with `make`, makes) the label; true when there is one.
    virtual bool hasLabel(bool make) = 0;
    // The averages the label asks for, in drawing order, and whether they are exponential.
    virtual std::vector<SAverageSpec> specs(bool& exponential) = 0;
    // Where a failure of the build is reported.
    virtual const char* module() const = 0;
    // Whether the lines are anti-aliased.
    virtual bool smooth() const { return true; }
    void compute(int unit, GraphLabelIndicator* label) override;
    void drawOverlay(QPainter&, GraphLabelIndicator&) override {}

private:
    std::vector<SOverlayAverage> m_averages[6];
};

class GraphDSeriesMMA : public GraphDSeriesAverageSet
{
public:
    // Periods above this are taken as it.
    static constexpr int kMaxPeriods = 100000;

    GraphDSeriesMMA(const QString& tag, DrawStyleMMA_e draw);
    GraphLabelMMA* MMALabel() const;

protected:
    const SOverlayTraits& traits() const override;
    bool hasLabel(bool make) override;
    std::vector<SAverageSpec> specs(bool& exponential) override;
    const char* module() const override { return "GraphDSeriesMMA::RecalcDSetPUnits"; }
};

class GraphDSeriesRainbow : public GraphDSeriesAverageSet
{
public:
    GraphDSeriesRainbow(const QString& tag, DrawStyleRainbow_e draw);
    GraphLabelRainbow* RainbowLabel() const;

protected:
    const SOverlayTraits& traits() const override;
    bool hasLabel(bool make) override;
    std::vector<SAverageSpec> specs(bool& exponential) override;
    const char* module() const override { return "GraphDSeriesRainbow::RecalcDSetPUnits"; }
    // Plain pixel lines: many lines side by side need no smoothing and paint in a
    // fraction of the time.
    bool smooth() const override { return false; }
};
