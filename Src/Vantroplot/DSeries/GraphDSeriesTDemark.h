#pragma once
// GraphDSeriesTDemark ("TDemark", class item "TDemark"; an item "DSeriesTDemark" left by
// older builds is deleted): TD setups, countdowns and combos over the price bars, on
// GraphDSeriesOverlay (OverlayBase.h). Its label is the settings-table
// GraphLabelTDemark ("TDemark"), found in the pane or made by the series at each
// calculation.
//
// Every unit is computed from its own closes by the kernels of Calc/DemarkCounts.h: the
// setup tags always, then by "TDemarkOptions" the countdown (Sequential or Countdown) and
// the combo (Combo) tags. The six tags of an item are kept as fields (the tag's character
// code, 0 for no tag; none only for an item of a unit not computed). The look-backs are
// used within 1..GraphLabelTDemark::kMaxLookBack, the countdown and combo lengths within
// 1..kTDMaxPeriod (every count has a character of the tag alphabet) and the setup length
// within 1..11 (longer setups would count into 'B' and 'C', the characters that mark a
// running setup's first bar and a completion), whatever the label holds.
//
// Drawing walks the current unit's bars with a date and a close (not after the replay
// date): the numbers of each setup's bars ("Tags" option; buy in decimal below the low,
// sell in hexadecimal above the high), a line from a setup's first bar to its last
// ("PenSetup" for a completed one, "PenBuildup" for the one still running at the end),
// the countdown and combo tags. Each drawn bar records its client x (the others -1), and
// the texts drawn at it, which the read-out's "R:" line shows (bare "R:" where nothing
// was drawn). No Y range of its own (both limits none).
//
// Ownership as every series (the pane holds it and its label). No value: kCalcNone in
// fields and double answers. User-interface thread only.
#include "DSeries/OverlayBase.h"

#include <QStringList>

enum DrawStyleTDemark_e : int { DrawStyleTDemark_Tags = 8 };

enum ETDemarkField : size_t {
    TD_BuySetup,
    TD_SellSetup,
    TD_BuyCountdown,
    TD_SellCountdown,
    TD_BuyCombo,
    TD_SellCombo,
    TD_Fields
};

class GraphLabelTDemark;

class GraphDSeriesTDemark : public GraphDSeriesOverlay
{
public:
    GraphDSeriesTDemark(const QString& tag, DrawStyleTDemark_e draw);
    // Its own labels, made when it joins its pane (the overlay base's rule).
    void makeLabels() override;

    // Deletes the older "DSeriesTDemark" item under `under`, then the base's binding.
    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override;
    // The pane's "TDemark" label found or made, then the unit.
    void RecalcDSetPUnits(int unit) override;
    // A setup's tags depend on later bars: under replay those of the bars shown.
    void OnReplayCursor() override;
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    // Without the label nothing; else the tags, numbers and setup lines.
    void DoDraw(QPainter& g) override;
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;

    // The pane's label; with `make` one is made when missing (null without a pane).
    GraphLabelTDemark* TDemarkLabel(bool make = false);
    // The read-out lines at the cursor: "X: ...", "R:" with the texts drawn at the item
    // under it, "Y: %.2f"; empty without an item.
    QStringList TDemarkReadoutLines(const QPoint& at);
    // The texts the last paint drew at the current unit's item `index` (empty: none).
    QStringList DrawnAt(size_t index) const;

protected:
    const SOverlayTraits& traits() const override;
    void compute(int unit, GraphLabelIndicator* label) override;
    void drawOverlay(QPainter&, GraphLabelIndicator&) override {}

private:
    void drawTags(QPainter& g, GraphLabelTDemark& label);

    std::vector<char16_t> m_tags[TD_Fields];
    std::vector<QStringList> m_drawn;   // per item of the current unit, by the last paint
    int m_drawnUnit = 0;
};
