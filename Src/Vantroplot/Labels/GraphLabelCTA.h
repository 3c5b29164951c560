#pragma once
// GraphLabelCTA: the legend label of the expert-advisor result series ("CTA",
// priority 30000, the last legend entry).
//
// Two sets of settings:
//   - per series, in the label's own item under the series' item: "CTAoptions", a
//     32-byte blob of 8 ints, entries 1..5 the display masks of a pane shown in that
//     unit (bits 0..5 the shade kinds, bits 9..13 the units Year..Day whose shading is
//     drawn); a stored value of another type or size is replaced by the defaults;
//   - per chart, in "Globals"\"GraphLabelCTA" of the root (every result series of the
//     chart paints alike): the six shade brushes, the tag and model pens, fonts and
//     box brushes (table below). Stored values always win over the defaults; records
//     that do not decode are replaced by the defaults when bound.
// Edits marked "$LabelCTA" of the chart-wide keys are stored and repaint; a paste
// takes those keys only (never "CTAoptions"). Labels floor: it knows its owner only
// as a GraphDSeries (the series reads the label, not the other way round).
// User-interface thread only.
#include "Labels/GraphLabelTable.h"

class GraphLabelCTA : public GraphLabelTable
{
public:
    // Shade types in the order of the brushes and of the display bits 0..5.
    enum { kShadeTypes = 6 };

    explicit GraphLabelCTA(GraphDSeries* owner);

    const SGraphSettings& Table() const override;
    // The chart-wide settings, in declaration order.
    static const SGraphSettings& Settings();
    DovraField CreateGridProps(GraphObject* owner, DovraField& tree) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    void DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force) override;
    QMenu* DoContextMenu(QWidget* wnd, QPoint& point) override;
    void DoDraw(QPainter& g) override;
    void OnLabelContextRange(unsigned id) override;
    void OnUpdateLabelContextRange(VantroCmdUI& ui) override;

    // The display mask of a pane shown in `unit` (0 outside 1..5).
    unsigned Options(int unit) const;
    // Stores the mask of `unit`; false (nothing written) outside 1..5.
    bool SetOptions(int unit, unsigned mask);
    // The legend entry for a mask: "CTA† (Bullish,...  ****D)".
    static QString EntryText(unsigned mask);

    // Records the series draws with (the defaults when a record does not decode).
    LOGBRUSHcrx ShadeBrush(int type) const;
    LOGPEN PenTag() const { return PenSetting("PenTag"); }
    LOGPEN PenModel() const { return PenSetting("PenModel"); }
    LOGFONTcrx FontTag() const { return fontSetting("FontTag"); }
    LOGFONTcrx FontModel() const { return fontSetting("FontModel"); }
    LOGBRUSHcrx BrushEntry() const { return BrushSetting("BrushEntry"); }
    LOGBRUSHcrx BrushExit() const { return BrushSetting("BrushExit"); }
    LOGBRUSHcrx BrushModelBuy() const { return BrushSetting("BrushModelBuy"); }
    LOGBRUSHcrx BrushModelSell() const { return BrushSetting("BrushModelSell"); }

    static QByteArray DefaultOptions();

private:
    LOGFONTcrx fontSetting(const char* key) const;
    // The owner's current period unit (0 without an owner).
    int ownerUnit() const;

    DovraData m_options;
    DovraData m_shades[kShadeTypes];
    DovraData m_penTag;
    DovraData m_fontTag;
    DovraData m_brushEntry;
    DovraData m_brushExit;
    DovraData m_penModel;
    DovraData m_fontModel;
    DovraData m_brushModelBuy;
    DovraData m_brushModelSell;
};
