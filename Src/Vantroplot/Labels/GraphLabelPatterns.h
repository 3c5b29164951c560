#pragma once
// Legend labels of the price-pattern overlays, on the generic indicator label:
//   GraphLabelZigZag     "ZigZag" (priority 20160): "PenZigZag" (dashed, 2, black),
//                        "PenLimits" (solid, 1, black), "FontLimits" (Arial 12, black),
//                        "ZigZagOptions" (15; no row; pasted only with periods) and
//                        "PercentZigZag" (7.5; pasted only with periods). An edited
//                        percentage below 1.0 becomes 5.0, one above 75.0 becomes 75.0,
//                        then the owner recalculates; Percent() applies the same rule to
//                        a stored or pasted value. Commands 33057-33059 toggle the bits
//                        1, 2, 4 (check marks); 33060 and 33061 choose 8 or 0x10 (radio
//                        marks); they only repaint (the options act when the owner draws).
//   GraphLabelReversals  "Reversals" (20120): the pattern mask "Reversals" (0; no row;
//                        pasted only with periods), "PenBox" (solid, 1, green),
//                        "FontBox" (Arial 12, black) and "BrushBox" (solid green, alpha
//                        40). Commands 32976-32983 toggle the bits 0x002..0x100,
//                        repaint and recalculate the owner. Edits of its three
//                        cosmetic keys are taken by name (no marker needed); any other
//                        goes to the base label.
// Both are overlay labels (IsOverlay 1). Their legend entries are one piece in the label
// font's colour, built from constant templates: "ZigZag (7.50)", "Reversals<marker>
// (BULL_ENGULF,HAMMER)".
// User-interface thread only.
#include "Labels/GraphLabelIndicator.h"

// Option bits of "ZigZagOptions".
enum : unsigned {
    ZigZagOption_LimitHigh = 0x01,
    ZigZagOption_Line = 0x02,
    ZigZagOption_LimitLow = 0x04,
    ZigZagOption_Absolute = 0x08,
    ZigZagOption_Percentage = 0x10,
};

class GraphLabelZigZag : public GraphLabelIndicator
{
public:
    explicit GraphLabelZigZag(GraphDSeries* owner);
    static const SIndicatorLabelDesc& Desc();
    static constexpr double kDefaultPercent = 7.5;
    // The edit rule of the swing percentage: below 1.0 (or not a number) 5.0, above
    // 75.0 75.0, else as given.
    static double KeptPercent(double percent);

    int IsOverlay() const override { return 1; }
    void DoDraw(QPainter& g) override;
    void OnLabelContextRange(unsigned id) override;
    void OnUpdateLabelContextRange(VantroCmdUI& ui) override;

    // The swing percentage the owner uses (stored value under the edit rule).
    double Percent();
    unsigned Options();
    LOGFONTcrx FontLimits();
    QString LegendText();
};

class GraphLabelReversals : public GraphLabelIndicator
{
public:
    explicit GraphLabelReversals(GraphDSeries* owner);
    static const SIndicatorLabelDesc& Desc();

    int IsOverlay() const override { return 1; }
    int UpdateGridProps(const DovraField& edited, unsigned how) override;
    void DoDraw(QPainter& g) override;
    void OnLabelContextRange(unsigned id) override;
    void OnUpdateLabelContextRange(VantroCmdUI& ui) override;

    unsigned Mask();
    void SetMask(unsigned mask);
    QString LegendText();
    // The legend word of one pattern bit (0x002..0x100), or null.
    static const char* PatternWord(unsigned bit);
};
