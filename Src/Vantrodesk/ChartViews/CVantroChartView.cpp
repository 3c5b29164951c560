#include "CVantroChartView.h"
#include "ChartMarkupsLoad.h"
#include "ChartShadesLoad.h"
#include "ChartViewReport.h"
#include "ChartViewSteps.h"
#include "ChartScriptRuns.h"
#include "WSWorkspace.h"

#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/GraphLegend.h"
#include "ObjectModel/GraphMarkup.h"
#include "ObjectModel/GraphOHLCvsDSet.h"
#include "ObjectModel/VantroplotCodes.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiClipboard.h"
#include "DovrauiMessage.h"
#include "DovrauiModal.h"
#include "DovrauiPump.h"
#include "DovrauiWeb.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "Vantrohub.h"
#include "VantrodeskCodes.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace {

// The data-set links the link buttons open, with their fallback texts; the
// last four take the stock code in place of "<stockcode>".
// (The keys, in the same order, are kChartLinkKeys.)
struct LinkButton {
    int id;
    bool stockCode;
    const char* fallback;
};
const LinkButton kLinks[] = {
    {ChartBaseCmd::UrlHome, false, "Home Page"},
    {ChartBaseCmd::UrlWiki, false, "Wikipedia"},
    {ChartBaseCmd::UrlBlog1, true, "Webref #1"},
    {ChartBaseCmd::UrlBlog2, true, "Webref #2"},
    {ChartBaseCmd::UrlStat1, true, "Webref #3"},
    {ChartBaseCmd::UrlStat2, true, "Webref #4"},
};

int LinkIndex(int id)
{
    for (int i = 0; i < 6; ++i)
        if (kLinks[i].id == id)
            return i;
    return -1;
}

// The drawing-tool and curve buttons: the kind each places, whether only the
// shown charts get it, and (for those guarded one chart at a time) the module
// a failure is reported under.
struct ToolButton {
    int id;
    unsigned kind;
    bool curve;
    bool shownOnly;
    const char* module;   // null: not guarded
};
const ToolButton kToolButtons[] = {
    {ChartBaseCmd::ToolLine, 1, false, false, nullptr},
    {ChartBaseCmd::ToolWedge, 2, false, false, nullptr},
    {ChartBaseCmd::ToolFlag, 4096, false, false, nullptr},
    {ChartBaseCmd::ToolChannel, 0x4000, false, false, nullptr},
    {ChartBaseCmd::ToolRetracement, 4, false, false, nullptr},
    {ChartBaseCmd::ToolHorizontal, 8, false, true, nullptr},
    {ChartBaseCmd::ToolFans, 16, false, false, nullptr},
    {ChartBaseCmd::ToolSRBar, 32, false, true, "CVantroChartView::OnBtnDToolSRBar"},
    {ChartBaseCmd::ToolPBar, 64, false, true, "CVantroChartView::OnBtnDToolPBar"},
    {ChartBaseCmd::ToolCircle, 128, false, true, "CVantroChartView::OnBtnDToolCircle"},
    {ChartBaseCmd::ToolEllipse, 256, false, true, "CVantroChartView::OnBtnDToolEllipse"},
    {ChartBaseCmd::ToolBlock, 512, false, true, "CVantroChartView::OnBtnDToolBlock"},
    {ChartBaseCmd::ToolTag, 1024, false, true, "CVantroChartView::OnBtnDToolTag"},
    {ChartBaseCmd::CurveLinear, 2, true, false, nullptr},
    {ChartBaseCmd::CurvePolynomial, 4, true, false, nullptr},
    {ChartBaseCmd::CurveExponential, 8, true, false, nullptr},
    {ChartBaseCmd::CurveLPPLBubble, 16, true, false, nullptr},
    {ChartBaseCmd::CurveLPPLAntiBubble, 32, true, false, nullptr},
};

const ToolButton* ToolButtonOf(int id)
{
    for (const ToolButton& b : kToolButtons)
        if (b.id == id)
            return &b;
    return nullptr;
}

// Group buttons of the tool panels: menu buttons that only need to be enabled.
constexpr int kToolGroups[] = {ChartBaseCmd::ToolGroupLines, ChartBaseCmd::ToolGroupFibonacci,
                               ChartBaseCmd::ToolGroupShapes, ChartBaseCmd::ToolGroupBars,
                               ChartBaseCmd::ToolGroupCurves, ChartBaseCmd::ToolGroupLimits};

} // namespace

CVantroChartView::ChartViewObject::ChartViewObject(CVantroChartView& view)
    : GraphObject(view.viewport(), nullptr), m_base(view)
{
    SetObjectType(QStringLiteral("View"));
}

unsigned CVantroChartView::ChartViewObject::SetRecalcMask(unsigned set, unsigned clear)
{
    const unsigned mask = GraphObject::SetRecalcMask(set, clear);
    if ((set & GRM_Margins) && !m_base.m_marginsQueued) {
        m_base.m_marginsQueued = true;
        QMetaObject::invokeMethod(
            &m_base,
            [view = &m_base] {
                view->m_marginsQueued = false;
                view->AlignStackMargins();
            },
            Qt::QueuedConnection);
    }
    return mask;
}

