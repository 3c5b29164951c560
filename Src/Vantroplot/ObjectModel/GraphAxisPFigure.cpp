/*
 * Scales and draws an axis in whole units, with a fixed step of 1 in place of the linear axis'
 * computed one. The kind given at construction selects price or time, which differ in decimals and
 * property rows but share the scaling in doScaling and the drawing in DoDraw_Time. Scaling runs
 * only while GRM_Scale is pending and turns the view limits into whole limits and units per pixel,
 * which drawing then reads. Other kinds get no scale here, use the linear drawing and have no
 * property rows.
 */
#include "ObjectModel/GraphAxisPFigure.h"
#include "ObjectModel/GDIpHelpers.h"

#include "CQelpropertiesWnd.h"
#include "DovraPrintf.h"

#include <QPainter>
#include <algorithm>
#include <cfloat>
#include <cmath>

GraphAxisPFigure::GraphAxisPFigure(int kind, const QString& tag)
    : GraphAxisLinear(tag)
    , m_kind(kind)
{
    SetStyle(GAS_TitleVisible | GAS_Landscape | GAS_LabelsAlways, 0);
    m_type = 8;
    m_menuIndex = 5;
    m_kindName = QStringLiteral("PFigure");
}

DovraField GraphAxisPFigure::CreateGridProps(GraphObject* parent, DovraField& node)
{
    // The base class receives this node in place of the owner's, so its settings end up nested
    // under "PFigure[tag]". Later calls reuse the node from the first one.
    if (!m_pfProps)
        m_pfProps = node.DeclareItem(QStringLiteral("PFigure[%1]").arg(m_tag));
    return GraphAxisLinear::CreateGridProps(parent, m_pfProps);
}

void GraphAxisPFigure::CopyGridProps(DovraField& field, int flag)
{
    DovraField child = field.DeclareItem(QStringLiteral("GraphAxisPFigure"));
    GraphAxisLinear::CopyGridProps(child, flag);
}

void GraphAxisPFigure::PasteGridProps(DovraField& field, int flag)
{
    // Falls back to the field itself when it has no child of this name, so settings copied from
    // another kind of axis can still be read.
    DovraField child = field.SelectItem(QStringLiteral("GraphAxisPFigure"));
    GraphAxisLinear::PasteGridProps(child ? child : field, flag);
}

QString GraphAxisPFigure::Encode(double value)
{
    if (m_kind == PFigureType_Time)
        return CString_Printf("%.0f", value);
    // printf treats a negative precision as missing and would print six decimals, hence the lower
    // bound of 0. With two digits 12.5 becomes "12.50".
    return CString_Printf("%.*f", std::max(0, m_digits), value);
}

unsigned GraphAxisPFigure::RecalcLayout(unsigned flags)
{
    // Taken before RecalcScale clears GRM_Scale, so that the returned flags still report the scale
    // as having been pending.
    const unsigned pending = m_recalcMask;
    RecalcScale();
    return GraphAxisLinear::RecalcLayout(flags) | pending;
}

void GraphAxisPFigure::SetSize(int side, int originX, int originY, int length, int availableDepth)
{
    // The base goes first because scaling divides by the axis length. RecalcScale then acts only
    // if a new scale is pending.
    GraphAxisLinear::SetSize(side, originX, originY, length, availableDepth);
    RecalcScale();
}

void GraphAxisPFigure::RecalcScale()
{
    if (!(m_recalcMask & GRM_Scale))
        return;
    // Cleared first, so that the GRM_Labels request from doScaling is left standing for the layout
    // that follows.
    SetRecalcMask(0, GRM_Scale);
    if (m_kind == PFigureType_Price)
        DoScaling_Price();
    else if (m_kind == PFigureType_Time)
        DoScaling_Time();
    else
        RecalcScaleLinear();   // finds the bit cleared: no scale for other kinds
}

void GraphAxisPFigure::DoScaling_Price()
{
    doScaling(2);
}

void GraphAxisPFigure::DoScaling_Time()
{
    doScaling(0);
}

