#include "Controls/ChartOHLCCtrl.h"

#include "Controls/ChartRefURLs.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphAxisLinear.h"
#include "ObjectModel/GraphAxisLog10.h"
#include "ObjectModel/GraphAxisPeriod.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphFormShades.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/VantroplotCodes.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiCommands.h"
#include "DovrauiPump.h"
#include "Qelpevent.h"

#include <QCoreApplication>

namespace {

const QString kPriceTag = QStringLiteral("Price");
const QString kPeriodTag = QStringLiteral("Period");
const QString kVolumeTag = QStringLiteral("Volume");
const QString kCreateModule = QStringLiteral("ChartOHLCCtrl::Create");

// The draw-style commands of the price label's menu and the style each selects.
struct PriceStyleCommand
{
    unsigned id;
    int style;
};
constexpr PriceStyleCommand kPriceStyles[] = {
    {ID_PriceChartsOHLC, 2}, {ID_PriceChartsHL, 5},   {ID_PriceChartsCandle, 3},
    {ID_PriceChartsHeikinAshi, 7}, {ID_PriceChartsLine, 1}, {ID_PriceChartsPercent, 4},
};

int PriceStyleOf(unsigned id)
{
    for (const PriceStyleCommand& s : kPriceStyles)
        if (s.id == id)
            return s.style;
    return 0;
}

// Re-layout after an overlay or draw-style change: client geometry and axis scales.
constexpr unsigned kOverlayLayoutMask = GRM_Client | GRM_Scale;

}   // namespace

ChartOHLCCtrl::ChartOHLCCtrl(const QString& name)
    : ChartCtrl(QStringLiteral("OHLCv"), name),
      m_overlays(*this),
      m_pageId(QUuid::createUuid()),
      m_spareId(QUuid::createUuid())
{
    r_MainSeriesTag() = kPriceTag;
    for (const PriceStyleCommand& s : kPriceStyles) {
        CommandMap().On(s.id, [this, id = s.id] { OnPriceChartsStyle(id); });
        CommandMap().OnUpdate(s.id, [this](VantroCmdUI& ui) { OnUpdatePriceChartsStyle(ui); });
    }
    CommandMap().On(ID_PriceChartProperties, [this] { OnPriceChartsProperties(); });
    CommandMap().OnUpdate(ID_PriceChartProperties, [](VantroCmdUI& ui) { ui.Enable(true); });
    CommandMap().On(ID_LabelInspect, [this] { OnLabelInspect(); });
    CommandMap().OnUpdate(ID_LabelInspect, [this](VantroCmdUI& ui) {
        ui.Enable(GetGraphForm() && GetGraphForm()->SelectLabel(QStringLiteral("OHLC")));
    });
    // "Adds a new flag": nothing yet; enabled while the chart has a pane.
    CommandMap().On(ID_NewFlag, [] {});
    CommandMap().OnUpdate(ID_NewFlag, [this](VantroCmdUI& ui) { ui.Enable(GetGraphForm() != nullptr); });
    m_overlays.BindCommands(CommandMap(), [this] { return GetSelectedLabel(); });
}

ChartOHLCCtrl::~ChartOHLCCtrl() = default;

// --- Settings ---------------------------------------------------------------------------------

DovraField ChartOHLCCtrl::CreateGridProps(GraphObject* parent, DovraField& node)
{
    if (!m_chartItem && node)
        m_chartItem = node.DeclareItem(GetUniqueTag(), DovraData(QStringLiteral("OHLCv")), 1);
    m_overlays.CreateGridProps(m_chartItem);
    ChartCtrl::CreateGridProps(parent, m_chartItem);
    PriceChart_DeclareRefURLs(m_chartItem);
    return m_chartItem;
}

