#pragma once
// GraphDToolBar: the body of the bar tools (support-resistance bar, period bar). A bar
// marks a span of time at one level: its two ends and its level are world values of its
// axes, the user's texts are drawn on it, and it may be filled. The body places, moves
// and stretches bars with the mouse, hit-tests them, keeps and checks their items and
// pastes them; the kinds draw themselves and fill their property rows.
//
// Saved items of the node (names per kind, e.g. "PBarview" / "SRBarview"): the view, a
// 64-byte block of eight doubles ([0] first end X, [1] second end X, [2] level Y, the
// rest unused); the height in device pixels (int, kept within 10..400 however it is
// set, default 12); the text font (LOGFONTcrx: Arial 12, weight 400, black); one or two
// texts; the title offset (unsigned, 128 left, 256 centre, 512 right; default 256); the
// fill (LOGBRUSHcrx, off); and, for kinds with one, the reference address.
//
// The box drawn last (band and texts) is the object rectangle: the address click tests
// it, and the address opens only through OpenLink (the double click), never from a hit
// test. Ownership and threads as GraphDTool. "No value": an unplaced bar, or one whose
// ends coincide, draws and hits nothing.
#include "Annotations/DTools/DToolBarGeometry.h"
#include "Annotations/DTools/GraphDTool.h"
#include "CQelpropertiesWnd.h"

#include <array>

// Item names and texts of one bar kind.
struct SDToolBarKeys
{
    const char* view;
    const char* height;
    const char* font;
    const char* text[2];         // the second is null for a kind of one text
    const char* textDefault[2];
    const char* bmask;
    const char* brush;
    const char* url;             // null for a kind without an address
    bool drawPen;                // the kind draws with "PenDraw" (its row is edited)
    const char* className;       // module texts of the kind's error events
    const char* pasteMessage;    // a refused paste as a new bar
};

class GraphDToolBar : public GraphDTool
{
public:
    void UpdateGridProp(const QString& name, const DovraData& value) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    // With the flag set the height is pasted too; geometry and texts never are.
    void PasteGridProps(DovraField& node, int flag) override;
    // Fills a bar just created and attached from a copied bar: height, font, title offset
    // and fill; "(Pasted)" appended to the bar's own texts. Throws for a node without the
    // kind's attribute or with broken items; the bar then keeps its values.
    int Clipboard2Paste(DovraField& node);

    int EditHitTest(unsigned flags, const QPoint& point) override;
    // On an end's edge or inside the band; the address click (mode 1) of a kind with an
    // address: inside the object rectangle. Only tests.
    int ContextHitTest(unsigned flags, const QPoint& point, int mode) override;
    int OpenLink() override;
    void DoMouseMove(QPainter& g, const QPoint& point) override;

    // The ends and the level (the ends unordered).
    double ValueXmin() const { return View()[0]; }
    double ValueXmax() const { return View()[1]; }
    double ValueYmin() const { return View()[2]; }
    double ValueYmax() const { return View()[2]; }
    std::array<double, 8> View() const;
    // Places the ends and the level (world values).
    void SetView(double x1, double x2, double y);
    int Height() const { return m_height.c_int(); }
    QString Text(int i) const { return m_text[i].c_wstr(); }
    unsigned BMask() const { return m_bmask.c_uint(); }
    QString Url() const { return m_url.c_wstr(); }
    int DragMode() const { return m_dragMode; }
    LOGFONTcrx Font() const;
    LOGBRUSHcrx Brush() const;
    const SDToolBarKeys& Keys() const { return m_keys; }

    std::vector<QPoint> PlacedEnds() override;

protected:
    int HitInputs(double* out) override;
    DToolGeometry::SHitBox HitBounds() override;
    bool RecordedHit(const QPoint& point) const override;
    GraphDToolBar(const QString& setName, const QString& tag, DToolItem_e kind, const SDToolBarKeys& keys);
    void DeclareKind() override;
    bool GeometryIsZero() const override;
    void MoveTo(const QPointF& world) override;
    // A new bar: from the press, at its value, to the X of the mouse.
    bool StartAt(const QPointF& world) override;
    void PasteKind(const DovraField& node) override;

    // The device band at height h (the ends and the level through the axes); false without
    // both axes, while unplaced or while the ends coincide.
    bool DeviceBand(int h, DToolGeometry::SBarBand& band);
    // The edit outline (while editing) and the fill (when switched on) of the band.
    void DrawBandFrame(QPainter& g, const DToolGeometry::SBarBand& band);
    // A text of the bar in its font and colour, its left x by the title offset, its top
    // at `top`; the box drawn (empty for an empty text).
    QRect DrawBarText(QPainter& g, const QString& text, const DToolGeometry::SBarBand& band, int top);
    // The text's extent in the painter's font as a device context measures it: the
    // widest line, the first line's height plus the line spacing of each other line.
    static QRect BarTextRect(QPainter& g, const QString& text);
    // The handles at the second end, the first end and the middle, while focused.
    void DrawBarHandles(QPainter& g, const DToolGeometry::SBarBand& band);
    // The box drawn is the object rectangle.
    void RecordBox(const QRect& box);
    // Rows shared by the kinds' property lists, each carrying the kind's attribute.
    QelpropsAttrList RowAttrs() const { return QelpropsAttrList(m_own.r_Attr()); }
    DovraField OwnItem(const char* key) const { return m_own.SelectItem(QString::fromLatin1(key)); }
    void AddTitleOffsetRow(CQelpropertiesWnd* window, CMFCPropertyGridProperty* group, const QString& title,
                           const QString& description);

private:
    QString Module(const char* operation) const;
    bool IsOwnKey(const QString& name) const;
    // Checks the items of a pasted node that the paste takes (all before any is taken).
    void CheckPasted(const DovraField& node, std::initializer_list<const char*> keys, const QString& module) const;

    const SDToolBarKeys& m_keys;
    int m_dragMode = DToolGeometry::BarDrag_Move;
    int m_pasteHeight = 0;
    QPoint m_mouse;
    DovraData m_view;
    DovraData m_height;
    DovraData m_font;
    DovraData m_text[2];
    DovraData m_bmask;
    DovraData m_brush;
    DovraData m_url;
};
