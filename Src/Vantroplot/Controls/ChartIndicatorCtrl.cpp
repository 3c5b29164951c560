/*
 * Serves many indicator windows with one class: a ChartIndicatorKind record, not a subclass,
 * decides the pane's axes, menu rules, property rows and commands. The constructor registers the
 * kind's commands, CreateGridProps() settles the settings node, and Create() makes the window and
 * then a pane that uses this node, so stored settings must be in place by then. GraphFormFactory()
 * builds the same pane without a window for another owner. Clicks store what lies under the mouse
 * as the selection, and later commands and property edits act on that selection or on the series
 * and label named by the keyword.
 */
#include "Controls/ChartIndicatorCtrl.h"

#include "DSeries/DSeriesShared.h"

#include "ObjectModel/GraphAnnotationBase.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphAxisLinear.h"
#include "ObjectModel/GraphAxisPeriod.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDCurves.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphFormShades.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/VantroplotCodes.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiCommands.h"
#include "Qelpevent.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <cstdlib>

namespace ChartIndicatorCtrl_detail {

const QString kPeriodTag = QStringLiteral("Period");
const QString kOBVTag = QStringLiteral("OBV");
const QString kVolumeTag = QStringLiteral("Volume");


// Label commands forwarded to the picked label, per kind.
struct LabelRange
{
    unsigned command;
    unsigned first, last;
};
// A row is bound when the kind has the row's command bit, so a kind with several bits gets several
// ranges. The handlers forward the raw id to the selected label and are disabled while none is
// selected.
constexpr LabelRange kKindLabelRanges[] = {
    {IndCmd_SignalLine, ID_SignalineEMA, ID_SignalLabelLast},
    {IndCmd_MSARange, ID_MSAExponential, ID_MSALabelLast},
    {IndCmd_ShortsRange, ID_ShortsBar, ID_ShortsLabelLast},
    {IndCmd_OBVOverlay, ID_VolumeBar, ID_VolumeShorts},
};

// The STO command ids and the calculation type each selects (menu order is not type order).
struct TypeCommand
{
    unsigned id;
    int type;
};
constexpr TypeCommand kSTOTypes[] = {{ID_STOFast, 1}, {ID_STOSlow, 3}, {ID_STOFull, 2}};
constexpr TypeCommand kSlopeTypes[] = {{ID_SlopeLinear, 1}, {ID_SlopePolynomial, 2}};
// PBars: draw style and calculation type together.
constexpr TypeCommand kPBarsStyles[] = {{ID_PBarsPrice, 2}, {ID_PBarsPercent, 1}};

void BuildPaneAxes(const ChartIndicatorKind& kind, GraphObject* owner, DovraField node, GraphForm* pane,
                   bool windowless);
void BuildPaneSets(const ChartIndicatorKind& kind, GraphObject* owner, DovraField node, GraphForm* pane,
                   bool windowless);

// The right and bottom edges are outside: with left 0 and right 800, x = 799 is a hit and x = 800
// is not. An empty rectangle contains no point.
bool Contains(const RECT& r, const QPoint& p)
{
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

}   // namespace ChartIndicatorCtrl_detail

namespace IndCtrl = ChartIndicatorCtrl_detail;


// Built once, on the first call, on top of ChartCtrl's map. The single entry sends property edits
// to On_IndicatorProperties(), which hands lists that are not this window's own back to the base
// handler.
const Qelp_SNKMAP* ChartIndicatorCtrl::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(ChartCtrl::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_Properties, &ChartIndicatorCtrl::On_IndicatorProperties),
    });
    return &map;
}

// The page id is created per window, so two windows of the same kind never mistake each other's
// property list for their own. The commands are registered last because that step reads m_kind.
ChartIndicatorCtrl::ChartIndicatorCtrl(const ChartIndicatorKind& kind, const QString& name)
    : ChartCtrl(QString::fromLatin1(kind.keyword), name), m_kind(kind), m_pageId(QUuid::createUuid())
{
    r_MainSeriesTag() = Keyword();
    RegisterKindCommands();
}

ChartIndicatorCtrl::~ChartIndicatorCtrl()
{
    // The menu of the last right click stays alive until the next one replaces it, so the final
    // one is left to be deleted here.
    delete m_menu;
}

// Looked up by keyword on each call and not cached, because the series can be attached long after
// the window is built. Callers must expect null, both without a pane and before the series
// arrives.
GraphDSeries* ChartIndicatorCtrl::KindSeries() const
{
    return GetGraphForm() ? GetGraphForm()->SelectDSeries(Keyword()) : nullptr;
}

GraphLabel* ChartIndicatorCtrl::KindLabel() const
{
    return GetGraphForm() ? GetGraphForm()->SelectLabel(Keyword()) : nullptr;
}

// --- Settings -----------------------------------------------------------------------------------

