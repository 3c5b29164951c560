#include "Labels/GraphLabelVolumeFlow.h"

#include "CQelpropertiesWnd.h"
#include "ObjectModel/GraphDSeries.h"

namespace GraphLabelVolumeFlow_detail {

using L = GraphLabelIndicator;
using LabelDefaults::Brush;
using LabelDefaults::Pen;
using namespace LabelMenu;

constexpr unsigned kPeriod = GSF_Checked | GSF_Copy | GSF_LabelPeriods;
constexpr unsigned kCosmetic = GSF_Checked | GSF_Copy;

DovraData widePen(COLORREF colour)
{
    return DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 2, colour));
}

DovraData olive()
{
    return Brush(0x008080);
}

std::vector<VantroMenuItem> copyPaste(UINT properties, bool separated = true)
{
    std::vector<VantroMenuItem> m{Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste")};
    if (separated)
        m.push_back(Separator());
    m.push_back(Cmd(properties, "Properties..."));
    return m;
}

std::vector<VantroMenuItem> withSignalLine(std::vector<VantroMenuItem> rest)
{
    rest.insert(rest.begin(), {Cmd(ID_SignalLine, "Signal Line"), Separator()});
    return rest;
}

const SGraphSettings& chaikinTable()
{
    static const SGraphSettings t{
        {
            {"PeriodsFast", EGraphSettingKind::Int, L::Value<0>, [] { return DovraData(3); }, 1, 0, "Periods Fast",
             "Fast look back periods of the Chaikin oscillator, usually 3", 0, kPeriod, nullptr, L::RecalcOwner},
            {"PeriodsSlow", EGraphSettingKind::Int, L::Value<1>, [] { return DovraData(10); }, 1, 0, "Periods Slow",
             "Slow look back periods of the Chaikin oscillator, usually 10", 0, kPeriod, nullptr, L::RecalcOwner},
            {"PenChaikin", EGraphSettingKind::Pen, L::Value<2>, [] { return Pen(PS_SOLID, 0x000000); }, 1, 0,
             "Chaikin Pen", "Pen used to draw the calculated Chaikin oscillator", 0, kCosmetic},
        },
        {
            {nullptr, "Calculations", "Chaikin oscillator (Chaikin) calculation parameters"},
            {"PeriodsFast"},
            {"PeriodsSlow"},
            {nullptr, "Cosmetics", "Chaikin oscillator display cosmetics"},
            {"PenChaikin"},
        },
    };
    return t;
}

const SGraphSettings& cmfTable()
{
    static const SGraphSettings t{
        {
            {"PeriodsCMF", EGraphSettingKind::Int, L::Value<0>, [] { return DovraData(20); }, 5, 50, "Periods CMF",
             "Look back periods used to calculate Chaikin Money Flow, usually 20", 0, kPeriod, nullptr,
             L::RecalcOwner},
            {"PenCMF", EGraphSettingKind::Pen, L::Value<1>, [] { return Pen(PS_SOLID, 0x000000); }, 1, 0, "CMF Pen",
             "Pen used to draw the calculated CMF oscillator", 0, kCosmetic},
            {"BrushCMF", EGraphSettingKind::Brush, L::Value<2>, [] { return Brush(0x80FF80); }, 1, 0, "Fill Brush",
             "Brush used to fill regions above and below the CMF neutral or zero axis", 0, kCosmetic},
        },
        {
            {nullptr, "Calculations", "Chaikin Money Flow (CMF) oscillator calculation parameters"},
            {"PeriodsCMF"},
            {nullptr, "Cosmetics", "Chaikin Money Flow (CMF) oscillator display cosmetics"},
            {"PenCMF"},
            {"BrushCMF"},
        },
    };
    return t;
}

// The MFI keys; the levels' defaults follow the calculation (70 and 30 for the money
// flow index, 0.8 and 0.2 for another calc type, which shows no rows of its own).
SGraphSettings mfiSettings(DovraData (*overbought)(), DovraData (*oversold)(), bool rows)
{
    SGraphSettings t{
        {
            {"PeriodsMFI", EGraphSettingKind::Int, L::Value<0>, [] { return DovraData(14); }, 5, 40,
             "Calculation Period",
             "Specifies the calculation period (7 - 21) daily, weekly, monthly or yearly, usually 14", 0, kPeriod,
             nullptr, L::RecalcOwner},
            {"PenMFI", EGraphSettingKind::Pen, L::Value<1>, [] { return Pen(PS_SOLID, 0x000000); }, 1, 0, "MFI Pen",
             "Pen used to draw the calculated MFI series line", 0, kCosmetic},
            {"PenMedium", EGraphSettingKind::Pen, L::Value<2>, [] { return Pen(PS_DASHDOTDOT, 0x828282); }, 1, 0,
             "Medium Pen", "Pen used to draw the Medium MFI bar", 0, kCosmetic},
            {"PenOBought", EGraphSettingKind::Pen, L::Value<3>, [] { return Pen(PS_SOLID, 0x828282); }, 1, 0,
             "Overbought Pen", "Pen used to annotate the Overbought bar", 0, kCosmetic},
            {"OBought", EGraphSettingKind::Double, L::Value<4>, overbought, 1, 0,
             "Overbought value", "Arbitary over bought value, usual values (70,80,90)", 0, kCosmetic},
            {"BrushOBought", EGraphSettingKind::Brush, L::Value<5>, olive, 1, 0, "Overbought Brush",
             "Brush used to fill over bought regions above the over bought bar", 0, kCosmetic},
            {"PenOSold", EGraphSettingKind::Pen, L::Value<6>, [] { return Pen(PS_SOLID, 0x828282); }, 1, 0,
             "Oversold Pen", "Pen used to annotate the Oversold bar", 0, kCosmetic},
            {"OSold", EGraphSettingKind::Double, L::Value<7>, oversold, 1, 0, "Oversold value",
             "Arbitary over sold value, usual values (10,20,30)", 0, kCosmetic},
            {"BrushOSold", EGraphSettingKind::Brush, L::Value<8>, olive, 1, 0, "Oversold Brush",
             "Brush used to fill over sold regions above the over sold bar", 0, kCosmetic},
        },
        {
            {nullptr, "Calculations", "Monet Flow Index (MFI) indicator calculation parameters"},
            {"PeriodsMFI"},
            {nullptr, "Cosmetics", "Money Flow Index (MFI) display cosmetics"},
            {"PenMFI"},
            {"PenMedium"},
            {nullptr, "Over Bought Analysis", "Money Flow Index (MFI) Overbought analysis settings"},
            {"OBought"},
            {"PenOBought"},
            {"BrushOBought"},
            {nullptr, "Over Sold Analysis", "Money Flow Index (MFI) over sold analysis settings"},
            {"OSold"},
            {"PenOSold"},
            {"BrushOSold"},
        },
    };
    if (!rows)
        t.page.clear();
    return t;
}

const SGraphSettings& mfiTable()
{
    static const SGraphSettings t =
        mfiSettings([] { return DovraData(70.0); }, [] { return DovraData(30.0); }, true);
    return t;
}

const SGraphSettings& mfiOtherTable()
{
    static const SGraphSettings t = mfiSettings([] { return DovraData(0.8); }, [] { return DovraData(0.2); }, false);
    return t;
}

const SGraphSettings& obvTable()
{
    static const SGraphSettings t{
        {
            {"PenOBV", EGraphSettingKind::Pen, L::Value<0>, [] { return Pen(PS_SOLID, 0x000000); }, 1, 0, "OBV Pen",
             "Pen used to draw the calculated OBV series data", 0, kCosmetic},
        },
        {
            {nullptr, "Cosmetics", "On Balance Volume (OBV) display cosmetics"},
            {"PenOBV"},
        },
    };
    return t;
}

const SGraphSettings& efiTable()
{
    static const SGraphSettings t{
        {
            {"PeriodsEFI", EGraphSettingKind::Int, L::Value<0>, [] { return DovraData(20); }, 5, 100, "EFI Periods",
             "Number of volume bars or EFI periods, usually 20", 0, kPeriod, nullptr, L::RecalcOwner},
            {"BrushFill", EGraphSettingKind::Brush, L::Value<1>, [] { return Brush(0x00FF00); }, 1, 0, "EFI Brush",
             "Brush used to fill the positive and negative regions", 0, kCosmetic},
            {"PenEFI", EGraphSettingKind::Pen, L::Value<2>, [] { return Pen(PS_SOLID, 0x000000); }, 1, 0, "EFI Pen",
             "Specifies the pen used to draw the calculated Elder Force Index (EFI) line", 0, kCosmetic},
        },
        {
            {nullptr, "Calculations", "Elder Force Index (EFI) calculation parameters"},
            {"PeriodsEFI"},
            {nullptr, "Cosmetics", "EFI display cosmetics"},
            {"PenEFI"},
            {"BrushFill"},
        },
    };
    return t;
}

const SGraphSettings& aroonTable()
{
    static const SGraphSettings t{
        {
            {"PeriodsAroon", EGraphSettingKind::Int, L::Value<0>, [] { return DovraData(25); }, 1, 0,
             "Lookback Period", "Aroon indication calculation lookback periods, usually 25", 0, kPeriod, nullptr,
             L::RecalcOwner},
            {"BrushFill", EGraphSettingKind::Brush, L::Value<1>, [] { return Brush(0x80FF80); }, 1, 0, nullptr,
             nullptr, 0, kCosmetic},
            {"PenAroonDown", EGraphSettingKind::Pen, L::Value<2>, [] { return widePen(0x0000FF); }, 1, 0,
             "Aroon Down", "Pen used to draw the calculated Aroon-Down data series", 0, kCosmetic},
            {"PenAroonUp", EGraphSettingKind::Pen, L::Value<3>, [] { return widePen(0x00C000); }, 1, 0, "Aroon Up",
             "Pen used to draw the calculated Aroon-Up data series", 0, kCosmetic},
        },
        {
            {nullptr, "Calculations", "Aroon indicator (Aroon) oscillator calculation parameters"},
            {"PeriodsAroon"},
            {nullptr, "Cosmetics", "Aroon indicators display cosmetics"},
            {"PenAroonUp"},
            {"PenAroonDown"},
        },
    };
    return t;
}

// The bar settings of the volume and shorts labels (same keys, volume has more).
std::vector<SGraphSetting> barItems(const char* upPen, const char* upBrush, const char* downPen,
                                    const char* downBrush)
{
    return {
        {"PenBarsUp", EGraphSettingKind::Pen, L::Value<0>, [] { return Pen(PS_SOLID, 0x000000); }, 1, 0, "Traded Up",
         upPen, 0, kCosmetic},
        {"PenBarsDown", EGraphSettingKind::Pen, L::Value<1>, [] { return Pen(PS_SOLID, 0x0000FF); }, 1, 0,
         "Traded Down", downPen, 0, kCosmetic},
        {"BrushUp", EGraphSettingKind::Brush, L::Value<2>, [] { return Brush(0x00FF00); }, 1, 0, "Fill Brush", upBrush,
         0, kCosmetic},
        {"BrushDown", EGraphSettingKind::Brush, L::Value<3>, [] { return Brush(0x0000FF); }, 1, 0, "Fill Brush",
         downBrush, 0, kCosmetic},
    };
}

const SGraphSettings& volumeTable()
{
    static const SGraphSettings t = [] {
        SGraphSettings s;
        s.items = barItems("Color used to draw bars with current closing price greater than previous closing price",
                           "Brush used to fill the traded up bars",
                           "Color used to draw bars with current closing price less than previous closing price",
                           "Brush used to fill the traded down bars");
        s.items.push_back({"ColorLineUp", EGraphSettingKind::UInt, L::Value<4>, [] { return DovraData(0u); }, 1, 0,
                           "Traded Up",
                           "Color used to draw bars with current closing price greater than previous closing price", 0,
                           kCosmetic});
        s.items.push_back({"ColorLineDown", EGraphSettingKind::UInt, L::Value<5>, [] { return DovraData(0u); }, 1, 0,
                           "Traded Down",
                           "Color used to draw bars with current closing price less than previous closing price", 0,
                           kCosmetic});
        s.items.push_back({"LineWidth", EGraphSettingKind::Int, L::Value<6>, [] { return DovraData(1); }, 1, 0,
                           "Line Width", "Thickness of volume line in pixels (1-12)", 0, kCosmetic});
        s.items.push_back({"PeriodsVolume", EGraphSettingKind::Int, L::Value<7>, [] { return DovraData(20); }, 1, 0,
                           nullptr, nullptr, 0, kPeriod});
        s.items.push_back({"Shorts", EGraphSettingKind::Int, L::Value<8>, [] { return DovraData(0); }, 1, 0, nullptr,
                           nullptr, 0, kCosmetic});
        return s;
    }();
    return t;
}

const SGraphSettings& shortsTable()
{
    static const SGraphSettings t = [] {
        SGraphSettings s;
        s.items = barItems("Color used to draw bars where buyback volume exceeds short selling volume.",
                           "Brush used to fill short buy back bars",
                           "Color used to draw bars where short selling volume exceeds buyback volume.",
                           "Brush used to fill short selling bars");
        s.items[0].caption = "Buyback Pen";
        s.items[1].caption = "Selling Pen";
        s.items[2].caption = "Buy Brush";
        s.items[3].caption = "Sell Brush";
        s.items.push_back({"ColorLineUp", EGraphSettingKind::UInt, L::Value<4>, [] { return DovraData(0x00FF00u); },
                           1, 0, "Buyback Pen", "Color used to draw lines where buyback volume exceeds short selling volume.",
                           0, kCosmetic});
        s.items.push_back({"ColorLineDown", EGraphSettingKind::UInt, L::Value<5>, [] { return DovraData(0x0000FFu); },
                           1, 0, "Selling Pen",
                           "Color used to draw lines where short selling volume exceeds buyback volume.", 0, kCosmetic});
        s.items.push_back({"LineWidth", EGraphSettingKind::Int, L::Value<6>, [] { return DovraData(2); }, 1, 0,
                           "Line Width", "Thickness of Short selling lines in pixels (1-12)", 0, kCosmetic});
        return s;
    }();
    return t;
}

// The pages of the volume and shorts labels by draw style: the table's settings with
// the rows of that style.
const SGraphSettings& stylePage(bool shorts, int style)
{
    auto make = [](const SGraphSettings& base, std::vector<SGraphSettingRow> rows) {
        SGraphSettings s = base;
        s.page = std::move(rows);
        return s;
    };
    static const SGraphSettings volumeBars = make(
        volumeTable(), {{nullptr, "Cosmetics", "Volume bars display cosmetics"}, {"PenBarsUp"}, {"BrushUp"},
                        {"PenBarsDown"}, {"BrushDown"}});
    static const SGraphSettings volumeOpp = make(
        volumeTable(), {{nullptr, "Cosmetics", "Volume (Opposing Bars) display cosmetics"}, {"PenBarsUp"}, {"BrushUp"},
                        {"PenBarsDown"}, {"BrushDown"}});
    static const SGraphSettings volumeLines = make(
        volumeTable(), {{nullptr, "Cosmetics", "Volume (Lines) display cosmetics"}, {"ColorLineUp"}, {"ColorLineDown"},
                        {"LineWidth"}});
    static const SGraphSettings shortsBars = make(
        shortsTable(), {{nullptr, "Cosmetics", "Short selling bars, display cosmetics"}, {"PenBarsUp"}, {"BrushUp"},
                        {"PenBarsDown"}, {"BrushDown"}});
    static const SGraphSettings shortsOpp = make(
        shortsTable(), {{nullptr, "Cosmetics", "Shorts (Opposing Bars) display cosmetics"}, {"PenBarsUp"},
                        {"BrushUp"}, {"PenBarsDown"}, {"BrushDown"}});
    static const SGraphSettings shortsPoTotal = make(
        shortsTable(),
        {{nullptr, "Cosmetics", "Shorts (Percentage of Totals) display cosmetics"},
         {"ColorLineUp", "Buyback Color",
          "Color used to draw lines where total short selling volume is decreasing (buybacks)."},
         {"ColorLineDown", "Selling Color", "Color used to draw lines where total short selling volume is increasing."},
         {"LineWidth"}});
    static const SGraphSettings shortsLines = make(
        shortsTable(), {{nullptr, "Cosmetics", "Shorts (Lines) display cosmetics"}, {"ColorLineUp"}, {"ColorLineDown"},
                        {"LineWidth"}});
    if (!shorts)
        return style == 2 ? volumeBars : style == 3 ? volumeOpp : volumeLines;
    return style == 2 ? shortsBars : style == 3 ? shortsOpp : style == 4 ? shortsPoTotal : shortsLines;
}

std::vector<VantroMenuItem> volumeMenu()
{
    return {Cmd(ID_VolumeBar, "Bar"), Cmd(ID_VolumeOppBars, "Oppositing Bars"), Cmd(ID_VolumeLine, "Line"),
            Separator(), Cmd(ID_VolumeShorts, "Shorts"), Separator(), Cmd(ID_ObjectCopy, "Copy"),
            Cmd(ID_ObjectPaste, "Paste"), Separator(), Cmd(ID_LabelProperties, "Properties...")};
}

std::vector<VantroMenuItem> shortsStyles()
{
    return {Cmd(ID_ShortsBar, "Bar"), Cmd(ID_ShortsOppBars, "Oppositing Bars"), Cmd(ID_ShortsLine, "Line"),
            Cmd(ID_ShortsPoTotal, "PoTotal Line")};
}

}   // namespace GraphLabelVolumeFlow_detail

