/*
 * Implements the legend labels of three price overlays: pivot points, parabolic SAR and the
 * rainbow of moving averages. Each class holds its settings in members that a static table
 * describes, with defaults, ranges and page texts; the constructor resets the members from that
 * table. The table also supplies captions and fields when a property page is built. For drawing,
 * EntryPieces() turns settings and figures into strings and DoDraw() paints them in order, the
 * first in the label's text colour and the rest in the overlay's colours. Piece order and count
 * are therefore a contract between those two methods.
 */
#include "Labels/GraphLabelPivotSAR.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiCommands.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/VantroplotMenus.h"
#include "DovraPrintf.h"

#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <cfloat>

namespace GraphLabelPivotSAR_detail {

DovraData Pen(uint32_t style, int width, COLORREF colour)
{
    return DovrauiRecord_ToData(MakeLOGPEN(style, width, colour));
}

// One pivot method: its tag, priority, overlay command, pen key and page texts.
struct PivotMethod
{
    // Matches the method number given to the GraphLabelPIVOT constructor and is the key for
    // FindMethod; EntryPieces switches on the same numbers.
    int method;
    const char* tag;
    int priority;
    unsigned command;
    // Must equal a key in GraphLabelPIVOT::Settings(), since the page and MethodPen() look the pen
    // up by this text.
    const char* penKey;
    const char* word;   // as the page and the legend write the method
    // "%1" takes the text of MakeEAsummary(); the trailing space separates the title from the
    // figures drawn after it.
    const char* title;  // legend title
    const char* penTitle;
};

// A new method needs its row here, its pen in the settings table and its own case in
// EntryPieces(), where any known method other than 2 and 4 falls to the two-figure form.
constexpr PivotMethod kPivotMethods[] = {
    {2, "PIVOT-Standard", 20091, ID_PivotStandard, "PenStandard", "STANDARD", "PIVOT%1 (Standard) ", "Standard Pen"},
    {4, "PIVOT-Fibo", 20092, ID_PivotFibonacci, "PenFibonacci", "FIBONACCI", "PIVOT%1 (Fibonacci) ", "Fibonacci Pen"},
    {8, "PIVOT-Demark", 20093, ID_PivotDemark, "PenDemark", "DEMARK", "PIVOT%1 (Demark) ", "Demark Pen"},
};

// Null for a number outside the table. Callers then use a fallback: a general priority, the
// standard pen, an empty legend or a page with just the common group.
const PivotMethod* FindMethod(int method)
{
    for (const PivotMethod& m : kPivotMethods)
        if (m.method == method)
            return &m;
    return nullptr;
}

// Unit letters of the rainbow legend, by the owner's unit (limited to 0..6).
constexpr char kUnitLetters[] = "?yqmwd?";

}   // namespace GraphLabelPivotSAR_detail

using namespace GraphLabelPivotSAR_detail;

// --- GraphLabelPIVOT ----------------------------------------------------------------------------------

GraphLabelPIVOT::GraphLabelPIVOT(GraphDSeries* owner, int method)
    : GraphLabelTable(owner, QStringLiteral("PIVOT-???"), QStringLiteral("$LabelPIVOT")), m_method(method)
{
    // The defaults are loaded here and not left to the base constructor, because a virtual Table()
    // call made there would not yet reach this class.
    ResetSettings(Settings());
    // Priority 20090 and the placeholder tag stand for an unknown method; a known one replaces
    // both, for example method 4 with 20092 and "PIVOT-Fibo".
    m_priority = 20090;
    SetUniqueTag(m_name);
    if (const PivotMethod* m = FindMethod(method)) {
        m_priority = m->priority;
        SetUniqueTag(QString::fromLatin1(m->tag));
    }
}

