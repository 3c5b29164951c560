/*
 * Holds the settings and legend entries of two price overlays: the Demark averages, and the setup,
 * combo and countdown sequences. Both labels work alike: a static table declares the keys, their
 * edit bounds and whether an edit repaints or recalculates the owner series, and DoDraw prints
 * what EntryText makes of the current values. They differ in where the chosen variant lives:
 * GraphLabelTDMA reads and sets the calculation type of its owner series, GraphLabelTDemark keeps
 * mode bits in its own options. In both, EntryText also replaces a missing or unknown variant, so
 * painting can change state.
 */
#include "Labels/GraphLabelDemark.h"
#include "Labels/SeriesCalcTypes.h"

#include "Calc/DemarkCounts.h"
#include "CQelpropertiesWnd.h"
#include "DovrauiCommands.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/VantroplotMenus.h"

#include <QMenu>
#include <QPainter>

namespace GraphLabelDemark_detail {

// Packs a pen as a stored record for the makeDefault callbacks. Colours are COLORREF with red in
// the lowest byte, so 0x00800000 is a dark blue and 0x000000FF is red.
DovraData PenOf(uint32_t style, int width, COLORREF colour)
{
    return DovrauiRecord_ToData(MakeLOGPEN(style, width, colour));
}

// Common default of FontTags, FontCount and FontCombo, and the fallback in FontSetting. The
// negative height asks for a character height and not a cell height, as in a Windows LOGFONT.
DovraData TagFont()
{
    LOGFONTcrx font = MakeLOGFONTcrx(-11, 400, QStringLiteral("Arial"), 0x000000FF);
    return DovrauiRecord_ToData(font);
}

// The menu items of the three TD averages, by the tag each belongs to.
struct AverageItem
{
    // Compared with the label's unique tag without regard to case.
    const char* tag;
    unsigned command;
};

// An average without a row here would keep its command in the menus of the other averages, since
// DoContextMenu removes only what this list names.
constexpr AverageItem kAverageItems[] = {
    {"TDMA-A", ID_TDemarkAverageA},
    {"TDMA-B", ID_TDemarkAverageB},
    {"TDMA-C", ID_TDemarkAverageC},
};

// The modes exclude one another although each has its own bit. This mask clears the old mode
// before a new one is set, and finds an options value that holds none.
constexpr unsigned kModes = GraphLabelTDemark::Sequential | GraphLabelTDemark::Combo | GraphLabelTDemark::Countdown;

}   // namespace GraphLabelDemark_detail

using namespace GraphLabelDemark_detail;

// --- GraphLabelTDMA -----------------------------------------------------------------------------------

GraphLabelTDMA::GraphLabelTDMA(GraphDSeries* owner)
    : GraphLabelTable(owner, owner ? owner->GetTag() : QStringLiteral("TDMA"), QStringLiteral("$LabelTDMAI"))
{
    ResetSettings(Settings());
    // The name comes from the owner's tag, or is "TDMA" without an owner. DoContextMenu later
    // matches the unique tag against kAverageItems to tell which average this label stands for.
    SetUniqueTag(m_name);
    m_priority = 20141;
}

