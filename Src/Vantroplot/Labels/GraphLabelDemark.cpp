#include "Labels/GraphLabelDemark.h"

#include "Calc/DemarkCounts.h"
#include "CQelpropertiesWnd.h"
#include "DovrauiCommands.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/VantroplotMenus.h"

#include <QMenu>
#include <QPainter>

namespace GraphLabelDemark_detail {

DovraData PenOf(uint32_t style, int width, COLORREF colour)
{
    return DovrauiRecord_ToData(MakeLOGPEN(style, width, colour));
}

DovraData TagFont()
{
    LOGFONTcrx font = MakeLOGFONTcrx(-11, 400, QStringLiteral("Arial"), 0x000000FF);
    return DovrauiRecord_ToData(font);
}

// The menu items of the three TD averages, by the tag each belongs to.
struct AverageItem
{
    const char* tag;
    unsigned command;
};

constexpr AverageItem kAverageItems[] = {
    {"TDMA-A", ID_TDemarkAverageA},
    {"TDMA-B", ID_TDemarkAverageB},
    {"TDMA-C", ID_TDemarkAverageC},
};

constexpr unsigned kModes = GraphLabelTDemark::Sequential | GraphLabelTDemark::Combo | GraphLabelTDemark::Countdown;

}   // namespace GraphLabelDemark_detail

using namespace GraphLabelDemark_detail;

// --- GraphLabelTDMA -----------------------------------------------------------------------------------

GraphLabelTDMA::GraphLabelTDMA(GraphDSeries* owner)
    : GraphLabelTable(owner, owner ? owner->GetTag() : QStringLiteral("TDMA"), QStringLiteral("$LabelTDMAI"))
{
    ResetSettings(Settings());
    SetUniqueTag(m_name);
    m_priority = 20141;
}