// Every pivot label carries all three pens, whichever method it shows; the page and the legend
// pick one by the method's pen key. There is no layout list, as LatchWithQelpropsWnd adds the
// single pen row itself.
const SGraphSettings& GraphLabelPIVOT::Settings()
{
    using L = GraphLabelPIVOT;
    // Colours are COLORREF values with red in the lowest byte: 0x000000FF is red, 0x0000C000 green
    // and 0x00800000 dark blue.
    static const SGraphSettings table{
        {
            {.key = "PenStandard", .kind = EGraphSettingKind::Pen, .member = GraphSettings_Member<L, &L::m_penStandard>,
             .makeDefault = [] { return Pen(PS_DOT, 2, 0x000000FF); }, .caption = "Standard Pen",
             .description = "Pen used to draw STANDARD pivot and bands, central pivot always solid line",
             .flags = GSF_Checked, .after = &GraphLabelTable::Repaint},
            {.key = "PenFibonacci", .kind = EGraphSettingKind::Pen,
             .member = GraphSettings_Member<L, &L::m_penFibonacci>,
             .makeDefault = [] { return Pen(PS_DOT, 2, 0x0000C000); }, .caption = "Fibonacci Pen",
             .description = "Pen used to draw FIBONACCI pivot and bands, central pivot always solid line",
             .flags = GSF_Checked, .after = &GraphLabelTable::Repaint},
            {.key = "PenDemark", .kind = EGraphSettingKind::Pen, .member = GraphSettings_Member<L, &L::m_penDemark>,
             .makeDefault = [] { return Pen(PS_DOT, 2, 0x00800000); }, .caption = "Demark Pen",
             .description = "Pen used to draw DEMARK pivot and bands, central pivot always solid line",
             .flags = GSF_Checked, .after = &GraphLabelTable::Repaint},
        },
    };
    return table;
}

const SGraphSettings& GraphLabelPIVOT::Table() const
{
    return Settings();
}

// Calls GraphLabel directly and so skips any paste handling in GraphLabelTable. The pen rows,
// unlike those of the SAR label, do not carry GSF_Copy either.
void GraphLabelPIVOT::PasteGridProps(DovraField& item, int withPeriods)
{
    GraphLabel::PasteGridProps(item, withPeriods);
}

// Builds the collapsed links group, then a cosmetics group with the pen of this label's method,
// then the common rows. An unknown method gets the common rows alone. The result is the parent
// passed in, not the first heading.
CMFCPropertyGridProperty* GraphLabelPIVOT::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    if (!pane)
        return parent;
    if (const PivotMethod* m = FindMethod(m_method)) {
        const QString word = QString::fromLatin1(m->word);
        CMFCPropertyGridProperty* links = pane->AddGroup_HEADING(
            parent, QStringLiteral("PIVOT - Pivot Points (%1) overlay").arg(word),
            QStringLiteral("Pivot Points (%1) overlay calculation and display parameters").arg(word));
        LatchWithQelpropsWnd_OHLCvRefURLs(pane, links, QStringLiteral("PIVOT"));
        if (links)
            links->Expand(false);
        CMFCPropertyGridProperty* cosmetics = pane->AddGroup_HEADING(
            parent, QStringLiteral("Cosmetics"), QStringLiteral("Pivot Points (%1) overlay display cosmetics").arg(word));
        const SGraphSetting* s = Settings().Find(QString::fromLatin1(m->penKey));
        // The row is added when the setting is bound to a stored item; an unbound pen leaves the
        // cosmetics heading without a row.
        if (const DovraField field = s->member(*this).BoundItem())
            pane->AddItem_PEN(cosmetics, field, QString::fromLatin1(s->caption), QString::fromLatin1(s->description));
    }
    LatchWithQelpropsWnd_Common(pane, parent);
    return parent;
}

void GraphLabelPIVOT::DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force)
{
    DoLabelProperties_Page(target, sinkCode, force, false);
}

// One menu resource serves all pivot methods, so the overlay commands of the other methods are
// taken out after loading. A label of method 2 loses the Fibonacci and Demark commands and keeps
// the standard one; an unknown method loses all three.
QMenu* GraphLabelPIVOT::DoContextMenu(QWidget* wnd, QPoint&)
{
    QMenu* menu = LoadLabelMenu(IDR_PIVOT_LABEL_MENU, wnd);
    if (!menu)
        return nullptr;
    for (const PivotMethod& m : kPivotMethods)
        if (m.method != m_method)
            if (QAction* other = VantroMenu_FindCommand(menu, m.command))
                menu->removeAction(other);
    // Removing an action takes it out of the menu but does not delete it, so its lifetime still
    // follows its parent.
    return menu;
}