// `digits` sets the decimals that Encode prints for prices; time values are printed without
// decimals in any case.
void GraphAxisPFigure::doScaling(int digits)
{
    double lo = GetViewLimitMin();
    double hi = GetViewLimitMax();
    // -DBL_MAX marks a limit not set; the stored view limit then takes its place.
    if (lo == -DBL_MAX)
        lo = m_viewLimitMin;
    if (hi == -DBL_MAX)
        hi = m_viewLimitMax;
    // If the check below fails, the raw limits stay with zero units per pixel, which DoDraw_Time
    // takes as having no scale to mark.
    m_scaledLimitMin = lo;
    m_scaledLimitMax = hi;
    m_unitsPerPixel = 0.0;
    if (m_length == 0 || lo == -DBL_MAX || hi == -DBL_MAX || !std::isfinite(lo) || !std::isfinite(hi))
        return;
    m_scaleStep = m_minorStep = 1.0;
    m_subdivisions = 1;
    m_digits = digits;
    // Limits given in reverse are put in order and widened to whole units: 12.3 to 47.1 becomes 12
    // to 48, which over 360 pixels is 0.1 units per pixel. Equal limits of 5.3 still give 5 to 6,
    // but two limits of exactly 5 give an empty range and zero units per pixel.
    m_scaledLimitMin = std::floor(std::min(lo, hi));
    m_scaledLimitMax = std::ceil(std::max(lo, hi));
    m_unitsPerPixel = (m_scaledLimitMax - m_scaledLimitMin) / m_length;
    // Labels are measured again only when the rounded limits move, so a small shift within the
    // same whole units costs nothing.
    if (m_scaledLimitMin != m_labelledMin || m_scaledLimitMax != m_labelledMax) {
        m_labelledMin = m_scaledLimitMin;
        m_labelledMax = m_scaledLimitMax;
        SetRecalcMask(GRM_Labels, 0);
    }
}

void GraphAxisPFigure::DoDraw(QPainter& g)
{
    // Both kinds have the same step of 1 and the same marks, so price is drawn by the time routine
    // too.
    if (m_kind == PFigureType_Price || m_kind == PFigureType_Time)
        DoDraw_Time(g);
    else
        DoDrawLinear(g);
}

void GraphAxisPFigure::DoDraw_Time(QPainter& g)
{
    // Without a usable scale there is nothing to place, and just the base drawing is done.
    if (m_scaledLimitMin == -DBL_MAX || m_scaledLimitMax == -DBL_MAX || m_scaleStep <= 0.0 || m_unitsPerPixel == 0.0) {
        DoDrawBase(g);
        return;
    }
    const QPen pen = MakePen(GetPenAnno1());
    const unsigned anno = GetAnnotations();
    const int tic = GetTicAnno1();
    const int penWidth = GetPenAxis().lopnWidth.x;
    // The limits are whole and the step is 1, so this is the number of steps, and the marks are
    // one more: 12 to 48 has 36 steps and 37 marks.
    const long long count = std::llround((m_scaledLimitMax - m_scaledLimitMin) / m_scaleStep);
    // The cap bounds the painting time for a very wide range; marks past step 100000 are not
    // drawn. Each value is computed from the index, so no rounding error adds up.
    for (long long i = 0; i <= count && i <= 100000; ++i) {
        const double v = m_scaledLimitMin + double(i) * m_scaleStep;
        const int p = int(Scale2axis(Transform(v)));
        // Keeps marks at least 3 pixels from both ends. With a length of 200 and a pen width of 1,
        // position 198 leaves 1 pixel and is skipped.
        if (std::min(p, m_length - penWidth - p) >= 3)
            DoAnnotationLevel(g, v, anno, 1, pen, tic);
    }
    DoDrawBase(g);
}

CMFCPropertyGridProperty* GraphAxisPFigure::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    if (m_kind == PFigureType_Price)
        return LatchWithQelpropsWnd_Price(pane, parent);
    if (m_kind == PFigureType_Time)
        return LatchWithQelpropsWnd_Time(pane, parent);
    // Callers must expect null for a kind without a page, as well as for a missing pane or an
    // unbound axis.
    return nullptr;
}

