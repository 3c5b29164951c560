/*
 * Maps world values to device pixels and back for a chart axis, and works out how deep a margin
 * its labels and title need. SetSize places the axis; RecalcLayout brings scale, labels and title
 * up to date in that order, because label widths come from the scaled limits and the title starts
 * where the labels end. Several setters only raise bits in the recalc mask, and the label and
 * title steps return their cached depth unless their bit is up. The transforms share the lower
 * scaled limit, the units per pixel and the origin. Derived axes supply a real scale by overriding
 * the virtual steps.
 */
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxisScale.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphSettings.h"

#include "DovrauiDC.h"
#include "DovraPrintf.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cfloat>
#include <cmath>

// Scale, transforms and layout of the axis. Painting is in GraphAxisDraw.cpp; settings,
// the property page, the clipboard and the menu in GraphAxisSettings.cpp.

namespace GraphAxis_detail {

// Measuring needs a device: a 96-dpi image, the resolution charts are drawn at.
QImage& measureImage()
{
    // Made on first use and kept for the life of the process, so measuring does not allocate an
    // image each time.
    static QImage* image = new QImage(Dovraui_CreateImage(4, 4));
    return *image;
}

} // namespace GraphAxis_detail

LOGFONTcrx GraphAxis::DefaultTitleFont()
{
    // A negative lfHeight asks for a character height in pixels, not a cell height; labelHeightOf
    // therefore takes the absolute value.
    LOGFONTcrx f = MakeLOGFONTcrx(-13, FW_NORMAL, QStringLiteral("MS Sans Serif"), 0);
    f.font.lfCharSet = 1;
    f.font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    return f;
}

LOGFONTcrx GraphAxis::DefaultLabelFont()
{
    LOGFONTcrx f = DefaultTitleFont();
    f.font.lfHeight = -11;
    return f;
}

// -DBL_MAX marks a limit as not set, and the limit getters and RecalcLabels compare against
// exactly that value.
GraphAxis::GraphAxis(const QString& tag)
    : m_guid(QUuid::createUuid())
    , m_dseriesLimitMin(-DBL_MAX)
    , m_dseriesLimitMax(-DBL_MAX)
    , m_viewLimitMin(-DBL_MAX)
    , m_viewLimitMax(-DBL_MAX)
    , m_scaledLimitMin(-DBL_MAX)
    , m_scaledLimitMax(-DBL_MAX)
    , m_tag(tag)
{
    SetObjectType(QStringLiteral("Axis"));
    ResetSettings(Settings());
    m_scaleDoS = 1;
    m_lastLabelRect = RECT{};
    // A new axis has its scale and labels still to work out.
    m_recalcMask = GRM_Scale | GRM_Labels;
}

// ---------------------------------------------------------------------------
// Records

LOGFONTcrx GraphAxis::fontOf(const DovraData& value, const LOGFONTcrx& fallback)
{
    LOGFONTcrx f = fallback;
    // The fallback itself is returned on refusal, so nothing a failed read may have left in the
    // working copy reaches the caller.
    if (!DovrauiRecord_FromData(value, f))
        return fallback;
    return f;
}

LOGPEN GraphAxis::penOf(const DovraData& value, const LOGPEN& fallback)
{
    LOGPEN p = fallback;
    if (!DovrauiRecord_FromData(value, p))
        return fallback;
    return p;
}

LOGFONTcrx GraphAxis::GetFontTitle() const
{
    return fontOf(m_fontTitle, DefaultTitleFont());
}

LOGFONTcrx GraphAxis::GetFontLabel(int level) const
{
    // Levels outside 1 to 5 are pulled in: 0 reads index 0 and 9 reads index 4. Only levels 1 and
    // 2 fall back to the default label font; the others fall back to an empty record.
    const int i = std::clamp(level, 1, 5) - 1;
    return fontOf(m_fontLabel[i], i < 2 ? DefaultLabelFont() : LOGFONTcrx{});
}