// An unknown method falls back to the standard pen, so a usable pen key is passed in every case.
LOGPEN GraphLabelPIVOT::MethodPen() const
{
    const PivotMethod* m = FindMethod(m_method);
    return PenSetting(m ? m->penKey : "PenStandard");
}

// Returns the title followed by the figures, split into pieces so that DoDraw can colour the title
// apart. An unknown method gives an empty list, which DoDraw takes as nothing to draw.
QStringList GraphLabelPIVOT::EntryPieces() const
{
    const PivotMethod* m = FindMethod(m_method);
    if (!m)
        return {};
    const QString title = QString::fromLatin1(m->title).arg(MakeEAsummary());
    // The slots' figures joined by ", ", then `tail`.
    const auto figures = [this](std::initializer_list<Slot> shown, const char* tail) {
        QStringList texts;
        for (Slot slot : shown)
            texts << LegendFigure(slot, 2);
        return texts.join(QStringLiteral(", ")) + QLatin1String(tail);
    };
    // The pivot is a piece of its own, with a leading space that sets it off from the support
    // figures before it.
    const QString pivot = u' ' + LegendFigure(P, 2) + QStringLiteral(", ");
    // Method 2 reads S1, S2, pivot, R1, R2 and method 4 adds S3 and R3. The default branch is
    // method 8, which shows S1 and R1 without the pivot; unknown numbers have already returned
    // above.
    switch (m_method) {
    case 2: return {title, figures({S1, S2}, ", "), pivot, figures({R1, R2}, " ")};
    case 4: return {title, figures({S1, S2, S3}, ", "), pivot, figures({R1, R2, R3}, " ")};
    default: return {title, figures({S1, R1}, " ")};
    }
}

void GraphLabelPIVOT::DoDraw(QPainter& g)
{
    if (!IsObjectEoD())
        return;
    const QStringList pieces = EntryPieces();
    // Tested before BeginLegend so that leaving early cannot leave a begun legend without its
    // EndLegend, and so that pieces[0] exists.
    if (pieces.isEmpty())
        return;
    const COLORREF colour = MethodPen().lopnColor;
    BeginLegend(g);
    DrawLegendPiece(g, pieces[0], LabelTextColour());
    for (qsizetype i = 1; i < pieces.size(); ++i)
        DrawLegendPiece(g, pieces[i], colour);
    EndLegend();
}

// --- GraphLabelSAR ------------------------------------------------------------------------------------

const char* const GraphLabelSAR::kWiki = "https://en.wikipedia.org/wiki/Parabolic_SAR";
const char* const GraphLabelSAR::kVideo = "https://www.youtube.com/results?search_query=parabolic+SAR+indicator";

// Resets the settings from the class's own table, then takes the name as its tag and sets the
// priority that places the label among the overlays.
GraphLabelSAR::GraphLabelSAR(GraphDSeries* owner)
    : GraphLabelTable(owner, QStringLiteral("SAR"), QStringLiteral("$LabelSAR"))
{
    ResetSettings(Settings());
    SetUniqueTag(m_name);
    m_priority = 20070;
}