// One table serves all labels of this class; each row reaches the value through a member accessor,
// so it must not hold anything that belongs to a single label.
const SGraphSettings& GraphLabelTDMA::Settings()
{
    using L = GraphLabelTDMA;
    // For the three values that enter the calculation: their edits end in RecalcOwner, while the
    // pens only repaint. The lower bound of 1 on these rows keeps an edit from setting a period of
    // zero.
    constexpr unsigned periods = GSF_Copy | GSF_Periods | GSF_Checked;
    // PenII and TDemarkOptions are declared but not named in the page list below, so they are
    // bound and stored without a row on the property page. TDemarkOptions also lacks GSF_Copy
    // here, unlike the key of the same name in GraphLabelTDemark.
    static const SGraphSettings table{
        {
            {.key = "PenBullish", .kind = EGraphSettingKind::Pen, .member = GraphSettings_Member<L, &L::m_penBullish>,
             .makeDefault = [] { return PenOf(PS_SOLID, 1, 0x00800000); }, .caption = "Bullish Pen",
             .description = "Pen used to draw Demark bullish average I overlay", .flags = GSF_Copy | GSF_Checked,
             .after = &GraphLabelTable::Repaint},
            {.key = "PenBearish", .kind = EGraphSettingKind::Pen, .member = GraphSettings_Member<L, &L::m_penBearish>,
             .makeDefault = [] { return PenOf(PS_SOLID, 1, 0x000000FF); }, .caption = "Bearish Pen",
             .description = "Pen used to draw Demark bearish average I overlay", .flags = GSF_Copy | GSF_Checked,
             .after = &GraphLabelTable::Repaint},
            {.key = "PenII", .kind = EGraphSettingKind::Pen, .member = GraphSettings_Member<L, &L::m_penII>,
             .makeDefault = [] { return PenOf(PS_SOLID, 1, 0x00FFFF00); }, .flags = GSF_Copy | GSF_Checked,
             .after = &GraphLabelTable::Repaint},
            {.key = "TDemarkOptions", .kind = EGraphSettingKind::UInt, .member = GraphSettings_Member<L, &L::m_options>,
             .makeDefault = [] { return DovraData(0u); }, .flags = GSF_Checked | GSF_NoEdit},
            {.key = "PeriodILB", .kind = EGraphSettingKind::UInt, .member = GraphSettings_Member<L, &L::m_periodLB>,
             .makeDefault = [] { return DovraData(12u); }, .clampMin = 1, .clampMax = kMaxPeriods,
             .caption = "Lookback LB Periods", .description = "Demark lookback periods (usually 12)", .flags = periods,
             .after = &GraphLabelTable::RecalcOwner},
            {.key = "PeriodIaverage", .kind = EGraphSettingKind::UInt,
             .member = GraphSettings_Member<L, &L::m_periodAverage>, .makeDefault = [] { return DovraData(5u); },
             .clampMin = 1, .clampMax = kMaxPeriods, .caption = "Average Periods",
             .description = "Periods used to calculate high and low averages (usually 5)", .flags = periods,
             .after = &GraphLabelTable::RecalcOwner},
            {.key = "PeriodIExtend", .kind = EGraphSettingKind::UInt,
             .member = GraphSettings_Member<L, &L::m_periodExtend>, .makeDefault = [] { return DovraData(4u); },
             .clampMin = 1, .clampMax = kMaxPeriods, .caption = "Extension Periods",
             .description = "Demark extension periods (usually 4)", .flags = periods,
             .after = &GraphLabelTable::RecalcOwner},
        },
        {
            {nullptr, "Calculations", "Tom Demark average I overlay calculation parameters"},
            {"PeriodILB"},
            {"PeriodIaverage"},
            {"PeriodIExtend"},
            {nullptr, "Cosmetics", "Tom Demark average I overlay display cosmetics"},
            {"PenBullish"},
            {"PenBearish"},
        },
    };
    return table;
}

const SGraphSettings& GraphLabelTDMA::Table() const
{
    return Settings();
}

CMFCPropertyGridProperty* GraphLabelTDMA::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    return AddTablePage(pane, parent, QStringLiteral("Tom Demark Averages (TDMA)I Overlay Label"),
                        QStringLiteral("External web references"),
                        QStringLiteral("Tom Demark Averages (TDMA)I overlay, external web reference URL's"),
                        QStringLiteral("TDemark"), Settings());
}

void GraphLabelTDMA::DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force)
{
    DoLabelProperties_Page(target, sinkCode, force, false);
}

// Loads the menu shared by the averages and takes out the commands of the averages this label does
// not stand for. Tag "TDMA-B" keeps ID_TDemarkAverageB and loses the A and C items; a tag that
// matches no row, such as the plain "TDMA", loses all three. A command not found in the menu is
// passed over.
QMenu* GraphLabelTDMA::DoContextMenu(QWidget* wnd, QPoint&)
{
    QMenu* menu = LoadLabelMenu(IDR_TDMA_LABEL_MENU, wnd);
    if (!menu)
        return nullptr;
    const QString tag = const_cast<GraphLabelTDMA*>(this)->GetUniqueTag();
    for (const AverageItem& a : kAverageItems)
        if (tag.compare(QLatin1String(a.tag), Qt::CaseInsensitive) != 0)
            if (QAction* other = VantroMenu_FindCommand(menu, a.command))
                menu->removeAction(other);
    // QWidget::removeAction only detaches an action and does not delete it; the removed ones stay
    // with their parent.
    return menu;
}