CMFCPropertyGridProperty* GraphAxisPFigure::LatchWithQelpropsWnd_Price(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    if (!pane || !m_axisProps)
        return nullptr;
    // Called for its effect, not its result: the title has to be bound before its item is handed
    // to the pane below.
    GetTitle();
    CMFCPropertyGridProperty* first = pane->AddGroup_HEADING(parent, QStringLiteral("Axis Title Details (Price)"),
                                                             QStringLiteral("Axis title details and display management"));
    pane->AddItem(first, m_title.BoundItem(), QStringLiteral("Price"), QStringLiteral("Title that will be applied to the Axis"));
    // Each row owns its own bits of the mask and 0 stands for none of them. Several rows share
    // m_styleBMask, so their bits must not overlap: 0x1000 for visibility here, 0x4000 to 0x10000
    // for the offset below.
    AddBMaskRow(pane, first, m_styleBMask, QStringLiteral("Title visiblity"), QStringLiteral("Visibility of axis title"),
                {{"Yes", 0x1000}, {"No", 0}});
    AddBMaskRow(pane, first, m_styleBMask, QStringLiteral("Title Offset"), QStringLiteral("Alignment used for axis title"),
                {{"Left", 0x4000}, {"Center", 0x8000}, {"Right", 0x10000}});
    CMFCPropertyGridProperty* fonts = pane->AddGroup_HEADING(parent, QStringLiteral("Axis Fonts"),
                                                             QStringLiteral("Common Price Axis pens and labelling fonts"));
    pane->AddItem_PEN(fonts, m_penAxis.BoundItem(), QStringLiteral("Axis Pen"),
                      QStringLiteral("Common pen that will be used for all axis base lines"));
    pane->AddItem_FONTcrx(fonts, m_fontLabel[0].BoundItem(), QStringLiteral("Primary Label Font"),
                          QStringLiteral("Common font that will be used for primary axis labelling"));
    pane->AddItem_FONTcrx(fonts, m_fontTitle.BoundItem(), QStringLiteral("Title Font"),
                          QStringLiteral("Common font that will be used for optional axis titles"));
    CMFCPropertyGridProperty* labelling = pane->AddGroup_HEADING(parent, QStringLiteral("Axis Labelling"),
                                                                 QStringLiteral("Common Axis labelling details"));
    AddBMaskRow(pane, labelling, m_styleBMask, QStringLiteral("Orientation"),
                QStringLiteral("Common orientation that will be used for all axis value labels"),
                {{"Landscape", 0x400}, {"Portrait", 0x800}});
    AddBMaskRow(pane, labelling, m_styleBMask, QStringLiteral("Labels Offset"),
                QStringLiteral("Common offset that will be used for all axis value labels"),
                {{"Left", 0x80}, {"Centre", 0x100}, {"Right", 0x200}});
    // 0x80 and 0x100 also occur in the row above, but there they belong to the style mask and here
    // to the label mask.
    AddBMaskRow(pane, labelling, m_labelBMask, QStringLiteral("Primary Labelling"),
                QStringLiteral("Primary labelling style from Normal, Abbrieviated or none"),
                {{"Normal", 0x80}, {"Abbrieviated", 0x100}, {"None", 0}});
    latchCommonRows(pane, parent, false);
    return first;
}