const SGraphSettings& GraphLabelTDMA::Settings()
{
    using L = GraphLabelTDMA;
    constexpr unsigned periods = GSF_Copy | GSF_Periods | GSF_Checked;
    static const SGraphSettings table{
        {
            {"PenBullish", EGraphSettingKind::Pen, GraphSettings_Member<L, &L::m_penBullish>,
             [] { return PenOf(PS_SOLID, 1, 0x00800000); }, 1, 0, "Bullish Pen",
             "Pen used to draw Demark bullish average I overlay", 0, GSF_Copy | GSF_Checked, nullptr,
             &GraphLabelTable::Repaint},
            {"PenBearish", EGraphSettingKind::Pen, GraphSettings_Member<L, &L::m_penBearish>,
             [] { return PenOf(PS_SOLID, 1, 0x000000FF); }, 1, 0, "Bearish Pen",
             "Pen used to draw Demark bearish average I overlay", 0, GSF_Copy | GSF_Checked, nullptr,
             &GraphLabelTable::Repaint},
            {"PenII", EGraphSettingKind::Pen, GraphSettings_Member<L, &L::m_penII>,
             [] { return PenOf(PS_SOLID, 1, 0x00FFFF00); }, 1, 0, nullptr, nullptr, 0, GSF_Copy | GSF_Checked, nullptr,
             &GraphLabelTable::Repaint},
            {"TDemarkOptions", EGraphSettingKind::UInt, GraphSettings_Member<L, &L::m_options>,
             [] { return DovraData(0u); }, 1, 0, nullptr, nullptr, 0, GSF_Checked | GSF_NoEdit},
            {"PeriodILB", EGraphSettingKind::UInt, GraphSettings_Member<L, &L::m_periodLB>, [] { return DovraData(12u); },
             1, kMaxPeriods, "Lookback LB Periods", "Demark lookback periods (usually 12)", 0, periods, nullptr,
             &GraphLabelTable::RecalcOwner},
            {"PeriodIaverage", EGraphSettingKind::UInt, GraphSettings_Member<L, &L::m_periodAverage>,
             [] { return DovraData(5u); }, 1, kMaxPeriods, "Average Periods",
             "Periods used to calculate high and low averages (usually 5)", 0, periods, nullptr,
             &GraphLabelTable::RecalcOwner},
            {"PeriodIExtend", EGraphSettingKind::UInt, GraphSettings_Member<L, &L::m_periodExtend>,
             [] { return DovraData(4u); }, 1, kMaxPeriods, "Extension Periods", "Demark extension periods (usually 4)", 0,
             periods, nullptr, &GraphLabelTable::RecalcOwner},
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
    return menu;
}

QString GraphLabelTDMA::EntryText()
{
    if (!IsObjectEoD())
        return QString();
    int type = m_ownerSeries ? m_ownerSeries->GetCalcType() : 1;
    if (type != 1 && type != 2) {
        if (m_ownerSeries)
            m_ownerSeries->SetCalcType(1);
        type = 1;
    }
    if (type == 2)
        return QString::asprintf("TDMA-II (%u,%u)", PeriodILB(), PeriodIaverage());
    return QString::asprintf("TDMA I(%u,%u,%u)", PeriodILB(), PeriodIaverage(), PeriodIExtend());
}

void GraphLabelTDMA::DoDraw(QPainter& g)
{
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
        m_ownerSeries->SetCalcType(1);
    else if (m_ownerSeries && id == ID_TDMATypeII)
        m_ownerSeries->SetCalcType(2);
    RecalcOwner(*this);
    InvalidateRootWnd();
}

void GraphLabelTDMA::OnUpdateLabelContextRange(VantroCmdUI& ui)
{
    const int type = m_ownerSeries ? m_ownerSeries->GetCalcType() : 0;
    ui.SetRadio((ui.m_nID == ID_TDMATypeI && type == 1) || (ui.m_nID == ID_TDMATypeII && type == 2));
}

// --- GraphLabelTDemark --------------------------------------------------------------------------------

GraphLabelTDemark::GraphLabelTDemark(GraphDSeries* owner)
    : GraphLabelTable(owner, QStringLiteral("TDemark"), QStringLiteral("$LabelTDemark"))
{
    ResetSettings(Settings());
    SetUniqueTag(m_name);
    m_priority = 20130;
}

const SGraphSettings& GraphLabelTDemark::Settings()
{
    using L = GraphLabelTDemark;
    constexpr unsigned cosmetic = GSF_Copy | GSF_Checked;
    constexpr unsigned periods = GSF_Copy | GSF_Periods | GSF_Checked;
    constexpr double lookBack = kMaxLookBack;
    constexpr double length = kTDMaxPeriod;
    static const SGraphSettings table{
        {
            {"PenSetup", EGraphSettingKind::Pen, GraphSettings_Member<L, &L::m_penSetup>,
             [] { return PenOf(PS_DASH, 4, 0x00800000); }, 1, 0, "Setup Pen",
             "Pen used to draw Tom Demark Setup overlay sequences", 0, cosmetic, nullptr, &GraphLabelTable::Repaint},
            {"PenCombo", EGraphSettingKind::Pen, GraphSettings_Member<L, &L::m_penCombo>,
             [] { return PenOf(PS_DASH, 4, 0x0000FFFF); }, 1, 0, "Combo Pen",
             "Pen used to draw Tom Demark Combo overlay sequences", 0, cosmetic, nullptr, &GraphLabelTable::Repaint},
            {"PenCountdown", EGraphSettingKind::Pen, GraphSettings_Member<L, &L::m_penCountdown>,
             [] { return PenOf(PS_DASH, 4, 0x00FFFF00); }, 1, 0, "Countdown Pen",
             "Pen used to draw Tom Demark Countdown overlay sequences", 0, cosmetic, nullptr, &GraphLabelTable::Repaint},
            {"PenBuildup", EGraphSettingKind::Pen, GraphSettings_Member<L, &L::m_penBuildup>,
             [] { return PenOf(PS_DOT, 4, 0x0000FF00); }, 1, 0, "Buildup Pen",
             "Pen used to draw Tom Demark incomplete setup or buildup overlay sequences", 0, cosmetic, nullptr,
             &GraphLabelTable::Repaint},
            {"FontTags", EGraphSettingKind::Font, GraphSettings_Member<L, &L::m_fontTags>, &TagFont, 1, 0, "Tags Font",
             "Font used to tags the Setup, Combo and Countdown overlay sequences", 0, cosmetic, nullptr,
             &GraphLabelTable::Repaint},
            {"FontCount", EGraphSettingKind::Font, GraphSettings_Member<L, &L::m_fontCount>, &TagFont, 1, 0,
             "Countdown Font", "Font used to label Countdown overlay sequences", 0, cosmetic, nullptr,
             &GraphLabelTable::Repaint},
            {"FontCombo", EGraphSettingKind::Font, GraphSettings_Member<L, &L::m_fontCombo>, &TagFont, 1, 0,
             "Combo Font", "Font used to label Combo overlay sequences", 0, cosmetic, nullptr,
             &GraphLabelTable::Repaint},
            {"TDemarkOptions", EGraphSettingKind::UInt, GraphSettings_Member<L, &L::m_options>,
             [] { return DovraData(unsigned(Combo | Tags)); }, 1, 0, nullptr, nullptr, 0, cosmetic | GSF_NoEdit},
            {"PeriodSetupLB", EGraphSettingKind::UInt, GraphSettings_Member<L, &L::m_setupLB>,
             [] { return DovraData(4u); }, 1, lookBack, "Setup LB Periods", "Demark setup lookback periods (usually 4)", 0,
             periods, nullptr, &GraphLabelTable::RecalcOwner},
            {"PeriodSetup", EGraphSettingKind::UInt, GraphSettings_Member<L, &L::m_setup>, [] { return DovraData(9u); }, 1,
             length, "Setup Periods", "Demark setup periods (usually 9)", 0, periods, nullptr,
             &GraphLabelTable::RecalcOwner},
            {"PeriodCountdownLB", EGraphSettingKind::UInt, GraphSettings_Member<L, &L::m_countdownLB>,
             [] { return DovraData(2u); }, 1, lookBack, "Countdown LB Periods",
             "Demark countdown lookback periods (usually 2)", 0, periods, nullptr, &GraphLabelTable::RecalcOwner},
            {"PeriodCountdown", EGraphSettingKind::UInt, GraphSettings_Member<L, &L::m_countdown>,
             [] { return DovraData(13u); }, 1, length, "Countdown Periods", "Demark countdown periods (usually 13)", 0,
             periods, nullptr, &GraphLabelTable::RecalcOwner},
            {"PeriodComboLB", EGraphSettingKind::UInt, GraphSettings_Member<L, &L::m_comboLB>,
             [] { return DovraData(2u); }, 1, lookBack, "Combo LB Periods", "Demark combo lookback periods (usually 2)", 0,
             periods, nullptr, &GraphLabelTable::RecalcOwner},
            {"PeriodCombo", EGraphSettingKind::UInt, GraphSettings_Member<L, &L::m_combo>, [] { return DovraData(13u); },
             1, length, "Combo Periods", "Demark combo periods (usually 13)", 0, periods, nullptr,
             &GraphLabelTable::RecalcOwner},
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

LOGFONTcrx GraphLabelTDemark::FontSetting(const char* key) const
{
    const SGraphSetting* s = Table().Find(QString::fromLatin1(key));
    LOGFONTcrx font;
    if (!s)
        return font;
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
    return LoadLabelMenu(IDR_TDEMARK_LABEL_MENU, wnd);
}

QString GraphLabelTDemark::EntryText()
{
    unsigned options = Options();
    if (!(options & kModes)) {
        options |= Countdown;
        m_options = options;
    }
    const QString title = QStringLiteral("TDemark%1 ").arg(MakeEAsummary());
    if (options & Combo)
        return title + QString::asprintf("(Setup %u,%u)(Combo %u,%u)", PeriodSetupLB(), PeriodSetup(), PeriodComboLB(),
                                         PeriodCombo());
    if (options & Countdown)
        return title + QString::asprintf("(Setup %u,%u)(Countdown %u,%u)", PeriodSetupLB(), PeriodSetup(),
                                         PeriodCountdownLB(), PeriodCountdown());
    return title + QStringLiteral("(Sequential)");
}

void GraphLabelTDemark::DoDraw(QPainter& g)
{
    if (!IsObjectEoD())
        return;
    const QString text = EntryText();
    BeginLegend(g);
    DrawLegendPiece(g, text, LabelTextColour());
    EndLegend();
}

void GraphLabelTDemark::OnLabelContextRange(unsigned id)
{
    if (id < ID_TDemarkSequential || id > ID_TDemarkRangeLast)
        return;
    unsigned options = Options();
    switch (id) {
    case ID_TDemarkSequential:
        options = (options & ~kModes) | Sequential;
        break;
    case ID_TDemarkCombo:
        options = (options & ~kModes) | Combo;
        break;
    case ID_TDemarkCountdown:
        options = (options & ~kModes) | Countdown;
        break;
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
    m_options = options;
    RecalcOwner(*this);
    InvalidateRootWnd();
}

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