int CVantroChartView::ChartViewObject::On_Properties(DovraField* edited, WPARAM wParam, LPARAM lParam)
{
    // Edits of another list are not this view's (0).
    return HandlePropertiesEdit(edited, wParam, lParam, m_base.PropertiesGuid(), SPropsEditPolicy{true, 0, false},
                                [&](DovraField& f) { return m_base.On_VantroProperties(&f, wParam, lParam); });
}

const Qelp_SNKMAP* CVantroChartView::ChartViewObject::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(GraphObject::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_CtrlChart, &ChartViewObject::On_CtrlChart),
        Qelp_SNKMAP::On(SNK_DToolItem, &ChartViewObject::On_DToolItem),
        Qelp_SNKMAP::On(SNK_DCurveItem, &ChartViewObject::On_DCurveItem),
        Qelp_SNKMAP::On(SNK_CtrlReplayPlay, &ChartViewObject::On_CtrlReplayPlay),
        Qelp_SNKMAP::On(SNK_CtrlReplay, &ChartViewObject::On_CtrlReplay),
        Qelp_SNKMAP::On(SNK_DSeriesRecalc, &ChartViewObject::On_DSeriesRecalc),
        Qelp_SNKMAP::On(SNK_CtrlShadesLoad, &ChartViewObject::On_CtrlShadesLoad),
        Qelp_SNKMAP::On(SNK_CtrlTPositionsLoad, &ChartViewObject::On_CtrlTPositionsLoad),
        Qelp_SNKMAP::On(SNK_Properties, &ChartViewObject::On_Properties),
    });
    return &map;
}

CVantroChartView::CVantroChartView(VantroMgr* workspace, ChartViewRecord& record, QWidget* parent)
    : QAbstractScrollArea(parent), m_workspace(workspace), m_record(record), m_doc(workspace), m_guid(QUuid::createUuid())
{
    ++m_record.open;
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_doc.onTitleChanged = [this](const QString& title) { setWindowTitle(title); };
    m_reportPath = qEnvironmentVariable("VANTRODESK_CHART_REPORT");
    horizontalScrollBar()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
}

CVantroChartView::~CVantroChartView()
{
    --m_record.open;
    if (m_record.active == this)
        m_record.active = nullptr;
    // The frame hides the kind's category with the last view of the kind.
    if (QWidget* top = window(); top && top != this)
        Vantro_PostMessage(top, WM_APP_RIBBONCONTEXT, m_record.ribbonContext, LPARAM(m_record.open));
    if (m_object)
        m_object->Release();
}

void CVantroChartView::OnActivateView(bool activate)
{
    if (!activate) {
        if (m_record.active == this)
            m_record.active = nullptr;
        return;
    }
    // The stored script paths may have changed meanwhile (another view's run, the
    // workspace's global script): shown again, never run.
    ResolveCustomTAs();
    const bool changed = m_record.active != this;
    m_record.active = this;
    if (!changed)
        return;
    // The frame shows the kind's category; the Explorer marks the node.
    if (QWidget* top = window(); top && top != this)
        Vantro_PostMessage(top, WM_APP_RIBBONCONTEXT, m_record.ribbonContext, LPARAM(m_record.open));
    if (m_workspace && m_chartNode)
        CWnd_BCastMessage(WM_APP_BOLDACTIVEITEM, WPARAM(m_workspace), LPARAM(m_chartNode.GetQelpos()));
}

CQelpropertiesWnd* CVantroChartView::OpenPropList(bool source, const QString& comboTag)
{
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    if (!wnd || wnd->IsPropList(m_guid) || !source)
        return nullptr;
    CQelpropertiesWnd::CreatePropList(wnd, m_object, m_guid, SNK_Properties);
    wnd->SetComboTag(comboTag);
    return wnd;
}

void CVantroChartView::DropPages()
{
    CQelpropertiesWnd::DetachDefaultWnd(m_object);
    if (m_legend)
        CQelpropertiesWnd::DetachDefaultWnd(m_legend);
    if (m_stack)
        for (ChartCtrl* c = m_stack->GetHeadChartCtrl(); c; c = c->GetNextChart())
            c->DropPages();
}

void CVantroChartView::ShowOwnPage()
{
    OnCommand(ChartBaseCmd::Properties);
}

void CVantroChartView::CloseViewParts()
{
    if (m_workspace)
        m_workspace->DropTriggers(QelposAll, this);
    DropPages();
    delete m_legend;
    m_legend = nullptr;
}

GraphObject& CVantroChartView::ChartObject()
{
    return *m_object;
}

