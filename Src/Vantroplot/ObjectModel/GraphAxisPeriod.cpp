#include "ObjectModel/GraphAxisPeriod.h"
#include "ObjectModel/GraphSettings.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxisScale.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiDC.h"

#include <QByteArray>
#include <QPainter>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <functional>
#include <unordered_map>
#include <cmath>

namespace GraphAxisPeriod_detail {

// Masks a unit starts with, by EPUnits (index 0 unused).
constexpr unsigned kAnnoDefault[6] = {0, 0x1, 0x1, 0x403, 0x807, 0x807};
constexpr unsigned kLabelDefault[6] = {0, 0x80, 0x80, 0x1080, 0x21080, 0x420080};

const char* const kLevelNames[5] = {"Year", "Quarter", "Month", "Week", "Day"};

LOGFONTcrx levelFont(int weight)
{
    LOGFONTcrx f = MakeLOGFONTcrx(-11, weight, QStringLiteral("MS Sans Serif"), 0);
    f.font.lfCharSet = 1;
    f.font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    return f;
}

constexpr COLORREF kPenColour[5] = {0xE6E3E3, 0xEBEBEB, 0xEBEBEB, 0xC0C0C0, 0xC0C0C0};
constexpr int kTicSize[5] = {8, 8, 6, 4, 3};

// Pixels per period as an int, kept in range.
int pixels(double v)
{
    if (!(v == v))
        return 0;
    return int(std::clamp(v, -1.0e9, 1.0e9));
}

// "1" to "31" made once: a long axis labels thousands of weeks.
QString dayNumber(int day)
{
    static const QString* const numbers = [] {
        auto* n = new QString[32];
        for (int i = 0; i < 32; ++i)
            n[i] = QString::number(i);
        return n;
    }();
    return day >= 0 && day < 32 ? numbers[day] : QString::number(day);
}

// The longest run 1..n of a condition that holds for 1, 2, ... up to some n and fails
// after it (0 when it fails at 1): doubling while `within`, then halving.
template <class Holds, class Within>
double longestRun(Holds&& holds, Within&& within)
{
    if (!holds(1.0))
        return 0.0;
    double good = 1.0, step = 1.0, bad = 0.0;
    while (within(good + step)) {
        if (!holds(good + step)) {
            bad = good + step;
            break;
        }
        good += step;
        step *= 2.0;
    }
    if (bad == 0.0)
        return good;
    while (bad - good > 1.0) {
        const double mid = std::floor((good + bad) / 2.0);
        (holds(mid) ? good : bad) = mid;
    }
    return good;
}

} // namespace GraphAxisPeriod_detail

const Qelp_SNKMAP* GraphAxisPeriod::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(GraphAxis::QelpeerSnkMap(), {});
    return &map;
}

GraphAxisPeriod::GraphAxisPeriod(const QString& tag, unsigned daysInWeek)
    : GraphAxis(tag)
    , m_daysInWeek(daysInWeek)
{
    using namespace GraphAxisPeriod_detail;
    m_fontLabel[0] = DovrauiRecord_ToData(levelFont(FW_BOLD));
    for (int i = 1; i < 5; ++i)
        m_fontLabel[i] = DovrauiRecord_ToData(levelFont(FW_NORMAL));
    m_penAnno1 = DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, kPenColour[0]));
    m_penAnno2 = DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, kPenColour[1]));
    m_ticAnno1 = kTicSize[0];
    m_ticAnno2 = kTicSize[1];
    for (int i = 0; i < 3; ++i) {
        m_penLevel[i] = DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, kPenColour[i + 2]));
        m_ticLevel[i] = kTicSize[i + 2];
    }
    m_annoBMask = kAnnoDefault[EPUnits_Week];
    m_labelBMask = kLabelDefault[EPUnits_Week];
    m_type = 4;
    m_kindName = QStringLiteral("Period");
    m_menuIndex = 1;
    SetStyle(GAS_LabelsAlways, GAS_TitleVisible);
}

LOGPEN GraphAxisPeriod::GetLevelPen(int level) const
{
    using namespace GraphAxisPeriod_detail;
    const int i = std::clamp(level, 0, 4);
    const LOGPEN fallback = MakeLOGPEN(PS_SOLID, 1, kPenColour[i]);
    if (i == 0)
        return penOf(m_penAnno1, fallback);
    if (i == 1)
        return penOf(m_penAnno2, fallback);
    return penOf(m_penLevel[i - 2], fallback);
}

int GraphAxisPeriod::GetLevelTic(int level) const
{
    const int i = std::clamp(level, 0, 4);
    if (i == 0)
        return m_ticAnno1.c_int();
    if (i == 1)
        return m_ticAnno2.c_int();
    return m_ticLevel[i - 2].c_int();
}

// ---------------------------------------------------------------------------
// Units and settings

int GraphAxisPeriod::SetPUnits(int units)
{
    return setPUnits(units, false);
}

int GraphAxisPeriod::setPUnits(int units, bool force)
{
    using namespace GraphAxisPeriod_detail;
    if (units < EPUnits_Year || units > EPUnits_Day)
        return m_pUnits;
    if (!force && units == m_pUnits)
        return m_pUnits;
    if (m_sharedProps) {
        for (const char* name : kLevelNames)
            m_sharedProps.Delete(QString::fromLatin1(name));
        const DovraField all = m_sharedProps.DeclareItem(QStringLiteral("PeriodUnits"), DovraData(units));
        const DovraField unit = all.DeclareItem(EPUnits_Name(units), DovraData(0));
        m_annoBMask.Bind(unit.r_Attr().DeclareItem(QStringLiteral("AnnoBMask"), DovraData(kAnnoDefault[units])));
        m_labelBMask.Bind(unit.r_Attr().DeclareItem(QStringLiteral("LabelBMask"), DovraData(kLabelDefault[units])));
    } else {
        m_annoBMask = kAnnoDefault[units];
        m_labelBMask = kLabelDefault[units];
    }
    m_pUnits = units;
    SetRecalcMask(GRM_Scale | GRM_Labels, 0);
    return m_pUnits;
}