DovraField ChartIndicatorCtrl::CreateGridProps(GraphObject* parent, DovraField& node)
{
    // The item is declared once and reused by later calls, whatever node they pass. Writing the
    // keyword after the declaration overrides a different value that was already stored.
    if (!m_chartItem && node) {
        m_chartItem = node.DeclareItem(GetUniqueTag(), DovraData(Keyword()), 1);
        m_chartItem.r_data() = Keyword();
    }
    if (m_chartItem && (m_kind.commands & IndCmd_OBVOverlay)) {
        m_obvItem = m_chartItem.DeclareItem(IndCtrl::kOBVTag, DovraData(0));
        // A stored value of another type is reset to 0, so GetOBVSwitch() can read it as an int.
        if (m_obvItem.r_data().c_type() != DovraType_Int)
            m_obvItem.r_data() = 0;
    }
    // The base gets this window's item and not `node`, which puts the chart's settings beneath it.
    ChartCtrl::CreateGridProps(parent, m_chartItem);
    if (m_kind.refs != IndicatorRefs::None) {
        DovraField urls = CreateGridProps_OHLCvRefURLs(parent ? parent : this, Keyword());
        // Our defaults go only into empty addresses: what the user stored stays.
        auto fill = [&](const char* key, const char* address) {
            DovraField item = urls.DeclareItem(QString::fromLatin1(key), DovraData(QString()));
            if (address && item.r_data().c_wstr().isEmpty())
                item.r_data() = QString::fromLatin1(address);
        };
        // NodeOnly stops at the bare node. The other kinds get the Wiki entry, and WikiUTube the
        // second one too; an entry is declared even when the kind has no default address for it.
        if (urls && m_kind.refs != IndicatorRefs::NodeOnly) {
            fill("Wiki", m_kind.wiki);
            if (m_kind.refs == IndicatorRefs::WikiUTube)
                fill("UTube1", m_kind.utube);
        }
    }
    return m_chartItem;
}

CMFCPropertyGridProperty* ChartIndicatorCtrl::LatchWithQelpropsWnd(CQelpropertiesWnd* pane,
                                                                   CMFCPropertyGridProperty* parent)
{
    // Rows appear in the pane in the order they are added: heading, references, series stacks,
    // then the chart's own rows. The result is null without a pane, and callers may also get a
    // null heading.
    if (!pane)
        return nullptr;
    pane->SetComboTag(QString::fromLatin1(m_kind.caption));
    CMFCPropertyGridProperty* heading = pane->AddGroup_HEADING(parent, QString::fromLatin1(m_kind.heading),
                                                               QString::fromLatin1(m_kind.description));
    if (m_kind.seriesClass)
        LatchWithQelpropsWnd_OHLCvRefURLs(pane, heading, Keyword());
    // `pos` is the list cursor: GetNextDSeries() moves it on, and 0 ends the loop, also at once
    // when there are no series.
    if (m_kind.seriesStackRows && GetGraphForm())
        for (int pos = GetGraphForm()->EnumDSeries(); pos;)
            GetGraphForm()->GetNextDSeries(pos)->LatchWithQelpropsWnd_OHLCvStack(pane, parent);
    ChartCtrl::LatchWithQelpropsWnd(pane, parent);
    // Set last, when the rows have been added.
    if (heading)
        heading->Expand(m_kind.headingExpanded);
    return heading;
}

// --- Creation -----------------------------------------------------------------------------------

bool ChartIndicatorCtrl::Create(unsigned style, const RECT& rect, QWidget* parent, unsigned id)
{
    // The return value speaks for the window alone. If that fails, the error is reported and a
    // pane is still built, on the same fixed rectangle that a windowless chart uses.
    const QString module = ClassName() + QStringLiteral("::Create");
    const bool window = CreateChartWindow(ClassName() + QStringLiteral("_CLASSNAME"), ClassName(), style, rect, parent, id);
    if (!window)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module(module)
            .Message("The chart window could not be created")
            .Cancel();
    // The window's pane starts at (0, 0) because it is laid out in client coordinates. A rectangle
    // given bottom-up still yields a positive height: top 300 and bottom 50 give -250, which
    // becomes 250.
    Qelpevent_Guard(module, [&] {
        // A chart without a window (a scan's) lays its pane out on a fixed rectangle.
        BuildPane(IsWindowless() || !window ? MakeRECT(800, 250, 0, 0)
                                            : MakeRECT(0, 0, rect.Width(), std::abs(rect.Height())));
    });
    return window;
}