LOGPEN GraphAxis::GetPenAxis() const
{
    return penOf(m_penAxis, MakeLOGPEN(PS_SOLID, 1, 0xE6E3E3));
}

LOGPEN GraphAxis::GetPenAnno1() const
{
    return penOf(m_penAnno1, MakeLOGPEN(PS_SOLID, 1, 0xE6E3E3));
}

LOGPEN GraphAxis::GetPenAnno2() const
{
    return penOf(m_penAnno2, MakeLOGPEN(PS_SOLID, 1, 0xEDEBEB));
}

QFont GraphAxis::MakeFont(const LOGFONTcrx& record, bool portrait)
{
    LOGFONTW lf = record.font;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    // Escapement is in tenths of a degree, so 900 is text turned upright. It replaces whatever the
    // record holds, which lets the measuring code ask for flat text even from a font that SetSize
    // has turned.
    lf.lfEscapement = lf.lfOrientation = portrait ? 900 : 0;
    return LOGFONTW_ToQFont(lf);
}

QPen GraphAxis::MakePen(const LOGPEN& record)
{
    QPen pen = GDIp_Pen(GDIp_ColorRef2ARGB(record.lopnColor), 1.0);
    GDIp_SetPenFromLogPen(pen, record);
    return pen;
}

unsigned GraphAxis::GetStyle() const
{
    return m_styleBMask.c_uint();
}

unsigned GraphAxis::GetAnnotations() const
{
    return m_annoBMask.c_uint();
}

unsigned GraphAxis::GetLabellings() const
{
    return m_labelBMask.c_uint();
}

int GraphAxis::ScaleDoS() const
{
    return m_scaleDoS.c_int();
}

int GraphAxis::GetType() const
{
    return m_type;
}

// ---------------------------------------------------------------------------
// Series

void GraphAxis::AttachDSeries(GraphDSeries* series)
{
    if (!series)
        return;
    // Duplicates are not filtered: a series attached twice has two entries and two references, and
    // RemoveDSeries drops both.
    m_series.push_back(series);
    series->AddRef();
}

int GraphAxis::RemoveDSeries(QString tag)
{
    for (auto it = m_series.begin(); it != m_series.end();) {
        if ((*it)->GetTag() == tag) {
            GraphDSeries* s = *it;
            // The entry leaves the list before the reference is given up, so the list does not
            // hold a pointer to a series that Release may have destroyed. The loop goes on to
            // remove every series with the tag.
            it = m_series.erase(it);
            s->Release();
        } else {
            ++it;
        }
    }
    return 0;
}

GraphDSeries* GraphAxis::GetDSeries(const QString& tag) const
{
    for (GraphDSeries* s : m_series)
        if (s->GetTag() == tag)
            return s;
    return nullptr;
}

// Walks the series with a 1-based cursor that starts from EnumDSeries. With two series, pos 1
// returns the first and becomes 2; pos 2 returns the second and becomes 0. The last series comes
// back together with pos 0, so callers must use the result before testing pos.
GraphDSeries* GraphAxis::GetNextDSeries(int& pos) const
{
    if (pos < 1 || pos > int(m_series.size())) {
        pos = 0;
        return nullptr;
    }
    GraphDSeries* s = m_series[size_t(pos - 1)];
    pos = pos < int(m_series.size()) ? pos + 1 : 0;
    return s;
}

GraphDSeries* GraphAxis::SetDSeriesPretrans(GraphDSeries* series)
{
    return GraphObject_Assign(m_pretrans, series);
}

// ---------------------------------------------------------------------------
// Masks, limits, title

unsigned GraphAxis::SetStyle(unsigned set, unsigned clear)
{
    // Clearing comes before setting, so a bit named in both arguments ends up set: 0x60 with set
    // 0x20 and clear 0x60 gives 0x20.
    m_styleBMask = set | (GetStyle() & ~clear);
    return GetStyle();
}

