/*
 * Keeps up and down colours, and for most styles a line width, per draw style of a price series,
 * and draws the series' legend entry with those of the current style. CreateGridProps has to run
 * first, because it declares the sub-items that LatchDrawStyle later selects by name.
 * LatchDrawStyle binds the current values to one sub-item and builds the pens from them; DoDraw
 * calls it before it draws. The property pages show the same sub-items and mark them with an
 * attribute, and UpdateGridProps uses that mark to decide whether an edit belongs here or to the
 * base class.
 */
#include "Labels/GraphLabelOHLC.h"

#include "CQelpropertiesWnd.h"
#include "ObjectModel/DrawStyleOHLCv.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/VantroplotMenus.h"
#include "DovraPrintf.h"

#include <QPainter>

namespace GraphLabelOHLC_detail {

// One row of defaults for a style sub-item. The key is both the sub-item's name in the tree and
// the string declareStyleItems compares to choose the handle, so a renamed key must be changed in
// LatchDrawStyle and kPages too.
struct StyleDefaults
{
    const char* key;
    // A COLORREF is laid out as 0x00BBGGRR, so the 0x0000FF used as the down colour below is red,
    // not blue, and 0x000000 is black.
    COLORREF up;
    COLORREF down;
    int width;   // -1: the sub-item has no "LineWidth"
};

// Declaration order of the style sub-items and their defaults.
constexpr StyleDefaults kStyles[] = {
    {"OHLC", 0x000000, 0x0000FF, 2},
    {"HL", 0x000000, 0x0000FF, 2},
    {"Candles", 0x000000, 0x0000FF, 1},
    {"Heikin-Ashi", 0x000000, 0x0000FF, 1},
    {"Lines", 0x000000, 0x000000, 2},
    {"Bars", 0x000000, 0x000000, -1},
    {"Percent", 0x000000, 0x000000, 2},
};

// Declares key with def (a stored value wins); a stored value of another type is
// replaced by def.
void DeclareTyped(const DovraField& item, const QString& key, const DovraData& def)
{
    // The type is compared before declaring because a stored value wins over the default: an item
    // that already exists with the right type passes through to DeclareItem and keeps its value.
    DovraField stored = item.SelectItem(key);
    if (stored && stored.r_data().c_type() != def.c_type()) {
        DovraData value = stored.r_data();
        value = def;
        return;
    }
    item.DeclareItem(key, def, 0);
}

// Binds the value to key of sub when the item exists (a missing item leaves the
// value on its own copy).
void BindTo(DovraData& value, const DovraField& sub, const char* key)
{
    // The value may still be tied to the previous style's item. When the new sub-item lacks the
    // key, the Unbind branch cuts that tie instead of leaving the value attached to a style that
    // is no longer current.
    const DovraField item = sub.SelectItem(QString::fromLatin1(key));
    if (item)
        value.Bind(item);
    else
        value.Unbind();
}

// Texts of one property page, found by draw style. The item field names the sub-item whose colours
// and width the page edits and must equal a key of kStyles, otherwise the Cosmetics group gets no
// rows.
struct PageText
{
    int style;
    const char* title;
    const char* description;
    const char* cosmetics;
    const char* item;   // sub-item the rows are bound to
};

// Searched by style, so the order of the rows is free. Percent has no row here because
// addPercentPage builds that page with its own wording and marker.
constexpr PageText kPages[] = {
    {DrawStyleOHLCv_Lines, "Line - Base on Close chart", "Line chart reference URL's, calculation and cosmetic parameters",
     "Line chart display cosmetics", "Lines"},
    {DrawStyleOHLCv_OHLC, "OHLC - Open, High, Low, Close chart",
     "Open, High, Low, Close (OHLC) chart reference URL's, calculation and cosmetic parameters",
     "Open, High, Low, Close (OHLC) display cosmetics", "OHLC"},
    {DrawStyleOHLCv_Candles, "Candles - Open, High, Low, Close chart",
     "Candlesticks (OHLC) chart reference URL's, calculation and cosmetic parameters",
     "Open, High, Low, Close (Candles) display cosmetics", "Candles"},
    {DrawStyleOHLCv_HL, "OHLC - High, Low (HL) variant chart", "High, Low (HL) chart reference URL's, calculation and cosmetic parameters",
     "High, Low (HL) display cosmetics", "HL"},
    // The "Bars" page edits the "Bars" colours, the ones the style latches.
    {DrawStyleOHLCv_Bars, "Bars - High, Low chart", "High, Low (Bars) chart reference URL's, calculation and cosmetic parameters",
     "High, Low (Bars) display cosmetics", "Bars"},
    {DrawStyleOHLCv_HeikinAshi, "Heikin-Ashi - Open, High, Low, Close chart",
     "Heikin-Ashi Candles (OHLC) chart reference URL's, calculation and cosmetic parameters",
     "Open, High, Low, Close (Candles) display cosmetics", "Heikin-Ashi"},
};

// Selects the item, marks it with the attribute, returns it (void when missing).
DovraField Marked(const DovraField& sub, const char* key, const QString& attribute)
{
    // The attribute travels with the item, so when an edited item reaches UpdateGridProps its
    // marker tells which page it came from. A missing item returns void, and the callers then
    // leave out the row.
    DovraField item = sub.SelectItem(QString::fromLatin1(key));
    if (item)
        item.r_Attr().DeclareItem(attribute);
    return item;
}

}   // namespace GraphLabelOHLC_detail

