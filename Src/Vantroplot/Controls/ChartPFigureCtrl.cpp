/*
 * Runs a point-and-figure chart window: it builds the pane with its two non-linear axes and
 * handles the commands, clicks and property edits that act on the "Price" series. The box-size
 * commands do not touch the series; they post the choice to the chart's sink, and the calculation
 * changes when SetChartStyle is called. The price-by-volume overlay is switched here, with its
 * state in m_pbvSwitch. That switch is bound to the chart node by CreateGridProps, which therefore
 * has to run before Create. As the series is looked up for each use, calls made before it is
 * attached leave it out.
 */
#include "Controls/ChartPFigureCtrl.h"

#include "DSeries/GraphDSeriesPFigure.h"
#include "Labels/GraphLabelPFigure.h"
#include "ObjectModel/GraphAnnotationBase.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphAxisPFigure.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphFormShades.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/VantroplotCodes.h"
#include "ObjectModel/VantroplotMenus.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiCommands.h"
#include "Qelpevent.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace ChartPFigureCtrl_detail {

// The time tag does double duty: it names the pane, the bottom axis and the label that the inspect
// command and the context menu look for. Changing it affects all of these lookups.
const QString kPriceTagPF = QStringLiteral("Price");
const QString kTimeTagPF = QStringLiteral("PFigure");
const QString kCreateModulePF = QStringLiteral("ChartPFigureCtrl::Create");

// The box-size commands and the child each posts to the view.
struct MethodCommandPF
{
    unsigned id;
    const char* choice;
    int calcType;
};
// `choice` is the child name sent to the sink and `calcType` the value compared with the series
// for the radio mark, so both must describe the same method in each row.
constexpr MethodCommandPF kMethodsPF[] = {
    {ID_PFigureTraditional, "Traditional", PFigure_Traditional},
    {ID_PFigurePercent, "Percent", PFigure_Percent},
    {ID_PFigureManual, "Manual", PFigure_Manual},
};

constexpr unsigned kStyleLayoutMaskPF = GRM_Client | GRM_Scale;   // 24
constexpr int kHitContextPF = 2;
constexpr int kHitReleasePF = 4;
// Positions of popups in this chart's own menu resource; they differ from those of the price
// chart, where the overlay label's popup is 8 and not 6.
constexpr int kPopupLabelPF = 0;
constexpr int kPopupChartPF = 1;
constexpr int kPopupOverlayLabelPF = 6;

}   // namespace ChartPFigureCtrl_detail

// Built once and layered on the base's map, so this class handles SNK_Properties and leaves the
// other notifications to the base.
const Qelp_SNKMAP* ChartPFigureCtrl::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(ChartCtrl::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_Properties, &ChartPFigureCtrl::On_VantroProperties),
    });
    return &map;
}

ChartPFigureCtrl::ChartPFigureCtrl(const QString& name)
    : ChartCtrl(QStringLiteral("PFigure"), name),
      m_pbvSwitch(0),
      m_pageId(QUuid::createUuid())
{
    using namespace ChartPFigureCtrl_detail;
    r_MainSeriesTag() = kPriceTagPF;
    for (const MethodCommandPF& m : kMethodsPF) {
        // The text is copied into the closure, so the handler does not depend on the loop
        // variable.
        CommandMap().On(m.id, [this, choice = QString::fromLatin1(m.choice)] { OnPFigureMethod(choice); });
        CommandMap().OnUpdate(m.id, [this, type = m.calcType](VantroCmdUI& ui) {
            GraphDSeriesPFigure* series = PriceSeries();
            ui.Enable(series != nullptr);
            // The mark follows the series and not the last command, so it moves only once the
            // calculation type has really changed. Choosing "Percent" leaves the old mark in place
            // until then.
            ui.SetRadio(series && series->GetCalcType() == type);
        });
    }
    CommandMap().On(ID_PFigurePricebyVolume, [this] { OnPricebyVolume(); });
    CommandMap().OnUpdate(ID_PFigurePricebyVolume, [this](VantroCmdUI& ui) {
        ui.Enable(PriceSeries() != nullptr);
        // The check mark shows the stored switch, while the line above enables the entry only if
        // there is a series to act on.
        ui.SetCheck(m_pbvSwitch.c_int() ? 1 : 0);
    });
    CommandMap().On(ID_PFigureDropOverlay, [this] { OnDropOverlay(); });
    CommandMap().OnUpdate(ID_PFigureDropOverlay, [](VantroCmdUI& ui) { ui.Enable(true); });
    CommandMap().On(ID_PFigureChartProperties, [this] { OnPFigureChartProperties(); });
    CommandMap().OnUpdate(ID_PFigureChartProperties,
                          [](VantroCmdUI& ui) { ui.Enable(CQelpropertiesWnd::GetDefaultWnd() != nullptr); });
    CommandMap().On(ID_PFigureLabelInspect, [this] { OnPFigureLabelInspect(); });
    CommandMap().OnUpdate(ID_PFigureLabelInspect, [this](VantroCmdUI& ui) {
        // The inspect entry depends on the label being present, and OnPFigureLabelInspect repeats
        // the test, since the label may be gone by the time the command runs.
        ui.Enable(GetGraphForm() && GetGraphForm()->SelectLabel(kTimeTagPF));
    });
    CommandMap().On(ID_PFigureLabelProperties, [this] { OnPFigureLabelProperties(); });
    CommandMap().OnUpdate(ID_PFigureLabelProperties, [](VantroCmdUI& ui) { ui.Enable(true); });
}

