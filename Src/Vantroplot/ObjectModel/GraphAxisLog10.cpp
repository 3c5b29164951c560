/*
 * Runs a value axis in one of two modes and keeps the chosen mode, m_logSubclass, apart from the
 * scale in force, m_logActive. RecalcScale takes the view limits, decides whether a logarithm is
 * possible and sets the limits, step and units per pixel; Transform, Detransform, Dev2ValueY,
 * LabelText and DoDraw then follow m_logActive. Log10Subclass switches the mode, exchanges the
 * annotation and label masks and requests a new scale, so RecalcScale has to run before that scale
 * is in force. Binding the properties ends by applying the stored mode again.
 */
#include "ObjectModel/GraphAxisLog10.h"
#include "ObjectModel/GraphSettings.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxisScale.h"
#include "ObjectModel/GraphDSeries.h"

#include "CQelpropertiesWnd.h"

#include <QByteArray>
#include <QPainter>
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace GraphAxisLog10_detail {

// Contains 0x2 and 0x400, one bit from each group DoDraw tests, so secondary and tertiary marks
// are both on by default.
constexpr unsigned kLogAnnoDefault = 0x1C03;
// 0x1000 falls in DoDraw's 0x3C00 group and no bit falls in 0x78000: secondary labels are on,
// tertiary ones off.
constexpr unsigned kLogLabelDefault = 0x1080;

} // namespace GraphAxisLog10_detail

GraphAxisLog10::GraphAxisLog10(const QString& tag)
    : GraphAxisLinear(tag)
    , m_otherAnno(GraphAxisLog10_detail::kLogAnnoDefault)
    , m_otherLabel(GraphAxisLog10_detail::kLogLabelDefault)
{
    // The base constructor runs before this class's members exist, so their defaults have to be
    // set here.
    ResetSettings(LogSettings());
    LOGFONTcrx f3 = GetFontLabel(2);
    f3.font.lfHeight = -11;
    f3.font.lfWeight = FW_NORMAL;
    m_fontLabel[2] = DovrauiRecord_ToData(f3);
    m_kindName = QStringLiteral("Log10");
    m_menuIndex = 4;
    SetStyle(GAS_TitleVisible | GAS_LabelsAlways, 0);
}

LOGPEN GraphAxisLog10::GetPenAnno3() const
{
    // The same pen is the default in LogSettings(); change both together.
    return penOf(m_penAnno3, MakeLOGPEN(PS_SOLID, 1, 0xEDEBEB));
}

const SGraphSettings& GraphAxisLog10::LogSettings()
{
    using K = EGraphSettingKind;
    // One table serves all axes: a row names a member, and the value stays in the axis. The mode
    // is marked GSF_NoEdit because changing it also means exchanging the masks, which
    // Log10Subclass does.
    static const SGraphSettings table{{
        {.key = "LogSubclass", .kind = K::Int,
         .member = GraphSettings_Member<GraphAxisLog10, &GraphAxisLog10::m_logSubclass>,
         .makeDefault = [] { return DovraData(0); }, .flags = GSF_NoEdit},
        {.key = "PenAnno3", .kind = K::Pen,
         .member = GraphSettings_Member<GraphAxisLog10, &GraphAxisLog10::m_penAnno3>,
         .makeDefault = [] { return DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0xEDEBEB)); },
         .caption = "Tertiary Pen",
         .description = "Common pen that will be used for all tertiary axis checks and tics", .flags = GSF_BindOnce},
        {.key = "TicAnno3", .kind = K::Int,
         .member = GraphSettings_Member<GraphAxisLog10, &GraphAxisLog10::m_ticAnno3>,
         .makeDefault = [] { return DovraData(2); }, .caption = "Tertiary check size",
         .description = "Common size of tertiary axis checks and tics", .flags = GSF_BindOnce},
    }};
    return table;
}

