/*
 * Implements the legend labels of the moving-average overlays: one class serves both SMA and EMA
 * with a single period, and MMA, KAMA and MAMA have a class each. Every class describes its stored
 * values in a static table from Settings(), bound to its own members, and hands it to the
 * GraphLabelTable base through Table(). The `after` hooks in the tables decide whether an edit
 * repaints or recalculates the owner series. Menu commands write the members directly, so their
 * handlers have to trigger that follow-up themselves. For drawing, a helper builds the entry's
 * text and DoDraw pairs each piece with a colour.
 */
#include "Labels/GraphLabelMAverages.h"
#include "Labels/SeriesCalcTypes.h"

#include "CQelpropertiesWnd.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/VantroplotMenus.h"
#include "DovraPrintf.h"

#include <QPainter>
#include <climits>

namespace GraphLabelMAverages_detail {

// Packs the pen into the same stored form a bound setting has, so the result can serve as a
// member's value or as a table default.
DovraData MakePen(uint32_t style, int width, COLORREF colour)
{
    return DovrauiRecord_ToData(MakeLOGPEN(style, width, colour));
}

// Same hatch, alpha and filling as LabelDefaults::Brush; only the colour varies.
DovraData MakeBrush(COLORREF colour)
{
    return DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, colour, 3, 40, 1));
}

// Periods of the adaptive averages: at least 1, no upper bound of their own.
constexpr double kMinPeriods = 1.0;
// A double holds INT_MAX exactly, so the upper bound changes no int; in effect only the lower
// bound of 1 acts.
constexpr double kMaxPeriods = double(INT_MAX);

struct PeriodColour
{
    unsigned periods;
    COLORREF colour;
};

// Colours are COLORREF values with red in the low byte: 200 periods give red, 100 green and 50
// blue.
constexpr PeriodColour kPeriodColours[] = {
    {5, 0x00B1E2FF}, {10, 0x00CC0099}, {15, 0x00FFFF8E}, {20, 0x00FFFF00}, {25, 0x006BC6FF},
    {40, 0x00003250}, {45, 0x003399FF}, {50, 0x00FF0000}, {100, 0x0000FF00}, {200, 0x000000FF},
};

// A copy of `items` with another page.
SGraphSettings WithPage(const SGraphSettings& items, std::vector<SGraphSettingRow> page)
{
    // The copied settings still refer to the same members and hooks, so both variants edit the
    // same label values; only the page rows differ.
    SGraphSettings t = items;
    t.page = std::move(page);
    return t;
}

}   // namespace GraphLabelMAverages_detail

using namespace GraphLabelMAverages_detail;

// --- GraphLabelxMAnnn -------------------------------------------------------------------------------

COLORREF GraphLabelxMAnnn::PeriodColour(unsigned periods)
{
    // Only an exact period matches: 50 gives blue, while 55 falls through to black. The element
    // type is written as auto because inside the class the name PeriodColour means this function
    // and not the struct.
    for (const auto& p : kPeriodColours)
        if (p.periods == periods)
            return p.colour;
    return 0x00000000;
}

// The three stored values are set in the initialiser list because their table entries have no
// makeDefault; the pen's colour depends on the period passed in. The unit is forced into 0 to 5
// here, whereas periods is taken as given.
GraphLabelxMAnnn::GraphLabelxMAnnn(GraphDSeries* owner, int unit, unsigned periods)
    : GraphLabelTable(owner, QStringLiteral("MA(nnn)"), QStringLiteral("$LabelMAnnn")),
      m_units(std::clamp(unit, 0, 5)),
      m_periods(periods),
      m_pen(MakePen(PS_SOLID, 1, PeriodColour(periods)))
{
    // Creating the label can change its owner: a series whose calculation type is neither SMA nor
    // EMA is switched to SMA. This must happen before m_kind is read from the series below.
    if (owner && owner->GetCalcType() != CalcTypeMAnnn_SMA && owner->GetCalcType() != CalcTypeMAnnn_EMA)
        owner->SetCalcType(CalcTypeMAnnn_SMA);
    // Remembers the kind for a label without an owner series, which counts as SMA.
    m_kind = owner && owner->GetCalcType() == CalcTypeMAnnn_EMA ? CalcTypeMAnnn_EMA : CalcTypeMAnnn_SMA;
    // Pads the period to three digits: 20 gives "SMA020" or "EMA020". The width is a minimum, so a
    // longer number is not cut.
    SetUniqueTag(QString::asprintf(m_kind == CalcTypeMAnnn_EMA ? "EMA%03u" : "SMA%03u", periods));
    m_priority = 20085;
}