const SGraphSettings& GraphAxisPeriod::SharedSettings()
{
    using K = EGraphSettingKind;
    // Per level (year, quarter, month, week, day): a font, a pen and a tic size, kept in
    // the node the period axes of a chart share. The first two levels use the base's
    // primary and secondary annotation pens and tics.
    const unsigned font = GSF_TTFont;
    const unsigned labels = GRM_Labels | GRM_Margins;
    static const SGraphSettings table{{
        {.key = "FontYear", .kind = K::Font,
         .member = GraphSettings_Element<GraphAxis, 5, &GraphAxisPeriod::m_fontLabel, 0>, .recalc = labels,
         .flags = font},
        {.key = "FontQuarter", .kind = K::Font,
         .member = GraphSettings_Element<GraphAxis, 5, &GraphAxisPeriod::m_fontLabel, 1>, .recalc = labels,
         .flags = font},
        {.key = "FontMonth", .kind = K::Font,
         .member = GraphSettings_Element<GraphAxis, 5, &GraphAxisPeriod::m_fontLabel, 2>, .recalc = labels,
         .flags = font},
        {.key = "FontWeek", .kind = K::Font,
         .member = GraphSettings_Element<GraphAxis, 5, &GraphAxisPeriod::m_fontLabel, 3>, .recalc = labels,
         .flags = font},
        {.key = "FontDay", .kind = K::Font,
         .member = GraphSettings_Element<GraphAxis, 5, &GraphAxisPeriod::m_fontLabel, 4>, .recalc = labels,
         .flags = font},
        {.key = "FontTitle", .kind = K::Font,
         .member = GraphSettings_Member<GraphAxis, &GraphAxisPeriod::m_fontTitle>, .recalc = labels,
         .flags = font | GSF_NoEdit},
        {"PenYear", K::Pen, GraphSettings_Member<GraphAxis, &GraphAxisPeriod::m_penAnno1>},
        {"PenQuarter", K::Pen, GraphSettings_Member<GraphAxis, &GraphAxisPeriod::m_penAnno2>},
        {"PenMonth", K::Pen, GraphSettings_Element<GraphAxisPeriod, 3, &GraphAxisPeriod::m_penLevel, 0>},
        {"PenWeek", K::Pen, GraphSettings_Element<GraphAxisPeriod, 3, &GraphAxisPeriod::m_penLevel, 1>},
        {"PenDay", K::Pen, GraphSettings_Element<GraphAxisPeriod, 3, &GraphAxisPeriod::m_penLevel, 2>},
        {"TicYear", K::Int, GraphSettings_Member<GraphAxis, &GraphAxisPeriod::m_ticAnno1>},
        {"TicQuarter", K::Int, GraphSettings_Member<GraphAxis, &GraphAxisPeriod::m_ticAnno2>},
        {"TicMonth", K::Int, GraphSettings_Element<GraphAxisPeriod, 3, &GraphAxisPeriod::m_ticLevel, 0>},
        {"TicWeek", K::Int, GraphSettings_Element<GraphAxisPeriod, 3, &GraphAxisPeriod::m_ticLevel, 1>},
        {"TicDay", K::Int, GraphSettings_Element<GraphAxisPeriod, 3, &GraphAxisPeriod::m_ticLevel, 2>},
    }};
    return table;
}

DovraField GraphAxisPeriod::CreateGridProps(GraphObject* parent, DovraField& node)
{
    if (!m_periodProps) {
        m_periodProps = node.DeclareItem(QStringLiteral("GraphAxisPeriod"));
        if (m_periodProps.Exists(QStringLiteral("PenWeek")))
            m_periodProps.Truncate();
    }
    const DovraField globals = globalsFor(parent, m_periodProps);
    m_sharedProps = globals.DeclareItem(QStringLiteral("GraphAxisPeriod"));
    BindSettings(SharedSettings(), m_sharedProps);
    setPUnits(m_pUnits, true);
    return GraphAxis::CreateGridProps(parent, m_periodProps);
}

void GraphAxisPeriod::CopyGridProps(DovraField& field, int flag)
{
    DovraField child = field.DeclareItem(QStringLiteral("GraphAxisPeriod"));
    GraphAxis::CopyGridProps(child, flag);
}

void GraphAxisPeriod::PasteGridProps(DovraField& field, int flag)
{
    DovraField child = field.SelectItem(QStringLiteral("GraphAxisPeriod"));
    GraphAxis::PasteGridProps(child ? child : field, flag);
}

int GraphAxisPeriod::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    int result = ApplySettingEdit(SharedSettings(), edited);
    if (!result)
        result = GraphAxis::UpdateGridProps(edited, flags);
    InvalidateRootWnd();
    return result;
}

// ---------------------------------------------------------------------------
// Scale

double GraphAxisPeriod::WorldValueShift(double value, double shift)
{
    return GraphAxisPeriod_Shift(m_pUnits, value, shift);
}

double GraphAxisPeriod::Transform(double value)
{
    return GraphAxisPeriod_Transform(m_pUnits, m_daysInWeek, value);
}

double GraphAxisPeriod::Detransform(double value)
{
    return GraphAxisPeriod_Detransform(m_pUnits, m_daysInWeek, value);
}

double GraphAxisPeriod::transformedMin()
{
    if (m_tMinUnits != m_pUnits || m_tMinDays != m_daysInWeek || m_tMinOf != m_scaledLimitMin) {
        m_tMin = Transform(m_scaledLimitMin);
        m_tMinOf = m_scaledLimitMin;
        m_tMinUnits = m_pUnits;
        m_tMinDays = m_daysInWeek;
    }
    return m_tMin;
}

SAxisMappingKey GraphAxisPeriod::MappingKey() const
{
    SAxisMappingKey key = GraphAxis::MappingKey();
    key.d[4] = m_periodUpp;
    key.i[2] = m_pUnits;
    key.i[3] = int(m_daysInWeek);
    return key;
}

double GraphAxisPeriod::Scale2axis(double t)
{
    if (m_periodUpp == 0.0)
        return 0.0;
    return (t - transformedMin()) / m_periodUpp;
}

double GraphAxisPeriod::Descale(double a)
{
    return transformedMin() + a * m_periodUpp;
}

double GraphAxisPeriod::Axis2devX_d(double x, int offset)
{
    return m_cos * Scale2axis(Transform(x)) + m_origin.x + double(offset) * m_geometry.direction * m_sin;
}

double GraphAxisPeriod::Device2placeX(int px)
{
    return GraphAxisPeriod_DetransformPlace(m_pUnits, m_daysInWeek, Descale(Device2axisX(px)));
}

int GraphAxisPeriod::Place2devX(double x)
{
    return AxisPos2devX(Scale2axis(GraphAxisPeriod_TransformPlace(m_pUnits, m_daysInWeek, x)), 0);
}

double GraphAxisPeriod::Dev2ValueX(int px)
{
    if (px <= m_origin.x)
        return m_scaledLimitMin;
    return Detransform(Descale(double(px - m_origin.x)));
}

double GraphAxisPeriod::Dev2ValueY(int py)
{
    if (py >= m_origin.y)
        return m_scaledLimitMin;
    return Detransform(Descale(double(m_origin.y - py)));
}