using namespace GraphLabelVolumeFlow_detail;

const SIndicatorLabelDesc& GraphLabelVolumeFlow::DescChaikin()
{
    static const SIndicatorLabelDesc d{
        "Chaikin", 2000, "$LabelChaikin", chaikinTable,
        {{"Chaikin{EA} ({PeriodsFast},{PeriodsSlow}) "}, {"{V} ", 0, 0, "PenChaikin", true}},
        1, copyPaste(ID_ChaikinProperties), false, "Chaikin", "External Chaikin web references",
        "Chaikin Oscillator (Chaikin) Chart, reference URL's", "Chaikin Chart Label",
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelVolumeFlow::DescCMF()
{
    static const SIndicatorLabelDesc d{
        "CMF", 2000, "$LabelCMF", cmfTable,
        {{"CMF{EA} ({PeriodsCMF}) {V}", 0, 3}},
        1, withSignalLine(copyPaste(ID_CMFProperties)), false, "CMF", "External CMF web references",
        "Chaikin Money Flow (CMF) oscillator Chart, reference URL's", "CMF Chart Label",
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelVolumeFlow::DescMFI()
{
    static const SIndicatorLabelDesc d{
        "MFI", 2000, "$LabelMFI", mfiTable,
        {{"MFI{EA} ({PeriodsMFI})"}, {" {V}", 0, 2, "PenMFI"}},
        1, withSignalLine(copyPaste(ID_MFIProperties)), true, "MFI", "External MFI web references",
        "Money Flow Index (MFI) Chart, reference URL's", "MFI(TRADITIONAL) Chart Label",
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelVolumeFlow::DescMFIOther()
{
    static const SIndicatorLabelDesc d{
        "MFI", 2000, "$LabelMFI", mfiOtherTable,
        {{"MFI{EA} ({PeriodsMFI})"}, {" {V}", 0, 2, "PenMFI"}},
        1, withSignalLine(copyPaste(ID_MFIProperties)), true,
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelVolumeFlow::DescOBV()
{
    static const SIndicatorLabelDesc d{
        "OBV", 2000, "$LabelOBV", obvTable,
        {{"OBV{EA}"}, {" {V}", 0, 0, nullptr, true}},
        1, copyPaste(ID_OBVProperties), false, "OBV", "External OBV web references",
        "On Balance Volume (OBV) Chart, reference URL's", "On Balance Volume (OBV) Chart Label", false, {},
        "OBVOverlayLabel(1)",
        {Cmd(ID_OBVOverlay, "On Balance Volume (OBV)"), Separator(), Cmd(ID_ObjectCopy, "Copy"),
         Cmd(ID_ObjectPaste, "Paste"), Cmd(ID_OBVProperties, "Properties...")},
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelVolumeFlow::DescEFI()
{
    static const SIndicatorLabelDesc d{
        "EFI", 2000, "$LabelEFI", efiTable,
        {{"EFI{EA} ({PeriodsEFI}) {V}", 0, 0}},
        1, copyPaste(ID_EFIProperties, false), true, "EFI", "External EFI web references",
        "Elder Force Index (EFI) Chart, reference URL's", "EFI Chart Label",
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelVolumeFlow::DescAroon()
{
    static const SIndicatorLabelDesc d{
        "Aroon", 2000, "$LabelAroon", aroonTable,
        {{"AROON{EA} ({PeriodsAroon})"}},
        2,
        [] {
            std::vector<VantroMenuItem> m{Cmd(ID_BuySignals, "Buy Signals"), Cmd(ID_SellSignals, "Sell Signals"),
                                          Separator()};
            for (VantroMenuItem& i : copyPaste(ID_AroonProperties))
                m.push_back(i);
            return m;
        }(),
        false, "Aroon", "External Aroon web references", "Aroon Chart, reference URL's", "Aroon Chart Label",
        false, {}, nullptr, {}, true,
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelVolumeFlow::DescVolume()
{
    static const SIndicatorLabelDesc d{
        "Volume", 20170, "$LabelVolume", volumeTable,
        {{"Volume{EA}"}, {" {V}", 0, 0, nullptr, true}},
        2, volumeMenu(), false, "Volume", "External (Volume) web references", "Volume Chart, reference URL's",
        "Volume Chart Label", false, {}, "VolumeOverlayLabel(0)",
        [] {
            std::vector<VantroMenuItem> m{Cmd(ID_VolumeOverlay, "Volume"), Separator()};
            for (VantroMenuItem& i : volumeMenu())
                m.push_back(i);
            return m;
        }(),
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelVolumeFlow::DescShorts()
{
    static const SIndicatorLabelDesc d{
        "Shorts", 20170, "$LabelShorts", shortsTable,
        {{"Shorts{EA}({Type})"}, {" {V}", 0, 0, nullptr, true}},
        1,
        [] {
            std::vector<VantroMenuItem> m = shortsStyles();
            m.push_back(Separator());
            for (VantroMenuItem& i : copyPaste(ID_LabelProperties))
                m.push_back(i);
            return m;
        }(),
        false, "Shorts", "Shorts - Short positions overlay",
        "Shorts Overlay reference URL's, calculation and cosmetic parameters", "Shorts Data Series", false, {},
        "ShortsLabelOverlay(1)",
        [] {
            std::vector<VantroMenuItem> m{Cmd(ID_ShortsOverlay, "Shorts"), Separator()};
            for (VantroMenuItem& i : shortsStyles())
                m.push_back(i);
            m.push_back(Separator());
            for (VantroMenuItem& i : copyPaste(ID_LabelProperties, false))
                m.push_back(i);
            return m;
        }(),
    };
    return d;
}

GraphLabelVolume::GraphLabelVolume(GraphDSeries* owner, bool shorts)
    : GraphLabelIndicator(owner, shorts ? GraphLabelVolumeFlow::DescShorts() : GraphLabelVolumeFlow::DescVolume()),
      m_shorts(shorts)
{
}

int GraphLabelVolume::ShortsOn()
{
    DovraData* d = m_shorts ? nullptr : Setting("Shorts");
    return d ? d->c_int() : 0;
}

int GraphLabelVolume::ownerStyle() const
{
    const GraphDSeries* owner = GetOwnerSeries();
    return owner ? owner->GetDrawStyle() : 0;
}

CMFCPropertyGridProperty* GraphLabelVolume::LatchWithQelpropsWnd(CQelpropertiesWnd* pane,
                                                                 CMFCPropertyGridProperty* parent)
{
    if (!pane)
        return nullptr;
    const SIndicatorLabelDesc& d = Desc();
    CMFCPropertyGridProperty* links =
        pane->AddGroup_HEADING(parent, QString::fromLatin1(d.refTitle), QString::fromLatin1(d.refDescription));
    LatchWithQelpropsWnd_OHLCvRefURLs(pane, links, QString::fromLatin1(d.refKind));
    if (links)
        links->Expand(false);
    AddSettingRows(stylePage(m_shorts, ownerStyle()), pane, parent);
    LatchWithQelpropsWnd_Common(pane, parent);
    return parent;
}

void GraphLabelVolume::OnLabelContextRange(unsigned id)
{
    GraphDSeries* owner = GetOwnerSeries();
    int style = 0;
    if (!m_shorts) {
        style = id == ID_VolumeBar ? 2 : id == ID_VolumeLine ? 1 : id == ID_VolumeOppBars ? 3 : 0;
        if (id == ID_VolumeShorts) {
            if (DovraData* on = Setting("Shorts"))
                *on = DovraData(on->c_int() == 0 ? 1 : 0);
            if (owner)
                owner->RecalcDSet(GRM_DSet, 1);
        }
    } else {
        style = id == ID_ShortsBar ? 2 : id == ID_ShortsLine ? 1 : id == ID_ShortsOppBars ? 3
              : id == ID_ShortsPoTotal                      ? 4
                                                            : 0;
    }
    if (style && owner) {
        owner->SetDrawStyle(style);
        owner->RecalcDSet(GRM_DSet, 1);
    }
    InvalidateParentWnd();
}

void GraphLabelVolume::OnUpdateLabelContextRange(VantroCmdUI& ui)
{
    ui.Enable(false);
    const int style = ownerStyle();
    const unsigned id = ui.m_nID;
    int itemStyle = 0;
    if (!m_shorts) {
        itemStyle = id == ID_VolumeBar ? 2 : id == ID_VolumeLine ? 1 : id == ID_VolumeOppBars ? 3 : 0;
        if (id == ID_VolumeShorts) {
            ui.SetCheck(ShortsOn() ? 1 : 0);
            ui.Enable(true);
            return;
        }
    } else {
        itemStyle = id == ID_ShortsBar ? 2 : id == ID_ShortsLine ? 1 : id == ID_ShortsOppBars ? 3
                  : id == ID_ShortsPoTotal                      ? 4
                                                                : 0;
    }
    if (!itemStyle)
        return;
    ui.SetRadio(style == itemStyle);
    ui.Enable(true);
}