// Builds the text from the series' calculation type and the bound periods. An empty result means
// that there is nothing to draw, which DoDraw relies on.
QString GraphLabelTDMA::EntryText()
{
    if (!IsObjectEoD())
        return QString();
    int type = m_ownerSeries ? m_ownerSeries->GetCalcType() : CalcTypeTDaver_I;
    if (type != CalcTypeTDaver_I && type != CalcTypeTDaver_II) {
        if (m_ownerSeries)
            m_ownerSeries->SetCalcType(CalcTypeTDaver_I);
        type = CalcTypeTDaver_I;
    }
    // The type II text leaves out the extension periods: the defaults give "TDMA-II (12,5)" here
    // and "TDMA I(12,5,4)" below.
    if (type == CalcTypeTDaver_II)
        return QString::asprintf("TDMA-II (%u,%u)", PeriodILB(), PeriodIaverage());
    return QString::asprintf("TDMA I(%u,%u,%u)", PeriodILB(), PeriodIaverage(), PeriodIExtend());
}

void GraphLabelTDMA::DoDraw(QPainter& g)
{
    // Fetched before BeginLegend, so that an empty text returns without opening a legend.
    const QString text = EntryText();
    if (text.isEmpty())
        return;
    BeginLegend(g);
    DrawLegendPiece(g, text, LabelTextColour());
    EndLegend();
}

void GraphLabelTDMA::OnLabelContextRange(unsigned id)
{
    if (id < ID_TDMATypeI || id > ID_TDMARangeLast)
        return;
    if (m_ownerSeries && id == ID_TDMATypeI)
        m_ownerSeries->SetCalcType(CalcTypeTDaver_I);
    else if (m_ownerSeries && id == ID_TDMATypeII)
        m_ownerSeries->SetCalcType(CalcTypeTDaver_II);
    // Comes after SetCalcType, so the recalculation runs with the type just chosen; the repaint is
    // asked for last, to show its result.
    RecalcOwner(*this);
    InvalidateRootWnd();
}

// Lights the item that matches the owner's type. With any other type neither is marked, which can
// last until EntryText has put the series back to type I.
void GraphLabelTDMA::OnUpdateLabelContextRange(VantroCmdUI& ui)
{
    const int type = m_ownerSeries ? m_ownerSeries->GetCalcType() : 0;
    ui.SetRadio((ui.m_nID == ID_TDMATypeI && type == CalcTypeTDaver_I) ||
                (ui.m_nID == ID_TDMATypeII && type == CalcTypeTDaver_II));
}

// --- GraphLabelTDemark --------------------------------------------------------------------------------

GraphLabelTDemark::GraphLabelTDemark(GraphDSeries* owner)
    : GraphLabelTable(owner, QStringLiteral("TDemark"), QStringLiteral("$LabelTDemark"))
{
    ResetSettings(Settings());
    // The name is fixed, so unlike the averages label this one does not take its tag from the
    // owner.
    SetUniqueTag(m_name);
    m_priority = 20130;
}