unsigned GraphAxis::SetAnnotations(unsigned set, unsigned clear)
{
    m_annoBMask = set | (GetAnnotations() & ~clear);
    return GetAnnotations();
}

unsigned GraphAxis::SetLabellings(unsigned set, unsigned clear)
{
    m_labelBMask = set | (GetLabellings() & ~clear);
    return GetLabellings();
}

unsigned GraphAxis::SetPercentEffective(unsigned percent)
{
    if (percent != m_percentEffective) {
        m_percentEffective = percent;
        SetRecalcMask(GRM_Scale, 0);
    }
    return m_percentEffective;
}

// The plain axis takes no scale from outside; an axis with one overrides this.
void GraphAxis::SetScale(int, double, double) {}

QString GraphAxis::SetTitle(const QString& title)
{
    m_title = title.left(2048);
    // Without a length there is nothing to lay out yet. Once placed, the margin is measured again
    // at once, so the depth is current when the caller reads it.
    if (m_length > 0) {
        SetRecalcMask(GRM_Labels | GRM_Titles, 0);
        RecalcLabels();
        RecalcTitles();
        m_geometry.marginDepth = m_geometry.labelDepth + m_geometry.titleDepth;
        SetRecalcMask(0, GRM_Margins);
    }
    return m_title.c_wstr();
}

QString GraphAxis::GetTitle()
{
    // Binding waits until the settings node exists and happens once; until then the title lives
    // only in the member.
    if (m_axisProps && !m_title.IsBound())
        m_title.Bind(m_axisProps.DeclareItem(QStringLiteral("Title"), DovraData(QString())));
    return m_title.c_wstr();
}

double GraphAxis::SetViewLimitMin(double x)
{
    if (x != m_viewLimitMin) {
        m_viewLimitMin = x;
        SetRecalcMask(GRM_Scale, 0);
    }
    return m_viewLimitMin;
}

double GraphAxis::SetViewLimitMax(double x)
{
    if (x != m_viewLimitMax) {
        m_viewLimitMax = x;
        SetRecalcMask(GRM_Scale, 0);
    }
    return m_viewLimitMax;
}

double GraphAxis::GetViewLimitMin()
{
    const unsigned style = GetStyle();
    double v = m_viewLimitMin;
    if (style & GAS_ScaleManual) {
        // The shown range covers both the view and the manual limit.
        const double manual = m_manualLimitMin.c_double();
        // An unset view limit needs its own test here, since -DBL_MAX would win every minimum. In
        // GetViewLimitMax it loses every maximum, so no test is needed there. A view limit of 10
        // with a manual limit of 12 gives 10.
        return v == -DBL_MAX ? manual : std::min(v, manual);
    }
    // The series widen the range only in series mode without the dynamic bit; otherwise the view
    // limit stands alone and may still be -DBL_MAX.
    if (!(style & GAS_ScaleSeries) || (style & GAS_ScaleDynamic))
        return v;
    for (GraphDSeries* s : m_series) {
        if (s->GetMapAxisX() == this) {
            const double x = s->ValueXmin();
            if (x != -DBL_MAX && (v == -DBL_MAX || x < v))
                v = x;
        } else if (s->GetMapAxisY() == this) {
            const double y = s->ValueYmin();
            if (y != -DBL_MAX && (v == -DBL_MAX || y < v))
                v = y;
        }
    }
    return v;
}

double GraphAxis::GetViewLimitMax()
{
    const unsigned style = GetStyle();
    double v = m_viewLimitMax;
    if (style & GAS_ScaleManual)
        return std::max(v, m_manualLimitMax.c_double());
    if (!(style & GAS_ScaleSeries) || (style & GAS_ScaleDynamic))
        return v;
    for (GraphDSeries* s : m_series) {
        if (s->GetMapAxisX() == this)
            v = std::max(v, s->ValueXmax());
        else if (s->GetMapAxisY() == this)
            v = std::max(v, s->ValueYmax());
    }
    return v;
}