GraphLabelOHLC::GraphLabelOHLC(GraphDSeries* owner) : GraphLabelOHLC(owner, QStringLiteral("OHLC"), 10001) {}

// Shared by the public constructor and by derived labels, which pass their own name and priority.
// The colours are cast to unsigned so that the values have the same type as the items declared in
// declareStyleItems and are read back with c_uint. These are only starting values until the first
// latch binds them to a sub-item.
GraphLabelOHLC::GraphLabelOHLC(GraphDSeries* owner, const QString& name, int priority)
    : GraphLabel(owner, name, nullptr),
      m_colorUp(unsigned(0x000000)),
      m_colorDown(unsigned(0x0000FF)),
      m_lineWidth(1)
{
    m_priority = priority;
}

GraphLabelOHLC::~GraphLabelOHLC() = default;

// The 0 returned without an owner equals the initial m_latchedStyle, so for a label without a
// series LatchDrawStyle returns at once and the pens keep their initial zero width.
int GraphLabelOHLC::OwnerDrawStyle() const
{
    return m_ownerSeries ? m_ownerSeries->GetDrawStyle() : 0;
}

int GraphLabelOHLC::OwnerPUnits() const
{
    return m_ownerSeries ? m_ownerSeries->GetPUnits() : 0;
}

DovraField GraphLabelOHLC::CreateGridProps(GraphObject* owner, DovraField& tree)
{
    // An item bound earlier is kept, so a second call does not declare the label again. The base
    // is handed the label's own item, not the tree, which puts what it declares beneath the label;
    // the style sub-items come last and need that item to exist.
    if (!m_labelItem)
        m_labelItem = tree.DeclareItem(m_name, DovraData(), 0);
    GraphLabel::CreateGridProps(owner, m_labelItem);
    declareStyleItems();
    return m_labelItem;
}