CMFCPropertyGridProperty* ChartOHLCCtrl::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    if (!pane)
        return nullptr;
    pane->SetComboTag(QStringLiteral("OHLCvs Chart"));
    CMFCPropertyGridProperty* heading = pane->AddGroup_HEADING(
        parent, QStringLiteral("External (OHLCvs) Web References"),
        QStringLiteral("Open-High-Low-Close (OHLCvs) Volume-Shorts Chart community reference URL's"));
    ChartCtrl::LatchWithQelpropsWnd(pane, parent);
    return heading;
}

// --- Creation -----------------------------------------------------------------------------------

bool ChartOHLCCtrl::Create(unsigned style, const RECT& rect, QWidget* parent, unsigned id)
{
    const bool window = CreateChartWindow(QStringLiteral("ChartOHLCvCtrl_CLASSNAME"), QStringLiteral("ChartOHLCCtrl"),
                                          style, rect, parent, id);
    if (!window)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module(kCreateModule)
            .Message("The price chart window could not be created")
            .Cancel();
    // The creation height is only a default: a stored reference height stays.
    if (m_chartItem)
        m_chartItem.r_Attr().SelectItem(QStringLiteral("ChartCtrl")).r_Attr().DeclareItem(QStringLiteral("RefHeight"),
                                                                                           DovraData(300));

    Qelpevent_Guard(kCreateModule, [&] {
        const RECT paneRect = IsWindowless() || !window ? MakeRECT(800, 250, 0, 0)
                                                        : MakeRECT(0, 0, rect.Width(), std::abs(rect.Height()));
        auto* pane = new GraphForm(QStringLiteral("OHLCv"), &paneRect);
        SetGraphForm(pane);
        RegisterTarget(pane, QELP_REGID);
        DovraField node = m_chartItem;
        pane->CreateGridProps(this, node);
        pane->SetStyle(0x200, 0);

        auto* period = new GraphAxisPeriod(kPeriodTag, 7);
        period->SetStyle(0x20, 0);
        period->SetAnnotations(3, 0);
        pane->AttachAxis(period, GraphSide_Bottom);
        auto* top = new GraphAxis(QStringLiteral("Top"));
        top->SetStyle(0, 0x3020);
        pane->AttachAxis(top, GraphSide_Top);
        auto* price = new GraphAxisLog10(kPriceTag);
        price->SetTitle(kPriceTag);
        price->SetStyle(0x20, 0);
        price->SetAnnotations(0x201, 0);
        price->NSDigitsMin() = 2;
        pane->AttachAxis(price, GraphSide_Left);
        auto* volume = new GraphAxisLinear(kVolumeTag);
        volume->SetTitle(kVolumeTag);
        volume->SetStyle(0x3020, 0);
        volume->SetAnnotations(0x3000000, 0);
        volume->NSDigitsMin() = 0;
        volume->SetPercentEffective(25);
        pane->AttachAxis(volume, GraphSide_Right);
        volume->ObjectEoD(0);

        pane->r_MainSeriesTag() = kPriceTag;
        pane->r_CurveSeriesTag() = kPriceTag;

        auto* shades = new GraphFormShades(QStringLiteral("Private"), false);
        pane->AttachShades(shades, kPeriodTag, kPriceTag);
        shades->Release();

        auto* tools = new GraphFormDTools(QStringLiteral("DTools"));
        tools->CreateGridProps(this, node);
        pane->AttachDTools(tools);
        tools->Release();
        auto* curves = new GraphFormDCurves(QStringLiteral("DCurves"));
        curves->CreateGridProps(this, node);
        pane->AttachDCurves(curves);
        curves->Release();

        Create_SyncOverlays();
        Create_Markups(this, node, kPeriodTag, kPriceTag);
    });
    return window;
}

// --- Zoom and units --------------------------------------------------------------------------------

void ChartOHLCCtrl::RecalcPriceBins()
{
    for (const QString& tag : {QStringLiteral("PBV"), QStringLiteral("PBS")})
        if (GraphDSeries* s = GetGraphForm() ? GetGraphForm()->SelectDSeries(tag) : nullptr)
            s->RecalcDSet(GRM_DSet, 1);
}