const SGraphSettings& GraphLabelxMAnnn::Settings()
{
    // Units runs from 0 to 5 to match the six unit entries that OnLabelContextRange accepts. Of
    // the three settings only the pen carries GSF_Copy, so units and periods stay with their own
    // label. The table has no page rows, as LatchWithQelpropsWnd adds them separately for SMA and
    // EMA.
    static const SGraphSettings table{
        {
            {.key = "Units", .kind = EGraphSettingKind::Int,
             .member = GraphSettings_Member<GraphLabelxMAnnn, &GraphLabelxMAnnn::m_units>, .clampMin = 0, .clampMax = 5,
             .caption = "Period Units",
             .description = "Period units used to calculate moving average, day, week, month, quarter, year",
             .flags = GSF_Checked, .after = &GraphLabelTable::Repaint},
            // Only the overlay writes it (no row); clamped to 1 when bound.
            {.key = "Periods", .kind = EGraphSettingKind::UInt,
             .member = GraphSettings_Member<GraphLabelxMAnnn, &GraphLabelxMAnnn::m_periods>, .clampMin = kMinPeriods,
             .clampMax = 999, .flags = GSF_Checked | GSF_NoEdit},
            {.key = "PenMAnnn", .kind = EGraphSettingKind::Pen,
             .member = GraphSettings_Member<GraphLabelxMAnnn, &GraphLabelxMAnnn::m_pen>,
             .caption = "Moving Average Pen",
             .description = "Pen used to draw the Moving Average, thinkness (1-12) pixels",
             .flags = GSF_Copy | GSF_Checked, .after = &GraphLabelTable::Repaint},
        },
    };
    return table;
}

const SGraphSettings& GraphLabelxMAnnn::Table() const
{
    return Settings();
}

void GraphLabelxMAnnn::PasteGridProps(DovraField& item, int withPeriods)
{
    // Any moving-average label's settings fit: the name is the same for all of them.
    GraphLabelTable::PasteGridProps(item, withPeriods);
}

CMFCPropertyGridProperty* GraphLabelxMAnnn::LatchWithQelpropsWnd(CQelpropertiesWnd* pane,
                                                                CMFCPropertyGridProperty* parent)
{
    // The series is asked each time, so the page follows a later change of its calculation type;
    // m_kind counts only without an owner. For a type other than SMA or EMA no page is added.
    const int type = m_ownerSeries ? m_ownerSeries->GetCalcType() : m_kind;
    if (type != CalcTypeMAnnn_SMA && type != CalcTypeMAnnn_EMA)
        return nullptr;
    // Both variants are built once, on the first call that gets this far, and then shared by all
    // labels of this class. Their settings are identical and only the heading texts differ.
    static const SGraphSettings sma = WithPage(Settings(), {
        {nullptr, "Cosmetics", "Simple Moving Average (SMA) overlay cosmetic parameters"},
        {"PenMAnnn"},
        {nullptr, "Calculations", "Simple Moving Average (SMAnnn) overlay calculation parameters"},
        {"Units"},
    });
    static const SGraphSettings ema = WithPage(Settings(), {
        {nullptr, "Cosmetics", "Exponetial Moving Average (EMA) overlay cosmetic parameters"},
        {"PenMAnnn"},
        {nullptr, "Calculations", "Exponential Moving Average (EMAnnn) overlay calculation parameters"},
        {"Units"},
    });
    if (type == CalcTypeMAnnn_SMA)
        return AddTablePage(pane, parent, QStringLiteral("Simple Moving Average (SMA) Overlay Label"),
                            QStringLiteral("External (SMA) web references"),
                            QStringLiteral("Simple Moving Average (SMA) Overlay, external web reference URL's"),
                            QStringLiteral("SMAnnn"), sma);
    return AddTablePage(pane, parent, QStringLiteral("Exponential Moving Average (EMA) Overlay Label"),
                        QStringLiteral("External (EMA) web references"),
                        QStringLiteral("Exponential Moving Average (EMA) Overlay, external web reference URL's"),
                        QStringLiteral("EMAnnn"), ema);
}