const SGraphSettings& GraphLabelSAR::Settings()
{
    using L = GraphLabelSAR;
    // The acceleration step and its maximum have separate ranges, 0.01 to 0.1 and 0.01 to 0.5,
    // with defaults 0.02 and 0.2. All three rows carry GSF_Copy, but the pen lacks GSF_Periods
    // because it is no calculation parameter.
    static const SGraphSettings table{
        {
            {.key = "AF", .kind = EGraphSettingKind::Double, .member = GraphSettings_Member<L, &L::m_af>,
             .makeDefault = [] { return DovraData(0.02); }, .clampMin = 0.01, .clampMax = 0.1, .caption = "AF",
             .description = "Acceleration factor or step, usually 0.01", .flags = GSF_Copy | GSF_Periods | GSF_Checked},
            {.key = "AFmax", .kind = EGraphSettingKind::Double, .member = GraphSettings_Member<L, &L::m_afMax>,
             .makeDefault = [] { return DovraData(0.2); }, .clampMin = 0.01, .clampMax = 0.5, .caption = "AFactor max",
             .description = "Acceleration factor or step maximum, usually 0.20",
             .flags = GSF_Copy | GSF_Periods | GSF_Checked},
            {.key = "PenTrend", .kind = EGraphSettingKind::Pen, .member = GraphSettings_Member<L, &L::m_penTrend>,
             .makeDefault = [] { return Pen(PS_SOLID, 2, 0x00C0C000); }, .caption = "SAR Pen",
             .description = "Pen used to annotated parabolic SAR points", .flags = GSF_Copy | GSF_Checked,
             .after = &GraphLabelTable::Repaint},
        },
        {
            {nullptr, "Calculations", "Set and Retrace (SAR) parabolic overlay calculation parameters"},
            {"AF"},
            {"AFmax"},
            {nullptr, "Cosmetics", "SAR overlay display cosmetics"},
            {"PenTrend"},
        },
    };
    return table;
}

const SGraphSettings& GraphLabelSAR::Table() const
{
    return Settings();
}

// Creates the label's own item first, then the items of its reference links. The item returned is
// the label's; the links are a side effect.
DovraField GraphLabelSAR::CreateGridProps(GraphObject* owner, DovraField& tree)
{
    DovraField item = GraphLabelTable::CreateGridProps(owner, tree);
    if (DovraField links = CreateGridProps_OHLCvRefURLs(owner, QStringLiteral("SAR"))) {
        DovraField wiki = links.DeclareItem(QStringLiteral("Wiki"));
        // The default address is written when the item holds no text, so an address already stored
        // wins. One that was cleared is filled in again on the next call.
        if (wiki.r_data().c_wstr().isEmpty())
            wiki.r_data() = DovraData(QString::fromLatin1(kWiki));
        DovraField video = links.DeclareItem(QStringLiteral("UTube1"));
        if (video.r_data().c_wstr().isEmpty())
            video.r_data() = DovraData(QString::fromLatin1(kVideo));
    }
    return item;
}

// Returns the links heading, unlike the pivot and rainbow labels, which return the parent they
// were given. Calculation and cosmetic rows both come from the table's layout list.
CMFCPropertyGridProperty* GraphLabelSAR::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    if (!pane)
        return parent;
    pane->SetComboTag(QStringLiteral("SAR Overlay Label"));
    CMFCPropertyGridProperty* links =
        pane->AddGroup_HEADING(parent, QStringLiteral("External (SAR) web references"),
                               QStringLiteral("Parabolic Set and Replace (SAR) Overlay external web reference URL's"));
    LatchWithQelpropsWnd_OHLCvRefURLs(pane, links, QStringLiteral("SAR"));
    AddSettingRows(Settings(), pane, parent);
    LatchWithQelpropsWnd_Common(pane, parent);
    // The links group is collapsed after its rows and the other groups have been added.
    if (links)
        links->Expand(false);
    return links;
}

void GraphLabelSAR::DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force)
{
    DoLabelProperties_Page(target, sinkCode, force, false);
}

QMenu* GraphLabelSAR::DoContextMenu(QWidget* wnd, QPoint&)
{
    return LoadLabelMenu(IDR_SAR_LABEL_MENU, wnd);
}

// With the default settings the first piece ends in " (0.02,0.20)"; the second is the figure of
// slot 0, the one slot this label shows.
QStringList GraphLabelSAR::EntryPieces() const
{
    return {QStringLiteral("SAR%1").arg(MakeEAsummary()) + CString_Printf(" (%.2f,%.2f)", AF(), AFmax()),
            u' ' + LegendFigure(0, 2)};
}

void GraphLabelSAR::DoDraw(QPainter& g)
{
    if (!IsObjectEoD())
        return;
    // EntryPieces() here gives two pieces in every case, so both can be indexed without a test for
    // an empty list.
    const QStringList pieces = EntryPieces();
    BeginLegend(g);
    DrawLegendPiece(g, pieces[0], LabelTextColour());
    DrawLegendPiece(g, pieces[1], PenTrend().lopnColor);
    EndLegend();
}