void GraphLabelOHLC::declareStyleItems()
{
    using namespace GraphLabelOHLC_detail;
    if (!m_labelItem)
        return;
    for (const StyleDefaults& s : kStyles) {
        const QString key = QString::fromLatin1(s.key);
        // Declaring returns the sub-item whether it is new or stored, so this loop serves both a
        // fresh tree and a loaded one.
        DovraField sub = m_labelItem.DeclareItem(key, DovraData(0), 0);
        DeclareTyped(sub, QStringLiteral("ColorUp"), DovraData(unsigned(s.up)));
        DeclareTyped(sub, QStringLiteral("ColorDown"), DovraData(unsigned(s.down)));
        if (s.width >= 0)
            DeclareTyped(sub, QStringLiteral("LineWidth"), DovraData(s.width));
        // "Candles" and "Heikin-Ashi" share one handle, and "Heikin-Ashi" comes later in kStyles,
        // so after this loop m_itemCandles points at "Heikin-Ashi". A latch in the Candles style
        // selects "Candles" again.
        if (key == QLatin1String("OHLC"))
            m_itemOHLC = sub;
        else if (key == QLatin1String("HL"))
            m_itemHL = sub;
        else if (key == QLatin1String("Candles") || key == QLatin1String("Heikin-Ashi"))
            m_itemCandles = sub;
        else if (key == QLatin1String("Lines"))
            m_itemLines = sub;
        else if (key == QLatin1String("Bars"))
            m_itemBars = sub;
        else if (key == QLatin1String("Percent"))
            m_itemPercent = sub;
    }
    // Bound anew: the next latch binds the current values into this tree.
    m_latchedStyle = 0;
}

void GraphLabelOHLC::LatchDrawStyle()
{
    using namespace GraphLabelOHLC_detail;
    const int style = OwnerDrawStyle();
    // Makes the call cheap enough for every draw. It also means that a changed colour or width
    // alone does not rebuild the pens; only another style, or the reset in declareStyleItems, gets
    // past this test.
    if (style == m_latchedStyle)
        return;
    m_latchedStyle = style;
    DovraField sub;
    // The sub-item is selected again by name and its handle refreshed, so the binding does not
    // depend on which handle declareStyleItems set last. An unknown style leaves sub void: the
    // values keep their bindings and the pens are rebuilt from them.
    switch (style) {
    case DrawStyleOHLCv_Lines: sub = m_itemLines = m_labelItem.SelectItem(QStringLiteral("Lines")); break;
    case DrawStyleOHLCv_OHLC: sub = m_itemOHLC = m_labelItem.SelectItem(QStringLiteral("OHLC")); break;
    case DrawStyleOHLCv_Candles: sub = m_itemCandles = m_labelItem.SelectItem(QStringLiteral("Candles")); break;
    case DrawStyleOHLCv_Percent: sub = m_itemPercent = m_labelItem.SelectItem(QStringLiteral("Percent")); break;
    case DrawStyleOHLCv_HL: sub = m_itemHL = m_labelItem.SelectItem(QStringLiteral("HL")); break;
    case DrawStyleOHLCv_Bars: sub = m_itemBars = m_labelItem.SelectItem(QStringLiteral("Bars")); break;
    case DrawStyleOHLCv_HeikinAshi: sub = m_itemCandles = m_labelItem.SelectItem(QStringLiteral("Heikin-Ashi")); break;
    default: break;
    }
    if (sub) {
        BindTo(m_colorUp, sub, "ColorUp");
        BindTo(m_colorDown, sub, "ColorDown");
        // "Bars" has no width of its own: the width keeps the binding it had.
        if (style != DrawStyleOHLCv_Bars)
            BindTo(m_lineWidth, sub, "LineWidth");
    }
    // Built after the binding so that they take the new style's values. With the defaults, going
    // from OHLC to Bars gives pens of width 2, the OHLC width, while going from Candles to Bars
    // gives width 1. In a LOGPEN only the x part of the width counts; the 1 in y is ignored.
    m_penUp = LOGPEN{PS_SOLID, {LineWidth(), 1}, ColorUp()};
    m_penDown = LOGPEN{PS_SOLID, {LineWidth(), 1}, ColorDown()};
}

void GraphLabelOHLC::PasteGridProps(DovraField& item, int withPeriods)
{
    // Looked up by m_name, so a derived label pastes from the child with its own name. Without
    // such a child the paste changes nothing.
    DovraField child = item.SelectItem(m_name);
    if (child)
        GraphLabel::PasteGridProps(child, withPeriods);
}

int GraphLabelOHLC::UpdateGridProps(const DovraField& edited, unsigned how)
{
    if (!edited)
        return 0;
    // Only rows made by addStylePage carry this marker. Rows of the Percent page are marked
    // "$PERCENT", so their edits go to the base class together with the unmarked ones.
    if (!edited.r_Attr().Exists(QStringLiteral("$LabelOHLC")))
        return GraphLabel::UpdateGridProps(edited, how);
    return takeCurrentValue(edited) ? 1 : 0;
}