void GraphAxisPeriod::SetSize(int side, int originX, int originY, int length, int availableDepth)
{
    GraphAxis::SetSize(side, originX, originY, length, availableDepth);
    RecalcScale();
}

void GraphAxisPeriod::SetScale(int, double min, double max)
{
    SetViewLimitMin(min);
    SetViewLimitMax(max);
    RecalcScale();
}

unsigned GraphAxisPeriod::RecalcLayout(unsigned flags)
{
    const int before = m_geometry.marginDepth;
    const unsigned pending = m_recalcMask;
    RecalcScale();
    const unsigned mask = GraphAxis::RecalcLayout(flags) | pending;
    if (before != m_geometry.marginDepth && m_parentObject)
        m_parentObject->SetRecalcMask(GRM_Margins, 0);
    return mask;
}

void GraphAxisPeriod::RecalcScale()
{
    if (!(m_recalcMask & GRM_Scale))
        return;
    SetRecalcMask(0, GRM_Scale);
    m_scaledLimitMin = m_viewLimitMin;
    m_scaledLimitMax = m_viewLimitMax;
    if (m_length == 0 || m_viewLimitMin == -DBL_MAX || m_viewLimitMax == -DBL_MAX || m_viewLimitMin == m_viewLimitMax)
        return;
    // Whole periods of the unit at both ends.
    m_scaledLimitMin = GraphAxisPeriod_StartOf(m_pUnits, std::min(m_viewLimitMin, m_viewLimitMax));
    m_scaledLimitMax = GraphAxisPeriod_EndOf(m_pUnits, std::max(m_viewLimitMin, m_viewLimitMax));
    m_periodUpp = (Transform(m_scaledLimitMax) - Transform(m_scaledLimitMin)) / m_length;
    m_unitsPerPixel = m_periodUpp;
}

// ---------------------------------------------------------------------------
// Drawing

bool GraphAxisPeriod::AppendPaintKey(QByteArray& key)
{
    appendKey(key, m_pUnits);
    appendKey(key, m_daysInWeek);
    appendKey(key, m_periodUpp);
    appendKey(key, m_walkSkips);
    for (int level = 0; level < 5; ++level) {
        appendKey(key, GetLevelTic(level));
        key.append(DovrauiRecord_Encode(GetLevelPen(level)));
    }
    return GraphAxis::AppendPaintKey(key);
}

