#pragma once
// Price-pattern overlays of the price pane, on GraphDSeriesOverlay (OverlayBase.h), each
// computed for every unit from its bars by the kernels of Calc/PricePatterns.h:
//
// GraphDSeriesSAR ("SAR", class item "DSeriesSAR", older "GraphDSeriesSAR"): the
//   parabolic stop-and-reverse of every bar with a high and low above 0 and its trend
//   (label GraphLabelSAR, made by the series itself: "AF" and "AFmax" used within the
//   label's edit ranges); drawn as one circle per bar ("PenTrend", the label's dot
//   radius). Its read-out shows the date and "H:" of the SAR (bare "M:"), its Y range
//   the SARs in view.
// GraphDSeriesZigZag ("ZigZag", class item "DSeriesZigZag"): the closes at which the
//   price turned by at least "PercentZigZag" percent (label GraphLabelZigZag); drawn as
//   the line joining the turning points ("PenZigZag", option bit 2) and callouts at the
//   peaks (bit 1) and troughs (bit 4) with the price or the move in percent (bits 8 and
//   0x10). Its read-out "R:" and Y range are the turning points' values. Under replay
//   they are the turning points of the bars up to the replay date.
// GraphDSeriesReversals ("Reversals", class item "DSeriesReversals"): the candlestick
//   reversal code of each bar (label GraphLabelReversals); bars whose code is set in the
//   label's mask are marked by a filled ellipse ("BrushBox") around the bar. Its read-out
//   "R:" is the code of a marked bar, its Y range the lows and highs of the marked bars.
//
// Both record the client x of every bar of the shown unit they draw over (those in view,
// not after the replay date; the others get -1), so the read-out finds the bar under the
// cursor and reads what was drawn for it. Option and mask changes act
// at the next paint (the mask also recalculates). No value: kCalcNone in fields and
// answers. User-interface thread only.
#include "DSeries/OverlayBase.h"

enum DrawStyleSAR_e : int { DrawStyleSAR_Dots = 1 };
enum DrawStyleZigZag_e : int { DrawStyleZigZag_Line = 8 };
enum DrawStyleReversals_e : int { DrawStyleReversals_Ellipses = 8 };

enum ESARField : size_t { SAR_SAR, SAR_Trend, SAR_Fields };
enum EZigZagField : size_t { ZZ_Value, ZZ_Fields };
// RV_Drawn: the code of each bar the last paint marked (none elsewhere), for the read-out.
enum EReversalsField : size_t { RV_Pattern, RV_Bullish, RV_Body, RV_Upper, RV_Lower, RV_Range, RV_Drawn, RV_Fields };

class GraphLabelSAR;
class GraphLabelZigZag;
class GraphLabelReversals;

class GraphDSeriesSAR : public GraphDSeriesOverlay
{
public:
    GraphDSeriesSAR(const QString& tag, DrawStyleSAR_e draw);
    // Its own labels, made when it joins its pane (the overlay base's rule).
    void makeLabels() override;

    // The pane's "SAR" label found or made, then the unit.
    void RecalcDSetPUnits(int unit) override;
    // Without the label nothing; else one circle per bar with a SAR in view.
    void DoDraw(QPainter& g) override;
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;
    // "AoB": the item's trend (1 rising, -1 falling, 0 none); other names INT_MIN.
    int GetValue_i(const QString& name, int unit, int offset) override;
    // "AF", "AFmax": the label's values (0.0 without the label); other names -DBL_MAX.
    double GetParam_d(const QString& name) override;

    GraphLabelSAR* SARLabel() const;
    // The read-out lines at the cursor: "X: ..." and "H: %f" of the SAR (bare "M:").
    QStringList SARReadoutLines(const QPoint& at);
    // The label's step and maximum within its edit ranges.
    static double KeptAF(double af);
    static double KeptAFmax(double afMax);

protected:
    const SOverlayTraits& traits() const override;
    void compute(int unit, GraphLabelIndicator* label) override;
    void drawOverlay(QPainter&, GraphLabelIndicator&) override {}

private:
    std::vector<int> m_trend;
    std::vector<double> m_valueY;
};

class GraphDSeriesZigZag : public GraphDSeriesOverlay
{
public:
    GraphDSeriesZigZag(const QString& tag, DrawStyleZigZag_e draw);
    // The texts of the callout at turning point `n` after `v` (peak or trough by the
    // closes), as the options choose: "%.2f" of its high or low, or "%c%.1fpc" of the
    // move from v's low (peak) or high (trough).
    static QString CalloutText(const SIndicatorBar& n, const SIndicatorBar& v, unsigned options, bool& peak);

protected:
    const SOverlayTraits& traits() const override;
    GraphLabelIndicator* makeLabel() override;
    void compute(int unit, GraphLabelIndicator* label) override;
    void drawOverlay(QPainter& g, GraphLabelIndicator& label) override;
    // The turning points depend on the replay date: calculated again.
    void OnReplayCursor() override;
};

class GraphDSeriesReversals : public GraphDSeriesOverlay
{
public:
    GraphDSeriesReversals(const QString& tag, DrawStyleReversals_e draw);
    // Lowest low .. highest high of the current unit's bars in view whose code is set
    // in the label's mask; none without such a bar.
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    // "All": the item's code (0 when none); other names INT_MIN.
    int GetValue_i(const QString& name, int unit, int offset) override;
    // "RTYPE-Mask": stores the label's mask and returns it (0 without the label); other
    // names INT_MIN. Nothing is recalculated or repainted.
    int SetParam_i(const QString& name, int value) override;

protected:
    const SOverlayTraits& traits() const override;
    GraphLabelIndicator* makeLabel() override;
    void compute(int unit, GraphLabelIndicator* label) override;
    void drawOverlay(QPainter& g, GraphLabelIndicator& label) override;

private:
    unsigned mask() const;
    std::vector<double> m_open;
    std::vector<int> m_pattern, m_bullish;
};
