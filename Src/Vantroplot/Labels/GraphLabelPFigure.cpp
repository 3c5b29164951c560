/*
 * Holds the box sizes and colours of a Point and Figure chart, shows them on a property page that
 * follows the owner's calculation method, and draws the chart's legend entry. CreateGridProps
 * binds the four settings to the label's item, and the page rows edit those same items under a
 * marker attribute. UpdateGridProps recognises the marker, clamps a size and passes it on to the
 * series, which recalculates. Sizes go through the same two clamp functions whether they are
 * loaded, set by SetBoxSizes or edited.
 */
#include "Labels/GraphLabelPFigure.h"

#include "Calc/PointFigure.h"
#include "CQelpropertiesWnd.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/VantroplotMenus.h"
#include "DovraPrintf.h"

#include <QPainter>
#include <cstdio>

namespace GraphLabelPFigure_detail {

// Written by MarkedPF and tested by UpdateGridProps; an item without it is treated as an edit for
// the base class.
const QString kMarkerPF = QStringLiteral("$LabelPFigure");

// The method's page: first heading, its size row (key empty: none), cosmetics description.
struct MethodPagePF
{
    int calcType;
    const char* title;
    const char* description;
    const char* rowKey;
    const char* rowTitle;
    const char* rowDescription;
    const char* cosmetics;
};
// The row keys must match the names bound in CreateGridProps and compared in UpdateGridProps,
// otherwise a size row is missing or its edit is refused.
constexpr MethodPagePF kPagesPF[] = {
    {PFigure_Traditional, "PFigure Traditional", "Point and Figure traditional calculation and cosmetic settings", "",
     "", "", "PFigure Traditional display cosmetics"},
    {PFigure_Manual, "PFigure Manual", "Point and Figure manual calculation and cosmetic settings", "ManualSize",
     "Manual Size", "Constant size of all boxes in price units", "PFigure Manual display cosmetics"},
    {PFigure_Percent, "PFigure Percent", "Point and Figure percentage calculation and cosmetic settings", "PercentSize",
     "Percent Size", "Percentage used to calculate box size", "PFigure Percent display cosmetics"},
};

// The item with the label's edit marker added (void when missing).
DovraField MarkedPF(const DovraField& labelItem, const char* key)
{
    // The test on labelItem covers a label whose CreateGridProps has not run or was given no tree;
    // the page then appears without rows.
    DovraField item = labelItem ? labelItem.SelectItem(QString::fromLatin1(key)) : DovraField();
    if (item)
        item.r_Attr().DeclareItem(kMarkerPF);
    return item;
}

bool IsPF(const QString& name, const char* key)
{
    return name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
}

}   // namespace GraphLabelPFigure_detail

// As COLORREF values 0x00FF00 is green and 0x0000FF is red. The sizes 1.0 and 0.5 lie inside their
// clamp ranges and stay in use when there is no item to bind to.
GraphLabelPFigure::GraphLabelPFigure(GraphDSeries* owner)
    : GraphLabel(owner, QStringLiteral("PFigure"), nullptr),
      m_colorUp(unsigned(0x00FF00)),
      m_colorDown(unsigned(0x0000FF)),
      m_manualSize(1.0),
      m_percentSize(0.5)
{
    m_priority = 10001;
}

GraphLabelPFigure::~GraphLabelPFigure() = default;

// Limits a box size to 0.01..1000000: 0.005 becomes 0.01 and 2000000 becomes 1000000. The lower
// limit also keeps zero and negative box sizes away from the calculation.
double GraphLabelPFigure::ClampManualSize(double v)
{
    if (!(v >= 0.01))   // NaN included
        return 0.01;
    // The edit range's top: a size between it and ten times it is not let through.
    return std::min(v, 1000000.0);
}

// Limits the percentage to 0.01..5: 7.5 becomes 5, and zero, negative values and NaN become 0.01.
double GraphLabelPFigure::ClampPercentSize(double v)
{
    if (!(v >= 0.01))
        return 0.01;
    // Clamped to the range's top, not past it.
    return std::min(v, 5.0);
}

int GraphLabelPFigure::ownerCalcType() const
{
    return m_ownerSeries ? m_ownerSeries->GetCalcType() : 0;
}

DovraField GraphLabelPFigure::CreateGridProps(GraphObject* owner, DovraField& tree)
{
    // Without a tree the label item stays void. The base is still called, but nothing is bound and
    // the settings remain on their own values.
    if (!m_labelItem && tree)
        m_labelItem = tree.DeclareItem(m_name, DovraData(), 0);
    GraphLabel::CreateGridProps(owner, m_labelItem);
    if (!m_labelItem)
        return m_labelItem;
    BindSetting(m_labelItem, QStringLiteral("ManualSize"), m_manualSize);
    BindSetting(m_labelItem, QStringLiteral("PercentSize"), m_percentSize);
    BindSetting(m_labelItem, QStringLiteral("BoxColorUp"), m_colorUp);
    BindSetting(m_labelItem, QStringLiteral("BoxColorDown"), m_colorDown);
    // A stored size outside its range is used, and kept, clamped.
    m_manualSize = ClampManualSize(m_manualSize.c_double());
    m_percentSize = ClampPercentSize(m_percentSize.c_double());
    return m_labelItem;
}

// Changes the label only. Unlike an edit in UpdateGridProps it does not call the series, so it
// starts no recalculation.
void GraphLabelPFigure::SetBoxSizes(double manual, double percent)
{
    m_manualSize = ClampManualSize(manual);
    m_percentSize = ClampPercentSize(percent);
}