void GraphAxisPeriod::DoDraw(QPainter& g)
{
    using namespace GraphAxisPeriod_detail;
    if (m_scaledLimitMin == -DBL_MAX || m_scaledLimitMax == -DBL_MAX || m_periodUpp == 0.0) {
        DoDrawBase(g);
        return;
    }
    const double upp = m_periodUpp;
    const int px[5] = {pixels(Transform(365.0) / upp), pixels(Transform(90.0) / upp), pixels(Transform(28.0) / upp),
                       pixels(Transform(7.0) / upp), pixels(Transform(1.0) / upp)};
    const unsigned labels = m_geometry.labelDepth > 0 ? GetLabellings() : 0u;
    const bool shown = (GetStyle() & GAS_LabelsAlways) != 0;
    const bool portrait = (GetStyle() & GAS_Portrait) != 0;
    QFont fonts[5];
    int spacings[5];
    QPen pens[5];
    int tics[5];
    for (int i = 0; i < 5; ++i) {
        fonts[i] = MakeFont(GetFontLabel(i + 1), portrait);
        spacings[i] = LabelLineSpacing(g, fonts[i]);
        pens[i] = MakePen(GetLevelPen(i));
        tics[i] = GetLevelTic(i);
    }
    const unsigned anno = GetAnnotations();
    const int penWidth = GetPenAxis().lopnWidth.x;

    // The first kind whose bit is set and whose threshold the spacing passes.
    auto annotate = [&](double x, int level) {
        const unsigned bit = 1u << level;
        const int threshold = level == 0 ? 10 : 5;
        if ((anno & bit) && px[level] > 10)
            DrawGridLine(g, x, pens[level]);
        else if ((anno & (bit << 8)) && px[level] > threshold)
            DoAnnotation(g, x, 0, tics[level], pens[level]);
        else if ((anno & (bit << 16)) && px[level] > threshold)
            DoAnnotation(g, x, tics[level], 0, pens[level]);
        else if ((anno & (bit << 24)) && px[level] > threshold)
            DoAnnotation(g, x, tics[level], tics[level], pens[level]);
    };
    auto label = [&](double x, const QString& text, int level, const QFont& font) {
        if (shown && !text.isEmpty())
            DoLabel(g, font, x, text, level, false);
    };
    // The texts of the year, quarter and month labels.
    auto yearText = [&](const COleDateTime& date) {
        if (labels & (0x20 | 0x40 | 0x80))
            return date.Format("%Y");
        return (labels & 0x100) ? date.Format("%y") : QString();
    };
    auto quarterText = [&](const COleDateTime& date) {
        if (labels & 0x800)
            return date.Format("%B");
        if (labels & (0x1000 | 0x400))
            return date.Format("%b");
        return (labels & 0x2000) ? QStringLiteral("Q%1").arg(COleTime_GetQuarter(date)) : QString();
    };
    auto monthText = [&](const COleDateTime& date) {
        if (labels & 0x10000)
            return date.Format("%B");
        if (labels & (0x20000 | 0x8000))
            return date.Format("%b");
        return (labels & 0x40000) ? date.Format("%b").left(1) : QString();
    };
    // The shortest and the longest label each kind can show (week, month, quarter; years
    // are taken as having no length): a label at least that long is turned away wherever
    // the shortest is, so runs can be judged without the texts.
    auto extent = [&](const QFont& font, int count, const std::function<QString(int)>& text, bool longest) {
        int w = longest ? 0 : INT_MAX;
        for (int i = 0; i < count; ++i) {
            const int t = GDIp_MeasureText(g, GraphAxis_Abbreviate(text(i)), font).width;
            w = longest ? std::max(w, t) : std::min(w, t);
        }
        return w == INT_MAX ? 0 : std::max(w, 0);
    };
    auto shortest = [&](const QFont& font, int count, const std::function<QString(int)>& text) {
        return extent(font, count, text, false);
    };
    // Quarter and month texts by month, whatever the year.
    QString quarterTexts[4], monthTexts[12];
    for (int i = 0; i < 12 && m_walkSkips && shown; ++i) {
        const COleDateTime first(2001, i + 1, 1, 0, 0, 0);
        monthTexts[i] = monthText(first);
        if (i % 3 == 0)
            quarterTexts[i / 3] = quarterText(first);
    }
    const bool measureShortest = m_walkSkips && shown;
    const int weekMin = measureShortest && (labels & 0xF00000) ? shortest(fonts[3], 31, [](int i) { return dayNumber(i + 1); }) : 0;
    const int monthMin = measureShortest && (labels & 0x78000)
                             ? shortest(fonts[2], 12, [&](int i) { return monthTexts[i]; })
                             : 0;
    const int quarterMin = measureShortest && (labels & 0x3C00)
                               ? shortest(fonts[2], 4, [&](int i) { return quarterTexts[i]; })
                               : 0;
    // The longest label of a month start below the year, or of a week.
    const int belowYearMax =
        !measureShortest ? 0
                         : std::max({(labels & 0xF00000) ? extent(fonts[3], 31, [](int i) { return dayNumber(i + 1); }, true) : 0,
                                     (labels & 0x78000) ? extent(fonts[2], 12, [&](int i) { return monthTexts[i]; }, true) : 0,
                                     (labels & 0x3C00) ? extent(fonts[2], 4, [&](int i) { return quarterTexts[i]; }, true) : 0});
    // Whether a label is worth making: not when hidden, nor when the queue would turn
    // it away unchanged. Long spans cross thousands of boundaries per label shown.
    auto wanted = [&](double x, int level, int font, int minWidth) {
        return shown && !(m_walkSkips && DoLabelTurnedAway(spacings[font], x, level, minWidth));
    };
    auto monthBoundary = [&](const COleDateTime& date, double x) {
        if (m_pUnits < EPUnits_Month)
            return;
        annotate(x, 2);
        if (!(labels & 0x78000) || !wanted(x, 3, 2, monthMin))
            return;
        label(x, monthText(date), 3, fonts[2]);
    };

    SPeriodStepper stepper;
    stepper.Init(COleDateTime(Normalised2DATE(m_scaledLimitMin)), COleDateTime(Normalised2DATE(m_scaledLimitMax)),
                 int(m_daysInWeek));
    stepper.UnitLevel(m_pUnits);
    // Days carry no label: when their marks are too close to be drawn, a day that
    // starts no week or month adds nothing, and decades of days need not be visited.
    auto marks = [&](int level) {
        const unsigned bit = 1u << level;
        const int threshold = level == 0 ? 10 : 5;
        return ((anno & bit) && px[level] > 10) || ((anno & ((bit << 8) | (bit << 16) | (bit << 24))) && px[level] > threshold);
    };
    stepper.m_skipPlainDays = !marks(4);
    // Likewise weeks, in a walk of days, when their marks are too close to be drawn: all
    // of them when they carry no label, else those whose label the last queued one
    // turns away (worked out after each stop, as the queue changes).
    const bool weekLabels = shown && (labels & 0xF00000) != 0;
    const bool skipWeeks = m_walkSkips && stepper.m_skipPlainDays && stepper.m_level == SPeriodStepper::Level_Day && !marks(3);
    if (skipWeeks && !weekLabels)
        stepper.m_skipWeeksBefore = 1.0e300;
    // Months and quarters that can neither mark nor label anything, wherever they fall.
    if (m_walkSkips && stepper.m_skipPlainDays && stepper.m_level == SPeriodStepper::Level_Day) {
        const bool months = !marks(2) && (!shown || !(labels & 0x78000));
        const bool quarters = !marks(1) && ((labels & 0x3C00) ? !shown : months);
        stepper.m_skipMonths = quarters && months ? SPeriodStepper::Level_Quarter : months ? SPeriodStepper::Level_Month : 0;
    }
    const double weekDay = m_daysInWeek <= 5 ? 1.0 : 0.0;   // the walk's first day of a week
    const double lastWeek = std::floor(DATE2Normalised(stepper.m_end.m_dt)) + 7.0;
    // How many of the next weeks after the one of `day` the last queued label turns away
    // (none to all: a run from the first, as the label boxes move one way along the axis).
    auto weeksTurnedAway = [&](double sunday) {
        return longestRun([&](double k) { return DoLabelTurnedAway(spacings[3], sunday + 7.0 * k + weekDay, 4, weekMin); },
                          [&](double k) { return sunday + 7.0 * k <= lastWeek; });
    };
    // Months, quarters and years passed over in runs, as the weeks are: from each stop, the
    // boundaries ahead that can draw no mark and whose labels the last queued one turns
    // away. Crowding grows back along the axis, so a run up to the n-th month start holds
    // when each kind of boundary in it is turned away at that start.
    const bool monthRuns = m_walkSkips && stepper.m_skipPlainDays && stepper.m_level == SPeriodStepper::Level_Day;
    const bool quarterLabels = (labels & 0x3C00) != 0, monthLabels = (labels & 0x78000) != 0;
    // Year, quarter (a month boundary when it has no labels of its own), month.
    const bool passable[3] = {!marks(0), !marks(1) && (quarterLabels || !marks(2)), !marks(2)};
    // Whether the labels of a kind of boundary anchored at `a` are all turned away.
    auto turnedAway = [&](int kind, const SLabelPoint& a) {
        if (!shown)
            return true;
        if (kind == 0)
            return !(labels & 0x1E0) || DoLabelTurnedAwayAt(spacings[0], a, 1);
        if (kind == 1 && quarterLabels)
            return DoLabelTurnedAwayAt(spacings[2], a, 2, quarterMin);
        return !monthLabels || DoLabelTurnedAwayAt(spacings[2], a, 3, monthMin);
    };
    auto landing = [&](double day) {   // the walk meets a boundary on its first weekday
        if (m_daysInWeek > 5)
            return day;
        const int dow = int(std::fmod(std::fmod(day - 1.0, 7.0) + 7.0, 7.0));
        return day + (dow == 6 ? 2.0 : dow == 0 ? 1.0 : 0.0);
    };
    // labelPoint of a day: the anchor's code and offset are the same at every position.
    const SLabelPoint anchorAt0 = labelPoint(0.0);
    const int anchorDx = anchorAt0.x - AxisPos2devX(0.0, -m_geometry.labelGap);
    const int anchorDy = anchorAt0.y - AxisPos2devY(0.0, -m_geometry.labelGap);
    auto pointOf = [&](double day) {
        const double a = Scale2axis(Transform(day));
        return SLabelPoint{AxisPos2devX(a, -m_geometry.labelGap) + anchorDx, AxisPos2devY(a, -m_geometry.labelGap) + anchorDy,
                           anchorAt0.code, anchorAt0.landscape};
    };
    // The start of month `month0` >= 0 counted from January of `year`, from the table of
    // this paint (made on first use; one outside the span is worked out each time).
    if (monthRuns) {
        if (++m_monthPaint == 0) {   // the stamps wrapped: none is of this paint
            for (SMonthStart& m : m_monthStarts)
                m.paint = 0;
            m_monthPaint = 1;
        }
        const long long firstYear = COleDateTime(Normalised2DATE(m_scaledLimitMin)).GetYear();
        const long long lastYear = COleDateTime(Normalised2DATE(lastWeek)).GetYear();
        m_monthBase = 12 * firstYear;
        m_monthStarts.resize(size_t(std::max(0LL, 12 * (lastYear - firstYear + 2))));
    }
    auto makeMonthStart = [&](long long month, SMonthStart& m) {
        static constexpr int kDaysBefore[2][12] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
                                                   {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}};
        constexpr double kLinearOf1970 = 25569.0;
        const long long y = month >= 0 ? month / 12 : -((-month + 11) / 12);
        const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
        m.first = double(DaysFromCivil(int(y), 1, 1)) + kLinearOf1970 + kDaysBefore[leap ? 1 : 0][month - 12 * y];
        m.at = landing(m.first);
        m.point = pointOf(m.at);
        m.weekMade = false;
        m.paint = m_monthPaint;
    };
    SMonthStart outside;
    auto monthStart = [&](int year, int month0) -> SMonthStart& {
        const long long month = 12LL * year + month0;
        const long long i = month - m_monthBase;
        SMonthStart& m = monthRuns && i >= 0 && i < (long long)(m_monthStarts.size()) ? m_monthStarts[size_t(i)] : outside;
        if (&m == &outside || m.paint != m_monthPaint)
            makeMonthStart(month, m);
        return m;
    };
    auto firstOfMonth = [&](int year, int month0) { return monthStart(year, month0).first; };
    // How many month starts after (year, month) the walk need not stop at.
    auto monthsPassedBefore = [&](int year, int month) {
        const int m0 = month - 1;
        auto runHolds = [&](int n) {
            const SLabelPoint a = monthStart(year, m0 + n).point;
            bool seen[3] = {false, false, false};
            for (int i = 1; i <= std::min(n, 12); ++i) {
                const int mm = (m0 + i) % 12;
                seen[mm == 0 ? 0 : mm % 3 == 0 ? 1 : 2] = true;
            }
            for (int kind = 0; kind < 3; ++kind)
                if (seen[kind] && !(passable[kind] && turnedAway(kind, a)))
                    return false;
            return true;
        };
        const int n = int(longestRun([&](double k) { return runHolds(int(k)); },
                                     [&](double k) { return firstOfMonth(year, m0 + int(k)) <= lastWeek; }));
        return n;
    };
    // The label the start of month `month0` (counted from January of `year`) makes, as the
    // walk below makes it; none off the axis, past the walk or of a kind not labelled.
    struct MonthLabel {
        bool made = false;
        double at = 0.0;      // the day the walk meets it
        SLabelPoint point;    // the anchor of labels there
        int width = 0;        // of the text as drawn (abbreviated); kUnmeasured: a year's, not yet
        int level = 0;
        int spacing = 0;
        int year = 0;         // a year label's year and first day, for its text
        double first = 0.0;
    };
    // Label widths kept for this paint: quarter and month texts by month, year texts by
    // year (a long look-ahead meets each many times).
    auto drawnWidth = [&](const QString& text, const QFont& font) {
        return text.isEmpty() ? -1 : GDIp_MeasureText(g, GraphAxis_Abbreviate(text), font).width;
    };
    int quarterWidths[4] = {-1, -1, -1, -1}, monthWidths[12];
    for (int i = 0; i < 12; ++i)
        monthWidths[i] = m_walkSkips && shown ? drawnWidth(monthTexts[i], fonts[2]) : -1;
    for (int i = 0; i < 4 && m_walkSkips && shown; ++i)
        quarterWidths[i] = drawnWidth(quarterTexts[i], fonts[2]);
    std::unordered_map<int, int> yearWidths;
    // A year's text is formatted and measured only when a question needs its width: a
    // label whose shortest box is turned away is turned away whatever its text.
    constexpr int kUnmeasured = -2;
    auto yearWidth = [&](int year, double first) {
        const auto [it, added] = yearWidths.try_emplace(year, -1);
        if (added)
            it->second = drawnWidth(yearText(COleDateTime(Normalised2DATE(first))), fonts[0]);
        return it->second;
    };
    const double walkEnd = std::floor(DATE2Normalised(stepper.m_end.m_dt));
    // The days of the walk drawn clear of both ends (as the walk below judges them): the
    // pixel grows with the day, so they are one run, found once per paint.
    auto pixelOf = [&](double day) { return int(std::clamp(Scale2axis(Transform(day)), -1.0e9, 1.0e9)); };
    const double dayMin = std::floor(m_scaledLimitMin);
    const int pixelMost = m_length - penWidth - 3;
    double drawnFrom = walkEnd + 1.0, drawnTo = dayMin - 1.0;
    if (monthRuns) {
        double f = dayMin, t = walkEnd + 1.0;   // the first day at pixel 3 or more is in [f, t]
        while (f < t) {
            const double mid = std::floor((f + t) / 2.0);
            if (pixelOf(mid) >= 3)
                t = mid;
            else
                f = mid + 1.0;
        }
        drawnFrom = f;
        f = dayMin - 1.0, t = walkEnd;   // the last day at pixelMost or less is in [f, t]
        while (f < t) {
            const double mid = std::ceil((f + t) / 2.0);
            if (pixelOf(mid) <= pixelMost)
                f = mid;
            else
                t = mid - 1.0;
        }
        drawnTo = f;
    }
    auto drawnAt = [&](double day) {
        if (day >= dayMin && day <= walkEnd)
            return day >= drawnFrom && day <= drawnTo;
        const int p = pixelOf(day);
        return std::min(p, m_length - penWidth - p) > 2;
    };
    auto monthLabel = [&](int year, int month0) {
        MonthLabel l;
        const SMonthStart& start = monthStart(year, month0);
        const double first = start.first;
        l.at = start.at;
        l.point = start.point;
        if (!shown || l.at > walkEnd || !drawnAt(l.at))
            return l;
        const int month = month0 % 12 + 1;
        if (month == 1 && (labels & 0x1E0)) {
            l = MonthLabel{true, l.at, l.point, kUnmeasured, 1, spacings[0], year + month0 / 12, first};
        } else if (month != 1 && (month - 1) % 3 == 0 && quarterLabels) {
            if (m_pUnits >= EPUnits_Quarter)
                l = MonthLabel{true, l.at, l.point, quarterWidths[(month - 1) / 3], 2, spacings[2]};
        } else if (month != 1 && m_pUnits >= EPUnits_Month && monthLabels) {
            l = MonthLabel{true, l.at, l.point, monthWidths[month - 1], 3, spacings[2]};
        }
        l.made = l.made && l.width != -1;   // an empty text makes no label (a year's is never empty)
        return l;
    };
    // Weeks whose labels the label of a month start will erase: queued, they would only go
    // again, so they need not be visited. That label must be made and crowd the shortest
    // week label from `from` on.
    auto widthOf = [&](MonthLabel& l) {
        if (l.width == kUnmeasured)
            l.width = yearWidth(l.year, l.first);
        return l.width;
    };
    // Whether the last queued label turns the label away (the shortest box first: turned
    // away, so is any wider one at the same anchor).
    auto labelTurnedAway = [&](MonthLabel& l) {
        if (l.width == kUnmeasured && DoLabelTurnedAwayAt(l.spacing, l.point, l.level, 0))
            return true;
        return DoLabelTurnedAwayAt(l.spacing, l.point, l.level, widthOf(l));
    };
    auto erasesWeeks = [&](MonthLabel& l, double from, const SLabelPoint& fromP) {
        return l.made && from <= l.at
               && DoLabelCrowdsFromAt(l.at, l.point, widthOf(l), l.spacing, from, fromP, spacings[3], weekMin);
    };
    // Whether every week label from the week of the day before month start `month0` of
    // `year` back is turned away by the last queued label.
    auto weeksTurnedAwayBefore = [&](int year, int month0) {
        if (!weekLabels)
            return true;
        SMonthStart& m = monthStart(year, month0);
        if (!m.weekMade) {
            const double d = std::floor(m.first - 1.0);
            const double sunday = d - std::fmod(std::fmod(d - 1.0, 7.0) + 7.0, 7.0);
            m.weekPoint = pointOf(sunday + weekDay);
            m.weekMade = true;
        }
        return DoLabelTurnedAwayAt(spacings[3], m.weekPoint, 4, weekMin);
    };
    // Beyond the run of months judged by the shortest labels, month by month with each
    // label's own text: months whose label the last queued one turns away, the weeks
    // before each turned away or erased by it. Where the weeks of the whole run can be
    // passed over too, the walk next stops at the month that ends it. `x` is this stop.
    struct Ahead {
        double months = -1.0e300;
        double weeks = -1.0e300;
    };
    const bool exactRuns = monthRuns && IsHorz() && (m_pUnits < EPUnits_Week || skipWeeks);
    // Whether the label of the year start `jb` erases whatever the month starts and weeks
    // from `from` up to it would queue, and these can erase nothing queued before `from`:
    // then they need not be visited. Marks or labels of a kind that may not go stop it.
    auto yearErasesBefore = [&](int year, int j, int jb, double from, const SLabelPoint& fromP) {
        MonthLabel lb = monthLabel(year, jb);
        if (!lb.made || lb.level != 1)
            return false;
        for (int i = j; i < jb; ++i)
            if (!passable[i % 3 == 0 ? 1 : 2])
                return false;
        int minWidth = INT_MAX, spacing = INT_MAX;
        if (monthLabels || quarterLabels) {
            minWidth = std::min(monthLabels ? monthMin : INT_MAX, quarterLabels ? quarterMin : INT_MAX);
            spacing = spacings[2];
        }
        if (weekLabels) {
            minWidth = std::min(minWidth, weekMin);
            spacing = std::min(spacing, spacings[3]);
        }
        if (minWidth == INT_MAX || !DoLabelCrowdsFromAt(lb.at, lb.point, widthOf(lb), lb.spacing, from, fromP, spacing, minWidth))
            return false;
        // The labels between reach no further than the longest of them (or their line
        // spacing, turned) from their anchors; a queued month or week label there could be
        // erased by one of them.
        const int high = std::max(spacings[2], spacings[3]);
        const int reach = std::max(belowYearMax, high) + GraphAxis_LabelSeparation(high) + 1;
        const int d0 = labelBoxAt(fromP, 0, high, high).left;
        const int d1 = labelBoxAt(lb.point, 0, high, high).left;
        const int lo = std::min(d0, d1) - reach, hi = std::max(d0, d1) + reach;
        for (const SAxisLabel& queued : LabelQueue())
            if (queued.level > 2 && queued.rect.right >= lo && queued.rect.left <= hi)
                return false;
        return true;
    };
    auto ahead = [&](int year, int month, double x) {
        Ahead a;
        const int m0 = month - 1;
        int n = monthsPassedBefore(year, month);
        a.months = n > 0 ? firstOfMonth(year, m0 + n + 1) : -1.0e300;
        if (!exactRuns)
            return a;
        // The weeks up to the end of that run must all be turned away, or passed over as erased.
        if (n > 0 && !weeksTurnedAwayBefore(year, m0 + n + 1))
            return a;
        double previous = x;
        SLabelPoint previousP;
        if (n > 0) {
            const SMonthStart& m = monthStart(year, m0 + n);
            previous = m.at;
            previousP = m.point;
        } else {
            previousP = pointOf(x);
        }
        constexpr int kMostExact = 480;   // bounds the work per stop
        for (int k = 0; k < kMostExact; ++k) {
            const int j = m0 + n + 1;
            const double first = firstOfMonth(year, j);
            if (first > lastWeek)
                break;
            const int kind = j % 12 == 0 ? 0 : j % 3 == 0 ? 1 : 2;
            MonthLabel l = monthLabel(year, j);
            const bool weeksGo = !weekLabels || erasesWeeks(l, previous, previousP) || weeksTurnedAwayBefore(year, j);
            if (!weeksGo)
                break;
            a.weeks = first;   // the weeks before this month start can be passed over
            if (!passable[kind])
                break;
            // A label the walk makes there must be one the last queued label turns away, or
            // one the next year start's label erases with all before it.
            if (l.made && !labelTurnedAway(l)) {
                const int jb = (j / 12 + 1) * 12;
                if (l.level == 1 || !yearErasesBefore(year, j, jb, previous, previousP))
                    break;
                n = jb - m0 - 1;
                const SMonthStart& before = monthStart(year, jb - 1);
                previous = before.at;
                previousP = before.point;
                a.weeks = firstOfMonth(year, jb);
                continue;
            }
            ++n;
            previous = l.at;
            previousP = l.point;
        }
        if (n > 0)
            a.months = firstOfMonth(year, m0 + n + 1);
        return a;
    };
    DoLabelReset();
    while (!stepper.IsAtEnd()) {
        const COleDateTime& date = stepper.m_current;
        const double x = DATE2Normalised(date.m_dt);
        const int p = int(std::clamp(Scale2axis(Transform(x)), -1.0e9, 1.0e9));
        const int edge = std::min(p, m_length - penWidth - p);
        if (edge <= 2 && p > m_length / 2)
            break;   // past the far end nothing more is drawn
        if (edge > 2) {
            switch (stepper.m_changed) {
            case SPeriodStepper::Level_Year: {
                annotate(x, 0);
                if (!(labels & 0x1E0) || !wanted(x, 1, 0, 0))
                    break;
                label(x, yearText(date), 1, fonts[0]);
                break;
            }
            case SPeriodStepper::Level_Quarter:
                if (m_pUnits >= EPUnits_Quarter) {
                    annotate(x, 1);
                    if (labels & 0x3C00) {
                        if (!wanted(x, 2, 2, quarterMin))
                            break;
                        label(x, quarterText(date), 2, fonts[2]);
                    } else {
                        monthBoundary(date, x);
                    }
                }
                break;
            case SPeriodStepper::Level_Month:
                monthBoundary(date, x);
                break;
            case SPeriodStepper::Level_Week:
                if (m_pUnits >= EPUnits_Week) {
                    annotate(x, 3);
                    if ((labels & 0xF00000) && wanted(x, 4, 3, weekMin)) {
                        // The walk has the fields of the date at hand.
                        const int day = stepper.m_fieldsOk && stepper.m_fieldsDate == date.m_dt ? stepper.m_fields.wDay
                                                                                                  : date.GetDay();
                        label(x, dayNumber(day), 4, fonts[3]);
                    }
                }
                break;
            case SPeriodStepper::Level_Day:
                if (m_pUnits >= EPUnits_Day)
                    annotate(x, 4);
                break;
            default:
                break;
            }
        }
        SYSTEMTIME f;
        const bool fieldsOk = (skipWeeks && weekLabels) || monthRuns
                                  ? (stepper.m_fieldsOk && stepper.m_fieldsDate == date.m_dt ? (f = stepper.m_fields, true)
                                                                                               : VariantTimeToSystemTime(date.m_dt, &f) != 0)
                                  : false;
        if (skipWeeks && weekLabels) {
            const double day = std::floor(x);
            const double sunday = day - std::fmod(std::fmod(day - 1.0, 7.0) + 7.0, 7.0);
            stepper.m_skipWeeksBefore = sunday + 7.0 * (weeksTurnedAway(sunday) + 1.0);
        }
        if (monthRuns) {
            const Ahead a = fieldsOk ? ahead(f.wYear, f.wMonth, x) : Ahead{};
            stepper.m_skipMonthsBefore = a.months;
            if (skipWeeks)
                stepper.m_skipWeeksBefore = std::max(stepper.m_skipWeeksBefore, a.weeks);
        }
        stepper.StepNext();
    }
    DoDrawBase(g);
}