// Setup, countdown and combo each have a look-back and a length, with separate upper bounds:
// kMaxLookBack for the first, kTDMaxPeriod for the second. The pens and fonts repaint, the six
// periods recalculate. The second list orders the page, and a key left out of it gets no row
// there.
const SGraphSettings& GraphLabelTDemark::Settings()
{
    using L = GraphLabelTDemark;
    constexpr unsigned cosmetic = GSF_Copy | GSF_Checked;
    // The extra GSF_Periods sets the calculation values apart from the looks, so a paste can take
    // pens and fonts and leave the periods alone.
    constexpr unsigned periods = GSF_Copy | GSF_Periods | GSF_Checked;
    constexpr double lookBack = kMaxLookBack;
    constexpr double length = kTDMaxPeriod;
    // TDemarkOptions starts as Combo with Tags. It carries the cosmetic flags although it also
    // holds the mode, so it is copied together with the pens and fonts. It has no page row and no
    // after hook: its changes come from the context menu, whose handler recalculates by itself,
    // and from EntryText.
    static const SGraphSettings table{
        {
            {.key = "PenSetup", .kind = EGraphSettingKind::Pen, .member = GraphSettings_Member<L, &L::m_penSetup>,
             .makeDefault = [] { return PenOf(PS_DASH, 4, 0x00800000); }, .caption = "Setup Pen",
             .description = "Pen used to draw Tom Demark Setup overlay sequences", .flags = cosmetic,
             .after = &GraphLabelTable::Repaint},
            {.key = "PenCombo", .kind = EGraphSettingKind::Pen, .member = GraphSettings_Member<L, &L::m_penCombo>,
             .makeDefault = [] { return PenOf(PS_DASH, 4, 0x0000FFFF); }, .caption = "Combo Pen",
             .description = "Pen used to draw Tom Demark Combo overlay sequences", .flags = cosmetic,
             .after = &GraphLabelTable::Repaint},
            {.key = "PenCountdown", .kind = EGraphSettingKind::Pen,
             .member = GraphSettings_Member<L, &L::m_penCountdown>,
             .makeDefault = [] { return PenOf(PS_DASH, 4, 0x00FFFF00); }, .caption = "Countdown Pen",
             .description = "Pen used to draw Tom Demark Countdown overlay sequences", .flags = cosmetic,
             .after = &GraphLabelTable::Repaint},
            {.key = "PenBuildup", .kind = EGraphSettingKind::Pen, .member = GraphSettings_Member<L, &L::m_penBuildup>,
             .makeDefault = [] { return PenOf(PS_DOT, 4, 0x0000FF00); }, .caption = "Buildup Pen",
             .description = "Pen used to draw Tom Demark incomplete setup or buildup overlay sequences",
             .flags = cosmetic, .after = &GraphLabelTable::Repaint},
            {.key = "FontTags", .kind = EGraphSettingKind::Font, .member = GraphSettings_Member<L, &L::m_fontTags>,
             .makeDefault = &TagFont, .caption = "Tags Font",
             .description = "Font used to tags the Setup, Combo and Countdown overlay sequences", .flags = cosmetic,
             .after = &GraphLabelTable::Repaint},
            {.key = "FontCount", .kind = EGraphSettingKind::Font, .member = GraphSettings_Member<L, &L::m_fontCount>,
             .makeDefault = &TagFont, .caption = "Countdown Font",
             .description = "Font used to label Countdown overlay sequences", .flags = cosmetic,
             .after = &GraphLabelTable::Repaint},
            {.key = "FontCombo", .kind = EGraphSettingKind::Font, .member = GraphSettings_Member<L, &L::m_fontCombo>,
             .makeDefault = &TagFont, .caption = "Combo Font",
             .description = "Font used to label Combo overlay sequences", .flags = cosmetic,
             .after = &GraphLabelTable::Repaint},
            {.key = "TDemarkOptions", .kind = EGraphSettingKind::UInt, .member = GraphSettings_Member<L, &L::m_options>,
             .makeDefault = [] { return DovraData(unsigned(Combo | Tags)); }, .flags = cosmetic | GSF_NoEdit},
            {.key = "PeriodSetupLB", .kind = EGraphSettingKind::UInt, .member = GraphSettings_Member<L, &L::m_setupLB>,
             .makeDefault = [] { return DovraData(4u); }, .clampMin = 1, .clampMax = lookBack,
             .caption = "Setup LB Periods", .description = "Demark setup lookback periods (usually 4)",
             .flags = periods, .after = &GraphLabelTable::RecalcOwner},
            {.key = "PeriodSetup", .kind = EGraphSettingKind::UInt, .member = GraphSettings_Member<L, &L::m_setup>,
             .makeDefault = [] { return DovraData(9u); }, .clampMin = 1, .clampMax = length, .caption = "Setup Periods",
             .description = "Demark setup periods (usually 9)", .flags = periods,
             .after = &GraphLabelTable::RecalcOwner},
            {.key = "PeriodCountdownLB", .kind = EGraphSettingKind::UInt,
             .member = GraphSettings_Member<L, &L::m_countdownLB>, .makeDefault = [] { return DovraData(2u); },
             .clampMin = 1, .clampMax = lookBack, .caption = "Countdown LB Periods",
             .description = "Demark countdown lookback periods (usually 2)", .flags = periods,
             .after = &GraphLabelTable::RecalcOwner},
            {.key = "PeriodCountdown", .kind = EGraphSettingKind::UInt,
             .member = GraphSettings_Member<L, &L::m_countdown>, .makeDefault = [] { return DovraData(13u); },
             .clampMin = 1, .clampMax = length, .caption = "Countdown Periods",
             .description = "Demark countdown periods (usually 13)", .flags = periods,
             .after = &GraphLabelTable::RecalcOwner},
            {.key = "PeriodComboLB", .kind = EGraphSettingKind::UInt, .member = GraphSettings_Member<L, &L::m_comboLB>,
             .makeDefault = [] { return DovraData(2u); }, .clampMin = 1, .clampMax = lookBack,
             .caption = "Combo LB Periods", .description = "Demark combo lookback periods (usually 2)",
             .flags = periods, .after = &GraphLabelTable::RecalcOwner},
            {.key = "PeriodCombo", .kind = EGraphSettingKind::UInt, .member = GraphSettings_Member<L, &L::m_combo>,
             .makeDefault = [] { return DovraData(13u); }, .clampMin = 1, .clampMax = length,
             .caption = "Combo Periods", .description = "Demark combo periods (usually 13)", .flags = periods,
             .after = &GraphLabelTable::RecalcOwner},
        },
        {
            {nullptr, "Calculations", "Tom Demark overlay calculation parameters"},
            {"PeriodSetupLB"},
            {"PeriodSetup"},
            {"PeriodCountdownLB"},
            {"PeriodCountdown"},
            {"PeriodComboLB"},
            {"PeriodCombo"},
            {nullptr, "Cosmetics", "Tom Demark overlay display cosmetics"},
            {"PenSetup"},
            {"PenCombo"},
            {"PenCountdown"},
            {"PenBuildup"},
            {"FontTags"},
            {"FontCount"},
            {"FontCombo"},
        },
    };
    return table;
}