ChartPFigureCtrl::~ChartPFigureCtrl() = default;

// Null in three cases: no pane, no series under the tag, or a series of another type. Callers must
// test the result.
GraphDSeriesPFigure* ChartPFigureCtrl::PriceSeries() const
{
    return GetGraphForm() ? dynamic_cast<GraphDSeriesPFigure*>(
                                GetGraphForm()->SelectDSeries(ChartPFigureCtrl_detail::kPriceTagPF))
                          : nullptr;
}

// --- Settings -------------------------------------------------------------------------------------

DovraField ChartPFigureCtrl::CreateGridProps(GraphObject* parent, DovraField& node)
{
    // Declared on the first call and kept on later ones; with a void `node` the chart item stays
    // void and the switch below is not bound.
    if (!m_chartItem && node)
        m_chartItem = node.DeclareItem(GetUniqueTag(), DovraData(QStringLiteral("PFigure")), 1);
    ChartCtrl::CreateGridProps(parent, m_chartItem);
    if (m_chartItem) {
        DovraField stored = m_chartItem.SelectItem(QStringLiteral("PricebyVolume"));
        if (stored && stored.r_data().c_type() != m_pbvSwitch.c_type()) {
            DovraData value = stored.r_data();
            value = DovraData(0);
        }
        // Ties the member to the stored item, so a setting kept from an earlier session is what
        // Create_SyncOverlays reads. Without this step the switch keeps the 0 of the constructor.
        m_chartItem.BindItem(QStringLiteral("PricebyVolume"), m_pbvSwitch, 0);
    }
    return m_chartItem;
}

// Returns the heading, or null without a pane. The series' own rows are not added here;
// OnPFigureChartProperties appends them afterwards.
CMFCPropertyGridProperty* ChartPFigureCtrl::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    if (!pane)
        return nullptr;
    pane->SetComboTag(QStringLiteral("PFigure Chart"));
    CMFCPropertyGridProperty* heading = pane->AddGroup_HEADING(parent, QStringLiteral("External (PFigure) Web References"),
                                                               QStringLiteral("PFigure Chart property management"));
    ChartCtrl::LatchWithQelpropsWnd(pane, parent);
    return heading;
}

// --- Creation ---------------------------------------------------------------------------------------

