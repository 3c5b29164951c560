/*
 * Implements an axis with evenly spaced marks: it derives the scale from the view limits, draws
 * marks and labels, and ties the settings to stored items and the property pane. RecalcScaleLinear
 * does the arithmetic while GRM_Scale is pending and leaves step, digits and limits in members
 * that DoDrawLinear and LabelText read. A step of 0 is their common sign for no usable scale, and
 * drawing then falls back to the base. CreateGridProps must have run before the property page can
 * be shown, as latchPage needs the items it sets up.
 */
#include "ObjectModel/GraphAxisLinear.h"
#include "ObjectModel/GraphSettings.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxisScale.h"

#include "CQelpropertiesWnd.h"

#include <QByteArray>
#include <QPainter>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

// The base's map with an empty list of additions.
const Qelp_SNKMAP* GraphAxisLinear::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(GraphAxis::QelpeerSnkMap(), {});
    return &map;
}

GraphAxisLinear::GraphAxisLinear(const QString& tag)
    : GraphAxis(tag)
{
    m_kindName = QStringLiteral("Linear");
    m_type = 1;
    m_menuIndex = 2;
    SetStyle(GAS_TitleVisible | GAS_LabelsAlways, 0);
}

// The label fonts are numbered from 1 in the keys and from 0 in the array, so FontLabel1 is
// element 0. The members belong to GraphAxis, which is why the templates take that class although
// the pointers are written through GraphAxisLinear.
const SGraphSettings& GraphAxisLinear::SharedSettings()
{
    using K = EGraphSettingKind;
    // The keys are the base's: the base's own items then give way to these (it edits,
    // copies and pastes them under the same names).
    static const SGraphSettings table{{
        {"FontLabel1", K::Font, GraphSettings_Element<GraphAxis, 5, &GraphAxisLinear::m_fontLabel, 0>},
        {"FontLabel2", K::Font, GraphSettings_Element<GraphAxis, 5, &GraphAxisLinear::m_fontLabel, 1>},
        {"FontLabel3", K::Font, GraphSettings_Element<GraphAxis, 5, &GraphAxisLinear::m_fontLabel, 2>},
        {"FontLabel4", K::Font, GraphSettings_Element<GraphAxis, 5, &GraphAxisLinear::m_fontLabel, 3>},
        {"FontLabel5", K::Font, GraphSettings_Element<GraphAxis, 5, &GraphAxisLinear::m_fontLabel, 4>},
        {"FontTitle", K::Font, GraphSettings_Member<GraphAxis, &GraphAxisLinear::m_fontTitle>},
        {"PenAnno1", K::Pen, GraphSettings_Member<GraphAxis, &GraphAxisLinear::m_penAnno1>},
        {"PenAnno2", K::Pen, GraphSettings_Member<GraphAxis, &GraphAxisLinear::m_penAnno2>},
        {"TicAnno1", K::Int, GraphSettings_Member<GraphAxis, &GraphAxisLinear::m_ticAnno1>},
        {"TicAnno2", K::Int, GraphSettings_Member<GraphAxis, &GraphAxisLinear::m_ticAnno2>},
    }};
    return table;
}

DovraField GraphAxisLinear::CreateGridProps(GraphObject* parent, DovraField& node)
{
    // The item is looked up once; later calls keep it and only repeat the binding below.
    if (!m_linearProps) {
        const QString key = QStringLiteral("AxisLinear[%1]").arg(m_tag);
        // Stored keys of older releases.
        const struct { const char* from; const char* to; } renames[] = {
            {"AxisLinear[StdDev]", "AxisLinear[STDEV]"}, {"AxisLinear[Williams]", "AxisLinear[WmR]"}};
        // Has to run before DeclareItem asks for the item by its new name, so that values stored
        // under the old one are found.
        for (const auto& r : renames) {
            const QString to = QString::fromLatin1(r.to);
            if (key.compare(to, Qt::CaseInsensitive) != 0)
                continue;
            const DovraField old = node.SelectItem(QString::fromLatin1(r.from));
            // Renames only if the new name is free or already leads to the same item, so another
            // item's values are not displaced.
            if (old && !(node.Exists(to) && node.SelectItem(to) != old))
                old.r_name().c_name(to);
        }
        m_linearProps = node.DeclareItem(key);
        // PenAnno1 is one of the shared settings, which are bound to GraphAxisPS1 below. An item
        // that still holds its own is truncated.
        if (m_linearProps.Exists(QStringLiteral("PenAnno1")))
            m_linearProps.Truncate();
    }
    const DovraField globals = globalsFor(parent, m_linearProps);
    // Bound before the base creates its properties, because the base's items of the same names
    // give way to these.
    BindSettings(SharedSettings(), globals.DeclareItem(QStringLiteral("GraphAxisPS1")));
    // The scaled limits are worked out afresh by RecalcScaleLinear, so no stored ones are kept.
    m_linearProps.Delete(QStringLiteral("ScaleLimitMin"));
    m_linearProps.Delete(QStringLiteral("ScaleLimitMax"));
    return GraphAxis::CreateGridProps(parent, m_linearProps);
}