void GraphLabelxMAnnn::DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force)
{
    // The last argument selects the expanding form of the page; the other labels here pass false.
    DoLabelProperties_Page(target, sinkCode, force, true);
}

QMenu* GraphLabelxMAnnn::DoContextMenu(QWidget* wnd, QPoint&)
{
    // Chosen by the same rule as the property page, so the menu and the page agree on whether the
    // label is an SMA or an EMA.
    const int type = m_ownerSeries ? m_ownerSeries->GetCalcType() : m_kind;
    if (type != CalcTypeMAnnn_SMA && type != CalcTypeMAnnn_EMA)
        return nullptr;
    return LoadLabelMenu(type == CalcTypeMAnnn_SMA ? IDR_SMA_LABEL_MENU : IDR_EMA_LABEL_MENU, wnd);
}

QString GraphLabelxMAnnn::EntryTitle() const
{
    // The const_cast is needed only because GetUniqueTag is not a const method. A tag of "SMA050"
    // is followed by the marker character and a space.
    return QStringLiteral("%1%2 ").arg(const_cast<GraphLabelxMAnnn*>(this)->GetUniqueTag()).arg(MakeEAsummary());
}

void GraphLabelxMAnnn::DoDraw(QPainter& g)
{
    if (!IsObjectEoD())
        return;
    BeginLegend(g);
    DrawLegendPiece(g, EntryTitle(), LabelTextColour());
    // Legend value 0 is the average itself, drawn in the pen's colour so that the figure can be
    // matched to its line.
    DrawLegendPiece(g, LegendFigure(0, 2), Pen().lopnColor);
    EndLegend();
}

void GraphLabelxMAnnn::OnLabelContextRange(unsigned id)
{
    // Picking the base this way relies on the EMA command ids lying above the SMA ones. Each range
    // holds seven ids: the base for the show entry, then six for the units.
    const unsigned base = id >= ID_EMALabelShow ? ID_EMALabelShow : ID_SMALabelShow;
    if (id < base || id > base + 6)
        return;
    // The explicit GraphObject:: runs that class's version even if a derived class overrides it.
    if (id == base)
        GraphObject::ObjectEoD(0);
    else
        m_units = int(id - base - 1);
    InvalidateParentWnd();
}

void GraphLabelxMAnnn::OnUpdateLabelContextRange(VantroCmdUI& ui)
{
    // Disabled first, so an id that belongs to neither range stays disabled.
    ui.Enable(false);
    const unsigned id = ui.m_nID;
    if (id == ID_SMALabelShow || id == ID_EMALabelShow) {
        ui.SetText(QString::asprintf(id == ID_SMALabelShow ? "SMA%03u" : "EMA%03u", Periods()));
        // Either of the two flags is enough for the check mark.
        ui.SetCheck((GetFlags() & (EoD_Shown | EALock_Enabled)) ? 1 : 0);
        ui.Enable(true);
        return;
    }
    // The id is tested against both ranges, with the same offset as in OnLabelContextRange: base +
    // 1 stands for unit 0 and base + 6 for unit 5.
    for (unsigned base : {unsigned(ID_SMALabelShow), unsigned(ID_EMALabelShow)})
        if (id > base && id <= base + 6) {
            ui.SetRadio(Units() == int(id - base - 1));
            ui.Enable(true);
        }
}

// --- GraphLabelMMA ------------------------------------------------------------------------------------

GraphLabelMMA::GraphLabelMMA(GraphDSeries* owner)
    : GraphLabelTable(owner, QStringLiteral("MMA"), QStringLiteral("$LabelMMA"))
{
    // Each setting in this table has a makeDefault for the reset to draw on, so nothing needs
    // setting in an initialiser list.
    ResetSettings(Settings());
    SetUniqueTag(m_name);
    m_priority = 20060;
}