void GraphLabelPFigure::PasteGridProps(DovraField& item, int withPeriods)
{
    if (!item || item.GetName() != QLatin1String("GraphLabel"))
        return;
    // The type is tested first so that the string is read only from an item that holds one. The
    // value must equal this label's name because labels are stored under the same item name
    // "GraphLabel"; one that belongs to another label is printed and not pasted.
    if (item.r_data().c_type() == DovraType_WStr && item.r_data().c_wstr() == m_name) {
        GraphLabel::PasteGridProps(item, withPeriods);
        return;
    }
    item.Print(stdout, 1, 1);
}

int GraphLabelPFigure::UpdateGridProps(const DovraField& edited, unsigned how)
{
    using namespace GraphLabelPFigure_detail;
    if (!edited)
        return 0;
    if (!edited.r_Attr().Exists(kMarkerPF))
        return GraphLabel::UpdateGridProps(edited, how);
    const QString name = edited.GetName();
    if (IsPF(name, "BoxColorUp") || IsPF(name, "BoxColorDown")) {
        // A colour of another type is refused with 0 and the current colour stays. Both colours
        // are built from unsigned, so comparing with m_colorUp serves for either.
        if (edited.r_data().c_type() != m_colorUp.c_type())
            return 0;
        (IsPF(name, "BoxColorUp") ? m_colorUp : m_colorDown) = edited.r_data().c_uint();
        return 1;
    }
    const bool manual = IsPF(name, "ManualSize");
    if (manual || IsPF(name, "PercentSize")) {
        // The clamped value v goes to the label and to the series alike, so the two cannot differ:
        // an edit of 0.001 reaches both as 0.01. The label is set first and so already holds the
        // new size when the series recalculates.
        const double v = manual ? ClampManualSize(edited.r_data().c_double()) : ClampPercentSize(edited.r_data().c_double());
        (manual ? m_manualSize : m_percentSize) = v;
        // The series takes the size and recalculates (mask 2, forced).
        if (m_ownerSeries)
            m_ownerSeries->SetParam_d(manual ? QStringLiteral("BoxSize") : QStringLiteral("BoxPercent"), v);
        return 1;
    }
    return 0;
}

CMFCPropertyGridProperty* GraphLabelPFigure::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    using namespace GraphLabelPFigure_detail;
    if (!pane)
        return nullptr;
    CMFCPropertyGridProperty* first = nullptr;
    const int calcType = ownerCalcType();
    // At most one page matches, and the break ends the search there. A calculation type without a
    // page leaves first null, and only the common rows are added.
    for (const MethodPagePF& p : kPagesPF) {
        if (p.calcType != calcType)
            continue;
        first = pane->AddGroup_HEADING(parent, QString::fromUtf8(p.title), QString::fromUtf8(p.description));
        // The size row needs both a key in the table and an existing item. Only the size used by
        // the current method is offered, while the two colours are offered for each method in the
        // table.
        if (*p.rowKey)
            if (DovraField row = MarkedPF(m_labelItem, p.rowKey))
                pane->AddItem(first, row, QString::fromUtf8(p.rowTitle), QString::fromUtf8(p.rowDescription));
        CMFCPropertyGridProperty* cosmetics =
            pane->AddGroup_HEADING(parent, QStringLiteral("Cosmetics"), QString::fromUtf8(p.cosmetics));
        if (DovraField up = MarkedPF(m_labelItem, "BoxColorUp"))
            pane->AddItem_COLOR(cosmetics, up, QStringLiteral("Trading up Color"),
                                QStringLiteral("Pen used to annotate trading up sequences"));
        if (DovraField down = MarkedPF(m_labelItem, "BoxColorDown"))
            pane->AddItem_COLOR(cosmetics, down, QStringLiteral("Trading down Color"),
                                QStringLiteral("Pen used to annotate trading down sequences"));
        break;
    }
    LatchWithQelpropsWnd_Common(pane, parent);
    return first;
}

void GraphLabelPFigure::DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force)
{
    DoLabelProperties_Page(target, sinkCode, force, true);
}

QMenu* GraphLabelPFigure::DoContextMenu(QWidget* wnd, QPoint&)
{
    return LoadLabelMenu(IDR_PFIGURE_CHART_MENU, wnd);
}

// Sizes are shown with two decimals, so a manual size of 2.5 gives "(Manual 2.50) ". The closing
// space separates the text from the figure DoDraw puts after it. An unknown calculation type gives
// an empty string.
QString GraphLabelPFigure::EntryText(int calcType, QChar marker, int unit, double manual, double percent)
{
    const QString head = QStringLiteral("PFigure%1 (%2) ").arg(QString(marker), GraphLabel_PUnitsName(unit));
    switch (calcType) {
    case PFigure_Traditional: return head + QStringLiteral("(Traditional) ");
    case PFigure_Manual: return head + CString_Printf("(Manual %.2f) ", manual);
    case PFigure_Percent: return head + CString_Printf("(Percent %.2f) ", percent);
    default: return QString();
    }
}

void GraphLabelPFigure::DoDraw(QPainter& g)
{
    if (!(GetFlags() & (EoD_Shown | EALock_Enabled)))
        return;
    const QString entry = EntryText(ownerCalcType(), MakeEAsummary(), m_ownerSeries ? m_ownerSeries->GetPUnits() : 0,
                                    ManualSize(), PercentSize());
    // An empty entry does not replace the last one, so with an unknown calculation type the legend
    // goes on showing the previous text instead of collapsing.
    if (!entry.isEmpty())
        m_lastEntry = entry;
    BeginLegend(g);
    DrawLegendPiece(g, m_lastEntry, LabelTextColour());
    DrawLegendPiece(g, LegendFigure(0, 2) + u' ', BoxColorUp());
    EndLegend();
}