const SGraphSettings& GraphLabelTDemark::Table() const
{
    return Settings();
}

// Returns the bound font for one of the font keys. All three fonts share one default, so the
// fallback does not need to know which key was asked for.
LOGFONTcrx GraphLabelTDemark::FontSetting(const char* key) const
{
    const SGraphSetting* s = Table().Find(QString::fromLatin1(key));
    LOGFONTcrx font;
    // An unknown key returns the font as constructed, without the TagFont fallback.
    if (!s)
        return font;
    // The table's accessor takes a non-const label, hence the cast; the value is only read here.
    auto& self = const_cast<GraphLabelTDemark&>(*this);
    if (!DovrauiRecord_FromData(s->member(self), font))
        DovrauiRecord_FromData(TagFont(), font);
    return font;
}

CMFCPropertyGridProperty* GraphLabelTDemark::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    return AddTablePage(pane, parent, QStringLiteral("Tom Demark (TDemark) Overlay Label"), QStringLiteral("TDemark Overlay"),
                        QStringLiteral("Tom Demark (TDemark) Overlay, external web reference URL's"),
                        QStringLiteral("TDemark"), Settings());
}

void GraphLabelTDemark::DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force)
{
    DoLabelProperties_Page(target, sinkCode, force, false);
}

QMenu* GraphLabelTDemark::DoContextMenu(QWidget* wnd, QPoint&)
{
    // Used as loaded, with no items removed; OnUpdateLabelContextRange fills in the marks.
    return LoadLabelMenu(IDR_TDEMARK_LABEL_MENU, wnd);
}