// The pane's members, the same for a window's pane and a windowless one, in two
// steps (a windowless pane makes its series between them); `pane` is already held by
// its caller, so a failure half-way leaves nothing unowned. First the registration,
// settings and axes; then the series names, shades, tool and curve sets.
void IndCtrl::BuildPaneAxes(const ChartIndicatorKind& kind, GraphObject* owner, DovraField node, GraphForm* pane,
                             bool windowless)
{
    const QString key = QString::fromLatin1(kind.keyword);
    // Registered before anything is attached; GraphFormFactory() undoes this with
    // UnregisterTarget() if a later step fails.
    owner->RegisterTarget(pane, QELP_REGID);
    pane->CreateGridProps(owner, node);
    if (kind.paneStyle200)
        pane->SetStyle(0x200, 0);

    auto* period = new GraphAxisPeriod(kPeriodTag, 7);
    // The second argument lists the bits to clear. Bit 0x2000 is cleared for a windowless pane and
    // for kinds that ask for it.
    period->SetStyle(0x20, kind.periodClear2000 || windowless ? 0x2000 : 0);
    // A clear mask of 0xFFFFFFFF drops every other annotation bit and leaves exactly 3; a mask of
    // 0 adds 3 to what is there.
    period->SetAnnotations(3, kind.periodAnnotationsExact ? 0xFFFFFFFFu : 0);
    pane->AttachAxis(period, GraphSide_Bottom);
    // "Exactly" holds against whatever the attachment declared as well.
    if (kind.periodAnnotationsExact)
        period->SetAnnotations(3, 0xFFFFFFFFu);
    auto* top = new GraphAxis(QStringLiteral("Top"));
    pane->AttachAxis(top, GraphSide_Top);
    // After the attachment, so a stored style never brings the top axis' labels back.
    top->SetStyle(0, 0x3020);
    // The value axis is tagged with the keyword, and other code finds it by that tag, as the PBars
    // commands do with SelectAxis(Keyword()).
    auto* value = new GraphAxisLinear(key);
    value->SetTitle(key);
    value->SetAnnotations(0x201, 0xFFFFFFFFu);
    // 0x1C0000 covers three bits, 0x100000 among them, so clearing the group and setting that one
    // leaves a single bit of it on. A windowless pane keeps the axis' default.
    if (kind.manualScale && !windowless)
        value->SetStyle(0x100000, 0x1C0000);
    pane->AttachAxis(value, GraphSide_Left);
    // A plain axis holds the right side until the overlay command, on kinds that have it, puts its
    // own axis there.
    pane->AttachAxis(new GraphAxis(QStringLiteral("Right")), GraphSide_Right);
}

void IndCtrl::BuildPaneSets(const ChartIndicatorKind& kind, GraphObject* owner, DovraField node, GraphForm* pane,
                            bool windowless)
{
    const QString key = QString::fromLatin1(kind.keyword);
    // A windowless pane takes the keyword for both names whatever the kind says; a window's pane
    // takes them only if the kind asks.
    if (kind.mainSeriesName || windowless)
        pane->r_MainSeriesTag() = key;
    if (kind.curveSeriesName || windowless)
        pane->r_CurveSeriesTag() = key;

    ChartCtrl::AttachPaneSets(pane, owner, node, kPeriodTag, key, kind.curves);
}

void ChartIndicatorCtrl::BuildPane(const RECT& paneRect)
{
    auto* pane = new GraphForm(Keyword(), &paneRect);
    // The window takes hold of the pane before the first step that can fail.
    SetGraphForm(pane);
    IndCtrl::BuildPaneAxes(m_kind, this, m_chartItem, pane, false);
    IndCtrl::BuildPaneSets(m_kind, this, m_chartItem, pane, false);
    // The overlay is not built here: a stored switch makes this post a command that runs later.
    if (m_kind.commands & IndCmd_OBVOverlay)
        Create_SyncOverlays();
    // The two tags are those of the period and value axes, which BuildPaneAxes() has attached by
    // now.
    Create_Markups(this, m_chartItem, IndCtrl::kPeriodTag, Keyword());
}

GraphForm* ChartIndicatorCtrl::GraphFormFactory(const ChartIndicatorKind& kind, GraphObject* owner,
                                                DovraField& ownerProps)
{
    // Null means the kind has no factory, there is no owner, or building failed. Otherwise the
    // caller receives the pane together with its reference.
    if (!kind.paneFactory || !owner)
        return nullptr;
    const QString key = QString::fromLatin1(kind.keyword);
    const RECT rect = MakeRECT(1600, 500, 0, 0);
    GraphForm* pane = nullptr;
    const bool built = Qelpevent_Guard(QString::fromLatin1(kind.className) + QStringLiteral("::GraphFormFactory"), [&] {
        pane = new GraphForm(key, &rect);
        IndCtrl::BuildPaneAxes(kind, owner, ownerProps, pane, true);
        ChartIndicator_PaneSeries(key, owner, ownerProps, pane);
        IndCtrl::BuildPaneSets(kind, owner, ownerProps, pane, true);
    });
    // Undoes a half-built pane. It leaves the owner's targets before the release, so the owner is
    // not left pointing at a dead object. If the constructor itself threw, `pane` is still null
    // and there is nothing to undo.
    if (!built && pane) {
        owner->UnregisterTarget(pane);
        pane->DetachAll();
        pane->Release();
        pane = nullptr;
    }
    return pane;
}

