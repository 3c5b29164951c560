/*
 * Draws the MSA legend, runs its label menu and fills a property page that depends on the owner's
 * draw style. The owner series holds the draw style and the calc type, while the label holds the
 * period and the colours, so the menu handlers work through the owner and do nothing without one.
 * Constant tables map styles to page texts and commands to styles or bits. The period and cosmetic
 * rows carry a marker attribute, by which UpdateGridProps tells its own edits from those of the
 * base. LatchDrawStyle has to run before the current colours are read.
 */
#include "Labels/GraphLabelMSA.h"
#include "Labels/SeriesCalcTypes.h"

#include "CQelpropertiesWnd.h"
#include "ObjectModel/DrawStyleOHLCv.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/VantroplotCodes.h"
#include "ObjectModel/VantroplotMenus.h"
#include "DovraPrintf.h"
#include "ObjectModel/VantroplotUnserved.h"

#include <QPainter>
#include <algorithm>
#include <cstdio>

namespace GraphLabelMSA_detail {

// Put on the period row and handed to addCosmeticRows; UpdateGridProps looks for the same text. An
// edit without it goes to the base and never reaches the period here.
const QString kMarker = QStringLiteral("$LabelMSA");

// The page of each draw style: the references' description, the cosmetics' description
// and the style sub-item its rows edit.
struct PageText
{
    int style;
    const char* references;
    const char* cosmetics;
    const char* item;
};

// Searched by draw style in LatchWithQelpropsWnd. The percent style has no row because
// addPercentPage builds its page; a style known to neither gets the common group alone.
constexpr PageText kPages[] = {
    {DrawStyleOHLCv_Lines, "Momentum Structural Analysis (MSA) Line Chart, reference URL's", "Line chart display cosmetics",
     "Lines"},
    {DrawStyleOHLCv_OHLC, "Momentum Structural Analysis (MSA) OHLC Chart, reference URL's",
     "Open, High, Low, Close (OHLC) display cosmetics", "OHLC"},
    {DrawStyleOHLCv_Candles, "Momentum Structural Analysis (MSA) Candle Chart, reference URL's",
     "Open, High, Low, Close (Candles) display cosmetics", "Candles"},
    {DrawStyleOHLCv_HL, "Momentum Structural Analysis (MSA) High-Low Chart, reference URL's",
     "High, Low (HL) display cosmetics", "HL"},
    // The "Bars" page edits the "Bars" colours, the ones the style latches.
    {DrawStyleOHLCv_Bars, "Momentum Structural Analysis (MSA) Bars Chart, reference URL's",
     "High, Low (Bars) display cosmetics", "Bars"},
    {DrawStyleOHLCv_HeikinAshi, "Momentum Structural Analysis (MSA) Heikin-Ashi Chart, reference URL's",
     "Open, High, Low, Close (Candles) display cosmetics", "Heikin-Ashi"},
};

// The menu's draw-style commands.
struct StyleCommand
{
    unsigned id;
    int style;
};
// Read by both menu handlers, so a row added here is both carried out and marked.
constexpr StyleCommand kStyleCommands[] = {
    {ID_MSAHL, DrawStyleOHLCv_HL},           {ID_MSAOHLC, DrawStyleOHLCv_OHLC},
    {ID_MSACandles, DrawStyleOHLCv_Candles}, {ID_MSAHeikinAshi, DrawStyleOHLCv_HeikinAshi},
    {ID_MSALine, DrawStyleOHLCv_Lines},      {ID_MSABars, DrawStyleOHLCv_Bars},
};

// The calc-type bit each of the other commands shows.
struct BitCommand
{
    unsigned id;
    int bit;
};
// Read by OnUpdateLabelContextRange only. OnLabelContextRange carries out just the first two, so a
// new row shows its bit but needs code there to change it.
constexpr BitCommand kBitCommands[] = {
    {ID_MSASimple, CalcBitMSA_Simple},
    {ID_MSAExponential, CalcBitMSA_Exponential},
    {ID_MSAPriceOffsets, CalcBitMSA_PriceOffsets},
    {ID_MSAPercentOffsets, CalcBitMSA_PercentOffsets}};

}   // namespace GraphLabelMSA_detail

