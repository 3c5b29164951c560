/*
 * Runs a price chart window: it builds the pane and its axes, hosts the overlays, and turns menu
 * commands, clicks and property edits into changes of the pane and its series. CreateGridProps has
 * to bind the chart node before Create, which passes that node on to the pane and its sets.
 * Commands look the "Price" series up by tag when they run, so the series may be attached after
 * the window exists. A click first renews the stored selections through HitTestAll, and the menu
 * or property page is then chosen from them. Edits made on that page come back through
 * On_VantroProperties.
 */
#include "Controls/ChartOHLCCtrl.h"

#include "Controls/ChartRefURLs.h"
#include "DovrauiWeb.h"
#include "ObjectModel/GraphAnnotationBase.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphAxisLinear.h"
#include "ObjectModel/GraphAxisLog10.h"
#include "ObjectModel/GraphAxisPeriod.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDCurves.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphFormShades.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/VantroplotCodes.h"
#include "ObjectModel/VantroplotMenus.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiCommands.h"
#include "DovrauiPump.h"
#include "Qelpevent.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>

namespace {

// The tags are lookup keys as well as axis titles: axes are created under them, and series and
// overlays name their axes by the same text. The view attaches its series with these strings too,
// so a change here must be made there as well.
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
// The constructor registers one handler pair per row and PriceStyleOf searches the same rows, so a
// command added here gets its handler, its radio mark and its style together.
constexpr PriceStyleCommand kPriceStyles[] = {
    {ID_PriceChartsOHLC, 2}, {ID_PriceChartsHL, 5},   {ID_PriceChartsCandle, 3},
    {ID_PriceChartsHeikinAshi, 7}, {ID_PriceChartsLine, 1}, {ID_PriceChartsPercent, 4},
};

// ID_PriceChartsCandle gives 3, for example. An id outside the table gives 0, a value no row uses,
// so it cannot be taken for one of the listed styles.
int PriceStyleOf(unsigned id)
{
    for (const PriceStyleCommand& s : kPriceStyles)
        if (s.id == id)
            return s.style;
    return 0;
}

// Re-layout after an overlay or draw-style change: client geometry and axis scales.
constexpr unsigned kOverlayLayoutMask = GRM_Client | GRM_Scale;

// The reference addresses of the chart node's "RefURLs": key, row title, description.
struct RefURLRow
{
    const char* key;
    const char* title;
    const char* description;
};
// RefURLIndex returns positions in this table and m_refURLs is indexed with them. That array has
// three elements, so a fourth row also needs a larger array.
constexpr RefURLRow kRefURLRows[] = {
    {"HomePage", "Home Page URL", "Reference page on the price chart and its annotations"},
    {"Blog1", "Blog #1 URL", "Discussion page of the stock; <stockcode> stands for the stock code"},
    {"Blog2", "Blog #2 URL", "A second discussion page; <stockcode> stands for the stock code"},
};

// Case is ignored, so "blog1" gives 1 just as "Blog1" does. A result of -1 tells UpdateGridProps
// that the key is one for the base class.
int RefURLIndex(const QString& key)
{
    for (size_t i = 0; i < std::size(kRefURLRows); ++i)
        if (key.compare(QString::fromLatin1(kRefURLRows[i].key), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Hit-test modes of the price chart: a right click and a left-button release.
constexpr int kHitContext = 2;
constexpr int kHitRelease = 4;

// Popups of the chart menu (resource 312).
constexpr int kPopupChart = 1;
// These are positions passed to VantroMenu_SubMenu, so they must follow the order of the popups in
// the menu resource.
constexpr int kPopupMarkupLabel = 7;
constexpr int kPopupOverlayLabel = 8;

// The overlay labels' own entries, which this window hands to the label of the context
// click: the volume label's styles and shorts switch, the DeMark options, the TDMA types,
// and the moving averages' show entry and units.
constexpr std::pair<unsigned, unsigned> kOverlayLabelRanges[] = {
    {ID_VolumeBar, ID_VolumeShorts},
    {ID_TDemarkSequential, ID_TDemarkRangeLast},
    {ID_TDMATypeI, ID_TDMARangeLast},
    {ID_SMALabelShow, ID_SMALabelShow + 19},
    {ID_EMALabelShow, ID_EMALabelShow + 19},
};

}   // namespace

// The map is built on the first call and shared by all instances. It is layered on the base's map,
// so only the SNK_Properties entry is given here.
const Qelp_SNKMAP* ChartOHLCCtrl::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(ChartCtrl::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_Properties, &ChartOHLCCtrl::On_VantroProperties),
    });
    return &map;
}