// --- Property lists --------------------------------------------------------------------------------

void ChartIndicatorCtrl::OnIndicatorChartProperties()
{
    // Nothing happens when this page is already showing, so clicking the chart again does not
    // rebuild the list.
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    if (!wnd || wnd->IsPropList(m_pageId) || !GetGraphForm())
        return;
    // The list carries m_pageId and the properties sink, and On_IndicatorProperties() later uses
    // that id to tell that an edit belongs to this page.
    CQelpropertiesWnd::CreatePropList(wnd, this, m_pageId, SNK_Properties);
    LatchWithQelpropsWnd(wnd, nullptr);
    if (m_kind.seriesRowsOnProps)
        if (GraphDSeries* s = KindSeries())
            s->LatchWithQelpropsWnd(wnd, nullptr);
    // Comes after the series rows so that they are expanded too.
    if (m_kind.expandOnProps)
        wnd->ExpandAll();
}

void ChartIndicatorCtrl::OnIndicatorLabelProperties()
{
    if (!CQelpropertiesWnd::GetDefaultWnd())
        return;
    // The markups window has no label of its own: its label popup serves the picked one.
    GraphLabel* label = m_kind.seriesClass ? KindLabel() : GetSelectedLabel();
    // Selecting it matters beyond the display: edits from the label's list are matched against
    // GetSelectedLabel() in On_IndicatorProperties(). A null label clears the selection.
    SelectLabel(label);
    if (label)
        label->DoLabelProperties(this, SNK_Properties, false);
}

void ChartIndicatorCtrl::OnIndicatorLabelInspect()
{
    if (!KindLabel())
        return;
    // Set before the post, so the main series is this window's own when the posted inspection
    // runs.
    r_MainSeriesTag() = Keyword();
    PostLabelInspect();
}

int ChartIndicatorCtrl::On_IndicatorProperties(DovraField* edited, WPARAM wParam, LPARAM lParam)
{
    // The result stays 0 until some object accepts the edit. Lists other than this window's page
    // go to the selected label if the list is its own, and otherwise to ChartCtrl.
    int result = 0;
    if (RedeliverOffThread(SNK_Properties, edited, wParam, lParam, result))
        return result;
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    if (!wnd || !edited)
        return 0;
    if (!wnd->IsPropList(m_pageId)) {
        GraphLabel* label = GetSelectedLabel();
        if (!label || !wnd->IsPropList(label->GetGUID()))
            return ChartCtrl::On_VantroProperties(edited, wParam, lParam);
        Qelpevent_Guard(ClassName() + QStringLiteral("::On_VantroProperties"), [&] {
            // The label's page is rebuilt even when the label refuses the value; the result
            // reports the refusal.
            result = label->UpdateGridProps(*edited, 1) ? 1 : 0;
            CQelpropertiesWnd::EmptyDefaultWnd();
            label->DoLabelProperties(this, SNK_Properties, false);
            InvalidateChart();
        });
        return result;
    }
    Qelpevent_Guard(ClassName() + QStringLiteral("::On_VantroProperties"), [&] {
        const QString name = edited->GetName();
        // For these kinds this name is answered as handled without changing anything, in any
        // letter case.
        if (m_kind.edit == IndicatorEdit::SeriesKeyed && name.compare(QLatin1String("?Whatever?"), Qt::CaseInsensitive) == 0) {
            result = 1;
            return;
        }
        GraphForm* pane = GetGraphForm();
        // For these kinds this name, in exact case, passes over the chart, the pane and the label
        // and goes directly to the series.
        const bool skipFront = m_kind.edit == IndicatorEdit::LabelThenAll && name == QLatin1String("Whatever");
        if (!skipFront) {
            result = UpdateGridProps(*edited, 1) ? 1 : 0;
            if (!result && pane)
                result = pane->UpdateGridProps(*edited, 1) ? 1 : 0;
        }
        // The chart and then the pane have had their turn, and each step below runs only while the
        // edit is untaken. Label kinds try the selected label, and two of the three go on through
        // the pane's series until one accepts. The remaining kinds try just the keyword's series.
        switch (m_kind.edit) {
        case IndicatorEdit::Label:
        case IndicatorEdit::LabelSeries:
        case IndicatorEdit::LabelThenAll:
            if (!result && !skipFront)
                if (GraphLabel* label = GetSelectedLabel())
                    result = label->UpdateGridProps(*edited, 1) ? 1 : 0;
            if (m_kind.edit != IndicatorEdit::Label && pane)
                for (int pos = pane->EnumDSeries(); pos && !result;)
                    result = pane->GetNextDSeries(pos)->UpdateGridProps(*edited, 1) ? 1 : 0;
            break;
        case IndicatorEdit::MainSeries:
        case IndicatorEdit::SeriesKeyed:
            if (!result)
                if (GraphDSeries* s = KindSeries())
                    result = s->UpdateGridProps(*edited, 1) ? 1 : 0;
            break;
        }
        InvalidateChart();
    });
    return result;
}