DovraField GraphAxisLog10::CreateGridProps(GraphObject* parent, DovraField& node)
{
    // On the first call in logarithmic mode the members hold the logarithmic masks. These go to
    // the log node, and the linear ones return to the members before the base binds its own node.
    unsigned logAnno = GraphAxisLog10_detail::kLogAnnoDefault;
    unsigned logLabel = GraphAxisLog10_detail::kLogLabelDefault;
    if (!m_log10Props && GetLog10Subclass() == 1) {
        // Switched before binding: the members hold the logarithmic masks.
        logAnno = GetAnnotations();
        logLabel = GetLabellings();
        m_annoBMask = m_otherAnno;
        m_labelBMask = m_otherLabel;
    }
    if (!m_log10Props)
        m_log10Props = node.DeclareItem(QStringLiteral("AxisLog10[%1]").arg(m_tag));
    // Has to precede the Log10Subclass call below, which reads the mode from the member bound
    // here.
    BindSettings(LogSettings(), m_log10Props);
    m_log10Props.DeclareItem(QStringLiteral("AnnoBMask"), DovraData(logAnno));
    m_log10Props.DeclareItem(QStringLiteral("LabelBMask"), DovraData(logLabel));
    // Masks bound to the logarithmic node must not make the base drop the linear ones.
    for (DovraData* mask : {&m_annoBMask, &m_labelBMask})
        if (mask->IsBound() && mask->BoundItem().GetParent() == m_log10Props)
            mask->Unbind();
    const DovraField result = GraphAxisLinear::CreateGridProps(parent, node);
    // Comes last because Log10Subclass binds the masks only when both property nodes exist; before
    // that it merely swaps them in memory.
    Log10Subclass(m_logSubclass.c_int());
    return result;
}

int GraphAxisLog10::Log10Subclass(int mode)
{
    mode = mode ? 1 : 0;
    const DovraField node = mode ? m_log10Props : m_axisProps;
    // The swap happens only on a real change of mode, so a repeated call does no harm: the first
    // Log10Subclass(1) brings in 0x1C03 and puts the linear mask aside, a second one leaves both
    // alone. The test needs the old mode, so m_logSubclass is assigned further down.
    if (!m_log10Props || !m_axisProps) {
        // Not bound yet: the masks of the two modes are kept here.
        if (mode != GetLog10Subclass()) {
            const unsigned anno = GetAnnotations(), label = GetLabellings();
            m_annoBMask = m_otherAnno;
            m_labelBMask = m_otherLabel;
            m_otherAnno = anno;
            m_otherLabel = label;
        }
    } else {
        // Each mode binds to items in its own node, so an edit made in one mode leaves the masks
        // of the other as they were.
        m_annoBMask.Bind(node.DeclareItem(QStringLiteral("AnnoBMask"),
                                          mode ? DovraData(GraphAxisLog10_detail::kLogAnnoDefault) : DovraData(m_annoBMask)));
        m_labelBMask.Bind(node.DeclareItem(QStringLiteral("LabelBMask"),
                                           mode ? DovraData(GraphAxisLog10_detail::kLogLabelDefault) : DovraData(m_labelBMask)));
    }
    m_kindName = mode ? QStringLiteral("Log10") : QStringLiteral("Linear");
    m_logSubclass = mode;
    // Linear takes effect at once. The logarithm waits for RecalcScale, which must first find
    // usable limits.
    if (!mode) {
        m_logActive = false;
        m_type = 1;
    }
    SetRecalcMask(GRM_Scale | GRM_Labels, 0);
    return mode;
}

void GraphAxisLog10::CopyGridProps(DovraField& field, int flag)
{
    DovraField child = field.DeclareItem(QStringLiteral("GraphAxisLog10"));
    GraphAxisLinear::CopyGridProps(child, flag);
}