// The 20 is in place before CreateGridProps binds the setting, so Period() has a usable value from
// the start.
GraphLabelMSA::GraphLabelMSA(GraphDSeries* owner) : GraphLabelOHLC(owner, QStringLiteral("MSA"), 2000), m_period(20) {}

GraphLabelMSA::~GraphLabelMSA() = default;

// The clamp is applied on reading, not on storing: an edit of 0 or -5 stays in the setting and is
// used as 1.
int GraphLabelMSA::Period() const
{
    return std::max(m_period.c_int(), 1);
}

DovraField GraphLabelMSA::CreateGridProps(GraphObject* owner, DovraField& tree)
{
    if (!m_labelItem)
        m_labelItem = tree.DeclareItem(m_name, DovraData(), 0);
    // Calls GraphLabel directly, past the GraphLabelOHLC level; the style sub-items are declared
    // further down instead.
    GraphLabel::CreateGridProps(owner, m_labelItem);
    if (!m_labelItem)
        return m_labelItem;
    BindSetting(m_labelItem, QStringLiteral("PeriodsMSA"), m_period);
    // This removal runs at every call, so a new setting must not reuse one of these names: its
    // stored value would be dropped.
    for (const char* older : {"LineWidth", "DSeriesBars", "DSeriesOpMSA", "DSeriesLines", "PenUp", "PenDown", "PenMSA"})
        m_labelItem.Delete(QString::fromLatin1(older));
    declareStyleItems();
    return m_labelItem;
}

void GraphLabelMSA::PasteGridProps(DovraField& item, int withPeriods)
{
    if (item.GetName() != QLatin1String("GraphLabel"))
        return;
    if (item.r_data().c_wstr() == m_name) {
        GraphLabel::PasteGridProps(item, withPeriods);
        return;
    }
    std::fputs(qPrintable(item.PrintText()), stdout);
    std::fflush(stdout);
}

int GraphLabelMSA::UpdateGridProps(const DovraField& edited, unsigned how)
{
    if (!edited)
        return 0;
    if (!edited.r_Attr().Exists(GraphLabelMSA_detail::kMarker))
        return GraphLabel::UpdateGridProps(edited, how);
    if (takeCurrentValue(edited))
        return 1;
    // Reached only when takeCurrentValue has declined the edit. The name is matched without regard
    // to case, and the number is stored as typed.
    if (edited.GetName().compare(QLatin1String("PeriodsMSA"), Qt::CaseInsensitive) == 0) {
        m_period = edited.r_data().c_int();
        if (GraphDSeries* owner = GetOwnerSeries())
            owner->RecalcDSet(GRM_DSet, 1);
        return 1;
    }
    return 0;
}

CMFCPropertyGridProperty* GraphLabelMSA::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    using namespace GraphLabelMSA_detail;
    // Comes before the test of the pane, so that a call with a null pane still brings the current
    // colours in line with the draw style.
    LatchDrawStyle();
    if (!pane)
        return parent;
    const int style = OwnerDrawStyle();
    // Only the percent page replaces this answer; for the other styles the caller gets its own
    // parent back.
    CMFCPropertyGridProperty* result = parent;
    if (style == DrawStyleOHLCv_Percent)
        result = addPercentPage(pane, parent);
    for (const PageText& p : kPages) {
        if (p.style != style)
            continue;
        CMFCPropertyGridProperty* refs = pane->AddGroup_HEADING(parent, QStringLiteral("External (MSA) web references"),
                                                                QString::fromUtf8(p.references));
        LatchWithQelpropsWnd_OHLCvRefURLs(pane, refs, m_name);
        if (refs)
            refs->Expand(false);
        CMFCPropertyGridProperty* calc = pane->AddGroup_HEADING(
            parent, QStringLiteral("Calculations"), QStringLiteral("Momentum Structure Analysis calculation parameters"));
        // Without a "PeriodsMSA" item the heading stays and the row is left out. The marker is
        // what leads the row's edits to the period branch of UpdateGridProps.
        if (DovraField periods = m_labelItem.SelectItem(QStringLiteral("PeriodsMSA"))) {
            periods.r_Attr().DeclareItem(kMarker);
            pane->AddItem(calc, periods, QStringLiteral("Periods MSA"),
                          QStringLiteral("Look back periods for calculating momentum moving average base line"));
        }
        CMFCPropertyGridProperty* cosmetics =
            pane->AddGroup_HEADING(parent, QStringLiteral("Cosmetics"), QString::fromUtf8(p.cosmetics));
        addCosmeticRows(pane, cosmetics, m_labelItem.SelectItem(QString::fromLatin1(p.item)), kMarker);
    }
    LatchWithQelpropsWnd_Common(pane, parent);
    return result;
}