// --- Context menu and left click --------------------------------------------------------------------------

ChartIndicatorCtrl::Menu ChartIndicatorCtrl::ChooseContextMenu(const QPoint& client, QMenu** menu)
{
    // Cleared first so that the early exit below leaves the caller with null and not an old menu.
    if (menu)
        *menu = nullptr;
    GraphForm* pane = GetGraphForm();
    if (!pane || client == QPoint(-1, -1))
        return Menu::None;
    SetLastRClick(client);
    // Every kind of selection is overwritten, with null where nothing was hit, so a menu command
    // cannot act on an object left over from an earlier click.
    SelectLabel(pane->SelectLabel(client));
    // The cast gives null when the pick is not a GraphDItem, which counts as nothing hit.
    SelectDTool(dynamic_cast<GraphDItem*>(pane->SelectDTools(0, client, 1)));
    SelectDCurve(dynamic_cast<GraphDItem*>(pane->SelectDCurves(0, client, 2)));
    SelectMarkup(pane->SelectMarkup(client, 2));
    SelectAxis(pane->SelectAxis(client, 2));
    SelectDSeries(pane->SelectDSeries(client, 2));
    SettleContextPick();

    // The window's menu is made anew for every right click (its Markups submenu lists
    // what is loaded now).
    delete m_menu;
    // Replacing the menu ends the life of popups taken from the former one, so a pointer handed
    // out by an earlier call must not be kept.
    m_menu = ChartIndicator_LoadMenu(m_kind, this);
    QMenu* chosen = nullptr;
    QPoint at = client;
    // The first matching rule wins, so the order is the precedence: labels, then other picked
    // objects, then the main label's rectangle, then the graph area. Popup 0 of the loaded menu is
    // for labels and popup 1 for the chart.
    Menu which = [&] {
        const unsigned rules = m_kind.menuRules;
        GraphLabel* label = GetSelectedLabel();
        if ((rules & IndMenu_LabelIsKeyword) && label && label->GetName() == Keyword()) {
            chosen = VantroMenu_SubMenu(m_menu, 0);
            return Menu::LabelPopup;
        }
        // Has to stand before the label's own menu is tried, or a markup label would still bring
        // one up.
        if ((rules & IndMenu_MarkupLabelNone) && label && label->IsMarkup())
            return Menu::None;
        if (label)
            if ((chosen = label->DoContextMenu(this, at)))
                return Menu::LabelOwn;
        // Reached when the label offers no menu of its own.
        if ((rules & IndMenu_AnyLabelPopup) && label) {
            chosen = VantroMenu_SubMenu(m_menu, 0);
            return Menu::LabelPopup;
        }
        switch (PickedObjectPopup(client, at, chosen)) {
        case PickedPopup::Markup: return Menu::Markup;
        case PickedPopup::Axis: return Menu::Axis;
        case PickedPopup::Tool: return Menu::Tool;
        case PickedPopup::Curve: return Menu::Curve;
        case PickedPopup::Series: return Menu::Series;
        case PickedPopup::None: break;
        }
        // Catches a click inside the main label's rectangle that none of the picks above turned
        // into a menu.
        if (rules & IndMenu_MainLabelRect)
            if (GraphLabel* main = KindLabel(); main && IndCtrl::Contains(main->GetObjectRect(), client)) {
                chosen = VantroMenu_SubMenu(m_menu, 0);
                return Menu::LabelPopup;
            }
        // A click outside the graph area that hit no object gets no menu.
        if (IndCtrl::Contains(pane->GetClientRectGraph(), client)) {
            chosen = VantroMenu_SubMenu(m_menu, 1);
            ChartCtrl_MarkupMenu(this, chosen);
            return Menu::ChartPopup;
        }
        return Menu::None;
    }();
    if (menu)
        *menu = chosen;
    return which;
}

QMenu* ChartIndicatorCtrl::OnContextMenu(const QPoint& screenPoint)
{
    QMenu* menu = nullptr;
    // (-1, -1) is not a place on screen; Windows sends it when the menu is asked for from the
    // keyboard. Nothing is picked then, the earlier selection stays, and the window still takes
    // the focus.
    if (screenPoint != QPoint(-1, -1))
        ChooseContextMenu(mapFromGlobal(screenPoint), &menu);
    setFocus();
    if (menu)
        TrackMenu(menu, screenPoint);
    return menu;
}

void ChartIndicatorCtrl::HitTestLButtonUp(const QPoint&)
{
    // OnLButtonUp picks and opens the properties itself (it needs the key flags).
}