QString GraphAxis::Encode(double value)
{
    // printf treats a negative precision as none given and would print six decimals, hence the
    // floor at 0.
    return CString_Printf("%.*f", std::max(0, m_digits), value);
}

double GraphAxis::WorldValueShift(double value, double shift)
{
    return value + shift;
}

// ---------------------------------------------------------------------------
// Transforms

double GraphAxis::Transform(double value)
{
    return value;
}

double GraphAxis::Detransform(double value)
{
    return value;
}

double GraphAxis::Scale2axis(double t)
{
    // Zero units per pixel means no scale has been worked out; every value then falls on the
    // origin instead of dividing by zero. With a lower limit of 100 and 0.5 units per pixel, 150
    // lies at pixel 100.
    if (m_unitsPerPixel == 0.0)
        return 0.0;
    return (t - Transform(m_scaledLimitMin)) / m_unitsPerPixel;
}

int GraphAxis::Scale2device(double t)
{
    // Adding 0.4 before the floor rounds up only from a fraction of 0.6: 10.5 gives 10 and 10.7
    // gives 11. AxisPos2devX and AxisPos2devY round the same way, which keeps drawn parts aligned.
    return GraphAxis_detail::toDevice(std::floor(m_cos * Scale2axis(t) + 0.4)) + m_origin.x;
}

// Inverse of Scale2axis. The result is still a transformed value, so callers wanting a world value
// pass it through Detransform, as Device2worldX does.
double GraphAxis::Descale(double a)
{
    return Transform(m_scaledLimitMin) + a * m_unitsPerPixel;
}

int GraphAxis::Axis2devX(double a, int offset)
{
    return AxisPos2devX(a, offset);
}

int GraphAxis::Axis2devY(double a, int offset)
{
    return AxisPos2devY(a, offset);
}

double GraphAxis::Axis2devX_d(double a, int offset)
{
    // Unrounded counterpart of AxisPos2devX: it neither adds the 0.4 nor holds a position near the
    // end to the last pixel, so the two may differ by a pixel.
    return m_cos * a + m_origin.x + double(offset) * m_geometry.direction * m_sin;
}

int GraphAxis::World2devX(double x, int offset)
{
    return AxisPos2devX(Scale2axis(Transform(x)), offset);
}

int GraphAxis::World2devY(double y, int offset)
{
    return AxisPos2devY(Scale2axis(Transform(y)), offset);
}

SAxisMappingKey GraphAxis::MappingKey() const
{
    SAxisMappingKey key;
    key.d[0] = m_cos;
    key.d[1] = m_sin;
    key.d[2] = m_unitsPerPixel;
    key.d[3] = m_scaledLimitMin;
    key.i[0] = m_origin.x;
    key.i[1] = m_origin.y;
    return key;
}

double GraphAxis::Dev2ValueX(int px)
{
    // Works straight from the scaled limit without Transform or Detransform, unlike Device2worldX.
    // Pixels before the origin give the lower limit: with origin 50, limit 100 and 0.5 units per
    // pixel, pixel 70 gives 110 and pixel 40 gives 100.
    if (px > m_origin.x)
        return double(px - m_origin.x) * m_unitsPerPixel + m_scaledLimitMin;
    return m_scaledLimitMin;
}

double GraphAxis::Dev2ValueY(int py)
{
    // Device y grows downward while values grow upward, so the distance is origin minus pixel.
    if (py < m_origin.y)
        return double(m_origin.y - py) * m_unitsPerPixel + m_scaledLimitMin;
    return m_scaledLimitMin;
}

double GraphAxis::Device2axisX(int px)
{
    return px > m_origin.x ? double(px - m_origin.x) : 0.0;
}