void CVantroChartView::CreateViewParts(GraphObject* object)
{
    m_object = object;
    m_stack = new GraphCStack(*m_object);
    m_stack->r_Category() = 1;
    m_scripts = std::make_unique<ChartScriptRuns>(*m_stack, this);
    m_scripts->onEnded = [this](const ExpertAdvisorEnd&) { viewport()->update(); };
}

GraphOHLCvsDSet* CVantroChartView::OpenChartNode(const QString& module, DovraField state, unsigned legendId)
{
    m_object->CreateGridProps(nullptr, state);
    setWindowTitle(m_doc.GetTitle());

    // The window stays open and empty when the bars cannot be read.
    GraphOHLCvsDSet* bars = nullptr;
    if (std::optional<Qelpevent> e = Qelpevent_Capture(module, [&] { bars = m_doc.OHLCvsDSetFactory(false); }))
        e->Cancel();
    m_stack->LatchOHLCvsDSet(bars);
    m_chartNode.r_data() = m_chartNode.r_Attr().SelectItem(QStringLiteral("DataSetPath")).r_data().c_wstr();

    auto* legend = new GraphLegend(LegendMODE_OHLCvs);
    m_legend = legend;
    m_object->RegisterTarget(legend, QELP_REGID);
    legend->CreateGridProps(m_object, state);
    legend->Create(GraphLegend::Style_Child | GraphLegend::Style_Visible, RECT{0, 0, 200, 30}, viewport(), legendId);
    UpdateStockDetails();

    m_chartNode.Delete(QStringLiteral("ShadeList"));
    return bars;
}

void CVantroChartView::WatchChartNode()
{
    if (m_workspace) {
        m_workspace->DropTriggers(QelposAll, this);
        m_workspace->CreateTrigger(4, this, m_chartNode.GetQelpos());
    }
    m_stack->ClearEALocks();
    ResolveCustomTAs();
}

void CVantroChartView::PaintCharts(const std::function<void()>& prepare)
{
    Qelpevent_Guard(moduleOf("OnDraw"), [&] {
        if (prepare)
            prepare();
        QPainter g(viewport());
        g.fillRect(viewport()->rect(), palette().window());
        for (ChartCtrl* c : ViewCharts(true)) {
            GraphForm* form = c->GetGraphForm();
            if (!form || c->GetChartWindow())
                continue;
            g.save();
            g.setClipRect(form->GetObjectRect().ToQRect());
            c->DoDraw(g);
            g.restore();
        }
        if (m_scripts)
            m_scripts->AfterPaint();
    });
}

QString CVantroChartView::moduleOf(const char* handler) const
{
    return QStringLiteral("%1::%2").arg(QLatin1String(m_record.module), QLatin1String(handler));
}

int CVantroChartView::On_CtrlShadesLoad(DovraField*, WPARAM wParam, LPARAM)
{
    return ChartViews_LoadShadeSet(this, ChartViews_ShadesChart(wParam), moduleOf("On_CtrlShadesLoad"));
}

int CVantroChartView::On_CtrlTPositionsLoad(DovraField*, WPARAM wParam, LPARAM)
{
    return ChartViews_LoadMarkupSet(this, ChartCtrl::FromHandle(int(wParam)), kTradesLoad, StockCode());
}

bool CVantroChartView::OpenDocument(const QString& path)
{
    if (!m_doc.OnOpenDocument(path))
        return false;
    // The bars are read before anything is built: a data set its attached store no
    // longer holds is said once, and no empty chart stands for it. (The first update
    // takes the bars read here.)
    if (m_doc.DataStore()) {
        std::optional<Qelpevent> e = Qelpevent_Capture(moduleOf("OnInitialUpdate"), [&] { m_doc.OHLCvsDSetFactory(false); });
        if (e) {
            e->Cancel(true);
            return false;
        }
    }
    OnInitialUpdate();
    return true;
}

bool CVantroChartView::Shows(WPARAM wParam, LPARAM lParam) const
{
    return m_chartNode && wParam == WPARAM(m_workspace) && Qelpos(lParam) == m_chartNode.GetQelpos();
}

void CVantroChartView::CreateChartSinks(std::initializer_list<unsigned> own)
{
    m_chartSink = m_object->CreateTargetSink(QStringLiteral("ChartCtrl_Sink"));
    // The view's own requests and the loads both views take.
    for (std::initializer_list<unsigned> codes : {own, {SNK_CtrlShadesLoad, SNK_CtrlTPositionsLoad}})
        for (unsigned code : codes) {
            m_object->RegisterWithTargetSink(m_chartSink, code);
            m_requestReceivers.push_back(std::make_unique<ChartRequestReceiver>(m_chartSink, code));
        }
    for (unsigned code : {SNK_DToolItem, SNK_DCurveItem, SNK_CtrlReplayPlay, SNK_CtrlChart})
        m_object->RegisterWithTargetSink(m_chartSink, code);
    m_axisSink = m_object->CreateTargetSink(QStringLiteral("AxisFormSync_Sink"));
}