void GraphAxisLog10::PasteGridProps(DovraField& field, int flag)
{
    // Data without this child, such as a copy from another kind of axis, is read from the field
    // itself.
    DovraField child = field.SelectItem(QStringLiteral("GraphAxisLog10"));
    GraphAxisLinear::PasteGridProps(child ? child : field, flag);
}

int GraphAxisLog10::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    if (const int taken = ApplySettingEdit(LogSettings(), edited))
        return taken;
    return GraphAxisLinear::UpdateGridProps(edited, flags);
}

unsigned GraphAxisLog10::RecalcLayout(unsigned flags)
{
    // RecalcScale clears GRM_Scale, so the mask is saved first and merged into the result;
    // otherwise the caller would not learn that the scale had been pending.
    const unsigned pending = m_recalcMask;
    RecalcScale();
    return GraphAxisLinear::RecalcLayout(flags) | pending;
}

SAxisMappingKey GraphAxisLog10::MappingKey() const
{
    // The same limits and length give different pixels on the two scales, so the key must tell
    // them apart.
    SAxisMappingKey key = GraphAxis::MappingKey();
    key.i[2] = m_logActive ? 1 : 0;
    return key;
}

double GraphAxisLog10::Transform(double value)
{
    if (!m_logActive)
        return value;
    // Values without a logarithm land far below the scale, but finite.
    return value > 0.0 ? std::log10(value) : std::log10(DBL_MIN);
}

double GraphAxisLog10::Detransform(double value)
{
    return m_logActive ? std::pow(10.0, value) : value;
}

double GraphAxisLog10::Dev2ValueY(int py)
{
    // Pixels count downwards from the top, so the lower limit sits at m_origin.y and anything
    // below it is clamped. In logarithmic mode m_unitsPerPixel is in decades: with the origin at
    // 300, 0.01 per pixel and a lower limit of 10, pixel 200 gives 10^(1 + 1) = 100. Positions
    // above the upper limit are extrapolated.
    if (py >= m_origin.y)
        return m_scaledLimitMin;
    const double a = double(m_origin.y - py) * m_unitsPerPixel;
    if (!m_logActive)
        return a + m_scaledLimitMin;
    return std::pow(10.0, a + std::log10(m_scaledLimitMin));
}

double GraphAxisLog10::Device2worldY(int py)
{
    return Dev2ValueY(py);
}

double GraphAxisLog10::smallestPositive()
{
    // 0 stands for nothing found. The filter drops zero, negatives, NaN, infinities and the
    // DBL_MAX markers, so -5, 0, 2.5 and 0.4 yield 0.4.
    double best = 0.0;
    auto consider = [&best](double v) {
        if (v > 0.0 && v != DBL_MAX && std::isfinite(v) && (best == 0.0 || v < best))
            best = v;
    };
    consider(m_viewLimitMin);
    consider(m_dseriesLimitMin);
    for (GraphDSeries* s : m_series)
        if (s->GetMapAxisY() == this)
            consider(s->ValueYmin());
    return best;
}