// Compares the item's name without regard to case and copies the edit into the matching current
// value. It leaves the pens and m_latchedStyle alone, and returns false for other names so that
// the caller reports the edit as not taken.
bool GraphLabelOHLC::takeCurrentValue(const DovraField& edited)
{
    const QString name = edited.GetName();
    if (name.compare(QLatin1String("ColorUp"), Qt::CaseInsensitive) == 0) {
        m_colorUp = edited.r_data().c_uint();
        return true;
    }
    if (name.compare(QLatin1String("ColorDown"), Qt::CaseInsensitive) == 0) {
        m_colorDown = edited.r_data().c_uint();
        return true;
    }
    if (name.compare(QLatin1String("LineWidth"), Qt::CaseInsensitive) == 0) {
        m_lineWidth = edited.r_data().c_int();
        return true;
    }
    return false;
}

// Adds two sibling groups under parent: a collapsed one with the reference links and one with the
// cosmetics rows. It returns parent, not a new heading, and a style without a row in kPages adds
// nothing.
CMFCPropertyGridProperty* GraphLabelOHLC::addStylePage(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent,
                                                       int style)
{
    using namespace GraphLabelOHLC_detail;
    for (const PageText& p : kPages) {
        if (p.style != style)
            continue;
        CMFCPropertyGridProperty* heading =
            pane->AddGroup_HEADING(parent, QString::fromUtf8(p.title), QString::fromUtf8(p.description));
        LatchWithQelpropsWnd_OHLCvRefURLs(pane, heading, m_name);
        if (heading)
            heading->Expand(false);
        CMFCPropertyGridProperty* cosmetics =
            pane->AddGroup_HEADING(parent, QStringLiteral("Cosmetics"), QString::fromUtf8(p.cosmetics));
        addCosmeticRows(pane, cosmetics, m_labelItem.SelectItem(QString::fromLatin1(p.item)),
                        QStringLiteral("$LabelOHLC"));
        return parent;
    }
    return parent;
}

void GraphLabelOHLC::addCosmeticRows(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* group, const DovraField& sub,
                                     const QString& marker)
{
    using namespace GraphLabelOHLC_detail;
    // Each row depends on its item being there. "Bars" is declared without "LineWidth", so its
    // page shows the two colours and no thickness row.
    if (DovraField up = Marked(sub, "ColorUp", marker))
        pane->AddItem_COLOR(group, up, QStringLiteral("Color - Traded Up"),
                            QStringLiteral("Specifies the color that will be used to annotate close greater than open data sets"));
    if (DovraField down = Marked(sub, "ColorDown", marker))
        pane->AddItem_COLOR(group, down, QStringLiteral("Color - Traded Down"),
                            QStringLiteral("Specifies the color that will be used to annotate close less than open data sets"));
    if (DovraField width = Marked(sub, "LineWidth", marker))
        pane->AddItem(group, width, QStringLiteral("Line Thickness"),
                      QStringLiteral("Specifies the line thickness in pixels (1-12)"));
}

CMFCPropertyGridProperty* GraphLabelOHLC::addPercentPage(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    using namespace GraphLabelOHLC_detail;
    CMFCPropertyGridProperty* heading = pane->AddGroup_HEADING(parent, QStringLiteral("OHLC Data Series (Percent)"),
                                                               QStringLiteral("Percent data series display management"));
    const DovraField sub = m_labelItem.SelectItem(QStringLiteral("Percent"));
    // A marker of its own keeps these rows apart from the "$LabelOHLC" ones, so UpdateGridProps
    // does not copy their edits into the current values itself.
    const QString marker = QStringLiteral("$PERCENT");
    if (DovraField up = Marked(sub, "ColorUp", marker))
        pane->AddItem_COLOR(heading, up, QStringLiteral("Percent Color"),
                            QStringLiteral("Specifies the color that will be used to draw data point percents"));
    if (DovraField down = Marked(sub, "ColorDown", marker))
        pane->AddItem_COLOR(heading, down, QStringLiteral("Percent Color Down"),
                            QStringLiteral("Specifies the color that will be used to draw lines between falling data sets"));
    if (DovraField width = Marked(sub, "LineWidth", marker))
        pane->AddItem(heading, width, QStringLiteral("Line Thickness"),
                      QStringLiteral("Specifies the line thickness in pixels (1-12)"));
    return heading;
}