void CVantroChartView::UpdateStockDetails()
{
    const ChartStockDetails details = ChartViews_ReadStockDetails(m_doc);
    m_links = details.links;
    // The scripts read the stock from the stack.
    if (details.found && m_stack)
        ChartViews_ResetStackStock(*m_stack, details);
    m_stockCode = details.code;
    m_stockName = details.name;
    ChartViews_FillHeading(m_legend, m_chartNode, details);
    // A store that was released since took its subscriptions with it.
    if (m_dataStore && g_lstDStores().contains(m_dataStore))
        m_dataStore->DropTriggers(QelposAll, this);
    m_dataStore = nullptr;
    m_dataSet = DovraField();
    VantroMgr* store = details.found ? m_doc.DataStore() : nullptr;
    const DovraField dataSet = store ? m_doc.GetOHLCvsDSet_r() : DovraField();
    // The whole store is heard: the removal of a folder holding the data set concerns
    // the window too.
    if (store && store != m_workspace && dataSet && store->CreateTrigger(4, this, store->GetRoot().GetQelpos())) {
        m_dataStore = store;
        m_dataSet = dataSet;
    }
}

void CVantroChartView::OnDataStoreTrigger(quint32 message, Qelpos position)
{
    // Announced before the removal, delivered after: the data set, or an item above
    // it, went when the data set is no longer in the store. The bars shown are gone.
    if ((message == WM_APP_TRIGDELETE && position == m_dataSet.GetQelpos())
        || m_dataStore->Qelpos2Object(m_dataSet.GetQelpos()).IsVoid()) {
        ChartViews_CloseWindow(this);
        return;
    }
    // The data set's settings were edited (the store pane's dialog confirmed them) or
    // bars came in: the links, names, heading and bars follow at once.
    if (message != WM_APP_TRIGUPDATE)
        return;
    // A dialog or popup of the window is open below this announcement (a monitor's
    // download, a script): the charts it runs for are not rebuilt under it. The
    // announcement is taken once it has been left.
    if (Vantro_ModalLoopUnder(this)) {
        Vantro_AfterModalLoops(this, QStringLiteral("OnDataStoreTrigger %1").arg(position), [this, position] {
            if (m_dataStore && g_lstDStores().contains(m_dataStore) && m_dataSet)
                OnDataStoreTrigger(WM_APP_TRIGUPDATE, position);
        });
        return;
    }
    // The data set or an item above it was renamed: the same node under a new path.
    if (FollowDataSetRename()) {
        UpdateStockDetails();
        ReloadBars();
        return;
    }
    for (DovraField n = m_dataStore->Qelpos2Object(position); n; n = n.GetParent())
        if (n == m_dataSet) {
            UpdateStockDetails();
            ReloadBars();
            return;
        }
}

bool CVantroChartView::FollowDataSetRename()
{
    const QString stored = m_chartNode.r_Attr().SelectItem(QStringLiteral("DataSetPath")).r_data().c_wstr();
    // The node in the tree is the identity; the stored path only finds it again.
    if (m_dataStore->GetRoot().SelectObject(stored) == m_dataSet)
        return false;
    const QString path = Dovra_GetPath(m_dataSet);
    // A store remapped to a new name lets go of its charts' links (its rename says so).
    if (Dovra_GetRootname(path) != Dovra_GetRootname(stored))
        return false;
    BindDataSetPath(path);
    // The workspace tree shows the path; the workspace saved next keeps it.
    if (m_workspace) {
        m_workspace->SetModified();
        m_workspace->TriggerUPDATE(m_chartNode);
    }
    return true;
}

void CVantroChartView::BindDataSetPath(const QString& path)
{
    m_doc.DropCache();
    m_chartNode.r_Attr().DeclareItem(QStringLiteral("DataSetPath")).r_data() = path;
    m_chartNode.r_data() = path;
}

ChartCtrl* CVantroChartView::chartOfParam(WPARAM wParam) const
{
    // Charts name themselves by their opaque id; an id of no chart of this
    // view names none.
    ChartCtrl* chart = ChartCtrl::FromHandle(int(wParam));
    if (!chart)
        return nullptr;
    for (ChartCtrl* c : ViewCharts(false))
        if (c == chart)
            return c;
    return nullptr;
}

QString CVantroChartView::CommandText(int id) const
{
    const int i = LinkIndex(id);
    if (i < 0)
        return QString();
    // A refused address names no site: the button keeps its own name.
    QUrl url;
    const QString site = Vantro_IsWebAddress(linkOf(id), &url) ? url.host() : QString();
    return site.isEmpty() ? QString::fromLatin1(kLinks[i].fallback) : site;
}

bool CVantroChartView::CommandTip(int id, QString& tip) const
{
    if (LinkIndex(id) < 0)
        return false;
    tip = Vantro_WebAddressTip(linkOf(id));
    return true;
}