const SGraphSettings& GraphLabelMMA::Settings()
{
    using L = GraphLabelMMA;
    // The two period sequences are kept as comma-separated text, and the legend prints that text
    // as it is. MAType has no page row and is changed through the context menu, with 0 for simple
    // and 1 for exponential averages. Its GSF_Periods flag groups it with the sequences, as it
    // affects the calculation. Both pens use the RecalcOwner hook, unlike the drawn pens of KAMA
    // and MAMA, which only ask for a repaint.
    static const SGraphSettings table{
        {
            {.key = "ShortTerm", .kind = EGraphSettingKind::Text, .member = GraphSettings_Member<L, &L::m_shortTerm>,
             .makeDefault = [] { return DovraData(QStringLiteral("3,5,8,10,12,15")); },
             .caption = "Short Term Averages",
             .description = "Sequence of short term moving averages, usually 3,5,8,10,12,15",
             .flags = GSF_Copy | GSF_Periods | GSF_Checked, .after = &GraphLabelTable::RecalcOwner},
            {.key = "LongTerm", .kind = EGraphSettingKind::Text, .member = GraphSettings_Member<L, &L::m_longTerm>,
             .makeDefault = [] { return DovraData(QStringLiteral("30,35,40,45,50,60")); },
             .caption = "Long  Term Averages",
             .description = "Sequence of long term moving averages, usually 30,35,40,45,50,60",
             .flags = GSF_Copy | GSF_Periods | GSF_Checked, .after = &GraphLabelTable::RecalcOwner},
            {.key = "MAType", .kind = EGraphSettingKind::UInt, .member = GraphSettings_Member<L, &L::m_maType>,
             .makeDefault = [] { return DovraData(0u); }, .flags = GSF_Copy | GSF_Periods | GSF_Checked | GSF_NoEdit},
            {.key = "PenShort", .kind = EGraphSettingKind::Pen, .member = GraphSettings_Member<L, &L::m_penShort>,
             .makeDefault = [] { return MakePen(PS_SOLID, 1, 0x008B6F91); }, .caption = "Short Term Pen",
             .description = "Pen used to draw the short term sequence of moving averages",
             .flags = GSF_Copy | GSF_Checked, .after = &GraphLabelTable::RecalcOwner},
            {.key = "PenLong", .kind = EGraphSettingKind::Pen, .member = GraphSettings_Member<L, &L::m_penLong>,
             .makeDefault = [] { return MakePen(PS_DOT, 1, 0x006CFE01); }, .caption = "Long  Term Pen",
             .description = "Pen used to draw the long term sequence of moving averages",
             .flags = GSF_Copy | GSF_Checked, .after = &GraphLabelTable::RecalcOwner},
        },
        {
            {nullptr, "Calculations", "Multiple Moving Average (MMA) overlay calculation parameters"},
            {"ShortTerm"},
            {"LongTerm"},
            {nullptr, "Cosmetics", "Multiple Moving Averages (MMA) moving average overlay display cosmetics"},
            {"PenShort"},
            {"PenLong"},
        },
    };
    return table;
}

const SGraphSettings& GraphLabelMMA::Table() const
{
    return Settings();
}

CMFCPropertyGridProperty* GraphLabelMMA::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    // The table already carries its own page rows, so it is passed on without the WithPage step
    // the SMA and EMA label needs.
    return AddTablePage(pane, parent, QStringLiteral("Multiple Moving Average (MMA) Overlay Label"),
                        QStringLiteral("External MMA web references"),
                        QStringLiteral("Multiple Moving Average (MMA) Overlay, external web reference URL's"),
                        QStringLiteral("MMA"), Settings());
}

void GraphLabelMMA::DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force)
{
    DoLabelProperties_Page(target, sinkCode, force, false);
}

QMenu* GraphLabelMMA::DoContextMenu(QWidget* wnd, QPoint&)
{
    return LoadLabelMenu(IDR_MMA_LABEL_MENU, wnd);
}

QStringList GraphLabelMMA::EntryPieces() const
{
    // The order is fixed, because DoDraw takes the pieces by index: title, short sequence, long
    // sequence. With the defaults they read "MMA(SMA) ", "(3,5,8,10,12,15)" and
    // "(30,35,40,45,50,60)".
    return {QStringLiteral("MMA(%1) ").arg(MAType() == 0 ? QStringLiteral("SMA") : QStringLiteral("EMA")),
            QStringLiteral("(%1)").arg(ShortTerm()), QStringLiteral("(%1)").arg(LongTerm())};
}

