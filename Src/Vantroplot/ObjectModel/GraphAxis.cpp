#include "ObjectModel/GraphAxis.h"
#include "DovrauiWaitCursor.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxisScale.h"
#include "ObjectModel/GraphDSeries.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiClipboard.h"
#include "DovrauiDC.h"
#include "Qelpevent.h"
#include "Vantrohub.h"

#include <QAction>
#include <QFontMetricsF>
#include <QHash>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <optional>

namespace GraphAxis_detail {

// The label queue of the process (user-interface thread only), and what the last
// flush drew. Never destroyed: the labels hold fonts.
std::vector<SAxisLabel>& queue()
{
    static auto* q = new std::vector<SAxisLabel>;
    return *q;
}

std::vector<SAxisLabel>& flushed()
{
    static auto* f = new std::vector<SAxisLabel>;
    return *f;
}

// Device coordinates are ints: keep wild values (a series far off scale) finite
// and inside the int range before converting.
int toDevice(double v)
{
    if (!(v == v))
        return 0;
    return int(std::clamp(v, -1.0e9, 1.0e9));
}

// Text boxes as GDIp_GetStringRect measures them (whole pixels), with the exact
// width and height GDIp_DrawString places the text by.
struct TextBox
{
    int width;
    int height;
    int lineSpacing;
    qreal exactWidth;
    qreal exactHeight;
    qreal exactSpacing;
};

// One font's metrics and the widths of texts met before: date labels repeat ("1" to
// "31", month names) and an axis draws in a handful of fonts by turns. Building a
// metrics object or asking it for the line spacing looks the font up again, so both
// are kept.
struct MetricsEntry
{
    QFont font;
    QPaintDevice* device = nullptr;
    int dpi = 0;
    std::optional<QFontMetricsF> metrics;
    qreal spacing = 0;
    QHash<QString, qreal> widths;
    // Texts measured last by their buffer: labels are often the same shared string
    // ("1" to "31"), found here without hashing. The entry holds the string, so its
    // buffer cannot be reused by another text while it is here.
    std::array<std::pair<QString, qreal>, 64> recent;
};

MetricsEntry& metricsFor(QPainter& g, const QFont& font)
{
    // Never destroyed: font objects must not outlive the application's font database.
    static auto* cache = new std::vector<MetricsEntry>(16);
    static size_t next = 0;
    static MetricsEntry* last = nullptr;
    QPaintDevice* device = g.device();
    const int dpi = device ? device->logicalDpiY() : 0;
    if (last && last->device == device && last->dpi == dpi && (last->font.isCopyOf(font) || last->font == font))
        return *last;
    for (MetricsEntry& c : *cache) {
        if (c.metrics && c.device == device && c.dpi == dpi && c.font == font)
            return *(last = &c);
    }
    MetricsEntry* e = &(*cache)[next];
    next = (next + 1) % cache->size();
    e->metrics.emplace(device ? QFontMetricsF(font, device) : QFontMetricsF(font));
    e->spacing = e->metrics->lineSpacing();
    e->widths.clear();
    e->recent.fill({});
    e->font = font;
    e->device = device;
    e->dpi = dpi;
    return *(last = e);
}

TextBox measure(QPainter& g, const QString& text, const QFont& font)
{
    MetricsEntry& e = metricsFor(g, font);
    const qreal spacing = e.spacing;
    if (text.isEmpty())
        return TextBox{0, 0, int(spacing), 0, 0, spacing};
    // Only heap strings are reference counted and so cannot change under a kept copy.
    const bool shared = text.data_ptr().isMutable();
    auto& recent = e.recent[(quintptr(text.constData()) >> 4) & 63];
    if (shared && recent.first.constData() == text.constData() && recent.first.size() == text.size())
        return TextBox{int(recent.second), int(spacing), int(spacing), recent.second, spacing, spacing};
    if (!text.contains(QLatin1Char('\n'))) {
        auto it = e.widths.constFind(text);
        if (it == e.widths.constEnd()) {
            if (e.widths.size() > 4096)
                e.widths.clear();
            it = e.widths.insert(text, e.metrics->horizontalAdvance(text));
        }
        if (shared)
            recent = {text, *it};
        return TextBox{int(*it), int(spacing), int(spacing), *it, spacing, spacing};
    }
    qreal width = 0;
    int lines = 0;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        width = std::max(width, e.metrics->horizontalAdvance(line.toString()));
        ++lines;
    }
    return TextBox{int(width), int(lines * spacing), int(spacing), width, lines * spacing, spacing};
}