bool CVantroChartView::OnCommand(int id)
{
    if (modeFlag(id)) {
        OnMode(id);
        return true;
    }
    if (m_scripts && (id == ChartScriptCmd::RunLocal || id == ChartScriptCmd::RunGlobal || id == ChartScriptCmd::CancelRun)) {
        if (id == ChartScriptCmd::RunLocal)
            m_scripts->RunLocal();
        else if (id == ChartScriptCmd::RunGlobal) {
            // The workspace's global script as it is now.
            ResolveCustomTAs();
            m_scripts->RunGlobal();
        } else
            m_scripts->Cancel();
        SyncReplaySink();
        viewport()->update();
        return true;
    }
    if (ToolButtonOf(id)) {
        OnToolButton(id);
        return true;
    }
    if (std::find(std::begin(kToolGroups), std::end(kToolGroups), id) != std::end(kToolGroups))
        return true;   // menu buttons
    if (id == ChartBaseCmd::CopyImage) {
        CWnd_CopyImage2Clipboard(this);
        return true;
    }
    const int link = LinkIndex(id);
    if (link >= 0) {
        // The opener takes http and https addresses only and reports any other,
        // also when the command comes while the button is drawn off.
        if (const QString url = linkOf(id); !url.isEmpty())
            CWndApp_PostHtmlURL(url, 0);
        return true;
    }
    return false;
}

bool CVantroChartView::OnUpdateCommand(int id, bool& enabled, bool& checked)
{
    enabled = true;
    checked = false;
    if (m_scripts) {
        switch (id) {
        case ChartScriptCmd::RunLocal: enabled = !m_scripts->Local().isEmpty() && !m_scripts->IsRunning(); return true;
        case ChartScriptCmd::RunGlobal: enabled = !m_scripts->Global().isEmpty() && !m_scripts->IsRunning(); return true;
        // Nothing loaded or running: nothing to stop.
        case ChartScriptCmd::CancelRun:
            checked = m_scripts->IsLoaded();
            enabled = m_scripts->IsLoaded() || m_scripts->IsRunning();
            return true;
        default: break;
        }
    }
    if (id == ChartBaseCmd::CopyImage
        || std::find(std::begin(kToolGroups), std::end(kToolGroups), id) != std::end(kToolGroups))
        return true;
    if (const bool* flag = const_cast<CVantroChartView*>(this)->modeFlag(id)) {
        checked = *flag;
        return true;
    }
    if (const ToolButton* b = ToolButtonOf(id)) {
        checked = (b->curve ? m_curveKind : m_toolKind) == b->kind;
        return true;
    }
    if (LinkIndex(id) >= 0) {
        // A refused address is drawn off; its tip (CommandTip) says why.
        enabled = Vantro_IsWebAddress(linkOf(id));
        return true;
    }
    return false;
}

void CVantroChartView::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && OnEscape()) {
        e->accept();
        return;
    }
    // The keys a focused scroll bar answers, as its own actions: the views scroll by
    // those actions, so a key moves the window exactly as the bar would.
    struct KeyAction
    {
        int key;
        Qt::Orientation bar;
        QAbstractSlider::SliderAction action;
    };
    static constexpr KeyAction kKeys[] = {
        {.key = Qt::Key_Home, .bar = Qt::Horizontal, .action = QAbstractSlider::SliderToMinimum},
        {.key = Qt::Key_End, .bar = Qt::Horizontal, .action = QAbstractSlider::SliderToMaximum},
        {.key = Qt::Key_PageUp, .bar = Qt::Horizontal, .action = QAbstractSlider::SliderPageStepSub},
        {.key = Qt::Key_PageDown, .bar = Qt::Horizontal, .action = QAbstractSlider::SliderPageStepAdd},
        {.key = Qt::Key_Left, .bar = Qt::Horizontal, .action = QAbstractSlider::SliderSingleStepSub},
        {.key = Qt::Key_Right, .bar = Qt::Horizontal, .action = QAbstractSlider::SliderSingleStepAdd},
        {.key = Qt::Key_Up, .bar = Qt::Vertical, .action = QAbstractSlider::SliderSingleStepSub},
        {.key = Qt::Key_Down, .bar = Qt::Vertical, .action = QAbstractSlider::SliderSingleStepAdd},
    };
    if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier)
        for (const KeyAction& k : kKeys)
            if (k.key == e->key()) {
                SettleScrollBars();
                (k.bar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar())->triggerAction(k.action);
                e->accept();
                return;
            }
    QAbstractScrollArea::keyPressEvent(e);
}

bool CVantroChartView::eventFilter(QObject* watched, QEvent* e)
{
    if ((watched == horizontalScrollBar() || watched == verticalScrollBar())
        && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::Wheel || e->type() == QEvent::KeyPress))
        SettleScrollBars();
    return QAbstractScrollArea::eventFilter(watched, e);
}