double GraphAxis::Device2axisY(int py)
{
    return py < m_origin.y ? double(m_origin.y - py) : 0.0;
}

double GraphAxis::Device2worldX(int px)
{
    return Detransform(Descale(Device2axisX(px)));
}

double GraphAxis::Device2worldY(int py)
{
    return Detransform(Descale(Device2axisY(py)));
}

// ---------------------------------------------------------------------------
// Layout

void GraphAxis::SetSize(int side, int originX, int originY, int length, int availableDepth)
{
    // Both comparisons must run before the members are overwritten below, or a change would go
    // unseen.
    if (length != m_length)
        SetRecalcMask(GRM_Scale, 0);
    if (availableDepth != m_geometry.availableDepth)
        SetRecalcMask(GRM_Labels | GRM_Margins, 0);
    m_side = side;
    m_length = length;
    m_geometry.availableDepth = availableDepth;
    // Sides are 0 bottom, 1 left, 2 top and 3 right.
    const bool vertical = side == 1 || side == 3;
    m_angle = vertical ? 90.0 : 0.0;
    // Exact 0 and 1 are stored, not the cosine of the angle, which would leave a tiny remainder at
    // 90 degrees. AxisPos2devX tests m_cos > 0.0 and would take a vertical axis for a horizontal
    // one.
    m_cos = vertical ? 0.0 : 1.0;
    m_sin = vertical ? 1.0 : 0.0;
    m_geometry.direction = (side == 0 || side == 1) ? 1 : -1;
    m_start = vertical ? originY : originX;
    m_end = m_start + length;

    // Keep the stored escapement in step with the orientation (only on a change,
    // the fonts may be shared).
    const int escapement = vertical ? 900 : 0;
    for (DovraData* d : {&m_fontTitle, &m_fontLabel[0]}) {
        LOGFONTcrx f;
        // A setting that holds no valid font record is left untouched. Only the title font and the
        // level 1 label font are turned.
        if (DovrauiRecord_FromData(*d, f) && (f.font.lfEscapement != escapement || f.font.lfOrientation != escapement)) {
            f.font.lfEscapement = f.font.lfOrientation = escapement;
            *d = DovrauiRecord_ToData(f);
        }
    }

    m_origin.x = originX;
    m_origin.y = originY;
    m_origin.yEnd = originY + int(std::lround(length * m_sin));
    // With no length the raised bits stay pending for a later call. A raised scale bit is not
    // served here either; it waits for RecalcLayout.
    if (length >= 1) {
        RecalcLabels();
        RecalcTitles();
        m_geometry.marginDepth = m_geometry.labelDepth + m_geometry.titleDepth;
        SetRecalcMask(0, GRM_Margins);
    }
}

unsigned GraphAxis::RecalcLayout(unsigned)
{
    const unsigned mask = m_recalcMask;
    RecalcScale();
    RecalcLabels();
    RecalcTitles();
    m_geometry.marginDepth = m_geometry.labelDepth + m_geometry.titleDepth;
    m_recalcMask = 0;
    return mask;
}

void GraphAxis::RecalcScale()
{
    // The base only marks the scale as done and computes no limits; derived axes do the work in
    // their override.
    SetRecalcMask(0, GRM_Scale);
}

void GraphAxis::NegotiateMarginSpace()
{
    RecalcLabels();
    RecalcTitles();
    m_geometry.marginDepth = m_geometry.labelDepth + m_geometry.titleDepth;
}

bool GraphAxis::labelsShown() const
{
    const unsigned style = GetStyle();
    // The second bit shows labels only while at least one series is attached.
    return (style & GAS_LabelsAlways) || ((style & GAS_LabelsMapped) && !m_series.empty());
}

int GraphAxis::labelHeightOf(const LOGFONTcrx& font) const
{
    return std::abs(font.font.lfHeight);
}