void ChartIndicatorCtrl::OnLButtonUp(unsigned flags, const QPoint& point)
{
    GraphForm* pane = GetGraphForm();
    // The picks serve to choose a property page, so without a property window the selection is
    // left alone. The base handler below runs in either case.
    if (CQelpropertiesWnd::GetDefaultWnd() && pane && point != QPoint(-1, -1)) {
        Qelpevent_Guard(ClassName() + QStringLiteral("::OnLButtonUp"), [&] {
            SelectLabel(pane->SelectLabel(point));
            // Some kinds pick tools without regard to the keys held during the click.
            SelectDTool(dynamic_cast<GraphDItem*>(pane->SelectDTools(m_kind.toolPickNoFlags ? 0 : int(flags), point, 1)));
            SelectDCurve(dynamic_cast<GraphDItem*>(pane->SelectDCurves(0, point, 4)));
            SelectMarkup(pane->SelectMarkup(point, 4));
            SelectAxis(pane->SelectAxis(point, 4));
            SelectDSeries(pane->SelectDSeries(point, 2));
            // The callback lets the chart's own page be opened for this window's kind.
            ShowSelectionPage(point, [this] { OnIndicatorChartProperties(); });
        });
    }
    ChartCtrl::OnLButtonUp(flags, point);
}

// --- The volume window's on-balance-volume overlay ------------------------------------------------------------

int ChartIndicatorCtrl::GetOBVSwitch() const
{
    // Kinds without the overlay have no such item and read as 0.
    return m_obvItem ? m_obvItem.r_data().c_int() : 0;
}

void ChartIndicatorCtrl::Create_SyncOverlays()
{
    // The command toggles, so a stored 1 must go back to 0 before it is posted: the handler then
    // sees 0 and turns the overlay on. Left at 1, it would turn it off.
    if (!GetOBVSwitch())
        return;
    // Rebuilt when the posted command runs, after the view has attached the volume series.
    m_obvItem.r_data() = 0;
    Vantro_PostCommand(this, ID_OBVOverlay);
}

void ChartIndicatorCtrl::OnOBVOverlay()
{
    GraphForm* pane = GetGraphForm();
    GraphDSeries* volume = pane ? pane->SelectDSeries(IndCtrl::kVolumeTag) : nullptr;
    if (!volume || !m_obvItem)
        return;
    // Flips the stored switch, 0 to 1 and anything else to 0. The new value is stored near the
    // end, so the early return below leaves the switch unchanged.
    const int on = GetOBVSwitch() ? 0 : 1;
    GraphDSeries* obv = pane->SelectDSeries(IndCtrl::kOBVTag);
    GraphAxis* axis = pane->SelectAxis(IndCtrl::kOBVTag);
    // An overlay that exists can be switched without this test; making a new one needs the series
    // to have landed.
    if (!obv && on && !ChartIndicator_SeriesLanded(IndCtrl::kOBVTag))
        return;
    // Turning the overlay off when it has no axis does not create one. Once made, the axis is kept
    // and merely switched on and off.
    if (axis || on) {
        if (!axis) {
            axis = new GraphAxisLinear(IndCtrl::kOBVTag);
            axis->SetTitle(QStringLiteral("OBV-Overlay"));
            axis->SetStyle(0x3020, 0);
            axis->SetAnnotations(0x3000000, 0);
            axis->NSDigitsMin() = 0;
            // The overlay's axis takes the right-hand place for the life of the window.
            if (GraphAxis* right = pane->SelectAxis(GraphSide_Right))
                if (GraphAxis* removed = pane->RemoveAxis(right->GetTag()))
                    removed->Release();
            pane->AttachAxis(axis, GraphSide_Right);
            pane->SetRecalcMask(64, 0);
            axis->ObjectEoD(0);
        }
        axis->ObjectEoD(on);
    }
    // An existing series is switched rather than removed, so turning the overlay on again needs no
    // new one.
    if (obv)
        obv->ObjectEoD(on);
    else if (on) {
        obv = ChartIndicator_MakeSeries(IndCtrl::kOBVTag, IndCtrl::kOBVTag, -1, 1);
        obv->SetasOverlay(1);
        obv->CreateGridProps(this, m_chartItem);
        // Joined to the volume series before the pane attaches it, and tied to the period axis and
        // the overlay's own axis by their tags.
        volume->AppendIntoOHLCv(obv);
        pane->AttachDSeries(obv, IndCtrl::kPeriodTag, IndCtrl::kOBVTag);
        // Gives up the reference from the creation, leaving the series to its holders. It is then
        // fetched again by tag, so `obv` is null if the pane did not take it.
        obv->Release();
        obv = pane->SelectDSeries(IndCtrl::kOBVTag);
    }
    m_obvItem.r_data() = on;
    RecalcLayout(24);
    // A series made just now gets its state here for the first time; an existing one gets it again
    // after the layout pass.
    if (obv)
        obv->ObjectEoD(on);
    InvalidateChart();
}