// Only registers commands: no pane or series exists yet, so the handlers test for them at the
// moment they run.
ChartOHLCCtrl::ChartOHLCCtrl(const QString& name)
    : ChartCtrl(QStringLiteral("OHLCv"), name),
      m_overlays(*this),
      m_pageId(QUuid::createUuid()),
      m_spareId(QUuid::createUuid())
{
    r_MainSeriesTag() = kPriceTag;
    for (const PriceStyleCommand& s : kPriceStyles) {
        // The id is copied into the closure because the loop variable is gone when the command
        // fires. The update handler needs no copy, since it reads the id from the ui object it is
        // given.
        CommandMap().On(s.id, [this, id = s.id] { OnPriceChartsStyle(id); });
        CommandMap().OnUpdate(s.id, [this](VantroCmdUI& ui) { OnUpdatePriceChartsStyle(ui); });
    }
    CommandMap().On(ID_PriceChartProperties, [this] { OnPriceChartsProperties(); });
    CommandMap().OnUpdate(ID_PriceChartProperties, [](VantroCmdUI& ui) { ui.Enable(true); });
    CommandMap().On(ID_LabelInspect, [this] { OnLabelInspect(); });
    CommandMap().OnUpdate(ID_LabelInspect, [this](VantroCmdUI& ui) {
        ui.Enable(GetGraphForm() && GetGraphForm()->SelectLabel(QStringLiteral("OHLC")));
    });
    // The selected label is passed as a callback, not as a pointer, so an overlay command sees the
    // selection of the latest click and not the empty one of construction time.
    m_overlays.BindCommands(CommandMap(), [this] { return GetSelectedLabel(); });
    for (const auto& [first, last] : kOverlayLabelRanges)
        RouteToContextLabel(first, last);
}

ChartOHLCCtrl::~ChartOHLCCtrl() = default;

// --- Settings ---------------------------------------------------------------------------------

DovraField ChartOHLCCtrl::CreateGridProps(GraphObject* parent, DovraField& node)
{
    // The node is declared once: a second call finds m_chartItem bound and keeps it. With a void
    // `node` it stays void, and the calls below receive it in that state.
    if (!m_chartItem && node)
        m_chartItem = node.DeclareItem(GetUniqueTag(), DovraData(QStringLiteral("OHLCv")), 1);
    m_overlays.CreateGridProps(m_chartItem);
    ChartCtrl::CreateGridProps(parent, m_chartItem);
    PriceChart_DeclareRefURLs(m_chartItem);
    RememberRefURLs();
    return m_chartItem;
}

// Copies the three stored addresses so that a refused edit can be undone. Without a chart node or
// a "RefURLs" item, each copy becomes an empty string.
void ChartOHLCCtrl::RememberRefURLs()
{
    const DovraField urls = m_chartItem ? m_chartItem.r_Attr().SelectItem(QStringLiteral("RefURLs")) : DovraField();
    for (size_t i = 0; i < std::size(kRefURLRows); ++i)
        m_refURLs[i] = urls ? urls.SelectItem(QString::fromLatin1(kRefURLRows[i].key)).r_data().c_wstr() : QString();
}

// Returns non-zero when the edit was dealt with, which includes a refused address;
// On_VantroProperties then stops and does not offer it to the pane or the series.
int ChartOHLCCtrl::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    const int index = RefURLIndex(edited.GetName());
    if (index < 0)
        return ChartCtrl::UpdateGridProps(edited, flags);
    DovraField urls = PriceChart_DeclareRefURLs(m_chartItem);
    if (!urls)
        return 0;
    DovraField item = urls.DeclareItem(QString::fromLatin1(kRefURLRows[index].key));
    // A value that is not text becomes an empty string here. Empty text is a valid way to clear an
    // address, so the type is tested again below to keep such a value from passing as a cleared
    // one.
    const QString address = edited.r_data().c_type() == DovraType_WStr ? edited.r_data().c_wstr() : QString();
    // Any stock code stands in for "<stockcode>" when the address is checked.
    const bool usable = edited.r_data().c_type() == DovraType_WStr &&
                        (address.trimmed().isEmpty() || !ChartRefURL_Expand(address, QStringLiteral("CODE")).isEmpty());
    if (!usable) {
        // The property page may already show the rejected text, so the last accepted address is
        // written back into the node before the error is reported.
        item.r_data() = m_refURLs[index];
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module(QStringLiteral("ChartOHLCCtrl::UpdateGridProps"))
            .Message(QStringLiteral("Not a web address: [%1]").arg(Vantro_WebAddressForMessage(address.left(200))))
            .Advice("Only http and https addresses are kept")
            .Cancel();
        return 1;
    }
    item.r_data() = address.trimmed();
    // An emptied home page or first blog gets its default back.
    PriceChart_DeclareRefURLs(m_chartItem);
    // Read back after the defaults are filled in: if "HomePage" was cleared, the copy now holds
    // its default, and a later refused edit restores that and not the empty text.
    RememberRefURLs();
    return 1;
}

