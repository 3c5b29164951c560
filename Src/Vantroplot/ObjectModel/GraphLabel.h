#pragma once
// GraphLabel: base of every legend label (one per series or markup).
//
// A label draws one entry of its pane's legend, holds its owner's user settings as
// members bound to the chart's data tree, fills the property pane with them, serves
// its context menu and copies / pastes its settings on the clipboard.
//
// The pane's label list holds one reference to each label (GraphForm::AttachLabel)
// and keeps them in ascending priority; labels belong to the pane, not to the series
// that made them, and hold no reference on their owner. Exactly one of the two
// owner pointers is set. A label draws and is hit-tested only while flags & 0x201.
//
// Settings binding: every setting member is a DovraData bound to an item under the
// label's own item (declared under the owner's settings item by the label's tag).
// A stored value wins over the default; a stored value of the wrong type (or a
// record of the wrong size) is replaced by the default, so a member never holds
// something its readers cannot decode. The chart-wide legend font is the item
// "LOGFONTLabel" of the root's "Globals"\"GraphLabel" item, shared by every label.
//
// Clipboard: settings travel as one item "GraphLabel" whose value is the label's
// name; they are pasted only onto a label of the same name, and only values of the
// member's own type and size are taken.
#include "ObjectModel/GraphObject.h"
#include "ObjectModel/LegendFigures.h"
#include "DovrauiCommands.h"
#include "DovrauiRecords.h"
#include <QBrush>
#include <QUuid>
#include <array>
#include <functional>
#include <vector>

class QPainter;
class QMenu;
class QelpeerTarget;
class GraphDSeries;
class GraphMarkup;

// Period-unit names of legend entries: 1 "Yearly" .. 5 "Daily", else "PeriodUnits?".
QString GraphLabel_PUnitsName(int unit);

struct SGraphSettings;

class GraphLabel : public GraphObject
{
public:
    GraphLabel(GraphDSeries* owner, const QString& name, const RECT* rect = nullptr);
    GraphLabel(GraphMarkup* owner, const QString& name, const RECT* rect = nullptr);
    ~GraphLabel() override;
    // Copies every member (the GraphObject part, the list identifier and both owner
    // pointers included); the label font of the copy shares the same stored item.
    GraphLabel(const GraphLabel& other);
    GraphLabel& operator=(const GraphLabel& other);

    // --- GraphObject overrides ----------------------------------------------------------
    // Binds the label to labelItem (when not bound yet), binds the chart-wide font and
    // runs GraphObject's binding. Subclasses declare their own item under `tree`
    // first and pass it here.
    DovraField CreateGridProps(GraphObject* owner, DovraField& labelItem) override;
    // When item has a child named "GraphLabel": repaints. Takes no value.
    void PasteGridProps(DovraField& item, int withPeriods) override;
    // Shared font, owner series' edits, reference links; 0 (printed) otherwise.
    int UpdateGridProps(const DovraField& edited, unsigned how) override;
    unsigned RecalcLayout(unsigned mask) override;
    DovraField& r_GridProps() override { return m_labelItem; }

