#pragma once
// GraphDTool: the base of the drawing tools a user lays over a chart pane. A tool is
// bound by tag to one X axis, one Y axis and one series of its pane, keeps its geometry
// as world values (dates, prices) in its node of the chart's data tree, and is shown
// only in the period units of its display mask, in the series' draw style and calc
// type and on axes of the types it was placed on.
//
// Saved form: the kind's node (named by the tag, marked by the kind attribute) holds the
// kind's geometry, a "Placed" flag and the common child "TrendItem" ("Tag", "AxisTagX"
// and "AxisTagY" with "Type", "DSeriesTag" with "Mask", "Unit", "Draw", "Calc",
// "PenDraw", "PenEdit"). A node saved without "Placed" counts as placed when its
// geometry is not all 0: a value of 0 or below is a valid place on panes of negative
// values, so geometry never doubles as the "not placed" mark.
//
// Ownership: reference counted; the tool holds one reference on its pane, its axes and
// its series (resolved lazily by tag). The set holds one per listed tool, the chart
// window one for the tool in hand. User-interface thread only.
// "No value": without both axes a tool draws nothing and every hit test answers 0.
#include "Annotations/DTools/DToolGeometry.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDItemBinding.h"
#include "ObjectModel/GraphFormDTools.h"
#include "DovrauiRecords.h"

#include <QImage>
#include <array>
#include <vector>
#include <cmath>
#include <cstring>
#include <QUuid>

class GraphDSeries;
class VantroCmdUI;

// Drawing-tool kinds (the codes the chart window and the view's tool buttons use).
enum DToolItem_e : unsigned {
    DToolItem_None = 0,
    DToolItem_Line = 1,
    DToolItem_Wedge = 2,
    DToolItem_FibiVert = 4,
    DToolItem_FibiHorz = 8,
    DToolItem_FibiFans = 16,
    DToolItem_SRBar = 32,
    DToolItem_PBar = 64,
    DToolItem_Circle = 128,
    DToolItem_Ellipse = 256,
    DToolItem_Block = 512,
    DToolItem_Tag = 1024,
    DToolItem_Flag = 4096,
    DToolItem_Channel = 0x4000,
};

// One row of the kind table: everything creation, re-creation, menus and paste need.
struct SDToolKind
{
    DToolItem_e code;
    const char* prefix;      // tag prefix
    const char* kindText;    // GetDToolType; the text a pasted node must carry
    const char* attribute;   // kind attribute of the saved node
    const char* copyText;    // text of Copy2Clipboard()
    int popup;               // popup position in the drawing-tool menu
};
// The row of a code, or null.
const SDToolKind* DToolKind_Find(DToolItem_e code);

// Whether a stored value is a byte block of exactly N finite doubles.
template <int N>
bool DToolDoublesFit(const DovraData& v)
{
    if (v.c_type() != DovraType_Blob || v.c_size() != N * int(sizeof(double)))
        return false;
    double d[N];
    std::memcpy(d, v.c_vBlob(), sizeof d);
    for (double x : d)
        if (!std::isfinite(x))
            return false;
    return true;
}

// The N doubles of a geometry block; all 0 when the block has another size.
template <int N>
std::array<double, N> DToolDoubles(const DovraData& v)
{
    std::array<double, N> d{};
    if (v.c_size() == N * int(sizeof(double)))
        std::memcpy(d.data(), v.c_vBlob(), sizeof d);
    return d;
}

// The geometry block of N doubles.
template <int N>
DovraData DToolDoublesData(const std::array<double, N>& d)
{
    return DovraData(d.data(), int(sizeof d), DovraType_Blob);
}

// Whether every value is 0 (geometry saved before the placed flag, never laid out).
template <std::size_t N>
bool DToolAllZero(const std::array<double, N>& d)
{
    for (double x : d)
        if (x != 0)
            return false;
    return true;
}

// Copies a geometry block to `out`; answers its count (the hit inputs of a kind whose
// box depends on the block alone).
template <std::size_t N>
int DToolCopyDoubles(const std::array<double, N>& d, double* out)
{
    std::memcpy(out, d.data(), sizeof d);
    return int(N);
}

// Whether a stored value is a byte block that decodes as the record (exact size).
template <class Record>
bool DToolRecordFits(const DovraData& v)
{
    Record r;
    return v.c_type() == DovraType_Blob && DovrauiRecord_FromData(v, r);
}

// Type checks of stored values (the type codes of int, unsigned and wide text).
inline bool DToolIsInt(const DovraData& v)
{
    return v.c_type() == DovraType_Int;
}
inline bool DToolIsUInt(const DovraData& v)
{
    return v.c_type() == DovraType_UInt;
}
inline bool DToolIsText(const DovraData& v)
{
    return v.c_type() == DovraType_WStr;
}

// Pixel sizes of the tools (heights, widths, radii) stay within 10..400.
int DToolClampSize(int size);