// Describes the active mode with its periods. With the default settings the part after the title
// is "(Setup 4,9)(Combo 2,13)", each pair being look-back, then length.
QString GraphLabelTDemark::EntryText()
{
    unsigned options = Options();
    // Options with no mode bit, for example only Tags, get Countdown added and stored, so later
    // menu updates and recalculations see the same mode as the legend. The other bits are kept.
    if (!(options & kModes)) {
        options |= Countdown;
        m_options = options;
    }
    // The summary is placed directly after the word, before the blank. The periods are appended to
    // the finished title and not passed through arg(), so a percent sign in the summary cannot
    // disturb them.
    const QString title = QStringLiteral("TDemark%1 ").arg(MakeEAsummary());
    // The order of the tests decides when stored options hold several mode bits: Combo comes
    // before Countdown, and Sequential is what remains.
    if (options & Combo)
        return title + QString::asprintf("(Setup %u,%u)(Combo %u,%u)", PeriodSetupLB(), PeriodSetup(), PeriodComboLB(),
                                         PeriodCombo());
    if (options & Countdown)
        return title + QString::asprintf("(Setup %u,%u)(Countdown %u,%u)", PeriodSetupLB(), PeriodSetup(),
                                         PeriodCountdownLB(), PeriodCountdown());
    // Reached only with Sequential as the sole mode bit, since a missing mode was filled in above.
    // This text shows no periods.
    return title + QStringLiteral("(Sequential)");
}

void GraphLabelTDemark::DoDraw(QPainter& g)
{
    // EntryText has no such test of its own here, unlike the one of the averages label. Returning
    // first also means that a hidden entry does not alter the stored options.
    if (!IsObjectEoD())
        return;
    const QString text = EntryText();
    BeginLegend(g);
    DrawLegendPiece(g, text, LabelTextColour());
    EndLegend();
}

// Applies one menu command to the options. Modes replace each other, the remaining three commands
// toggle a flag: from Combo with Tags, choosing Countdown gives Countdown with Tags, and choosing
// Tags then leaves Countdown alone.
void GraphLabelTDemark::OnLabelContextRange(unsigned id)
{
    if (id < ID_TDemarkSequential || id > ID_TDemarkRangeLast)
        return;
    unsigned options = Options();
    switch (id) {
    case ID_TDemarkSequential:
        // Clearing kModes first keeps a single mode bit set; a plain OR would leave the old mode
        // in place, and EntryText would go on showing Combo whenever that bit survived.
        options = (options & ~kModes) | Sequential;
        break;
    case ID_TDemarkCombo:
        options = (options & ~kModes) | Combo;
        break;
    case ID_TDemarkCountdown:
        options = (options & ~kModes) | Countdown;
        break;
    // XOR touches just this bit, so the mode and the other flags stay as they were.
    case ID_TDemarkTags:
        options ^= Tags;
        break;
    case ID_TDemarkProjection:
        options ^= Projection;
        break;
    case ID_TDemarkMAverage:
        options ^= MAverage;
        break;
    default:
        break;
    }
    // Stored before RecalcOwner, so that the recalculation finds the new options. An id in the
    // range without a case above writes back the same value and still recalculates.
    m_options = options;
    RecalcOwner(*this);
    InvalidateRootWnd();
}

// Modes appear as radio marks, flags as check marks. This only reads the options and does not fill
// in a missing mode, so with no mode bit set none of the three radio items is marked until
// EntryText has stored Countdown.
void GraphLabelTDemark::OnUpdateLabelContextRange(VantroCmdUI& ui)
{
    const unsigned options = Options();
    switch (ui.m_nID) {
    case ID_TDemarkSequential:
        ui.SetRadio((options & Sequential) != 0);
        break;
    case ID_TDemarkCombo:
        ui.SetRadio((options & Combo) != 0);
        break;
    case ID_TDemarkCountdown:
        ui.SetRadio((options & Countdown) != 0);
        break;
    case ID_TDemarkTags:
        ui.SetCheck((options & Tags) ? 1 : 0);
        break;
    case ID_TDemarkProjection:
        ui.SetCheck((options & Projection) ? 1 : 0);
        break;
    case ID_TDemarkMAverage:
        ui.SetCheck((options & MAverage) ? 1 : 0);
        break;
    default:
        break;
    }
}