void GraphLabelMMA::DoDraw(QPainter& g)
{
    if (!IsObjectEoD())
        return;
    const QStringList pieces = EntryPieces();
    BeginLegend(g);
    DrawLegendPiece(g, pieces[0], LabelTextColour());
    // Each sequence takes the colour of the pen set for its group, so the legend doubles as a
    // colour key.
    DrawLegendPiece(g, pieces[1], PenShort().lopnColor);
    DrawLegendPiece(g, pieces[2], PenLong().lopnColor);
    EndLegend();
}

void GraphLabelMMA::OnLabelContextRange(unsigned id)
{
    if (id != ID_MMASimple && id != ID_MMAExponential)
        return;
    // Written straight to the member, past the table's edit path, so no `after` hook runs and the
    // repaint and recalculation have to be requested here. A repaint alone would not be enough,
    // since the type of average changes the values.
    m_maType = id == ID_MMASimple ? 0u : 1u;
    InvalidateParentWnd();
    RecalcOwner(*this);
}

void GraphLabelMMA::OnUpdateLabelContextRange(VantroCmdUI& ui)
{
    ui.Enable(false);
    // The two entries act as a radio pair on MAType; other ids stay disabled from the line above.
    if (ui.m_nID == ID_MMASimple) {
        ui.SetRadio(MAType() == 0);
        ui.Enable(true);
    } else if (ui.m_nID == ID_MMAExponential) {
        ui.SetRadio(MAType() == 1);
        ui.Enable(true);
    }
}

// --- GraphLabelKAMA -----------------------------------------------------------------------------------

GraphLabelKAMA::GraphLabelKAMA(GraphDSeries* owner)
    : GraphLabelTable(owner, QStringLiteral("KAMA"), QStringLiteral("$LabelKAMA"))
{
    // Fills the members from the table's makeDefault entries: periods 10, 2 and 30, then the brush
    // and the two pens.
    ResetSettings(Settings());
    SetUniqueTag(m_name);
    m_priority = 20030;
}

const SGraphSettings& GraphLabelKAMA::Settings()
{
    using L = GraphLabelKAMA;
    // The three periods are held at 1 or more and recalculate the owner when edited, while PenKAMA
    // only needs a repaint. PeriodsSlow, BrushFill and PenEMA have no page row, but they are still
    // settings of the table and carry GSF_Copy. PeriodsSlow also appears in the legend, so its
    // value can be read there.
    static const SGraphSettings table{
        {
            {.key = "PeriodsER", .kind = EGraphSettingKind::Int, .member = GraphSettings_Member<L, &L::m_periodsER>,
             .makeDefault = [] { return DovraData(10); }, .clampMin = kMinPeriods, .clampMax = kMaxPeriods,
             .caption = "Periods ER", .description = "Look back periods used to calculate Efficiency Ratio, usually 10",
             .flags = GSF_Copy | GSF_Periods | GSF_Checked, .after = &GraphLabelTable::RecalcOwner},
            {.key = "PeriodsFast", .kind = EGraphSettingKind::Int, .member = GraphSettings_Member<L, &L::m_periodsFast>,
             .makeDefault = [] { return DovraData(2); }, .clampMin = kMinPeriods, .clampMax = kMaxPeriods,
             .caption = "Periods Smoothing", .description = "Smoothing periods used to calculate D, usually 2",
             .flags = GSF_Copy | GSF_Periods | GSF_Checked, .after = &GraphLabelTable::RecalcOwner},
            {.key = "PeriodsSlow", .kind = EGraphSettingKind::Int, .member = GraphSettings_Member<L, &L::m_periodsSlow>,
             .makeDefault = [] { return DovraData(30); }, .clampMin = kMinPeriods, .clampMax = kMaxPeriods,
             .flags = GSF_Copy | GSF_Periods | GSF_Checked, .after = &GraphLabelTable::RecalcOwner},
            {.key = "BrushFill", .kind = EGraphSettingKind::Brush, .member = GraphSettings_Member<L, &L::m_brushFill>,
             .makeDefault = [] { return MakeBrush(0x0080FF80); }, .flags = GSF_Copy | GSF_Checked},
            {.key = "PenKAMA", .kind = EGraphSettingKind::Pen, .member = GraphSettings_Member<L, &L::m_penKAMA>,
             .makeDefault = [] { return MakePen(PS_SOLID, 1, 0x0000C000); }, .caption = "Pen KAMA",
             .description = "Pen used to draw the calculated KAMA", .flags = GSF_Copy | GSF_Checked,
             .after = &GraphLabelTable::Repaint},
            {.key = "PenEMA", .kind = EGraphSettingKind::Pen, .member = GraphSettings_Member<L, &L::m_penEMA>,
             .makeDefault = [] { return MakePen(PS_SOLID, 1, 0x000000FF); }, .flags = GSF_Copy | GSF_Checked},
        },
        {
            {nullptr, "Calculations", "KAMA overlay calculation parameters"},
            {"PeriodsER"},
            {"PeriodsFast"},
            {nullptr, "Cosmetics", "Kaufman's Adaptive Moving Average (KAMA) overlay display cosmetics"},
            {"PenKAMA"},
        },
    };
    return table;
}