bool ChartPFigureCtrl::Create(unsigned style, const RECT& rect, QWidget* parent, unsigned id)
{
    using namespace ChartPFigureCtrl_detail;
    // The outcome is stored, not acted on at once: after a failure the error is reported and the
    // pane is still built, with the fixed rectangle below.
    const bool window = CreateChartWindow(QStringLiteral("ChartPFigureCtrl_CLASSNAME"), QStringLiteral("ChartPFigureCtrl"),
                                          style, rect, parent, id);
    if (!window)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module(kCreateModulePF)
            .Message("The point-and-figure chart window could not be created")
            .Cancel();
    Qelpevent_Guard(kCreateModulePF, [&] {
        // The absolute value covers a rectangle whose height is negative: -250 gives a pane 250
        // high.
        const RECT paneRect = IsWindowless() || !window ? MakeRECT(800, 250, 0, 0)
                                                        : MakeRECT(0, 0, rect.Width(), std::abs(rect.Height()));
        auto* pane = new GraphForm(kTimeTagPF, &paneRect);
        // Ownership passes to the chart before the pane is filled, so the steps below can already
        // reach it through GetGraphForm().
        SetGraphForm(pane);
        RegisterTarget(pane, QELP_REGID);
        DovraField node = m_chartItem;
        pane->CreateGridProps(this, node);
        pane->SetStyle(0x200, 0);

        // Both main axes are of the same class and differ by their type argument: one counts along
        // time, the other along price. They are attached before the sets, which refer to them by
        // tag.
        auto* time = new GraphAxisPFigure(PFigureType_Time, kTimeTagPF);
        time->SetTitle(QStringLiteral("Non-linear Time (Years)"));
        time->SetStyle(0x1020, 0);
        time->SetAnnotations(1, ~1u);
        time->SetLabellings(0x20, ~0x20u);
        pane->AttachAxis(time, GraphSide_Bottom);
        auto* top = new GraphAxis(QStringLiteral("Top"));
        top->SetStyle(0, 0x3020);
        pane->AttachAxis(top, GraphSide_Top);
        auto* price = new GraphAxisPFigure(PFigureType_Price, kPriceTagPF);
        price->SetTitle(kPriceTagPF);
        price->SetStyle(0x1020, 0);
        price->SetAnnotations(1, ~1u);
        price->SetLabellings(0x20, ~0x20u);
        pane->AttachAxis(price, GraphSide_Left);
        pane->AttachAxis(new GraphAxis(QStringLiteral("Right")), GraphSide_Right);

        pane->r_MainSeriesTag() = kPriceTagPF;

        AttachPaneSets(pane, this, node, kTimeTagPF, kPriceTagPF, false);
        // Only posts a command if the overlay was stored as on. The price series is not part of
        // this build, so the overlay cannot be made here directly.
        Create_SyncOverlays();
        Create_Markups(this, node, kTimeTagPF, kPriceTagPF);
    });
    // A window that failed is a failed Create, whatever the pane build did.
    return window;
}

// The command is a toggle, so the switch is first put back to 0: a stored 1 becomes 0 here and 1
// again when OnPricebyVolume runs. Without the reset the command would turn the overlay off. The
// series must be attached before the command is handled, or the handler returns early and the
// switch stays 0.
void ChartPFigureCtrl::Create_SyncOverlays()
{
    if (!m_pbvSwitch.c_int())
        return;
    m_pbvSwitch = 0;
    Vantro_PostCommand(this, ID_PFigurePricebyVolume);
}

// --- What the view sets -------------------------------------------------------------------------------

int ChartPFigureCtrl::SetZoomPeriod(double x0, double x1, double, double)
{
    // The last two bounds are accepted and ignored; only the horizontal range reaches the base.
    return ChartCtrl::SetZoomPeriod(x0, x1);
}

// Starts from the base's zoom dates and lets the series replace them with the dates of its
// columns. If no answer comes for that range, the widest possible range is asked for instead.
// Without a series the base's dates stand.
void ChartPFigureCtrl::ZoomDates(double& lower, double& upper) const
{
    ChartCtrl::ZoomDates(lower, upper);
    GraphDSeriesPFigure* series = PriceSeries();
    if (series && !series->ColumnDates(lower, upper, lower, upper))
        series->ColumnDates(-DBL_MAX, DBL_MAX, lower, upper);
}

// Returns 0 whether or not a series took the size, so the result says nothing about success. No
// layout is requested here, unlike in SetChartStyle.
unsigned ChartPFigureCtrl::SetGridSize(unsigned size, const LOGFONTW& font)
{
    if (GraphDSeriesPFigure* series = PriceSeries())
        series->SetGridSize(size, font);
    return 0;
}

unsigned ChartPFigureCtrl::SetGridSize(unsigned size, const DovraData& font)
{
    if (GraphDSeriesPFigure* series = PriceSeries())
        series->SetGridSizeData(size, font);
    return 0;
}

// The layout is recalculated even without a series. The client area and scales are included
// because a new box size changes the price and column grid.
unsigned ChartPFigureCtrl::SetChartStyle(int method)
{
    if (GraphDSeriesPFigure* series = PriceSeries())
        series->SetCalcType(method);
    RecalcLayout(ChartPFigureCtrl_detail::kStyleLayoutMaskPF);
    return 0;
}

// --- Commands -------------------------------------------------------------------------------------------

