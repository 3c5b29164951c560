#pragma once
// GraphAxisLinear: the value scale on the left of every pane. It picks a round
// step from the range to show and the pixels available (primary marks 30 to 60
// pixels apart), rounds the limits outward to whole steps and draws primary values
// with labels, grid lines or tics, and secondary subdivisions between them.
//
// Settings: the per-axis "GraphAxis" node lives in "AxisLinear[<tag>]" under the
// owner's node; fonts, annotation pens and tic sizes are shared by every linear
// axis of a chart under the root's "Globals" / "GraphAxisPS1".
#include "ObjectModel/GraphAxis.h"
#include <vector>

struct SGraphSettingRow;

#include <cfloat>

class GraphAxisLinear : public GraphAxis
{
    QELP_DECLARE_SNKMAP()

public:
    explicit GraphAxisLinear(const QString& tag);

    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;
    void CopyGridProps(DovraField& field, int flag) override;
    void PasteGridProps(DovraField& field, int flag) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    unsigned RecalcLayout(unsigned flags) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    // Fonts, annotation pens and tic sizes bound in the chart's shared "GraphAxisPS1"
    // node (GraphSettings.h).
    static const SGraphSettings& SharedSettings();
    // World values straight to device pixels.
    int Axis2devX(double x, int offset) override { return World2devX(x, offset); }
    int Axis2devY(double y, int offset) override { return World2devY(y, offset); }
    void SetSize(int side, int originX, int originY, int length, int availableDepth) override;
    // View limits become min and max, then the scale is recomputed.
    void SetScale(int flags, double min, double max) override;
    void DoDraw(QPainter& g) override;
    bool AppendPaintKey(QByteArray& key) override;
    void RecalcScale() override;
    // Every label with the decimals of the step (GraphAxis_FixedText).
    QString LabelText(double value) const override;

    double GetLimitMin() const { return m_viewLimitMin; }
    double GetLimitMax() const { return m_viewLimitMax; }
    void Annotations() {}
    double GetMinorStep() const { return m_minorStep; }
    const DovraField& r_LinearProps() const { return m_linearProps; }

protected:
    void RecalcScaleLinear();
    void DoDrawLinear(QPainter& g);
    // The property page's rows, shared with the log10 axis (`log` adds the tertiary
    // rows); PageSettings() pairs them with the axis' settings.
    static std::vector<SGraphSettingRow> PageRows(bool log);
    static const SGraphSettings& PageSettings();
    // The rows of `page` (after binding the title); null without a pane or settings.
    CMFCPropertyGridProperty* latchPage(const SGraphSettings& page, CQelpropertiesWnd* pane,
                                        CMFCPropertyGridProperty* parent);
    // Tells the pane when the margin this axis needs has changed.
    void noteMarginChange(int before);

    DovraField m_linearProps;
    double m_minorStep = 0.0;
    int m_subdivisions = 0;
    // The limits the label margin was last measured for.
    double m_labelledMin = -DBL_MAX;
    double m_labelledMax = -DBL_MAX;
};