// --- GraphLabelRainbow --------------------------------------------------------------------------------

GraphLabelRainbow::GraphLabelRainbow(GraphDSeries* owner)
    : GraphLabelTable(owner, QStringLiteral("Rainbow"), QStringLiteral("$LabelRainbow"))
{
    ResetSettings(Settings());
    SetUniqueTag(m_name);
    m_priority = 20110;
}

// The layout list covers the three calculation rows. The two colours are stored as plain unsigned
// values and get their rows by hand in LatchWithQelpropsWnd, which can then use the colour editor.
// "MAType" has no caption and carries GSF_NoEdit, since the menu commands set it.
const SGraphSettings& GraphLabelRainbow::Settings()
{
    using L = GraphLabelRainbow;
    // The increment is a fraction, so 0.05 means 5 percent. Colours have red in the lowest byte:
    // 0x008B6F91 is red 145, green 111, blue 139. An edited colour triggers a recalculation of the
    // owner, as an edited period does, and not just a repaint.
    static const SGraphSettings table{
        {
            {.key = "PeriodsMin", .kind = EGraphSettingKind::Int, .member = GraphSettings_Member<L, &L::m_periodsMin>,
             .makeDefault = [] { return DovraData(3); }, .clampMin = kMinPeriods, .clampMax = kMaxPeriods,
             .caption = "Minimum periods", .description = "Periods used to calculate minimum moving average, usually 2",
             .flags = GSF_Copy | GSF_Periods | GSF_Checked, .after = &GraphLabelTable::RecalcOwner},
            {.key = "PeriodsMax", .kind = EGraphSettingKind::Int, .member = GraphSettings_Member<L, &L::m_periodsMax>,
             .makeDefault = [] { return DovraData(100); }, .clampMin = kMinPeriods, .clampMax = kMaxPeriods,
             .caption = "Maximum periods",
             .description = "Periods used to calculate maximum moving average, usually 100",
             .flags = GSF_Copy | GSF_Periods | GSF_Checked, .after = &GraphLabelTable::RecalcOwner},
            {.key = "PeriodsInc", .kind = EGraphSettingKind::Double,
             .member = GraphSettings_Member<L, &L::m_periodsInc>, .makeDefault = [] { return DovraData(0.05); },
             .caption = "Periods Increment",
             .description = "Percentage by which moving average bands are incremented between minimum and maximum periods, usually 5pc",
             .flags = GSF_Copy | GSF_Periods | GSF_Checked, .after = &GraphLabelTable::RecalcOwner},
            {.key = "MAType", .kind = EGraphSettingKind::UInt, .member = GraphSettings_Member<L, &L::m_maType>,
             .makeDefault = [] { return DovraData(0u); }, .flags = GSF_Copy | GSF_Periods | GSF_Checked | GSF_NoEdit},
            {.key = "ColorGradMin", .kind = EGraphSettingKind::UInt, .member = GraphSettings_Member<L, &L::m_colorMin>,
             .makeDefault = [] { return DovraData(0x008B6F91u); }, .caption = "Color Gradient minimum",
             .description = "Minimum gradient color", .flags = GSF_Copy | GSF_Checked,
             .after = &GraphLabelTable::RecalcOwner},
            {.key = "ColorGradMax", .kind = EGraphSettingKind::UInt, .member = GraphSettings_Member<L, &L::m_colorMax>,
             .makeDefault = [] { return DovraData(0x006CFE01u); }, .caption = "Color Gradient maximum",
             .description = "Maximum gradient color", .flags = GSF_Copy | GSF_Checked,
             .after = &GraphLabelTable::RecalcOwner},
        },
        {
            {nullptr, "Calculations", "Rainbow overlay calculation parameters"},
            {"PeriodsMin"},
            {"PeriodsMax"},
            {"PeriodsInc"},
        },
    };
    return table;
}

const SGraphSettings& GraphLabelRainbow::Table() const
{
    return Settings();
}