void ChartPFigureCtrl::OnPFigureMethod(const QString& choice)
{
    postToView(choice);
}

// The message is carried by a name, not a value: the "Percent" command sends a field "PFigureCtrl"
// with one child called "Percent". Without a sink nothing is sent and nothing is reported.
void ChartPFigureCtrl::postToView(const QString& child)
{
    if (!m_chartSink)
        return;
    DovraField field(QStringLiteral("PFigureCtrl"));
    field.DeclareItem(child);
    PostQelpeerSnc(m_chartSink, SNK_CtrlPFigure, field, 0, 0);
}

// --- Replay -----------------------------------------------------------------------------------------------

void ChartPFigureCtrl::OnReplayMode(bool on)
{
    // The base goes first, so its replay state is already updated when the notice is posted.
    // OnReplayAction keeps the same order.
    ChartCtrl::OnReplayMode(on);
    postToView(QString::fromLatin1(kReplayNotice));
}

void ChartPFigureCtrl::OnReplayAction(int action)
{
    ChartCtrl::OnReplayAction(action);
    postToView(QString::fromLatin1(kReplayNotice));
}

void ChartPFigureCtrl::OnPricebyVolume()
{
    // Leaves before the switch is touched: without a series the stored state must not change, or
    // it would no longer match what is drawn.
    GraphDSeriesPFigure* series = PriceSeries();
    if (!series)
        return;
    // A toggle: 1 becomes 0 and 0 becomes 1. Create_SyncOverlays and OnDropOverlay both depend on
    // this and set or test the switch before they post the command.
    const int on = m_pbvSwitch.c_int() ? 0 : 1;
    m_pbvSwitch = on;
    series->SetPricebyVolume(on);
    // Switched on, the rows and their label are made now: the paint only redraws them.
    series->RecalcDSet(on ? unsigned(GRM_DSet) : 0u, 1);
    // The layout comes after the recalculation, so that it works with the new rows and label, and
    // the repaint comes last.
    RecalcLayout(ChartPFigureCtrl_detail::kStyleLayoutMaskPF);
    InvalidateChart();
}

void ChartPFigureCtrl::OnDropOverlay()
{
    GraphLabel* label = GetSelectedLabel();
    // The switch is tested because the command toggles: posted while the overlay is off, it would
    // turn it on. Other labels are ignored, and the name is compared without regard to case.
    if (label && label->GetName().compare(QLatin1String("PBV"), Qt::CaseInsensitive) == 0 && m_pbvSwitch.c_int())
        Vantro_PostCommand(this, ID_PFigurePricebyVolume);
}

void ChartPFigureCtrl::OnPFigureChartProperties()
{
    // An open page with this id is left alone, so it is not rebuilt under the user. The id is also
    // what HandlePageEdit is given to match later edits.
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    if (!wnd || wnd->IsPropList(m_pageId) || !GetGraphForm())
        return;
    CQelpropertiesWnd::CreatePropList(wnd, this, m_pageId, SNK_Properties);
    LatchWithQelpropsWnd(wnd, nullptr);
    // The series' rows and its label's rows follow the chart's own on the same page, which is why
    // On_VantroProperties also offers edits to the series.
    if (GraphDSeriesPFigure* series = PriceSeries()) {
        series->LatchWithQelpropsWnd(wnd, nullptr);
        series->LatchWithQelpropsWnd_Label(wnd, nullptr);
    }
    wnd->ExpandAll();
}

void ChartPFigureCtrl::OnPFigureLabelInspect()
{
    if (!GetGraphForm() || !GetGraphForm()->SelectLabel(ChartPFigureCtrl_detail::kTimeTagPF))
        return;
    // The main series tag is set to "Price" again before the request is posted, so inspection
    // starts from the price series even if the tag has been changed since construction.
    r_MainSeriesTag() = ChartPFigureCtrl_detail::kPriceTagPF;
    PostLabelInspect();
}

void ChartPFigureCtrl::OnPFigureLabelProperties()
{
    // The menu entry is enabled unconditionally, so the handler does the checking: without a
    // property pane or a selected label it does nothing.
    Qelpevent_Guard(QStringLiteral("ChartPFigureCtrl::OnPFigureLabelProperties"), [&] {
        GraphLabel* label = GetSelectedLabel();
        if (CQelpropertiesWnd::GetDefaultWnd() && label)
            label->DoLabelProperties(this, SNK_Properties, false);
    });
}