void GraphAxisLinear::CopyGridProps(DovraField& field, int flag)
{
    DovraField child = field.DeclareItem(QStringLiteral("GraphAxisLinear"));
    GraphAxis::CopyGridProps(child, flag);
}

void GraphAxisLinear::PasteGridProps(DovraField& field, int flag)
{
    // Data without a GraphAxisLinear item is read from the field itself instead of being refused.
    DovraField child = field.SelectItem(QStringLiteral("GraphAxisLinear"));
    GraphAxis::PasteGridProps(child ? child : field, flag);
}

int GraphAxisLinear::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    return GraphAxis::UpdateGridProps(edited, flags);
}

// Asks the parent for a new margin layout only if the depth really changed, so that an unchanged
// axis does not set off another round.
void GraphAxisLinear::noteMarginChange(int before)
{
    if (before != m_geometry.marginDepth && m_parentObject)
        m_parentObject->SetRecalcMask(GRM_Margins, 0);
}

unsigned GraphAxisLinear::RecalcLayout(unsigned flags)
{
    // Both values are taken before RecalcScale: the depth to compare with afterwards, and the mask
    // because the recalculation may change it. The caller thus still learns what was pending on
    // entry.
    const int before = m_geometry.marginDepth;
    const unsigned pending = m_recalcMask;
    // The scale comes before the base's layout, since new digits or limits can ask for a new label
    // width.
    RecalcScale();
    const unsigned mask = GraphAxis::RecalcLayout(flags) | pending;
    noteMarginChange(before);
    return mask;
}

void GraphAxisLinear::SetSize(int side, int originX, int originY, int length, int availableDepth)
{
    // The base takes the new size first, because the scale is worked out from the axis length.
    GraphAxis::SetSize(side, originX, originY, length, availableDepth);
    RecalcScale();
}

// The first argument is ignored. The closing call does nothing unless GRM_Scale is pending.
void GraphAxisLinear::SetScale(int, double min, double max)
{
    SetViewLimitMin(min);
    SetViewLimitMax(max);
    RecalcScale();
}

void GraphAxisLinear::RecalcScale()
{
    RecalcScaleLinear();
}

// Fits the scale to the view limits and the length. Each early return after the first leaves
// GRM_Scale pending, so a later call tries again once the limits or the length are usable.
void GraphAxisLinear::RecalcScaleLinear()
{
    if (!(m_recalcMask & GRM_Scale))
        return;
    InvalidateParentWnd();
    double lo = GetViewLimitMin();
    double hi = GetViewLimitMax();
    // -DBL_MAX stands for a limit that is not set, for the upper one too. The view limit held in
    // the member then steps in, and if that is unset as well there is no scale.
    if (lo == -DBL_MAX)
        lo = m_viewLimitMin;
    if (hi == -DBL_MAX)
        hi = m_viewLimitMax;
    m_scaledLimitMin = lo;
    m_scaledLimitMax = hi;
    // Cleared up front, so that a failure below leaves a step of 0 and not the one of an earlier
    // scale.
    m_scaleStep = m_unitsPerPixel = m_minorStep = 0.0;
    if (m_length == 0 || lo == -DBL_MAX || hi == -DBL_MAX)
        return;
    // Vertical axes keep half a label height free at the top for the last label.
    const int reserve = IsVert() ? std::abs(GetFontLabel(1).font.lfHeight) / 2 : 0;
    // On a vertical axis with an effective length of 300 and a label font height of -12, the
    // reserve is 6 and 294 pixels remain.
    const int usable = GetLengthEffective() - reserve;
    const SAxisScale s = GraphAxis_LinearScale(lo, hi, usable, m_digitsMin);
    if (!s.valid)
        return;
    // New limit texts may need another label width.
    const bool relabel = s.digits != m_digits || s.limitMin != m_labelledMin || s.limitMax != m_labelledMax;
    m_digits = s.digits;
    m_scaleStep = s.step;
    m_minorStep = s.minorStep;
    m_subdivisions = s.subdivisions;
    // The labelled limits repeat the scaled ones because the scaled ones are overwritten at the
    // start of each recalculation. The copies keep the last valid scale to compare with, and so
    // must be set after `relabel` is worked out.
    m_scaledLimitMin = m_labelledMin = s.limitMin;
    m_scaledLimitMax = m_labelledMax = s.limitMax;
    m_unitsPerPixel = s.unitsPerPixel;
    SetRecalcMask(relabel ? unsigned(GRM_Labels) : 0u, GRM_Scale);
}