// Adds the collapsed links group, the calculation rows from the table, the hand-built colour rows
// and the common group, in that order, which is also their order on the page.
CMFCPropertyGridProperty* GraphLabelRainbow::LatchWithQelpropsWnd(CQelpropertiesWnd* pane,
                                                                  CMFCPropertyGridProperty* parent)
{
    if (!pane)
        return parent;
    pane->SetComboTag(QStringLiteral("Rainbow Overlay Label"));
    CMFCPropertyGridProperty* links =
        pane->AddGroup_HEADING(parent, QStringLiteral("External (Rainbow) web references"),
                               QStringLiteral("Rainbow multiple moving averages overlay, external web reference URL's"));
    LatchWithQelpropsWnd_OHLCvRefURLs(pane, links, QStringLiteral("Rainbow"));
    if (links)
        links->Expand(false);
    AddSettingRows(Settings(), pane, parent);
    CMFCPropertyGridProperty* cosmetics = pane->AddGroup_HEADING(parent, QStringLiteral("Cosmetics"),
                                                                 QStringLiteral("Rainbow moving average overlay display cosmetics"));
    // These names must stay spelled as in Settings(), because the row found is used directly for
    // its field and texts.
    for (const char* key : {"ColorGradMin", "ColorGradMax"}) {
        const SGraphSetting* s = Settings().Find(QString::fromLatin1(key));
        if (const DovraField field = s->member(*this).BoundItem())
            pane->AddItem_COLOR(cosmetics, field, QString::fromLatin1(s->caption), QString::fromLatin1(s->description));
    }
    LatchWithQelpropsWnd_Common(pane, parent);
    return parent;
}

void GraphLabelRainbow::DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force)
{
    DoLabelProperties_Page(target, sinkCode, force, false);
}

QMenu* GraphLabelRainbow::DoContextMenu(QWidget* wnd, QPoint&)
{
    return LoadLabelMenu(IDR_RAINBOW_LABEL_MENU, wnd);
}

// With periods 3 and 100, increment 0.05, type 0 and unit 5, the pieces are "Rainbow (SMA,0.05) ",
// "3d, " and "100d". Any type other than 0 reads as EXP.
QStringList GraphLabelRainbow::EntryPieces() const
{
    // The limit keeps the index inside the seven unit letters. A label without an owner series
    // uses 0 and shows "?", as does a unit above 5.
    const int unit = m_ownerSeries ? std::clamp(m_ownerSeries->GetPUnits(), 0, 6) : 0;
    const char letter = kUnitLetters[unit];
    return {CString_Printf("Rainbow (%s,%.2f) ", MAType() ? "EXP" : "SMA", PeriodsInc()),
            QString::asprintf("%i%c, ", PeriodsMin(), letter), QString::asprintf("%i%c", PeriodsMax(), letter)};
}

// The two period pieces are painted in the two ends of the gradient, so the legend also shows
// which colour belongs to the shortest and which to the longest average.
void GraphLabelRainbow::DoDraw(QPainter& g)
{
    if (!IsObjectEoD())
        return;
    const QStringList pieces = EntryPieces();
    BeginLegend(g);
    DrawLegendPiece(g, pieces[0], LabelTextColour());
    DrawLegendPiece(g, pieces[1], ColorGradMin());
    DrawLegendPiece(g, pieces[2], ColorGradMax());
    EndLegend();
}

void GraphLabelRainbow::OnLabelContextRange(unsigned id)
{
    // Foreign ids must leave here, because the assignment below treats everything except the
    // simple command as exponential.
    if (id != ID_RainbowSimple && id != ID_RainbowExponential)
        return;
    // Stored before the recalculation is requested, so the owner can read the new average type.
    m_maType = id == ID_RainbowSimple ? 0u : 1u;
    InvalidateParentWnd();
    RecalcOwner(*this);
}

// Disables the item first, then enables it for the two type commands and marks the one that
// matches the stored type. The values 0 and 1 must agree with those set in OnLabelContextRange.
void GraphLabelRainbow::OnUpdateLabelContextRange(VantroCmdUI& ui)
{
    ui.Enable(false);
    if (ui.m_nID == ID_RainbowSimple || ui.m_nID == ID_RainbowExponential) {
        ui.SetRadio(MAType() == (ui.m_nID == ID_RainbowSimple ? 0u : 1u));
        ui.Enable(true);
    }
}