// An aliased, one-pixel, solid, opaque line along x or y covers the same pixels as
// the rectangle from its smaller end up to, not including, its larger one (either
// way round), and filling that rectangle is much cheaper than stroking: grid lines
// run the whole height of a pane by the hundred.
bool fillsLikeLine(const QPainter& g, const QPen& pen)
{
    if (pen.style() != Qt::SolidLine || pen.widthF() > 1.0 || pen.brush().style() != Qt::SolidPattern
        || pen.color().alpha() != 255)
        return false;
    if ((g.renderHints() & QPainter::Antialiasing) || g.opacity() != 1.0
        || g.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    // A scaled device widens the line about its centre but the rectangle from its edge.
    const QPaintDevice* device = g.device();
    if (!device || device->devicePixelRatio() != 1.0)
        return false;
    const QTransform t = g.combinedTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
}

// The painter's pen must be `pen` already.
void drawAxisLine(QPainter& g, const QPen& pen, const QPoint& a, const QPoint& b)
{
    if ((a.x() == b.x()) != (a.y() == b.y()) && fillsLikeLine(g, pen)) {
        const QRect r = a.x() == b.x() ? QRect(QPoint(a.x(), std::min(a.y(), b.y())), QPoint(a.x(), std::max(a.y(), b.y()) - 1))
                                       : QRect(QPoint(std::min(a.x(), b.x()), a.y()), QPoint(std::max(a.x(), b.x()) - 1, a.y()));
        g.fillRect(r, pen.color());
        return;
    }
    g.drawLine(a, b);
}

bool overlaps(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Measuring needs a device: a 96-dpi image, the resolution charts are drawn at.
QImage& measureImage()
{
    static QImage* image = new QImage(Dovraui_CreateImage(4, 4));
    return *image;
}

LOGFONTcrx defaultTitleFont()
{
    LOGFONTcrx f = MakeLOGFONTcrx(-13, FW_NORMAL, QStringLiteral("MS Sans Serif"), 0);
    f.font.lfCharSet = 1;
    f.font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    return f;
}

LOGFONTcrx defaultLabelFont()
{
    LOGFONTcrx f = defaultTitleFont();
    f.font.lfHeight = -11;
    return f;
}

const QString kItemNames[14] = {
    QStringLiteral("StyleBMask"), QStringLiteral("AnnoBMask"), QStringLiteral("LabelBMask"),
    QStringLiteral("PenAxis"), QStringLiteral("FontTitle"), QStringLiteral("FontLabel1"),
    QStringLiteral("FontLabel2"), QStringLiteral("FontLabel3"), QStringLiteral("FontLabel4"),
    QStringLiteral("FontLabel5"), QStringLiteral("PenAnno1"), QStringLiteral("PenAnno2"),
    QStringLiteral("TicAnno1"), QStringLiteral("TicAnno2"),
};

bool isNumberType(int type)
{
    return type == DovraType_Int || type == DovraType_UInt;
}

} // namespace GraphAxis_detail

const Qelp_SNKMAP* GraphAxis::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(GraphObject::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_Properties, &GraphAxis::On_VantroProperties),
    });
    return &map;
}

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
    m_title = QString();
    m_fontTitle = DovrauiRecord_ToData(GraphAxis_detail::defaultTitleFont());
    m_fontLabel[0] = DovrauiRecord_ToData(GraphAxis_detail::defaultLabelFont());
    m_fontLabel[1] = DovrauiRecord_ToData(GraphAxis_detail::defaultLabelFont());
    for (int i = 2; i < 5; ++i)
        m_fontLabel[i] = DovraData(QByteArray(kLOGFONTcrxSize, '\0'), DovraType_Blob);
    m_styleBMask = 0x48540u;
    m_annoBMask = 0x2001805u;
    m_labelBMask = 0x80u;
    m_penAxis = DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0xE6E3E3));
    m_penAnno1 = DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0xE6E3E3));
    m_penAnno2 = DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0xEDEBEB));
    m_ticAnno1 = 4;
    m_ticAnno2 = 2;
    m_scaleDoS = 1;
    m_manualLimitMin = 0.0;
    m_manualLimitMax = 0.0;
    m_lastLabelRect = RECT{};
    // A new axis has its scale and labels still to work out.
    m_recalcMask = GRM_Scale | GRM_Labels;
}

GraphAxis::~GraphAxis()
{
    if (CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd())
        pane->DetachPropList(this);
    if (m_pretrans)
        m_pretrans->Release();
    for (GraphDSeries* s : m_series)
        s->Release();
}

// ---------------------------------------------------------------------------
// Records

LOGFONTcrx GraphAxis::fontOf(const DovraData& value, const LOGFONTcrx& fallback)
{
    LOGFONTcrx f = fallback;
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
    return fontOf(m_fontTitle, GraphAxis_detail::defaultTitleFont());
}

LOGFONTcrx GraphAxis::GetFontLabel(int level) const
{
    const int i = std::clamp(level, 1, 5) - 1;
    return fontOf(m_fontLabel[i], i < 2 ? GraphAxis_detail::defaultLabelFont() : LOGFONTcrx{});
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
    m_series.push_back(series);
    series->AddRef();
}