CMFCPropertyGridProperty* ChartOHLCCtrl::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    if (!pane)
        return nullptr;
    pane->SetComboTag(QStringLiteral("OHLCvs Chart"));
    CMFCPropertyGridProperty* heading = pane->AddGroup_HEADING(
        parent, QStringLiteral("External (OHLCvs) Web References"),
        QStringLiteral("Open-High-Low-Close (OHLCvs) Volume-Shorts Chart community reference URL's"));
    // The chart type's two button addresses, then the price chart's own three.
    LatchWithQelpropsWnd_OHLCvRefURLs(pane, heading, GetChartType());
    // Declaring before selecting makes sure the three items exist when their rows are added. While
    // the chart node is void the rows are left out and the rest of the page is still built.
    const DovraField urls = PriceChart_DeclareRefURLs(m_chartItem);
    for (const RefURLRow& r : kRefURLRows)
        if (urls)
            pane->AddItem_URL(heading, urls.SelectItem(QString::fromLatin1(r.key)), QString::fromLatin1(r.title),
                              QString::fromLatin1(r.description));
    ChartCtrl::LatchWithQelpropsWnd(pane, parent);
    return heading;
}

// --- Creation -----------------------------------------------------------------------------------

bool ChartOHLCCtrl::Create(unsigned style, const RECT& rect, QWidget* parent, unsigned id)
{
    // A failed window does not end the method: the result is kept for the return value and the
    // pane is built all the same, with the fixed rectangle chosen below.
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
        // The height may arrive negative, so its absolute value is used: a rectangle of height
        // -300 gives a pane 300 high.
        const RECT paneRect = IsWindowless() || !window ? MakeRECT(800, 250, 0, 0)
                                                        : MakeRECT(0, 0, rect.Width(), std::abs(rect.Height()));
        auto* pane = new GraphForm(QStringLiteral("OHLCv"), &paneRect);
        // The pane is handed to the chart before it is filled, so it already has its owner if a
        // later step is interrupted, and GetGraphForm() answers during the rest of the build.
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
        // The volume axis starts switched off; OverlayVolumeShown switches it on and off together
        // with its overlay.
        volume->ObjectEoD(0);

        pane->r_MainSeriesTag() = kPriceTag;
        pane->r_CurveSeriesTag() = kPriceTag;

        // The sets and markups refer to the "Period" and "Price" axes by tag, so this comes after
        // the axes are attached.
        AttachPaneSets(pane, this, node, kPeriodTag, kPriceTag, true);
        Create_SyncOverlays();
        Create_Markups(this, node, kPeriodTag, kPriceTag);
    });
    return window;
}

// --- Zoom and units --------------------------------------------------------------------------------

void ChartOHLCCtrl::RecalcPriceBins()
{
    // Either series is missing while its overlay is off, and the pane is missing before Create.
    // Both cases are skipped, so the zoom and unit setters can be called at any stage.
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

// `matched` tells an unknown name from a registered overlay that yielded no series. Only an
// unknown name goes on to the base; for a registered one a null result is returned as it is.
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

// Applies the style, then empties the property pane and opens the page of the "OHLC" label again,
// so that the page does not go on showing values of the former style. Without that label the
// selection is cleared and the pane stays empty.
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

// The radio mark compares the series' current style with the table's. At style 3 only the candle
// entry is marked; without a series all entries are disabled and unmarked.
void ChartOHLCCtrl::OnUpdatePriceChartsStyle(VantroCmdUI& ui)
{
    GraphDSeries* price = PriceSeries();
    ui.Enable(price != nullptr);
    ui.SetRadio(price && price->GetDrawStyle() == PriceStyleOf(ui.m_nID));
}

// Does nothing if this page is already open, which keeps its state. m_pageId names the list, and
// HandlePageEdit receives the same id to recognise edits that come from it.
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
    PostLabelInspect();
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
    // Setting the zoom to its present bounds changes no dates but runs the whole zoom path again,
    // including RecalcPriceBins, after the axis has appeared or gone.
    SetZoomPeriod(GetZoomLower(), GetZoomUpper());
}