void GraphAxisLog10::RecalcScale()
{
    if (GetLog10Subclass() == 0) {
        m_type = 1;
        m_logActive = false;
        RecalcScaleLinear();
        return;
    }
    m_type = 2;
    if (!(m_recalcMask & GRM_Scale))
        return;
    // Cleared before the work, so that requests raised further down remain pending.
    SetRecalcMask(0, GRM_Scale);
    InvalidateParentWnd();
    double lo = GetViewLimitMin();
    double hi = GetViewLimitMax();
    if (lo == -DBL_MAX)
        lo = m_viewLimitMin;
    if (hi == -DBL_MAX)
        hi = m_viewLimitMax;
    // An early return below leaves the raw limits, a zero step and the logarithm off, not remains
    // of the previous scale.
    m_scaledLimitMin = lo;
    m_scaledLimitMax = hi;
    m_scaleStep = m_unitsPerPixel = m_minorStep = 0.0;
    m_logActive = false;
    if (m_length == 0 || lo == hi || lo == -DBL_MAX || hi == -DBL_MAX)
        return;
    if (lo <= 0.0) {
        // No logarithm of 0 or below: start at the smallest positive value there is.
        const double positive = smallestPositive();
        // With limits 0 to 50 and a smallest value of 0.4 the scale starts at 0.4. A candidate at
        // or above the upper limit would leave no range and is ignored.
        if (positive > 0.0 && positive < hi)
            lo = positive;
    }
    const SAxisScale s = GraphAxis_Log10Scale(lo, hi, m_length, m_digitsMin);
    if (!s.valid) {
        // Nothing positive to show on a logarithm: show the values linearly.
        m_type = 1;
        // RecalcScaleLinear does nothing unless the bit is set, and it was cleared above. The mode
        // stays 1, so the next recalculation tries the logarithm again.
        SetRecalcMask(GRM_Scale, 0);
        RecalcScaleLinear();
        return;
    }
    // Compared before the members are overwritten. Labels are measured again only if digits or
    // limits differ.
    const bool relabel = s.digits != m_digits || lo != m_labelledMin || hi != m_labelledMax;
    m_digits = s.digits;
    m_scaleStep = s.step;
    // The limits are kept as they are, not widened to whole decades, so DoDraw has to leave out
    // marks beyond them. Dev2ValueY takes the logarithm of this lower limit, hence the raised
    // value is the one stored.
    m_scaledLimitMin = m_labelledMin = lo;
    m_scaledLimitMax = m_labelledMax = hi;
    m_unitsPerPixel = s.unitsPerPixel;
    m_logActive = true;
    if (relabel)
        SetRecalcMask(GRM_Labels, 0);
}

QString GraphAxisLog10::LabelText(double value) const
{
    return m_logActive ? FormatValue_SigDigits(m_digits, value) : GraphAxisLinear::LabelText(value);
}

bool GraphAxisLog10::AppendPaintKey(QByteArray& key)
{
    appendKey(key, GetLog10Subclass());
    appendKey(key, m_logActive);
    appendKey(key, GetTicAnno3());
    appendKey(key, m_otherAnno);
    appendKey(key, m_otherLabel);
    key.append(DovrauiRecord_Encode(GetPenAnno3()));
    return GraphAxisLinear::AppendPaintKey(key);
}