int GraphAxis::RemoveDSeries(const QString& tag)
{
    for (auto it = m_series.begin(); it != m_series.end();) {
        if ((*it)->GetTag() == tag) {
            GraphDSeries* s = *it;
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
    if (series == m_pretrans)
        return series;
    if (series)
        series->AddRef();
    if (m_pretrans)
        m_pretrans->Release();
    m_pretrans = series;
    return series;
}

// ---------------------------------------------------------------------------
// Masks, limits, title

unsigned GraphAxis::SetStyle(unsigned set, unsigned clear)
{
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

void GraphAxis::SetScale(int, double, double) {}

QString GraphAxis::SetTitle(const QString& title)
{
    m_title = title.left(2048);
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
        return v == -DBL_MAX ? manual : std::min(v, manual);
    }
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
    return QString::asprintf("%.*f", std::max(0, m_digits), value);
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
    if (m_unitsPerPixel == 0.0)
        return 0.0;
    return (t - Transform(m_scaledLimitMin)) / m_unitsPerPixel;
}

int GraphAxis::Scale2device(double t)
{
    return GraphAxis_detail::toDevice(std::floor(m_cos * Scale2axis(t) + 0.4)) + m_origin.x;
}

double GraphAxis::Descale(double a)
{
    return Transform(m_scaledLimitMin) + a * m_unitsPerPixel;
}

int GraphAxis::AxisPos2devX(double a, int offset) const
{
    const double across = offset ? double(offset) * m_geometry.direction * m_sin : 0.0;
    return GraphAxis_detail::toDevice(std::floor(across + a * m_cos + 0.4)) + m_origin.x;
}

int GraphAxis::AxisPos2devY(double a, int offset) const
{
    const double across = offset ? double(offset) * m_geometry.direction * m_cos : 0.0;
    return m_origin.y - GraphAxis_detail::toDevice(std::floor(across + a * m_sin + 0.4));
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

double GraphAxis::Dev2ValueX(int px)
{
    if (px > m_origin.x)
        return double(px - m_origin.x) * m_unitsPerPixel + m_scaledLimitMin;
    return m_scaledLimitMin;
}

double GraphAxis::Dev2ValueY(int py)
{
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
    if (length != m_length)
        SetRecalcMask(GRM_Scale, 0);
    if (availableDepth != m_geometry.availableDepth)
        SetRecalcMask(GRM_Labels | GRM_Margins, 0);
    m_side = side;
    m_length = length;
    m_geometry.availableDepth = availableDepth;
    const bool vertical = side == 1 || side == 3;
    m_angle = vertical ? 90.0 : 0.0;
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
        if (DovrauiRecord_FromData(*d, f) && (f.font.lfEscapement != escapement || f.font.lfOrientation != escapement)) {
            f.font.lfEscapement = f.font.lfOrientation = escapement;
            *d = DovrauiRecord_ToData(f);
        }
    }

    m_origin.x = originX;
    m_origin.y = originY;
    m_origin.yEnd = originY + int(std::lround(length * m_sin));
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
    SetRecalcMask(GRM_Titles, GRM_Labels);
    m_geometry.labelGap = m_geometry.labelExtent = m_geometry.labelDepth = 0;

    QPainter g(&GraphAxis_detail::measureImage());
    int heights[5];
    int largest = 0;
    for (int i = 0; i < 5; ++i) {
        LOGFONTcrx f;
        const QFont font = DovrauiRecord_FromData(m_fontLabel[i], f) ? MakeFont(f, false) : g.font();
        heights[i] = int(GraphAxis_detail::metricsFor(g, font).spacing);
        largest = std::max(largest, heights[i]);
    }
    for (int i = 0; i < 4; ++i)
        m_geometry.fontHeight[i] = heights[i];
    m_geometry.labelHeight = std::max(0, largest);
    m_geometry.labelGap = std::max(2, m_geometry.labelHeight / 4);

    const unsigned style = GetStyle();
    const bool along = ((style & GAS_Landscape) && IsHorz()) || ((style & GAS_Portrait) && IsVert());
    if (labelsShown()) {
        if (along) {
            m_geometry.labelGap = 2;
            m_geometry.labelExtent = m_geometry.labelHeight;
            m_geometry.labelDepth = m_geometry.labelHeight + 2;
        } else {
            const bool valid = m_scaledLimitMin != -DBL_MAX && m_scaledLimitMax != -DBL_MAX;
            const QString lo = valid ? FormatValue_SigDigits(m_digits, m_scaledLimitMin) : QStringLiteral("0.0");
            const QString hi = valid ? FormatValue_SigDigits(m_digits, m_scaledLimitMax) : QStringLiteral("0.0");
            const QFont font = MakeFont(GetFontLabel(1), false);
            const int w = int(std::max(GraphAxis_detail::measure(g, GraphAxis_Abbreviate(lo), font).exactWidth,
                                       GraphAxis_detail::measure(g, GraphAxis_Abbreviate(hi), font).exactWidth));
            m_geometry.labelExtent = w;
            m_geometry.labelGap = 2;
            m_geometry.labelDepth = w + 2;
        }
    }
    m_geometry.labelExtent2 = m_geometry.labelExtent;
    return m_geometry.labelDepth;
}

int GraphAxis::RecalcTitles()
{
    if (!(m_recalcMask & GRM_Titles))
        return m_geometry.titleDepth;
    SetRecalcMask(0, GRM_Titles);
    m_geometry.titleOffset = m_geometry.titleHeight = m_geometry.titleDepth = 0;
    if (IsScanning())
        return 0;
    const unsigned style = GetStyle();
    if ((style & GAS_LabelsAlways) && (style & GAS_TitleVisible)) {
        QPainter g(&GraphAxis_detail::measureImage());
        const int h = int(GraphAxis_detail::metricsFor(g, MakeFont(GetFontTitle(), false)).spacing);
        m_geometry.titleOffset = m_geometry.labelDepth;
        m_geometry.titleHeight = m_geometry.titleDepth = h;
    }
    return m_geometry.titleDepth;
}

// ---------------------------------------------------------------------------
// Drawing

void GraphAxis::DoDraw(QPainter& g)
{
    DoDrawBase(g);
}

void GraphAxis::DoDrawBase(QPainter& g)
{
    const unsigned style = GetStyle();
    const QString title = GetTitle();
    if (m_geometry.titleDepth > 0 && !title.isEmpty() && IsObjectEoD()) {
        const LOGFONTcrx tf = GetFontTitle();
        const QFont font = MakeFont(tf, false);
        const QBrush brush(COLORREF_ToQColor(tf.crText));
        const int width = int(GDIp_GetStringWidth(g, title, font));
        const int eff = GetLengthEffective();
        int pos = (style & GAS_TitleStart) ? 0 : (style & GAS_TitleEnd) ? eff - width : (eff - width) / 2;
        const int m = m_geometry.marginDepth < m_geometry.availableDepth
                          ? m_geometry.availableDepth - m_geometry.titleHeight
                          : m_geometry.titleOffset;
        switch (m_side) {
        case 0:
            GDIp_DrawString(g, title, font, QPointF(AxisPos2devX(pos, -m), AxisPos2devY(pos, -m)), brush, 0);
            break;
        case 2: {
            const int off = -(m + m_geometry.titleHeight);
            GDIp_DrawString(g, title, font, QPointF(AxisPos2devX(pos, off), AxisPos2devY(pos, off)), brush, 0);
            break;
        }
        case 1:
        case 3: {
            const int off = m_side == 1 ? -(m + m_geometry.titleHeight) : -m;
            try {
                GDIp_DrawStringPortrait(g, title, font, QPointF(AxisPos2devX(pos, off), AxisPos2devY(pos, off)), brush, 0);
            } catch (const Qelpevent&) {
                // An inactive painter draws nothing; the title is not worth a report.
            }
            break;
        }
        default:
            break;
        }
    }
    const QPen axisPen = MakePen(GetPenAxis());
    g.save();
    g.setPen(axisPen);
    g.drawLine(QPoint(AxisPos2devX(0, 0), AxisPos2devY(0, 0)), QPoint(AxisPos2devX(m_length, 0), AxisPos2devY(m_length, 0)));
    g.restore();

    RECT hit{AxisPos2devX(0, 0), AxisPos2devY(0, 0), AxisPos2devX(m_length, -m_geometry.availableDepth),
             AxisPos2devY(m_length, -m_geometry.availableDepth)};
    hit.NormalizeRect();
    m_rect = hit;
    DoLabelFlush(g);
}

void GraphAxis::DoAnnotation(QPainter& g, double value, int inner, int outer, const QPen& pen)
{
    const double a = Scale2axis(Transform(value));
    // Marks come by the hundred: the pen is set, not saved and restored.
    if (g.pen() != pen)
        g.setPen(pen);
    GraphAxis_detail::drawAxisLine(g, pen, QPoint(AxisPos2devX(a, -inner), AxisPos2devY(a, -inner)),
                                   QPoint(AxisPos2devX(a, outer), AxisPos2devY(a, outer)));
}

void GraphAxis::DrawGridLine(QPainter& g, double value, const QPen& pen)
{
    const double a = Scale2axis(Transform(value));
    if (g.pen() != pen)
        g.setPen(pen);
    GraphAxis_detail::drawAxisLine(g, pen, QPoint(AxisPos2devX(a, 0), AxisPos2devY(a, 0)),
                                   QPoint(AxisPos2devX(a, m_gridWidth), AxisPos2devY(a, m_gridWidth)));
}

bool GraphAxis::DoAnnotationLevel(QPainter& g, double value, unsigned mask, int level, const QPen& pen, int tic)
{
    const unsigned bit = 1u << (level - 1);
    if (mask & bit)
        DrawGridLine(g, value, pen);
    else if (mask & (bit << 8))
        DoAnnotation(g, value, 0, tic, pen);
    else if (mask & (bit << 16))
        DoAnnotation(g, value, tic, 0, pen);
    else if (mask & (bit << 24))
        DoAnnotation(g, value, tic, tic, pen);
    else
        return false;
    return true;
}

bool GraphAxis::DoLabel(QPainter& g, const QFont& font, double value, const QString& text, int level, bool measureOnly)
{
    const QString t = GraphAxis_Abbreviate(text);
    const unsigned style = GetStyle();
    const bool landscape = !(style & GAS_Portrait);
    const double a = Scale2axis(Transform(value));
    const SAxisAnchor anchor = GraphAxis_LabelAnchor(m_side, style, m_geometry.labelHeight);
    const int x = AxisPos2devX(a, -m_geometry.labelGap) + anchor.dx;
    const int y = AxisPos2devY(a, -m_geometry.labelGap) + anchor.dy;

    // The box the text will cover once drawn with this anchor code.
    const GraphAxis_detail::TextBox tb = GraphAxis_detail::measure(g, t, font);
    const QSize box(tb.width, tb.height);
    const int w = box.width();
    const int h = tb.lineSpacing;
    RECT r;
    if (landscape) {
        int left = x, top = y;
        if (anchor.code & 1)
            left -= w / 2;
        else if (!(anchor.code & 2) && (anchor.code & 4))
            left -= w;
        if (anchor.code & 0x20)
            top -= h / 2;
        else if (anchor.code & 0x40)
            top -= h;
        r = RECT{left, top, left + w, top + box.height()};
    } else {
        // Turned text reads upwards from its point: it covers h across and w along.
        int left = x, top = y - w;
        if (anchor.code & 1)
            top += w / 2;
        else if (!(anchor.code & 2) && (anchor.code & 4))
            top += w;
        if (anchor.code & 0x20)
            left -= h / 2;
        else if (anchor.code & 0x40)
            left -= h;
        r = RECT{left, top, left + box.height(), top + w};
    }

    if (!measureOnly && !t.isEmpty()) {
        auto& q = GraphAxis_detail::queue();
        bool keep = true;
        for (int i = int(q.size()) - 1; i >= 0; --i) {
            if (!GraphAxis_detail::overlaps(q[size_t(i)].rect, r))
                continue;
            if (level >= q[size_t(i)].level) {
                keep = false;
                break;
            }
            q.erase(q.begin() + i);
        }
        if (keep) {
            const COLORREF colour = GetFontLabel(level >= 2 && level <= 5 ? level : 1).crText;
            q.push_back(SAxisLabel{t, r, landscape, level, font, float(x), float(y), anchor.code, colour});
        }
    }
    m_lastLabelRect = r;
    m_lastLabelLevel = level;
    return false;
}

bool GraphAxis::DoLabel(QPainter& g, double value, const QString& text, int level, bool measureOnly)
{
    const int lv = (level >= 1 && level <= 4) ? level : 1;
    return DoLabel(g, MakeFont(GetFontLabel(lv), (GetStyle() & GAS_Portrait) != 0), value, text, level, measureOnly);
}

bool GraphAxis::DoLabelGDI(QPainter& dc, const QFont& font, double value, const QString& text, int level, bool measureOnly)
{
    const QString t = GraphAxis_Abbreviate(text);
    const unsigned style = GetStyle();
    const bool landscape = !(style & GAS_Portrait);
    const int offset = (style & GAS_LabelsLeft) ? 0 : (style & GAS_LabelsRight) ? 1 : 2;
    const int h1 = std::abs(GetFontLabel(1).font.lfHeight);
    unsigned align = 0;
    int dx = 0, dy = 0;
    switch (m_side) {
    case 1: {
        static const unsigned land[3] = {TA_RIGHT, TA_RIGHT | TA_BOTTOM, TA_RIGHT | TA_BOTTOM};
        static const unsigned port[3] = {TA_BOTTOM, TA_BOTTOM, TA_CENTER | TA_BOTTOM};
        align = landscape ? land[offset] : port[offset];
        if (landscape && offset == 2)
            dy = h1 / 2;
        break;
    }
    case 2: {
        static const unsigned both[3] = {TA_BOTTOM, TA_RIGHT | TA_BOTTOM, TA_CENTER | TA_BOTTOM};
        align = both[offset];
        break;
    }
    case 3: {
        static const unsigned land[3] = {TA_LEFT, TA_BOTTOM, TA_BOTTOM};
        static const unsigned port[3] = {TA_LEFT, TA_BOTTOM, TA_CENTER};
        align = landscape ? land[offset] : port[offset];
        if (landscape && offset == 2)
            dy = h1 / 2;
        break;
    }
    default: {
        static const unsigned land[3] = {TA_BOTTOM, TA_RIGHT | TA_BOTTOM, TA_CENTER | TA_BOTTOM};
        static const unsigned port[3] = {TA_RIGHT, TA_RIGHT, TA_RIGHT | TA_BOTTOM};
        align = landscape ? land[offset] : port[offset];
        if (landscape)
            dy = m_geometry.labelExtent;
        else if (offset == 2)
            dx = h1 / 2;
        break;
    }
    }
    const double a = Scale2axis(Transform(value));
    const int x = AxisPos2devX(a, -m_geometry.labelGap) + dx;
    const int y = AxisPos2devY(a, -m_geometry.labelGap) + dy;

    dc.save();
    dc.setFont(font);
    const QRect box = CDC_GetStringRect(&dc, t);
    int left = x, top = y;
    if ((align & TA_CENTER) == TA_CENTER)
        left -= box.width() / 2;
    else if (align & TA_RIGHT)
        left -= box.width();
    if (align & TA_BOTTOM)
        top -= box.height();
    RECT r{left, top, left + box.width(), top + box.height()};
    if (GraphAxis_detail::overlaps(r, m_lastLabelRect) && level < m_lastLabelLevel) {
        // The more important label wins: wipe the one drawn before.
        const QRect old = m_lastLabelRect.ToQRect();
        dc.fillRect(old, dc.background());
        m_lastLabelRect = RECT{};
    }
    if (!measureOnly && !t.isEmpty()) {
        const int lv = (level >= 2 && level <= 5) ? level : 1;
        const COLORREF colour = GetFontLabel(lv).crText;
        if (landscape) {
            CDC_TextOut(&dc, x, y, t, align, colour);
        } else {
            dc.translate(x, y);
            dc.rotate(270.0);
            CDC_TextOut(&dc, 0, 0, t, align, colour);
        }
    }
    dc.restore();
    m_lastLabelRect = r;
    m_lastLabelLevel = level;
    return false;
}

bool GraphAxis::DoLabelGDI(QPainter& dc, double value, const QString& text, int level, bool measureOnly)
{
    if (level < 1 || level > 4)
        return false;
    return DoLabelGDI(dc, MakeFont(GetFontLabel(level), (GetStyle() & GAS_Portrait) != 0), value, text, level, measureOnly);
}

bool GraphAxis::DoLabelReset()
{
    GraphAxis_detail::queue().clear();
    return true;
}

const std::vector<SAxisLabel>& GraphAxis::LabelQueue()
{
    return GraphAxis_detail::queue();
}

bool GraphAxis::DoLabelFlush(QPainter& g)
{
    // Placed and drawn as GDIp_DrawString and GDIp_DrawStringPortrait do, with the
    // metrics kept and the painter's state saved once rather than per label.
    auto& q = GraphAxis_detail::queue();
    if (g.isActive() && !q.empty()) {
        g.save();
        const QFont* font = nullptr;
        COLORREF colour = 0;
        bool penSet = false;
        for (const SAxisLabel& label : q) {
            const GraphAxis_detail::TextBox tb = GraphAxis_detail::measure(g, label.text, label.font);
            const QSizeF box(tb.exactWidth, tb.exactHeight);
            const qreal height = tb.exactSpacing;
            if (!font || !(*font == label.font)) {
                g.setFont(label.font);
                font = &label.font;
            }
            if (!penSet || colour != label.colour) {
                g.setPen(QPen(QBrush(COLORREF_ToQColor(label.colour)), 1));
                colour = label.colour;
                penSet = true;
            }
            qreal x = label.x, y = label.y;
            const unsigned align = label.code;
            const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
            if (label.horizontal) {
                if (align & GDIp_AlignCenter)
                    x -= box.width() / 2;
                else if (!(align & GDIp_AlignLeft) && (align & GDIp_AlignRight))
                    x -= box.width();
                if (align & GDIp_AlignMiddle)
                    y -= height / 2;
                else if (align & GDIp_AlignBottom)
                    y -= height;
                g.drawText(QRectF(QPointF(x, y), box), flags, label.text);
            } else {
                if (align & GDIp_AlignCenter)
                    y += box.width() / 2;
                else if ((align & GDIp_AlignRight) && !(align & GDIp_AlignLeft))
                    y += box.width();
                if (align & GDIp_AlignMiddle)
                    x -= height / 2;
                else if (align & GDIp_AlignBottom)
                    x -= height;
                const QTransform saved = g.worldTransform();
                g.translate(x, y);
                g.rotate(270);
                g.drawText(QRectF(QPointF(0, 0), box), flags, label.text);
                g.setWorldTransform(saved);
            }
        }
        g.restore();
    }
    GraphAxis_detail::flushed().swap(q);
    q.clear();
    return true;
}

const std::vector<SAxisLabel>& GraphAxis::LastFlushedLabels()
{
    return GraphAxis_detail::flushed();
}

// ---------------------------------------------------------------------------
// Properties in the data tree

DovraField GraphAxis::globalsFor(GraphObject* parent, const DovraField& ownNode)
{
    if (parent) {
        DovraField g = parent->GetRootObject()->r_GridPropsGlobal();
        if (g)
            return g;
    }
    if (m_globals)
        return m_globals;
    return ownNode.r_Attr().DeclareItem(QStringLiteral("Globals"));
}

void GraphAxis::bindOrDrop(const DovraField& node, const QString& name, DovraData& member)
{
    if (member.IsBound()) {
        const DovraField item = member.BoundItem();
        if (item.GetParent() != node) {
            node.Delete(name);
            return;
        }
    }
    node.BindItem(name, member);
}

void GraphAxis::applyScalingRule()
{
    if (!(GetStyle() & GAS_ScaleMask))
        m_styleBMask = GetStyle() | GAS_ScaleDynamic;
}

DovraField GraphAxis::CreateGridProps(GraphObject* parent, DovraField& node)
{
    if (!m_axisProps)
        m_axisProps = node.DeclareItem(QStringLiteral("GraphAxis"));
    m_axisProps.BindItem(QStringLiteral("Title"), m_title);
    m_axisProps.BindItem(QStringLiteral("StyleBMask"), m_styleBMask);
    applyScalingRule();
    bindOrDrop(m_axisProps, QStringLiteral("AnnoBMask"), m_annoBMask);
    bindOrDrop(m_axisProps, QStringLiteral("LabelBMask"), m_labelBMask);
    bindOrDrop(m_axisProps, QStringLiteral("PenAxis"), m_penAxis);
    bindOrDrop(m_axisProps, QStringLiteral("FontTitle"), m_fontTitle);
    for (int i = 0; i < 5; ++i)
        bindOrDrop(m_axisProps, QStringLiteral("FontLabel%1").arg(i + 1), m_fontLabel[i]);
    bindOrDrop(m_axisProps, QStringLiteral("PenAnno1"), m_penAnno1);
    bindOrDrop(m_axisProps, QStringLiteral("PenAnno2"), m_penAnno2);
    bindOrDrop(m_axisProps, QStringLiteral("TicAnno1"), m_ticAnno1);
    bindOrDrop(m_axisProps, QStringLiteral("TicAnno2"), m_ticAnno2);
    m_axisProps.BindItem(QStringLiteral("ManualLimitMin"), m_manualLimitMin);
    m_axisProps.BindItem(QStringLiteral("ManualLimitMax"), m_manualLimitMax);
    // Settings may have changed what the labels and the scale need.
    SetRecalcMask(GRM_Scale | GRM_Labels | GRM_Margins, 0);
    return GraphObject::CreateGridProps(parent, m_axisProps);
}

void GraphAxis::copyBaseItems(DovraField& field)
{
    const DovraField child = field.DeclareItem(QStringLiteral("GraphAxis"));
    DovraData* members[14] = {&m_styleBMask, &m_annoBMask, &m_labelBMask, &m_penAxis, &m_fontTitle,
                              &m_fontLabel[0], &m_fontLabel[1], &m_fontLabel[2], &m_fontLabel[3], &m_fontLabel[4],
                              &m_penAnno1, &m_penAnno2, &m_ticAnno1, &m_ticAnno2};
    for (int i = 0; i < 14; ++i)
        child.r_Desc().PushBack(GraphAxis_detail::kItemNames[i], DovraData(*members[i]));
}

bool GraphAxis::pasteItem(const DovraField& from, const QString& name, DovraData& member)
{
    const DovraField item = from.SelectItem(name);
    if (!item)
        return false;
    const DovraData value = item.r_data();
    const int type = member.c_type();
    if (type == DovraType_Blob) {
        // Records only in their exact size.
        if (value.c_type() != DovraType_Blob || value.c_size() != member.c_size())
            return false;
    } else if (GraphAxis_detail::isNumberType(type)) {
        if (!GraphAxis_detail::isNumberType(value.c_type()) || value.IsNull())
            return false;
        if (type == DovraType_UInt) {
            member = value.c_uint();
            return true;
        }
        member = value.c_int();
        return true;
    } else if (value.c_type() != type) {
        return false;
    }
    member = value;
    return true;
}

void GraphAxis::pasteBaseItems(const DovraField& child)
{
    DovraData* members[14] = {&m_styleBMask, &m_annoBMask, &m_labelBMask, &m_penAxis, &m_fontTitle,
                              &m_fontLabel[0], &m_fontLabel[1], &m_fontLabel[2], &m_fontLabel[3], &m_fontLabel[4],
                              &m_penAnno1, &m_penAnno2, &m_ticAnno1, &m_ticAnno2};
    pasteItem(child, GraphAxis_detail::kItemNames[0], m_styleBMask);
    applyScalingRule();
    for (int i = 1; i < 14; ++i)
        pasteItem(child, GraphAxis_detail::kItemNames[i], *members[i]);
    SetRecalcMask(GRM_Scale | GRM_Labels | GRM_Margins, 0);
}

void GraphAxis::CopyGridProps(DovraField& field, int)
{
    copyBaseItems(field);
}

void GraphAxis::PasteGridProps(DovraField& field, int flag)
{
    const DovraField child = field.SelectItem(QStringLiteral("GraphAxis"));
    if (!child)
        return;
    pasteBaseItems(child);
    GraphObject::PasteGridProps(field, flag);
}

int GraphAxis::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    const QString name = edited.GetName();
    auto is = [&](const char* key) { return name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0; };
    const DovraData value = edited.r_data();
    if (is("Title")) {
        m_title = value.c_wstr();
        SetRecalcMask(GRM_Titles | GRM_Margins, 0);
        return 1;
    }
    if (is("StyleBMask")) {
        unsigned style = value.c_uint();
        if (!(style & GAS_TitleVisible))
            style &= ~GAS_TitleShown2;
        m_styleBMask = style;
        applyScalingRule();
        // Orientation and offsets change what the labels need.
        SetRecalcMask(GRM_Scale | GRM_Labels | GRM_Margins, 0);
        RecalcLayout(GRM_Client);
        return 1;
    }
    if (is("AnnoBMask")) {
        m_annoBMask = value.c_uint();
        return 1;
    }
    if (is("LabelBMask")) {
        m_labelBMask = value.c_uint();
        return 1;
    }
    if (is("TicAnno1")) {
        m_ticAnno1 = value.c_int();
        return 1;
    }
    if (is("TicAnno2")) {
        m_ticAnno2 = value.c_int();
        return 1;
    }
    DovraData* pens[3] = {&m_penAxis, &m_penAnno1, &m_penAnno2};
    const char* penNames[3] = {"PenAxis", "PenAnno1", "PenAnno2"};
    for (int i = 0; i < 3; ++i) {
        if (is(penNames[i])) {
            LOGPEN pen;
            if (DovrauiRecord_FromData(value, pen))
                *pens[i] = DovrauiRecord_ToData(pen);
            return 1;
        }
    }
    DovraData* fonts[3] = {&m_fontTitle, &m_fontLabel[0], &m_fontLabel[1]};
    const char* fontNames[3] = {"FontTitle", "FontLabel1", "FontLabel2"};
    for (int i = 0; i < 3; ++i) {
        if (is(fontNames[i])) {
            LOGFONTcrx font;
            if (DovrauiRecord_FromData(value, font)) {
                font.font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
                *fonts[i] = DovrauiRecord_ToData(font);
                SetRecalcMask(GRM_Labels | GRM_Margins, 0);
            }
            return 1;
        }
    }
    if (is("ManualLimitMin") || is("ManualLimitMax")) {
        (is("ManualLimitMin") ? m_manualLimitMin : m_manualLimitMax) = value.c_double();
        // A new limit needs a new scale.
        SetRecalcMask(GRM_Scale, 0);
        RecalcLayout(0);
        return 1;
    }
    return GraphObject::UpdateGridProps(edited, flags);
}

int GraphAxis::On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam)
{
    // The pane and the axis belong to the user-interface thread: a call that
    // arrives on another one is queued for it.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!QelpeerContext(VantroUIThreadID()) && app && QThread::currentThread() != app->thread())
        return QelpeerContextSwap(nullptr, QELP_MSG_UITHREAD);
    CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
    if (!pane)
        return 0;
    if (!CQelpropertiesWnd::IsEditOfList(wParam, lParam, m_guid) || !edited)
        return 1;
    UpdateGridProps(*edited, 1);
    pane->EmptyPropList();
    OnDAxisProperties();
    InvalidateParentWnd();
    return 1;
}