int GraphAxis::RecalcLabels()
{
    if (!(m_recalcMask & GRM_Labels))
        return m_geometry.labelDepth;
    // The title is placed after the labels, so measuring labels again also makes the title stale.
    SetRecalcMask(GRM_Titles, GRM_Labels);
    m_geometry.labelGap = m_geometry.labelExtent = m_geometry.labelDepth = 0;

    // Qt allows one active painter per image, so a LabelText override called below must not open
    // another on the shared measuring image.
    QPainter g(&GraphAxis_detail::measureImage());
    int heights[5];
    int largest = 0;
    for (int i = 0; i < 5; ++i) {
        LOGFONTcrx f;
        // A level without a valid stored font is measured in the painter's own font, so it still
        // counts towards the largest height.
        const QFont font = DovrauiRecord_FromData(m_fontLabel[i], f) ? MakeFont(f, false) : g.font();
        heights[i] = int(GDIp_GetFontHeight(g, font));
        largest = std::max(largest, heights[i]);
    }
    for (int i = 0; i < 4; ++i)
        m_geometry.fontHeight[i] = heights[i];
    m_geometry.labelHeight = std::max(0, largest);
    // A quarter of the height, at least 2: height 16 gives 4 and height 6 gives 2. It survives
    // only while labels are hidden, as both branches below set the gap to 2.
    m_geometry.labelGap = std::max(2, m_geometry.labelHeight / 4);

    const unsigned style = GetStyle();
    // Text running along the axis needs only its height as margin; text across it needs its width.
    const bool along = ((style & GAS_Landscape) && IsHorz()) || ((style & GAS_Portrait) && IsVert());
    if (labelsShown()) {
        if (along) {
            m_geometry.labelGap = 2;
            m_geometry.labelExtent = m_geometry.labelHeight;
            m_geometry.labelDepth = m_geometry.labelHeight + 2;
        } else {
            const bool valid = m_scaledLimitMin != -DBL_MAX && m_scaledLimitMax != -DBL_MAX;
            const QString lo = valid ? LabelText(m_scaledLimitMin) : QStringLiteral("0.0");
            const QString hi = valid ? LabelText(m_scaledLimitMax) : QStringLiteral("0.0");
            const QFont font = MakeFont(GetFontLabel(1), false);
            const int w = int(std::max(GDIp_MeasureText(g, GraphAxis_Abbreviate(lo), font).exactWidth,
                                       GDIp_MeasureText(g, GraphAxis_Abbreviate(hi), font).exactWidth));
            // If the limits measure 38 and 31 pixels, the extent is 38 and the depth 40.
            m_geometry.labelExtent = w;
            m_geometry.labelGap = 2;
            m_geometry.labelDepth = w + 2;
        }
    }
    m_geometry.labelExtent2 = m_geometry.labelExtent;
    return m_geometry.labelDepth;
}

QString GraphAxis::LabelText(double value) const
{
    return FormatValue_SigDigits(m_digits, value);
}

int GraphAxis::RecalcTitles()
{
    if (!(m_recalcMask & GRM_Titles))
        return m_geometry.titleDepth;
    SetRecalcMask(0, GRM_Titles);
    m_geometry.titleOffset = m_geometry.titleHeight = m_geometry.titleDepth = 0;
    // The bit is already cleared, so the title depth stays 0 after scanning until something raises
    // the bit again.
    if (IsScanning())
        return 0;
    const unsigned style = GetStyle();
    if ((style & GAS_LabelsAlways) && (style & GAS_TitleVisible)) {
        QPainter g(&GraphAxis_detail::measureImage());
        const int h = int(GDIp_GetFontHeight(g, MakeFont(GetFontTitle(), false)));
        // With a label depth of 40 and a title font 16 high, the title starts at 40 and the
        // callers arrive at a margin of 56.
        m_geometry.titleOffset = m_geometry.labelDepth;
        m_geometry.titleHeight = m_geometry.titleDepth = h;
    }
    return m_geometry.titleDepth;
}

