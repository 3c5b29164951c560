#pragma once
// GraphAxisPFigure: the axis pair of the point-and-figure chart: a price axis in
// boxes and a time axis that counts columns (one per reversal), not dates. Both
// are linear scales fixed to whole units (limits rounded outward to integers, one
// mark per unit). The axis draws only its marks, title and base line; the box and
// column labels are the point-and-figure series' (through DoLabel).
#include "ObjectModel/GraphAxisLinear.h"

enum PFigureType_e : int { PFigureType_Price = 1, PFigureType_Time = 2 };

class GraphAxisPFigure : public GraphAxisLinear
{
public:
    GraphAxisPFigure(int kind, const QString& tag);

    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;
    void CopyGridProps(DovraField& field, int flag) override;
    void PasteGridProps(DovraField& field, int flag) override;
    unsigned RecalcLayout(unsigned flags) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    QString Encode(double value) override;
    void SetSize(int side, int originX, int originY, int length, int availableDepth) override;
    void DoDraw(QPainter& g) override;
    // Never kept: the point-and-figure series labels through the axis as it paints.
    bool AppendPaintKey(QByteArray&) override { return false; }
    void RecalcScale() override;
    virtual CMFCPropertyGridProperty* LatchWithQelpropsWnd_Price(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent);
    virtual CMFCPropertyGridProperty* LatchWithQelpropsWnd_Time(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent);

    void DoScaling_Price();
    void DoScaling_Time();
    void DoDraw_Time(QPainter& g);
    void DoDraw_Price(QPainter& g) { DoDraw_Time(g); }
    int GetPFigureType() const { return m_kind; }
    const DovraField& r_PFigureProps() const { return m_pfProps; }

protected:
    void doScaling(int digits);
    // Shared rows of both property lists after the title group.
    void latchCommonRows(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent, bool time);

    int m_kind;
    DovraField m_pfProps;
};
