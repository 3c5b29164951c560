#pragma once
// Price histograms of the price pane, on GraphDSeriesOverlay (OverlayBase.h), binned by
// Calc/PriceHistogram.h over the bars inside the visible dates:
//
// GraphDSeriesPBV ("PBV", class item "DSeriesPBV", older "GraphDSeriesPBV"): per band of
//   the visible prices, the volume of the bars that closed up ("BrushBuy") and down
//   ("BrushSell"). Label GraphLabelPBV (periods flag 1).
// GraphDSeriesPBS ("PBS", class item "DSeriesPBS", older "GraphDSeriesPBS"): the same
//   with the changes of the short positions (decreases "BrushBuy", increases
//   "BrushSell"); takes its bars with the shorts (AppendOHLCvs). Label GraphLabelPBS.
//
// Each unit keeps its own bands (computed from its bars for the view of its last
// calculation); the shown unit's are drawn. A paint whose view differs from the one the
// shown unit was binned for bins it again at once (no other unit, no relayout), so the
// histogram always describes what is on screen; under replay only the bars up to the
// replay date count (a step bins again). Bands never exceed the 256-band table,
// whatever count is stored. The read-out's "R:" is the total of the band under the
// cursor; the bands follow the view, so they report no Y range. No value: kCalcNone.
// User-interface thread only.
#include "Calc/PriceHistogram.h"
#include "DSeries/OverlayBase.h"

#include <array>

enum CalcTypePBV_e : int { CalcTypePBV_Volume = 1 };
enum DrawStylePBV_e : int { DrawStylePBV_Bars = 1 };
enum CalcTypePBS_e : int { CalcTypePBS_Shorts = 1 };
enum DrawStylePBS_e : int { DrawStylePBS_Bars = 1 };

// The reserved field, and (PBS) the shorts change of each bar.
enum EPriceProfileField : size_t { PP_Reserved, PP_Change, PP_Fields };

// A bar of the price-by-shorts overlay: the bar and its short positions.
struct PBSItem : public OverlayItem
{
    double shorts = -DBL_MAX;
    int flags = 0;
};

class GraphDSeriesPriceProfile : public GraphDSeriesOverlay
{
public:
    // `binsKey`: the label's band count key.
    GraphDSeriesPriceProfile(const QString& tag, int calcType, int drawStyle, CalcHistogramBy by, const char* binsKey);

    // 0 when the shown unit was binned for the axes' current view, else 1.
    int RecalcDSet_Summary() override;
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;

    // The bands of a unit (1..5) as last binned; empty before.
    const std::vector<SCalcPriceBin>& Bands(int unit) const;
    // The total amount (up + down, unscaled) of the shown unit's band holding `price`;
    // none outside the bands.
    double BandTotal(double price) const;

protected:
    // Bins one unit for the axes' current view.
    void compute(int unit, GraphLabelIndicator* label) override;
    void drawOverlay(QPainter& g, GraphLabelIndicator& label) override;
    // The amount of each bar of the unit (volume or shorts change), in item order.
    virtual const double* amounts(int unit, size_t n) = 0;

    struct Binned
    {
        std::vector<SCalcPriceBin> bands;
        double ymin = kCalcNone, ymax = kCalcNone, x0 = kCalcNone, x1 = kCalcNone;
        size_t counted = 0;   // the unit's bars it was binned from (replay leaves the others)
        double scale = 0.0;   // date units per unit of amount
    };
    std::array<Binned, 6> m_binned;
    std::vector<double> m_dates;
    std::vector<double> m_amounts;

private:
    SCalcHistogramView view() const;
    CalcHistogramBy m_by;
    const char* m_binsKey;
};

class GraphDSeriesPBV : public GraphDSeriesPriceProfile
{
public:
    GraphDSeriesPBV(const QString& tag, CalcTypePBV_e calc, DrawStylePBV_e draw);

protected:
    const SOverlayTraits& traits() const override;
    GraphLabelIndicator* makeLabel() override;
    const double* amounts(int unit, size_t n) override;
};

class GraphDSeriesPBS : public GraphDSeriesPriceProfile
{
public:
    GraphDSeriesPBS(const QString& tag, CalcTypePBS_e calc, DrawStylePBS_e draw);

    void AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close,
                     double volume) override;
    void AppendOHLCvs(DATE date, char16_t unit, double open, double high, double low, double close, double volume,
                      double shorts, int flags) override;
    void AppendIntoOHLCv(GraphDSeries* target) override;
    // The shorts change of each item of the unit (0 for bars without usable shorts).
    virtual void RecalcDSet_Deltas(int unit);

protected:
    const SOverlayTraits& traits() const override;
    GraphLabelIndicator* makeLabel() override;
    const double* amounts(int unit, size_t n) override;

private:
    std::vector<double> m_close, m_shorts;
};