int GraphAxisPeriod::NegotiateLabels()
{
    for (int i = 0; i < 4; ++i) {
        LOGFONTcrx f;
        if (DovrauiRecord_FromData(m_fontLabel[i], f) && f.font.lfOutPrecision != OUT_TT_ONLY_PRECIS) {
            f.font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
            m_fontLabel[i] = DovrauiRecord_ToData(f);
        }
    }
    m_geometry.labelGap = m_geometry.labelExtent = m_geometry.labelDepth = 0;
    if (GetStyle() & GAS_LabelsAlways) {
        QImage image = Dovraui_CreateImage(4, 4);
        QPainter g(&image);
        m_geometry.labelHeight = GDIp_GetStringRect(g, QStringLiteral("8"), MakeFont(GetFontLabel(1), false)).height();
        int extent = m_geometry.labelHeight;
        for (int i = 0; i < 4; ++i) {
            m_geometry.fontHeight[i] = LOGFONT2PointSize(GetFontLabel(i + 2).font, &g);
            extent = std::max(extent, m_geometry.fontHeight[i]);
        }
        m_geometry.labelExtent = extent;
        m_geometry.labelGap = extent / 4 < 3 ? extent / 4 : 2;
        m_geometry.labelDepth = extent + m_geometry.labelGap;
    }
    SGraphRegistry* registry = GetRootObject()->GetRegistry();
    const int side = std::clamp(m_side, 0, 3);
    if (m_geometry.labelDepth > registry->depth[side] || registry->axis[side] == this) {
        registry->depth[side] = m_geometry.labelDepth;
        registry->axis[side] = this;
    }
    return m_geometry.labelDepth;
}