void GraphAxisLog10::DoDraw(QPainter& g)
{
    if (!m_logActive) {
        DoDrawLinear(g);
        return;
    }
    if (m_scaledLimitMin == -DBL_MAX || m_scaledLimitMax == -DBL_MAX || !IsObjectEoD() || m_unitsPerPixel == 0.0
        || m_scaleStep <= 0.0) {
        DoDrawBase(g);
        return;
    }
    const bool portrait = (GetStyle() & GAS_Portrait) != 0;
    const QPen pen1 = MakePen(GetPenAnno1()), pen2 = MakePen(GetPenAnno2()), pen3 = MakePen(GetPenAnno3());
    const QFont font1 = MakeFont(GetFontLabel(1), portrait);
    const QFont font2 = MakeFont(GetFontLabel(2), portrait);
    const QFont font3 = MakeFont(GetFontLabel(3), portrait);
    const unsigned anno = GetAnnotations();
    const unsigned labels = GetLabellings();
    const int tic1 = GetTicAnno1(), tic2 = GetTicAnno2(), tic3 = GetTicAnno3();
    const int penWidth = GetPenAxis().lopnWidth.x;
    const double lo = m_scaledLimitMin, hi = m_scaledLimitMax;
    // Marks are drawn only within the limits shown (a hair of tolerance for rounding).
    auto inside = [lo, hi](double v) { return v >= lo * (1.0 - 1e-12) && v <= hi * (1.0 + 1e-12); };

    // For limits 25 to 300 the walk starts at 10, below the lower limit, so that 30 to 90 are
    // marked too; 100 is the one decade labelled, and 1000 ends the loop. A double spans fewer
    // than 700 decades, so the guard cuts no finite scale short.
    int exponent = GraphAxis_DecimalExponent(lo);
    double decade = std::pow(10.0, exponent);
    for (int guard = 0; decade <= hi && guard < 700; ++guard, ++exponent) {
        if (lo <= decade) {
            DoLabel(g, font1, decade, FormatValue_SigDigits(m_digits, decade), 1, false);
            const int p = int(Scale2axis(Transform(decade)));
            // A mark closer than 3 pixels to either end is left out, though its label is still
            // drawn.
            if (std::min(p, m_length - penWidth - p) >= 3)
                DoAnnotationLevel(g, decade, anno, 1, pen1, tic1);
        }
        const double unit = decade;   // 10^k of this decade
        for (int j = 1; j <= 9; ++j) {
            const double m = unit * j;
            if (m > hi)
                break;
            if (inside(m) && (labels & 0x3C00))
                DoLabel(g, font2, m, FormatValue_SigDigits(m_digits, m), 2, false);
            // Tertiary marks subdivide the secondary ones, so without a secondary annotation bit
            // both levels end here.
            if (!(anno & (0x2u | 0x200u | 0x20000u | 0x2000000u)))
                break;
            if (inside(m))
                DoAnnotationLevel(g, m, anno, 2, pen2, tic2);
            const double tenth = unit / 10.0;
            // Ten tenths lead up to the next multiple: after 20 come 21, 22 and so on to 30.
            for (int i = 1; i <= 10; ++i) {
                const double t = m + tenth * i;
                if (t > hi)
                    break;
                if (inside(t) && (labels & 0x78000))
                    DoLabel(g, font3, t, FormatValue_SigDigits(m_digits, t), 2, false);
                if (!(anno & (0x4u | 0x400u | 0x40000u | 0x4000000u)))
                    break;
                if (inside(t))
                    DoAnnotationLevel(g, t, anno, 3, pen3, tic3);
            }
        }
        // Computed afresh from the exponent, so rounding errors do not build up from decade to
        // decade. The loop header increments the exponent afterwards, hence the + 1.
        decade = std::pow(10.0, exponent + 1);
    }
    DoDrawBase(g);
}

void GraphAxisLog10::OnDAxisContextRange(unsigned command)
{
    if (command == ID_LogLinear)
        Log10Subclass(0);
    else if (command == ID_LogLogarithmic)
        Log10Subclass(1);
    else
        GraphAxisLinear::OnDAxisContextRange(command);
    // Also runs after commands the base class handled.
    RecalcLayout(GRM_Scale | GRM_Client);
    InvalidateParentWnd();
}

void GraphAxisLog10::OnUpdateDAxisContextRange(VantroCmdUI& ui)
{
    if (ui.m_nID == ID_LogLinear || ui.m_nID == ID_LogLogarithmic) {
        ui.Enable(true);
        // Both items use one test: in mode 0 the linear item compares false with false and is
        // checked. It shows the chosen mode, even while the scale has fallen back to linear.
        ui.SetRadio((ui.m_nID == ID_LogLogarithmic) == (GetLog10Subclass() == 1));
        return;
    }
    GraphAxisLinear::OnUpdateDAxisContextRange(ui);
}

CMFCPropertyGridProperty* GraphAxisLog10::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    if (GetLog10Subclass() != 1)
        return latchPage(PageSettings(), pane, parent);
    // Built once, on first use. The log settings are appended so that the tertiary rows from
    // PageRows(true) find their members.
    static const SGraphSettings logPage = [] {
        SGraphSettings page{Settings().items, PageRows(true)};
        page.items.insert(page.items.end(), LogSettings().items.begin(), LogSettings().items.end());
        return page;
    }();
    return latchPage(logPage, pane, parent);
}