const SGraphSettings& GraphLabelKAMA::Table() const
{
    return Settings();
}

CMFCPropertyGridProperty* GraphLabelKAMA::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    return AddTablePage(pane, parent, QStringLiteral("KAMA Overlay Label"), QStringLiteral("External KAMA web references"),
                        QStringLiteral("Kaufman's Adaptive Moving Average (KAMA) Overlay external web reference URL's"),
                        QStringLiteral("KAMA"), Settings());
}

void GraphLabelKAMA::DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force)
{
    DoLabelProperties_Page(target, sinkCode, force, false);
}

QMenu* GraphLabelKAMA::DoContextMenu(QWidget* wnd, QPoint&)
{
    return LoadLabelMenu(IDR_KAMA_LABEL_MENU, wnd);
}

QStringList GraphLabelKAMA::EntryPieces() const
{
    // The periods appear in the order efficiency ratio, fast, slow, so the defaults read
    // "(10,2,30)" after the name and marker. The value follows as a separate piece with three
    // decimals, which lets DoDraw give it another colour.
    return {QStringLiteral("KAMA%1 (%2,%3,%4) ").arg(MakeEAsummary()).arg(PeriodsER()).arg(PeriodsFast()).arg(PeriodsSlow()),
            LegendFigure(0, 3) + u' '};
}

void GraphLabelKAMA::DoDraw(QPainter& g)
{
    if (!IsObjectEoD())
        return;
    const QStringList pieces = EntryPieces();
    BeginLegend(g);
    DrawLegendPiece(g, pieces[0], LabelTextColour());
    // Only the figure takes the pen's colour; the name and periods stay in the label text colour.
    DrawLegendPiece(g, pieces[1], PenKAMA().lopnColor);
    EndLegend();
}

// --- GraphLabelMAMA -----------------------------------------------------------------------------------

GraphLabelMAMA::GraphLabelMAMA(GraphDSeries* owner)
    : GraphLabelTable(owner, QStringLiteral("MAMA"), QStringLiteral("$LabelMAMA"))
{
    // The defaults come from the table: limits of 0.5 and 0.05, then two brushes and two pens.
    ResetSettings(Settings());
    SetUniqueTag(m_name);
    m_priority = 20050;
}