QMenu* GraphLabelMSA::DoContextMenu(QWidget* wnd, QPoint&)
{
    return LoadLabelMenu(IDR_MSA_LABEL_MENU, wnd);
}

// The blank at the end separates the title from the figure drawn after it.
QString GraphLabelMSA::EntryText(int drawStyle)
{
    const char* name = "Unknown";
    switch (drawStyle) {
    case DrawStyleOHLCv_Candles: name = "Candle"; break;
    case DrawStyleOHLCv_Lines: name = "Line"; break;
    case DrawStyleOHLCv_OHLC: name = "OHLC"; break;
    case DrawStyleOHLCv_Percent: name = "Percent"; break;
    case DrawStyleOHLCv_HL: name = "HL"; break;
    case DrawStyleOHLCv_Bars: name = "Bars"; break;
    case DrawStyleOHLCv_HeikinAshi: name = "Heikin-Ashi"; break;
    default: break;
    }
    return QStringLiteral("MSA(%1) ").arg(QString::fromLatin1(name));
}

void GraphLabelMSA::DoDraw(QPainter& g)
{
    // Either flag is enough; the legend is skipped only when both are clear.
    if (!(GetFlags() & (EoD_Shown | EALock_Enabled)))
        return;
    // ColorUp() below reads the current colours, so they are fetched for the owner's present draw
    // style first.
    LatchDrawStyle();
    BeginLegend(g);
    DrawLegendPiece(g, EntryText(OwnerDrawStyle()), LabelTextColour());
    DrawLegendPiece(g, LegendFigure(0, 2), ColorUp());
    EndLegend();
}

void GraphLabelMSA::OnLabelContextRange(unsigned id)
{
    using namespace GraphLabelMSA_detail;
    GraphDSeries* owner = GetOwnerSeries();
    if (!owner)
        return;
    for (const StyleCommand& c : kStyleCommands)
        if (c.id == id) {
            owner->SetDrawStyle(c.style);
            InvalidateParentWnd();
            return;
        }
    if (id == ID_MSASimple || id == ID_MSAExponential) {
        // The two kinds exclude each other: setting one bit clears the other and leaves the rest
        // alone. With simple as 4 and exponential as 8, choosing exponential turns type 6 into (6
        // & ~4) | 8 = 10, and bit 2 survives.
        const int type = owner->GetCalcType();
        owner->SetCalcType(id == ID_MSASimple ? (type & ~CalcBitMSA_Exponential) | CalcBitMSA_Simple
                                              : (type & ~CalcBitMSA_Simple) | CalcBitMSA_Exponential);
        owner->RecalcDSet(GRM_DSet, 1);
        InvalidateParentWnd();
    }
}

void GraphLabelMSA::OnUpdateLabelContextRange(VantroCmdUI& ui)
{
    using namespace GraphLabelMSA_detail;
    // Disabled first, so a missing owner or a command found in neither table needs no further
    // handling.
    ui.Enable(false);
    GraphDSeries* owner = GetOwnerSeries();
    if (!owner)
        return;
    for (const StyleCommand& c : kStyleCommands)
        if (c.id == ui.m_nID) {
            ui.SetRadio(owner->GetDrawStyle() == c.style);
            ui.Enable(true);
            return;
        }
    for (const BitCommand& c : kBitCommands)
        if (c.id == ui.m_nID) {
            // The offsets bits are shown, never chosen (see the unserved entries).
            ui.SetRadio((owner->GetCalcType() & c.bit) != 0);
            // A command with an unserved reason is greyed but still shows whether its bit is set.
            ui.Enable(!Vantroplot_UnservedReason(c.id, EUnservedMenu::AnyChart));
            return;
        }
}