// --- Commands ---------------------------------------------------------------------------------------

void ChartIndicatorCtrl::RegisterKindCommands()
{
    // Runs once, from the constructor, when there is no pane yet. The handlers therefore look up
    // the series, label and pane when they run and must cope with null.
    VantroCommandMap& map = CommandMap();
    const auto paneWindow = [](VantroCmdUI& ui) { ui.Enable(CQelpropertiesWnd::GetDefaultWnd() != nullptr); };
    map.On(m_kind.chartProps, [this] { OnIndicatorChartProperties(); });
    map.OnUpdate(m_kind.chartProps, paneWindow);
    map.On(m_kind.labelProps, [this] { OnIndicatorLabelProperties(); });
    map.OnUpdate(m_kind.labelProps, paneWindow);
    if (m_kind.commands & IndCmd_Inspect) {
        map.On(m_kind.inspectId, [this] { OnIndicatorLabelInspect(); });
        map.OnUpdate(m_kind.inspectId, [this](VantroCmdUI& ui) { ui.Enable(KindLabel() != nullptr); });
    }
    const unsigned c = m_kind.commands;

    if (c & IndCmd_BuySell) {
        for (unsigned id : {unsigned(ID_BuySignals), unsigned(ID_SellSignals)}) {
            // `id` is captured by value because the handler outlives the loop.
            map.On(id, [this, id] {
                if (GraphDSeries* s = KindSeries()) {
                    DSeries_OnSignalsCommand(*s, id);
                    InvalidateChart();
                }
            });
            map.OnUpdate(id, [this](VantroCmdUI& ui) {
                if (GraphDSeries* s = KindSeries()) {
                    DSeries_OnUpdateSignalsCommand(*s, ui);
                } else {
                    ui.Enable(false);
                    ui.SetCheck(0);
                }
            });
        }
    }

    if (c & IndCmd_SignalLine) {
        // The series of the picked label (the keyword's series when no label is picked).
        const auto labelSeries = [this]() -> GraphDSeries* {
            // A selected label that has no owner series also falls back to the keyword's series.
            GraphLabel* label = GetSelectedLabel();
            return label && label->GetOwnerSeries() ? label->GetOwnerSeries() : KindSeries();
        };
        // The helper is copied into both handlers, since the local one is gone when this function
        // returns.
        map.On(ID_SignalLine, [this, labelSeries] {
            if (GraphDSeries* s = labelSeries()) {
                s->OnDSeriesContextRange(ID_SignalLine);
                InvalidateChart();
            }
        });
        map.OnUpdate(ID_SignalLine, [labelSeries](VantroCmdUI& ui) {
            if (GraphDSeries* s = labelSeries())
                s->OnUpdateDSeriesContextRange(ui);
            else
                ui.Enable(false);
        });
    }
    for (const IndCtrl::LabelRange& r : IndCtrl::kKindLabelRanges) {
        if (!(c & r.command))
            continue;
        map.OnRange(r.first, r.last, [this](UINT id) {
            if (GraphLabel* label = GetSelectedLabel()) {
                label->OnLabelContextRange(id);
                InvalidateChart();
            }
        });
        map.OnUpdateRange(r.first, r.last, [this](VantroCmdUI& ui) {
            if (GraphLabel* label = GetSelectedLabel())
                label->OnUpdateLabelContextRange(ui);
            else
                ui.Enable(false);
        });
    }

    if (c & IndCmd_AroonStyles) {
        // Up-Down draws style 1 (lines), the oscillator style 6.
        struct AroonCommand
        {
            unsigned id;
            int checkedBits;
        };
        for (AroonCommand a : {AroonCommand{ID_AroonUpDown, 2 | 4}, AroonCommand{ID_AroonOscillator, 1}}) {
            map.On(a.id, [this, a] {
                GraphDSeries* s = KindSeries();
                if (!s)
                    return;
                // Either command flips the style between 1 and 6. From style 1, ID_AroonUpDown
                // tests 1 & 6, so `checked` is false while `upDown` is true, and 6 is set; from 6
                // both are true and 1 is set. ID_AroonOscillator reaches the same results by
                // testing bit 1.
                const bool checked = s->GetDrawStyle() & a.checkedBits;
                const bool upDown = a.id == ID_AroonUpDown;
                s->SetDrawStyle(checked == upDown ? 1 : 6);
                RecalcLayout(24);
                InvalidateChart();
            });
            map.OnUpdate(a.id, [this, a](VantroCmdUI& ui) {
                GraphDSeries* s = KindSeries();
                ui.Enable(s != nullptr);
                ui.SetCheck(s && (s->GetDrawStyle() & a.checkedBits) ? 1 : 0);
            });
        }
    }

    if (c & IndCmd_STOTypes)
        for (IndCtrl::TypeCommand t : IndCtrl::kSTOTypes) {
            map.On(t.id, [this, t] {
                GraphDSeries* s = KindSeries();
                if (!s)
                    return;
                s->SetCalcType(t.type);
                RecalcLayout(24);
                // The old rows are dropped and the label's page is opened again after the type has
                // changed. The reopening is skipped when there is no property window.
                CQelpropertiesWnd::EmptyDefaultWnd();
                if (CQelpropertiesWnd::GetDefaultWnd()) {
                    GraphLabel* label = KindLabel();
                    SelectLabel(label);
                    if (label)
                        label->DoLabelProperties(this, SNK_Properties, false);
                }
                InvalidateChart();
            });
            map.OnUpdate(t.id, [this, t](VantroCmdUI& ui) {
                GraphDSeries* s = KindSeries();
                ui.Enable(s != nullptr);
                ui.SetCheck(s && s->GetCalcType() == t.type ? 1 : 0);
            });
        }

    if (c & IndCmd_SlopeTypes)
        for (IndCtrl::TypeCommand t : IndCtrl::kSlopeTypes) {
            map.On(t.id, [this, t] {
                GraphDSeries* s = KindSeries();
                if (!s)
                    return;
                s->SetCalcType(t.type);
                SetRecalcMask(208, 0);
                // window() is the top-level widget around this chart, so the repaint reaches
                // beyond the chart itself.
                if (QWidget* top = window())
                    top->update();
                InvalidateChart();
            });
            map.OnUpdate(t.id, [this, t](VantroCmdUI& ui) {
                GraphDSeries* s = KindSeries();
                ui.Enable(s != nullptr);
                ui.SetRadio(s && s->GetCalcType() == t.type);
            });
        }

    // The two bits share one command, which is bound once even if a kind has both.
    if (c & (IndCmd_SlopeTypes | IndCmd_PPOSmoothing)) {
        map.On(ID_Smoothing, [this] {
            GraphDSeries* s = KindSeries();
            if (!s)
                return;
            // Any nonzero value becomes 0, and 0 becomes 1. The parameter must be stored before
            // the recalculation so that the new data uses it.
            s->SetParam_i(QStringLiteral("Smoothing"), s->GetParam_i(QStringLiteral("Smoothing")) ? 0 : 1);
            s->RecalcDSet(2, 1);
            InvalidateChart();
        });
        map.OnUpdate(ID_Smoothing, [this](VantroCmdUI& ui) {
            GraphDSeries* s = KindSeries();
            ui.Enable(s != nullptr);
            ui.SetCheck(s && s->GetParam_i(QStringLiteral("Smoothing")) == 1 ? 1 : 0);
        });
    }

    if (c & IndCmd_PBarsStyles)
        for (IndCtrl::TypeCommand t : IndCtrl::kPBarsStyles) {
            map.On(t.id, [this, t] {
                GraphDSeries* s = KindSeries();
                if (!s)
                    return;
                // One number serves as both draw style and calculation type: 2 for ID_PBarsPrice,
                // 1 for ID_PBarsPercent. The two must be set together, because the radio mark
                // below reads the draw style alone.
                s->SetDrawStyle(t.type);
                s->SetCalcType(t.type);
                // The pane needs no test here: KindSeries() found its series through it.
                if (GraphAxis* axis = GetGraphForm()->SelectAxis(Keyword()))
                    axis->RecalcLayout(24);
                GraphLabel* label = KindLabel();
                SelectLabel(label);
                if (label)
                    label->DoLabelProperties(this, SNK_Properties, false);
                InvalidateChart();
            });
            map.OnUpdate(t.id, [this, t](VantroCmdUI& ui) {
                GraphDSeries* s = KindSeries();
                ui.Enable(s != nullptr);
                ui.SetRadio(s && s->GetDrawStyle() == t.type);
            });
        }

    if (c & IndCmd_OBVOverlay) {
        map.On(ID_OBVOverlay, [this] { OnOBVOverlay(); });
        map.OnUpdate(ID_OBVOverlay, [this](VantroCmdUI& ui) {
            GraphForm* pane = GetGraphForm();
            GraphDSeries* obv = pane ? pane->SelectDSeries(IndCtrl::kOBVTag) : nullptr;
            // Follows the conditions under which OnOBVOverlay() acts: a volume series in the pane,
            // and either an existing overlay series or one that has landed.
            const bool possible = pane && pane->SelectDSeries(IndCtrl::kVolumeTag)
                && (obv || ChartIndicator_SeriesLanded(IndCtrl::kOBVTag));
            // An overlay series under one of these locks keeps the command disabled even though it
            // could otherwise run.
            ui.Enable(possible && !(obv && obv->IsLocked(EALock_Opened | EALock_Created | EALock_Enabled)));
            // The mark shows the stored switch, not the state of the series.
            ui.SetCheck(GetOBVSwitch() ? 1 : 0);
        });
    }
}