CMFCPropertyGridProperty* GraphLabelOHLC::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    if (!pane)
        return parent;
    const int style = OwnerDrawStyle();
    CMFCPropertyGridProperty* result = parent;
    // Percent is tested first because it has a separate page. The range test on the other styles
    // relies on their constants lying between Lines and Heikin-Ashi. The common rows are added
    // under parent in each case, even when result is the Percent heading.
    if (style == DrawStyleOHLCv_Percent)
        result = addPercentPage(pane, parent);
    else if (style >= DrawStyleOHLCv_Lines && style <= DrawStyleOHLCv_HeikinAshi)
        result = addStylePage(pane, parent, style);
    LatchWithQelpropsWnd_Common(pane, parent);
    return result;
}

void GraphLabelOHLC::DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force)
{
    DoLabelProperties_Page(target, sinkCode, force, true);
}

QMenu* GraphLabelOHLC::DoContextMenu(QWidget* wnd, QPoint&)
{
    return LoadLabelMenu(IDR_OHLCV_LABEL_MENU, wnd);
}

// The two-argument arg() replaces both places in one pass, so a percent sign in the marker or unit
// name is not expanded again. With marker * and a unit named Day, Heikin-Ashi gives "Candles*
// (Day,Heikin-Ashi)". Percent is shown as "None", and an unknown style gives an empty string,
// which DoDraw takes as no entry.
QString GraphLabelOHLC::EntryText(int drawStyle, QChar marker, int unit)
{
    const QString units = GraphLabel_PUnitsName(unit);
    const QString m(marker);
    switch (drawStyle) {
    case DrawStyleOHLCv_Lines: return QStringLiteral("Line%1 (%2)").arg(m, units);
    case DrawStyleOHLCv_OHLC: return QStringLiteral("OHLC%1 (%2)").arg(m, units);
    case DrawStyleOHLCv_Candles: return QStringLiteral("Candles%1 (%2)").arg(m, units);
    case DrawStyleOHLCv_Percent: return QStringLiteral("None%1 (%2)").arg(m, units);
    case DrawStyleOHLCv_HL: return QStringLiteral("HL%1 (%2)").arg(m, units);
    case DrawStyleOHLCv_Bars: return QStringLiteral("Bars%1 (%2)").arg(m, units);
    case DrawStyleOHLCv_HeikinAshi: return QStringLiteral("Candles%1 (%2,Heikin-Ashi)").arg(m, units);
    default: return QString();
    }
}

void GraphLabelOHLC::DoDraw(QPainter& g)
{
    // One of the two flags is enough to draw; the label is skipped only when both are clear.
    if (!(GetFlags() & (EoD_Shown | EALock_Enabled)))
        return;
    // Latched here too, so that the colour of the figure belongs to the style named in the title
    // even if the series has not latched since its style changed.
    LatchDrawStyle();
    const QString title = EntryText(OwnerDrawStyle(), MakeEAsummary(), OwnerPUnits());
    if (title.isEmpty()) {
        // No entry: the label takes no room in the legend.
        m_rect.right = m_rect.left;
        m_rect.bottom = m_rect.top;
        return;
    }
    BeginLegend(g);
    DrawLegendPiece(g, title, LabelTextColour());
    // Legend value 0 is written by the series while it draws its bars, so this must run after them
    // to show the current close. It is drawn in the up colour whatever the direction of the last
    // bar.
    DrawLegendPiece(g, u' ' + LegendFigure(0, 2), ColorUp());
    EndLegend();
}