// --- Clicks ------------------------------------------------------------------------------------------------

void ChartPFigureCtrl::HitTestAll(const QPoint& client, int mode)
{
    // The pane must exist. Each selection is replaced, by null if nothing was hit. The `mode`
    // argument reaches the curves, markups and axes; tools are tested with 1 and series with the
    // context value 2, so a button release (4) picks series just as a right click does.
    GraphForm* pane = GetGraphForm();
    SelectLabel(pane->SelectLabel(client));
    SelectDTool(dynamic_cast<GraphDItem*>(pane->SelectDTools(0, client, 1)));
    SelectDCurve(dynamic_cast<GraphDItem*>(pane->SelectDCurves(0, client, mode)));
    SelectMarkup(pane->SelectMarkup(client, mode));
    SelectAxis(pane->SelectAxis(client, mode));
    SelectDSeries(pane->SelectDSeries(client, ChartPFigureCtrl_detail::kHitContextPF));
}

QMenu* ChartPFigureCtrl::OnContextMenu(const QPoint& screenPoint)
{
    using namespace ChartPFigureCtrl_detail;
    return RunContextMenu(QStringLiteral("ChartPFigureCtrl::OnContextMenu"),
                          IDR_PFIGURE_CHART_MENU, screenPoint, [&](const QPoint& client) {
        QMenu* shown = nullptr;
        HitTestAll(client, kHitContextPF);
        // Runs after the hit tests and before the label is read below, because the choice of popup
        // depends on the settled selections.
        SettleContextPick();
        QPoint at = client;
        GraphForm* pane = GetGraphForm();
        if (GraphLabel* label = GetSelectedLabel()) {
            // The chart's own label gets the first popup. Another label may supply its own menu,
            // and the general overlay popup is used only if it returns none.
            if (label->GetName() == kTimeTagPF)
                shown = VantroMenu_SubMenu(m_chartMenu.get(), kPopupLabelPF);
            else if (QMenu* own = label->DoContextMenu(this, at))
                shown = own;
            else
                shown = VantroMenu_SubMenu(m_chartMenu.get(), kPopupOverlayLabelPF);
        } else if (const PickedPopup picked = PickedObjectPopup(client, at, shown);
                   picked != PickedPopup::None && (shown || picked != PickedPopup::Series)) {
            // The picked object's popup; a series without one leaves the plot's.
        } else if (pane->GetClientRectGraph().PtInRect(client)) {
            // Reached when neither a label nor an object with a claim on the click was found.
            // Outside the plot area `shown` stays null and no menu appears.
            shown = VantroMenu_SubMenu(m_chartMenu.get(), kPopupChartPF);
            PrepareMarkupMenu(shown);
        }
        return shown;
    });
}

// The hit tests and the fallback page are passed as callbacks; both use the members of this
// window, so the selections are renewed with the release mode.
void ChartPFigureCtrl::HitTestLButtonUp(const QPoint& point)
{
    ShowClickedPage(point, QStringLiteral("ChartPFigureCtrl::OnLButtonUp"),
                    [&] { HitTestAll(point, ChartPFigureCtrl_detail::kHitReleasePF); },
                    [this] { OnPFigureChartProperties(); });
}

// Takes the edit through the chart, the pane and the series in turn. The first to accept it gives
// 1; the series' own answer is returned otherwise, or 0 if there is no series.
int ChartPFigureCtrl::On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam)
{
    const QString module = QStringLiteral("ChartPFigureCtrl::On_VantroProperties");
    return HandlePageEdit(edited, wParam, lParam, m_pageId, module, [&](DovraField& edit) {
        // Leaves before the guarded block and the repaint, so this name changes nothing and
        // reports 0.
        if (edit.GetName() == QStringLiteral("?Whatever?"))
            return 0;
        int result = 0;
        Qelpevent_Guard(module, [&] {
            // The short-circuit matters: the pane is asked only if the chart declined, so one edit
            // is not applied twice.
            if (UpdateGridProps(edit, 1) || (GetGraphForm() && GetGraphForm()->UpdateGridProps(edit, 1))) {
                result = 1;
                return;
            }
            GraphDSeriesPFigure* series = PriceSeries();
            result = series ? series->UpdateGridProps(edit, 1) : 0;
        });
        // Repaints even if nobody took the edit, as the result does not tell whether something
        // visible has changed.
        InvalidateChart();
        return result;
    });
}