    // --- Virtual operations, in slot order ---------------------------------------------
    virtual DovraField ResetGridProps(GraphObject* owner, DovraField& tree);
    virtual CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent);
    // Forgets the legend values of the last paint: each slot no value (the pane calls it
    // before the owner series paints). An override forgets its own state and calls this.
    virtual void ClearState();
    virtual void DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force);
    // The popup to show for the label (owned by the label), or null.
    virtual QMenu* DoContextMenu(QWidget* wnd, QPoint& point);
    // pane contract: draws the legend entry with its rectangle's top-left corner as
    // placed by the pane; sets the rectangle's right and bottom to what it drew.
    virtual void DoDraw(QPainter& g);
    virtual int IsOverlay() const;
    virtual int IsMarkup() const { return 0; }
    virtual void OnLabelContextRange(unsigned commandId);
    virtual void OnUpdateLabelContextRange(VantroCmdUI& ui);
    virtual void OnObjectCopy();
    virtual void OnUpdateObjectCopy(VantroCmdUI& ui);
    virtual void OnObjectPaste();
    virtual void OnUpdateObjectPaste(VantroCmdUI& ui);

    // --- Plain members (pane contract) ------------------------------------------------------
    int LabelPriority() const { return m_priority; }
    void SetLabelPriority(int priority) { m_priority = priority; }
    GraphDSeries* GetOwnerSeries() const { return m_ownerSeries; }
    GraphMarkup* GetOwnerMarkup() const { return m_ownerMarkup; }
    // True when owner is either owner pointer.
    bool IsOwnedBy(const GraphObject* owner) const;
    const QString& GetName() const { return m_name; }
    const QString& GetLabelType() const { return GetObjectType(); }
    void SetSize(const RECT* rect);
    void SetMargins(int left, int right, int top, int bottom);
    const int* GetMargins() const { return m_margins; }
    // Marker after the indicator's name from the owner series' lock bits:
    // U+2020 all three, U+2021 exactly 0x080|0x200, U+2022 any other, blank none.
    QChar MakeEAsummary() const;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd_Common(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent);
    const QUuid& GetGUID() const { return m_guid; }
    // The chart-wide legend font (a bound 96-byte record; default Arial -11, black).
    LOGFONTcrx GetLabelFont() const;
    DovraData& r_LabelFont() { return m_labelFont; }
    const QString& GetLegendText() const { return m_legendText; }
    // The whole legend line the last draw laid: its pieces' texts in order.
    const QString& GetLegendLine() const { return m_legendLine; }

    // --- Legend values --------------------------------------------------------------------
    // What the owner drew in its last paint, by slot: no value (kCalcNone) where it drew
    // none, before its first paint and after ClearState. A legend shows a slot through
    // LegendFigure only, so a value that does not exist reads "n/a", never a figure.
    static constexpr size_t kMaxLegendValues = 8;
    double LegendValue(int slot = 0) const
    {
        return slot >= 0 && size_t(slot) < kMaxLegendValues ? m_legendValues[size_t(slot)] : kCalcNone;
    }
    void SetLegendValue(int slot, double value)
    {
        if (slot >= 0 && size_t(slot) < kMaxLegendValues)
            m_legendValues[size_t(slot)] = value;
    }
    QString LegendFigure(int slot, int decimals) const { return Legend_Figure(LegendValue(slot), decimals); }
    // The background the legend line is laid on, filled in order over its box before
    // its pieces are drawn (the pane sets it before each draw; none: the pieces go
    // straight onto what lies beneath). The pane draws its series first: without it, a
    // line running through the legend fills the blank between a title and its value.
    void SetLegendBacking(std::vector<QBrush> brushes) { m_legendBacking = std::move(brushes); }

    // The chart-wide label font, bound in the shared "GraphLabel" node (GraphSettings.h).
    static const SGraphSettings& Settings();

protected:
    void RenderLabelSafe();

    // The two shared forms of DoLabelProperties: both show the label's own page
    // (LatchWithQelpropsWnd); `expand` opens every row afterwards.
    void DoLabelProperties_Page(QelpeerTarget* target, unsigned sinkCode, bool force, bool expand);

    // Declares `key` under `item` with the member's value as default (flag 0: a
    // stored value wins; 1: the default is stored) and binds the member to it. A
    // stored value of another type, or a record of another size, is replaced by the
    // default first. Returns the item.
    static DovraField BindSetting(const DovraField& item, const QString& key, DovraData& member, int flag = 0);
    // Copies the pasted key into the member when the key exists and its value has
    // the member's type (and, for records, its size). A key of the wrong type or
    // size is refused with an error event (module "GraphLabel::PasteGridProps") and
    // the member keeps its value. Returns true when the value was taken.
    bool PasteSetting(const DovraField& pasted, const QString& key, DovraData& member);

    // Legend drawing in pieces on one line (the subclasses' DoDraw):
    // BeginLegend makes the font and sets the right edge to the left edge;
    // DrawLegendPiece measures the text and places it where the previous piece's exact
    // width ends (a width cut to whole pixels would take up to a pixel off each blank
    // between pieces); EndLegend lays the line's box on the backing, draws the pieces
    // in their colours and sets the right edge (rounded up) and the bottom from the
    // last piece. Every BeginLegend is closed by EndLegend on the same painter.
    void BeginLegend(QPainter& g);
    void DrawLegendPiece(QPainter& g, const QString& text, COLORREF colour);
    void EndLegend();
    COLORREF LabelTextColour() const;

    // The label's own menu: built once from the library's menu table of that
    // resource id (commands go to `owner`, the window that shows it), kept with the
    // label and freed with it. Returns its first popup.
    QMenu* LoadLabelMenu(unsigned resourceId, QObject* owner);

    DovraField m_labelItem;
    DovraData m_labelFont;
    int m_margins[4] = {0, 0, 0, 0};
    QString m_name;
    QUuid m_guid;
    int m_priority = 0;
    GraphMarkup* m_ownerMarkup = nullptr;
    GraphDSeries* m_ownerSeries = nullptr;
    QString m_legendText;

private:
    static std::array<double, kMaxLegendValues> noLegendValues()
    {
        std::array<double, kMaxLegendValues> none;
        none.fill(kCalcNone);
        return none;
    }

    std::array<double, kMaxLegendValues> m_legendValues = noLegendValues();
    QString m_legendLine;
    struct PlacedPiece
    {
        QString text;
        COLORREF colour;
        qreal x;
    };
    QFont m_legendFont;
    int m_lastPieceHeight = 0;
    qreal m_legendEnd = 0;   // exact end of the pieces placed so far
    QPainter* m_legendPainter = nullptr;
    std::vector<PlacedPiece> m_legendPieces;
    std::vector<QBrush> m_legendBacking;
};