void ChartOHLCCtrl::OverlayRelayout()
{
    RecalcLayout(kOverlayLayoutMask);
    InvalidateChart();
}

// The command is posted and not run at once, so it is handled after the caller has returned to the
// message loop.
void ChartOHLCCtrl::PostOverlayCommand(unsigned id) { Vantro_PostCommand(this, id); }

void ChartOHLCCtrl::PumpOverlayMessages() { RunMsgPump2Completion(); }

// --- Clicks: selections, context menu, property pages ------------------------------------------------

void ChartOHLCCtrl::HitTestAll(const QPoint& client, int mode)
{
    // Needs an existing pane, as the pointer is used directly. Every selection is overwritten,
    // with null where nothing was hit, so nothing from an earlier click survives.
    GraphForm* pane = GetGraphForm();
    SelectLabel(pane->SelectLabel(client));
    SelectDTool(dynamic_cast<GraphDItem*>(pane->SelectDTools(0, client, mode)));
    SelectDCurve(dynamic_cast<GraphDItem*>(pane->SelectDCurves(0, client, mode)));
    SelectMarkup(pane->SelectMarkup(client, mode));
    SelectAxis(pane->SelectAxis(client, mode));
    SelectDSeries(pane->SelectDSeries(client, mode));
}

// Relies on the selections HitTestAll has just stored. A label wins over a picked object, and that
// wins over the plot area; a null result means no menu. `at` starts as the click point and is
// handed on to the label or object.
QMenu* ChartOHLCCtrl::ChoosePopup(const QPoint& client, QPoint& at)
{
    GraphForm* pane = GetGraphForm();
    if (GraphLabel* label = GetSelectedLabel()) {
        if (QMenu* own = label->DoContextMenu(this, at))
            return own;
        return VantroMenu_SubMenu(m_chartMenu.get(), label->IsMarkup() ? kPopupMarkupLabel : kPopupOverlayLabel);
    }
    // A series without a popup of its own leaves the plot's.
    QMenu* own = nullptr;
    // A picked axis without a popup returns null and shows no menu, while a picked series without
    // one falls through to the plot's popup below.
    if (const PickedPopup picked = PickedObjectPopup(client, at, own);
        picked != PickedPopup::None && (own || picked != PickedPopup::Series))
        return own;
    if (pane->GetClientRectGraph().PtInRect(client)) {
        QMenu* popup = VantroMenu_SubMenu(m_chartMenu.get(), kPopupChart);
        PrepareMarkupMenu(popup);
        m_overlays.PreparePopup(popup);
        return popup;
    }
    return nullptr;
}

QMenu* ChartOHLCCtrl::OnContextMenu(const QPoint& screenPoint)
{
    return RunContextMenu(QStringLiteral("ChartOHLCCtrl::OnContextMenu"), IDR_OHLCV_CHART_MENU, screenPoint,
                          [this](const QPoint& client) {
                              HitTestAll(client, kHitContext);
                              // Has to stand between the hit tests and ChoosePopup, because the
                              // popup is chosen from the selections as they are after this call.
                              SettleContextPick();
                              QPoint at = client;
                              return ChoosePopup(client, at);
                          });
}

void ChartOHLCCtrl::HitTestLButtonUp(const QPoint& point)
{
    ShowClickedPage(point, QStringLiteral("ChartOHLCCtrl::OnLButtonUp"), [&] { HitTestAll(point, kHitRelease); },
                    [this] { OnPriceChartsProperties(); });
}

// Offers an edit to the chart, then the pane, then the "Price" series, and stops at the first that
// takes it. Only when it reaches the series can the result become 0, if the series is missing or
// declines.
int ChartOHLCCtrl::On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam)
{
    const QString module = QStringLiteral("ChartOHLCCtrl::On_VantroProperties");
    return HandlePageEdit(edited, wParam, lParam, m_pageId, module, [&](DovraField& edit) {
        int result = 1;
        Qelpevent_Guard(module, [&] {
            // This return leaves only the guarded block: the result stays 1 and the chart is still
            // repainted.
            if (edit.GetName() == QStringLiteral("?Whatever?"))
                return;
            if (UpdateGridProps(edit, 1))
                return;
            if (GetGraphForm() && GetGraphForm()->UpdateGridProps(edit, 1))
                return;
            GraphDSeries* price = PriceSeries();
            result = price ? price->UpdateGridProps(edit, 1) : 0;
        });
        InvalidateChart();
        return result;
    });
}