// ---------------------------------------------------------------------------
// Property pane

void GraphAxis::OnDAxisProperties()
{
    CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
    if (!pane || pane->IsPropList(m_guid))
        return;
    pane->CreatePropList(this, m_guid, SNK_Properties);
    LatchWithQelpropsWnd(pane, nullptr);
    pane->ExpandAll(true);
}

void GraphAxis::OnUpdateDAxisProperties(VantroCmdUI& ui)
{
    CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
    ui.Enable(true);
    ui.SetCheck(pane && pane->IsPropList(m_guid) ? 1 : 0);
}

void GraphAxis::DoAxisProperties_(QelpeerTarget* owner, unsigned sinkCode, bool force)
{
    CQelpropertiesWnd* pane = CQelpropertiesWnd::GetDefaultWnd();
    if (!pane || (!force && pane->IsPropList(m_guid)))
        return;
    pane->CreatePropList(owner, m_guid, sinkCode);
    LatchWithQelpropsWnd(pane, nullptr);
}

CMFCPropertyGridBnumProperty* GraphAxis::AddBMaskRow(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* group,
                                                     const DovraData& mask, const QString& title,
                                                     const QString& description, std::initializer_list<BMaskOption> options)
{
    CMFCPropertyGridBnumProperty* row = pane->AddItem_BNUM(group, mask.BoundItem(), title, description);
    if (!row)
        return nullptr;
    for (const BMaskOption& o : options)
        row->AddOptionBMask(QString::fromLatin1(o.text), o.bits);
    row->SetBMask(mask.c_uint());
    return row;
}