// Uses the digits chosen for the whole scale, so the labels of one axis agree in their decimals.
QString GraphAxisLinear::LabelText(double value) const
{
    return GraphAxis_FixedText(m_digits, value);
}

void GraphAxisLinear::DoDraw(QPainter& g)
{
    DoDrawLinear(g);
}

// Adds what only the linear drawing uses, ahead of the base's own entries.
bool GraphAxisLinear::AppendPaintKey(QByteArray& key)
{
    appendKey(key, m_minorStep);
    appendKey(key, m_subdivisions);
    appendKey(key, m_labelledMin);
    appendKey(key, m_labelledMax);
    return GraphAxis::AppendPaintKey(key);
}

// Walks the main marks from the lower to the upper limit, with the subdivisions after each. Limits
// of 0 and 10 with a step of 2.5 give 4 steps and marks at 0, 2.5, 5, 7.5 and 10.
void GraphAxisLinear::DoDrawLinear(QPainter& g)
{
    if (m_scaledLimitMin == -DBL_MAX || m_scaledLimitMax == -DBL_MAX || !IsObjectEoD() || m_scaleStep <= 0.0
        || m_unitsPerPixel == 0.0) {
        DoDrawBase(g);
        return;
    }
    const QPen pen1 = MakePen(GetPenAnno1());
    const QPen pen2 = MakePen(GetPenAnno2());
    const QFont font = MakeFont(GetFontLabel(1), (GetStyle() & GAS_Portrait) != 0);
    const unsigned anno = GetAnnotations();
    const unsigned labels = GetLabellings();
    const int tic1 = GetTicAnno1(), tic2 = GetTicAnno2();
    const int eff = GetLengthEffective();
    const int penWidth = GetPenAxis().lopnWidth.x;
    // Marks by index, so that long walks do not drift off the round values.
    const long long steps = std::llround((m_scaledLimitMax - m_scaledLimitMin) / m_scaleStep);
    // The cap bounds the walk if the step is tiny compared with the range.
    for (long long i = 0; i <= steps && i <= 100000; ++i) {
        // The last mark takes the upper limit itself, so rounding in the product cannot move it
        // off the end.
        const double v = i == steps ? m_scaledLimitMax : m_scaledLimitMin + double(i) * m_scaleStep;
        // The mask covers the primary labelling bits, among them the 0x80 and 0x100 offered by the
        // property page; 0x3C00 below does the same for the secondary ones.
        if (labels & 0x1E0)
            DoLabel(g, font, v, LabelText(v), 1, false);
        // Marks less than 3 pixels from either end are left out, as they would run into the axis
        // ends; their labels are queued all the same. With an effective length of 400 and a pen
        // width of 1, position 200 gives 199 and is drawn, while 398 gives 1 and is skipped.
        const int p = int(Scale2axis(Transform(v)));
        const int edge = std::min(p, eff - penWidth - p);
        if (edge >= 3)
            DoAnnotationLevel(g, v, anno, 1, pen1, tic1);
        // Subdivisions lie between this mark and the next one only.
        if (i == steps)
            break;
        // Starts at 1 because the main mark already stands at 0: 5 subdivisions give 4 marks in
        // between. Their labels have level 2, so a main label that comes later can still push them
        // out.
        for (int j = 1; j < m_subdivisions; ++j) {
            const double w = v + double(j) * m_minorStep;
            if (labels & 0x3C00)
                DoLabel(g, font, w, LabelText(w), 2, false);
            if (!DoAnnotationLevel(g, w, anno, 2, pen2, tic2))
                break;
        }
    }
    // Comes last, so that the base line and the queued labels lie over grid lines and tics.
    DoDrawBase(g);
}

CMFCPropertyGridProperty* GraphAxisLinear::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    return latchPage(PageSettings(), pane, parent);
}

