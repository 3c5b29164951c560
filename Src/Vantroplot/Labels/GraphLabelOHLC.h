#pragma once
// GraphLabelOHLC: the legend label of the price series ("OHLC", priority 10001).
//
// It keeps the cosmetics of each draw style of the price series in a sub-item of its
// own item ("ColorUp", "ColorDown", "LineWidth" under "Lines", "OHLC", "Candles",
// "Percent", "HL", "Bars", "Heikin-Ashi"); LatchDrawStyle binds the three current
// values to the sub-item of the series' draw style and rebuilds the up and down pen
// records the series draws with. It draws the price entry of the legend (style name,
// period unit, close of the last bar drawn) and builds the page of the current style.
//
// The series' side of the contract:
//   - before drawing: ClearState(), LatchDrawStyle(); then read UpPen()/DownPen()
//     (and ColorUp()/ColorDown() for candle bodies) and write legend value 0, the close
//     of the last bar drawn (no value while none is drawn: the legend shows "n/a");
//   - SetDrawStyle latches again after storing a new style.
// Pens change only when the draw style changes: an edit of a colour or width reaches
// the current values (and the legend) at once and the pens at the next style change.
//
// Labels of other series drawn in the same seven styles (GraphLabelMSA) derive from it
// for the style sub-items, the latching and the cosmetics rows, under their own name.
#include "Calc/CalcNone.h"
#include "ObjectModel/GraphLabel.h"

class GraphDSeries;

class GraphLabelOHLC : public GraphLabel
{
public:
    explicit GraphLabelOHLC(GraphDSeries* owner);
    ~GraphLabelOHLC() override;

    // --- Overrides, in slot order -------------------------------------------------------
    // Declares "OHLC" under the owner's item (unless bound), the shared font, then the
    // seven style sub-items in the order "OHLC", "HL", "Candles", "Heikin-Ashi",
    // "Lines", "Bars", "Percent".
    DovraField CreateGridProps(GraphObject* owner, DovraField& tree) override;
    // Applies the base paste to the pasted item's child "OHLC", when there is one.
    void PasteGridProps(DovraField& item, int withPeriods) override;
    // Edits marked "$LabelOHLC": "ColorUp", "ColorDown", "LineWidth" go to the current
    // values (1); other names 0. Unmarked edits go to the base.
    int UpdateGridProps(const DovraField& edited, unsigned how) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    void DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force) override;
    QMenu* DoContextMenu(QWidget* wnd, QPoint& point) override;
    void DoDraw(QPainter& g) override;

    // Binds the current values to the sub-item of the owner's draw style and rebuilds
    // both pens; a draw style equal to the one latched last does nothing.
    void LatchDrawStyle();

    // --- What the price series reads and writes ------------------------------------------
    const LOGPEN& UpPen() const { return m_penUp; }
    const LOGPEN& DownPen() const { return m_penDown; }
    COLORREF ColorUp() const { return m_colorUp.c_uint(); }
    COLORREF ColorDown() const { return m_colorDown.c_uint(); }
    int LineWidth() const { return m_lineWidth.c_int(); }
    int LatchedDrawStyle() const { return m_latchedStyle; }
    // The sub-item the candle handle points at ("Candles" or "Heikin-Ashi").
    const DovraField& CandleItem() const { return m_itemCandles; }

    // The owner's draw style and period unit (0 without an owner).
    int OwnerDrawStyle() const;
    int OwnerPUnits() const;
    // The legend entry's title for a draw style and unit; empty for an unknown style.
    static QString EntryText(int drawStyle, QChar marker, int unit);

protected:
    GraphLabelOHLC(GraphDSeries* owner, const QString& name, int priority);
    // Declares the seven style sub-items under the label's item (stored values win) and
    // sets the handles; the next latch binds anew.
    void declareStyleItems();
    // The rows "Color - Traded Up", "Color - Traded Down" and "Line Thickness" of the
    // style sub-item `sub` (those it has) under `group`, each marked with `marker`.
    void addCosmeticRows(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* group, const DovraField& sub,
                         const QString& marker);
    // An edit of "ColorUp", "ColorDown" or "LineWidth" copied into the current value:
    // whether the name was one of them.
    bool takeCurrentValue(const DovraField& edited);
    CMFCPropertyGridProperty* addPercentPage(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent);

private:
    CMFCPropertyGridProperty* addStylePage(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent, int style);

    DovraField m_itemOHLC;
    DovraField m_itemHL;
    DovraField m_itemCandles;
    DovraField m_itemLines;
    DovraField m_itemPercent;
    DovraField m_itemBars;
    int m_latchedStyle = 0;
    DovraData m_colorUp;
    DovraData m_colorDown;
    DovraData m_lineWidth;
    LOGPEN m_penUp{0, {0, 0}, 0};
    LOGPEN m_penDown{0, {0, 0}, 0};
};