CMFCPropertyGridProperty* GraphAxis::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    if (!pane || !m_axisProps)
        return nullptr;
    GetTitle();
    CMFCPropertyGridProperty* group = pane->AddGroup_HEADING(parent, QStringLiteral("Axis Title"),
                                                             QStringLiteral("Axis title details and display management"));
    pane->AddItem(group, m_title.BoundItem(), QStringLiteral("Axis Title"),
                  QStringLiteral("Specifies the title that will be applied to the Axis"));
    AddBMaskRow(pane, group, m_styleBMask, QStringLiteral("Title Offset"),
                               QStringLiteral("Common offset that will be used for all axis titles"),
                               {{"Left", 0x5000}, {"Centre", 0x9000}, {"Right", 0x11000}});
    AddBMaskRow(pane, group, m_styleBMask, QStringLiteral("Labels Offset"),
                               QStringLiteral("Global offset that will be used for all axis value labels"),
                               {{"Left", 0x80}, {"Centre", 0x100}, {"Right", 0x200}});
    AddBMaskRow(pane, group, m_annoBMask, QStringLiteral("Primary Annotation"),
                               QStringLiteral("Primary annotation style from Grid, Internal & External Tics, Checks or none"),
                               {{"Grid", 0x1}, {"Internal Tics", 0x100}, {"External Tics", 0x10000},
                                {"Checks", 0x1000000}, {"None", 0}});
    AddBMaskRow(pane, group, m_annoBMask, QStringLiteral("Secondary Annotation"),
                               QStringLiteral("Secondary annotation style from Grid, Internal & External Tics, Checks or none"),
                               {{"Grid", 0x2}, {"Internal Tics", 0x200}, {"External Tics", 0x20000},
                                {"Checks", 0x2000000}, {"None", 0}});
    return group;
}