bool CVantroChartView::OnViewMessage(QEvent* e)
{
    if (e->type() != VantroMessageEvent::Type())
        return false;
    auto* m = static_cast<VantroMessageEvent*>(e);
    if (m->message() == WMChart_PropsChanged) {
        m_doc.SetModifiedFlag(true);
        viewport()->update();
        m->result = 1;
        return true;
    }
    if (m->message() == WM_APP_OHLCVSPOST2CHART && OnAppOHLCvsPost2Chart(m->wParam(), m->lParam())) {
        m->result = 1;
        return true;
    }
    if ((m->message() == WM_APP_EALOCALSCRIPT || m->message() == WM_APP_EAGLOBALSCRIPT) && m_scripts) {
        m->result = onAppEAScript(m->message() == WM_APP_EAGLOBALSCRIPT, m->wParam(), m->lParam()) ? 1 : 0;
        return true;
    }
    return false;
}

bool CVantroChartView::onAppEAScript(bool global, WPARAM wParam, LPARAM lParam)
{
    // Only a node of an attached store names a script; anything else is not taken.
    auto* map = reinterpret_cast<VantroMgr*>(wParam);
    if (!map || !g_lstDStores().contains(map) || !map->IsField(Qelpos(lParam)))
        return false;
    const QString file = map->Qelpos2Object(Qelpos(lParam)).r_data().c_wstr();
    return RunRequested({.source = ChartScriptRequest::Source::MapItem, .text = file, .global = global});
}

bool CVantroChartView::RunRequested(const ChartScriptRequest& request)
{
    if (!m_scripts)
        return false;
    const bool runs = m_scripts->RunRequested(request, {.chartNode = m_chartNode, .workspace = m_workspace});
    SyncReplaySink();
    viewport()->update();
    return runs;
}

void CVantroChartView::SyncReplaySink()
{
    const bool listen = m_replay && m_scripts && m_scripts->IsLoaded() && m_chartSink;
    if (listen == m_replayListened)
        return;
    if (listen)
        m_object->RegisterWithTargetSink(m_chartSink, SNK_CtrlReplay);
    else
        m_object->CancelTargetSinkRegistration(m_chartSink, SNK_CtrlReplay);
    m_replayListened = listen;
}

void CVantroChartView::ResolveCustomTAs()
{
    if (m_scripts)
        m_scripts->ReadKept({.chartNode = m_chartNode, .workspace = m_workspace});
}

int CVantroChartView::On_CtrlReplay(DovraField*, WPARAM, LPARAM)
{
    if (m_replay && m_scripts)
        m_scripts->ReRun();
    return 1;
}

int CVantroChartView::On_DSeriesRecalc(DovraField*, WPARAM wParam, LPARAM)
{
    if (!m_scripts)
        return 1;
    if (wParam == 1)
        m_scripts->NoteRecalc();
    else if (wParam == 9)
        m_scripts->ReRun();   // only while a script the user started is loaded
    return 1;
}

bool CVantroChartView::viewportEvent(QEvent* e)
{
    return OnViewMessage(e) || QAbstractScrollArea::viewportEvent(e);
}

bool CVantroChartView::event(QEvent* e)
{
    if (e->type() == DovraTriggerEvent::Type()) {
        const auto* t = static_cast<const DovraTriggerEvent*>(e);
        if (m_dataStore && t->mgr() == m_dataStore && g_lstDStores().contains(m_dataStore) && m_dataSet) {
            OnDataStoreTrigger(t->message(), t->position());
            return true;
        }
    }
    if (ChartViews_OnTrigger(e, m_workspace, m_chartNode, this) || OnViewMessage(e))
        return true;
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::FocusIn)
        OnActivateView(true);
    return QAbstractScrollArea::event(e);
}

QString CVantroChartView::linkOf(int id) const
{
    const int i = LinkIndex(id);
    if (i < 0)
        return QString();
    // The code goes into the address percent-encoded.
    QString url = m_links[size_t(i)];
    if (kLinks[i].stockCode && !m_stockCode.isEmpty())
        url.replace(QStringLiteral("<stockcode>"), QString::fromLatin1(QUrl::toPercentEncoding(m_stockCode)),
                    Qt::CaseInsensitive);
    return url;
}

bool* CVantroChartView::modeFlag(int id)
{
    switch (id) {
    case ChartBaseCmd::Inspect: return &m_inspect;
    case ChartBaseCmd::Replay: return &m_replay;
    case ChartBaseCmd::EAdvisorLimits: return &m_eaLimits;
    case ChartBaseCmd::CurveLimits: return &m_curveAdjust;
    case ChartBaseCmd::ToolLimits: return &m_toolEdit;
    default: return nullptr;
    }
}

bool CVantroChartView::ModeOn(int id) const
{
    const bool* flag = const_cast<CVantroChartView*>(this)->modeFlag(id);
    return flag && *flag;
}

