/*
 * Describes the signal line label, which can change between a simple and an exponential average
 * while it lives. The stored "SignalType" decides: typeDesc() maps 1 to the SMA descriptor and 2
 * to the EMA one, and both the drawing and the property page install that descriptor before they
 * call the base class. The menu handler only writes the new type, asks the owner to recalculate
 * and repaints; the next draw then picks up the new texts.
 */
#include "Labels/GraphLabelSignal.h"

#include "DovrauiCommands.h"
#include "ObjectModel/GraphDSeries.h"

namespace GraphLabelSignal_detail {

using L = GraphLabelIndicator;

using LabelDefaults::Brush;
using LabelDefaults::Pen;

std::vector<SGraphSetting> items()
{
    // Both kinds are built from this one list, so changing the descriptor alters texts but neither
    // keys nor places, and pen, brushes and periods carry over. Defaults match the kind of their
    // row: 2 is an int for Int, 15u an unsigned for UInt. "SignalType" is closed to editing and
    // has no page row; the menu changes it. It and "Periods" lack the GSF_Copy flag that pen and
    // brushes carry.
    return {
        {.key = "SignalType", .kind = EGraphSettingKind::Int, .member = L::Value<0>,
         .makeDefault = [] { return DovraData(2); }, .flags = GSF_Checked | GSF_NoEdit},
        {.key = "Periods", .kind = EGraphSettingKind::UInt, .member = L::Value<1>,
         .makeDefault = [] { return DovraData(15u); }, .caption = "Signal periods", .flags = GSF_Checked,
         .after = L::RecalcOwner},
        {.key = "PenSignal", .kind = EGraphSettingKind::Pen, .member = L::Value<2>,
         .makeDefault = [] { return Pen(PS_SOLID, 0x0000FF); }, .caption = "Pen Signal",
         .flags = GSF_Checked | GSF_Copy},
        {.key = "BrushLong", .kind = EGraphSettingKind::Brush, .member = L::Value<3>,
         .makeDefault = [] { return Brush(0x80FF80); }, .caption = "Brush Long",
         .description = "Brush used to fill regions between the calculated Signaline > Oscillator or Indicator values.  Regions in which long positions are usually taken.",
         .flags = GSF_Checked | GSF_Copy},
        {.key = "BrushShort", .kind = EGraphSettingKind::Brush, .member = L::Value<4>,
         .makeDefault = [] { return Brush(0x0000FF); }, .caption = "Brush Short",
         .description = "Brush used to fill regions between the calculated Oscillator or Indicator > Signaline values.  Regions in which short positions are usually taken.",
         .flags = GSF_Checked | GSF_Copy},
    };
}

// The page of one kind: the pen's and the periods' descriptions name the average.
SGraphSettings table(const char* penDescription, const char* periodsDescription)
{
    return SGraphSettings{
        items(),
        {
            {nullptr, "Cosmetics", "Signal line display cosmetics"},
            {"PenSignal", nullptr, penDescription},
            {"BrushLong"},
            {"BrushShort"},
            {"Periods", nullptr, periodsDescription},
        },
    };
}

const SGraphSettings& smaTable()
{
    static const SGraphSettings t = table(
        "Pen used to draw the calculated SMA signal line",
        "Simple Moving Average periods over which Signal line is averaged (15) daily, weekly, monthly or yearly");
    return t;
}

const SGraphSettings& emaTable()
{
    static const SGraphSettings t = table(
        "Pen used to draw the calculated EMA signal line",
        "Exponential periods over which Signal line is averaged (20) daily, weekly, monthly or yearly");
    return t;
}

SIndicatorLabelDesc desc(const SGraphSettings& (*settings)(), const char* title, const char* refKind,
                         const char* refDescription)
{
    using namespace LabelMenu;
    // Name, priority and marker are the same for both averages, so a label keeps its identity when
    // the user switches. The legend has two pieces: the title, where 15 periods give "(SMA,15)" or
    // "(EMA,15)", and value 0 in the colour of "PenSignal".
    return SIndicatorLabelDesc{
        "Signal", 20085, "$LabelSignal", settings,
        {{title}, {"{V}", 0, 2, "PenSignal"}},
        1,
        {Cmd(ID_SignalLine, "Signal Line"), Separator(), Cmd(ID_SignalineSMA, "SMA Signaline"),
         Cmd(ID_SignalineEMA, "EMA Signaline"), Separator(), Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"),
         Separator(), Cmd(ID_LabelProperties, "Properties...")},
        true, refKind, "External Signaline web references", refDescription, "Signaline Overlay Label",
    };
}

}   // namespace GraphLabelSignal_detail