CMFCPropertyGridProperty* GraphAxis::LatchWithQelpropsWnd(GraphObject* object, CQelpropertiesWnd* pane,
                                                          CMFCPropertyGridProperty* parent)
{
    if (!object || !pane)
        return nullptr;
    const DovraField globals = object->GetRootObject()->r_GridPropsGlobal();
    const DovraField node = globals.SelectItem(QStringLiteral("GraphAxis"));
    if (!node)
        return nullptr;
    auto item = [&](const char* key) { return node.SelectItem(QString::fromLatin1(key)); };
    CMFCPropertyGridProperty* first = pane->AddGroup_HEADING(parent, QStringLiteral("Axis, Titles and Labelling"),
                                                             QStringLiteral("Common axis, titles and labelling cosmetrics"));
    if (auto f = item("PenAxis"))
        pane->AddItem_PEN(first, f, QStringLiteral("Axis Pen"), QStringLiteral("Common pen that will be used for all axis base lines"));
    if (auto f = item("FontTitle"))
        pane->AddItem_FONTcrx(first, f, QStringLiteral("Title Font"), QStringLiteral("Common font that will be used for all axis titles"));
    if (auto f = item("FontLabel1"))
        pane->AddItem_FONTcrx(first, f, QStringLiteral("Labels Font"),
                              QStringLiteral("Common font that will be used for all axis value labels"));
    CMFCPropertyGridProperty* second = pane->AddGroup_HEADING(parent, QStringLiteral("Axis Gridding, Checks and Tics"),
                                                              QStringLiteral("Common vertical axis gridding, checks and tics"));
    if (auto f = item("PenAnno1"))
        pane->AddItem_PEN(second, f, QStringLiteral("Primary Pen"),
                          QStringLiteral("Common pen that will be used to draw primary axis gridding, checks and tics"));
    if (auto f = item("TicAnno1"))
        pane->AddItem(second, f, QStringLiteral("Primary check size"), QStringLiteral("Common size of primary axis checks and tics"));
    if (auto f = item("PenAnno2"))
        pane->AddItem_PEN(second, f, QStringLiteral("Secondary Pen"),
                          QStringLiteral("Common pen that will be used to draw secondary axis gridding, checks and tics"));
    if (auto f = item("TicAnno2"))
        pane->AddItem(second, f, QStringLiteral("Secondary check size"),
                      QStringLiteral("Common size of secondary axis checks and tics"));
    return first;
}