void CVantroChartView::OnMode(int id)
{
    bool* flag = modeFlag(id);
    if (!flag)
        return;
    *flag = !*flag;
    if (id == ChartBaseCmd::Replay && *flag)
        ShowReplayCursor();
    const unsigned sink = m_object->LookupTargetSink(QStringLiteral("ChartCtrl_Sink"));
    if (!sink)
        return;
    const WPARAM on = *flag ? WPARAM(sink) : 0;
    // The charts switch the mode on with the view's sink as the mode's sink.
    switch (id) {
    case ChartBaseCmd::Inspect: m_object->PostQelpeerSnc(sink, SNK_Inspect, on, 0); break;
    case ChartBaseCmd::Replay: m_object->PostQelpeerSnc(sink, SNK_CtrlChart, CtrlChart_Replay, LPARAM(on)); break;
    case ChartBaseCmd::EAdvisorLimits: m_object->PostQelpeerSnc(sink, SNK_CtrlChart, CtrlChart_EAdvisor, LPARAM(on)); break;
    case ChartBaseCmd::CurveLimits: m_object->PostQelpeerSnc(sink, SNK_CtrlChart, CtrlChart_CurveEdit, LPARAM(on)); break;
    case ChartBaseCmd::ToolLimits: m_object->PostQelpeerSnc(sink, SNK_CtrlChart, CtrlChart_ToolEdit, LPARAM(on)); break;
    default: break;
    }
    if (id == ChartBaseCmd::Replay && m_scripts) {
        // A loaded script runs again once the charts have taken the switch.
        SyncReplaySink();
        QMetaObject::invokeMethod(this, [view = QPointer<CVantroChartView>(this)] {
            if (view && view->m_scripts)
                view->m_scripts->ReRun();
        }, Qt::QueuedConnection);
    }
}

void CVantroChartView::JoinModes(ChartCtrl* chart)
{
    const unsigned sink = m_object->LookupTargetSink(QStringLiteral("ChartCtrl_Sink"));
    if (chart && sink && m_inspect)
        chart->On_Inspect(nullptr, WPARAM(sink), 0);
    // Under replay the new chart stops at the cursor from its first paint.
    if (chart && sink && m_replay)
        chart->On_CtrlChart(nullptr, CtrlChart_Replay, LPARAM(sink));
}

void CVantroChartView::postCommand(int id)
{
    QMetaObject::invokeMethod(this, [view = QPointer<CVantroChartView>(this), id] {
        if (view)
            view->OnCommand(id);
    }, Qt::QueuedConnection);
}

bool CVantroChartView::OnEscape()
{
    // A tool or curve armed on the ribbon is dropped alone: the modes stay as they are.
    if (m_toolKind || m_curveKind) {
        if (m_chartSink) {
            if (m_toolKind)
                m_object->PostQelpeerSnc(m_chartSink, SNK_DToolItem, 0, 0);
            if (m_curveKind)
                m_object->PostQelpeerSnc(m_chartSink, SNK_DCurveItem, 0, 0);
        }
        return true;
    }
    bool posted = false;
    for (int id : {ChartBaseCmd::Inspect, ChartBaseCmd::Replay, ChartBaseCmd::EAdvisorLimits, ChartBaseCmd::CurveLimits,
                   ChartBaseCmd::ToolLimits})
        if (ModeOn(id)) {
            postCommand(id);
            posted = true;
        }
    const bool endTool = m_toolKind || m_toolEdit;
    const bool endCurve = m_curveKind || m_curveAdjust;
    if (m_chartSink) {
        if (endTool)
            m_object->PostQelpeerSnc(m_chartSink, SNK_DToolItem, 0, 0);
        if (endCurve)
            m_object->PostQelpeerSnc(m_chartSink, SNK_DCurveItem, 0, 0);
    }
    return posted || endTool || endCurve;
}

void CVantroChartView::OnToolButton(int id)
{
    const ToolButton* b = ToolButtonOf(id);
    if (!b)
        return;
    unsigned& pending = b->curve ? m_curveKind : m_toolKind;
    pending = pending == b->kind ? 0 : b->kind;
    const unsigned kind = pending;
    const std::vector<ChartCtrl*> charts = ViewCharts(b->shownOnly);
    auto place = [&](ChartCtrl* c) {
        if (b->curve) {
            c->DCurveItemEoD(0);
            c->DCurveItemEoD(kind);
        } else {
            c->DToolItemEoD(0);
            c->DToolItemEoD(kind);
        }
    };
    for (ChartCtrl* c : charts) {
        if (!b->module) {
            place(c);
            continue;
        }
        // Guarded: the first chart that fails is reported and ends the walk.
        if (!Qelpevent_Guard(QString::fromLatin1(b->module), [&] { place(c); }))
            break;
    }
}

