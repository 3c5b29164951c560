#pragma once
// GraphAxisLog10: the price pane's value axis. It switches between the linear
// scale and a decimal logarithmic one; each mode keeps its own annotation and
// labelling masks ("AxisLog10[<tag>]" holds the logarithmic ones). In logarithmic
// mode it marks the decades (level 1), the multiples within a decade (secondary)
// and tenths between those (tertiary), within the limits shown.
//
// The logarithm needs positive limits: a lower limit at or below 0 (manual
// scaling from 0, say) is raised to the smallest positive value the data offers;
// with none, the scale falls back to linear until the data allow a logarithm.
#include "ObjectModel/GraphAxisLinear.h"

class GraphAxisLog10 : public GraphAxisLinear
{
public:
    explicit GraphAxisLog10(const QString& tag);

    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;
    void CopyGridProps(DovraField& field, int flag) override;
    void PasteGridProps(DovraField& field, int flag) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    unsigned RecalcLayout(unsigned flags) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    // The logarithmic axis' own settings (mode, tertiary pen and tic size) under
    // "AxisLog10[tag]" (GraphSettings.h).
    static const SGraphSettings& LogSettings();
    double Transform(double value) override;
    SAxisMappingKey MappingKey() const override;
    double Detransform(double value) override;
    double Dev2ValueY(int py) override;
    double Device2worldY(int py) override;
    void DoDraw(QPainter& g) override;
    bool AppendPaintKey(QByteArray& key) override;
    void RecalcScale() override;
    // Decades and their multiples in significant digits; the linear fallback as linear.
    QString LabelText(double value) const override;
    void OnDAxisContextRange(unsigned command) override;
    void OnUpdateDAxisContextRange(VantroCmdUI& ui) override;

    // 0 linear, 1 logarithmic; rebinds the masks of the mode. Returns the mode.
    int Log10Subclass(int mode);
    int GetLog10Subclass() const { return m_logSubclass.c_int(); }
    // True while the scale in force is logarithmic (mode 1 with positive limits).
    bool IsLogScale() const { return m_logActive; }
    LOGPEN GetPenAnno3() const;
    int GetTicAnno3() const { return m_ticAnno3.c_int(); }
    const DovraField& r_Log10Props() const { return m_log10Props; }

protected:
    // The smallest positive value the data offer, or 0.
    double smallestPositive();

    DovraData m_logSubclass;
    DovraField m_log10Props;
    DovraData m_penAnno3;
    DovraData m_ticAnno3;
    bool m_logActive = false;
    // The other mode's masks while the axis is not bound to a tree.
    unsigned m_otherAnno;
    unsigned m_otherLabel;
};