CMFCPropertyGridProperty* GraphAxisPFigure::LatchWithQelpropsWnd_Time(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    // The rows refer to bound items, so without the axis node there is nothing to show.
    if (!pane || !m_axisProps)
        return nullptr;
    GetTitle();
    CMFCPropertyGridProperty* first =
        pane->AddGroup_HEADING(parent, QStringLiteral("Axis Title Details (Time)"),
                               QStringLiteral("Non-linear time Axis title details and display management"));
    pane->AddItem(first, m_title.BoundItem(), QStringLiteral("Title"), QStringLiteral("Title that will be applied to the Axis"));
    AddBMaskRow(pane, first, m_styleBMask, QStringLiteral("Title visiblity"), QStringLiteral("Visibility of axis title"),
                {{"Yes", 0x1000}, {"No", 0}});
    AddBMaskRow(pane, first, m_styleBMask, QStringLiteral("Title Offset"), QStringLiteral("Alignment used for axis title"),
                {{"Left", 0x4000}, {"Centre", 0x8000}, {"Right", 0x10000}});
    CMFCPropertyGridProperty* fonts = pane->AddGroup_HEADING(parent, QStringLiteral("Axis Pens and Fonts"),
                                                             QStringLiteral("Non-linear time Axis pens and labelling fonts"));
    pane->AddItem_PEN(fonts, m_penAxis.BoundItem(), QStringLiteral("Axis Pen"),
                      QStringLiteral("Common pen that will be used for all axis base lines"));
    pane->AddItem_FONTcrx(fonts, m_fontLabel[0].BoundItem(), QStringLiteral("Label Font"),
                          QStringLiteral("Common font that will be used for axis labelling"));
    pane->AddItem_FONTcrx(fonts, m_fontTitle.BoundItem(), QStringLiteral("Title Font"),
                          QStringLiteral("Common font that will be used for optional axis titles"));
    CMFCPropertyGridProperty* labelling = pane->AddGroup_HEADING(parent, QStringLiteral("Axis Labelling"),
                                                                 QStringLiteral("Common Axis labelling and title details"));
    // Time has a switch for its labels where the price page offers their orientation.
    AddBMaskRow(pane, labelling, m_styleBMask, QStringLiteral("Label visiblity"),
                QStringLiteral("Visibility of time axis labels"), {{"Yes", 0x20}, {"No", 0}});
    AddBMaskRow(pane, labelling, m_styleBMask, QStringLiteral("Labels Offset"),
                QStringLiteral("Common offset that will be used for all axis value labels"),
                {{"Left", 0x80}, {"Centre", 0x100}, {"Right", 0x200}});
    // Edits the same bits of the label mask as "Primary Labelling" on the price page, under
    // another caption.
    AddBMaskRow(pane, labelling, m_labelBMask, QStringLiteral("Years Labelling"),
                QStringLiteral("Years labelling style from Normal, Abbrieviated or none"),
                {{"Normal", 0x80}, {"Abbrieviated", 0x100}, {"None", 0}});
    latchCommonRows(pane, parent, true);
    // The first heading is returned, although further groups were added beside it under the same
    // parent.
    return first;
}

void GraphAxisPFigure::latchCommonRows(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent, bool time)
{
    CMFCPropertyGridProperty* annotations = pane->AddGroup_HEADING(parent, QStringLiteral("Axis Annotations"),
                                                                   QStringLiteral("Common Axis annotation details"));
    // Just the primary level is offered, as DoDraw_Time draws no other. Each style has its own
    // byte of the mask and the level picks the bit within it: 0x1, 0x100, 0x10000 and 0x1000000
    // here, while the logarithmic axis tests 0x2, 0x200 and so on for its secondary level.
    AddBMaskRow(pane, annotations, m_annoBMask, QStringLiteral("Primary Annotation"),
                QStringLiteral("Primary annotation style from Grid, Internal & External Tics, Checks or none"),
                {{"Grid", 0x1}, {"Internal Tics", 0x100}, {"External Tics", 0x10000}, {"Checks", 0x1000000}, {"None", 0}});
    CMFCPropertyGridProperty* gridding = pane->AddGroup_HEADING(parent, QStringLiteral("Axis Gridding, Checks and Tics"),
                                                                QStringLiteral("Common axis gridding, checks and tics"));
    pane->AddItem_PEN(gridding, m_penAnno1.BoundItem(), QStringLiteral("Primary Pen"),
                      QStringLiteral("Common pen that will be used for all primary axis checks tics"));
    pane->AddItem(gridding, m_ticAnno1.BoundItem(), QStringLiteral("Primary check size"),
                  QStringLiteral("Common size of primary axis checks and tics"));
    // The price page ends here; manual limits are offered for time alone.
    if (!time)
        return;
    CMFCPropertyGridProperty* manual = pane->AddGroup_HEADING(parent, QStringLiteral("Axis Scaling (Manual)"),
                                                              QStringLiteral("Axis manual scaling parameters"));
    pane->AddItem(manual, m_manualLimitMax.BoundItem(), QStringLiteral("Upper Limit"), QStringLiteral("Upper manual scaling limit"));
    pane->AddItem(manual, m_manualLimitMin.BoundItem(), QStringLiteral("Lower Limit"), QStringLiteral("Lower manual scaling limit"));
}
