#pragma once
// GraphDToolFibi: what the three Fibonacci tools (retracement, time zones, fans) share:
// a geometry block of N doubles under its own key, the "PenFibs" pen of the Fibonacci
// lines and the "FontFibs" labelling font (saved, pasted and edited alike; only the
// retracement draws text). The geometry is never pasted.
// Ownership and threads as GraphDTool.
#include "Annotations/DTools/GraphDTool.h"

class GraphDToolFibi : public GraphDTool
{
public:
    // The property pane's texts of a kind.
    struct SRowTexts
    {
        const char* caption;
        const char* drawPen;     // description of "PenDraw"
        const char* editPen;     // description of "PenEdit"
        const char* fibsTitle;   // row title of "PenFibs"
        const char* fibsPen;     // its description
        const char* font;        // description of "FontFibs"
    };

    // Caption, "Cosmetics" with the draw, edit and Fibonacci pens and the labelling font.
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty* parent) override;
    // The geometry, "PenFibs" and "FontFibs" of the own node (checked records), else the
    // common keys.
    void UpdateGridProp(const QString& name, const DovraData& value) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;

    LOGPEN FibPen() const;
    LOGFONTcrx Font() const;

protected:
    // `viewKey` names a block of `doubles` doubles that `viewFits` checks (exact size,
    // finite values); `pen` is the default of "PenFibs".
    GraphDToolFibi(const QString& setName, const QString& tag, DToolItem_e kind, const QString& viewKey, int doubles,
                   bool (*viewFits)(const DovraData&), const LOGPEN& pen, const SRowTexts& rows);

    void DeclareKind() override;
    bool GeometryIsZero() const override;
    // Pen and font, checked first, all or nothing.
    void PasteKind(const DovraField& node) override;

    // The first layout's frame: the middle of the views and a fifth of their spans
    // (world values); false without both axes.
    bool LayoutFrame(double& midX, double& midY, double& dx, double& dy);
    // The Fibonacci lines' pen as a painter pen.
    QPen FibQPen() const;

    DovraData m_view;

private:
    QString m_viewKey;
    bool (*m_viewFits)(const DovraData&);
    LOGPEN m_penDefault;
    SRowTexts m_rows;
    DovraData m_penFibs;
    DovraData m_font;
};