int ChartOHLCCtrl::SetZoomPeriod(double lower, double upper)
{
    RecalcPriceBins();
    return ChartCtrl::SetZoomPeriod(lower, upper);
}

int ChartOHLCCtrl::SetPUnits(int units)
{
    RecalcPriceBins();
    return ChartCtrl::SetPUnits(units);
}

GraphDSeries* ChartOHLCCtrl::CreateEASeries(const QString& name)
{
    bool matched = false;
    GraphDSeries* series = m_overlays.CreateEASeries(name, matched);
    return matched ? series : ChartCtrl::CreateEASeries(name);
}

// --- Commands ------------------------------------------------------------------------------------------

GraphDSeries* ChartOHLCCtrl::PriceSeries() const
{
    return GetGraphForm() ? GetGraphForm()->SelectDSeries(kPriceTag) : nullptr;
}

void ChartOHLCCtrl::OnPriceChartsStyle(unsigned id)
{
    GraphDSeries* price = PriceSeries();
    if (!price)
        return;
    price->SetDrawStyle(PriceStyleOf(id));
    CQelpropertiesWnd::EmptyDefaultWnd();
    GraphLabel* label = GetGraphForm()->SelectLabel(QStringLiteral("OHLC"));
    SelectLabel(label);
    if (label)
        label->DoLabelProperties(this, SNK_Properties, false);
    InvalidateChart();
}

void ChartOHLCCtrl::OnUpdatePriceChartsStyle(VantroCmdUI& ui)
{
    GraphDSeries* price = PriceSeries();
    ui.Enable(price != nullptr);
    ui.SetRadio(price && price->GetDrawStyle() == PriceStyleOf(ui.m_nID));
}

void ChartOHLCCtrl::OnPriceChartsProperties()
{
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    if (!wnd || wnd->IsPropList(m_pageId) || !GetGraphForm())
        return;
    CQelpropertiesWnd::CreatePropList(wnd, this, m_pageId, SNK_Properties);
    LatchWithQelpropsWnd(wnd, nullptr);
    wnd->ExpandAll();
}

void ChartOHLCCtrl::OnLabelInspect()
{
    if (!GetGraphForm() || !GetGraphForm()->SelectLabel(QStringLiteral("OHLC")))
        return;
    const unsigned sink = LookupTargetSink(QStringLiteral("ChartCtrl_Sink"));
    if (GetInspectSink())
        PostQelpeerSnc(GetInspectSink(), SNK_Inspect, 0, 0);
    else if (sink)
        PostQelpeerSnc(sink, SNK_Inspect, WPARAM(sink), 0);
}

// --- PriceOverlayHost ------------------------------------------------------------------------------------

void ChartOHLCCtrl::AttachOverlay(GraphDSeries* series, const QString& yAxis)
{
    // The volume histogram scales its own axis; the others share the price axis.
    if (yAxis == kVolumeTag)
        AttachDSeries(series, kPeriodTag, yAxis);
    else if (GetGraphForm())
        GetGraphForm()->AttachDSeries(series, kPeriodTag, yAxis);
}

void ChartOHLCCtrl::OverlayVolumeShown(int on)
{
    if (GraphAxis* axis = GetGraphForm() ? GetGraphForm()->SelectAxis(kVolumeTag) : nullptr)
        axis->ObjectEoD(on);
    SetZoomPeriod(GetZoomLower(), GetZoomUpper());
}

void ChartOHLCCtrl::OverlayRelayout()
{
    RecalcLayout(kOverlayLayoutMask);
    InvalidateChart();
}

void ChartOHLCCtrl::PostOverlayCommand(unsigned id) { Vantro_PostCommand(this, id); }

void ChartOHLCCtrl::PumpOverlayMessages() { RunMsgPump2Completion(); }
