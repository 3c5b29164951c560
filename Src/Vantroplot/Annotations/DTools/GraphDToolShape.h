#pragma once
// GraphDToolShape: the body of the shape tools (circle, ellipse, block). A shape marks a
// place with a figure of fixed pixel size: its centre is a world value of its axes, its
// size is in device pixels, so it keeps its size on the screen at any zoom. It may be
// filled, and carries a reference address and two texts that are saved and edited but
// not drawn. The kinds only answer IsCircle / IsEllipse / IsBlock.
//
// Saved items of the node: "Shapeview" (56-byte block of seven doubles: [0] centre X,
// [1] centre Y, the rest unused), "ShapeHeight" 30, "ShapeWidth" 20, "ShapeRadius" 15
// (ints, kept within 10..400 however they are set), "FontShape" (LOGFONTcrx),
// "BrushShape" (LOGBRUSHcrx, fill off), "ShapeText1" "Bar Message1", "ShapeText2"
// "Bar Message2", "ShapeBMask" 256 (unsigned), "URL" (empty). Older nodes marked
// "$TrendCircle", "$TrendEllipse" or "$TrendBlock" take the current mark.
//
// The box drawn last is the object rectangle (the address click tests it); the address
// opens only through OpenLink, never from a hit test.
// Ownership and threads as GraphDTool. "No value": an unplaced shape draws and hits nothing.
#include "Annotations/DTools/DToolShapeGeometry.h"
#include "Annotations/DTools/GraphDTool.h"

#include <array>

class GraphDToolShape : public GraphDTool
{
public:
    virtual bool IsCircle() const { return false; }
    virtual bool IsEllipse() const { return false; }
    virtual bool IsBlock() const { return false; }

    void UpdateGridProp(const QString& name, const DovraData& value) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    // With the flag set the sizes are pasted too; the centre never is.
    void PasteGridProps(DovraField& node, int flag) override;

    int EditHitTest(unsigned flags, const QPoint& point) override;
    // Mode 1 (the address click): inside the object rectangle. Other modes: on or inside
    // the box. Only tests.
    int ContextHitTest(unsigned flags, const QPoint& point, int mode) override;
    int OpenLink() override;
    // Caption and rows by figure, every row carrying "$DToolShape".
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty* parent) override;
    void DoMouseMove(QPainter& g, const QPoint& point) override;
    void DoDraw_Tool(QPainter& g) override;

    // The world extent of the figure through the current axes (0 without both axes).
    double ValueXmin();
    double ValueXmax();
    double ValueYmin();
    double ValueYmax();
    // The device box of the figure (empty without both axes).
    DToolGeometry::SShapeBox DeviceBox();
    // The centre: a shape is placed where the button goes up.
    std::vector<QPoint> PlacedEnds() override;

    std::array<double, 7> View() const;
    // Places the centre (world values).
    void SetCentre(double x, double y);
    DToolGeometry::SShapeSize Size() const;
    int DragMode() const { return m_dragMode; }
    QString Url() const { return m_url.c_wstr(); }
    QString Text1() const { return m_text1.c_wstr(); }
    QString Text2() const { return m_text2.c_wstr(); }
    unsigned BMask() const { return m_bmask.c_uint(); }
    LOGFONTcrx Font() const;
    LOGBRUSHcrx Brush() const;

protected:
    int HitInputs(double* out) override;
    DToolGeometry::SHitBox HitBounds() override;
    bool RecordedHit(const QPoint& point) const override;
    GraphDToolShape(const QString& setName, const QString& tag, DToolItem_e kind);
    DToolGeometry::ShapeFigure Figure() const;
    void DeclareKind() override;
    bool GeometryIsZero() const override;
    void MoveTo(const QPointF& world) override;
    bool AcceptsPaste(const QString& value) const override;
    void PasteKind(const DovraField& node) override;

private:
    void SetSize(const DToolGeometry::SShapeSize& size);

    int m_dragMode = DToolGeometry::ShapeDrag_Move;
    int m_pasteSizes = 0;
    QPoint m_mouse;
    DovraData m_view;
    DovraData m_height, m_width, m_radius;
    DovraData m_font;
    DovraData m_brush;
    DovraData m_text1, m_text2;
    DovraData m_bmask;
    DovraData m_url;
};

// Registers a shape kind for re-creation under its mark and under its older mark
// ("$Trend" and the kind text); an older node takes the current mark when declared.
template <class Shape>
bool DToolShape_Register(DToolItem_e code)
{
    const SDToolKind* kind = DToolKind_Find(code);
    GraphDToolItem* (*make)(const QString&, const QString&) = [](const QString& set, const QString& tag) -> GraphDToolItem* {
        return new Shape(set, tag);
    };
    GraphDToolKinds_Register({code, QString::fromLatin1(kind->attribute), make});
    GraphDToolKinds_Register({code, QStringLiteral("$Trend") + QString::fromLatin1(kind->kindText), make});
    return true;
}
