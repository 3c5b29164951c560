#pragma once
// Band and channel overlays of the price pane, on GraphDSeriesOverlay (OverlayBase.h),
// each computed for every unit from its bars by the kernels of Calc/Bands.h:
//
// GraphDSeriesBB ("BB", class item "DSeriesBB", older "GraphDSeriesBB"): a window mean
//   of the closes above 0 (window growing to "SMAperiods") with bands "KValue"
//   population deviations above and below; drawn as the band (pen "PenBands", filled
//   with "BrushFill") and the mean ("PenSMA"). Label GraphLabelBands::DescBB.
// GraphDSeriesKeltner ("Keltner", "DSeriesKeltner", older "GraphDSeriesKeltner"): an
//   exponential average of the closes seeded by the mean of the first "PeriodsEMA"
//   closes, channel lines "OffsetsATR" average true ranges ("PeriodsATR", fixed divisor,
//   seeded by the first true range) above and below; the two lines with "PenChannels",
//   nothing while the view range is unset. The reserved field is never filled: read-out
//   and Y limits use the channel lines that are drawn.
// GraphDSeriesDonchian ("Donchian", class item "Donchian", older "GraphDSeriesPChan"
//   and "DSeriesPChan"): highest high and lowest low of the latest "PeriodsPC" bars
//   with both prices, the bar itself included, and their mean.
// GraphDSeriesChandelier ("Chandelier", "DSeriesChandelier", older
//   "GraphDSeriesChandelier"): calc type and draw style are one bit set, 1 long stop,
//   2 short stop. Every unit gets the stops of its set bits (none of a bit that is
//   off): short = lowest low of the latest "PeriodsShort" bars + "ATRmultShort" ATR,
//   long = highest high of "PeriodsLong" bars - "ATRmultLong" ATR (ATR: fixed divisor
//   over the unit's true range). Two labels, one per exit (GraphLabelChandelier).
//
// No value: kCalcNone in fields and answers. User-interface thread only.
#include "DSeries/OverlayBase.h"

enum DrawStyleBB_e : int { DrawStyleBB_Bands = 8 };

enum EBBField : size_t { BB_Upper, BB_SMA, BB_Lower, BB_Fields };

class GraphDSeriesBB : public GraphDSeriesOverlay
{
public:
    GraphDSeriesBB(const QString& tag, DrawStyleBB_e draw);

protected:
    const SOverlayTraits& traits() const override;
    void compute(int unit, GraphLabelIndicator* label) override;
    void drawOverlay(QPainter& g, GraphLabelIndicator& label) override;
};

enum DrawStyleKeltner_e : int { DrawStyleKeltner_Channels = 8 };
enum EKeltnerField : size_t { Keltner_Reserved, Keltner_EMA, Keltner_ATR, Keltner_Upper, Keltner_Lower, Keltner_Fields };

class GraphDSeriesKeltner : public GraphDSeriesOverlay
{
public:
    GraphDSeriesKeltner(const QString& tag, DrawStyleKeltner_e draw);

protected:
    const SOverlayTraits& traits() const override;
    void compute(int unit, GraphLabelIndicator* label) override;
    void drawOverlay(QPainter& g, GraphLabelIndicator& label) override;
};

enum DrawStyleDonchian_e : int { DrawStyleDonchian_Channel = 1 };
enum EDonchianField : size_t { Donchian_Upper, Donchian_Lower, Donchian_Mean, Donchian_Fields };

class GraphDSeriesDonchian : public GraphDSeriesOverlay
{
public:
    GraphDSeriesDonchian(const QString& tag, DrawStyleDonchian_e draw);

protected:
    const SOverlayTraits& traits() const override;
    void compute(int unit, GraphLabelIndicator* label) override;
    void drawOverlay(QPainter& g, GraphLabelIndicator& label) override;
};

enum CalcTypeChandelier_e : int { CalcTypeChandelier_Long = 1, CalcTypeChandelier_Short = 2, CalcTypeChandelier_Both = 3 };
using DrawStyleChandelier_e = CalcTypeChandelier_e;
enum EChandelierField : size_t { Chandelier_TR, Chandelier_ATRLong, Chandelier_ATRShort, Chandelier_Long,
                                 Chandelier_Short, Chandelier_Fields };

class GraphDSeriesChandelier : public GraphDSeriesOverlay
{
public:
    GraphDSeriesChandelier(const QString& tag, CalcTypeChandelier_e calc, DrawStyleChandelier_e draw);
    // Its own labels, made when it joins its pane (the overlay base's rule).
    void makeLabels() override;

    // Shows and hides the two labels, each only while its bit is drawn.
    int ObjectEoD(int on) override;
    // The true range, then the stops of the calc type's bits, of `unit`.
    void RecalcDSetPUnits(int unit) override;
    // The drawn stops' lines; each with its own label (none: that line is not drawn).
    void DoDraw(QPainter& g) override;
    // Every valid stop of the current unit's items from `xmin` on.
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    // Shows the short label by bit 2 and the long by bit 1; a change of bits is stored
    // and marks the series for calculation. Returns the stored bits.
    int SetDrawStyle(int bits) override;
    // "Short" / "Long" while the calc type has that bit; else none.
    double GetValue_d(const QString& name, int unit, int offset) override;
    int GetParam_i(const QString& name) override;

    void RecalcDSet_Short(int unit);
    void RecalcDSet_Long(int unit);
    void DoDraw_Short(QPainter& g);
    void DoDraw_Long(QPainter& g);

protected:
    const SOverlayTraits& traits() const override;
    void compute(int, GraphLabelIndicator*) override {}
    void drawOverlay(QPainter&, GraphLabelIndicator&) override {}

private:
    GraphLabelIndicator* exitLabel(int exit, bool make);
    void recalcExit(int unit, int exit);
    void drawExit(QPainter& g, int exit);
};
