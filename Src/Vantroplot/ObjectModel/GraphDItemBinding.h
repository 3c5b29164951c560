#pragma once
// GraphDItemBinding: what a drawing tool and a fitted curve share of their place on a
// pane: the tags of an X axis, a value axis and a series (saved as "AxisTagX" and
// "AxisTagY" with "Type", "DSeriesTag" with "Mask", "Unit", "Draw" and "Calc"), the
// axes and series resolved from them lazily, and the rule that shows the item: only
// while the series keeps the plot and calc style and the axes the types latched when
// they were first resolved, and only in the period units of the display mask (the unit
// of creation is always in it).
//
// Also the pieces both draw with: the plot rectangle of the two axes, the copy of the
// pane image an item in hand is drawn over, and the clipboard node of a paste.
//
// Ownership: one counted reference on the pane, each resolved axis and the series,
// dropped when the binding goes or is pointed elsewhere. User-interface thread only.
// "No value": without a pane or a tag that resolves, the getters answer null and the
// item is not shown.
#include "DovraField.h"

#include <QImage>
#include <QRect>
#include <QString>

class GraphAxis;
class GraphDSeries;
class GraphForm;
class QPainter;
class QWidget;
class VantroCmdUI;

class GraphDItemBinding
{
public:
    GraphDItemBinding();
    ~GraphDItemBinding();
    GraphDItemBinding(const GraphDItemBinding&) = delete;
    GraphDItemBinding& operator=(const GraphDItemBinding&) = delete;

    // Declares and binds the keys under the item's common node.
    void Bind(const DovraField& common);
    // The pane (a reference); the cached axes and series are dropped and resolved again.
    void Attach(GraphForm* form);
    GraphForm* Form() const { return m_form; }
    // Store a tag, reset what was latched for it and resolve again.
    void SetMapAxisX(const QString& tag);
    void SetMapAxisY(const QString& tag);
    // Also clears the mask, unit and styles (latched again from the series).
    void SetDSeries(const QString& tag);
    GraphAxis* AxisX();
    GraphAxis* AxisY();
    GraphDSeries* Series();
    QString SeriesTag() const { return m_seriesTag.c_wstr(); }
    bool IsMapped() { return AxisX() && AxisY(); }

    // The visibility rule; `unit` receives the series' unit (when there is a series).
    bool Shows(int& unit);
    // Shows, answered as last time while the item's node (`owner`, under which the
    // binding's stored values lie) keeps its change stamp (`stamp`: the stamp now), the
    // same series and axes stay resolved and they keep the unit, styles and types the
    // rule compares. Asks the rule whenever it may latch a value or resolve a tag;
    // `stamp` then receives the node's stamp after the rule.
    bool ShowsKept(int& unit, const DovraField& owner, quint32& stamp);
    // The series keeps the latched styles and the mask holds `unit`.
    bool StylesMatch();
    bool MaskHas(int unit) const;
    unsigned Mask() const { return m_mask.c_uint(); }
    unsigned Unit() const { return m_unitSaved.c_uint(); }
    // The display-mask commands `first` (yearly) .. `first` + 4 (daily): toggles the
    // unit's bit (false for any other command), and their check and enable state.
    bool ToggleUnit(unsigned command, unsigned first);
    void UpdateUnitCommand(VantroCmdUI& ui, unsigned first) const;

    // The plot rectangle of the two axes (empty without both).
    QRect PlotRect();

    // A copy of the image the painter draws on (a QImage device; null otherwise) into
    // `into`, and putting such a copy back over everything. The copy goes into the
    // block `into` holds, else into the one DropImage gave back, when size and format
    // fit: an item in hand saves the pane at every paint, and a block made anew is
    // fresh memory (dearer than the copy itself).
    static void SaveImage(QPainter& g, QImage& into);
    static void RestoreImage(QPainter& g, const QImage& image);
    // Ends a saved copy (null afterwards); its block is kept for the next SaveImage
    // (one block in all).
    static void DropImage(QImage& saved);
    // The node on the clipboard under the chart elements' format; void when none.
    static DovraField ClipboardField(QWidget* window);

private:
    GraphAxis* resolve(GraphAxis*& slot, const DovraData& tag, DovraData& type);

    DovraData m_axisTagX, m_axisTagY, m_seriesTag;
    DovraData m_typeX, m_typeY;
    DovraData m_mask, m_unitSaved, m_draw, m_calc;
    GraphForm* m_form = nullptr;
    GraphAxis* m_axisX = nullptr;
    GraphAxis* m_axisY = nullptr;
    GraphDSeries* m_series = nullptr;
    // The last answer of the rule and what it was worked out from (node null: none).
    struct SShown
    {
        const void* node = nullptr;
        quint32 stamp = 0;
        const GraphDSeries* series = nullptr;
        const GraphAxis* x = nullptr;
        const GraphAxis* y = nullptr;
        int unit = 0, draw = 0, calc = 0, typeX = 0, typeY = 0;
        bool shown = false;
    };
    SShown m_shown;
};