// ---------------------------------------------------------------------------
// Commands and properties

void GraphAxisPeriod::OnDAxisContextRange(unsigned command)
{
    if (command == ID_PeriodAxis) {
        const unsigned shown = GetStyle() & GAS_LabelsAlways;
        SetStyle(shown ? 0u : unsigned(GAS_LabelsAlways), shown);
        SetRecalcMask(GRM_Labels | GRM_Margins, 0);
    } else if (command == ID_PeriodProperties) {
        OnDAxisProperties();
    }
    RecalcLayout(GRM_Scale | GRM_Client);
    InvalidateParentWnd();
}

void GraphAxisPeriod::OnUpdateDAxisContextRange(VantroCmdUI& ui)
{
    if (ui.m_nID == ID_PeriodAxis)
        ui.SetCheck((GetStyle() & GAS_LabelsAlways) ? 1 : 0);
}

CMFCPropertyGridProperty* GraphAxisPeriod::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    if (!pane || !m_axisProps || !m_sharedProps)
        return nullptr;
    pane->SetComboTag(QStringLiteral("Period Axis"));
    GetTitle();
    const int units = m_pUnits;
    auto item = [&](const char* key) { return m_sharedProps.SelectItem(QString::fromLatin1(key)); };

    CMFCPropertyGridProperty* title = pane->AddGroup_HEADING(parent, QStringLiteral("Axis Title Details"),
                                                             QStringLiteral("Axis title details and display management"));
    pane->AddItem(title, m_title.BoundItem(), QStringLiteral("Title"), QStringLiteral("Title applied to the period axis"));
    AddBMaskRow(pane, title, m_styleBMask, QStringLiteral("Title visiblity"), QStringLiteral("Visibility of period axis title"),
                {{"Yes", 0x1000}, {"No", 0}});
    AddBMaskRow(pane, title, m_styleBMask, QStringLiteral("Title Offset"),
                QStringLiteral("Alignment (Left, Center, Right) to be used for axis title"),
                {{"Left", 0x4000}, {"Center", 0x8000}, {"Right", 0x10000}});

    CMFCPropertyGridProperty* fonts = pane->AddGroup_HEADING(parent, QStringLiteral("Period Axis Fonts"),
                                                             QStringLiteral("Common Period Axis labelling fonts"));
    pane->AddItem_FONTcrx(fonts, item("FontYear"), QStringLiteral("Yearly Font"),
                          QStringLiteral("Common font that will be used for labelling axis years"));
    if (units >= EPUnits_Quarter)
        pane->AddItem_FONTcrx(fonts, item("FontQuarter"), QStringLiteral("Quarterly Font"),
                              QStringLiteral("Common font that will be used for labelling axis quarters"));
    if (units >= EPUnits_Month)
        pane->AddItem_FONTcrx(fonts, item("FontMonth"), QStringLiteral("Monthly Font"),
                              QStringLiteral("Common font that will be used for labelling axis quarters and months"));
    if (units >= EPUnits_Week)
        pane->AddItem_FONTcrx(fonts, item("FontWeek"), QStringLiteral("Weekly Font"),
                              QStringLiteral("Common font that will be used for labelling axis weeks"));
    if (units >= EPUnits_Day)
        pane->AddItem_FONTcrx(fonts, item("FontDay"), QStringLiteral("Daily Font"),
                              QStringLiteral("Common font that will be used for labelling axis weeks and days"));
    pane->AddItem_FONTcrx(fonts, item("FontTitle"), QStringLiteral("Title Font"),
                          QStringLiteral("Common font that will be used for optional axis titles"));

    CMFCPropertyGridProperty* labelling = pane->AddGroup_HEADING(parent, QStringLiteral("Period Axis Labelling"),
                                                                 QStringLiteral("Common Period Axis labelling details"));
    AddBMaskRow(pane, labelling, m_styleBMask, QStringLiteral("Label visiblity"),
                QStringLiteral("Visibility of this period axis labels"), {{"Yes", 0x20}, {"No", 0}});
    AddBMaskRow(pane, labelling, m_styleBMask, QStringLiteral("Labels Offset"),
                QStringLiteral("Common offset that will be used for all period axis value labels"),
                {{"Left", 0x80}, {"Center", 0x100}, {"Right", 0x200}});
    AddBMaskRow(pane, labelling, m_labelBMask, QStringLiteral("Years Labelling"),
                QStringLiteral("Yearly labelling style from Auto, Normal(YYYY), Abbrieviated(YY) or none"),
                {{"Auto", 0x20}, {"Normal", 0x80}, {"Abbrieviated", 0x100}, {"None", 0}});
    if (units >= EPUnits_Quarter)
        AddBMaskRow(pane, labelling, m_labelBMask, QStringLiteral("Quarters Labelling"),
                    QStringLiteral("Quarterly labelling style from Auto, Full(Month), Normal(Mon), Abbrieviated(M) or none"),
                    {{"Auto", 0x400}, {"Full", 0x800}, {"Normal", 0x1000}, {"Abbrieviated", 0x2000}, {"None", 0}});
    if (units >= EPUnits_Month)
        AddBMaskRow(pane, labelling, m_labelBMask, QStringLiteral("Months Labelling"),
                    QStringLiteral("Monthly labelling style from Auto, Full(Month), Normal(Mon), Abbrieviated(M) or none"),
                    {{"Auto", 0x8000}, {"Full", 0x10000}, {"Normal", 0x20000}, {"Abbrieviated.", 0x40000}, {"None", 0}});
    if (units >= EPUnits_Week)
        AddBMaskRow(pane, labelling, m_labelBMask, QStringLiteral("Weeks Labelling"),
                    QStringLiteral("Weekly labelling style from Auto, Normal(DD) or none"),
                    {{"Auto", 0x100000}, {"Normal", 0x400000}, {"None", 0}});
    if (units >= EPUnits_Day)
        AddBMaskRow(pane, labelling, m_labelBMask, QStringLiteral("Days Labelling"),
                    QStringLiteral("Daily labelling style from Auto, Normal(DD) or none"),
                    {{"Auto", 0x2000000}, {"Normal", 0x8000000}, {"None", 0}});

    CMFCPropertyGridProperty* annotations = pane->AddGroup_HEADING(parent, QStringLiteral("Period Axis Annotations"),
                                                                   QStringLiteral("Common Period Axis annotation details"));
    const char* const annoTitles[5] = {"Years Annotation", "Quarters Annotation", "Months Annotation", "Weeks Annotation",
                                       "Days Annotation"};
    const char* const annoLevels[5] = {"Yearly", "Quarterly", "Monthly", "Weekly", "Daily"};
    for (int level = 0; level < units && level < 5; ++level) {
        const unsigned bit = 1u << level;
        CMFCPropertyGridBnumProperty* row = pane->AddItem_BNUM(
            annotations, m_annoBMask.BoundItem(), QString::fromLatin1(annoTitles[level]),
            QStringLiteral("%1 annotation style from Grid, Internal & External Tics, Checks or none")
                .arg(QString::fromLatin1(annoLevels[level])));
        if (!row)
            continue;
        row->AddOptionBMask(QStringLiteral("Grid"), bit);
        row->AddOptionBMask(QStringLiteral("Internal Tics"), bit << 8);
        row->AddOptionBMask(QStringLiteral("External Tics"), bit << 16);
        row->AddOptionBMask(QStringLiteral("Checks"), bit << 24);
        row->AddOptionBMask(QStringLiteral("None"), 0);
        row->SetBMask(GetAnnotations());
    }

    CMFCPropertyGridProperty* gridding = pane->AddGroup_HEADING(parent, QStringLiteral("Period Axis Gridding, Checks and Tics"),
                                                                QStringLiteral("Common period axis gridding, checks and tics"));
    const struct { const char* pen; const char* penTitle; const char* penDesc; const char* tic; const char* ticTitle; const char* ticDesc; } rows[5] = {
        {"PenYear", "Year Pen", "Common pen that will be used for all yearly axis checks tics", "TicYear", "Year check size",
         "Common size of yearly axis checks and tics"},
        {"PenQuarter", "Quarter Pen", "Common pen that will be used for all quarterly axis checks and tics", "TicQuarter",
         "Quarterly check size", "Common size of quarterly axis checks and tics"},
        {"PenMonth", "Month Pen", "Common pen that will be used for all monthly axis checks tics", "TicMonth",
         "Month check size", "Common size of monthly axis checks and tics"},
        {"PenWeek", "Week Pen", "Common pen that will be used for all weekly axis checks tics", "TicWeek",
         "Weekly check size", "Common size of weekly axis checks and tics"},
        {"PenDay", "Day Pen", "Common pen that will be used for all daily axis checks and tics", "TicDay", "Day check size",
         "Common size of daily axis checks and tics"},
    };
    for (int level = 0; level < units && level < 5; ++level) {
        pane->AddItem_PEN(gridding, item(rows[level].pen), QString::fromLatin1(rows[level].penTitle),
                          QString::fromLatin1(rows[level].penDesc));
        pane->AddItem(gridding, item(rows[level].tic), QString::fromLatin1(rows[level].ticTitle),
                      QString::fromLatin1(rows[level].ticDesc));
    }
    return annotations;
}
