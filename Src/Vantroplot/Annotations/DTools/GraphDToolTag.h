#pragma once
// GraphDToolTag: a short text of the user's in a callout box whose pointer runs to a
// point of the chart. A tag may carry a web address: its text is then underlined and a
// double click on the box opens the page (OpenLink), never a right click or a hit test.
// Scripts create tags through the set (GetUniqueItemTag("Tag"), AttachItem) and then set
// "TagText" (wide text) and "TagView" (64-byte record of eight doubles) with
// UpdateGridProp.
//
// "TagView": [0] box X from, [1] box X to, [2] box Y (top), [3] pointer X, [4] pointer Y,
// [5..7] unused; world values of the tag's axes. The box rectangle of the last drawing is
// the object rectangle the hit tests use (empty before the first drawing).
// Ownership and threads as GraphDTool.
#include "Annotations/DTools/GraphDTool.h"

#include <array>

class GraphDToolTag : public GraphDTool
{
public:
    GraphDToolTag(const QString& setName, const QString& tag);

    // Keys of the tag's own node (the view, the height, font, text, fill, address).
    void UpdateGridProp(const QString& name, const DovraData& value) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    // Fills a new tag from a copied tag: height, font and fill; "(Pasted)" appended to
    // the text. Throws for a node that is not a tag's or holds broken records.
    int Clipboard2Paste(DovraField& node);

    int EditHitTest(unsigned flags, const QPoint& point) override;
    int ContextHitTest(unsigned flags, const QPoint& point, int mode) override;
    // Opens the address through the program's page request (checked there); 0 without one.
    int OpenLink() override;
    // Caption, cosmetics and content rows; all but the pens carry "$DToolTag".
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty* parent) override;
    void DoDraw_Tool(QPainter& g) override;

    std::array<double, 8> View() const;
    void SetView(const std::array<double, 8>& view);
    QString Text() const { return m_text.c_wstr(); }
    QString Url() const { return m_url.c_wstr(); }
    int Height() const { return m_height.c_int(); }
    int DragMode() const { return m_dragMode; }
    LOGFONTcrx Font() const;
    LOGBRUSHcrx Brush() const;

    // The tip, then the middle of the label's top edge.
    std::vector<QPoint> PlacedEnds() override;

protected:
    int HitInputs(double* out) override;
    DToolGeometry::SHitBox HitBounds() override;
    bool RecordedHit(const QPoint& point) const override;
    void DeclareKind() override;
    bool GeometryIsZero() const override;
    void MoveTo(const QPointF& world) override;
    // A new tag: its tip at the press, its label following the mouse.
    bool StartAt(const QPointF& world) override;
    void PasteKind(const DovraField& node) override;

private:
    int m_dragMode = 1;
    DovraData m_view;
    DovraData m_height;
    DovraData m_font;
    DovraData m_text;
    DovraData m_brush;
    DovraData m_url;
};