const SIndicatorLabelDesc& GraphLabelSignal::DescSMA()
{
    using namespace GraphLabelSignal_detail;
    static const SIndicatorLabelDesc d = desc(smaTable, "Signaline{EA}(SMA,{Periods})", "SMAnnn",
                                              "Simple Moving Average (SMA) Overlay, external web reference URL's");
    return d;
}

const SIndicatorLabelDesc& GraphLabelSignal::DescEMA()
{
    using namespace GraphLabelSignal_detail;
    static const SIndicatorLabelDesc d = desc(emaTable, "Signaline{EA}(EMA,{Periods})", "EMAnnn",
                                              "Exponential Moving Average (EMA) Overlay, external web reference URL's");
    return d;
}

// Starts with the EMA descriptor to agree with the default "SignalType" of 2. A setting that says
// otherwise takes effect when the label is next drawn or its page is built.
GraphLabelSignal::GraphLabelSignal(GraphDSeries* owner) : GraphLabelIndicator(owner, DescEMA()) {}

int GraphLabelSignal::SignalType()
{
    // A missing setting reads as 0, which typeDesc() treats as no known kind.
    DovraData* type = Setting("SignalType");
    return type ? type->c_int() : 0;
}

const SIndicatorLabelDesc* GraphLabelSignal::typeDesc()
{
    switch (SignalType()) {
    case 1:
        return &DescSMA();
    case 2:
        return &DescEMA();
    // With a type other than 1 or 2 the label draws nothing and offers no property page, as both
    // callers stop on null.
    default:
        return nullptr;
    }
}

void GraphLabelSignal::OnLabelContextRange(unsigned commandId)
{
    if (commandId != ID_SignalineEMA && commandId != ID_SignalineSMA)
        return;
    // The type is written before the owner is asked to recalculate, so the new average is in place
    // whenever that calculation runs. The descriptor is left alone here, since DoDraw() fetches it
    // afresh.
    if (DovraData* type = Setting("SignalType"))
        *type = commandId == ID_SignalineEMA ? 2 : 1;
    if (m_ownerSeries)
        m_ownerSeries->SetRecalcMask(0xD2, 0);
    InvalidateRootWnd();
    InvalidateParentWnd();
}

void GraphLabelSignal::OnUpdateLabelContextRange(VantroCmdUI& ui)
{
    // Starts from disabled and unmarked, so a command other than the two averages stays off. With
    // type 2 the EMA command is marked and the SMA one is not; with an unknown type neither is
    // marked, yet both stay enabled so that the user can choose one.
    ui.Enable(false);
    ui.SetRadio(false);
    if (ui.m_nID == ID_SignalineEMA || ui.m_nID == ID_SignalineSMA) {
        ui.SetRadio(SignalType() == (ui.m_nID == ID_SignalineEMA ? 2 : 1));
        ui.Enable(true);
    }
}

CMFCPropertyGridProperty* GraphLabelSignal::LatchWithQelpropsWnd(CQelpropertiesWnd* pane,
                                                                 CMFCPropertyGridProperty* parent)
{
    const SIndicatorLabelDesc* desc = typeDesc();
    if (!desc)
        return nullptr;
    // Has to come before the base call, which builds the page from the current descriptor;
    // otherwise the page could still describe the average chosen earlier.
    SetDesc(*desc);
    return GraphLabelIndicator::LatchWithQelpropsWnd(pane, parent);
}

void GraphLabelSignal::DoDraw(QPainter& g)
{
    const SIndicatorLabelDesc* desc = typeDesc();
    if (!desc)
        return;
    // Repeated on each draw, because the type may have changed since the last one through the menu
    // or a stored value. Setting it after the base call would leave the legend one repaint behind.
    SetDesc(*desc);
    GraphLabelIndicator::DoDraw(g);
}