// The font record a stored value holds, else `fallback`'s (a stored value is checked
// when bound, so the fallback shows only for a value set around the checks).
LOGFONTcrx DToolFontOf(const DovraData& value, const DovraData& fallback);
// The painter font of a font record, made once per distinct record: the tools of a
// chart share a handful of fonts, and a font made anew is looked up in the font
// database again at every paint. The reference stays valid while fewer than 16 other
// records are asked for.
const QFont& DToolQFont(const LOGFONTW& font);
// The brush record a stored value holds; all 0 (fill off) when it holds none.
LOGBRUSHcrx DToolBrushOf(const DovraData& value);

// The text font of a new tool: Arial, height 12, weight 400, true-type only, variable
// pitch, black.
DovraData DToolDefaultFontData();

class GraphDTool : public GraphDToolItem
{
public:
    GraphDTool(const QString& setName, const QString& tag, DToolItem_e kind);
    ~GraphDTool() override;
    GraphDTool(const GraphDTool&) = delete;
    GraphDTool& operator=(const GraphDTool&) = delete;

    // --- Binding -------------------------------------------------------------------
    // Declares the kind's node under the set's node, then the kind's items (DeclareKind),
    // then "TrendItem"; takes the escape copy.
    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;
    DovraField& r_Props() override { return m_own; }
    void Attach2Form(GraphForm* form) override;
    void SetMapAxisX(const QString& tag);
    void SetMapAxisY(const QString& tag);
    GraphAxis* GetMapAxisX() override;
    GraphAxis* GetMapAxisY() override;
    void SetDSeries(const QString& tag) override;
    GraphDSeries* GetDSeries();
    QString GetDSeriesTag() const override { return m_bind.SeriesTag(); }
    bool IsMapped() { return m_bind.IsMapped(); }
    bool IsAttached() const { return bool(m_common); }
    int IsVisibleDragDrop() const { return IsAttached() ? 0 : IsFocusEoD(); }

    // --- States and drawing ----------------------------------------------------------
    int FocusEoD(int on) override;
    int DoItemEdit(int on) override { return m_edit = on; }
    int IsItemEdit() const override { return m_edit; }
    unsigned GetItemKind() const override { return unsigned(m_kind->code); }
    QString GetSetTag() const override { return m_setName; }
    int SetItemPUnits(int units) override { return m_periodUnit = units; }
    QUuid GetItemGUID() const override { return m_guid; }
    // Combines the node with its escape copy (an edit survives), then ends the edit.
    virtual int DoItemEscape();
    // The visibility rule, then DoDraw_Tool when attached.
    void DoDraw(QPainter& g) override;
    virtual void DoDraw_Tool(QPainter& g) = 0;
    // The visibility rule's outcome, the states DoDraw reads, the axes' mappings and the
    // plot, and every stored value of the tool's node (geometry, pens, fonts, brushes,
    // texts). False for a tool without a node.
    bool AppendPaintKey(QByteArray& key, QRect& reach, const SPaintKeyScope& scope) override;
    // Saves the whole image the painter draws on (a QImage device).
    void DoDraw_Save(QPainter& g, const RECT* rect) override;
    void DoDraw_Undo(QPainter& g);
    // False when neither hit test can answer 1 at the point. The device box it checks
    // (grab and reach tolerances included) is kept while the axes' mapping and the
    // stored values it was made from stay the same; a zoom, scroll, edit or drag
    // makes it anew on the next check.
    bool MayHit(const QPoint& point) override;
    // Lays out the geometry from the mouse (edit flag or placing), restores the
    // background and draws the tool when focused.
    virtual void DoMouseMove(QPainter& g, const QPoint& point);
    // A kind that starts at the press (StartAt) takes the press point as its first end.
    bool PlaceStart(const QPoint& point) override;
    // The kind's popup of the drawing-tool menu (loaded once per tool).
    QMenu* DoContextMenu(QWidget* window, QPoint& point) override;
    // An edit handle: circle of radius r (5 when r <= 0).
    static void DoDraw_GHandle(QPainter& g, int x, int y, int r);
    // The plot rectangle of the tool's axes (empty without both).
    QRect PlotRect();

    // --- Properties and clipboard ------------------------------------------------------
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    // Sets one item of "TrendItem" by name; throws an error event for an unknown name or
    // a value of another type.
    virtual void UpdateGridProp(const QString& name, const DovraData& value);
    void PasteGridProps(DovraField& node, int flag) override;
    virtual int Copy2Clipboard();
    void OnObjectCopy();
    void OnObjectPaste();
    void OnUpdateObjectPaste(VantroCmdUI& ui);
    // Display-mask commands (yearly .. daily).
    virtual void OnDToolContextRange(unsigned command);
    virtual void OnUpdateDToolContextRange(VantroCmdUI& ui);