// ---------------------------------------------------------------------------
// Context menu and commands

namespace GraphAxis_detail {

QMenu* buildAxisMenu(QObject* owner, QWidget* parent)
{
    const VantroMenuItem sep{};
    const VantroMenuItem copy{ID_ObjectCopy, QStringLiteral("Copy"), {}};
    const VantroMenuItem paste{ID_ObjectPaste, QStringLiteral("Paste"), {}};
    const VantroMenuItem dyn{ID_ScaleDynamic, QStringLiteral("Dynamic Scaling"), {}};
    const VantroMenuItem ser{ID_ScaleSeries, QStringLiteral("DSeries Scaling"), {}};
    const VantroMenuItem man{ID_ScaleManual, QStringLiteral("Manual Scaling"), {}};
    const VantroMenuItem props{ID_AxisProperties, QStringLiteral("Properties..."), {}};
    const VantroMenuItem logProps{ID_LogProperties, QStringLiteral("Properties..."), {}};
    const std::vector<VantroMenuItem> items = {
        {ID_DrawingAxis, QStringLiteral("DrawingAxis(0)"), {}},
        {0, QStringLiteral("PeriodAxis(1)"), {copy, paste, sep, {ID_PeriodProperties, QStringLiteral("Properties..."), {}}}},
        {0, QStringLiteral("LinearAxis(2)"), {dyn, ser, man, sep, copy, paste, sep, props}},
        {0, QStringLiteral("LogAxis(3)"), {dyn, ser, man, sep, copy, paste, sep, logProps}},
        {0, QStringLiteral("LogLinearAxis(4)"),
         {{ID_LogLinear, QStringLiteral("Linear"), {}}, {ID_LogLogarithmic, QStringLiteral("Logarithmic"), {}}, sep, dyn,
          ser, man, sep, copy, paste, sep, logProps}},
        {0, QStringLiteral("PFigurePeriodAxis(5)"), {copy, paste, sep, props}},
        {0, QStringLiteral("PFigureLinearAxis(6)"), {copy, paste, sep, props}},
        {0, QStringLiteral("StaticLinearAxis(7)"), {{ID_ScaleDynamic, QStringLiteral("Static Limits"), {}}, sep, copy, paste, sep, props}},
    };
    return VantroMenu_Build(items, owner, parent);
}

} // namespace GraphAxis_detail