// Lists the rows of the property page from top to bottom. A row without a key is a heading for
// those after it; the others name a setting, and several may share one mask, each offering its own
// group of bits. `log` adds the third level and a few different captions.
std::vector<SGraphSettingRow> GraphAxisLinear::PageRows(bool log)
{
    const char* const anno = "annotation style from Grid, Internal & External Tics, Checks or none";
    std::vector<SGraphSettingRow> rows = {
        {nullptr, log ? "Axis Title Details (Log10)" : "Axis Title Details", "Axis title details and display management"},
        {"Title", "Title", "Title that will be applied to the Axis"},
        {"StyleBMask", "Title visiblity", "Visibility of axis title", {{"Yes", 0x1000}, {"No", 0}}},
        {"StyleBMask", "Title Offset", "Alignment used for axis title",
         {{"Left", 0x4000}, {log ? "Centre" : "Center", 0x8000}, {"Right", 0x10000}}},
        {nullptr, "Axis Fonts", "Common Linear Axis pens and labelling fonts"},
        {"PenAxis", "Axis Pen", "Common pen that will be used for all axis base lines"},
        {"FontLabel1", "Primary Label Font", "Common font that will be used for primary axis labelling"},
        {"FontLabel2", "Secondary Label Font", "Common font that will be used for secondary axis labelling"},
    };
    if (log)
        rows.push_back({"FontLabel3", "Tertiary Label Font", "Common font that will be used for tertiary axis labelling"});
    rows.insert(rows.end(), {
        {"FontTitle", "Title Font", "Common font that will be used for optional axis titles"},
        {nullptr, "Axis Labelling", "Common Axis labelling details"},
        {"StyleBMask", "Orientation", "Common orientation that will be used for all axis value labels",
         {{"Landscape", 0x400}, {"Portrait", 0x800}}},
        {"StyleBMask", "Labels Offset", "Common offset that will be used for all axis value labels",
         {{"Left", 0x80}, {"Center", 0x100}, {"Right", 0x200}}},
        {"LabelBMask", "Primary Labelling", "Primary labelling style from Normal, Abbrieviated or none",
         {{"Normal", 0x80}, {"Abbrieviated", 0x100}, {"None", 0}}},
        {"LabelBMask", "Secondary Labelling", "Secondary labelling style from Full, Normal, Abbrieviated or none",
         {{"Full", 0x800}, {"Normal", 0x1000}, {"Abbrieviated", 0x2000}, {"None", 0}}},
    });
    if (log)
        rows.push_back({"LabelBMask", "Tertiary Labelling", "Tertiary labelling style from Full, Normal, Abbrieviated or none",
                        {{"Full", 0x10000}, {"Normal", 0x20000}, {"Abbrieviated", 0x40000}, {"None", 0}}});
    // Each annotation level: the grid, internal tic, external tic and check bits of that level.
    static const char* const levels[3] = {"Primary", "Secondary", "Tertiary"};
    // Static, so that the pointers given to the rows by c_str() stay valid after the function
    // returns.
    static const std::string descriptions[3] = {std::string("Primary ") + anno, std::string("Secondary ") + anno,
                                                std::string("Tertiary ") + anno};
    static const std::string captions[3] = {std::string(levels[0]) + " Annotation", std::string(levels[1]) + " Annotation",
                                            std::string(levels[2]) + " Annotation"};
    rows.push_back({nullptr, "Axis Annotations", "Common Axis annotation details"});
    // The bits match those tested by DoAnnotationLevel, whose levels count from 1. The secondary
    // row, with index 1 here, offers 0x2, 0x200, 0x20000 and 0x2000000.
    for (unsigned level = 0; level < (log ? 3u : 2u); ++level) {
        const unsigned bit = 1u << level;
        rows.push_back({"AnnoBMask", captions[level].c_str(), descriptions[level].c_str(),
                        {{"Grid", bit}, {"Internal Tics", bit << 8}, {"External Tics", bit << 16},
                         {"Checks", bit << 24}, {"None", 0}}});
    }
    rows.insert(rows.end(), {
        {nullptr, "Axis Gridding, Checks and Tics", "Common axis gridding, checks and tics"},
        {"PenAnno1", "Primary Pen", "Common pen that will be used for all primary axis checks tics"},
        {"TicAnno1", "Primary check size", "Common size of primary axis checks and tics"},
        {"PenAnno2", "Secondary Pen", "Common pen that will be used for all secondary axis checks and tics"},
        {"TicAnno2", "Secondary check size", "Common size of secondary axis checks and tics"},
    });
    // These two rows give only the key and leave the other fields at their defaults.
    if (log)
        rows.insert(rows.end(), {{"PenAnno3"}, {"TicAnno3"}});
    rows.insert(rows.end(), {
        {nullptr, "Axis Scaling (Manual)", "Axis manual scaling parameters"},
        {"ManualLimitMax", "Upper Limit", "Upper manual scaling limit"},
        {"ManualLimitMin", "Lower Limit", "Lower manual scaling limit"},
    });
    return rows;
}

// Built at the first call and then shared, so the items are taken from Settings() just once.
const SGraphSettings& GraphAxisLinear::PageSettings()
{
    static const SGraphSettings table{Settings().items, PageRows(false)};
    return table;
}

// Takes the page as an argument, so the same steps can serve another table of rows. Without a
// pane, or before the axis has its properties, nothing is added and the result is null.
CMFCPropertyGridProperty* GraphAxisLinear::latchPage(const SGraphSettings& page, CQelpropertiesWnd* pane,
                                                     CMFCPropertyGridProperty* parent)
{
    if (!pane || !m_axisProps)
        return nullptr;
    GetTitle();
    return AddSettingRows(page, pane, parent);
}