    // --- Accessors ----------------------------------------------------------------------
    const SDToolKind& Kind() const { return *m_kind; }
    QString GetDToolType() const { return QString::fromLatin1(m_kind->kindText); }
    const QString& GetDToolsTag() const { return m_setName; }
    int PeriodUnits() const { return m_periodUnit; }
    int IsEditEoD() const { return m_edit; }
    int IsVisibleTool() const { return m_visible; }
    bool IsPlaced() const { return m_placed.c_int() != 0; }
    unsigned DisplayMask() const { return m_bind.Mask(); }
    unsigned RememberedUnit() const { return m_bind.Unit(); }
    const QUuid& GetGUID() const { return m_guid; }
    LOGPEN DrawPen() const;
    LOGPEN EditPen() const;
    // The pen of the moment: edit pen while editing, else the draw pen.
    QPen LinePen() const;
    const QImage& SavedBackground() const { return m_save; }
    // World value of a device point.
    QPointF Device2world(const QPoint& p);
    // Device point of a world value.
    QPoint World2device(double x, double y);
    // Where a placing press and release put the tool: its first and second end on
    // the device as drawn now; empty for a kind without two placed ends or unmapped.
    virtual std::vector<QPoint> PlacedEnds() { return {}; }

protected:
    // The kind declares and binds its own items under m_own (before "TrendItem").
    virtual void DeclareKind() = 0;
    // Whether the geometry is all 0 (a node saved before the "Placed" flag existed).
    virtual bool GeometryIsZero() const = 0;
    // Lays out the geometry from a mouse point (world values).
    virtual void MoveTo(const QPointF& world) = 0;
    // Places a new tool's first end at a press (world values), so that the next moves
    // drag its other end; false for a kind that lays itself out on the moves instead.
    virtual bool StartAt(const QPointF&) { return false; }
    // Most stored values a kind's hit box depends on.
    static constexpr int kHitInputs = 12;
    // Writes the stored values HitBounds reads (at most kHitInputs); answers the count.
    virtual int HitInputs(double* out) = 0;
    // The device box outside which neither hit test answers 1, from the current values
    // (both axes present). Empty: nothing hits.
    virtual DToolGeometry::SHitBox HitBounds() = 0;
    // A box the last paint recorded that a hit test also takes (checked every time).
    virtual bool RecordedHit(const QPoint&) const { return false; }
    // Paste of the kind's own items (after the kind check); base: none.
    virtual void PasteKind(const DovraField&) {}
    // Sets the caption and adds the heading group "Cosmetics" with its description.
    static CMFCPropertyGridProperty* LatchCosmetics(CQelpropertiesWnd* window, const QString& caption,
                                                    const QString& description);
    // A holder whose attribute list names the one mark that the kind's property rows carry
    // (the pane copies the list when a row is added).
    static DovraField RowMark(const QString& attribute);
    // An item of the common node ("PenDraw", "PenEdit") for its row.
    DovraField CommonItem(const char* key) const { return m_common.SelectItem(QString::fromLatin1(key)); }
    // Whether a pasted node of that value is accepted by the kind.
    virtual bool AcceptsPaste(const QString& value) const;
    // Sets the child `name` of `node` to `value`: throws under `module` for a missing
    // name, another type code, or a record that `fits` refuses.
    static void SetNodeItem(const DovraField& node, const QString& module, const QString& name, const DovraData& value,
                            bool (*fits)(const QString& name, const DovraData& value));
    // Throws the error event of a refused value under `module`: the tool keeps its value.
    [[noreturn]] static void Refuse(const QString& module, const QString& message);
    // A stored item of `node` that `fits` refuses is deleted (the default is then
    // declared in its place) and reported as the last error event; the node stays.
    void DropUnfit(const DovraField& node, const QString& key, bool (*fits)(const DovraData&));
    // Sets an edited item of the property pane through UpdateGridProp; a refused value
    // is reported as an error event under `module` and the tool keeps its value. Answers 1.
    int UpdateEditedItem(const QString& module, const DovraField& edited);
    // Binds a geometry value of the kind's node; a stored value that is not a finite
    // double is replaced by the member's default and reported.
    void BindGeometry(const QString& key, DovraData& member);
    // The middle of the view in world values; false without both axes.
    bool ViewMiddle(double& x, double& y);
    // Marks the tool placed (the first layout of a new tool).
    void SetPlaced() { m_placed = 1; }
    bool Visible();

    const SDToolKind* m_kind;
    QUuid m_guid;
    DovraField m_own;
    DovraField m_escape;
    DovraField m_common;
    QString m_setName;
    int m_periodUnit = 0;
    int m_edit = 0;
    int m_visible = 0;
    DovraData m_placed;
    DovraData m_tagData;
    DovraData m_penDraw, m_penEdit;
    GraphDItemBinding m_bind;
    QImage m_save;

private:
    struct SHitCache
    {
        bool valid = false;
        int count = 0;
        double inputs[kHitInputs] = {};
        SAxisMappingKey x, y;
        DToolGeometry::SHitBox box;
    };
    SHitCache m_hit;
    // The node's stamp as read under a set's stamp (scope null: none); see AppendPaintKey.
    struct SStampSeen
    {
        const void* scope = nullptr;
        quint32 scopeStamp = 0;
        const void* node = nullptr;
        quint32 stamp = 0;
    };
    SStampSeen m_stampSeen;
};