int CVantroChartView::On_CtrlChart(DovraField*, WPARAM wParam, LPARAM lParam)
{
    Qelpevent_Guard(QStringLiteral("CVantroChartView::On_CtrlChart"), [&] {
        switch (int(wParam)) {
        case CtrlChart_EAdvisor: m_eaLimits = lParam != 0; break;
        case CtrlChart_CurveEdit: m_curveAdjust = lParam != 0; break;
        case CtrlChart_ToolEdit: m_toolEdit = lParam != 0; break;
        case CtrlChart_CurveAdopt:
        case CtrlChart_ToolAdopt: {
            const bool curve = int(wParam) == CtrlChart_CurveAdopt;
            if (!m_chartSink)
                break;
            if (lParam == 0) {
                m_object->PostQelpeerSnc(m_chartSink, curve ? SNK_DCurveItem : SNK_DToolItem, 0, 0);
                break;
            }
            // lParam is the chart's opaque id: one of this stack's charts or nothing.
            ChartCtrl* chart = chartOfParam(WPARAM(lParam));
            if (!chart)
                break;
            (curve ? m_curveAdjust : m_toolEdit) = true;
            chart->PostQelpeerSnc(m_chartSink, SNK_CtrlChart, curve ? CtrlChart_CurveEdit : CtrlChart_ToolEdit,
                                  LPARAM(m_chartSink));
            break;
        }
        default: break;   // 1 and 2 are the view's own posts; 8 belongs to the scan view
        }
    });
    return 1;
}

int CVantroChartView::On_DToolItem(DovraField*, WPARAM wParam, LPARAM lParam)
{
    m_toolKind = wParam ? unsigned(lParam) : 0;
    return 1;
}

int CVantroChartView::On_DCurveItem(DovraField*, WPARAM wParam, LPARAM lParam)
{
    m_curveKind = wParam ? unsigned(lParam) : 0;
    return 1;
}

int CVantroChartView::On_CtrlReplayPlay(DovraField*, WPARAM wParam, LPARAM)
{
    switch (int(wParam)) {
    case ReplayPlay_Inspect: OnMode(ChartBaseCmd::Inspect); break;
    case ReplayPlay_Start:
    case ReplayPlay_Stop:
        // A chart's Play or Stop: the same switch as the ribbon's Replay.
        if (m_replay != (int(wParam) == ReplayPlay_Start))
            OnMode(ChartBaseCmd::Replay);
        break;
    default: break;
    }
    return 1;
}

void CVantroChartView::ReportAfterPaint(bool drewData)
{
    if (drewData)
        ChartViews_FirstDataPainted();
    if (m_reportPath.isEmpty() || m_reported || !drewData)
        return;
    m_reported = true;
    QTimer::singleShot(0, this, [this] {
        ChartViews_WriteReport(m_reportPath, *this);
        // The test option's steps take their turns from the first report on.
        if (const QString steps = qEnvironmentVariable("VANTRODESK_CHART_STEPS"); !steps.isEmpty())
            ChartViews_RunSteps(steps, *this, *this, [this](int id) { return OnCommand(id); },
                                [this](int id, const QString& markup) { return StepChartCommand(id, markup); },
                                [this](const QString& markup) { return StepLabelPoint(markup); });
    });
}

bool CVantroChartView::StepChartCommand(int id, const QString& markup)
{
    const std::vector<ChartCtrl*> charts = ViewCharts(true);
    ChartCtrl* chart = charts.empty() ? nullptr : charts.front();
    GraphForm* form = chart ? chart->GetGraphForm() : nullptr;
    if (!form)
        return false;
    if (!markup.isEmpty()) {
        GraphLabel* label = nullptr;
        for (GraphLabel* l : form->Labels())
            if (l->GetOwnerMarkup() && l->GetOwnerMarkup()->RefreshTag() == markup)
                label = l;
        if (!label)
            return false;
        chart->SelectLabel(label);
    }
    return Vantro_UpdateCommand(chart, UINT(id)).IsEnabled() && Vantro_PostCommand(chart, UINT(id));
}

QPoint CVantroChartView::StepLabelPoint(const QString& markup)
{
    const std::vector<ChartCtrl*> charts = ViewCharts(true);
    ChartCtrl* chart = charts.empty() ? nullptr : charts.front();
    GraphForm* form = chart ? chart->GetGraphForm() : nullptr;
    if (!form)
        return {};
    GraphLabel* label = nullptr;
    for (GraphLabel* l : form->Labels())
        if (l->GetOwnerMarkup() && l->GetOwnerMarkup()->RefreshTag() == markup)
            label = l;
    if (!label)
        return {};
    // The label's drawn place, as the chart's own hit test finds it: the middle of its
    // first row of hits.
    for (int y = 0; y < chart->height(); y += 2) {
        int first = -1, last = -1;
        for (int x = 0; x < chart->width(); x += 2)
            if (form->SelectLabel(QPoint(x, y)) == label) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first >= 0)
            return chart->mapToGlobal(QPoint((first + last) / 2, y + 3));
    }
    return {};
}

QStringList CVantroChartView::LegendTexts() const
{
    QStringList texts;
    if (m_legend)
        for (const GraphLegend::DrawnText& t : m_legend->LastDrawnTexts())
            texts << t.text;
    return texts;
}