QMenu* GraphAxis::DoContextMenu(QWidget* window, const QPoint&)
{
    if (!m_menu)
        m_menu = GraphAxis_detail::buildAxisMenu(window, nullptr);
    const QList<QAction*> actions = m_menu->actions();
    if (m_menuIndex < 0 || m_menuIndex >= actions.size())
        return nullptr;
    return actions[m_menuIndex]->menu();
}

void GraphAxis::OnDAxisContextRange(unsigned command)
{
    switch (command) {
    case ID_ScaleDynamic:
        SetStyle(GAS_ScaleDynamic, GAS_ScaleMask);
        break;
    case ID_ScaleSeries:
        SetStyle(GAS_ScaleSeries, GAS_ScaleMask);
        break;
    case ID_ScaleManual:
        SetStyle(GAS_ScaleManual, GAS_ScaleMask);
        break;
    case ID_LogProperties:
    case ID_AxisProperties:
        OnDAxisProperties();
        return;
    default:
        break;
    }
    SetRecalcMask(GRM_Scale | GRM_Client, 0);
    InvalidateParentWnd();
}

void GraphAxis::OnUpdateDAxisContextRange(VantroCmdUI& ui)
{
    const unsigned style = GetStyle();
    switch (ui.m_nID) {
    case ID_ScaleDynamic:
    case ID_ScaleSeries:
    case ID_ScaleManual: {
        const unsigned bit = ui.m_nID == ID_ScaleDynamic ? GAS_ScaleDynamic
                             : ui.m_nID == ID_ScaleSeries ? GAS_ScaleSeries : GAS_ScaleManual;
        ui.Enable(true);
        ui.SetRadio((style & bit) != 0);
        break;
    }
    case ID_LogProperties:
    case ID_AxisProperties:
        ui.Enable(true);
        break;
    default:
        ui.Enable(false);
        break;
    }
}

void GraphAxis::OnObjectCopy()
{
    DovraField field{QString()};
    CopyGridProps(field, 0);
    Copy2Clipboard(QStringLiteral("GraphAxis"), m_tag, field);
}

void GraphAxis::OnUpdateObjectCopy(VantroCmdUI& ui)
{
    ui.Enable(true);
}

void GraphAxis::OnObjectPaste()
{
    CWaitCursor wait;
    try {
        const UINT format = Vantro_RegisterClipboardFormat(ClipboardFormatName());
        if (format && Vantro_IsClipboardFormatAvailable(format)) {
            DovraField tree = Vantro_Clipboard2Paste(GetParentWnd(), format);
            // Only axis settings copied from an axis of the same tag.
            if (tree && tree.GetName().compare(QLatin1String("GraphAxis"), Qt::CaseInsensitive) == 0
                && tree.r_data().c_wcsicmp(m_tag) == 0) {
                PasteGridProps(tree, 0);
                InvalidateParentWnd();
            }
        }
    } catch (...) {
        // Raised events as they are, anything else under this module's name.
        Qelpevent_FromCurrent(QStringLiteral("GraphAxis::OnObjectPaste")).Cancel(true);
    }
}

void GraphAxis::OnUpdateObjectPaste(VantroCmdUI& ui)
{
    const QString kind = LastCopiedKind();
    const QString text = LastCopiedText();
    ui.Enable(kind == QLatin1String("GraphAxis") && text.compare(m_tag, Qt::CaseInsensitive) == 0);
    QString caption = QStringLiteral("Paste");
    if (!kind.isEmpty()) {
        if (kind == QLatin1String("GraphLabel"))
            caption = QStringLiteral("Paste (Label %1)").arg(text);
        else if (kind == QLatin1String("GraphDTools"))
            caption = QStringLiteral("Paste (DTool %1)").arg(text);
        else if (kind == QLatin1String("GraphDCurve"))
            caption = QStringLiteral("Paste (DCurve %1)").arg(text);
        else if (kind == QLatin1String("GraphAxis"))
            caption = QStringLiteral("Paste (Axis %1)").arg(text);
    }
    ui.SetText(caption);
}