const SGraphSettings& GraphLabelMAMA::Settings()
{
    using L = GraphLabelMAMA;
    // The two limits are fractions stored as doubles, and no clamp range is given for them.
    // Changing a limit recalculates the owner, while pens and brushes only repaint because they
    // leave the computed values alone. The page list sets its own order, with the pens ahead of
    // the brushes although the settings list has them the other way round; rows are matched by
    // key, not by position.
    static const SGraphSettings table{
        {
            {.key = "FastLimit", .kind = EGraphSettingKind::Double, .member = GraphSettings_Member<L, &L::m_fastLimit>,
             .makeDefault = [] { return DovraData(0.5); }, .caption = "Fast Limit",
             .description = "Look back periods used to calculate Efficiency Ratio, usually 10",
             .flags = GSF_Copy | GSF_Periods | GSF_Checked, .after = &GraphLabelTable::RecalcOwner},
            {.key = "SlowLimit", .kind = EGraphSettingKind::Double, .member = GraphSettings_Member<L, &L::m_slowLimit>,
             .makeDefault = [] { return DovraData(0.05); }, .caption = "Slow Limit",
             .description = "Smoothing periods used to calculate D, usually 2",
             .flags = GSF_Copy | GSF_Periods | GSF_Checked, .after = &GraphLabelTable::RecalcOwner},
            {.key = "BrushLong", .kind = EGraphSettingKind::Brush, .member = GraphSettings_Member<L, &L::m_brushLong>,
             .makeDefault = [] { return MakeBrush(0x0080FF80); }, .caption = "Brush Long",
             .description = "Brush used to fill long or bullish trade intervals", .flags = GSF_Copy | GSF_Checked,
             .after = &GraphLabelTable::Repaint},
            {.key = "BrushShort", .kind = EGraphSettingKind::Brush, .member = GraphSettings_Member<L, &L::m_brushShort>,
             .makeDefault = [] { return MakeBrush(0x000000FF); }, .caption = "Brush Short",
             .description = "Brush used to fill short or bearish trade intervals", .flags = GSF_Copy | GSF_Checked,
             .after = &GraphLabelTable::Repaint},
            {.key = "PenMAMA", .kind = EGraphSettingKind::Pen, .member = GraphSettings_Member<L, &L::m_penMAMA>,
             .makeDefault = [] { return MakePen(PS_SOLID, 1, 0x0000C000); }, .caption = "Pen MAMA",
             .description = "Pen used to draw the calculated MAMA", .flags = GSF_Copy | GSF_Checked,
             .after = &GraphLabelTable::Repaint},
            {.key = "PenFAMA", .kind = EGraphSettingKind::Pen, .member = GraphSettings_Member<L, &L::m_penFAMA>,
             .makeDefault = [] { return MakePen(PS_SOLID, 1, 0x000000FF); }, .caption = "Pen FAMA",
             .description = "Pen used to draw the calculated FAMA", .flags = GSF_Copy | GSF_Checked,
             .after = &GraphLabelTable::Repaint},
        },
        {
            {nullptr, "Calculations", "MAMA overlay calculation parameters"},
            {"FastLimit"},
            {"SlowLimit"},
            {nullptr, "Cosmetics", "Ehlers MESA Adaptive Moving Average (MAMA) overlay display cosmetics"},
            {"PenMAMA"},
            {"PenFAMA"},
            {"BrushLong"},
            {"BrushShort"},
        },
    };
    return table;
}

const SGraphSettings& GraphLabelMAMA::Table() const
{
    return Settings();
}

CMFCPropertyGridProperty* GraphLabelMAMA::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    return AddTablePage(pane, parent, QStringLiteral("MAMA Overlay Label"), QStringLiteral("External MAMA web references"),
                        QStringLiteral("Ehlers MESA Adaptive Moving Average (MAMA) Overlay external web reference URL's"),
                        QStringLiteral("MAMA"), Settings());
}

void GraphLabelMAMA::DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force)
{
    DoLabelProperties_Page(target, sinkCode, force, false);
}

QMenu* GraphLabelMAMA::DoContextMenu(QWidget* wnd, QPoint&)
{
    return LoadLabelMenu(IDR_MAMA_LABEL_MENU, wnd);
}

QStringList GraphLabelMAMA::EntryPieces() const
{
    // The limits are rounded to two decimals for display, so the defaults read "(0.50,0.05) " and
    // a limit of 0.054 would also show as 0.05. Legend value 0 belongs to MAMA and value 1 to
    // FAMA, an order the drawing code must share.
    return {QStringLiteral("MAMA%1 ").arg(MakeEAsummary()) + CString_Printf("(%.2f,%.2f) ", FastLimit(), SlowLimit()),
            LegendFigure(0, 2) + u',', LegendFigure(1, 2) + u' '};
}

void GraphLabelMAMA::DoDraw(QPainter& g)
{
    if (!IsObjectEoD())
        return;
    const QStringList pieces = EntryPieces();
    BeginLegend(g);
    DrawLegendPiece(g, pieces[0], LabelTextColour());
    // Pieces 1 and 2 hold legend values 0 and 1, so the pens must keep this order or each figure
    // would take the other line's colour.
    DrawLegendPiece(g, pieces[1], PenMAMA().lopnColor);
    DrawLegendPiece(g, pieces[2], PenFAMA().lopnColor);
    EndLegend();
}
